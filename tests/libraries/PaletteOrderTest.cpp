// Sorting, moving swatches, the document palette of artwork colours and
// palette import of the palette library.

#include "PaletteManagerFixture.h"

#include "platform/image/PngCodec.h"
#include "platform/image/RgbaImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>

using namespace ferno;
using namespace ferno::librarytest;

namespace {

constexpr PixelColor A {200, 0, 0, 255}, B {0, 200, 0, 255}, C {0, 0, 200, 255}, D {90, 90, 0, 255}, E {0, 90, 90, 255};

PixelColor rgb(int r, int g, int b)
{
    return PixelColor {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 255};
}

// One frame; each layer's cel is one row of the given pixels.
Artwork artworkOf(const std::vector<std::vector<PixelColor>>& rows)
{
    Artwork art = Artwork::make(8, 1);
    art.layers.clear();
    for (const auto& row : rows) {
        ArtworkLayer layer = ArtworkLayer::make("Layer", 8, 1);
        Trace cel;
        cel.image = PixelBuffer(8, 1);
        for (std::size_t x = 0; x < row.size(); ++x) cel.image.writePixel(int(x), 0, row[x]);
        art.frames[0].traces.emplace(layer.id, cel);
        art.layers.push_back(layer);
    }
    return art;
}

std::vector<PixelColor> colorsOf(const Library& lib)
{
    return lib.manager->palettes()[std::size_t(lib.manager->activePaletteIndex())].colors;
}

} // namespace

// ---- Sorting ---------------------------------------------------------------

TEST(PaletteSorting, EachOrderSortsStablyWithEmptySlotsLastAndNamesAndFlagsTravelling)
{
    struct Case {
        PaletteSortOrder order;
        std::vector<PixelColor> colors;
        std::vector<PixelColor> expected;
    };
    const PixelColor half {5, 100, 0, 128};
    const std::vector<Case> cases {
        {PaletteSortOrder::red, {rgb(10, 0, 0), rgb(5, 200, 0), rgb(5, 100, 0)},
            {rgb(5, 100, 0), rgb(5, 200, 0), rgb(10, 0, 0)}},
        // Alpha is never compared: equal RGB keeps its order.
        {PaletteSortOrder::red, {rgb(5, 100, 0), half, rgb(1, 1, 1)}, {rgb(1, 1, 1), rgb(5, 100, 0), half}},
        {PaletteSortOrder::green, {rgb(0, 9, 5), slot, rgb(9, 1, 0), slot, rgb(3, 1, 0)},
            {rgb(3, 1, 0), rgb(9, 1, 0), rgb(0, 9, 5), slot, slot}},
        {PaletteSortOrder::blue, {rgb(0, 0, 9), rgb(5, 0, 1), rgb(1, 0, 1)},
            {rgb(1, 0, 1), rgb(5, 0, 1), rgb(0, 0, 9)}},
        // A grey goes after every chromatic colour; red (step 0) before green (step 2).
        {PaletteSortOrder::hue, {rgb(128, 128, 128), rgb(0, 255, 0), slot, rgb(255, 0, 0)},
            {rgb(255, 0, 0), rgb(0, 255, 0), rgb(128, 128, 128), slot}},
        {PaletteSortOrder::value, {rgb(255, 255, 255), slot, rgb(0, 0, 0), rgb(0, 0, 255)},
            {rgb(0, 0, 0), rgb(0, 0, 255), rgb(255, 255, 255), slot}},
        {PaletteSortOrder::saturation, {rgb(255, 0, 0), rgb(128, 128, 128), rgb(10, 10, 10)},
            {rgb(10, 10, 10), rgb(128, 128, 128), rgb(255, 0, 0)}},
    };
    for (const Case& c : cases) {
        Library lib;
        Palette p("Sorted", c.colors);
        p.colorNames[0] = "First";
        p.isCustomColor.assign(c.colors.size(), false);
        p.isCustomColor[0] = true;
        p.ramps.push_back(ColorRamp {Uuid::random(), "R", {0, 1}});
        lib->addPalette(p);
        lib->sortActivePalette(c.order);
        const Palette& sorted = lib.active();
        EXPECT_EQ(sorted.colors, c.expected) << title(c.order);
        const auto at = int(std::ranges::find(c.expected, c.colors[0]) - c.expected.begin());
        EXPECT_EQ(sorted.colorNames, (std::map<int, std::string> {{at, "First"}})) << title(c.order);
        EXPECT_TRUE(sorted.isCustomColor[std::size_t(at)]) << title(c.order);
        EXPECT_EQ(sorted.ramps, p.ramps) << "ramp indices keep their numbers";
        EXPECT_EQ(sorted.originalColors, c.colors) << "the first sort keeps the order before it";
        EXPECT_EQ(lib.steps(), std::vector<std::string> {paletteSortStepName(c.order)});
        lib.history.undo();
        EXPECT_EQ(lib.active(), p);
    }
    EXPECT_EQ(paletteSortStepName(PaletteSortOrder::value), "Sort by Value");
    EXPECT_EQ(paletteSortOrder("Saturation"), PaletteSortOrder::saturation);
    EXPECT_EQ(paletteSortOrder("saturation"), std::nullopt);
}

