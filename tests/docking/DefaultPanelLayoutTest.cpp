/*
 * Runs buildDefaultPanelLayout against a fake engine and checks what it places and registers, then
 * flips single panels with syncPanelVisibility. buildAll supplies a filter that wants every title,
 * a removal hook and a view factory whose builders return plain strings, so a test learns whose
 * builder it holds by running it. The layout tests read groups, registrations and builders after
 * one build. The visibility tests need that build first, because a panel that is not registered
 * cannot be shown. Each test makes its own engine, so nothing carries over between them.
 */
#include "docking/DefaultPanelLayout.h"
#include "settings/PanelIconImage.h"

#include "FakePanelLayoutEngine.h"

#include <gtest/gtest.h>

#include <set>

using namespace ferno;
using dockingtest::FakePanelLayoutEngine;
using dockingtest::singles;
using dockingtest::Titles;

namespace {

// The removal hook keeps this pointer after the build returns, so the vector has to outlive the
// last panel removal of the test. With null the hook still gets installed but records nothing.
bool buildAll(FakePanelLayoutEngine& engine, std::vector<std::string>* removedTitles = nullptr)
{
    return buildDefaultPanelLayout(
        engine, [](std::string_view) { return true; },
        [removedTitles](std::string_view title) {
            if (removedTitles) removedTitles->emplace_back(title);
        },
        [](const DockablePanel& panel) {
            // Both closures copy the title, since they run after the build is over and the panel
            // reference may be gone by then. For Color the content builder yields "Color" and the
            // menu builder "Color menu".
            return PanelViews {[title = panel.title] { return std::any(title); },
                [title = panel.title] { return std::any(title + " menu"); }};
        });
}

} // namespace

TEST(DefaultPanelLayoutTest, TheElevenPanelsCarryTheirTitlesIconsAndLimits)
{
    constexpr auto none = std::nullopt;
    // An empty optional means that the panel sets no such limit, which is not the same as a limit
    // of 0: the comparison below tells the two apart.
    struct Row {
        const char* title;
        const char* icon;
        double minHeight;
        std::optional<double> preferredHeight, maxHeight;
        bool isResizable, usesIntrinsicHeight;
        std::optional<double> preferredWidth, minWidth;
    };
    // The rows are matched to the panels by index, so they have to stay in the order in which
    // makeDefaultPanels returns them.
    const Row rows[] = {
        {"Effects", "f.cursive", 240, none, 500, true, false, none, none},
        {"Layers", "square.3.layers.3d", 150, 280, 600, true, false, none, none},
        {"Palette", "paintpalette", 150, 320, 512, true, false, none, none},
        {"Ramps", "chart.bar.fill", 100, 250, 400, true, false, none, none},
        {"Color", "eyedropper", 350, none, 600, false, true, none, none},
        {"History", "clock.arrow.circlepath", 120, 200, 500, true, false, none, none},
        {"Preview", "eye.square", 120, 200, 500, true, false, none, none},
        {"Timeline", "guidepoint.vertical.arrowtriangle.forward", 180, 260, none, true, false, 720, 320},
        {"Tilemap", "square.grid.2x2", 150, 280, 500, true, false, none, none},
        {"Dither", "dither.mode", 200, 350, 500, true, false, none, none},
        {"Slices", "square.dashed", 120, 220, 500, true, false, none, none},
    };
    const std::vector<DockablePanel> panels = makeDefaultPanels();
    // Stops the test on a different count, because the loop would otherwise read past the end of
    // the table.
    ASSERT_EQ(panels.size(), std::size(rows));
    std::set<Uuid> ids;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const DockablePanel& p = panels[i];
        const Row& r = rows[i];
        SCOPED_TRACE(r.title);
        EXPECT_EQ(p.title, r.title);
        EXPECT_EQ(p.icon, r.icon);
        EXPECT_TRUE(PanelIconImage::iconFile(p.icon)) << "icon without a bundled file";
        EXPECT_EQ(p.minHeight, r.minHeight);
        EXPECT_EQ(p.preferredHeight, r.preferredHeight);
        EXPECT_EQ(p.maxHeight, r.maxHeight);
        EXPECT_EQ(p.isResizable, r.isResizable);
        EXPECT_EQ(p.usesIntrinsicHeight, r.usesIntrinsicHeight);
        EXPECT_EQ(p.preferredWidth, r.preferredWidth);
        EXPECT_EQ(p.minWidth, r.minWidth);
        ids.insert(p.id);
    }
    // The set drops duplicates, so the sizes agree only when no two panels share an id.
    EXPECT_EQ(ids.size(), panels.size());
    // Every build makes new ids.
    EXPECT_NE(makeDefaultPanels().front().id, panels.front().id);
}

