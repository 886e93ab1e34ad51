/*
 * Runs a zoom gesture on a hand-advanced clock and checks that marks arriving sooner than their
 * 0.15 hold join into one gesture, with one true flag, one false flag and one end notification.
 */
#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "canvas/input/ZoomGestureState.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ferno;

TEST(ZoomGestureStateTest, MarksCloseTogetherEndOnceAfterTheLast)
{
    ManualScheduler scheduler;
    NotificationCenter center;
    ZoomGestureState gesture(scheduler, center);
    std::vector<bool> flags;
    gesture.isZoomingChanged.connect([&](bool zooming) { flags.push_back(zooming); });
    std::vector<double> ended;
    const auto watch = center.observe(
        ZoomGestureState::endedNotification, [&](const Notification&) { ended.push_back(scheduler.now()); });

    for (int i = 0; i < 4; ++i) {
        gesture.markZooming(0.15);
        EXPECT_TRUE(gesture.isZooming());
        scheduler.advance(0.1);
    }
    // The clock stands at 0.4; the last mark, at 0.3, holds until 0.45, so nothing has ended yet.
    EXPECT_TRUE(gesture.isZooming());
    EXPECT_TRUE(ended.empty());
    scheduler.advance(0.1);
    EXPECT_FALSE(gesture.isZooming());
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_NEAR(ended[0], 0.3 + 0.15, 1e-9);
    EXPECT_EQ(flags, (std::vector<bool> {true, false}));
    scheduler.advance(1);
    EXPECT_EQ(ended.size(), 1u);
}