TEST(PaletteSorting, SaturationOnAnIntransitiveChainEndsInThePermutationEveryTime)
{
    // Hues two degrees apart in a chain: each neighbour compares by lightness,
    // the ends by hue, so the ordering is not a strict weak ordering.
    std::vector<PixelColor> colors;
    for (int k = 0; k < 40; ++k) {
        colors.push_back(hslToRGB(255, double((k * 7) % 40) * 2.0, 0.9, 0.2 + 0.015 * ((k * 13) % 40)));
    }
    std::vector<PixelColor> first;
    for (int run = 0; run < 2; ++run) {
        Library lib;
        lib.user("Chain", colors);
        lib->sortActivePalette(PaletteSortOrder::saturation);
        std::vector<PixelColor> got = colorsOf(lib);
        if (run == 0) first = got;
        EXPECT_EQ(got, first);
        auto a = got, b = colors;
        const auto key = [](PixelColor c) { return c.packed(); };
        std::ranges::sort(a, {}, key);
        std::ranges::sort(b, {}, key);
        EXPECT_EQ(a, b) << "a permutation of the swatches";
    }
}

TEST(PaletteSorting, IndexGoesBackToTheReferenceOrder)
{
    Library lib;
    lib.user("Plain", {C, A, B});
    // Without a reference order nothing happens.
    Palette none("None", {A, B});
    none.originalColors.reset();
    lib->addPalette(none);
    lib->sortActivePalette(PaletteSortOrder::index);
    EXPECT_TRUE(lib.steps().empty());
    lib->sortActivePalette(PaletteSortOrder::red);
    lib->sortActivePalette(PaletteSortOrder::blue);
    EXPECT_EQ(lib.active().originalColors, (std::vector {A, B})) << "set by the first sort, kept by the second";
    EXPECT_EQ(colorsOf(lib), (std::vector {B, A}));
    lib->sortActivePalette(PaletteSortOrder::index);
    EXPECT_EQ(colorsOf(lib), (std::vector {A, B}));

    // Same length, no empty slot: the original whole, names and flags dropped.
    lib->selectPalette(6);
    lib->sortActivePalette(PaletteSortOrder::red);
    lib->sortActivePalette(PaletteSortOrder::index);
    EXPECT_EQ(colorsOf(lib), (std::vector {C, A, B}));

    // With a swatch added and an empty slot: back by rank, newcomers after, slots last.
    Palette grown("Grown", {C, A, B});
    grown.colors = {slot, D, B, A, C};
    grown.isCustomColor = {true, true, false, false, false};
    grown.colorNames[3] = "Red";
    lib->addPalette(grown);
    lib->sortActivePalette(PaletteSortOrder::index);
    EXPECT_EQ(colorsOf(lib), (std::vector {C, A, B, D, slot}));
    EXPECT_EQ(lib.active().colorNames, (std::map<int, std::string> {{1, "Red"}}));
    EXPECT_EQ(lib.active().isCustomColor, (std::vector {false, false, false, true, true}));

    // Custom changes nothing and records nothing.
    const auto before = lib.steps().size();
    lib->sortActivePalette(PaletteSortOrder::custom);
    EXPECT_EQ(lib.steps().size(), before);
}

