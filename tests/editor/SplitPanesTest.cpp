// The split canvas area's rules: divider, requests, closing, focus, the pane
// drag's start, landing and payload, and the guide maths.

#include "../documents/DocumentTestSupport.h"

#include "base/NotificationCenter.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "documents/DocumentStateRegistry.h"
#include "documents/TabManager.h"
#include "editor/SplitPanes.h"

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <limits>

namespace ferno {
namespace {

TEST(SplitDivider, StaysWithinATenthAndNineTenthsForAnyDrag)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x, width, expected;
    } cases[] = {
        {400, 800, 0.5},
        {80, 800, 0.1},
        {79, 800, 0.1},
        {-500, 800, 0.1},
        {720, 800, 0.9},
        {721, 800, 0.9},
        {5000, 800, 0.9},
        {inf, 800, 0.9},
        {-inf, 800, 0.1},
        {std::nan(""), 800, 0.5},
        {100, 0, 0.5}, // no canvas width yet
        {100, -10, 0.5},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(dividerPositionForDrag(c.x, c.width), c.expected) << c.x << "/" << c.width;
}

class SplitRequests : public ::testing::Test {
protected:
    doctest::DocumentTestEnvironment env;
    DocumentStateRegistry registry;
    TabManager tabs {registry};
    TabManager otherWindow {registry};

