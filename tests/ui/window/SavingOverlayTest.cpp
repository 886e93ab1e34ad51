// The saving overlay: shown exactly while the document saves, with its text,
// a 200 x 6 bar filled to the progress, and the pane dimmed at 0.35.

#include "ui/window/SavingOverlay.h"
#include "documents/DocumentTestSupport.h"
#include "support/QtTestApp.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace ferno;

namespace {

// A white pane with the overlay of a saved document in it.
struct Pane {
    QApplication& app = test::qtApp();
    doctest::DocumentTestEnvironment env;
    std::shared_ptr<DocumentState> state = env.makeDocument(8, 8);
    QWidget pane;
    SavingOverlay* overlay = nullptr;

    Pane()
    {
        pane.resize(600, 400);
        pane.setAutoFillBackground(true);
        QPalette palette = pane.palette();
        palette.setColor(QPalette::Window, Qt::white);
        pane.setPalette(palette);
        overlay = new SavingOverlay(state, &pane);
        pane.show();
        QApplication::processEvents();
    }
};

TEST(SavingOverlay, ShowsWhileTheSaveRunsWithItsTextBarAndDim)
{
    Pane p;
    EXPECT_FALSE(p.overlay->isVisible());

    p.state->setFileURL(p.env.file("big.frn"));
    p.state->save();
    ASSERT_TRUE(p.state->isSaving());
    EXPECT_TRUE(p.overlay->isVisible());
    EXPECT_EQ(p.overlay->geometry(), p.pane.rect());
    EXPECT_EQ(SavingOverlay::text(), QString::fromUtf8("Saving\u2026"));
    EXPECT_EQ(p.overlay->barRect().size(), QSizeF(200, 6));
    EXPECT_EQ(p.overlay->barRect().center().x(), 300);
    EXPECT_EQ(p.overlay->fillRect().width(), 0) << "nothing filled at the start";

    // The progress eases on; the fill follows it.
    for (int i = 0; i < 10; ++i) p.env.scheduler.advance(0.03);
    EXPECT_NEAR(p.overlay->fillRect().width(), 200 * p.state->saveProgress(), 1e-9);
    EXPECT_GT(p.overlay->fillRect().width(), 50);

    // The corner of a white pane, dimmed by black at 0.35.
    const QImage shot = p.pane.grab().toImage();
    const QColor corner = shot.pixelColor(2, 2);
    EXPECT_NEAR(corner.red(), 255 * 0.65, 2);
    EXPECT_EQ(corner.red(), corner.blue());

    p.env.saveWorker.runAll();
    p.env.scheduler.runPending();
    EXPECT_EQ(p.overlay->fillRect().width(), 200) << "done: the whole track";
    EXPECT_TRUE(p.overlay->isVisible()) << "shown for at least a second";
    p.env.scheduler.advance(1.0);
    EXPECT_FALSE(p.state->isSaving());
    EXPECT_FALSE(p.overlay->isVisible());
}

} // namespace
