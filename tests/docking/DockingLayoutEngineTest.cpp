/*
 * Drives DockingLayoutEngine through moves, focus, reveal, floating windows and hit tests, with a
 * fake window host that records calls and a scheduler moved by hand. Layout owns the engine and
 * the engine owns the host, so tests keep a borrowed host pointer to read its log and fire its
 * callbacks. For a hit test the frames go into the registry first; the engine then maps the screen
 * point into its window, picks a group or side and stores the drop target, and a later end
 * callback moves the panel. Other tests check the model types, the height range and the panel
 * menu.
 */
#include "base/ManualScheduler.h"
#include "docking/DockingLayoutEngine.h"
#include "docking/PanelDropMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace ferno;

namespace {

// Records what the engine asks of the floating windows.
struct FakeFloatingHost final : FloatingPanelHost {
    std::vector<std::string> log;
    std::map<Uuid, bool> windows; // panel id -> collapsed
    // Entries stay after a window closes, so a centre alone does not prove that the window exists.
    std::map<Uuid, Point> centres;

    // Stores the window under the panel's id, so opening the same panel again replaces its state
    // and adds no second window.
    void open(const DockablePanel& panel, bool collapsed, Point centre) override
    {
        windows[panel.id] = collapsed;
        centres[panel.id] = centre;
        log.push_back("open " + panel.title);
    }
    void resize(const Uuid& id, bool collapsed) override
    {
        windows[id] = collapsed;
        log.push_back(collapsed ? "collapse" : "expand");
    }
    // Logs only when there was a window to remove, so closing a panel that has none leaves no
    // trace in the log.
    void close(const Uuid& id) override
    {
        if (windows.erase(id)) log.push_back("close");
    }
    // Unlike close, this logs even when no window is open.
    void closeAll() override
    {
        windows.clear();
        log.push_back("closeAll");
    }
    bool hasWindow(const Uuid& id) const override { return windows.contains(id); }
    void orderFront(const Uuid&) override { log.push_back("front"); }
    void beginDrag(const Uuid&) override { log.push_back("beginDrag"); }
    void endDrag() override { log.push_back("endDrag"); }
};

using Titles = std::vector<std::vector<std::string>>;

// The scheduler stands before the engine because the engine is built from it and must be destroyed
// first. The host pointer is borrowed and becomes invalid once the engine is given another host.
struct Layout {
    ManualScheduler scheduler;
    FakeFloatingHost* host = nullptr;
    std::unique_ptr<DockingLayoutEngine> engine;

    Layout()
    {
        // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
        auto fake = std::make_unique<FakeFloatingHost>();
        host = fake.get();
        engine = std::make_unique<DockingLayoutEngine>(scheduler, std::move(fake));
        // The window's content sits at the screen's origin.
        engine->mapFromScreen = [](Point p) { return std::optional<Point>(p); };
    }

    // Looks the title up in the engine's own registry and registers it on first use, so merely
    // naming a panel makes it known to the menus without placing it. It returns a copy, and
    // repeated calls give the same id.
    DockablePanel panel(const std::string& title)
    {
        if (const auto it = engine->registeredPanels().find(title); it != engine->registeredPanels().end())
            return it->second;
        DockablePanel p {Uuid::random(), title, "square"};
        engine->registerPanel(p, [] { return std::any(); });
        return p;
    }
    // One group per argument; a group of several panels shows its first.
    void add(DockingSide side, std::initializer_list<std::vector<std::string>> groups)
    {
        for (const auto& titles : groups) {
            DockablePanelGroup group {Uuid::random(), {}, 0, false};
            for (const auto& title : titles) group.panels.push_back(panel(title));
            engine->addGroup(group, side);
        }
    }
    Titles titles(DockingSide side) const
    {
        Titles result;
        for (const auto& group : engine->groups(side)) {
            std::vector<std::string> names;
            for (const auto& p : group.panels) names.push_back(p.title);
            result.push_back(names);
        }
        return result;
    }
    // A reference into the live list: an id needed after a move has to be read before it.
    const DockablePanelGroup& group(DockingSide side, std::size_t index) const { return engine->groups(side).at(index); }
    // Needs a group with at least one panel, because selectedPanel returns null for an empty one.
    std::string shown(DockingSide side, std::size_t index) const { return group(side, index).selectedPanel()->title; }
    // Turns ids into readable results: "none" for no id, and "?" for an id that no registered
    // panel has.
    std::string titleOf(const std::optional<Uuid>& id) const
    {
        if (!id) return "none";
        for (const auto& [title, p] : engine->registeredPanels())
            if (p.id == *id) return title;
        return "?";
    }
};

constexpr auto L = DockingSide::left;
constexpr auto R = DockingSide::right;
constexpr auto T = DockingSide::top;
constexpr auto B = DockingSide::bottom;

} // namespace

TEST(DockingModel, GroupShowsItsSelectedPanelOrTheFirst)
{
    const DockablePanel a {Uuid::random(), "A"}, b {Uuid::random(), "B"};
    struct Case {
        int index;
        const char* shown;
    };
    // With two panels, -1 and 2 lie outside the range and fall back to the first, so a stale index
    // never leaves a filled group without a shown panel.
    for (const Case& c : {Case {0, "A"}, Case {1, "B"}, Case {-1, "A"}, Case {2, "A"}}) {
        const DockablePanelGroup group {Uuid::random(), {a, b}, c.index, false};
        EXPECT_EQ(group.selectedPanel()->title, c.shown) << c.index;
    }
    EXPECT_EQ((DockablePanelGroup {Uuid::random(), {}, 0, false}).selectedPanel(), nullptr);

    DockablePanelGroup group {Uuid::random(), {a, b}, 1, false};
    // An id that is not in the group leaves the selection at 1 instead of resetting it.
    group.selectPanel(Uuid::random());
    EXPECT_EQ(group.selectedIndex, 1);
    group.selectPanel(a.id);
    EXPECT_EQ(group.selectedIndex, 0);
}