    void SetUp() override
    {
        for (int i = 0; i < 3; ++i) tabs.addTab(env.makeDocument());
        otherWindow.addTab(env.makeDocument());
        tabs.selectTab(tabID(0));
    }
    Uuid tabID(int i) const { return tabs.tabs()[std::size_t(i)].id; }
    Uuid stateID(int i) const { return tabs.tabs()[std::size_t(i)].state->id(); }
    std::optional<Uuid> split() const { return tabs.activeTab()->splitTabID; }
    static Notification post(std::map<std::string, std::any> info)
    {
        return Notification {std::string(tabDroppedForSplitNotification), nullptr, std::move(info)};
    }
    static std::string key(std::string_view k) { return std::string(k); }
};

TEST_F(SplitRequests, DroppedTabsSplitOnTheirSide)
{
    // Right (and no side) puts the dropped tab in the right pane.
    EXPECT_TRUE(applySplitRequest(tabs, post({{key(infoKey::object), tabID(1)}})));
    EXPECT_EQ(tabs.activeTabID(), tabID(0));
    EXPECT_EQ(split(), tabID(1));
    EXPECT_TRUE(applySplitRequest(tabs, post({{key(infoKey::object), tabID(2)}, {key(splitKey::splitSide), std::string("right")}})));
    EXPECT_EQ(split(), tabID(2));
    // A side that is not a string counts as right.
    EXPECT_TRUE(applySplitRequest(tabs, post({{key(infoKey::object), tabID(1)}, {key(splitKey::splitSide), 7}})));
    EXPECT_EQ(split(), tabID(1));

    // Left: the dropped tab becomes active on the left, the previous one moves right.
    EXPECT_TRUE(applySplitRequest(tabs, post({{key(infoKey::object), tabID(2)}, {key(splitKey::splitSide), std::string("left")}})));
    EXPECT_EQ(tabs.activeTabID(), tabID(2));
    EXPECT_EQ(split(), tabID(0));

    // The active tab itself on the right: a tab is never split with itself.
    EXPECT_TRUE(applySplitRequest(tabs, post({{key(infoKey::object), tabID(2)}})));
    EXPECT_EQ(split(), tabID(0));
}

TEST_F(SplitRequests, SplitByDocumentAndUnsplit)
{
    EXPECT_TRUE(applySplitRequest(tabs, post({{key(splitKey::splitByStateID), stateID(2)}})));
    EXPECT_EQ(split(), tabID(2));
    // Unsplit alone keeps the active tab and focuses it.
    tabs.focusDocument(stateID(2));
    EXPECT_TRUE(applySplitRequest(tabs, post({{key(splitKey::unsplit), tabID(2)}})));
    EXPECT_EQ(split(), std::nullopt);
    EXPECT_EQ(tabs.activeTabID(), tabID(0));
    EXPECT_EQ(tabs.focusedDocumentID(), stateID(0));

    // Dropped on its own window's tab bar: the dragged pane's tab is active, alone.
    tabs.splitActiveTab(tabID(1));
    EXPECT_TRUE(applySplitRequest(
        tabs, post({{key(splitKey::unsplit), tabID(1)}, {key(splitKey::selectAfterUnsplit), tabID(1)}})));
    EXPECT_EQ(tabs.activeTabID(), tabID(1));
    EXPECT_EQ(split(), std::nullopt);
    EXPECT_EQ(tabs.focusedDocumentID(), stateID(1));
}

// Every window hears every request; only the one holding the tab acts.
TEST_F(SplitRequests, ForeignOrMalformedIdsChangeNothing)
{
    tabs.splitActiveTab(tabID(1));
    tabs.focusDocument(stateID(1));
    const Uuid foreignTab = otherWindow.tabs()[0].id;
    const Uuid foreignState = otherWindow.tabs()[0].state->id();
    const Notification requests[] = {
        post({{key(splitKey::unsplit), foreignTab}}),
        post({{key(splitKey::unsplit), Uuid::random()}, {key(splitKey::selectAfterUnsplit), tabID(2)}}),
        post({{key(splitKey::splitByStateID), foreignState}}),
        post({{key(infoKey::object), foreignTab}, {key(splitKey::splitSide), std::string("left")}}),
        post({{key(infoKey::object), Uuid::random()}}),
        post({{key(infoKey::object), tabID(2).toString()}}), // text, not an id
        post({}),
    };
    for (const Notification& n : requests) {
        EXPECT_FALSE(applySplitRequest(tabs, n));
        EXPECT_EQ(tabs.activeTabID(), tabID(0));
        EXPECT_EQ(split(), tabID(1));
        EXPECT_EQ(tabs.focusedDocumentID(), stateID(1));
    }
    // Selecting a tab that is not here after an unsplit: the split ends,
    // the active tab stays.
    EXPECT_TRUE(applySplitRequest(
        tabs, post({{key(splitKey::unsplit), tabID(1)}, {key(splitKey::selectAfterUnsplit), foreignTab}})));
    EXPECT_EQ(tabs.activeTabID(), tabID(0));
    EXPECT_EQ(split(), std::nullopt);
}

TEST_F(SplitRequests, ClosingAPaneKeepsBothTabsAndActivatesTheOther)
{
    // Closing the left pane: the right pane's tab becomes active and focused.
    tabs.splitActiveTab(tabID(1));
    closePrimaryPane(tabs);
    EXPECT_EQ(tabs.activeTabID(), tabID(1));
    EXPECT_EQ(split(), std::nullopt);
    EXPECT_EQ(tabs.focusedDocumentID(), stateID(1));
    EXPECT_EQ(tabs.tabs().size(), 3u);
    EXPECT_EQ(tabs.tab(tabID(0))->splitTabID, std::nullopt);

    // Closing the right pane: the active tab stays, alone and focused.
    tabs.splitActiveTab(tabID(2));
    tabs.focusDocument(stateID(2));
    closeSecondaryPane(tabs);
    EXPECT_EQ(tabs.activeTabID(), tabID(1));
    EXPECT_EQ(split(), std::nullopt);
    EXPECT_EQ(tabs.focusedDocumentID(), stateID(1));

    // A partner that is no longer open is not made active.
    tabs.splitActiveTab(Uuid::random());
    closePrimaryPane(tabs);
    EXPECT_EQ(tabs.activeTabID(), tabID(1));
    EXPECT_EQ(split(), std::nullopt);
}

TEST_F(SplitRequests, TheFocusedPane)
{
    EXPECT_TRUE(isPrimaryPaneFocused(nullptr));
    tabs.splitActiveTab(tabID(1));
    EXPECT_TRUE(isPrimaryPaneFocused(&tabs));
    tabs.focusDocument(stateID(1));
    EXPECT_FALSE(isPrimaryPaneFocused(&tabs));
    tabs.focusDocument(stateID(0));
    EXPECT_TRUE(isPrimaryPaneFocused(&tabs));
}

TEST(PaneDrag, StartsAtFourPointsAndLandsByWhereItEnds)
{
    struct Move {
        Point to;
        bool starts;
    } moves[] = {
        {{0, 0}, false},
        {{3.9, 0}, false},
        {{4.0, 0}, true},
        {{0, -4.0}, true},
        {{2.4, 3.3}, true}, // past 4.0 on the diagonal
        {{2.4, 3.1}, false},
    };
    for (const Move& m : moves)
        EXPECT_EQ(startsPaneDrag({10, 10}, {10 + m.to.x, 10 + m.to.y}), m.starts) << m.to.x << "," << m.to.y;

    struct Drop {
        bool overOther;
        std::optional<double> y;
        PaneDropOutcome outcome;
    } drops[] = {
        {true, std::nullopt, PaneDropOutcome::moveToWindow},
        {true, 10.0, PaneDropOutcome::moveToWindow}, // another window lies over this one there
        {false, 0.0, PaneDropOutcome::unsplitAndSelect},
        {false, 39.0, PaneDropOutcome::unsplitAndSelect},
        {false, 40.0, PaneDropOutcome::unsplitAndSelect},
        {false, 40.5, PaneDropOutcome::none},
        {false, 300.0, PaneDropOutcome::none},
        {false, -5.0, PaneDropOutcome::none},
        {false, std::nullopt, PaneDropOutcome::none},
    };
    for (const Drop& d : drops) EXPECT_EQ(paneDropOutcome(d.overOther, d.y), d.outcome) << d.y.value_or(-1);
}

TEST(PaneDrag, PayloadIsAnIdAndNothingElse)
{
    const Uuid id = Uuid::random();
    EXPECT_EQ(parsePaneDragPayload(paneDragPayload(id)), id);
    const std::string text = paneDragPayload(id);
    EXPECT_EQ(text.size(), 36u);
    for (std::string_view bad : {std::string_view(), std::string_view("not an id"),
             std::string_view("00000000-0000-0000-0000-00000000000g")})
        EXPECT_EQ(parsePaneDragPayload(bad), std::nullopt) << bad;
    EXPECT_EQ(parsePaneDragPayload(text + "x"), std::nullopt);
    EXPECT_EQ(parsePaneDragPayload(std::string(1 << 20, 'a')), std::nullopt);
}

// An artwork 64 pixels wide in an area 264 points wide, no pan.
TEST(RulerGuides, ReleasePointMapsToArtworkPixels)
{
    struct Case {
        double release, pan, zoom;
        std::optional<double> position;
    } cases[] = {
        {100, 0, 1, 0.0},
        {164, 0, 1, 64.0},
        {100, 0, 2, 16.0}, // the canvas spans 128 points from 68
        {101, 0, 2, 16.5}, // fractions stay
        {100, 10, 1, -10.0}, // panned right: left of the artwork
        {400, 0, 1, 300.0}, // not limited to the artwork
        {0, 0, 1, std::nullopt},
        {-3, 0, 1, std::nullopt},
        {100, 0, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guidePositionForRelease(c.release, c.pan, 264, c.zoom, 64), c.position)
            << c.release << " zoom " << c.zoom;
}

} // namespace
} // namespace ferno
