// The new-canvas sheet's state: presets, the size fields (typing, commits,
// scrubbing, the aspect lock), the colour mode and palette, and the artwork
// Create builds from it.

#include "documents/newcanvas/NewCanvasModel.h"
#include "documents/newcanvas/NewCanvasPreview.h"
#include "model/ColorModeConverter.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// The name has to be in the preset table, since the pointer found is dereferenced to return a
// reference.
const CanvasPreset& preset(std::string_view name)
{
    const CanvasPreset* p = CanvasPreset::named(name);
    EXPECT_NE(p, nullptr) << name;
    return *p;
}

// Neither colour is pure white or black, so a white background mapped to this palette visibly
// changes, to 250, 250, 240.
Palette twoColourPalette()
{
    Palette palette;
    palette.name = "Two";
    palette.colors = {PixelColor {10, 20, 30, 255}, PixelColor {250, 250, 240, 255}};
    return palette;
}

TEST(CanvasPresets, TheTableHasItsCategoriesInOrder)
{
    std::vector<int> counts;
    for (PresetCategory category : allPresetCategories) {
        int n = 0;
        for (const CanvasPreset& p : CanvasPreset::all()) n += p.category == category;
        // The comparison adds 1 for a preset of this category and 0 otherwise.
        counts.push_back(n);
    }
    // The counts follow the order of allPresetCategories. They add up to 38, the size of the
    // table, so no preset is left outside the listed categories.
    EXPECT_EQ(counts, (std::vector<int> {6, 4, 5, 9, 9, 5}));
    EXPECT_EQ(CanvasPreset::all().size(), 38u);
    // Compares addresses: both calls must return the same table, not a fresh copy.
    EXPECT_EQ(&CanvasPreset::all(), &CanvasPreset::all());
    // Raw values match exactly, including case and the space.
    EXPECT_EQ(presetCategoryFromRawValue("Filled Tiles"), PresetCategory::filledTiles);
    EXPECT_EQ(presetCategoryFromRawValue("filled tiles"), std::nullopt);
    EXPECT_EQ(presetCategoryFromRawValue("FilledTiles"), std::nullopt);
    EXPECT_EQ(iconName(PresetCategory::console), "gamecontroller");
    EXPECT_EQ(backgroundContentFromRawValue("Custom"), BackgroundContent::custom);
    EXPECT_EQ(backgroundContentFromRawValue("custom"), std::nullopt);
}

TEST(NewCanvasCreate, TheDefaultIsAnEmptyTransparentSixtyFourSquare)
{
    NewCanvasModel model;
    const auto made = model.create();
    ASSERT_TRUE(made);
    const Artwork& a = made->artwork;
    EXPECT_EQ(a.width, 64);
    EXPECT_EQ(a.height, 64);
    EXPECT_EQ(a.colorMode, ColorMode::rgba);
    EXPECT_EQ(a.backgroundColor, (std::vector<std::uint8_t> {0, 0, 0, 0}));
    ASSERT_EQ(a.layers.size(), 1u);
    EXPECT_EQ(a.layers[0].name, "Layer 1");
    EXPECT_FALSE(a.layers[0].isLocked);
    ASSERT_EQ(a.frames.size(), 1u);
    EXPECT_EQ(a.frames[0].duration, 100);
    // An empty layer has no trace in the frame at all, rather than a blank one.
    EXPECT_TRUE(a.frames[0].traces.empty());
    EXPECT_FALSE(a.frames[0].name);
    EXPECT_TRUE(a.palettes.empty());
    EXPECT_FALSE(a.activePaletteIndex);
    EXPECT_EQ(a.activeLayerIndex, 0);
    // Layer 1 has used the number 1, so the next layer is 2; no group exists yet, so groups still
    // start at 1.
    EXPECT_EQ(a.nextLayerNumber, 2);
    EXPECT_EQ(a.nextGroupNumber, 1);
    EXPECT_EQ(a.symmetry.lastUsedMode.rawValue, 2);
    EXPECT_FALSE(made->name);
}