TEST(DockingModel, PanelsAreTheirIds)
{
    const DockablePanel a {Uuid::random(), "Layers", "square", 120};
    DockablePanel renamed = a;
    renamed.title = "Other";
    renamed.minHeight = 300;
    EXPECT_EQ(a, renamed);
    // Panels that compare equal must also hash equal, or a hash container would lose a renamed
    // panel. Both therefore rest on the id alone.
    EXPECT_EQ(std::hash<DockablePanel> {}(a), std::hash<DockablePanel> {}(renamed));
    const Uuid groupId = Uuid::random();
    // Groups compare their panels by the same rule, so a renamed panel does not make a group
    // different.
    EXPECT_EQ((DockablePanelGroup {groupId, {a}, 0, false}), (DockablePanelGroup {groupId, {renamed}, 0, false}));
    // A floating state is more than its panel: the collapsed flag takes part in the comparison.
    EXPECT_NE((FloatingPanelState {a, false}), (FloatingPanelState {a, true}));

    const DockingEnvironment outside;
    // Describes a view that is not docked anywhere: no side, and a width of 220 to fall back on.
    EXPECT_FALSE(outside.dockingSide.has_value());
    EXPECT_EQ(outside.sidebarWidth, 220);
}

TEST(DockingModel, RegistryKeepsOnlyUsableFrames)
{
    DockingHitRegistry registry;
    const Uuid id = Uuid::random();
    const Rect good {{10, 20}, {100, 50}};
    ASSERT_TRUE(registry.setGroup(id, {good, R, true}));
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The unusable frames are an all-zero one, negative sizes, and values that are infinite or not
    // a number. Each is refused for groups, end zones and bars alike.
    for (const Rect& bad : {Rect {}, Rect {{0, 0}, {-1, 10}}, Rect {{0, 0}, {10, -1}}, Rect {{inf, 0}, {10, 10}},
             Rect {{0, 0}, {nan, 10}}}) {
        EXPECT_FALSE(registry.setGroup(id, {bad, R, false}));
        EXPECT_FALSE(registry.setEndZone(L, bad));
        EXPECT_FALSE(registry.setHorizontalBar(T, bad));
    }
    // A refused frame must not replace the last good one, or a view reporting early or badly would
    // stop being a drop target.
    EXPECT_EQ(registry.groups().at(id).frame, good);
    EXPECT_TRUE(registry.endZones().empty());
    // A zero-width frame away from the origin is still a place.
    EXPECT_TRUE(registry.setEndZone(L, Rect {{5, 5}, {0, 10}}));
}

// The target is checked first, then the panel is taken out, then it is inserted relative to the
// target group, wherever that now stands. An unknown target, or one on another side than named,
// therefore leaves the panel where it was. Moving A below D gives [B, C] [D] [A]: the lone group
// vanishes and the rest close up before A is added.
TEST(DockingEngine, MovePanel)
{
    struct Case {
        const char* name;
        std::string moved;
        DockingSide targetSide;
        int targetGroup; // index on targetSide, -1 for an id no group has
        PanelDropProposal proposal;
        Titles right, left;
        // A completed move counts as one change although it removes and inserts. A refused move,
        // or one that would leave things as they are, counts as none.
        int versionRise;
    };
    // Starting layout: right [A] [B, C] [D]; left [E].
    const std::vector<Case> cases {
        {"lone panel below a later group ends last", "A", R, 2, PanelDropProposal::below, {{"B", "C"}, {"D"}, {"A"}},
            {{"E"}}, 1},
        {"lone panel above a later group", "A", R, 2, PanelDropProposal::above, {{"B", "C"}, {"A"}, {"D"}}, {{"E"}},
            1},
        {"lone panel onto its own group", "A", R, 0, PanelDropProposal::merge, {{"A"}, {"B", "C"}, {"D"}}, {{"E"}}, 0},
        {"lone panel below its own group", "D", R, 2, PanelDropProposal::below, {{"A"}, {"B", "C"}, {"D"}}, {{"E"}}, 0},
        {"merge into its own group moves to the last tab", "B", R, 1, PanelDropProposal::merge,
            {{"A"}, {"C", "B"}, {"D"}}, {{"E"}}, 1},
        {"above its own group splits it out", "C", R, 1, PanelDropProposal::above, {{"A"}, {"C"}, {"B"}, {"D"}},
            {{"E"}}, 1},
        {"merge onto another side", "D", L, 0, PanelDropProposal::merge, {{"A"}, {"B", "C"}}, {{"E", "D"}}, 1},
        {"a later panel moved before its group", "D", R, 0, PanelDropProposal::above, {{"D"}, {"A"}, {"B", "C"}},
            {{"E"}}, 1},
        {"unknown target", "A", R, -1, PanelDropProposal::below, {{"A"}, {"B", "C"}, {"D"}}, {{"E"}}, 0},
        {"target on another side than named", "A", L, -2, PanelDropProposal::below, {{"A"}, {"B", "C"}, {"D"}},
            {{"E"}}, 0},
        {"no proposal only detaches", "C", R, 0, PanelDropProposal::none, {{"A"}, {"B"}, {"D"}}, {{"E"}}, 1},
    };
    // A new layout per case, so that no case depends on the one before.
    for (const Case& c : cases) {
        Layout f;
        f.add(R, {{"A"}, {"B", "C"}, {"D"}});
        f.add(L, {{"E"}});
        // The random id stays in place for -1 and matches no group. The other cases overwrite it.
        Uuid target = Uuid::random();
        if (c.targetGroup >= 0) target = f.group(c.targetSide, std::size_t(c.targetGroup)).id;
        if (c.targetGroup == -2) target = f.group(R, 1).id; // exists, but not on the side named
        // Read after the groups are in place, so only what movePanel adds is measured.
        const int version = f.engine->layoutVersion.get();
        f.engine->movePanel(f.panel(c.moved), target, c.proposal, c.targetSide);
        EXPECT_EQ(f.titles(R), c.right) << c.name;
        EXPECT_EQ(f.titles(L), c.left) << c.name;
        EXPECT_EQ(f.engine->layoutVersion.get(), version + c.versionRise) << c.name;
    }
}