TEST(PaletteSorting, BuiltInsSortInPlaceLockedUserPalettesNotAndTheSlotShowsItsOrder)
{
    Library lib;
    const Palette builtIn = lib->palettes()[1];
    lib->selectPalette(1);
    lib->sortActivePalette(PaletteSortOrder::value);
    EXPECT_EQ(lib->palettes().size(), 6u) << "no custom copy";
    EXPECT_TRUE(lib.active().isLocked);
    EXPECT_EQ(lib->builtInOrders().at(builtIn.name), lib.active().colors);
    EXPECT_TRUE(fileNames(lib.folder).empty());
    // Index gives the built-in colours back and stores that order.
    lib->sortActivePalette(PaletteSortOrder::index);
    EXPECT_EQ(lib.active().colors, builtIn.colors);
    EXPECT_EQ(lib.active().originalColors, builtIn.colors);
    // As a file keeps it: the reference order survives a save and reopen.
    EXPECT_EQ(JsonCodec<Palette>::read(JsonCodec<Palette>::write(lib.active()), "palette"), lib.active());
    EXPECT_EQ(lib->builtInOrders().at(builtIn.name), builtIn.colors);

    Palette locked("Mine", {C, B, A}, true);
    lib->addPalette(locked);
    lib->sortActivePalette(PaletteSortOrder::red);
    EXPECT_EQ(lib.active(), locked);
    EXPECT_EQ(lib.steps().size(), 2u);

    // The document palette: what the grid shows follows; undo takes both back.
    lib->setArtworkColorsPalette({C, A, B});
    lib->insertPalette(*lib->documentPalette(), 0);
    lib->selectPalette(0);
    lib->sortActivePalette(PaletteSortOrder::red);
    EXPECT_EQ(lib->documentPalette()->colors, (std::vector {C, B, A}));
    EXPECT_EQ(lib->palettes()[0].colors, (std::vector {C, B, A}));
    lib.history.undo();
    EXPECT_EQ(lib->documentPalette()->colors, (std::vector {C, A, B}));
    EXPECT_EQ(lib->palettes()[0].colors, (std::vector {C, A, B}));
}

TEST(PaletteSorting, RatioCountsTheActiveFramesVisiblePixels)
{
    const PixelColor clear {0, 200, 0, 0};
    Artwork art = artworkOf({{A, A, B, clear, clear}, {C, C, C}, {B, B, B, B}});
    // The third layer is hidden; the second sits in a hidden group, which Ratio does not consult.
    art.layers[2].isVisible = false;
    ArtworkLayer group = ArtworkLayer::make("Group", 8, 1);
    group.isGroup = true;
    group.isVisible = false;
    art.layers[1].parentGroupId = group.id;
    art.layers.push_back(group);
    // Another frame's pixels do not count.
    art.frames.emplace_back();
    Trace other;
    other.image = PixelBuffer::filled(8, 1, B.packed());
    art.frames[1].traces.emplace(art.layers[0].id, other);

    Palette p("Counted", {B, slot, A, C, D, B});
    const auto counts = PaletteManager::swatchUsageCounts(p, art);
    // B stands twice: only its later index gets the count; alpha 0 is skipped.
    EXPECT_EQ(counts, (std::map<int, int> {{2, 2}, {3, 3}, {5, 1}}));

    Library lib;
    lib->addPalette(p);
    lib->sortActivePalette(PaletteSortOrder::ratio); // the menu bar: no artwork
    EXPECT_TRUE(lib.steps().empty());
    lib->sortActivePalette(PaletteSortOrder::ratio, &art);
    EXPECT_EQ(colorsOf(lib), (std::vector {C, A, B, B, D, slot}));

    // An active frame outside the list counts nothing: only the slots move.
    art.activeFrameIndex = 7;
    EXPECT_TRUE(PaletteManager::swatchUsageCounts(p, art).empty());
}

// ---- Moving swatches ----------------------------------------------------------