TEST(NewCanvasCreate, BackgroundsBecomeALockedFilledLayerInTheColourMode)
{
    struct Case {
        BackgroundContent content;
        PixelColor custom;
        ColorMode mode;
        PixelColor expected;
        bool background;
    };
    const PixelColor red {255, 0, 0, 255};
    // Taken from the converter, so the grayscale case checks that create() uses the same
    // conversion without repeating its formula here.
    const PixelColor grey = ColorModeConverter::convertColor(red, ColorMode::grayscale);
    // Red is also set in the white and black rows, where it must have no effect on the result.
    const Case cases[] = {
        {BackgroundContent::white, red, ColorMode::rgba, {255, 255, 255, 255}, true},
        {BackgroundContent::black, red, ColorMode::rgba, {0, 0, 0, 255}, true},
        {BackgroundContent::custom, red, ColorMode::grayscale, grey, true},
        // A custom colour without alpha is transparent: no cel, its bytes kept.
        {BackgroundContent::custom, {9, 8, 7, 0}, ColorMode::rgba, {9, 8, 7, 0}, false},
        // Indexed: the nearest palette colour.
        {BackgroundContent::white, red, ColorMode::indexed, {250, 250, 240, 255}, true},
    };
    for (const Case& c : cases) {
        NewCanvasModel model;
        model.setColorMode(c.mode);
        // Without a palette an indexed model creates nothing, and the ASSERT below would stop the
        // test.
        if (c.mode == ColorMode::indexed) model.setSelectedPalette(twoColourPalette());
        model.setBackgroundContent(c.content);
        model.setCustomBackgroundColor(c.custom);
        const auto made = model.create();
        ASSERT_TRUE(made);
        const Artwork& a = made->artwork;
        EXPECT_EQ(
            a.backgroundColor, (std::vector<std::uint8_t> {c.expected.r, c.expected.g, c.expected.b, c.expected.a}));
        ASSERT_EQ(a.layers.size(), 1u);
        // One flag decides the name, the lock, the background mark and whether a cel exists; these
        // have to change together.
        EXPECT_EQ(a.layers[0].name, c.background ? "Background" : "Layer 1");
        EXPECT_EQ(a.layers[0].isLocked, c.background);
        EXPECT_EQ(a.layers[0].isBackground, c.background);
        const Trace* cel = a.frames[0].trace(a.layers[0].id);
        ASSERT_EQ(cel != nullptr, c.background);
        if (cel) {
            EXPECT_EQ(cel->image.width(), 64);
            // Two opposite corners and a point inside, to catch a fill that stops early.
            for (auto [x, y] : {std::pair(0, 0), std::pair(63, 63), std::pair(31, 40)})
                EXPECT_EQ(cel->image.pixel(x, y), c.expected.packed());
            EXPECT_EQ(cel->image.pixels().size(), 64u * 64u * 4u);
            // Four bytes per pixel with alpha last: 4 * 4095 + 3 is 16383, the final byte of the
            // 16384 in the buffer.
            EXPECT_EQ(cel->image.pixels()[4 * (64 * 63 + 63) + 3], c.expected.a);
        }
        if (c.mode == ColorMode::indexed) {
            ASSERT_EQ(a.palettes.size(), 1u);
            EXPECT_EQ(a.activePaletteIndex, 0);
        }
        // The next number is 2 even when the single layer is called Background and no Layer 1 was
        // made.
        EXPECT_EQ(a.nextLayerNumber, 2);
    }
}

TEST(NewCanvasCreate, IndexedWithoutAPaletteCannotCreate)
{
    NewCanvasModel model;
    model.setColorMode(ColorMode::indexed);
    EXPECT_FALSE(model.canCreate());
    // create() refuses by itself as well, so a caller that skips canCreate() gets no artwork
    // instead of one without a palette.
    EXPECT_FALSE(model.create());
    model.setSelectedPalette(twoColourPalette());
    EXPECT_TRUE(model.canCreate());
    // Leaving indexed clears the palette; coming back has none chosen.
    model.setColorMode(ColorMode::rgba);
    model.setColorMode(ColorMode::indexed);
    EXPECT_FALSE(model.state().selectedPalette);
    EXPECT_FALSE(model.canCreate());
}