TEST(DockingEngine, MergedPanelIsShownAndFocusAndHighlightClear)
{
    Layout f;
    f.add(R, {{"A", "B"}, {"C"}});
    // A is given focus and highlight although C is the panel that moves: the merge clears both,
    // whoever holds them.
    f.engine->setFocusedPanelId(f.panel("A").id);
    f.engine->setHighlightedPanelId(f.panel("A").id);
    f.engine->movePanel(f.panel("C"), f.group(R, 0).id, PanelDropProposal::merge, R);
    EXPECT_EQ(f.titles(R), (Titles {{"A", "B", "C"}}));
    // The group showed A before. A merged panel becomes the selected tab, so the user sees what
    // was just dropped.
    EXPECT_EQ(f.shown(R, 0), "C");
    EXPECT_FALSE(f.engine->focusedPanelId());
    EXPECT_FALSE(f.engine->highlightedPanelId());
}

TEST(DockingEngine, DockAsNewGroup)
{
    Layout f;
    f.add(R, {{"A"}, {"B"}});
    f.engine->dockPanelAsNewGroup(f.panel("X"), 0, R);
    EXPECT_EQ(f.titles(R), (Titles {{"X"}, {"A"}, {"B"}}));
    // Index 5 is past the three groups, so it is held to the end and Y is appended.
    f.engine->dockPanelAsNewGroup(f.panel("Y"), 5, R);
    EXPECT_EQ(f.titles(R), (Titles {{"X"}, {"A"}, {"B"}, {"Y"}}));

    // Docking the lone panel of a group again: the old group goes, the index
    // counts after that, and the group is a new one.
    const Uuid oldGroup = f.group(R, 0).id;
    // X leaves [X] [A] [B] [Y] first, which gives [A] [B] [Y]. Index 2 then lies between B and Y.
    // Counted before the removal it would have put X in front of B.
    f.engine->dockPanelAsNewGroup(f.panel("X"), 2, R);
    EXPECT_EQ(f.titles(R), (Titles {{"A"}, {"B"}, {"X"}, {"Y"}}));
    EXPECT_NE(f.group(R, 2).id, oldGroup);
    // Three dockings, three rises: the removal and insertion within the last one count as a single
    // change.
    EXPECT_EQ(f.engine->layoutVersion.get(), 3);
}

TEST(DockingEngine, DetachingKeepsTheIndexNotTheShownPanel)
{
    struct Case {
        int shown;
        std::string detached;
        std::string nowShown;
    };
    // The index is kept and cut to the new length. With B shown at 1, removing A leaves [B, C] and
    // index 1 now shows C. With C shown at 2, removing it leaves two panels, so the index drops to
    // 1 and shows B.
    for (const Case& c : {Case {1, "B", "C"}, Case {1, "A", "C"}, Case {2, "C", "B"}, Case {0, "C", "A"}}) {
        Layout f;
        f.add(R, {{"A", "B", "C"}});
        f.engine->updateGroup(f.group(R, 0).id, [&](DockablePanelGroup& g) { g.selectedIndex = c.shown; });
        std::vector<Uuid> detached;
        f.engine->panelDetached.connect([&](Uuid id) { detached.push_back(id); });
        // Despite its name this takes a docked panel out as well. The signal fires once, with the
        // id of the panel that left.
        f.engine->removeFloatingPanel(f.panel(c.detached).id);
        EXPECT_EQ(f.shown(R, 0), c.nowShown) << c.detached;
        EXPECT_EQ(detached, std::vector<Uuid> {f.panel(c.detached).id});
        // Still offered by the menus.
        EXPECT_TRUE(f.engine->registeredPanels().contains(c.detached));
    }
    Layout f;
    f.add(R, {{"A"}, {"B"}});
    // The last panel of a group takes the group along, so no empty group remains on the side.
    f.engine->removeFloatingPanel(f.panel("A").id);
    EXPECT_EQ(f.titles(R), (Titles {{"B"}}));
}

// The cycle runs top, left, right, bottom, whatever the order in which the groups were added, and
// has an empty stop at its end. Each expanded group contributes its shown panel: Tab lies behind
// Second, and the group of Hidden is collapsed, so both are skipped.
TEST(DockingEngine, FocusCyclesThroughShownPanelsAndNone)
{
    Layout f;
    f.add(B, {{"Fourth"}});
    f.add(R, {{"Third"}, {"Hidden"}});
    f.add(L, {{"Second", "Tab"}});
    f.add(T, {{"First"}});
    f.engine->toggleGroupCollapsed(f.group(R, 1).id);

    std::vector<std::string> next;
    // Six steps are one full round of four panels and the empty stop, plus one more to prove that
    // it starts over.
    for (int i = 0; i < 6; ++i) {
        f.engine->focusNextPanel();
        next.push_back(f.titleOf(f.engine->focusedPanelId()));
    }
    EXPECT_EQ(next, (std::vector<std::string> {"First", "Second", "Third", "Fourth", "none", "First"}));

    std::vector<std::string> previous;
    // The walk back begins at First, where the loop above ended, so the empty stop comes before
    // Fourth.
    for (int i = 0; i < 3; ++i) {
        f.engine->focusPreviousPanel();
        previous.push_back(f.titleOf(f.engine->focusedPanelId()));
    }
    EXPECT_EQ(previous, (std::vector<std::string> {"none", "Fourth", "Third"}));

    // A focus on a panel that has left the layout starts again.
    f.engine->setFocusedPanelId(f.panel("Tab").id);
    f.engine->focusNextPanel();
    EXPECT_EQ(f.titleOf(f.engine->focusedPanelId()), "First");

    // With nothing to focus, the step must end with no focus and not index into an empty list.
    Layout empty;
    empty.engine->focusNextPanel();
    EXPECT_FALSE(empty.engine->focusedPanelId());
}

