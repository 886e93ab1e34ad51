/*
 * Checks the base the interface stands on: the main window opens and closes, the Qt scheduler runs
 * its tasks from the event loop, and an OpenGL context can be made. Each test first gets the
 * shared QApplication, which windows, timers and surfaces need.
 */
#include "base/ManualScheduler.h"
#include "platform/qt/QtScheduler.h"
#include "support/QtTestApp.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <gtest/gtest.h>

using namespace ferno;

TEST(ShellTest, MainWindowShowsAndCloses)
{
    test::qtApp();
    MainWindow window;
    window.show();
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ferno"));
    EXPECT_TRUE(window.close());
    QApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
}

TEST(ShellTest, QtSchedulerRunsPostedAndTimedTasks)
{
    test::qtApp();
    QtScheduler scheduler;
    int posted = 0, timed = 0, cancelled = 0;
    scheduler.post([&] { ++posted; });
    scheduler.after(0.0, [&] { ++timed; });
    auto id = scheduler.after(0.0, [&] { ++cancelled; });
    // Cancelled before the event loop has run, so even a task with no delay must not fire.
    scheduler.cancel(id);
    QElapsedTimer guard;
    guard.start();
    while ((posted == 0 || timed == 0) && guard.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 10);
    // Exactly one: a task that ran again while the loop waited for the other would show here.
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(timed, 1);
    EXPECT_EQ(cancelled, 0);
}

// Runs under Xvfb (CTest label "gl"); skips where no context can be made.
TEST(OpenGLTest, ContextCanBeMade)
{
    test::qtApp();
    QOpenGLContext context;
    if (!context.create()) GTEST_SKIP() << "no OpenGL context can be made on this display";
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    // A context alone is not enough: GL calls need it to be current on a valid surface.
    if (!surface.isValid() || !context.makeCurrent(&surface)) GTEST_SKIP() << "no OpenGL surface on this display";
    auto* gl = context.functions();
    const char* version = reinterpret_cast<const char*>(gl->glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    context.doneCurrent();
}
