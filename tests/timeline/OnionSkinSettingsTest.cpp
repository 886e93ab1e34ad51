/*
 * Pins down how onion-skin settings are captured from a canvas view model, applied back, recorded
 * as an undo step and shown as slider positions and percentages. The settings travel as a snapshot
 * value, so a test can compare whole sets before and after an apply, undo or redo. The last two
 * tests need no session: they feed plain numbers to the functions that place the onion range band
 * and the scroll thumb, with edge cases for clamping.
 */
#include "TimelineTestSupport.h"

#include "canvas/CanvasViewModel.h"
#include "timeline/OnionSkinSettings.h"
#include "timeline/TimelineScrollAids.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using timelinetest::TimelineFixture;

TEST(OnionSkinSettings, CaptureApplyAndTheDefaults)
{
    TimelineFixture f(2);
    CanvasViewModel& v = f.session->canvasViewModel();
    const OnionSkinSnapshot defaults = OnionSkinSnapshot::capture(v);
    EXPECT_EQ(defaults, OnionSkinSnapshot {});
    EXPECT_EQ(defaults.type, OnionSkinType::tint);
    EXPECT_EQ(onionPercentText(defaults.opacityBase), "30%");
    EXPECT_EQ(onionPercentText(defaults.opacityStep), "50%");

    const OnionSkinSnapshot changed {OnionSkinType::silhouette, 0.8, 0.2, 5, 0, OnionSkinPosition::infront, true, true};
    // Switched on separately because the snapshot does not carry it; the check after the defaults
    // return shows that apply leaves it alone.
    v.setOnionSkinning(true);
    changed.apply(v);
    EXPECT_EQ(OnionSkinSnapshot::capture(v), changed);
    // Each of the eight fields is restored, onion skinning stays as it was.
    defaults.apply(v);
    EXPECT_EQ(OnionSkinSnapshot::capture(v), defaults);
    EXPECT_TRUE(v.onionSkinning());

    // Applying the same values notifies nothing.
    int notices = 0;
    // Connected only after the defaults are back, so the count covers just the repeated apply. The
    // lambda holds the counter by reference, so the counter must outlive the connection.
    ScopedConnection watch(v.changed, v.changed.connect([&](CanvasViewModel::Property) { ++notices; }));
    defaults.apply(v);
    EXPECT_EQ(notices, 0);
}

TEST(OnionSkinSettings, SliderMappingsAndReadouts)
{
    EXPECT_DOUBLE_EQ(onionOpacityForSlider(0), 0.05);
    EXPECT_DOUBLE_EQ(onionOpacityForSlider(1), 1.0);
    EXPECT_DOUBLE_EQ(onionOpacityForSlider(-0.5), 0.05);
    EXPECT_DOUBLE_EQ(onionOpacityForSlider(1.5), 1.0);
    EXPECT_DOUBLE_EQ(onionFalloffForSlider(0), 0.1);
    EXPECT_DOUBLE_EQ(onionFalloffForSlider(1), 1.0);
    EXPECT_DOUBLE_EQ(onionOpacitySliderPosition(0.05), 0);
    EXPECT_DOUBLE_EQ(onionFalloffSliderPosition(1), 1);
    // The shown position is not clamped.
    EXPECT_LT(onionOpacitySliderPosition(0.0), 0);
    // The two mappings must be inverses within the range, or a slider would jump when its stored
    // value is read back.
    EXPECT_NEAR(onionOpacityForSlider(onionOpacitySliderPosition(0.3)), 0.3, 1e-12);

    struct Case {
        double value;
        const char* text;
    };
    // The percentage is cut toward zero, not rounded: 0.57 * 100 is slightly under 57 in floating
    // point and gives 56, and -1.5 gives -1.
    for (const Case c : {Case {0.57, "56%"}, Case {0.05, "5%"}, Case {1.0, "100%"}, Case {0.1, "10%"},
             Case {0.999, "99%"}, Case {0, "0%"}, Case {-0.015, "-1%"}})
        EXPECT_EQ(onionPercentText(c.value), c.text) << c.value;
}