TEST(DefaultPanelLayoutTest, BuildsOneGroupPerPanelOnItsSideInOrder)
{
    FakePanelLayoutEngine engine;
    ASSERT_TRUE(buildAll(engine));

    // The order within a side is not the registration order: Ramps is registered before Color but
    // stands below it here.
    EXPECT_EQ(engine.titles(DockingSide::left), singles({"Palette", "Color", "Ramps"}));
    EXPECT_EQ(engine.titles(DockingSide::bottom), singles({"Timeline"}));
    EXPECT_EQ(
        engine.titles(DockingSide::right), singles({"Layers", "History", "Preview", "Effects", "Tilemap", "Slices"}));
    EXPECT_TRUE(engine.groups(DockingSide::top).empty());
    EXPECT_FALSE(engine.findPanel("Dither")) << "registered, never placed";

    EXPECT_EQ(engine.registrationOrder,
        (std::vector<std::string> {"Effects", "Layers", "Palette", "Ramps", "Color", "History", "Preview", "Timeline",
            "Tilemap", "Dither", "Slices"}));
    EXPECT_EQ(engine.registeredPanels().size(), 11u);
    std::set<std::string> withMenu;
    // The view factory offers a menu builder for all eleven panels, so finding just two here shows
    // that the build itself picks which panels get a menu.
    for (const auto& [id, menu] : engine.menuBuilders) withMenu.insert(std::any_cast<std::string>(menu()));
    EXPECT_EQ(withMenu, (std::set<std::string> {"Palette menu", "Color menu"}));

    for (DockingSide side : {DockingSide::left, DockingSide::right, DockingSide::bottom}) {
        for (const DockablePanelGroup& group : engine.groups(side)) {
            EXPECT_EQ(group.selectedIndex, 0);
            EXPECT_FALSE(group.isCollapsed);
            // Has to stop the test when it fails, since front() on an empty vector is undefined.
            ASSERT_EQ(group.panels.size(), 1u);
            const DockablePanel& panel = group.panels.front();
            // The placed panel is the registered one, and its content builder is its own.
            EXPECT_EQ(engine.registeredPanels().find(panel.title)->second, panel);
            EXPECT_EQ(std::any_cast<std::string>(engine.contentBuilders.at(panel.id)()), panel.title);
        }
    }
}

// A group on the left or right counts as an arranged layout, a group in the bottom bar does not.
// When the build declines it returns false before touching the engine: no panel is registered and
// no removal hook is set.
TEST(DefaultPanelLayoutTest, AnArrangedLayoutIsKept)
{
    struct Case {
        const char* name;
        DockingSide occupied;
        bool builds;
    };
    const Case cases[] = {
        {"a group on the right", DockingSide::right, false},
        {"a group on the left only", DockingSide::left, false},
        {"a group in the bottom bar only", DockingSide::bottom, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakePanelLayoutEngine engine;
        engine.addGroup({Uuid::random(), {{Uuid::random(), "Layers"}}, 0, false}, c.occupied);
        EXPECT_EQ(buildAll(engine), c.builds);
        EXPECT_EQ(!engine.registeredPanels().empty(), c.builds);
        EXPECT_EQ(bool(engine.onPanelRemoved), c.builds);
    }
}

// Registration does not depend on the filter: with each title turned down, all eleven panels are
// still registered and the hook is set, so they can be shown later. The view factory is left empty
// here, so the build must cope without one.
TEST(DefaultPanelLayoutTest, NothingWantedRegistersWithoutGroups)
{
    FakePanelLayoutEngine engine;
    std::vector<std::string> wantedAsked;
    EXPECT_TRUE(buildDefaultPanelLayout(
        engine,
        [&](std::string_view title) {
            wantedAsked.emplace_back(title);
            return false;
        },
        [](std::string_view) {}, {}));
    EXPECT_EQ(engine.registeredPanels().size(), 11u);
    EXPECT_EQ(engine.groupCount(), 0u);
    EXPECT_TRUE(engine.onPanelRemoved);
    EXPECT_EQ(wantedAsked.size(), 10u) << "Dither is never asked for";
}

TEST(PanelVisibilitySyncTest, ShowingAddsAGroupOfItsOwnAtTheEndOfItsSide)
{
    FakePanelLayoutEngine engine;
    ASSERT_TRUE(buildAll(engine));
    // Palette and Color share one tab group.
    auto& left = engine.mutableGroups(DockingSide::left);
    // Color is copied into Palette's group before its own group is erased, as the erase destroys
    // the source. The left side goes from [Palette] [Color] [Ramps] to [Palette, Color] [Ramps].
    left[0].panels.push_back(left[1].panels.front());
    left.erase(left.begin() + 1);

    struct Step {
        const char* title;
        bool visible;
        Titles left, right, bottom;
    };
    const Titles right = singles({"Layers", "History", "Preview", "Effects", "Tilemap", "Slices"});
    // The steps run on one engine and build on each other, so the expected titles hold only in
    // this order. Palette, hidden and shown again, comes back after Ramps and not in its old tab
    // group.
    const Step steps[] = {
        // Only the Palette tab goes; Color stays in the group.
        {"Palette", false, {{"Color"}, {"Ramps"}}, right, singles({"Timeline"})},
        {"Palette", true, {{"Color"}, {"Ramps"}, {"Palette"}}, right, singles({"Timeline"})},
        {"Timeline", false, {{"Color"}, {"Ramps"}, {"Palette"}}, right, {}},
        {"Timeline", true, {{"Color"}, {"Ramps"}, {"Palette"}}, right, singles({"Timeline"})},
        {"Timeline", true, {{"Color"}, {"Ramps"}, {"Palette"}}, right, singles({"Timeline"})}, // shown already
        {"Layers", false, {{"Color"}, {"Ramps"}, {"Palette"}},
            singles({"History", "Preview", "Effects", "Tilemap", "Slices"}), singles({"Timeline"})},
        {"Layers", false, {{"Color"}, {"Ramps"}, {"Palette"}}, // hidden already
            singles({"History", "Preview", "Effects", "Tilemap", "Slices"}), singles({"Timeline"})},
        {"Layers", true, {{"Color"}, {"Ramps"}, {"Palette"}},
            singles({"History", "Preview", "Effects", "Tilemap", "Slices", "Layers"}), singles({"Timeline"})},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.title) + (step.visible ? " on" : " off"));
        syncPanelVisibility(engine, step.title, step.visible);
        EXPECT_EQ(engine.titles(DockingSide::left), step.left);
        EXPECT_EQ(engine.titles(DockingSide::right), step.right);
        EXPECT_EQ(engine.titles(DockingSide::bottom), step.bottom);
    }
    // A panel shown again is the registered one, in a group with a new id.
    const DockablePanelGroup& back = engine.groups(DockingSide::right).back();
    EXPECT_EQ(back.panels.front(), engine.registeredPanels().find("Layers")->second);
}