TEST(NewCanvasCreate, FilledTilesPresetsAddTheCheckedTilesLayer)
{
    for (const bool white : {false, true}) {
        NewCanvasModel model;
        model.selectPreset(preset("Mini Sheet"));
        if (white) model.setBackgroundContent(BackgroundContent::white);
        const auto made = model.create();
        ASSERT_TRUE(made);
        const Artwork& a = made->artwork;
        std::vector<std::string> names;
        for (const auto& l : a.layers) names.push_back(l.name);
        if (white) {
            EXPECT_EQ(names, (std::vector<std::string> {"Background", "Tiles", "Layer 1"}));
            // The empty Layer 1 comes last and is the active one, so its index moves from 1 to 2
            // when a background is put in front.
            EXPECT_EQ(a.activeLayerIndex, 2);
        } else {
            EXPECT_EQ(names, (std::vector<std::string> {"Tiles", "Layer 1"}));
            EXPECT_EQ(a.activeLayerIndex, 1);
        }
        // Background and Tiles take no layer number; only Layer 1 counts.
        EXPECT_EQ(a.nextLayerNumber, 2);
        const ArtworkLayer& tiles = a.layers[white ? 1 : 0];
        EXPECT_TRUE(tiles.isLocked);
        EXPECT_FALSE(tiles.isBackground);
        const Trace* cel = a.frames[0].trace(tiles.id);
        ASSERT_NE(cel, nullptr);
        const std::uint32_t grey = PixelColor {127, 127, 127, 255}.packed();
        // A 16-pixel square is grey when x / 16 + y / 16 is odd: (16, 0) gives 1 and is grey, (16,
        // 16) gives 2 and stays empty, (63, 0) gives 3 and is grey.
        EXPECT_EQ(cel->image.pixel(0, 0), 0u);
        EXPECT_EQ(cel->image.pixel(16, 0), grey);
        EXPECT_EQ(cel->image.pixel(15, 15), 0u);
        EXPECT_EQ(cel->image.pixel(0, 16), grey);
        EXPECT_EQ(cel->image.pixel(16, 16), 0u);
        EXPECT_EQ(cel->image.pixel(63, 0), grey);
        // The layer for drawing starts without a cel even though the preset fills the one below
        // it.
        EXPECT_FALSE(a.frames[0].trace(a.layers.back().id));
    }
}

TEST(NewCanvasCreate, PatternBuffersMatchPixelByPixelWritesAtUnevenSizes)
{
    // Sizes that cut the last tiles short, in both directions.
    for (auto [w, h] : {std::pair(100, 70), std::pair(16, 200), std::pair(1, 1), std::pair(130, 64)}) {
        const PixelBuffer checks = tileCheckBuffer(w, h, 16, PixelColor {127, 127, 127, 255});
        // Four different channel values, so that swapped channels would show up in the comparison.
        const PixelBuffer solid = solidBuffer(w, h, PixelColor {1, 2, 3, 4});
        PixelBuffer expected(w, h), expectedSolid(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The rule written out pixel by pixel as the reference: (20, 5) gives 1 + 0 and is
                // painted, (20, 20) gives 1 + 1 and is left untouched.
                if ((x / 16 + y / 16) % 2) expected.writePixel(x, y, PixelColor {127, 127, 127, 255});
                expectedSolid.writePixel(x, y, PixelColor {1, 2, 3, 4});
            }
        EXPECT_EQ(std::vector<std::uint8_t>(checks.pixels().begin(), checks.pixels().end()),
            std::vector<std::uint8_t>(expected.pixels().begin(), expected.pixels().end()));
        EXPECT_EQ(std::vector<std::uint8_t>(solid.pixels().begin(), solid.pixels().end()),
            std::vector<std::uint8_t>(expectedSolid.pixels().begin(), expectedSolid.pixels().end()));
        for (std::size_t i = 0; i < checks.tileCount(); ++i) EXPECT_EQ(checks.tile(i), expected.tile(i)) << i;
    }
}

TEST(NewCanvasCreate, SidesAreClampedAndTheNameIsKeptAsTyped)
{
    struct Case {
        double clipboardWidth;
        int expected;
    };
    // Clipboard sizes are cut, not rounded: 33.9 becomes 33, whereas a typed 12.5 becomes 13.
    for (const Case& c : {Case {0, 1}, Case {5000, 4096}, Case {33.9, 33}}) {
        NewCanvasModel model;
        // This only tells the model what the clipboard holds; the size fields take it over in the
        // next call, so the order matters.
        model.setClipboardImageSize(std::pair(c.clipboardWidth, 10.0));
        model.useClipboardSize();
        EXPECT_EQ(model.create()->artwork.width, c.expected);
        EXPECT_EQ(model.create()->artwork.height, 10);
    }
    NewCanvasModel model;
    // Spaces are not trimmed. Only an empty text means that the artwork has no name.
    model.setArtworkName("   ");
    EXPECT_EQ(model.create()->name, std::optional<std::string>("   "));
    model.setArtworkName("");
    EXPECT_EQ(model.create()->name, std::nullopt);
}

