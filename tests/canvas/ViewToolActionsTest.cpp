/*
 * Checks the zoom and view commands against a canvas view model with fixed artwork and view sizes.
 * A command may start a zoom that ends later, so tests call `settle` before reading the final
 * `zoomLevel`. Commands also accept a null canvas.
 */
#include "canvas/ViewToolActions.h"

#include "../editor/EditorTestSupport.h"

#include "tools/ModifierFlags.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

struct ViewFixture : editortest::EditorFixture {
    ViewFixture()
    {
        // These sizes give different ratios per axis, 880 / 64 = 13.75 and 480 / 32 = 15, so fit
        // and fill cannot be confused.
        canvas.documentCanvasSize = Size {64, 32};
        canvas.canvasViewSize = Size {880, 480};
    }
    // Lets a zoom animation (or the instant zoom) finish.
    void settle() { env.scheduler.advance(1.0); }
};

TEST(ViewToolActionsTest, AltShowsZoomOutWithoutStoringIt)
{
    EXPECT_EQ(viewTools::effectiveZoomMode("In", 0), "In");
    EXPECT_EQ(viewTools::effectiveZoomMode("In", ModifierFlags::option), "Out");
    EXPECT_EQ(viewTools::effectiveZoomMode("Out", ModifierFlags::shift), "Out");
}

TEST(ViewToolActionsTest, FitAndFillMeasureTheViewAgainstTheArtwork)
{
    ViewFixture f;
    viewTools::fit(&f.canvas);
    f.settle();
    // At 12.5 the artwork takes 800 x 400 points, which leaves 80 spare on both axes.
    EXPECT_DOUBLE_EQ(f.canvas.zoomLevel, 12.5);
    viewTools::fill(&f.canvas);
    f.settle();
    // Fill takes the larger ratio, 15, with no spare room, so the width overflows: 64 x 15 = 960.
    EXPECT_DOUBLE_EQ(f.canvas.zoomLevel, 15);
    viewTools::actualSize(&f.canvas);
    f.settle();
    EXPECT_DOUBLE_EQ(f.canvas.zoomLevel, 1);

    // Before the canvas is laid out they do nothing.
    f.canvas.canvasViewSize = Size {0, 0};
    viewTools::fit(&f.canvas);
    viewTools::fill(&f.canvas);
    f.settle();
    EXPECT_DOUBLE_EQ(f.canvas.zoomLevel, 1);
}

TEST(ViewToolActionsTest, PercentFieldReadsTheShownZoomAndWritesWithinTheLimits)
{
    ViewFixture f;
    f.canvas.setDisplayZoomLevel(2.5);
    EXPECT_EQ(viewTools::zoomPercent(&f.canvas), 250);
    f.canvas.setDisplayZoomLevel(0.125);
    // 12.5 percent rounds up to 13.
    EXPECT_EQ(viewTools::zoomPercent(&f.canvas), 13);
    viewTools::setZoomPercent(&f.canvas, 400);
    f.settle();
    EXPECT_DOUBLE_EQ(f.canvas.zoomLevel, 4);
    // Below the first snap level the canvas keeps to its limit.
    viewTools::setZoomPercent(&f.canvas, 5);
    f.settle();
    EXPECT_DOUBLE_EQ(f.canvas.zoomLevel, f.canvas.minimumZoom());

    // Without a canvas the field reads 100 and the commands return without effect.
    EXPECT_EQ(viewTools::zoomPercent(nullptr), 100);
    viewTools::setZoomPercent(nullptr, 300);
    viewTools::fit(nullptr);
    viewTools::recenter(nullptr);
}

TEST(ViewToolActionsTest, RecenterCentresAtOnceAndAnimatesTheZoom)
{
    ViewFixture f;
    // With animation on, the state between the call and its end can be observed.
    f.env.settings->setZoomAnimationEnabled(true);
    f.canvas.zoomLevel = 4;
    f.canvas.panOffset = Size {120, -40};
    int viewportChanges = 0;
    f.canvas.onViewportChanged = [&] { ++viewportChanges; };
    viewTools::recenter(&f.canvas);
    // The stored and the displayed pan must both be zero before the scheduler advances.
    EXPECT_EQ(f.canvas.panOffset, (Size {0, 0}));
    EXPECT_EQ(f.canvas.displayPanOffset(), (Size {0, 0}));
    EXPECT_GE(viewportChanges, 1);
    EXPECT_DOUBLE_EQ(f.canvas.zoomLevel, 4); // the zoom moves over time
    f.settle();
    EXPECT_DOUBLE_EQ(f.canvas.zoomLevel, 1);
}

} // namespace
} // namespace ferno
