/*
 * Drives the editor's panel flags and a fake docking engine against each other and checks that
 * they stay in step. A PaneVisibilityState holds the flags, setupDefaultPanels registers the
 * panels and builds the first layout from the flags and the artwork, and followPanelVisibility
 * then carries changes both ways: a flag change docks or removes a panel, and a closed panel turns
 * its flag off. followLayoutPresets adds the exact placement a preset asks for. Both follow calls
 * return connections that work only while they are held, so the tests keep them in locals. The
 * placeholder titles are tested from the flags alone, with no engine.
 */
#include "editor/PanelVisibility.h"

#include "../docking/FakePanelLayoutEngine.h"
#include "model/Artwork.h"

#include <gtest/gtest.h>

using namespace ferno;
using dockingtest::FakePanelLayoutEngine;
using dockingtest::singles;
using dockingtest::Titles;

namespace {

void hideAll(PaneVisibilityState& panes)
{
    // The index is cast straight to Pane, so this reaches every flag only while the enumerators
    // run from 0 to paneCount - 1 without gaps.
    for (std::size_t i = 0; i < paneCount; ++i) panes.setShown(Pane(i), false);
}

} // namespace

TEST(PanelVisibilityTest, TheDefaultFlagsGiveTheDefaultLayout)
{
    PaneVisibilityState panes;
    FakePanelLayoutEngine engine;
    ASSERT_TRUE(setupDefaultPanels(engine, panes, Artwork::make(), {}));

    EXPECT_EQ(engine.titles(DockingSide::left), singles({"Palette", "Color", "Ramps"}));
    EXPECT_EQ(engine.titles(DockingSide::bottom), singles({"Timeline"}));
    EXPECT_EQ(engine.titles(DockingSide::right), singles({"Layers", "History", "Preview", "Effects"}));
    // Registration is wider than docking: 11 panels are known to the engine, while 3 + 1 + 4 = 8
    // are docked.
    EXPECT_EQ(engine.registeredPanels().size(), 11u);

    // Shown again later, the window keeps the layout it has.
    panes.setShown(Pane::tilemap, true);
    // The second setup reports false and docks nothing, although the Tilemap flag is now on. No
    // follower is connected here, so the flag change by itself adds no ninth group either.
    EXPECT_FALSE(setupDefaultPanels(engine, panes, Artwork::make(), {}));
    EXPECT_EQ(engine.groupCount(), 8u);
}