TEST(NewCanvasPresets, ChoosingAPresetSetsTheSizeAndTypingAnotherClearsIt)
{
    NewCanvasModel model;
    model.selectPreset(preset("Game Boy"));
    EXPECT_EQ(model.state().width, 160);
    EXPECT_EQ(model.state().height, 144);
    EXPECT_EQ(model.editText(Dimension::width), "160");
    // Browsing another category must not drop the preset already chosen.
    model.selectCategory(PresetCategory::standard);
    EXPECT_EQ(model.state().selectedPreset, preset("Game Boy").id);

    model.selectPreset(preset("Mini Sheet"));
    EXPECT_TRUE(model.selectedPresetFillsTiles());
    // Retyping the preset's own size keeps it; another size clears it.
    model.typeText(Dimension::width, "64");
    EXPECT_TRUE(model.state().selectedPreset);
    model.typeText(Dimension::width, "65");
    EXPECT_FALSE(model.state().selectedPreset);
    // Without the preset its tile filling is gone too: just Layer 1, where the preset would have
    // added a Tiles layer.
    EXPECT_EQ(model.create()->artwork.layers.size(), 1u);

    // A drag leaves the preset highlighted.
    model.selectPreset(preset("Mini Sheet"));
    model.beginScrub(Dimension::width);
    // 20 points are 10 pixels, so the width goes from 64 to 74.
    model.scrub(Dimension::width, 20, 0);
    EXPECT_EQ(model.state().width, 74);
    EXPECT_TRUE(model.state().selectedPreset);

    // Starting sizes apply once, and only both together.
    NewCanvasModel started;
    started.selectPreset(preset("NES"));
    // The height is missing, so the 300 is ignored as well and the preset's 256 stays.
    started.applyInitialDimensions(300, std::nullopt);
    EXPECT_EQ(started.state().width, 256);
    EXPECT_TRUE(started.state().selectedPreset);
    NewCanvasModel sized;
    sized.applyInitialDimensions(9000, 20);
    sized.applyInitialDimensions(5, 5);
    EXPECT_EQ(sized.state().width, 4096);
    EXPECT_EQ(sized.state().height, 20);
}

TEST(NewCanvasDimensions, CommitsEvaluateRoundAndClamp)
{
    struct Case {
        const char* text;
        int expected;
    };
    // Here 40 means that the text was refused and the previous size kept, as for words, empty text
    // and results that are not finite. The 25-digit number is finite, so it is limited to 4096
    // instead, and -12.5 is raised to 1.
    const Case cases[] = {
        {"2*32", 64},
        {"(10+6)/2", 8},
        {"12.5", 13},
        {"12.4", 12},
        {"-12.5", 1},
        {"0", 1},
        {"5000", 4096},
        {"abc", 40},
        {"", 40},
        {"1/0", 40},
        {"-1/0", 40},
        {"0/0", 40},
        {"2^2000", 40},
        {"1234567890123456789012345", 4096},
        {" 7 ", 7},
    };
    for (const Case& c : cases) {
        NewCanvasModel model;
        // 40 differs from the default 64, so keeping the last size can be told apart from going
        // back to the default.
        model.typeText(Dimension::width, "40");
        model.commitText(Dimension::width);
        model.typeText(Dimension::width, c.text);
        model.commitText(Dimension::width);
        EXPECT_EQ(model.state().width, c.expected) << c.text;
        // A commit also rewrites the field: after "abc" it reads 40 again.
        EXPECT_EQ(model.editText(Dimension::width), std::to_string(c.expected)) << c.text;
    }
}

