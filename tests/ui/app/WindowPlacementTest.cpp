// A document window opening after the first: on its screen whole, title bar
// included, or maximized when the setting asks for it.

#include "support/QtTestApp.h"

#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace ferno {
namespace {

TEST(WindowPlacement, NewWindowsOpenOnTheScreenOrMaximized)
{
    test::qtApp();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    const std::optional<QPoint> pointers[] = {std::nullopt, area.bottomRight() - QPoint(10, 10), area.topLeft()};
    for (const auto& pointer : pointers) {
        QWidget window;
        window.resize(1280, 800);
        placeNewWindow(window, false, pointer);
        // The frame: the window, a title bar above it and thin borders.
        const QRect frame(window.pos(), window.size() + QSize(4, 34));
        EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                          << frame.height() << " on " << area.width() << "x" << area.height();
        EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
    }
    QWidget maximized;
    maximized.resize(1280, 800);
    placeNewWindow(maximized, true);
    EXPECT_TRUE(maximized.windowState() & Qt::WindowMaximized);
}

} // namespace
} // namespace ferno
