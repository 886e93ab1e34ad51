// The toolkit-free rules of a dragged document tab: click or drag, the close
// spot, the drop zone under the pointer, the request a drop makes, the drag
// image's text place and each window's overlay highlight.

#include "docking/TabDragRules.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

TEST(TabDragRulesTest, APressBecomesADragAtTwoPoints)
{
    EXPECT_FALSE(startsTabDrag({10, 10}, {11.9, 10}));
    EXPECT_FALSE(startsTabDrag({10, 10}, {10, 8.1}));
    EXPECT_TRUE(startsTabDrag({10, 10}, {12, 10}));
    EXPECT_TRUE(startsTabDrag({10, 10}, {10, 8}));
}

TEST(TabDragRulesTest, TheCloseSpotLiesSeventeenPointsInOrAtTheGivenCentre)
{
    EXPECT_DOUBLE_EQ(tabCloseSpotX(120, std::nullopt), 103);
    EXPECT_DOUBLE_EQ(tabCloseSpotX(120, 40.0), 40);
    const Size tab {120, 30};
    // Within 10 points of (103, 15), the circle's edge included.
    EXPECT_TRUE(isOnTabCloseSpot({103, 15}, tab, std::nullopt));
    EXPECT_TRUE(isOnTabCloseSpot({113, 15}, tab, std::nullopt));
    EXPECT_TRUE(isOnTabCloseSpot({109, 23}, tab, std::nullopt)); // 6, 8: exactly 10
    EXPECT_FALSE(isOnTabCloseSpot({92.9, 15}, tab, std::nullopt));
    EXPECT_FALSE(isOnTabCloseSpot({103, 4.9}, tab, std::nullopt));
    EXPECT_TRUE(isOnTabCloseSpot({40, 15}, tab, 40.0));
    EXPECT_FALSE(isOnTabCloseSpot({103, 15}, tab, 40.0));
}

TEST(TabDragRulesTest, TheZoneInsideTheSourceWindow)
{
    const Size window {800, 600};
    const Rect overlay {{200, 100}, {400, 400}}; // middle at x 400
    struct Case {
        Point point;
        std::optional<Rect> area;
        bool canSplit;
        TabDropZone zone;
    };
    const Case cases[] = {
        {{100, 0}, std::nullopt, true, TabDropZone::tabBar},
        {{100, 40}, std::nullopt, true, TabDropZone::tabBar}, // the 40th point is still the bar
        {{100, 40.5}, std::nullopt, true, TabDropZone::splitLeft},
        {{399.9, 300}, std::nullopt, true, TabDropZone::splitLeft},
        {{400, 300}, std::nullopt, true, TabDropZone::splitRight}, // the exact middle goes right
        {{100, 300}, std::nullopt, false, TabDropZone::tabBar}, // the active tab does not split
        {{700, 300}, std::nullopt, false, TabDropZone::tabBar},
        // In the overlay's area its own middle decides...
        {{350, 300}, overlay, true, TabDropZone::splitLeft},
        {{400, 300}, overlay, true, TabDropZone::splitRight},
        {{599, 499}, overlay, true, TabDropZone::splitRight},
        // ...outside it, the window's.
        {{150, 300}, Rect {{0, 100}, {200, 400}}, true, TabDropZone::splitRight},
        {{150, 550}, Rect {{300, 100}, {400, 400}}, true, TabDropZone::splitLeft},
        {{100, 20}, overlay, true, TabDropZone::tabBar},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tabDropZoneInSourceWindow(c.point, window, c.area, c.canSplit), c.zone)
            << c.point.x << ", " << c.point.y << " canSplit " << c.canSplit;
}

TEST(TabDragRulesTest, EachZoneMakesItsRequestAndTheOnlyTabIsNeverTornOff)
{
    EXPECT_EQ(tabDragRequest(TabDropZone::splitLeft, 2), TabDragRequest::splitLeft);
    EXPECT_EQ(tabDragRequest(TabDropZone::splitRight, 2), TabDragRequest::splitRight);
    EXPECT_EQ(tabDragRequest(TabDropZone::tabBar, 5), TabDragRequest::none);
    EXPECT_EQ(tabDragRequest(TabDropZone::crossWindow, 1), TabDragRequest::moveToWindow);
    EXPECT_EQ(tabDragRequest(TabDropZone::tearOff, 1), TabDragRequest::none);
    EXPECT_EQ(tabDragRequest(TabDropZone::tearOff, 0), TabDragRequest::none);
    EXPECT_EQ(tabDragRequest(TabDropZone::tearOff, 2), TabDragRequest::tearOff);

    for (TabDropZone zone : {TabDropZone::splitLeft, TabDropZone::splitRight, TabDropZone::tabBar, TabDropZone::tearOff,
             TabDropZone::crossWindow})
        EXPECT_EQ(tabDropZoneNamed(tabDropZoneName(zone)), zone);
    EXPECT_EQ(tabDropZoneName(TabDropZone::crossWindow), "crossWindow");
    EXPECT_EQ(tabDropZoneNamed("splitright"), std::nullopt);
}

TEST(TabDragRulesTest, TheDragImageTextMakesRoomForTheThumbnail)
{
    EXPECT_DOUBLE_EQ(tabDragImageTextX(true), 40);
    EXPECT_DOUBLE_EQ(tabDragImageTextWidth(true), 150);
    EXPECT_DOUBLE_EQ(tabDragImageTextX(false), 10);
    EXPECT_DOUBLE_EQ(tabDragImageTextWidth(false), 180);
}

TEST(TabDragRulesTest, TheOverlayHighlightsItsHalfInTheSourceWindowAndAllOfAnyOther)
{
    const Size size {600, 400};
    using Z = TabDropZone;
    EXPECT_EQ(tabDropHighlight(true, true, Z::splitLeft, "A", size),
        (TabDropHighlight {{{0, 0}, {300, 400}}, "Split \u2014 Left"}));
    EXPECT_EQ(tabDropHighlight(true, true, Z::splitRight, "A", size),
        (TabDropHighlight {{{300, 0}, {300, 400}}, "Split \u2014 Right"}));
    EXPECT_EQ(tabDropHighlight(true, false, Z::crossWindow, "Untitled", size),
        (TabDropHighlight {{{0, 0}, {600, 400}}, "Add \"Untitled\" to this window"}));
    EXPECT_EQ(tabDropHighlight(true, false, Z::crossWindow, "", size)->label, "Add \"\" to this window");
    // Nothing for the other zones, in a window that does not know itself,
    // or for another window's split zone.
    for (Z zone : {Z::tabBar, Z::tearOff, Z::crossWindow})
        EXPECT_EQ(tabDropHighlight(true, true, zone, "A", size), std::nullopt);
    for (Z zone : {Z::splitLeft, Z::splitRight, Z::tabBar, Z::tearOff})
        EXPECT_EQ(tabDropHighlight(true, false, zone, "A", size), std::nullopt);
    EXPECT_EQ(tabDropHighlight(false, false, Z::crossWindow, "A", size), std::nullopt);
    EXPECT_EQ(tabDropHighlight(true, true, std::nullopt, "A", size), std::nullopt);
}

} // namespace
} // namespace ferno