TEST(DockingEngine, RevealExpandsSelectsAndHighlightsForASecond)
{
    Layout f;
    f.add(L, {{"A", "B"}});
    // Registers the panel without placing it, for the last check of this test.
    f.panel("Registered");
    f.engine->toggleGroupCollapsed(f.group(L, 0).id);

    f.engine->revealPanel("B");
    // The group was collapsed and showed A, so a reveal has to open it and switch the tab before
    // the highlight can be seen.
    EXPECT_FALSE(f.group(L, 0).isCollapsed);
    EXPECT_EQ(f.shown(L, 0), "B");
    EXPECT_EQ(f.titleOf(f.engine->highlightedPanelId()), "B");
    // 0.99 is just inside the second, and the next 0.02 brings it to 1.01, just outside.
    f.scheduler.advance(0.99);
    EXPECT_EQ(f.titleOf(f.engine->highlightedPanelId()), "B");
    f.scheduler.advance(0.02);
    EXPECT_FALSE(f.engine->highlightedPanelId());

    // Revealed again before the second is up: the second starts over.
    f.engine->revealPanel("B");
    f.scheduler.advance(0.6);
    f.engine->revealPanel("B");
    // 1.2 seconds have passed since the first reveal but 0.6 since the second. The first timer
    // must not end the newer highlight, which goes after another 0.5, at 1.1.
    f.scheduler.advance(0.6);
    EXPECT_EQ(f.titleOf(f.engine->highlightedPanelId()), "B");
    f.scheduler.advance(0.5);
    EXPECT_FALSE(f.engine->highlightedPanelId());

    // Another panel revealed meanwhile keeps its own second.
    f.engine->revealPanel("A");
    f.scheduler.advance(0.5);
    f.engine->revealPanel("B");
    // A's second ends 1.0 after its reveal, and the clock stands at 1.1 here. Its timer must leave
    // B alone, whose highlight is 0.6 old.
    f.scheduler.advance(0.6);
    EXPECT_EQ(f.titleOf(f.engine->highlightedPanelId()), "B");

    // Only registered, not placed: nothing.
    f.scheduler.advance(1);
    f.engine->revealPanel("Registered");
    EXPECT_FALSE(f.engine->highlightedPanelId());
    EXPECT_FALSE(f.engine->findPanel("Registered"));
}

TEST(DockingEngine, FloatingPanels)
{
    Layout f;
    f.add(R, {{"A"}, {"B"}});
    // Floating takes the panel out of its docked group, which was its lone one and goes, and opens
    // a window for it.
    f.engine->floatPanel(f.panel("A"), {300, 300});
    EXPECT_EQ(f.titles(R), (Titles {{"B"}}));
    ASSERT_EQ(f.engine->floatingPanels.get().size(), 1u);
    EXPECT_TRUE(f.host->hasWindow(f.panel("A").id));
    // findPanel covers floating panels too, so a floating panel still counts as part of the
    // layout.
    EXPECT_EQ(f.engine->findPanel("A")->id, f.panel("A").id);

    f.engine->toggleFloatingCollapsed(f.panel("A").id);
    EXPECT_TRUE(f.engine->floatingPanels.get()[0].isCollapsed);
    // The state in the engine and the window in the host have to change together; the list is
    // checked above and the window here.
    EXPECT_EQ(f.host->log.back(), "collapse");

    // A dock button: the window closes and the entry goes.
    f.engine->dockPanelAsNewGroup(f.panel("A"), std::nullopt, T);
    EXPECT_TRUE(f.engine->floatingPanels.get().empty());
    EXPECT_FALSE(f.host->hasWindow(f.panel("A").id));
    EXPECT_EQ(f.titles(T), (Titles {{"A"}}));

    // The close button leaves the panel out of the layout.
    f.engine->floatPanel(f.panel("B"), {0, 0});
    // Closing takes both the entry and the window away, and the panel does not fall back to the
    // sidebar it came from.
    f.engine->closeFloatingPanel(f.panel("B").id);
    EXPECT_FALSE(f.engine->findPanel("B"));
    EXPECT_FALSE(f.host->hasWindow(f.panel("B").id));

    // The host reporting a closed window.
    f.engine->floatPanel(f.panel("B"), {0, 0});
    // The reverse direction: the window is closed first and tells the engine through the callback,
    // which must then drop its entry.
    f.host->onPanelClosed(f.panel("B").id);
    EXPECT_FALSE(f.engine->findPanel("B"));

    // Closing every window forgets the floating panels too.
    f.engine->floatPanel(f.panel("A"), {0, 0});
    f.engine->floatPanel(f.panel("B"), {0, 0});
    f.engine->closeAllFloatingPanels();
    EXPECT_TRUE(f.engine->floatingPanels.get().empty());
    // A was docked in the top bar before it was floated. It does not return there when its window
    // closes.
    EXPECT_FALSE(f.engine->findPanel("A"));
    EXPECT_TRUE(f.host->windows.empty());
}