TEST(OnionSkinSettings, ApplyRecordsOneStepOnlyForAChange)
{
    TimelineFixture f(2);
    CanvasViewModel& v = f.session->canvasViewModel();
    // Cleared first so the last check can show that recording, undoing and redoing this step leave
    // the flag unset.
    f.session->document().setIsDirty(false);
    const auto steps = f.history().currentIndex();
    const OnionSkinSnapshot initial = OnionSkinSnapshot::capture(v);
    EXPECT_FALSE(recordOnionSkinSettings(*f.session, initial, initial));
    EXPECT_EQ(f.history().currentIndex(), steps);

    v.setOnionPrevFrames(6);
    v.setOnionType(OnionSkinType::merge);
    const OnionSkinSnapshot current = OnionSkinSnapshot::capture(v);
    EXPECT_TRUE(recordOnionSkinSettings(*f.session, initial, current));
    EXPECT_EQ(f.lastStep(), "Onion Skin Settings");
    f.history().undo();
    EXPECT_EQ(OnionSkinSnapshot::capture(v), initial);
    f.history().redo();
    EXPECT_EQ(OnionSkinSnapshot::capture(v), current);
    EXPECT_FALSE(f.session->document().isDirty());
}

TEST(TimelineScrollAids, OnionBandCoversTheGhostedFrames)
{
    struct Case {
        int active, total, prev, next;
        double width;
        int start, end, count;
    };
    // Both ends are clamped to existing frames: active 18 with 5 after would reach 23 but stops at
    // 19, giving 2 frames. With no frames the end is -1, so the count and width are 0.
    const Case cases[] = {
        {5, 20, 2, 3, 32, 3, 8, 6},
        {1, 20, 3, 0, 32, 0, 1, 2},
        {18, 20, 0, 5, 32, 18, 19, 2},
        {7, 20, 0, 0, 22, 7, 7, 1},
        {0, 0, 2, 2, 32, 0, -1, 0},
    };
    for (const Case& c : cases) {
        const OnionRangeBand band = onionRangeBand(c.active, c.total, c.prev, c.next, c.width);
        EXPECT_EQ(band.start, c.start) << c.active;
        EXPECT_EQ(band.end, c.end) << c.active;
        EXPECT_EQ(band.count, c.count) << c.active;
        EXPECT_EQ(band.x, c.width * c.start) << c.active;
        EXPECT_EQ(band.width, c.width * c.count) << c.active;
        EXPECT_EQ(band.height, 26);
    }
}

TEST(TimelineScrollAids, ScrollThumb)
{
    // Everything visible: the thumb fills the track at its leading edge.
    EXPECT_EQ(hScrollThumb(204, 0, 1), (HScrollThumb {2, 200, 2, 200}));
    // The position is a fraction of the free travel, not of the track: the thumb is 200 * 0.25 =
    // 50 wide, leaving 150, and half of that is 75.
    EXPECT_EQ(hScrollThumb(204, 0.5, 0.25), (HScrollThumb {2, 200, 2 + 75, 50}));
    // A very long timeline keeps a 20-point thumb running over 0...w - 20.
    EXPECT_EQ(hScrollThumb(204, 0, 0.001).thumbWidth, 20);
    EXPECT_EQ(hScrollThumb(204, 1, 0.001).thumbX, 2 + 180);
    // Out-of-range readouts and a bar narrower than the thumb stay inside.
    EXPECT_EQ(hScrollThumb(204, 7, 3), (HScrollThumb {2, 200, 2, 200}));
    // A bar of 10 less the 2-point insets leaves 6, so a 20-point thumb would have negative
    // travel; x must still stay at the inset.
    EXPECT_EQ(hScrollThumb(10, 1, 0.5).thumbX, 2);
}

} // namespace
} // namespace ferno