TEST(PaletteMoves, OneSwatchMovesWithItsNameAndTheMapGoesToTheDocument)
{
    struct Case {
        int from, to;
        std::vector<PixelColor> expected;
        std::vector<int> map;
    };
    for (const Case& c : std::vector<Case> {{0, 3, {B, C, A, D}, {2, 0, 1, 3}}, {3, 0, {D, A, B, C}, {1, 2, 3, 0}},
             {1, 4, {A, C, D, B}, {0, 3, 1, 2}}}) {
        Library lib;
        Palette p("Moves", {A, B, C, D});
        p.colorNames = {{c.from, "Moved"}, {2, "Third"}};
        p.ramps.push_back(ColorRamp {Uuid::random(), "R", {0, 1, 2, 3, 9}});
        lib->addPalette(p);
        lib->moveSwatch(c.from, c.to);
        EXPECT_EQ(colorsOf(lib), c.expected);
        ASSERT_EQ(lib.remaps, std::vector<std::vector<int>> {c.map});
        const auto& names = lib.active().colorNames;
        EXPECT_EQ(names.at(c.map[std::size_t(c.from)]), "Moved");
        EXPECT_EQ(names.at(c.map[2]), "Third");
        // Ramps name the same swatches as before; a stale index stays.
        const auto& ramp = lib.active().ramps[0].indices;
        EXPECT_EQ(ramp, (std::vector {c.map[0], c.map[1], c.map[2], c.map[3], 9}));
        EXPECT_EQ(lib.steps(), std::vector<std::string> {"Move Swatch"});
        lib.history.undo();
        EXPECT_EQ(lib.active(), p);
        EXPECT_EQ(lib.remaps.back(), PaletteManager::inverseIndexRemap(c.map));
    }

    // No move, no step, no map: the same place, the place after, past the end,
    // and two equal colours whose flags swap.
    Library lib;
    lib.user("Still", {A, B, C, D});
    for (auto [from, to] : {std::pair {1, 1}, {1, 2}, {0, 5}, {-1, 2}}) lib->moveSwatch(from, to);
    Palette twins("Twins", {A, A});
    twins.isCustomColor = {true, false};
    lib->addPalette(twins);
    lib->moveSwatch(0, 2);
    EXPECT_EQ(lib.active().isCustomColor, (std::vector {false, true}));
    EXPECT_TRUE(lib.steps().empty());
    EXPECT_TRUE(lib.remaps.empty());
}

TEST(PaletteMoves, ABlockMovesTogetherAndIsRecordedEvenInPlace)
{
    Library lib;
    Palette p("Block", {A, B, C, D, E});
    p.isCustomColor = {false, true, false, false, false};
    p.colorNames = {{2, "C"}};
    lib->addPalette(p);
    lib->moveSwatches({1, 2}, 4);
    EXPECT_EQ(colorsOf(lib), (std::vector {A, D, B, C, E}));
    EXPECT_EQ(lib.remaps.back(), (std::vector {0, 2, 3, 1, 4}));
    EXPECT_EQ(lib.active().isCustomColor, (std::vector {false, false, true, false, false}));
    EXPECT_EQ(lib.active().colorNames, (std::map<int, std::string> {{3, "C"}}));
    lib.history.undo();
    EXPECT_EQ(lib.remaps.back(), (std::vector {0, 3, 1, 2, 4}));
    EXPECT_EQ(lib.active(), p);
    lib.history.redo();
    EXPECT_EQ(lib.remaps.back(), (std::vector {0, 2, 3, 1, 4}));

    lib->moveSwatches({0}, 2);
    lib->moveSwatches({0, 1}, 0);
    lib->moveSwatches({}, 3);
    EXPECT_EQ(lib.steps(), (std::vector<std::string> {"Move Swatches", "Move Swatch", "Move Swatches"}));
}

