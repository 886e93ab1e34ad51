/*
 * Exercises the actions on the collected swatches: merging, clearing, the count text, and turning
 * them into a ramp, a new palette or additions to the active palette. Each test fills
 * tools.swatchColors, runs an action and then reads the outcome from the tool manager or the
 * palette library. The step lists are checked as well, because some actions must record exactly
 * one undo step and others none. Refused actions must leave palettes and steps as they were.
 */
#include "../libraries/PaletteManagerFixture.h"
#include "support/tools/ToolHarness.h"

#include "tools/SwatchRowActions.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

namespace ferno::testing {
namespace {

using librarytest::grey;
using librarytest::greys;

// The casts keep only the low 8 bits, so pass channels within 0 to 255.
PixelColor rgba(int r, int g, int b, int a = 255)
{
    return PixelColor {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a)};
}

// Two histories are in play: the tool manager gets the harness's, while palette edits are undone
// through lib.history. h is declared before tools because tools is built with a pointer to its
// settings, and members are initialised in declaration order.
struct ActionsFixture {
    ToolHarness h;
    ToolManager tools {ToolManager::Services {&h.settings()}};
    librarytest::Library lib;

    ActionsFixture() { tools.historyManager = &h.history(); }
};

TEST(SwatchRowActions, MergeGroupsAroundEachSeed)
{
    struct Case {
        const char* what;
        std::vector<PixelColor> colors;
        int tolerance;
        std::vector<PixelColor> merged;
    };
    // Distances are Euclidean over RGB: grey(10) to grey(20) is sqrt(3 * 100) = 17.3. In the
    // second case blue 25 is 25 away from the seed and stays out, though it is only 17.5 from the
    // average 7.5 of the first two. Tolerance 0 still joins equal colours, so the limit itself
    // counts as inside. Merged groups keep the order of their seeds.
    const Case cases[] = {
        {"the second joins the first (17.3), the third does not (34.6)", {grey(10), grey(20), grey(30)}, 20,
            {grey(15), grey(30)}},
        {"candidates are measured from the seed, not the running average",
            {rgba(0, 0, 0), rgba(0, 0, 15), rgba(0, 0, 25)}, 20, {rgba(0, 0, 7), rgba(0, 0, 25)}},
        {"tolerance 0 merges identical RGB only and makes everything opaque",
            {rgba(5, 6, 7, 10), rgba(5, 6, 8, 20), rgba(5, 6, 7, 30)}, 0, {rgba(5, 6, 7), rgba(5, 6, 8)}},
        {"averages are truncated", {rgba(1, 2, 3), rgba(2, 3, 4)}, 5, {rgba(1, 2, 3)}},
        {"a later seed takes what the first left", {grey(0), grey(100), grey(30), grey(110)}, 20,
            {grey(0), grey(105), grey(30)}},
        {"one swatch stays as it is, translucent too", {rgba(9, 8, 7, 40)}, 20, {rgba(9, 8, 7, 40)}},
        {"nothing to merge", {}, 20, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(mergeSimilarSwatches(c.colors, c.tolerance), c.merged) << c.what;

    ActionsFixture f;
    f.tools.swatchColors.set({grey(10), grey(20), grey(30)});
    // No tolerance is passed here; the result equals that of the first case, which uses 20.
    mergeSwatches(f.tools);
    EXPECT_EQ(f.tools.swatchColors(), (std::vector<PixelColor> {grey(15), grey(30)}));
    clearSwatches(f.tools);
    EXPECT_TRUE(f.tools.swatchColors().empty());
    EXPECT_TRUE(f.h.history().entries().empty()) << "merging and clearing are not undoable";
}

TEST(SwatchRowActions, CountShowsTheSlotsInUseInTwoCharacters)
{
    ActionsFixture f;
    struct Case {
        int colors;
        int visible;
        const char* text;
    };
    // The number is the smaller of colours and visible slots, padded with a space: 12 colours in 3
    // slots read " 3".
    for (const Case c : {Case {5, 16, " 5"}, Case {0, 16, " 0"}, Case {20, 16, "16"}, Case {12, 3, " 3"}}) {
        f.tools.swatchColors.set(greys(c.colors));
        f.tools.swatchVisibleCount.set(c.visible);
        EXPECT_EQ(swatchCountText(f.tools), c.text) << c.colors << " / " << c.visible;
    }
}

TEST(SwatchRowActions, CreateRampNamesItAfterThePalettesRampsAndMakesItTheShadeRamp)
{
    ActionsFixture f;
    EXPECT_EQ(nextSwatchRampName(*f.lib), "Ramp 1");
    // An index far past the end stands for having no active palette; the name falls back to the
    // first number and no ramp can be made.
    f.lib->activePaletteIndex.set(1000);
    EXPECT_EQ(nextSwatchRampName(*f.lib), "Ramp 1") << "no active palette";
    f.tools.swatchColors.set({grey(1)});
    EXPECT_EQ(createRampFromSwatches(f.tools, *f.lib), std::nullopt);

    f.lib.user("Greys", greys(10));
    f.lib->selectedIndices.set({0, 1});
    f.lib->createRamp("First");
    f.lib->createRamp("Second");
    // Taken after the two ramps above, so that their own steps don't count in the comparisons
    // below.
    const std::size_t steps = f.lib.steps().size();
    // The number follows how many ramps there are, not what they are called: "First" and "Second"
    // lead to 3.
    EXPECT_EQ(nextSwatchRampName(*f.lib), "Ramp 3");

    // None of them in the palette: nothing at all.
    f.tools.swatchColors.set({grey(200), rgba(1, 2, 3)});
    EXPECT_EQ(createRampFromSwatches(f.tools, *f.lib), std::nullopt);
    EXPECT_EQ(f.lib.steps().size(), steps);
    EXPECT_TRUE(f.lib.shadeRamps.empty());

    // Found ones in collection order, a repeat twice, strangers skipped;
    // alpha takes part in the lookup.
    f.tools.swatchColors.set({grey(7), grey(200), grey(2), grey(7), rgba(3, 3, 3, 0)});
    const auto ramp = createRampFromSwatches(f.tools, *f.lib);
    ASSERT_TRUE(ramp);
    EXPECT_EQ(ramp->name, "Ramp 3");
    // grey(n) sits at index n of this palette, so 7, 2, 7 are the matches in swatch order. rgba(3,
    // 3, 3, 0) misses the opaque grey(3) at index 3.
    EXPECT_EQ(ramp->indices, (std::vector<int> {7, 2, 7}));
    EXPECT_EQ(f.lib.steps().back(), "Add Ramp");
    EXPECT_EQ(f.lib.steps().size(), steps + 1);
    EXPECT_EQ(f.lib->activeRampID(), ramp->id);
    EXPECT_EQ(f.lib.shadeRamps, (std::vector<std::vector<int>> {{7, 2, 7}}));
    EXPECT_EQ(nextSwatchRampName(*f.lib), "Ramp 4");
}

TEST(SwatchRowActions, PaletteFromSwatchesTakesTheFirst256IntoAFileOfItsOwn)
{
    ActionsFixture f;
    const std::size_t before = f.lib->palettes().size();
    // With no swatches it reports failure and adds no palette.
    EXPECT_FALSE(paletteFromSwatches(f.tools, *f.lib));
    EXPECT_EQ(f.lib->palettes().size(), before);

    std::vector<PixelColor> many;
    // Red counts up and green marks the second round, so all 300 colours differ: number 256 is (0,
    // 1, 0), not a repeat of (0, 0, 0). A wrong cut or order would therefore show.
    for (int i = 0; i < 300; ++i) many.push_back(rgba(i % 256, i / 256, 0));
    f.tools.swatchColors.set(many);
    ASSERT_TRUE(paletteFromSwatches(f.tools, *f.lib));
    // A copy, because the second palette becomes the active one while this one is still needed for
    // comparison.
    const Palette first = f.lib.active();
    EXPECT_EQ(first.name, "From Swatches");
    EXPECT_EQ(first.colors, std::vector<PixelColor>(many.begin(), many.begin() + 256));
    EXPECT_EQ(first.originalColors, first.colors);
    EXPECT_EQ(first.isCustomColor, std::vector<bool>(256, false));
    EXPECT_FALSE(first.isLocked);
    EXPECT_TRUE(first.ramps.empty());
    EXPECT_TRUE(f.lib.steps().empty()) << "a new palette is no undo step";

    // Twice: two palettes of the same name, each with its own id and file;
    // the first file is left as it was.
    const auto firstFile = f.lib->paletteFileURL(first);
    ASSERT_TRUE(firstFile);
    // Read before the second palette is made, to prove later that its file did not overwrite this
    // one.
    const std::string firstText = librarytest::readText(*firstFile);
    f.tools.swatchColors.set({grey(1), grey(2)});
    ASSERT_TRUE(paletteFromSwatches(f.tools, *f.lib));
    const Palette second = f.lib.active();
    EXPECT_EQ(second.name, "From Swatches");
    EXPECT_NE(second.id, first.id);
    EXPECT_EQ(f.lib->palettes().size(), before + 2);
    const auto secondFile = f.lib->paletteFileURL(second);
    ASSERT_TRUE(secondFile);
    EXPECT_NE(*secondFile, *firstFile);
    EXPECT_EQ(secondFile->parent_path(), f.lib.folder);
    EXPECT_EQ(librarytest::readText(*firstFile), firstText);

    // Both come back after a restart.
    f.lib.open();
    f.lib->loadUserPalettes();
    int found = 0;
    for (const Palette& p : f.lib->palettes()) found += p.name == "From Swatches";
    EXPECT_EQ(found, 2);
}

TEST(SwatchRowActions, AddToPaletteAppendsWhatFitsAsOneStepNamedByWhatWasAdded)
{
    ActionsFixture f;
    f.lib.user("Nearly Full", greys(250));
    std::vector<PixelColor> ten;
    for (int i = 0; i < 10; ++i) ten.push_back(rgba(i, 100, 0));
    f.tools.swatchColors.set(ten);
    addSwatchesToPalette(f.tools, *f.lib);
    // 250 colours leave room for 6 of the 10, so ten[5] lands in the last slot, 255. The step's
    // name counts the 6 added, not the 10 offered.
    EXPECT_EQ(f.lib.active().colors.size(), 256u);
    EXPECT_EQ(f.lib.active().colors[250], ten[0]);
    EXPECT_EQ(f.lib.active().colors[255], ten[5]);
    EXPECT_EQ(f.lib.steps(), std::vector<std::string> {"Add 6 Swatches"});
    // One undo takes back all six.
    f.lib.history.undo();
    EXPECT_EQ(f.lib.active().colors.size(), 250u);

    // At most the first 256 are handed over; duplicates are kept.
    f.lib.user("Empty", {});
    std::vector<PixelColor> many(300, grey(4));
    f.tools.swatchColors.set(many);
    addSwatchesToPalette(f.tools, *f.lib);
    EXPECT_EQ(f.lib.active().colors, std::vector<PixelColor>(256, grey(4)));
    EXPECT_EQ(f.lib.steps().back(), "Add 256 Swatches");

    // A locked palette of the user's is left alone.
    f.lib.user("Locked", greys(3));
    f.lib->toggleLock(f.lib->activePaletteIndex());
    // Counted after the lock, so a step made by locking itself would not matter. The swatches
    // still hold the 300 greys and the palette has only 3 colours, so nothing but the lock can
    // stop the addition.
    const std::size_t steps = f.lib.steps().size();
    addSwatchesToPalette(f.tools, *f.lib);
    EXPECT_EQ(f.lib.active().colors.size(), 3u);
    EXPECT_EQ(f.lib.steps().size(), steps);
}

} // namespace
} // namespace ferno::testing
