/*
 * Checks the rules behind the ink menus and the shade ramp. Paint logic and blend mode are
 * separate values in a ToolManager, and the ink in use follows from both. The ramp is a list of
 * palette indices that is shown as a strip, taken from a selection or seeded from two colours.
 * Most tests call free functions on a fresh ToolManager and then read its values back; the last
 * two follow the ramp into a pencil stroke and the ink's compositor.
 */
#include "tools/InkRowRules.h"

#include "libraries/PaletteManager.h"
#include "model/Palette.h"
#include "support/tools/ToolHarness.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

#include <string>

namespace ferno {
namespace {

PixelColor grey(int v, std::uint8_t a = 255)
{
    return PixelColor {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), a};
}

// Ten greys 0, 25, ..., 225 as the active palette.
Palette tenGreys()
{
    // Entry i is grey i * 25, so a test can write 3 * 25 for entry 3 and read the index back from
    // a painted pixel.
    Palette palette;
    palette.name = "Ink Test Greys";
    for (int i = 0; i < 10; ++i) palette.colors.push_back(grey(i * 25));
    // One flag for each colour, so this has to come after the colours are filled in.
    palette.isCustomColor.assign(palette.colors.size(), false);
    return palette;
}

// Titles are put in brackets because "Normal" is both a group title and an ink, and the order of
// both is under test.
std::vector<std::string> labels(std::span<const InkMenuGroup> groups)
{
    std::vector<std::string> out;
    for (const InkMenuGroup& group : groups) {
        out.push_back("[" + std::string(group.title) + "]");
        for (InkType ink : group.options) out.emplace_back(storedValue(ink));
    }
    return out;
}

TEST(InkRowRules, MenusListTheirGroupsInShownOrder)
{
    EXPECT_EQ(labels(paintLogicGroups()),
        (std::vector<std::string> {
            "[Basic]", "Normal", "Alpha Compositing", "Copy Alpha+Color", "Lock Alpha", "[Ramps]", "Shade Ramp"}));
    EXPECT_EQ(labels(blendModeGroups()),
        (std::vector<std::string> {"[Normal]", "Normal", "[Darken]", "Darken", "Multiply", "Color Burn", "[Lighten]",
            "Lighten", "Screen", "Color Dodge", "[Contrast]", "Overlay", "Hard Light", "Soft Light", "[Inversion]",
            "Difference", "Exclusion", "[Component]", "Hue", "Saturation", "Color", "Luminosity"}));
    EXPECT_EQ(flattenedOptions(paintLogicGroups()).size(), 5u);
    // Five and sixteen count the inks only, without the group titles.
    EXPECT_EQ(flattenedOptions(blendModeGroups()).size(), 16u);
    // Normal stands in both menus; every other ink in exactly one.
    for (InkType ink : allInkTypes()) {
        int count = 0;
        for (auto groups : {paintLogicGroups(), blendModeGroups()})
            for (InkType option : flattenedOptions(groups)) count += option == ink;
        // Walking over all ink types also catches an ink that stands in neither menu, which would
        // count 0.
        EXPECT_EQ(count, ink == InkType::normal ? 2 : 1) << storedValue(ink);
    }
}

TEST(InkRowRules, ChoicesKeepTheInkInStep)
{
    struct Step {
        bool blend; // which menu the choice is made in
        InkType choice;
        InkType paint, blendMode, ink; // afterwards
    };
    // The rows build on each other: each starts from the state the row before it left, so they
    // cannot be reordered. Row two, for example, expects lockAlpha to be kept from row one while
    // multiply takes over the ink.
    const Step steps[] = {
        {false, InkType::lockAlpha, InkType::lockAlpha, InkType::normal, InkType::lockAlpha},
        {true, InkType::multiply, InkType::lockAlpha, InkType::multiply, InkType::multiply},
        // A blend mode other than Normal wins over the paint logic.
        {false, InkType::rampShading, InkType::rampShading, InkType::multiply, InkType::multiply},
        {true, InkType::screen, InkType::rampShading, InkType::screen, InkType::screen},
        // Normal hands the ink back to the paint logic.
        {true, InkType::normal, InkType::rampShading, InkType::normal, InkType::rampShading},
        {false, InkType::normal, InkType::normal, InkType::normal, InkType::normal},
    };
    // Created once, outside the loop, to carry the paint logic and blend mode from step to step.
    ToolManager tools;
    for (const Step& step : steps) {
        if (step.blend)
            selectBlendMode(tools, step.choice);
        else
            selectPaintLogic(tools, step.choice);
        EXPECT_EQ(tools.paintLogic(), step.paint) << storedValue(step.choice);
        EXPECT_EQ(tools.activeBlendMode(), step.blendMode) << storedValue(step.choice);
        EXPECT_EQ(tools.inkType(), step.ink) << storedValue(step.choice);
    }

    // Choosing what is already chosen tells nobody.
    int heard = 0;
    auto a = ScopedConnection(tools.paintLogic.changed, tools.paintLogic.changed.connect([&] { ++heard; }));
    auto b = ScopedConnection(tools.inkType.changed, tools.inkType.changed.connect([&] { ++heard; }));
    // The last step left both menus on Normal, so these two choices repeat the current values.
    selectPaintLogic(tools, InkType::normal);
    selectBlendMode(tools, InkType::normal);
    EXPECT_EQ(heard, 0);
}

TEST(InkRowRules, AlgorithmText)
{
    ToolManager tools;
    EXPECT_EQ(algorithmName(tools), "None");
    tools.brushSelectiveAAEnabled.set(true);
    EXPECT_EQ(algorithmName(tools), "Selective AA");
    // Both settings are on from here, and Anti-Jag takes the name. Turning selective AA off
    // afterwards therefore changes nothing in the text.
    tools.antiJagMode.set(true);
    EXPECT_EQ(algorithmName(tools), "Anti-Jag");
    tools.brushSelectiveAAEnabled.set(false);
    EXPECT_EQ(algorithmName(tools), "Anti-Jag");
}

TEST(InkRowRules, StripShowsTheFirst24OpaqueAndSkipsIndicesOutsideThePalette)
{
    Palette palette = tenGreys();
    palette.colors[4] = grey(100, 0); // alpha 0 still shows, opaque

    std::vector<int> ramp;
    // All thirty indices are valid, so only the limit on the strip's length can shorten it.
    for (int i = 0; i < 30; ++i) ramp.push_back(i % 10);
    EXPECT_EQ(rampStripColors(ramp, &palette).size(), 24u);

    // With ten colours, 9 is the last valid index, and 10 and -1 are the nearest ones outside on
    // either side. They keep an empty place, so later entries do not move up.
    const auto strip = rampStripColors({4, 10, -1, 9}, &palette);
    ASSERT_EQ(strip.size(), 4u);
    EXPECT_EQ(strip[0], grey(100));
    EXPECT_FALSE(strip[1]);
    EXPECT_FALSE(strip[2]);
    EXPECT_EQ(strip[3], grey(225));

    // Without a palette every entry draws nothing, but the strip keeps its places.
    const auto none = rampStripColors({1, 2}, nullptr);
    EXPECT_EQ(none.size(), 2u);
    EXPECT_FALSE(none[0] || none[1]);
}

TEST(InkRowRules, SetFromSelectionSortsAndNeedsTwo)
{
    ToolManager tools;
    // A ramp that the refused selection below must leave in place.
    tools.rampIndices.set({7});
    EXPECT_FALSE(canSetRampFromSelection({5}));
    EXPECT_FALSE(setRampFromSelection(tools, {5}));
    EXPECT_EQ(tools.rampIndices(), (std::vector<int> {7}));

    EXPECT_TRUE(setRampFromSelection(tools, {9, 2, 5}));
    EXPECT_EQ(tools.rampIndices(), (std::vector<int> {2, 5, 9}));
}

TEST(InkRowRules, SeedingFromForegroundAndBackground)
{
    PaletteManager palettes;
    palettes.addPalette(tenGreys());
    // The cases look up the nearest entries in the active palette, so they mean nothing unless the
    // added one became active.
    ASSERT_EQ(palettes.activePalette()->name, "Ink Test Greys");

    struct Case {
        const char* name;
        PixelColor fg, bg;
        std::vector<int> before;
        InkType logic;
        std::vector<int> after;
    };
    // 177 is nearest to 175, entry 7, and 73 to 75, entry 3; the ramp then runs upwards whichever
    // of the two is the foreground. 50 and 52 both meet entry 2, and a ramp of one entry is not
    // made. A ramp that already exists is kept, and a paint logic other than shade ramp seeds
    // nothing.
    const Case cases[] = {
        {"7 and 3", grey(7 * 25 + 2), grey(3 * 25 - 2), {}, InkType::rampShading, {3, 4, 5, 6, 7}},
        {"3 and 7", grey(3 * 25), grey(7 * 25), {}, InkType::rampShading, {3, 4, 5, 6, 7}},
        {"same nearest", grey(50), grey(52), {}, InkType::rampShading, {}},
        {"existing ramp", grey(7 * 25), grey(3 * 25), {1, 8}, InkType::rampShading, {1, 8}},
        {"other logic", grey(7 * 25), grey(3 * 25), {}, InkType::lockAlpha, {}},
    };
    for (const Case& c : cases) {
        ToolManager tools;
        tools.setForegroundColor(c.fg);
        tools.setBackgroundColor(c.bg);
        tools.rampIndices.set(c.before);
        seedShadeRamp(tools, palettes, c.logic);
        EXPECT_EQ(tools.rampIndices(), c.after) << c.name;
    }

    // Without an active palette nothing is seeded.
    PaletteManager empty;
    // An index past the end of the list leaves no active palette. The colours set below are the
    // first and last greys, so they differ and only the missing palette stops the seeding.
    empty.activePaletteIndex.set(999);
    ToolManager tools;
    tools.setForegroundColor(grey(0));
    tools.setBackgroundColor(grey(225));
    EXPECT_FALSE(seedShadeRamp(tools, empty, InkType::rampShading));
    EXPECT_TRUE(tools.rampIndices().empty());
}

TEST(InkRowRules, ActiveRampNameStaysAfterSetFromSelection)
{
    PaletteManager palettes;
    palettes.addPalette(tenGreys());
    EXPECT_FALSE(activeRampName(palettes));
    Palette palette = *palettes.activePalette();
    ColorRamp ramp {Uuid::random(), "Skin", {1, 2, 3}};
    palette.ramps.push_back(ramp);
    // The ramp was added to a copy, so the copy has to be handed back before the id set next can
    // be found in the active palette.
    palettes.updatePalette(palettes.activePaletteIndex(), palette);
    palettes.activeRampID.set(ramp.id);
    ToolManager tools;
    // This replaces the indices in the ToolManager only. The active ramp's id stays with the
    // palettes, so the name is still "Skin" although 4 and 6 are not its indices.
    setRampFromSelection(tools, {6, 4});
    EXPECT_EQ(activeRampName(palettes), "Skin");
}

TEST(InkRowRules, ResetLetsTheCurrentPencilShadeVisitedPixelsAgain)
{
    // Shade-ramp strokes over palette colour 5 with the smart mode: a pixel
    // is shifted once per stroke until its visited pixels are cleared.
    const auto stroke = [](bool pencilCurrent) {
        testing::ToolHarness h {Artwork::make(8, 8)};
        const Palette palette = tenGreys();
        h.artwork().prepareActiveCel(0);
        for (int x = 0; x < 8; ++x) h.artwork().setPixel(0, x, 0, palette.colors[5]);
        h.defaults().activePalette = palette;
        h.defaults().inkType = InkType::rampShading;
        // Colour 5 stands third in the ramp, with room for two shifts down: the first gives entry
        // 4, the second entry 3.
        h.defaults().ramp = {3, 4, 5, 6};
        h.defaults().rampSmartMode = true;
        ToolManager tools;
        // A new ToolManager has the pencil current, and the reset goes to the current tool only.
        if (!pencilCurrent) tools.setCurrentTool(tools.fillTool);
        h.press(tools.pencilTool, 2, 0);
        // The pointer leaves pixel 2 and comes back after the reset, so that the pixel is visited
        // a second time within the same stroke. The release on it adds no further shift.
        h.drag(tools.pencilTool, 3, 0);
        resetVisitedPixels(tools);
        h.drag(tools.pencilTool, 2, 0);
        h.release(tools.pencilTool, 2, 0);
        return h.artwork().pixel(h.artwork().layers[0].id, 2, 0);
    };
    EXPECT_EQ(stroke(true), grey(3 * 25)); // shifted twice
    EXPECT_EQ(stroke(false), grey(4 * 25)); // the fill tool's reset left the pencil alone
}

TEST(InkRowRules, ShadeRampInkPaintsNothingForARampIndexPastThePalette)
{
    InkContext context;
    context.palette = tenGreys();
    // grey(125) below is entry 5, the start of this ramp, and the palette ends at 9. The step to
    // 12 finds no colour, so the compositor returns no result instead of a substitute.
    context.ramp = {5, 12};
    context.isOptionClick = true; // towards index 12
    EXPECT_FALSE(compositor(InkType::rampShading).composite(grey(0), grey(125), context));
}

} // namespace
} // namespace ferno
