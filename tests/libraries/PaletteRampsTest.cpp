// Colour ramps of the palette library and the shade ramp it hands the tools.

#include "PaletteManagerFixture.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::librarytest;

namespace {

// The tests below mix these colours into palettes from greys(n), where swatch k is grey(k), so an
// expected grey also tells its index. A swatch replaced by one of these colours is the one whose
// lookup or sort position a test checks.
constexpr PixelColor red {255, 0, 0, 255}, blue {0, 0, 255, 255}, black {0, 0, 0, 255}, white {255, 255, 255, 255};

// Reads the ramp most recently appended to the active palette. The palette must already hold a
// ramp, since back() on an empty vector is undefined. The reference points into the palette, so
// call again after an edit or undo instead of keeping it.
const ColorRamp& lastRamp(Library& lib)
{
    return lib.active().ramps.back();
}

} // namespace

// Covers the generator that overwrites the swatches between two ends. The steps recorded here are
// undone one by one further down, so adding an edit in between also means adding an undo.
TEST(PaletteRamps, GenerateBlendsTheRunTruncatingAndRecolourTheArtwork)
{
    Library lib;
    std::vector<PixelColor> colors = greys(12);
    // Ends with alphas 10 and 99 show that the blend ignores their alpha: the swatches between
    // come out opaque, while the ends keep theirs.
    colors[4] = PixelColor {0, 0, 0, 10};
    colors[10] = PixelColor {255, 120, 7, 99};
    lib.user("Run", colors);
    // The higher index comes first, yet the ramp runs upwards from 4 to 10 and the blend starts at
    // swatch 4.
    lib->generateRamp(10, 4);
    const Palette& p = lib.active();
    EXPECT_EQ(p.ramps.back().indices, (std::vector {4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(p.ramps.back().name, "Ramp 1");
    // t = 1/6: 42.5 → 42, 20, 1.16 → 1; alpha 255; the ends untouched.
    EXPECT_EQ(p.colors[5], (PixelColor {42, 20, 1, 255}));
    EXPECT_EQ(p.colors[4], colors[4]);
    EXPECT_EQ(p.colors[10], colors[10]);
    // Seven indices less the two ends leaves swatches 5 to 9, and each is reported as an index
    // with its new colour.
    ASSERT_EQ(lib.edited.size(), 5u) << "indexed pixels follow every recoloured swatch";
    EXPECT_EQ(lib.edited[0], (std::pair {5, p.colors[5]}));
    EXPECT_EQ(lib.steps(), std::vector<std::string> {"Generate Ramp"});

    // Adjacent or equal ends change no colour but still make a ramp.
    lib->generateRamp(2, 3);
    lib->generateRamp(7, 7);
    EXPECT_EQ(lib.active().ramps[1].indices, (std::vector {2, 3}));
    EXPECT_EQ(lib.active().ramps[2].indices, (std::vector {7}));
    EXPECT_EQ(lib.active().ramps[2].name, "Ramp 3");
    // Outside the palette: nothing.
    lib->generateRamp(0, 12);
    lib->generateRamp(-1, 3);
    EXPECT_EQ(lib.steps().size(), 3u);

    lib.history.undo();
    lib.history.undo();
    // Cleared after the two ramps that changed no colour are undone, so the count below belongs to
    // the undo of the first ramp alone.
    lib.edited.clear();
    lib.history.undo();
    EXPECT_EQ(lib.active().colors, colors);
    EXPECT_TRUE(lib.active().ramps.empty());
    EXPECT_EQ(lib.edited.size(), 5u) << "undo repaints the swatches it restores";

    // A built-in gets a custom copy whose first ramp is number 1.
    const Palette builtIn = lib->palettes()[0];
    lib->selectPalette(0);
    lib->generateRamp(0, 1);
    EXPECT_EQ(lib->palettes()[0], builtIn);
    EXPECT_EQ(lastRamp(lib).name, "Ramp 1");
    EXPECT_EQ(lib.active().name, builtIn.name + " (Custom)");
    // A locked palette of the user's: nothing.
    const auto steps = lib.steps().size();
    lib->addPalette(Palette("Locked", greys(4), true));
    lib->generateRamp(0, 3);
    EXPECT_EQ(lib.steps().size(), steps);
}

// Unlike generating, interpolating leaves existing swatches alone: the blends are appended and the
// ramp's index list ties them together. It also rounds where generating truncates.
TEST(PaletteRamps, InterpolationRoundsAppendsOnceAndUndoesWhole)
{
    Library lib;
    lib.user("Ends", {black, white});
    // Five entries include both ends, so the step is 255 / 4 = 63.75 and three blends are appended
    // at 2, 3 and 4. The ramp therefore starts at 0, passes through those and returns to 1.
    const auto ramp = lib->interpolateRamp(0, 1, 5, "Greys");
    ASSERT_TRUE(ramp);
    const Palette& p = lib.active();
    // 63.75 → 64, 127.5 → 128, 191.25 → 191; the ends are the swatches already there.
    EXPECT_EQ(p.colors, (std::vector {black, white, grey(64), grey(128), grey(191)}));
    EXPECT_EQ(ramp->indices, (std::vector {0, 2, 3, 4, 1}));
    EXPECT_EQ(p.isCustomColor, (std::vector {false, false, true, true, true}));
    EXPECT_EQ(lastRamp(lib), *ramp);
    EXPECT_EQ(lib.steps(), std::vector<std::string> {"Add Ramp"});
    lib.history.undo();
    EXPECT_EQ(lib.active().colors, (std::vector {black, white})) << "the appended colours go with the ramp";
    EXPECT_TRUE(lib.active().ramps.empty());

    // A ramp of one entry cannot hold two ends, and index 2 lies outside a palette of two
    // swatches. Both return nothing.
    EXPECT_FALSE(lib->interpolateRamp(0, 1, 1, "One"));
    EXPECT_FALSE(lib->interpolateRamp(0, 2, 3, "Outside"));

    // Past 256 colours: refused with a message, nothing recorded or copied.
    std::vector<PixelColor> full = greys(254);
    full[0] = PixelColor {0, 0, 0, 128};
    full[1] = PixelColor {255, 255, 255, 128};
    lib.user("Full", full);
    // A copy of the whole list, so the comparison after the refusal also catches an added palette
    // or a half-finished append.
    const auto before = lib->palettes();
    const auto recorded = lib.steps().size();
    // Three blends on top of 254 swatches would make 257, one more than fits.
    EXPECT_FALSE(lib->interpolateRamp(0, 1, 5, "Too many"));
    ASSERT_EQ(lib.messages.size(), 1u);
    EXPECT_NE(lib.messages[0].find("256"), std::string::npos) << lib.messages[0];
    EXPECT_EQ(lib->palettes(), before);
    EXPECT_EQ(lib.steps().size(), recorded);
}

TEST(PaletteRamps, RampsFromTheSelectionColoursAndCanvas)
{
    Library lib;
    std::vector<PixelColor> colors = greys(10);
    colors[1] = blue;
    colors[3] = red;
    colors[9] = red;
    lib.user("Picks", colors);

    // The selection is a set, so the order of picking is lost and the ramp comes out ascending.
    lib->selectedIndices.set({7, 2, 5});
    const auto created = lib->createRamp("Picked");
    ASSERT_TRUE(created);
    EXPECT_EQ(created->indices, (std::vector {2, 5, 7}));
    lib.history.undo();
    EXPECT_TRUE(lib.active().ramps.empty());
    lib.history.redo();
    EXPECT_EQ(lastRamp(lib), *created) << "the same ramp, same id, at the end";
    lib->selectedIndices.set({});
    EXPECT_FALSE(lib->createRamp("None"));

    // Here the given order and repeats are kept. Red stands at 3 and 9 and the first match wins,
    // the colour the palette lacks is skipped, and the result is 3, 1, 3.
    const auto fromColors = lib->createRampFromColors({red, blue, PixelColor {1, 2, 3, 255}, red}, "Colours");
    ASSERT_TRUE(fromColors);
    EXPECT_EQ(fromColors->indices, (std::vector {3, 1, 3}));
    EXPECT_FALSE(lib->createRampFromColors({PixelColor {1, 2, 3, 255}}, "Missing"));
    EXPECT_EQ(lib.steps(), (std::vector<std::string> {"Create Ramp", "Add Ramp"}));

    // Under the canvas selection: nearest swatches, ascending; transparent
    // pixels never count; one entry alone makes no ramp.
    Artwork art = Artwork::make(4, 1);
    Trace cel;
    cel.image = PixelBuffer(4, 1);
    cel.image.writePixel(0, 0, grey(8));
    // Not an exact swatch: it is closest to red, which again resolves to index 3 rather than 9.
    cel.image.writePixel(1, 0, PixelColor {250, 2, 2, 255});
    cel.image.writePixel(2, 0, PixelColor {0, 0, 250, 0});
    art.frames[0].traces[art.layers[0].id] = cel;
    art.activeLayerIndex.reset(); // layer 0 is read
    EXPECT_FALSE(lib->createRampFromSelection(art, "No selection"));
    // The rectangle reaches far beyond the four-pixel canvas, and only pixels that exist
    // contribute.
    art.selection = Selection {Rect {{0, 0}, {1000, 1}}};
    const auto fromCanvas = lib->createRampFromSelection(art, "Canvas");
    ASSERT_TRUE(fromCanvas);
    EXPECT_EQ(fromCanvas->indices, (std::vector {3, 8}));
    art.selection = Selection {Rect {{1, 0}, {2, 1}}};
    EXPECT_FALSE(lib->createRampFromSelection(art, "One colour"));
}

TEST(PaletteRamps, EditingRemovingAndRenumberingAreOneStepEach)
{
    Library lib;
    std::vector<PixelColor> colors = greys(10);
    colors[9] = red;
    lib.user("Edits", colors);
    lib->selectedIndices.set({1, 9, 4});
    // Copied, because the edits below change the ramp in the palette and the undo check needs the
    // original.
    const ColorRamp ramp = *lib->createRamp("Edit me");
    lib->renameRamp(ramp.id, "Renamed");
    // Index 42 is past the ten swatches but is stored as given, so the reversal and both sorts
    // have to cope with it.
    lib->setRampIndices(ramp.id, {9, 2, 5, 42});
    lib->reverseRamp(ramp.id);
    EXPECT_EQ(lastRamp(lib).indices, (std::vector {42, 5, 2, 9}));
    lib->sortRamp(ramp.id, RampSortKey::index);
    EXPECT_EQ(lastRamp(lib).indices, (std::vector {2, 5, 9, 42}));
    // Hue puts the chromatic red before the greys; the stale 42 compares by number.
    lib->sortRamp(ramp.id, RampSortKey::hue);
    EXPECT_EQ(lastRamp(lib).indices, (std::vector {9, 2, 5, 42}));
    lib->renameRamp(Uuid::random(), "Nobody");
    EXPECT_EQ(lib.steps(), (std::vector<std::string> {"Create Ramp", "Rename Ramp", "Edit Ramp", "Reverse Ramp",
                               "Sort Ramp", "Sort Ramp"}));
    // Five undos take back everything after the creation; the rename with an unknown id recorded
    // no step to count.
    lib.history.undo();
    lib.history.undo();
    lib.history.undo();
    lib.history.undo();
    lib.history.undo();
    EXPECT_EQ(lastRamp(lib), ramp);

    // Removing a swatch renumbers the ramps in the same step.
    lib->selectedColorIndex.set(4);
    lib->removeSelectedSwatch();
    // From 1, 4, 9 the removed 4 drops out and 9 slides down to 8.
    EXPECT_EQ(lastRamp(lib).indices, (std::vector {1, 8}));
    lib.history.undo();
    EXPECT_EQ(lastRamp(lib).indices, (std::vector {1, 4, 9}));
    // So does moving a swatch into an empty slot.
    Palette gap("Gap", {red, Palette::emptySlotColor, blue, white});
    gap.ramps.push_back(ColorRamp {Uuid::random(), "R", {0, 2, 3, 1}});
    lib->addPalette(gap);
    // White moves from 3 into slot 1 and the palette shrinks to three. Ramp entry 3 becomes 1 and
    // the entry that named the slot stays 1, so the ramp now holds 1 twice.
    lib->fillEmptySlot(3, 1);
    EXPECT_EQ(lib.active().colors, (std::vector {red, white, blue}));
    EXPECT_EQ(lastRamp(lib).indices, (std::vector {0, 2, 1, 1}));
    // Both numbers are past the three swatches left, so there is no luminance to compare and the
    // lower number goes first.
    EXPECT_TRUE(PaletteManager::rampSortsBefore(3, 20, lib.active(), RampSortKey::luminance));
    EXPECT_FALSE(PaletteManager::rampSortsBefore(20, 3, lib.active(), RampSortKey::luminance));
}

TEST(PaletteRamps, TheShadeRampActivatesCyclesAndSurvivesItsRemovalInTheTools)
{
    Library lib;
    lib.user("Shades", greys(6));
    for (const char* name : {"One", "Two", "Three"}) {
        lib->selectedIndices.set({0, 1, 2});
        lib->createRamp(name);
    }
    // A copy taken before the edits: its ids stay usable after a ramp is removed, but its indices
    // go stale.
    const auto ramps = lib.active().ramps;
    // No active ramp: either way the first.
    EXPECT_EQ(lib->cycleShadeRamp(false)->name, "One");
    EXPECT_EQ(lib->cycleShadeRamp(false)->name, "Three") << "back from the first wraps to the last";
    EXPECT_EQ(lib->cycleShadeRamp(true)->name, "One") << "on from the last wraps to the first";
    EXPECT_EQ(lib->activeRampID(), ramps[0].id);
    EXPECT_EQ(lib.shadeRamps.back(), (std::vector {0, 1, 2}));

    // Indices past the palette's end never reach the tools.
    lib->setRampIndices(ramps[1].id, {5, 6, 1});
    // Passes the ramp as it stands now, since the copy above still has the old indices. With six
    // swatches, 6 is filtered out and the order of the rest is kept.
    lib->activateShadeRamp(lib.active().ramps[1]);
    EXPECT_EQ(lib.shadeRamps.back(), (std::vector {5, 1}));

    // Removing the active ramp clears its id without handing over an empty list, so the number of
    // hand-overs must not grow. Undo restores the ramp but does not activate it again.
    const auto handed = lib.shadeRamps.size();
    lib->removeRamp(ramps[1].id);
    EXPECT_FALSE(lib->activeRampID());
    EXPECT_EQ(lib.shadeRamps.size(), handed) << "the tools keep their indices";
    EXPECT_EQ(lib.steps().back(), "Remove Ramp");
    lib.history.undo();
    EXPECT_EQ(lib.active().ramps[1].id, ramps[1].id) << "back at its place";
    EXPECT_FALSE(lib->activeRampID());

    // Indices between two colours, whichever comes first.
    EXPECT_EQ(lib->rampIndicesBetween(grey(5), grey(2)), (std::vector {2, 3, 4, 5}));
    EXPECT_EQ(lib->rampIndicesBetween(grey(3), grey(3)), (std::vector {3}));
}