// A panel appears on the right when its flag is on or when the artwork has content for it, and
// showing it for the content must leave the flag as it was.
TEST(PanelVisibilityTest, TilesAndSlicesOfTheArtworkShowTheirPanels)
{
    Artwork tiles = Artwork::make(16, 16);
    tiles.addTilemapLayer("Tiles", 8, 8);
    Artwork sliced = Artwork::make(16, 16);
    sliced.slices.mutableItems().push_back(Slice {});

    // Rows point at the artworks above, which therefore have to outlive the table.
    struct Case {
        const char* name;
        const Artwork* artwork;
        bool tilemapFlag;
        Titles right;
    };
    const Artwork plain = Artwork::make();
    const Case cases[] = {
        {"a tilemap layer, flag off", &tiles, false, singles({"Tilemap"})},
        {"a slice, flags off", &sliced, false, singles({"Slices"})},
        {"no tiles, flag on", &plain, true, singles({"Tilemap"})},
        {"nothing, every flag off", &plain, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaneVisibilityState panes;
        // With every flag off first, whatever ends up docked comes from the row's artwork or its
        // one flag.
        hideAll(panes);
        panes.setShown(Pane::tilemap, c.tilemapFlag);
        FakePanelLayoutEngine engine;
        ASSERT_TRUE(setupDefaultPanels(engine, panes, *c.artwork, {}));
        EXPECT_EQ(engine.titles(DockingSide::right), c.right);
        // The total equals the right side's count, so the left, top and bottom must be empty. In
        // the last row both are 0.
        EXPECT_EQ(engine.groupCount(), c.right.size());
        EXPECT_EQ(engine.registeredPanels().size(), 11u);
        EXPECT_TRUE(engine.onPanelRemoved);
        // Fails only when the flag is on and the row did not set it. In the first row the Tilemap
        // panel is docked, yet its flag must still read false.
        EXPECT_FALSE(panes.isShown(Pane::tilemap) && !c.tilemapFlag) << "the flag is not turned on";
    }
}

TEST(PanelVisibilityTest, ClosingAPanelTurnsItsFlagOff)
{
    PaneVisibilityState panes;
    // On from the start, so that closing Dither below has a flag to turn off.
    panes.setShown(Pane::dither, true);
    FakePanelLayoutEngine engine;
    Artwork art = Artwork::make();
    // The slice gets the Slices panel docked while its flag is off, which gives the last row a
    // panel to close with no flag behind it.
    art.slices.mutableItems().push_back(Slice {});
    ASSERT_TRUE(setupDefaultPanels(engine, panes, art, {}));
    const ScopedConnection follow = followPanelVisibility(engine, panes);
    // The user had docked Dither somewhere.
    engine.addGroup({Uuid::random(), {engine.registeredPanels().find("Dither")->second}, 0, false}, DockingSide::left);

    struct Case {
        const char* title;
        // Empty where closing must leave the flags alone: Ramps keeps its flag on, and Slices was
        // docked for the artwork with its flag already off.
        std::optional<Pane> pane; // the flag that goes off
    };
    const Case cases[] = {
        {"Layers", Pane::layers},
        {"Effects", Pane::adjustments},
        {"Palette", Pane::palette},
        {"Color", Pane::colorPanel},
        {"History", Pane::history},
        {"Preview", Pane::preview},
        {"Timeline", Pane::timeline},
        {"Dither", Pane::dither},
        {"Ramps", std::nullopt},
        {"Slices", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Closing turns the flag off, and the follower hears that change too. Counting from here
        // shows that it does not remove the same panel a second time.
        const std::size_t removedBefore = engine.removed.size();
        std::vector<Pane> changed;
        // Connected anew for each row and dropped at its end, because the callback writes to this
        // row's vector by reference.
        const ScopedConnection watch(panes.changed, panes.changed.connect([&](Pane p) { changed.push_back(p); }));
        engine.userCloses(c.title);
        EXPECT_FALSE(engine.findPanel(c.title));
        EXPECT_EQ(engine.removed.size(), removedBefore + 1) << "the flag change removes nothing more";
        if (c.pane) {
            EXPECT_FALSE(panes.isShown(*c.pane));
            // Exactly one notification, for this pane: a repeat or a change to another flag would
            // make the vector differ.
            EXPECT_EQ(changed, std::vector<Pane> {*c.pane});
        } else {
            EXPECT_TRUE(changed.empty());
        }
    }
    EXPECT_TRUE(panes.isShown(Pane::ramps));
    EXPECT_FALSE(panes.isShown(Pane::slices)) << "was off, shown for the artwork's slice";
}

TEST(PanelVisibilityTest, FlagChangesAddAndRemovePanels)
{
    PaneVisibilityState panes;
    FakePanelLayoutEngine engine;
    ASSERT_TRUE(setupDefaultPanels(engine, panes, Artwork::make(), {}));
    // Not const, unlike in the other tests, because it is reset part way through.
    ScopedConnection follow = followPanelVisibility(engine, panes);

    panes.setShown(Pane::layers, false);
    EXPECT_FALSE(engine.findPanel("Layers"));
    EXPECT_FALSE(panes.isShown(Pane::layers));
    panes.setShown(Pane::layers, true);
    // A panel shown again joins the end of its side instead of its old place: Layers was first and
    // is now last.
    EXPECT_EQ(engine.titles(DockingSide::right), singles({"History", "Preview", "Effects", "Layers"}));

    panes.setShown(Pane::ramps, false);
    panes.setShown(Pane::timeline, false);
    panes.setShown(Pane::slices, true);
    EXPECT_EQ(engine.titles(DockingSide::left), singles({"Palette", "Color"}));
    EXPECT_TRUE(engine.groups(DockingSide::bottom).empty());
    EXPECT_EQ(engine.titles(DockingSide::right).back(), std::vector<std::string> {"Slices"});

    // Dither and the panels without a dock leave the layout alone.
    const std::size_t groups = engine.groupCount();
    // toggle flips each flag whatever its value, so neither direction may touch the layout.
    for (Pane pane : {Pane::dither, Pane::tools, Pane::colorPicker, Pane::pixelDoctor}) panes.toggle(pane);
    EXPECT_EQ(engine.groupCount(), groups);
    EXPECT_FALSE(engine.findPanel("Dither"));

    // Once the window lets go, flag changes no longer reach its engine.
    follow.reset();
    panes.setShown(Pane::history, false);
    // The flag is off but the panel stays docked, since nothing links the two any more.
    EXPECT_TRUE(engine.findPanel("History"));
}

TEST(PanelVisibilityTest, ABuiltLayoutIsNotReachedBeforeItsPanelsAreRegistered)
{
    PaneVisibilityState panes;
    FakePanelLayoutEngine engine;
    // Setup is never run here, so the engine has no panel to dock when the flag comes back on, and
    // the follower must cope with that.
    const ScopedConnection follow = followPanelVisibility(engine, panes);
    panes.setShown(Pane::layers, false);
    panes.setShown(Pane::layers, true);
    EXPECT_EQ(engine.groupCount(), 0u);
}

TEST(PanelVisibilityTest, PlaceholdersFollowTheFlagsSideBySide)
{
    PaneVisibilityState panes;
    using Names = std::vector<std::string_view>;
    EXPECT_EQ(shownPanelTitles(panes, DockingSide::left), (Names {"Palette", "Color", "Ramps"}));
    EXPECT_EQ(shownPanelTitles(panes, DockingSide::right), (Names {"Layers", "History", "Preview", "Effects"}));
    EXPECT_EQ(shownPanelTitles(panes, DockingSide::bottom), (Names {"Timeline"}));
    EXPECT_TRUE(shownPanelTitles(panes, DockingSide::top).empty());

    panes.setShown(Pane::dither, true);
    panes.setShown(Pane::tilemap, true);
    panes.setShown(Pane::palette, false);
    // Dither's flag is on but it is listed on neither side checked here, while Tilemap joins the
    // end of the right side.
    EXPECT_EQ(shownPanelTitles(panes, DockingSide::left), (Names {"Color", "Ramps"}));
    EXPECT_EQ(
        shownPanelTitles(panes, DockingSide::right), (Names {"Layers", "History", "Preview", "Effects", "Tilemap"}));

    EXPECT_FALSE(panelTitleForPane(Pane::tools));
    EXPECT_FALSE(panelTitleForPane(Pane::colorPicker));
    EXPECT_FALSE(panelTitleForPane(Pane::pixelDoctor));
    // The title need not match the enumerator: adjustments is docked as "Effects".
    EXPECT_EQ(panelTitleForPane(Pane::adjustments), "Effects");
}

// A preset sets the flags and puts the shown panels where its layout has
// them, wherever the user had moved, merged, floated or re-shown them.
TEST(PanelVisibilityTest, APresetRestoresExactlyItsLayout)
{
    PaneVisibilityState panes;
    FakePanelLayoutEngine engine;
    ASSERT_TRUE(setupDefaultPanels(engine, panes, Artwork::make(), {}));
    const ScopedConnection follow = followPanelVisibility(engine, panes);
    // The follower above only adds and removes panels as flags change; this second connection is
    // what puts them in the preset's order.
    const ScopedConnection presets = followLayoutPresets(engine, panes);
    const Titles defaultLeft = singles({"Palette", "Color", "Ramps"});
    const Titles defaultRight = singles({"Layers", "History", "Preview", "Effects"});

    // Minimalist, then Default: shown again at the end of their sides, the
    // panels would come back as Ramps, Palette, Color and Layers, Effects,
    // History, Preview.
    panes.applyPreset(LayoutPreset::minimalist);
    EXPECT_EQ(engine.titles(DockingSide::left), singles({"Ramps"}));
    EXPECT_EQ(engine.titles(DockingSide::right), singles({"Layers"}));
    panes.applyPreset(LayoutPreset::defaultLayout);
    EXPECT_EQ(engine.titles(DockingSide::left), defaultLeft);
    EXPECT_EQ(engine.titles(DockingSide::right), defaultRight);
    EXPECT_EQ(engine.titles(DockingSide::bottom), singles({"Timeline"}));

    // The flags already match: the layout is put back all the same.
    engine.userFloats("Layers");
    std::vector<DockablePanelGroup>& left = engine.mutableGroups(DockingSide::left);
    // The copy has to come before the erase, which would shift Ramps into index 1. The left side
    // ends up as one collapsed group of Palette and Color, then Ramps.
    left[0].panels.push_back(left[1].panels[0]); // Color joins Palette's group
    left.erase(left.begin() + 1);
    left[0].isCollapsed = true;
    engine.userFloats("Timeline");
    panes.applyPreset(LayoutPreset::defaultLayout);
    EXPECT_EQ(engine.titles(DockingSide::left), defaultLeft);
    EXPECT_EQ(engine.titles(DockingSide::right), defaultRight);
    EXPECT_EQ(engine.titles(DockingSide::bottom), singles({"Timeline"}));
    EXPECT_TRUE(engine.floating.empty());
    for (const auto& group : engine.groups(DockingSide::left)) EXPECT_FALSE(group.isCollapsed);

    // Each preset's own layout; a layout already in its form is untouched.
    panes.applyPreset(LayoutPreset::animation);
    EXPECT_EQ(engine.titles(DockingSide::left), singles({"Palette", "Ramps"}));
    EXPECT_EQ(engine.titles(DockingSide::right), singles({"Layers", "Preview"}));
    EXPECT_EQ(engine.titles(DockingSide::bottom), singles({"Timeline"}));
    panes.applyPreset(LayoutPreset::painting);
    EXPECT_EQ(engine.titles(DockingSide::left), defaultLeft);
    EXPECT_EQ(engine.titles(DockingSide::right), singles({"Layers", "History"}));
    EXPECT_TRUE(engine.groups(DockingSide::bottom).empty());
    // Taken after painting has been applied once, so the second run starts from a layout already
    // in its form.
    const std::size_t removals = engine.removed.size();
    const Uuid firstGroup = engine.groups(DockingSide::left)[0].id;
    panes.applyPreset(LayoutPreset::painting);
    EXPECT_EQ(engine.removed.size(), removals);
    // Matching titles would also pass for a group taken out and built again; an unchanged id shows
    // that it was left in place.
    EXPECT_EQ(engine.groups(DockingSide::left)[0].id, firstGroup);
}