namespace {

// Right sidebar groups G0 (y 0-100) and G1 (y 100-300) at x 1000-1220.
struct HitLayout : Layout {
    HitLayout()
    {
        // The groups have to exist before their frames are set, because the frames are stored
        // under the group ids.
        add(R, {{"G0"}, {"G1"}});
        // The two frames meet at y 100, and a point on that line goes to G1. The last flag marks
        // the leading group of the side.
        engine->dragHitRegistry().setGroup(group(R, 0).id, {{{1000, 0}, {220, 100}}, R, true});
        engine->dragHitRegistry().setGroup(group(R, 1).id, {{{1000, 100}, {220, 200}}, R, false});
    }
};

} // namespace

// Merge covers 22 points to either side of the centre, both ends included: 200 - 22 = 178 and 200
// + 22 = 222. The whole rest of the group is above or below, so even the later group G1 offers
// above here.
TEST(DockingHitTest, SidebarGroupProposalsAroundTheMergeBand)
{
    HitLayout f;
    struct Case {
        double y;
        PanelDropProposal proposal;
    };
    // G1's centre line is y 200.
    for (const Case& c : {Case {100, PanelDropProposal::above}, Case {177.5, PanelDropProposal::above},
             Case {178, PanelDropProposal::merge}, Case {200, PanelDropProposal::merge},
             Case {222, PanelDropProposal::merge}, Case {222.5, PanelDropProposal::below},
             Case {299, PanelDropProposal::below}}) {
        const auto hit = f.engine->updateDropTarget({1100, c.y});
        // Stops before a missing hit is dereferenced.
        ASSERT_TRUE(hit) << c.y;
        EXPECT_EQ(*hit, (FloatingDragHit {FloatingDragHit::Kind::group, f.group(R, 1).id, c.proposal, R})) << c.y;
        EXPECT_EQ(f.engine->dropTargetGroupId.get(), f.group(R, 1).id);
        EXPECT_EQ(f.engine->dropProposal.get(), c.proposal) << c.y;
    }
    // A miss does more than return nothing. It also clears the target and proposal left by the
    // loop, so no group stays marked.
    EXPECT_FALSE(f.engine->updateDropTarget({500, 150}));
    EXPECT_FALSE(f.engine->dropTargetGroupId.get());
    EXPECT_EQ(f.engine->dropProposal.get(), PanelDropProposal::none);
}

// A bar registers one frame for all its groups and the engine divides the width evenly. At 300
// wide with two groups a slot is 150: x 160 lies 10 into the second slot, left of its centre at
// 225, which gives above. At 60 wide with one group the centre is 30 and the merge band reaches 12
// to each side, so 17 is above, 18 and 42 merge, and 43 is below.
TEST(DockingHitTest, BarSlots)
{
    struct Case {
        double width;
        int groups;
        // Relative to the bar, whose left edge sits at 50 in the window. The test adds that offset
        // before asking.
        double x;
        int slot;
        PanelDropProposal proposal;
    };
    const std::vector<Case> cases {
        {300, 2, 160, 1, PanelDropProposal::above},
        {300, 2, 140, 0, PanelDropProposal::below},
        {300, 2, 225, 1, PanelDropProposal::merge},
        {300, 2, 299, 1, PanelDropProposal::below},
        {60, 1, 17, 0, PanelDropProposal::above},
        {60, 1, 18, 0, PanelDropProposal::merge},
        {60, 1, 42, 0, PanelDropProposal::merge},
        {60, 1, 43, 0, PanelDropProposal::below},
    };
    for (const Case& c : cases) {
        Layout f;
        for (int i = 0; i < c.groups; ++i) f.add(B, {{"P" + std::to_string(i)}});
        f.engine->dragHitRegistry().setHorizontalBar(B, {{50, 700}, {c.width, 100}});
        const auto hit = f.engine->updateDropTarget({50 + c.x, 750});
        ASSERT_TRUE(hit) << c.x;
        EXPECT_EQ(*hit, (FloatingDragHit {FloatingDragHit::Kind::group, f.group(B, std::size_t(c.slot)).id, c.proposal, B}))
            << c.width << " " << c.x;
    }
}

TEST(DockingHitTest, GroupsBeforeEndZonesBeforeBars)
{
    HitLayout f;
    f.add(T, {{"Top"}});
    auto& registry = f.engine->dragHitRegistry();
    // Overlaps the frames of G0 and G1 on purpose, so that a point can match two kinds of area at
    // once.
    registry.setHorizontalBar(T, {{0, 0}, {1220, 300}});
    // Starts at y 300, right under G1, and stands for the free space below the last group.
    registry.setEndZone(R, {{1000, 300}, {220, 200}});
    registry.setHorizontalBar(B, {{0, 700}, {1220, 100}});

    // Inside both G0 and the top bar: the group decides.
    EXPECT_EQ(f.engine->updateDropTarget({1100, 10})->groupId, f.group(R, 0).id);
    EXPECT_EQ(f.engine->updateDropTarget({500, 10})->groupId, f.group(T, 0).id);
    // The end zone: the end of the side, with no group target.
    f.engine->setDropTarget(f.group(R, 0).id, PanelDropProposal::merge);
    // The merge target set just before must be gone afterwards. An end zone names a side and no
    // group, and a leftover id would keep a group marked as the target.
    EXPECT_EQ(*f.engine->updateDropTarget({1100, 400}),
        (FloatingDragHit {FloatingDragHit::Kind::endOfSide, {}, PanelDropProposal::none, R}));
    EXPECT_FALSE(f.engine->dropTargetGroupId.get());
    // A bar without groups.
    EXPECT_EQ(*f.engine->updateDropTarget({500, 750}),
        (FloatingDragHit {FloatingDragHit::Kind::endOfSide, {}, PanelDropProposal::none, B}));
}

