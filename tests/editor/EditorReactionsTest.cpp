// The editor's set-up and the reactions it keeps while a document is shown:
// canvas colours, the tools' active and tilemap layers, the panel reveal,
// and that neither showing nor a display setting makes a document dirty.

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::editortest;

namespace {

// An artwork of three plain layers and a tilemap layer on top.
Artwork withTilemapLayer()
{
    // make gives one layer at index 0, the two added layers take 1 and 2, and the tilemap layer
    // ends up at index 3. Tests below rely on these positions.
    Artwork artwork = Artwork::make(8, 8);
    artwork.addLayer();
    artwork.addLayer();
    artwork.addTilemapLayer(std::string("Tiles"), 4, 4);
    artwork.activeLayerIndex = 0;
    return artwork;
}

// Counts the collected notices that carry the settings aspect and name this document; notices of
// another aspect or document are passed over.
std::size_t settingsNotices(const Posts& posts, const Uuid& document)
{
    std::size_t count = 0;
    for (const Notification& n : posts.seen)
        if (mutatedAspect(n) == aspect::settings && mutatedDocumentID(n) == document) ++count;
    return count;
}

} // namespace

TEST(EditorReactions, SetUpLeavesALoadedDocumentCleanAndAnEditStillDirties)
{
    EditorFixture f;
    f.load(Artwork::make(4, 4));
    // Collecting starts after the load, so only what set-up posts is counted.
    Posts notices(f.env.center, documentMutatedNotification);
    f.react().runSetup();
    // Pending work has to run before isDirty is read, or the check could pass merely because
    // nothing had been processed yet.
    f.env.scheduler.runPending();
    EXPECT_EQ(settingsNotices(notices, f.state->id()), 1u);
    EXPECT_FALSE(f.state->isDirty());

    // The contrast to set-up's settings notice: a canvas notice for the same document does make it
    // dirty once the scheduler has run.
    postDocumentMutated(f.env.center, aspect::canvas, f.state->id());
    f.env.scheduler.runPending();
    EXPECT_TRUE(f.state->isDirty());
}