// What the sheet's size fields say under them once a text is committed.
TEST(NewCanvasDimensions, CommittedSizesSayTheirLimitOrThatTheyAreNoNumber)
{
    // An empty text is put back silently, without a note. "2*32" is worked out on commit to 64,
    // which is in range, so it has none either.
    const std::pair<const char*, const char*> cases[] = {
        {"1e9", "Not a number"},
        {"100000", "At most 4096"},
        {"0", "At least 1"},
        {"-5", "At least 1"},
        {"2*32", ""},
        {"", ""},
        {"1/0", "Not a number"},
    };
    for (const auto& [text, note] : cases) {
        NewCanvasModel model;
        model.typeText(Dimension::width, text);
        model.commitText(Dimension::width);
        EXPECT_EQ(model.note(Dimension::width), note) << text;
        // The focus leaving after Return commits again: the note stays.
        model.commitText(Dimension::width);
        // The first commit already replaced "100000" with 4096, which is a valid size by itself;
        // committing that must not wipe the note explaining the change.
        EXPECT_EQ(model.note(Dimension::width), note) << text;
        // Notes are kept per side, so the height shows nothing.
        EXPECT_EQ(model.note(Dimension::height), "") << text;
    }
    // "1e9" is refused whole while it is typed, not read as 19.
    NewCanvasModel model;
    model.typeText(Dimension::width, "1e9");
    EXPECT_EQ(model.state().width, 64);
    EXPECT_EQ(model.note(Dimension::width), "Not a number");
    // A preset ends the note.
    model.selectPreset(preset("NES"));
    EXPECT_EQ(model.note(Dimension::width), "");
}