TEST(PaletteMoves, ToASlotFillsUpTrimsTheTailAndRenumbersRampsAndSelection)
{
    Library lib;
    Palette p("Slots", {A, B, C});
    p.ramps.push_back(ColorRamp {Uuid::random(), "R", {0, 2, 7}});
    lib->addPalette(p);
    lib->selectedColorIndex.set(0);
    lib->moveSwatchesToSlot({0}, 6);
    EXPECT_EQ(colorsOf(lib), (std::vector {B, C, slot, slot, slot, A}));
    EXPECT_EQ(lib.active().isCustomColor, (std::vector {false, false, true, true, true, false}));
    EXPECT_EQ(lib.remaps.back(), (std::vector {5, 0, 1}));
    EXPECT_EQ(lib.active().ramps[0].indices, (std::vector {5, 1, 7}));
    EXPECT_EQ(lib->selectedIndices(), (std::set {5}));
    EXPECT_EQ(lib->selectedColorIndex(), 5);
    EXPECT_EQ(lib.structureChanges, 1);
    EXPECT_EQ(lib.steps(), std::vector<std::string> {"Move Swatch"});
    lib.history.undo();
    EXPECT_EQ(lib.active(), p);
    EXPECT_EQ(lib.remaps.back(), (std::vector {1, 2, 2, 3, 4, 0}));
    EXPECT_EQ(lib->selectedIndices(), (std::set {5})) << "undo leaves the selection where the move put it";

    // Trailing empty slots behind the block go; the map sends them to the last entry.
    lib.user("Trim", {A, B, C, slot, slot});
    lib->moveSwatchesToSlot({0, 1}, 2);
    EXPECT_EQ(colorsOf(lib), (std::vector {A, B, C}));
    EXPECT_EQ(lib.remaps.back(), (std::vector {0, 1, 2, 2, 2}));
    EXPECT_EQ(lib.steps().back(), "Move 2 Swatches");

    // A full palette gets no fillers: the block goes to the end.
    lib.user("Full", greys(256));
    lib->moveSwatchesToSlot({0}, 300);
    EXPECT_EQ(colorsOf(lib).size(), 256u);
    EXPECT_EQ(colorsOf(lib).back(), grey(0));

    // Only out-of-range indices, or a locked palette of the user's: nothing.
    const auto steps = lib.steps().size();
    lib->moveSwatchesToSlot({-1, 999}, 0);
    lib->addPalette(Palette("Locked", {A, B}, true));
    lib->moveSwatchesToSlot({0}, 2);
    EXPECT_EQ(lib.steps().size(), steps);
}

TEST(PaletteMoves, ToASlotOnABuiltInWorksOnACustomCopy)
{
    Library lib;
    const Palette builtIn = lib->palettes()[0];
    lib->selectPalette(0);
    lib->moveSwatchesToSlot({0}, 2);
    EXPECT_EQ(lib->palettes()[0], builtIn);
    EXPECT_EQ(lib.active().name, builtIn.name + " (Custom)");
    EXPECT_EQ(lib.active().colors[1], builtIn.colors[0]);
}

// ---- A step the history cannot store ---------------------------------------------