TEST(EditorReactions, CanvasColoursComeFromThePreferencesOrTheTheme)
{
    const ThemeColor window = ThemeColor::rgb(0.1, 0.2, 0.3);
    AppTheme theme = AppTheme::lightPreset();
    theme.checkerboardLight = ThemeColor::rgb(0.5, 0.6, 0.7);
    theme.checkerboardDark = ThemeColor::adaptive(SystemColor::quaternaryLabel);
    theme.windowBackground = window;

    // Row one has alpha 80 in its light string, yet expects alpha 1. Row two falls back to white
    // 0.9 and 0.7. Row three ignores its hex strings: the light colour is the theme's fixed one,
    // and the dark one is adaptive and so comes out of the resolver as 0.25.
    const struct {
        const char* name;
        bool useTheme;
        const char* lightHex;
        const char* darkHex;
        DisplayColor light;
        DisplayColor dark;
    } cases[] = {
        {"hex colours, alpha ignored", false, "FF000080", "00FF00", {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"unparsable strings", false, "not a colour", "", DisplayColor::white(0.9), DisplayColor::white(0.7)},
        {"theme colours", true, "FF0000FF", "00FF00FF", {0.5, 0.6, 0.7, 1}, {0.25, 0.25, 0.25, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditorFixture f;
        f.load(Artwork::make(4, 4));
        f.env.settings->setUseThemeCheckerboard(c.useTheme);
        f.env.settings->setCheckerboardLightColorHex(c.lightHex);
        f.env.settings->setCheckerboardDarkColorHex(c.darkHex);
        // Both hooks are assigned before runSetup, because that call does the colouring checked
        // below. The theme hook captures theme by reference, which holds because theme is declared
        // outside the loop and outlives each fixture.
        EditorReactions& reactions = f.react();
        reactions.currentTheme = [&] { return theme; };
        // The UI resolves adaptive colours from the desktop's palette.
        reactions.resolveThemeColor = [](const ThemeColor& color) {
            return color.system ? DisplayColor::white(0.25) : fixedDisplayColor(color);
        };
        reactions.runSetup();
        EXPECT_EQ(f.canvas.checkerboardLightColor(), c.light);
        EXPECT_EQ(f.canvas.checkerboardDarkColor(), c.dark);
        // The surroundings take the theme's window background in each row, even where the
        // checkerboard comes from the preferences.
        EXPECT_EQ(f.canvas.outsideBackgroundColor(), (DisplayColor {0.1, 0.2, 0.3, 1}));
    }
}

TEST(EditorReactions, DisplayPreferencesRecolourTheCanvasAndTellTheDocument)
{
    EditorFixture f;
    f.load(Artwork::make(4, 4));
    f.react().runSetup();
    // Opened after set-up, so set-up's own notice is left out and the counts below start from
    // zero.
    Posts notices(f.env.center, documentMutatedNotification);
    AppSettings& settings = *f.env.settings;

    settings.setCheckerboardLightColorHex("336699FF");
    // The hex pairs are 51, 102 and 153, which over 255 give 0.2, 0.4 and 0.6.
    EXPECT_EQ(f.canvas.checkerboardLightColor(), (DisplayColor {0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 1}));
    EXPECT_EQ(settingsNotices(notices, f.state->id()), 1u);

    settings.setUseThemeCheckerboard(true);
    const AppTheme light = AppTheme::current(settings, false);
    EXPECT_EQ(f.canvas.checkerboardLightColor(), fixedDisplayColor(light.checkerboardLight));
    EXPECT_EQ(settingsNotices(notices, f.state->id()), 2u);

    // How many notices these two changes cause is not pinned down, which is why the next count is
    // taken afresh and compared relatively.
    settings.setForceTheme(true);
    settings.setAppThemePreset(AppThemePreset::harbor);
    EXPECT_EQ(f.canvas.checkerboardDarkColor(), fixedDisplayColor(AppTheme::harborPreset().checkerboardDark));
    EXPECT_EQ(f.canvas.outsideBackgroundColor(), fixedDisplayColor(AppTheme::harborPreset().windowBackground));

    // The border colours only ask for a redraw.
    const auto before = settingsNotices(notices, f.state->id());
    settings.setCanvasBorderCustomColorHex("123456FF");
    settings.setCanvasBorderPreset(CanvasBorderPreset::custom);
    EXPECT_EQ(settingsNotices(notices, f.state->id()), before + 2);
    // Unrelated preferences tell nobody.
    settings.setCheckerboardSize(CheckerboardSize::large);
    EXPECT_EQ(settingsNotices(notices, f.state->id()), before + 2);

    f.env.scheduler.runPending();
    EXPECT_FALSE(f.state->isDirty());

    // Gone reactions follow nothing.
    f.reactions.reset();
    settings.setCheckerboardLightColorHex("000000FF");
    // seen holds notices of every aspect, so its size matching the count of settings notices also
    // shows that nothing else was posted since collecting began.
    EXPECT_EQ(notices.seen.size(), before + 2);
}

// The stored grid, View > Show Grid and the grid menu's size are one state:
// a canvas shows the stored grid when it opens and follows the settings,
// and what is changed on the canvas is stored.
TEST(EditorReactions, TheCanvasGridIsTheStoredGrid)
{
    EditorFixture f;
    AppSettings& settings = *f.env.settings;
    // Stored before the canvas is set up, so the values found there must have been read from the
    // settings and not delivered as changes.
    settings.setGridVisible(true);
    settings.setGridWidth(8);
    settings.setGridHeight(8);
    f.load(Artwork::make(32, 32));
    f.react().runSetup();
    EXPECT_TRUE(f.canvas.showGrid());
    EXPECT_EQ(f.canvas.gridSize(), 8);
    // A row size of 0 means that rows are as high as columns are wide: a stored 8 by 8 gives 8 and
    // 0, while 8 by 4 gives 8 and 4.
    EXPECT_EQ(f.canvas.gridRowSize(), 0);

    settings.setGridHeight(4);
    EXPECT_EQ(f.canvas.gridSize(), 8);
    EXPECT_EQ(f.canvas.gridRowSize(), 4);
    settings.setGridVisible(false);
    EXPECT_FALSE(f.canvas.showGrid());

    f.canvas.setShowGrid(true); // View > Show Grid
    EXPECT_TRUE(settings.gridVisible());
    // The single size replaces both stored values: width 8 and height 4 become 16 and 16, so the
    // row size returns to 0.
    f.canvas.setGridSize(16); // the grid menu's "16px"
    EXPECT_EQ(settings.gridWidth(), 16);
    EXPECT_EQ(settings.gridHeight(), 16);
    EXPECT_EQ(f.canvas.gridRowSize(), 0);

    // Sizes below one are the one-pixel grid.
    settings.setGridWidth(0);
    EXPECT_EQ(f.canvas.gridSize(), 1);
    f.env.scheduler.runPending();
    EXPECT_FALSE(f.state->isDirty());
}

TEST(EditorReactions, TheToolsTakeTheArtworksActiveLayer)
{
    // An artwork without an active layer gives the tools index 0; otherwise its own index is
    // taken.
    const struct {
        std::optional<int> artworkIndex;
        int toolIndex;
    } cases[] = {{std::nullopt, 0}, {2, 2}};
    for (const auto& c : cases) {
        EditorFixture f;
        Artwork artwork = withTilemapLayer();
        artwork.activeLayerIndex = c.artworkIndex;
        f.load(std::move(artwork));
        // Set to a value neither row expects, and after the load, so the result has to come from
        // set-up.
        f.tools.activeLayerIndex.set(3);
        f.react().runSetup();
        EXPECT_EQ(f.tools.activeLayerIndex(), c.toolIndex);
    }
}

TEST(EditorReactions, SetUpInstallsTheToolWarnings)
{
    EditorFixture f;
    f.load(Artwork::make(4, 4));
    f.react().runSetup();
    Posts warnings(f.env.center, canvasWarningNotification);
    // Calls the tool's hook directly; after set-up it must end in one posted canvas warning with
    // the text under the message key.
    f.tools.transformTool.onTilemapLayer();
    ASSERT_EQ(warnings.seen.size(), 1u);
    EXPECT_EQ(warnings.seen[0].info<std::string>(std::string(infoKey::message)),
        "Free transform not supported on tilemap layers.");
}

TEST(EditorReactions, NothingReactsToTheValuesPresentAtTheStart)
{
    EditorFixture f;
    Artwork artwork = withTilemapLayer();
    artwork.colorMode = ColorMode::grayscale;
    artwork.activeLayerIndex = 3; // the tilemap layer
    f.load(std::move(artwork));
    // The channels differ and the alpha is partial, so a conversion to the artwork's greyscale
    // mode would show.
    f.tools.setForegroundColor({10, 20, 31, 128});
    // runSetup is left out on purpose of this case: the reactions exist, but only later changes
    // may set them off.
    f.react();

    // An edit that changes none of the watched values.
    f.edit([](Artwork& a) { a.setPixel(0, 1, 1, PixelColor {1, 2, 3, 255}); });
    // Commits the unchanged artwork a second way, without f.edit, which must not set off a
    // reaction either.
    f.state->commitArtworkSilently(f.artwork());
    EXPECT_EQ(f.tools.foregroundColor(), (PixelColor {10, 20, 31, 128}));
    EXPECT_FALSE(f.tools.activeTilemapLayerID());
    EXPECT_TRUE(f.revealed.empty());
    EXPECT_TRUE(f.palettes.palettes().empty());
}

TEST(EditorReactions, TheActiveTilemapLayerFollowsSelectionAndDeletion)
{
    EditorFixture f;
    f.load(withTilemapLayer());
    f.react().runSetup();
    // Kept by id, because the deletions below shift the layer indices.
    const Uuid tilemap = f.artwork().layers[3].id;

    f.edit([](Artwork& a) { a.activeLayerIndex = 3; });
    EXPECT_EQ(f.tools.activeTilemapLayerID(), tilemap);
    EXPECT_EQ(f.revealed, std::vector<std::string> {"Tilemap"});

    // An ordinary layer leaves it alone.
    f.edit([](Artwork& a) { a.activeLayerIndex = 1; });
    EXPECT_EQ(f.tools.activeTilemapLayerID(), tilemap);
    EXPECT_EQ(f.revealed.size(), 1u);

    // Deleting another layer keeps it; deleting the tilemap layer drops it.
    f.edit([](Artwork& a) { a.deleteLayer(0); });
    EXPECT_EQ(f.tools.activeTilemapLayerID(), tilemap);
    f.edit([](Artwork& a) {
        // Deleting layer 0 moved the tilemap layer from index 3 to 2. The active index is then set
        // to 0, a layer that still exists.
        a.deleteLayer(2);
        a.activeLayerIndex = 0;
    });
    EXPECT_FALSE(f.tools.activeTilemapLayerID());
}

TEST(EditorReactions, StampModeRevealsTheTilemapPanelOnlyWhenTurnedOn)
{
    EditorFixture f;
    f.load(Artwork::make(4, 4));
    f.react();
    f.tools.tilemapStampMode.set(true);
    // Turning the mode off must not add a second entry, so one reveal is left after both changes.
    // No runSetup is needed for this reaction.
    f.tools.tilemapStampMode.set(false);
    EXPECT_EQ(f.revealed, std::vector<std::string> {"Tilemap"});
}

TEST(EditorReactions, AnotherArtworkBringsItsLayerAndPalette)
{
    EditorFixture f;
    f.load(Artwork::make(4, 4));
    f.react().runSetup();

    Artwork next = withTilemapLayer();
    next.activeLayerIndex = 2;
    next.palettes = {Palette("Next", {PixelColor {1, 2, 3, 255}})};
    next.activePaletteIndex = 0;
    // Copied before next is moved into load, after which next must no longer be read.
    const Palette palette = next.palettes[0];
    // A second load into the same document while the reactions are alive; they carry the layer
    // index and the palette over without another runSetup.
    f.load(std::move(next));

    EXPECT_EQ(f.tools.activeLayerIndex(), 2);
    ASSERT_EQ(f.palettes.palettes().size(), 1u);
    EXPECT_EQ(f.palettes.palettes()[0], palette);
    EXPECT_EQ(f.palettes.activeIndex(), 0);
    EXPECT_FALSE(f.state->isDirty());
}