// Typing "100000" never leaves the prefix "1000" in use: the value is held
// to the range at once and the note says so.
TEST(NewCanvasDimensions, TypingAppliesPlainIntegersHeldToTheRange)
{
    NewCanvasModel model;
    std::vector<int> seen;
    // Each text stands for the field after one more keystroke, and the value must follow without
    // waiting for a commit.
    for (const char* text : {"5", "50", "500", "5000"}) {
        model.typeText(Dimension::height, text);
        seen.push_back(model.state().height);
    }
    EXPECT_EQ(seen, (std::vector<int> {5, 50, 500, 4096}));
    EXPECT_EQ(model.note(Dimension::height), "At most 4096");
    // While typing, only the value is limited; the text stays as typed so that editing can go on.
    // The commit below applies the same 4096.
    EXPECT_EQ(model.editText(Dimension::height), "5000");
    model.commitText(Dimension::height);
    EXPECT_EQ(model.state().height, 4096);
    // An expression is not a plain integer and waits for the commit, so the height does not become
    // 16 yet.
    model.typeText(Dimension::height, "2*8");
    EXPECT_EQ(model.state().height, 4096);
    EXPECT_EQ(parsePlainInteger("+12"), 12);
    // A number too large for 64 bits gives nothing instead of wrapping around, while the lowest
    // 64-bit value still parses.
    EXPECT_EQ(parsePlainInteger("99999999999999999999"), std::nullopt);
    EXPECT_EQ(parsePlainInteger("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(parsePlainInteger("1.0"), std::nullopt);
}

TEST(NewCanvasDimensions, TheAspectLockLinksTheOtherSideWithinTheRange)
{
    NewCanvasModel model;
    model.typeText(Dimension::height, "32");
    model.toggleAspectLock();
    EXPECT_DOUBLE_EQ(model.state().lastAspectRatio, 2.0);
    // The ratio 2 gives 100 / 2 = 50, and the text of the linked field is updated with its value.
    model.typeText(Dimension::width, "100");
    EXPECT_EQ(model.state().height, 50);
    EXPECT_EQ(model.editText(Dimension::height), "50");
    model.typeText(Dimension::height, "3");
    EXPECT_EQ(model.state().width, 6);
    // 1 / 2 is 0.5, but a side cannot fall below 1.
    model.typeText(Dimension::width, "1");
    EXPECT_EQ(model.state().height, 1);

    // 32 x 64 (ratio 0.5): width 4096 would ask for a height of 8192; the
    // height stops at 4096 and the width follows it back to 2048.
    NewCanvasModel tall;
    tall.typeText(Dimension::width, "32");
    tall.toggleAspectLock();
    tall.typeText(Dimension::width, "4096");
    EXPECT_EQ(tall.state().height, 4096);
    EXPECT_EQ(tall.state().width, 2048);
    // The field being typed in is rewritten here, because the link changed its value; compare the
    // unlocked "5000" above, which stays as typed.
    EXPECT_EQ(tall.editText(Dimension::width), "2048");
    const auto made = tall.create();
    EXPECT_EQ(made->artwork.width, 2048);
    EXPECT_EQ(made->artwork.height, 4096);
    // A drag follows the same link.
    tall.beginScrub(Dimension::height);
    // -4 points are -2 pixels, so the height is 4094 and the width 4094 * 0.5 = 2047.
    tall.scrub(Dimension::height, -4, 0);
    EXPECT_EQ(tall.state().height, 4094);
    EXPECT_EQ(tall.state().width, 2047);

    // Preset choices keep the ratio stored when the lock went on.
    model.selectPreset(preset("Genesis"));
    EXPECT_DOUBLE_EQ(model.state().lastAspectRatio, 2.0);
    // Off and on again stores the ratio of the current size, now 320 x 224.
    model.toggleAspectLock();
    model.toggleAspectLock();
    EXPECT_DOUBLE_EQ(model.state().lastAspectRatio, 320.0 / 224.0);
}

TEST(NewCanvasDimensions, ScrubbingStepsOnePixelPerTwoPoints)
{
    // Half pixels are cut toward zero: 21 points are 10.5 and add 10, -3 points are -1.5 and take
    // off 1. Vertical movement does not count, and 1e12 has to be limited to 4096 without
    // overflowing.
    struct Case {
        double dx, dy;
        int expected;
    };
    for (const Case& c :
        {Case {21, 0, 74}, Case {-3, 0, 63}, Case {0, 40, 64}, Case {-1000, 0, 1}, Case {1e12, 0, 4096}}) {
        NewCanvasModel model;
        model.beginScrub(Dimension::width);
        // An earlier move of the same drag. Offsets count from beginScrub and do not add up: 1 +
        // 21 points would give 75 in the first case, not 74.
        model.scrub(Dimension::width, 1, 0);
        model.scrub(Dimension::width, c.dx, c.dy);
        EXPECT_EQ(model.state().width, c.expected) << c.dx;
        EXPECT_EQ(model.editText(Dimension::width), std::to_string(c.expected));
    }
}

TEST(NewCanvasDimensions, ReadoutsNameThePixelsAndTheReducedRatio)
{
    EXPECT_EQ(pixelCountText(64, 64), "4096 pixels");
    EXPECT_EQ(aspectRatioText(64, 64), "Square");
    EXPECT_EQ(pixelCountText(32, 18), "576 pixels");
    // Both sides are divided by their greatest common divisor, here 2.
    EXPECT_EQ(aspectRatioText(32, 18), "16:9 ratio");
    EXPECT_EQ(aspectRatioText(7, 5), "7:5 ratio");
    EXPECT_EQ(pixelCountText(4096, 4096), "16777216 pixels");
}

TEST(NewCanvasPreview, TheFitScaleStepsAndReadsOut)
{
    struct Case {
        double availableWidth, availableHeight;
        int width, height;
        int percent;
    };
    // The tighter side decides: 400 / 64 is 6.25 against 400 / 32 = 12.5, and 6.25 steps down to
    // 4. A 1 x 1 canvas would allow 2000 times but stops at 64, and 396 / 4096, about 0.097, reads
    // 10 %.
    const Case cases[] = {
        {400, 400, 64, 32, 400},
        {2000, 2000, 1, 1, 6400},
        {396, 496, 4096, 4096, 10},
        {409.6, 409.6, 4096, 4096, 10},
        {100, 100, 400, 400, 25},
    };
    for (const Case& c : cases) {
        const double scale = previewFitScale(c.availableWidth, c.availableHeight, c.width, c.height);
        EXPECT_EQ(previewMagnificationPercent(scale), c.percent) << c.width;
    }
    EXPECT_EQ(previewMagnificationText(4), "400% magnification");
    EXPECT_EQ(previewSizeText(64, 32), "64 \u00D7 32 px");
    // Labels sit at the quarters, cut to whole pixels: 2.5 becomes 2 and 7.5 becomes 7.
    EXPECT_EQ(previewRulerLabels(10), (std::array<int, 5> {0, 2, 5, 7, 10}));
    EXPECT_EQ(previewTileCounts(40, 24), std::pair(2, 1));
    // A canvas of 10 x 10 still counts one tile in each direction instead of none.
    EXPECT_EQ(previewTileCounts(10, 10), std::pair(1, 1));
}

} // namespace
} // namespace ferno