TEST(DockingHitTest, StaleFramesAndWindowlessEngines)
{
    HitLayout f;
    // G0 moves to the left sidebar; its old group's frame overlaps G1's new
    // one and a group that went away left its frame over G1 as well.
    const Uuid oldG0 = f.group(R, 0).id;
    // G0 gets a new group with a new id on the left, so the frame stored under the old id no
    // longer belongs to anything.
    f.engine->dockPanelAsNewGroup(f.panel("G0"), std::nullopt, L);
    f.engine->dragHitRegistry().setGroup(oldG0, {{{1000, 0}, {220, 300}}, R, true});
    // The point lies in both the stale frame and G1's. An id that no group has is skipped, or the
    // drop would aim at a group that is gone.
    const auto hit = f.engine->updateDropTarget({1100, 110});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->groupId, f.group(R, 0).id);
    f.engine->beginFloatingDrag(f.panel("G0"));
    // y 110 is over the centre band that starts at 178, so the hit says above and G0 lands before
    // G1. Its lone group on the left goes.
    f.host->onDragEndedAtTarget(*hit);
    EXPECT_EQ(f.titles(R), (Titles {{"G0"}, {"G1"}}));
    EXPECT_TRUE(f.titles(L).empty());

    // Each engine hit-tests in its own window: the same screen point lies
    // elsewhere in a second window's content.
    HitLayout other;
    other.engine->mapFromScreen = [](Point p) { return std::optional<Point>(Point {p.x - 2000, p.y}); };
    // 1100 - 2000 = -900 is outside all frames of this window, while 3100 becomes 1100 and hits
    // G1.
    EXPECT_FALSE(other.engine->updateDropTarget({1100, 150}));
    EXPECT_TRUE(other.engine->updateDropTarget({3100, 150}));

    // No window: none, and the target is cleared.
    other.engine->mapFromScreen = [](Point) { return std::optional<Point>(); };
    EXPECT_FALSE(other.engine->updateDropTarget({3100, 150}));
    EXPECT_FALSE(other.engine->dropTargetGroupId.get());
    // An empty std::function throws when called, so the engine has to test for it before mapping a
    // point.
    other.engine->mapFromScreen = nullptr;
    EXPECT_FALSE(other.engine->updateDropTarget({3100, 150}));
}

TEST(DockingDrag, FloatingDragEnds)
{
    Layout f;
    f.add(R, {{"A"}});
    f.engine->floatPanel(f.panel("F"), {0, 0});
    // A bar frame without any group in the bar, so a hit there can name just the side.
    f.engine->dragHitRegistry().setHorizontalBar(T, {{0, 0}, {800, 40}});

    // Released over an empty bar: the panel becomes the bar's first group
    // and its window closes.
    f.engine->beginFloatingDrag(f.panel("F"));
    EXPECT_EQ(f.host->log.back(), "beginDrag");
    EXPECT_EQ(f.engine->draggingPanel.get(), f.panel("F"));
    // Goes through the callback that the engine installed in the host, the same way a window would
    // ask while it is dragged.
    const auto hit = f.host->dragHitTest({100, 20});
    ASSERT_TRUE(hit);
    // Takes the hit from the last test and docks the dragged panel. The panel leaves the floating
    // list, its window closes and the drag state is cleared.
    f.host->onDragEndedAtTarget(*hit);
    EXPECT_EQ(f.titles(T), (Titles {{"F"}}));
    EXPECT_FALSE(f.host->hasWindow(f.panel("F").id));
    EXPECT_FALSE(f.engine->draggingPanel.get());

    // Released over nothing: the window stays, the drag state goes.
    f.engine->floatPanel(f.panel("F"), {0, 0});
    f.engine->beginFloatingDrag(f.panel("F"));
    // y 500 is far below the bar, which ends at 40.
    EXPECT_FALSE(f.host->dragHitTest({100, 500}));
    // The end without a target: the drag is over but the panel was not placed, so its window and
    // its entry have to survive.
    f.host->onDragTrackingEnded();
    EXPECT_FALSE(f.engine->draggingPanel.get());
    EXPECT_TRUE(f.host->hasWindow(f.panel("F").id));
    EXPECT_EQ(f.engine->floatingPanels.get().size(), 1u);

    // A docked drag dropped over nothing, or given up, clears every field.
    f.engine->beginPanelDrag(f.panel("A"), f.group(R, 0).id, R);
    f.engine->setDropTarget(f.group(R, 0).id, PanelDropProposal::below);
    // No hit means no move, but all five drag fields still have to be emptied, or the next drag
    // would start with old values.
    f.engine->dropDraggedPanel(std::nullopt);
    EXPECT_FALSE(f.engine->draggingPanel.get());
    EXPECT_FALSE(f.engine->dragSourceGroupId.get());
    EXPECT_FALSE(f.engine->dragSourceSide.get());
    EXPECT_FALSE(f.engine->dropTargetGroupId.get());
    EXPECT_EQ(f.engine->dropProposal.get(), PanelDropProposal::none);
    EXPECT_EQ(f.titles(R), (Titles {{"A"}}));
    // A hit without a dragged panel places nothing.
    f.engine->dropDraggedPanel(FloatingDragHit {FloatingDragHit::Kind::endOfSide, {}, PanelDropProposal::none, L});
    EXPECT_TRUE(f.titles(L).empty());
}

