/*
 * Checks how docked groups answer a drag, first through plain functions that turn a point and a
 * size into a proposal, height or width, then through handlers that work on a real
 * DockingLayoutEngine. A drag starts with beginPanelDrag, groupDropUpdated stores the target and
 * proposal in the engine, and groupDropPerformed uses them to move the panel and then clears the
 * drag state. Without a started drag the handlers refuse. The remaining tests cover canvas drops,
 * resizing, decorations, the view key and the panel menu. The scheduler is moved by hand, so a
 * highlight runs out without waiting.
 */
#include "base/ManualScheduler.h"
#include "docking/DockedGroupRules.h"
#include "docking/DockingLayoutEngine.h"
#include "settings/PanelIconImage.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace ferno;

namespace {

constexpr auto L = DockingSide::left;
constexpr auto R = DockingSide::right;
constexpr auto T = DockingSide::top;
constexpr auto B = DockingSide::bottom;
constexpr auto none = PanelDropProposal::none;
// In the top and bottom bars, where groups stand side by side, above means the left edge of a
// group and below its right edge.
constexpr auto above = PanelDropProposal::above;
constexpr auto below = PanelDropProposal::below;
constexpr auto merge = PanelDropProposal::merge;

// The leading band is tried first, then the trailing one, and what is left is merge. A group that
// is not first has no leading band, because the slot before it is already reached as below on its
// predecessor.
TEST(DockedGroupRules, DropBandsOfSidebarsAndBars)
{
    struct Case {
        // The point is relative to the group's own top left corner, and first tells whether the
        // group leads its side.
        DockingSide side;
        bool first;
        Point at;
        Size size;
        PanelDropProposal expected;
    };
    // The trailing band starts past size minus band: 200 - 22 = 178 still merges and 178.1 is
    // below; in a bar 300 - 40 = 260 merges and 260.5 is below. At height 30 the bands overlap
    // from 8 to 22, so y 20 is above and y 25 below. At size 0 the trailing limit is negative, so
    // a point outside the leading band gives below and merge cannot occur.
    const Case cases[] = {
        // Sidebar group 200 high: 22-point bands at the top (first group
        // only) and at the bottom.
        {R, true, {50, 0}, {220, 200}, above},
        {R, true, {50, 21.9}, {220, 200}, above},
        {R, true, {50, 22}, {220, 200}, merge},
        {R, false, {50, 10}, {220, 200}, merge},
        {L, false, {50, 178}, {220, 200}, merge},
        {L, false, {50, 178.1}, {220, 200}, below},
        {L, true, {50, 199}, {220, 200}, below},
        // The x position does not matter in a sidebar.
        {L, true, {0, 100}, {220, 200}, merge},
        // A group lower than 44: the top band wins where they overlap.
        {R, true, {50, 20}, {220, 30}, above},
        {R, true, {50, 25}, {220, 30}, below},
        // Bars: 40-point bands at the left (first group only) and right.
        {T, true, {39, 5}, {300, 100}, above},
        {T, true, {40, 5}, {300, 100}, merge},
        {B, false, {10, 5}, {300, 100}, merge},
        {B, false, {260, 5}, {300, 100}, merge},
        {B, false, {260.5, 5}, {300, 100}, below},
        {T, true, {30, 5}, {60, 100}, above},
        // Unmeasured groups: below, except the first group's leading band.
        {R, false, {50, 5}, {0, 0}, below},
        {R, true, {50, 5}, {0, 0}, above},
        {R, true, {50, 30}, {0, 0}, below},
        {T, true, {5, 5}, {0, 0}, above},
        {B, false, {5, 5}, {0, 0}, below},
    };
    for (const Case& c : cases)
        EXPECT_EQ(proposeGroupDrop(c.side, c.first, c.at, c.size), c.expected)
            << "side " << int(c.side) << " first " << c.first << " at " << c.at.x << "," << c.at.y;
}

// The height is y minus 22 for sidebars and the top bar, and group height minus y minus 22 for the
// bottom bar. So 222 gives 200, and 100 in a bottom bar 400 high gives 278. The result is rounded,
// then held under max, then raised to min. That order decides the case of min 400 and max 100: 278
// drops to 100 and is lifted to 400.
TEST(DockedGroupRules, ResizeHeightClampsMaxThenMinAndRoundsHalvesAway)
{
    struct Case {
        double y;
        DockingSide side;
        // Left at 0 in the rows that measure from the top, since it enters the result only for the
        // bottom bar.
        double groupHeight;
        double min;
        double max;
        double expected;
    };
    const Case cases[] = {
        {222, R, 0, 50, 512, 200},
        {34.5, R, 0, 0, 512, 13}, // 12.5 rounds up
        {34.4, R, 0, 0, 512, 12},
        {10, L, 0, 80, 512, 80}, // above the header: the minimum
        {-40, L, 0, 80, 512, 80},
        {5000, L, 0, 80, 512, 512},
        {300, R, 0, 400, 100, 400}, // min over max: min wins
        {5000, R, 0, 400, 100, 400},
        // A bottom bar measures from its bottom edge.
        {100, B, 400, 0, 512, 278},
        {0, B, 400, 0, 200, 200},
        {22.5, T, 0, 0, 512, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resizedPanelHeight(c.y, c.side, c.groupHeight, c.min, c.max), c.expected) << "y " << c.y;
}

TEST(DockedGroupRules, GroupWidthAndSizeReports)
{
    EXPECT_EQ(dockedGroupWidth(R, 260, 220), 220);
    EXPECT_EQ(dockedGroupWidth(L, 200, 220), 200);
    // A bar group given 260 and 900 comes out at 220, which is neither argument, while a narrower
    // 150 passes through unchanged.
    EXPECT_EQ(dockedGroupWidth(T, 260, 900), 220);
    EXPECT_EQ(dockedGroupWidth(B, 260, 150), 150);

    DockedGroupSizeBox box;
    EXPECT_TRUE(box.report({200, 300}));
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A report is taken whole or not at all. Had {10, nan} stored its usable half, the width below
    // would read 10 instead of 200.
    for (Size bad : {Size {inf, 10}, Size {10, nan}, Size {-1, 10}, Size {10, -0.5}}) EXPECT_FALSE(box.report(bad));
    EXPECT_EQ(box.width, 200);
    EXPECT_EQ(box.height, 300);
}

struct Engine {
    // Declared ahead of the engine, which is constructed from it: members are built in this order
    // and destroyed in reverse, so the scheduler outlives its user.
    ManualScheduler scheduler;
    DockingLayoutEngine engine {scheduler};
    std::map<std::string, DockablePanel> panels;

    // Hands out the same panel, and so the same id, for a title each time it is asked, creating it
    // on first use. The reference stays valid as more titles are added, because a map does not
    // move its elements.
    const DockablePanel& panel(const std::string& title)
    {
        auto [it, added] = panels.try_emplace(title);
        if (added) it->second = DockablePanel {Uuid::random(), title};
        return it->second;
    }
    // Appends one group per inner list, each with a fresh id, its first panel selected and not
    // collapsed.
    void add(DockingSide side, const std::vector<std::vector<std::string>>& groups)
    {
        for (const auto& titles : groups) {
            DockablePanelGroup group {Uuid::random(), {}, 0, false};
            for (const auto& title : titles) group.panels.push_back(panel(title));
            engine.addGroup(group, side);
        }
    }
    // Refers into the engine's live list, so a test that moves panels afterwards copies the group
    // or reads its id first.
    const DockablePanelGroup& group(DockingSide side, std::size_t i) { return engine.groups(side).at(i); }
    std::vector<std::vector<std::string>> titles(DockingSide side)
    {
        std::vector<std::vector<std::string>> result;
        for (const auto& g : engine.groups(side)) {
            result.emplace_back();
            for (const auto& p : g.panels) result.back().push_back(p.title);
        }
        return result;
    }
};

using Titles = std::vector<std::vector<std::string>>;

TEST(DockedGroupDropTargets, UpdatesWriteOnlyChangesAndExitKeepsAnotherTarget)
{
    Engine f;
    f.add(R, {{"A", "B"}, {"C"}});
    // Copies, so that the ids and panels stay readable whatever the calls below do to the engine's
    // lists.
    const DockablePanelGroup first = f.group(R, 0);
    const DockablePanelGroup second = f.group(R, 1);
    DockedGroupSizeBox size;
    size.report({220, 200});

    // Not a panel drag: refused, nothing written.
    EXPECT_FALSE(groupDropUpdated(f.engine, first, R, true, {10, 10}, size));
    EXPECT_EQ(f.engine.dropTargetGroupId.get(), std::nullopt);

    // Starts the drag before the counters are connected, so that anything it writes is not
    // counted.
    f.engine.beginPanelDrag(f.panel("C"), second.id, R);
    int writes = 0;
    f.engine.dropProposal.changed.connect([&] { ++writes; });
    f.engine.dropTargetGroupId.changed.connect([&] { ++writes; });
    // At y 100 of 200 the point lies between the bands at 22 and 178, which gives merge. Target
    // and proposal both change from empty, hence two writes.
    EXPECT_TRUE(groupDropUpdated(f.engine, first, R, true, {10, 100}, size));
    EXPECT_EQ(f.engine.dropTargetGroupId.get(), first.id);
    EXPECT_EQ(f.engine.dropProposal.get(), merge);
    EXPECT_EQ(writes, 2);
    // All three points lie in the merge range, so neither value changes and no listener is woken.
    // Otherwise each pointer move would cause an update.
    for (double y : {90.0, 110.0, 150.0}) groupDropUpdated(f.engine, first, R, true, {10, y}, size);
    EXPECT_EQ(writes, 2);
    // At y 5 the target stays the same and just the proposal changes, which adds a single write.
    groupDropUpdated(f.engine, first, R, true, {10, 5}, size);
    EXPECT_EQ(f.engine.dropProposal.get(), above);
    EXPECT_EQ(writes, 3);

    // The pointer reaches the other group before the first one hears it left.
    groupDropUpdated(f.engine, f.group(R, 0), R, true, {10, 100}, size);
    // A is dragged from here on, because C is alone in the second group and its own lone group is
    // not accepted as a target.
    f.engine.beginPanelDrag(f.panel("A"), first.id, R);
    groupDropUpdated(f.engine, second, R, false, {10, 100}, size);
    // This late exit names a group that is no longer the target, so it is ignored. Clearing
    // without comparing ids would wipe the target the pointer has just reached.
    groupDropExited(f.engine, first.id);
    EXPECT_EQ(f.engine.dropTargetGroupId.get(), second.id);
    groupDropExited(f.engine, second.id);
    EXPECT_EQ(f.engine.dropTargetGroupId.get(), std::nullopt);
    EXPECT_EQ(f.engine.dropProposal.get(), none);
}

TEST(DockedGroupDropTargets, DropsMoveThePanelOrAreRefused)
{
    DockedGroupSizeBox size;
    size.report({220, 200});
    struct Case {
        std::string dragged;
        std::size_t target;
        // With groups reported 200 high, y 5 means above for the first group, 100 means merge and
        // 190 means below.
        double y;
        bool taken;
        Titles after;
    };
    // The return value and the move are separate things: dropping C on its own lone group is taken
    // but changes nothing, while merging A into the group it already belongs to is refused. A
    // source group that loses its last panel disappears, so C merged into the first group leaves
    // one group on the side.
    const Case cases[] = {
        {"C", 0, 100, true, {{"A", "B", "C"}}},
        {"C", 0, 5, true, {{"C"}, {"A", "B"}}},
        {"A", 1, 190, true, {{"B"}, {"C"}, {"A"}}},
        // Back into the middle of its own group: refused.
        {"A", 0, 100, false, {{"A", "B"}, {"C"}}},
        // Split off its own group, before or after it.
        {"B", 0, 5, true, {{"B"}, {"A"}, {"C"}}},
        {"A", 0, 190, true, {{"B"}, {"A"}, {"C"}}},
        // The lone panel over its own group: no target, nothing moves.
        {"C", 1, 100, true, {{"A", "B"}, {"C"}}},
    };
    for (const Case& c : cases) {
        Engine f;
        f.add(R, {{"A", "B"}, {"C"}});
        const DockablePanelGroup target = f.group(R, c.target);
        const auto source = f.engine.groups(R).at(c.dragged == "C" ? 1 : 0).id;
        f.engine.beginPanelDrag(f.panel(c.dragged), source, R);
        groupDropUpdated(f.engine, target, R, c.target == 0, {10, c.y}, size);
        // Hovering the lone panel over its own group stores no target, so the view draws no
        // indicator either.
        if (c.dragged == "C" && c.target == 1) {
            EXPECT_EQ(f.engine.dropTargetGroupId.get(), std::nullopt);
            EXPECT_EQ(groupDecorations(f.engine, target, false).indicator, none);
        }
        // Taken or refused, the drop has to end the drag. The checks after it would catch a
        // dragged panel or a proposal left behind for the next drag.
        EXPECT_EQ(groupDropPerformed(f.engine, target, R), c.taken) << c.dragged << " y " << c.y;
        EXPECT_EQ(f.titles(R), c.after) << c.dragged << " y " << c.y;
        EXPECT_EQ(f.engine.draggingPanel.get(), std::nullopt);
        EXPECT_EQ(f.engine.dropProposal.get(), none);
    }

    // A drop without a panel drag ends nothing that was going on and moves
    // nothing.
    Engine f;
    f.add(R, {{"A", "B"}});
    // Both handlers take the panel to move from the engine's drag state, which is empty here, so
    // they return false.
    EXPECT_FALSE(groupDropPerformed(f.engine, f.group(R, 0), R));
    EXPECT_FALSE(endZoneDropPerformed(f.engine, L));
    EXPECT_EQ(f.titles(R), (Titles {{"A", "B"}}));
}

TEST(DockedGroupDropTargets, EndZoneAppendsAsTheLastGroupOfTheSide)
{
    Engine f;
    f.add(L, {{"P"}});
    f.add(R, {{"A", "B"}});
    f.add(B, {{"T"}});
    // The three panels come from another sidebar, from a bar and from the target side itself. The
    // left side runs through [P] [B], then [P] [B] [T], and ends as [B] [T] [P], since P leaves
    // its old group before it is appended.
    for (const std::string title : {"B", "T", "P"}) {
        // The source group id is random and matches nothing: the drop finds the panel's real place
        // by itself.
        f.engine.beginPanelDrag(f.panel(title), Uuid::random(), R);
        EXPECT_TRUE(endZoneDropPerformed(f.engine, L));
        EXPECT_EQ(f.engine.draggingPanel.get(), std::nullopt);
    }
    EXPECT_EQ(f.titles(L), (Titles {{"B"}, {"T"}, {"P"}}));
    EXPECT_EQ(f.titles(R), (Titles {{"A"}}));
    // T was alone in its group, so the group went with it.
    EXPECT_TRUE(f.titles(B).empty());
}

TEST(CanvasDropTarget, DocksNearAnEdgeFloatsElsewhere)
{
    const Size area {1000, 800};
    // Out of the right sidebar, 64 from the left edge: the left sidebar's
    // new last group; 65 from it: a floating window at the pointer.
    Engine f;
    f.add(L, {{"P"}});
    f.add(R, {{"A"}, {"B"}});
    f.engine.beginPanelDrag(f.panel("A"), f.group(R, 0).id, R);
    EXPECT_TRUE(canvasDropPerformed(f.engine, {64, 400}, area, {900, 900}));
    EXPECT_EQ(f.titles(L), (Titles {{"P"}, {"A"}}));
    EXPECT_EQ(f.titles(R), (Titles {{"B"}}));
    EXPECT_FALSE(f.engine.draggingPanel.get());

    // A has left, so B's group is now at index 0.
    f.engine.beginPanelDrag(f.panel("B"), f.group(R, 0).id, R);
    EXPECT_TRUE(canvasDropPerformed(f.engine, {65, 400}, area, {900, 900}));
    // Guards the front() call in the next check against an empty list.
    ASSERT_EQ(f.engine.floatingPanels.get().size(), 1u);
    EXPECT_EQ(f.engine.floatingPanels.get().front().panel, f.panel("B"));
    EXPECT_TRUE(f.titles(R).empty());

    // Out of the left sidebar, 10 from the left edge: its own side does not
    // count, so it floats; near the top as well, it docks there.
    f.engine.beginPanelDrag(f.panel("P"), f.group(L, 0).id, L);
    // The point is 10 from the left edge and 30 from the top. With the left ruled out as the side
    // the drag came from, the top is within 64 and takes the panel.
    EXPECT_TRUE(canvasDropPerformed(f.engine, {10, 30}, area, {0, 0}));
    EXPECT_EQ(f.titles(T), (Titles {{"P"}}));

    // A floating panel dropped in the middle keeps its window.
    const auto floating = f.engine.floatingPanels.get();
    f.engine.beginFloatingDrag(f.panel("B"));
    // The point is at least 400 away from each of the four edges, so no side claims it.
    EXPECT_TRUE(canvasDropPerformed(f.engine, {500, 400}, area, {0, 0}));
    EXPECT_EQ(f.engine.floatingPanels.get(), floating);

    // No panel drag: refused, nothing placed, the drag state cleared.
    f.engine.dropTargetGroupId.set(Uuid::random());
    // At 10 from the left edge this point would dock on the left during a drag, so the refusal
    // comes from the absent drag and not from the position.
    EXPECT_FALSE(canvasDropPerformed(f.engine, {10, 400}, area, {0, 0}));
    EXPECT_FALSE(f.engine.dropTargetGroupId.get());
    EXPECT_EQ(f.titles(L), (Titles {{"A"}}));
}

TEST(DockedGroupDropTargets, ResizeWritesOnlyWholePointChanges)
{
    Engine f;
    f.add(R, {{"A"}});
    const Uuid id = f.panel("A").id;
    // No size is reported, which is fine on the right side: its height is measured from the top
    // and does not use the group's own.
    DockedGroupSizeBox size;
    int writes = 0;
    f.engine.panelHeights.changed.connect([&] { ++writes; });
    EXPECT_TRUE(applyPanelResize(f.engine, id, 222, R, size, 40, 512));
    EXPECT_EQ(f.engine.panelHeights.get().at(id), 200);
    // 222.4 - 22 = 200.4 rounds to the stored 200, so nothing is written and no listener runs.
    EXPECT_FALSE(applyPanelResize(f.engine, id, 222.4, R, size, 40, 512));
    // 2000 - 22 = 1978 is cut to the maximum of 512. This is the second write, which the count
    // below confirms.
    EXPECT_TRUE(applyPanelResize(f.engine, id, 2000, R, size, 40, 512));
    EXPECT_EQ(f.engine.panelHeights.get().at(id), 512);
    EXPECT_EQ(writes, 2);
    // A stored height of 0 still differs from the clamped minimum.
    f.engine.panelHeights.set({{id, 0}});
    // 0 - 22 is raised to the minimum of 40. The stored 0 is compared as a real height and not
    // taken as a missing entry.
    EXPECT_TRUE(applyPanelResize(f.engine, id, 0, R, size, 40, 512));
    EXPECT_EQ(f.engine.panelHeights.get().at(id), 40);
}

TEST(DockedGroupDecorations, FollowTheDragTheFocusAndTheReveal)
{
    Engine f;
    f.add(R, {{"A", "B"}, {"C"}});
    const DockablePanelGroup first = f.group(R, 0);
    const DockablePanelGroup second = f.group(R, 1);

    // Without a drag the leading group has no line above it. During a panel drag it gets one as
    // well, as the check after beginPanelDrag shows.
    EXPECT_FALSE(groupDecorations(f.engine, first, true).topSeparator);
    EXPECT_TRUE(groupDecorations(f.engine, second, false).topSeparator);

    f.engine.beginPanelDrag(f.panel("C"), second.id, R);
    EXPECT_TRUE(groupDecorations(f.engine, first, true).topSeparator);
    // The indicator follows the target id, so just the targeted group shows the proposal and its
    // neighbour stays at none.
    for (PanelDropProposal p : {above, below, merge}) {
        f.engine.setDropTarget(first.id, p);
        EXPECT_EQ(groupDecorations(f.engine, first, true).indicator, p);
        EXPECT_EQ(groupDecorations(f.engine, second, false).indicator, none);
    }
    // The dragged panel's own lone group never shows the indicator.
    f.engine.setDropTarget(second.id, merge);
    EXPECT_EQ(groupDecorations(f.engine, second, false).indicator, none);
    f.engine.endDrag();
    EXPECT_EQ(groupDecorations(f.engine, first, true), (GroupDecorations {false, none, false, false}));

    // B is the second tab and not the one shown, yet its group counts as focused: belonging to the
    // group is enough.
    f.engine.setFocusedPanelId(f.panel("B").id);
    EXPECT_TRUE(groupDecorations(f.engine, first, true).focused);
    f.engine.setFocusedPanelId(f.panel("C").id);
    EXPECT_FALSE(groupDecorations(f.engine, first, true).focused);
    EXPECT_TRUE(groupDecorations(f.engine, second, false).focused);

    f.engine.revealPanel("A");
    // Reads the group from the engine again, since the copy taken at the top does not follow what
    // revealPanel does to the group.
    EXPECT_TRUE(groupDecorations(f.engine, f.group(R, 0), true).revealed);
    EXPECT_FALSE(groupDecorations(f.engine, second, false).revealed);
    // One second is the life of the highlight, and the mark on the group ends with it.
    f.scheduler.advance(1.0);
    EXPECT_FALSE(groupDecorations(f.engine, f.group(R, 0), true).revealed);
}

TEST(DockedGroupRules, KeyIgnoresTitlesButNotWhatTheViewShows)
{
    Engine f;
    f.add(R, {{"A", "B"}});
    DockablePanelGroup group = f.group(R, 0);
    // The reference key. Each comparison below changes a single input against it, so a failure
    // points at the one that was left out of the key.
    const DockedGroupKey key = dockedGroupKey(group, R, true, 220, f.engine, true);
    DockablePanelGroup renamed = group;
    // Title and icon may change without a new key. The panel keeps its id.
    renamed.panels[0].title = "Other";
    renamed.panels[0].icon = "x";
    EXPECT_EQ(dockedGroupKey(renamed, R, true, 220, f.engine, true), key);

    DockablePanelGroup selected = group;
    selected.selectedIndex = 1;
    EXPECT_NE(dockedGroupKey(selected, R, true, 220, f.engine, true), key);
    EXPECT_NE(dockedGroupKey(group, L, true, 220, f.engine, true), key);
    EXPECT_NE(dockedGroupKey(group, R, false, 220, f.engine, true), key);
    EXPECT_NE(dockedGroupKey(group, R, true, 200, f.engine, true), key);
    EXPECT_NE(dockedGroupKey(group, R, true, 220, f.engine, false), key);
    // Comes last because it changes the engine shared by the comparisons above, which need the old
    // layout version.
    f.engine.layoutVersion.set(5);
    EXPECT_NE(dockedGroupKey(group, R, true, 220, f.engine, true), key);
}

} // namespace

namespace {

TEST(DockedGroupMenu, RowsDockFloatAndClose)
{
    Engine f;
    f.add(R, {{"A", "B"}, {"C"}});
    std::vector<std::string> removed;
    // Set before any row is chosen, so the final check also proves that docking and floating do
    // not call it.
    f.engine.onPanelRemoved = [&](std::string_view title) { removed.emplace_back(title); };

    const auto rows = panelMenuRows(f.engine, f.panel("A"));
    // Dividers are written as a dash, which lets one list check order, grouping and titles
    // together.
    std::vector<std::string> titles;
    for (const auto& row : rows)
        titles.push_back(row.kind == PanelMenuRow::Kind::divider ? "-" : row.title);
    EXPECT_EQ(titles, (std::vector<std::string> {"Float Panel", "-", "Dock to", "Left Sidebar", "Right Sidebar",
                          "Top Panel", "Bottom Panel", "-", "Close Panel"}));
    EXPECT_TRUE(rows.back().isDestructive);
    for (const auto& row : rows)
        if (row.kind == PanelMenuRow::Kind::item) {
            EXPECT_TRUE(PanelIconImage::iconFile(row.icon)) << row.icon;
        }
    // The third row, "Dock to", is a heading for the four sides below it and not something to
    // choose.
    EXPECT_EQ(rows[2].kind, PanelMenuRow::Kind::label);

    // Builds the rows anew for each choice, so the action works from the layout as it is at that
    // moment. The point handed to the action is a position for the floating window.
    const auto choose = [&](const std::string& panel, const std::string& title) {
        for (const auto& row : panelMenuRows(f.engine, f.panel(panel)))
            if (row.title == title) row.action({400, 300});
    };
    // Its own side too: a new group at the end.
    choose("A", "Right Sidebar");
    EXPECT_EQ(f.titles(R), (Titles {{"B"}, {"C"}, {"A"}}));
    choose("B", "Top Panel");
    choose("A", "Bottom Panel");
    choose("C", "Left Sidebar");
    EXPECT_TRUE(f.titles(R).empty());
    EXPECT_EQ(f.titles(T), (Titles {{"B"}}));
    EXPECT_EQ(f.titles(B), (Titles {{"A"}}));
    EXPECT_EQ(f.titles(L), (Titles {{"C"}}));

    // B was alone in the top bar, so floating it also removes that group.
    choose("B", "Float Panel");
    ASSERT_EQ(f.engine.floatingPanels.get().size(), 1u);
    EXPECT_TRUE(f.titles(T).empty());

    // Closing the lone panel of a group takes the group with it.
    choose("C", "Close Panel");
    EXPECT_TRUE(f.titles(L).empty());
    EXPECT_FALSE(f.engine.findPanel("C"));
    // Of all the choices above, just closing C reached the hook. Panels that were docked elsewhere
    // or floated are still in use.
    EXPECT_EQ(removed, std::vector<std::string> {"C"});
}

} // namespace