// Memory runs out while the history judges the step of a sort or a move (the
// pictures of a document read back from its file are read only then): the
// palette, its file and the document's renumbering of its indices go back as
// they were, and no step is left.
TEST(PaletteEditsShortOfMemory, AnEditWhoseStepCannotBeStoredIsTakenBackWhole)
{
    struct Case {
        const char* name;
        void (*edit)(PaletteManager&);
    };
    const std::vector<int> indices {0, 1, 2, 3};
    const std::vector<Case> cases {
        {"Sort by Red", [](PaletteManager& m) { m.sortActivePalette(PaletteSortOrder::red); }},
        {"Move Swatch", [](PaletteManager& m) { m.moveSwatch(0, 3); }},
        {"Move Swatches",
            [](PaletteManager& m) {
                m.moveSwatches({0, 1}, 4);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Library lib;
        const Palette p("Edited", {C, A, D, B});
        lib->addPalette(p);
        // The document's cels, renumbered in the edit's step as the window's
        // palette sync renumbers them (an undo or redo gives them back with
        // the step's share).
        std::vector<int> document = indices;
        lib->onIndicesRemapped = [&](const std::vector<int>& map) {
            std::vector<int> after = document;
            for (int& k : after) k = map[std::size_t(k)];
            if (lib->joinEditStep(
                    [&document, before = document] { document = before; }, [&document, after] { document = after; }))
                document = after;
        };
        const Artwork art = Artwork::make(4, 4);
        lib.history.followDocument([art] { return art; });
        lib.history.setStepAdmission([](const Artwork&) -> bool { throw std::bad_alloc(); });

        EXPECT_THROW(c.edit(*lib), std::bad_alloc);
        EXPECT_EQ(lib.active(), p);
        EXPECT_EQ(document, indices);
        EXPECT_TRUE(lib.steps().empty());
        const auto reread = lib.make();
        const auto& list = reread->palettes();
        const auto file = std::ranges::find(list, p.id, &Palette::id);
        ASSERT_NE(file, list.end());
        EXPECT_EQ(file->colors, p.colors);

        // With memory the same edit is one step, undone whole.
        lib.history.setStepAdmission(nullptr);
        c.edit(*lib);
        EXPECT_NE(colorsOf(lib), p.colors);
        EXPECT_NE(document, indices);
        EXPECT_EQ(lib.steps().size(), 1u);
        lib.history.undo();
        EXPECT_EQ(lib.active(), p);
        EXPECT_EQ(document, indices);
    }
}

// ---- The document palette of artwork colours -----------------------------------

TEST(ArtworkColorsPalette, ARebuildKeepsTheOrderOfColoursStillUsed)
{
    Library lib;
    lib->setArtworkColorsPalette({});
    EXPECT_FALSE(lib->documentPalette()) << "no colours, no palette yet";
    lib->setArtworkColorsPalette({A, B, C});
    lib->insertPalette(*lib->documentPalette(), 0);
    Palette withRamp = lib->palettes()[0];
    withRamp.ramps.push_back(ColorRamp {Uuid::random(), "R", {2, 0}});
    lib->setDocumentPalette(withRamp);

    int refreshes = 0;
    lib->documentPalette.changed.connect([&] { ++refreshes; });
    lib->setArtworkColorsPalette({C, D, A});
    const Palette& doc = *lib->documentPalette();
    EXPECT_EQ(doc.colors, (std::vector {A, C, D}));
    EXPECT_EQ(doc.id, PaletteManager::documentPaletteID);
    EXPECT_EQ(doc.name, "Artwork Colors");
    EXPECT_TRUE(doc.isLocked);
    EXPECT_TRUE(doc.colorNames.empty());
    EXPECT_EQ(doc.ramps, withRamp.ramps) << "ramps stay, indices unchanged";
    EXPECT_EQ(lib->palettes()[0], doc) << "the slot entry follows";
    EXPECT_EQ(refreshes, 1);

    // The same colours in another order change nothing.
    lib->setArtworkColorsPalette({D, C, A});
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(lib.steps().empty());

    // Saving adds an unlocked copy of the colours only, each time.
    lib->saveArtworkColorsPalette();
    lib->saveArtworkColorsPalette();
    const auto& list = lib->palettes();
    ASSERT_EQ(list.size(), 9u);
    for (const Palette* saved : {&list[7], &list[8]}) {
        EXPECT_EQ(saved->name, "Artwork Colors");
        EXPECT_EQ(saved->colors, doc.colors);
        EXPECT_FALSE(saved->isLocked);
        EXPECT_TRUE(saved->ramps.empty());
        EXPECT_NE(saved->id, PaletteManager::documentPaletteID);
    }
    EXPECT_NE(list[7].id, list[8].id);
    EXPECT_EQ(lib->activePaletteIndex(), 8);

    // An artwork without colours empties it.
    lib->setArtworkColorsPalette({});
    EXPECT_TRUE(lib->documentPalette()->colors.empty());
}

// ---- Import and palette gradients -------------------------------------------------

TEST(PaletteImport, PaletteTextFilesAndPictures)
{
    Library lib;
    writeBytes(lib.folder.parent_path() / "named.gpl", "GIMP Palette\n#\n  1   2   3\tone\n4 5 6\n");
    EXPECT_TRUE(lib->importPaletteFile(lib.folder.parent_path() / "named.gpl"));
    EXPECT_EQ(lib.active().name, "Imported Palette");
    EXPECT_EQ(colorsOf(lib), (std::vector {rgb(1, 2, 3), rgb(4, 5, 6)}));
    writeBytes(lib.folder.parent_path() / "empty.gpl", "GIMP Palette\nName: Nothing\n#\n");
    const auto count = lib->palettes().size();
    EXPECT_FALSE(lib->importPaletteFile(lib.folder.parent_path() / "empty.gpl"));
    EXPECT_FALSE(lib->importPaletteFile(lib.folder.parent_path() / "missing.gpl"));

    // 300 distinct colours: the first 256 in reading order, from the top row.
    RgbaImage big(20, 15);
    for (int k = 0; k < 300; ++k) {
        std::uint8_t* px = big.pixel(k % 20, k / 20);
        px[0] = std::uint8_t(k % 256), px[1] = std::uint8_t(k / 256), px[2] = 7, px[3] = 255;
    }
    const auto sunset = lib.folder.parent_path() / "Sunset.png";
    writeBytes(sunset, encodePng(big.pixels, big.width, big.height));
    EXPECT_TRUE(lib->importPaletteFromImage(sunset));
    EXPECT_EQ(lib.active().name, "Sunset");
    ASSERT_EQ(colorsOf(lib).size(), 256u);
    EXPECT_EQ(colorsOf(lib)[255], rgb(255, 0, 7));

    // Same colour at two alphas gives one colour; half transparent comes out
    // premultiplied and opaque; fully transparent pixels give nothing.
    const std::vector<std::uint8_t> pixels {200, 100, 50, 128, 0, 0, 0, 0, 10, 20, 30, 255, 10, 20, 30, 90};
    const auto mixed = lib.folder.parent_path() / "mixed.png";
    writeBytes(mixed, encodePng(pixels, 4, 1));
    EXPECT_TRUE(lib->importPaletteFromImage(mixed));
    EXPECT_EQ(colorsOf(lib), (std::vector {rgb(100, 50, 25), rgb(10, 20, 30), rgb(4, 7, 11)}));
    EXPECT_EQ(PaletteManager::paletteFromImage(RgbaImage(3, 3), "Clear"), std::nullopt);

    const auto before = lib->palettes().size();
    writeBytes(lib.folder.parent_path() / "broken.png", "\x89PNG\r\n\x1a\nnot really");
    EXPECT_FALSE(lib->importPaletteFromImage(lib.folder.parent_path() / "broken.png"));
    EXPECT_EQ(lib->palettes().size(), before);
    EXPECT_EQ(count + 2, before);
}

TEST(PaletteImport, GradientsOfTheActivePalette)
{
    Library lib;
    const Palette builtIn = lib->palettes()[2];
    lib->selectPalette(2);
    GradientPreset fire;
    fire.name = "Fire";
    lib->addGradientToActivePalette(fire);
    EXPECT_EQ(lib->palettes()[2], builtIn);
    EXPECT_EQ(lib.active().name, builtIn.name + " (Custom)");
    ASSERT_EQ(lib.active().gradients.size(), 1u);
    lib->removeGradientFromActivePalette(3);
    lib->removeGradientFromActivePalette(0);
    EXPECT_TRUE(lib.active().gradients.empty());
    lib.history.undo();
    EXPECT_EQ(lib.active().gradients.size(), 1u);

    Palette locked("Locked", {A}, true);
    locked.gradients.push_back(fire);
    lib->addPalette(locked);
    lib->removeGradientFromActivePalette(0);
    EXPECT_EQ(lib.active(), locked);
}

TEST(PaletteSorting, AUserPaletteNamedLikeABuiltInSortsAsTheUsersOwn)
{
    // An imported file may carry a built-in's name; the palette is still the
    // user's: its own colours, its own file, and the built-in's order untouched.
    Library lib;
    const Palette builtIn = lib->palettes()[1];
    const Palette& mine = lib.user(builtIn.name, {C, A, B});
    const Uuid id = mine.id;
    lib->sortActivePalette(PaletteSortOrder::red);
    EXPECT_EQ(colorsOf(lib), (std::vector {C, B, A}));
    lib->sortActivePalette(PaletteSortOrder::index);
    EXPECT_EQ(colorsOf(lib), (std::vector {C, A, B})) << "its own colours, not the built-in's";
    EXPECT_TRUE(lib->builtInOrders().empty());
    EXPECT_EQ(fileNames(lib.folder).size(), 1u) << "its order kept in its own file";
    lib.history.undo();
    lib.history.undo();
    EXPECT_EQ(lib.active().id, id);
    EXPECT_EQ(colorsOf(lib), (std::vector {C, A, B}));
    EXPECT_EQ(lib.active().colors.size(), 3u);

    // The document palette named like a built-in but holding other colours
    // goes back to its own order, not to the built-in's swatches.
    Palette slotted(builtIn.name, {C, A, B});
    slotted.id = PaletteManager::documentPaletteID;
    lib->insertPalette(slotted, 0);
    lib->selectPalette(0);
    lib->sortActivePalette(PaletteSortOrder::red);
    lib->sortActivePalette(PaletteSortOrder::index);
    EXPECT_EQ(colorsOf(lib), (std::vector {C, A, B}));
}