TEST(DockingHitTest, CanvasEdgesDockAndTheMiddleLeavesThePanelFloating)
{
    Layout f;
    f.add(R, {{"A"}});
    f.engine->floatPanel(f.panel("F"), {0, 0});
    // The canvas area of a split window's second pane.
    f.engine->dragHitRegistry().setCanvasArea(1, {{220, 40}, {800, 600}});
    // The canvas is at x 220 to 1020 and y 40 to 640, so the distances in the checks below count
    // from those edges and not from the window's.
    f.engine->beginFloatingDrag(f.panel("F"));

    const auto left = FloatingDragHit {FloatingDragHit::Kind::endOfSide, {}, PanelDropProposal::none, L};
    EXPECT_EQ(f.host->dragHitTest({284, 300}), left); // 64 from the left edge
    // The point is kept in the engine while the drag lasts, and the ends of the drag below check
    // that it is cleared again.
    EXPECT_EQ(f.engine->floatingDragPoint.get(), (Point {284, 300}));
    EXPECT_FALSE(f.host->dragHitTest({285, 300})); // 65: it stays floating
    // 10 from the left and 10 from the top.
    EXPECT_EQ(f.host->dragHitTest({230, 50}), left); // left before top on a tie
    // 640 - 630 = 10 from the bottom edge, while the sides are hundreds of points away.
    EXPECT_EQ(f.host->dragHitTest({600, 630})->side, B);
    EXPECT_FALSE(f.host->dragHitTest({100, 300})); // outside the canvas

    // Released in the middle: still floating, where it was.
    EXPECT_FALSE(f.host->dragHitTest({600, 300}));
    // No hit was found, so the drag just ends. The floating entry stays, and the drag point must
    // not.
    f.host->onDragTrackingEnded();
    EXPECT_EQ(f.engine->floatingPanels.get().size(), 1u);
    EXPECT_FALSE(f.engine->floatingDragPoint.get());

    // Released near the left edge: the left sidebar's last group.
    f.engine->beginFloatingDrag(f.panel("F"));
    // 250 - 220 = 30 from the left edge, within the 64 that dock. The hit is asked for and passed
    // on in one step, so it belongs to the current drag.
    f.host->onDragEndedAtTarget(*f.host->dragHitTest({250, 300}));
    EXPECT_EQ(f.titles(L), (Titles {{"F"}}));
    EXPECT_TRUE(f.engine->floatingPanels.get().empty());
    EXPECT_FALSE(f.engine->draggingPanel.get());
    EXPECT_FALSE(f.engine->floatingDragPoint.get());

    // A docked drag cannot dock on the side it came from.
    f.engine->beginPanelDrag(f.panel("F"), f.group(L, 0).id, L);
    // The same point docked on the left a moment ago. With the left as the source side it gives
    // nothing, since no other edge is near.
    EXPECT_FALSE(f.engine->updateDropTarget({250, 300}));
    // 60 - 40 = 20 from the top, so the top takes it while the left stays ruled out.
    EXPECT_EQ(f.engine->updateDropTarget({250, 60})->side, T);
    f.engine->endDrag();
}

TEST(DockingEngine, AnotherHostShowsTheFloatingPanelsAgain)
{
    Layout f;
    f.engine->floatPanel(f.panel("A"), {0, 0});
    f.engine->floatPanel(f.panel("B"), {0, 0});
    f.engine->toggleFloatingCollapsed(f.panel("B").id);
    // A drag is left running to show that changing the host ends it.
    f.engine->beginFloatingDrag(f.panel("A"));

    // The document's editor went away: its windows close, the floating
    // panels stay, the drag ends.
    auto next = std::make_unique<FakeFloatingHost>();
    FakeFloatingHost* fresh = next.get();
    // Ownership moves to the engine, which is why the raw pointer was taken first. The swap itself
    // opens no windows: that waits for showFloatingPanels.
    f.engine->setPanelHost(std::move(next));
    // The engine owned the first host, so this borrowed pointer must not be used past the swap.
    f.host = nullptr;
    EXPECT_FALSE(f.engine->draggingPanel.get());
    EXPECT_EQ(f.engine->floatingPanels.get().size(), 2u);
    EXPECT_TRUE(fresh->windows.empty());

    // Shown in another window: each panel gets a window, cascading from the
    // window's centre, collapsed as it was.
    f.engine->showFloatingPanels({500, 400});
    ASSERT_EQ(fresh->windows.size(), 2u);
    EXPECT_EQ(fresh->centres[f.panel("A").id], (Point {500, 400}));
    // Each further panel is shifted by 24 in both directions, so the windows do not cover each
    // other completely: 500 + 24 and 400 + 24.
    EXPECT_EQ(fresh->centres[f.panel("B").id], (Point {524, 424}));
    // The collapsed state lives in the engine's list and not in the old host, so it carries over
    // to the new window.
    EXPECT_TRUE(fresh->windows[f.panel("B").id]);
    // A panel with a window is left alone.
    f.engine->showFloatingPanels({0, 0});
    EXPECT_EQ(fresh->centres[f.panel("A").id], (Point {500, 400}));

    // The new host's callbacks reach the engine.
    fresh->onPanelClosed(f.panel("A").id);
    EXPECT_EQ(f.engine->floatingPanels.get().size(), 1u);
    // No host at all: the windows close and the panels still float.
    f.engine->setPanelHost(nullptr);
    // Even after a null host panelHost gives something that can be called. It just has no windows.
    EXPECT_FALSE(f.engine->panelHost().hasWindow(f.panel("B").id));
    EXPECT_EQ(f.engine->floatingPanels.get().size(), 1u);
}