TEST(PanelVisibilitySyncTest, HidingRemovesAnywhereAndTellsTheHook)
{
    FakePanelLayoutEngine engine;
    std::vector<std::string> told;
    ASSERT_TRUE(buildAll(engine, &told));

    syncPanelVisibility(engine, "Preview", false);
    EXPECT_EQ(told, (std::vector<std::string> {"Preview"}));
    EXPECT_FALSE(engine.findPanel("Preview"));

    // Hiding a panel that is not in the layout tells nobody.
    syncPanelVisibility(engine, "Preview", false);
    // The count stays at 1 because the second call finds no Preview to remove, so the hook is not
    // called again.
    EXPECT_EQ(told.size(), 1u);

    // A floating panel stays floating when shown, and goes when hidden.
    engine.userFloats("History");
    syncPanelVisibility(engine, "History", true);
    EXPECT_EQ(engine.floating.size(), 1u);
    // Ten groups were built, and Preview and History have left theirs, which makes 8. Docking the
    // floating History again would have made it 9.
    EXPECT_EQ(engine.groupCount(), 8u);
    syncPanelVisibility(engine, "History", false);
    EXPECT_TRUE(engine.floating.empty());
    EXPECT_EQ(told, (std::vector<std::string> {"Preview", "History"}));
}

TEST(PanelVisibilitySyncTest, DitherAndUnknownTitlesChangeNothing)
{
    FakePanelLayoutEngine before;
    // Nothing registered yet: no flag change reaches the layout.
    syncPanelVisibility(before, "Layers", true);
    EXPECT_EQ(before.groupCount(), 0u);

    FakePanelLayoutEngine engine;
    std::vector<std::string> told;
    ASSERT_TRUE(buildAll(engine, &told));
    const std::size_t groups = engine.groupCount();
    // The sequence covers both directions: false must not remove anything, and the second true
    // must not add a group after it.
    for (bool visible : {true, false, true}) {
        syncPanelVisibility(engine, "Dither", visible);
        syncPanelVisibility(engine, "Tools", visible);
        EXPECT_EQ(engine.groupCount(), groups);
    }
    // Even a Dither panel the user placed stays.
    engine.addGroup({Uuid::random(), {engine.registeredPanels().find("Dither")->second}, 0, false}, DockingSide::right);
    // Dither is passed over by its title, before the layout is searched, so the group added by
    // hand survives and the hook stays silent.
    syncPanelVisibility(engine, "Dither", false);
    EXPECT_TRUE(engine.findPanel("Dither"));
    EXPECT_TRUE(told.empty());
}