TEST(DockingEngine, PanelMenuWorksOnTheEngine)
{
    Layout f;
    f.add(R, {{"Layers"}});
    // Known to the menu but not placed, so its row starts as not open.
    f.panel("History");
    std::vector<std::string> removed;
    f.engine->onPanelRemoved = [&](std::string_view title) { removed.emplace_back(title); };
    PanelDropMenu menu(*f.engine, L);
    // Both rows are built before either is chosen. The second choice therefore works on a layout
    // that the first has already changed.
    auto rows = menu.rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, "History");
    EXPECT_FALSE(rows[0].open);
    EXPECT_TRUE(rows[1].open);
    menu.choose(rows[0]);
    // Closing an open panel from the menu reaches the engine's hook, while docking History before
    // it did not.
    menu.choose(rows[1]);
    EXPECT_EQ(f.titles(L), (Titles {{"History"}}));
    EXPECT_TRUE(f.titles(R).empty());
    EXPECT_EQ(removed, std::vector<std::string> {"Layers"});
}

TEST(DockingEngine, PanelHeightRange)
{
    const Uuid id = Uuid::random();
    // A height set by the user, stored under the id that all panels of this test share. Whether it
    // counts depends on the panel.
    const std::map<Uuid, double> heights {{id, 333}};
    struct Case {
        const char* name;
        DockablePanel panel;
        PanelHeightRange range;
    };
    // Builds panels that differ in their limits but share one id, so that the stored 333 is on
    // offer in each case of the table.
    auto make = [&](double minH, std::optional<double> preferred, std::optional<double> maxH, bool resizable,
                    bool intrinsic) {
        DockablePanel p {id, "P", "", minH, preferred, maxH, resizable, intrinsic};
        return p;
    };
    // An intrinsic panel gets a real range from its minimum to its maximum, and ignores both the
    // stored 333 and its preferred 150. The others get a single height as both ends: the stored
    // one if resizable, else the preferred one, else the minimum. A fixed panel ignores the stored
    // 333 and stays at 200.
    for (const Case& c : {
             Case {"intrinsic without a max grows to 800", make(100, 150, std::nullopt, true, true), {100, 800}},
             Case {"intrinsic with a max", make(100, std::nullopt, 400, false, true), {100, 400}},
             Case {"resizable takes the user's height", make(120, 200, std::nullopt, true, false), {333, 333}},
             Case {"fixed takes its preferred height", make(120, 200, std::nullopt, false, false), {200, 200}},
             Case {"fixed without preferred takes min", make(120, std::nullopt, std::nullopt, false, false),
                 {120, 120}},
         })
        EXPECT_EQ(panelHeightRange(c.panel, heights), c.range) << c.name;
    // Without a stored height a resizable panel takes the same way down, here past the absent
    // preferred height to the minimum of 120.
    EXPECT_EQ(panelHeightRange(make(120, std::nullopt, std::nullopt, true, false), {}), (PanelHeightRange {120, 120}));
}

namespace {

// Keeps what is registered apart from what is open, so the menu can be tested without an engine.
// The log shows which calls the menu made and in what order.
struct FakeDocking : PanelDockingHost {
    // The transparent comparison lets find take a string_view without first making a string.
    std::map<std::string, DockablePanel, std::less<>> panels;
    std::map<std::string, bool, std::less<>> open;
    std::vector<std::string> log;

    const std::map<std::string, DockablePanel, std::less<>>& registeredPanels() const override { return panels; }
    // Answers only for open panels. A title marked open has to be in panels as well, because the
    // second lookup is dereferenced directly.
    std::optional<DockablePanel> findPanel(std::string_view title) const override
    {
        const auto it = open.find(title);
        if (it == open.end() || !it->second) return std::nullopt;
        return panels.find(title)->second;
    }
    // The menu passes an id, so the title has to be found by a scan. An unknown id changes nothing
    // and logs nothing.
    void removeFloatingPanel(const Uuid& id) override
    {
        for (auto& [title, panel] : panels)
            if (panel.id == id) {
                open[title] = false;
                log.push_back("remove " + title);
            }
    }
    void dockPanelAsNewGroup(const DockablePanel& panel, std::optional<std::size_t> index, DockingSide side) override
    {
        open[panel.title] = true;
        // Records whether an index came with the call, which tells appending at the end of the
        // side from inserting at a place.
        log.push_back("dock " + panel.title + (index ? " at" : " appended") + (side == DockingSide::left ? " left" : " other"));
    }
    void panelRemoved(const std::string& title) override { log.push_back("removed " + title); }
};

} // namespace

TEST(PanelDropMenu, ListsSortedAndToggles)
{
    // The titles are compared byte by byte, so capitals come before small letters: Timeline sorts
    // ahead of brushes.
    FakeDocking docking;
    for (const char* title : {"layers", "Timeline", "History", "brushes"})
        docking.panels[title] = {Uuid::random(), title, "square"};
    docking.open["History"] = true;
    PanelDropMenu menu(docking, DockingSide::left);
    const auto rows = menu.rows();
    std::vector<std::string> titles;
    for (const auto& row : rows) titles.push_back(row.title);
    EXPECT_EQ(titles, (std::vector<std::string> {"History", "Timeline", "brushes", "layers"}));
    EXPECT_TRUE(rows[0].open);
    EXPECT_FALSE(rows[1].open);

    // An open row closes its panel in two calls, first the removal and then the notice that it was
    // removed. A closed row docks the panel on the menu's side without an index.
    menu.choose(rows[0]);
    menu.choose(rows[1]);
    docking.open["History"] = false;
    menu.choose(rows[0]); // built as open, gone since: nothing
    // Just the first two choices left entries. The third adds none, and in particular does not
    // dock History again: a row acts by what it showed when it was built.
    EXPECT_EQ(docking.log,
        (std::vector<std::string> {"remove History", "removed History", "dock Timeline appended left"}));
}
