// The palette library's document palette, its active palette and the
// signals the editor follows.

#include "shell/PaletteLibrary.h"

#include <gtest/gtest.h>

using namespace ferno;

namespace {

constexpr PixelColor red {255, 0, 0, 255};
constexpr PixelColor green {0, 255, 0, 255};
constexpr PixelColor blue {0, 0, 255, 255};

} // namespace

TEST(PaletteLibrary, TheDocumentPaletteHasItsFixedIdAndFollowsTheArtworksColours)
{
    EXPECT_EQ(PaletteLibrary::documentPaletteID.toString(), "00000000-0000-0000-0000-A00000000001");

    PaletteLibrary library;
    library.setArtworkColorsPalette({});
    EXPECT_FALSE(library.documentPalette()); // nothing to show yet

    library.setArtworkColorsPalette({red, green});
    ASSERT_TRUE(library.documentPalette());
    EXPECT_EQ(library.documentPalette()->id, PaletteLibrary::documentPaletteID);
    EXPECT_EQ(library.documentPalette()->name, "Artwork Colors");
    EXPECT_TRUE(library.documentPalette()->isLocked);
    library.insertPalette(*library.documentPalette(), 0);

    // Colours still used keep their order, new ones follow, gone ones go;
    // the list's entry follows.
    library.setArtworkColorsPalette({blue, green});
    // From {red, green}, the new list {blue, green} drops red, keeps green in front because it was
    // there before, and appends blue. The result is {green, blue} and not the order of the input.
    const std::vector<PixelColor> expected {green, blue};
    EXPECT_EQ(library.documentPalette()->colors, expected);
    EXPECT_EQ(library.palettes()[0].colors, expected);
    // isCustomColor runs parallel to colors, so its length has to change with every recolouring.
    EXPECT_EQ(library.documentPalette()->isCustomColor.size(), expected.size());

    // Capped at the palette limit.
    std::vector<PixelColor> many;
    // The low byte of i goes into the first channel and the next byte into the second, so all 5000
    // colours differ: 1 gives {1, 0, 7, 255} and 257 gives {1, 1, 7, 255}. With repeats, a short
    // result would not prove the cap.
    for (int i = 0; i < 5000; ++i) many.push_back(PixelColor {std::uint8_t(i), std::uint8_t(i >> 8), 7, 255});
    library.setArtworkColorsPalette(many);
    EXPECT_EQ(library.documentPalette()->colors.size(), Palette::maxColors);
}

TEST(PaletteLibrary, InsertingKeepsTheActivePaletteAndTellsOnlyRealIndexChanges)
{
    PaletteLibrary library;
    int told = 0;
    // Declared after library and told, so it is destroyed before the signal it is connected to and
    // the counter its lambda refers to.
    ScopedConnection counted(library.activeIndexChanged, library.activeIndexChanged.connect([&] { ++told; }));
    library.addPalette(Palette("A", {red}));
    library.addPalette(Palette("B", {green}));
    // Adding makes the new palette the active one, so two additions are two index changes.
    EXPECT_EQ(told, 2);
    library.selectPalette(library.palettes().size() - 1); // already active
    library.selectPalette(library.palettes().size()); // outside the list
    EXPECT_EQ(told, 2);

    // B is active and last. Inserting in front of it moves it one place on, so the index has to
    // follow B, and that is the third change told.
    library.insertPalette(Palette("C", {blue}), 0);
    const auto names = library.paletteNames();
    EXPECT_EQ(names.front(), "C");
    // Built-in palettes stand between C and A, so only the front and the last two names are
    // compared, whatever the number of built-ins.
    EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()), (std::vector<std::string> {"A", "B"}));
    EXPECT_EQ(library.activeIndex(), int(names.size()) - 1);
    EXPECT_EQ(library.activePalette()->name, "B");
    EXPECT_EQ(told, 3);
    library.insertPalette(Palette("D", {blue}), 99); // past the end: appended, index stays
    EXPECT_EQ(library.paletteNames().back(), "D");
    EXPECT_EQ(told, 3);
}

TEST(PaletteLibrary, TheDocumentPalettesEntryShowsTheCurrentDocumentPalette)
{
    PaletteLibrary library;
    // A new library starts on the first built-in palette.
    EXPECT_EQ(library.activePalette()->name, Palette::builtInPalettes()[0].name);
    EXPECT_FALSE(library.swatchIndex(red));
    library.setArtworkColorsPalette({red});
    library.insertPalette(*library.documentPalette(), 0);
    library.selectPalette(0);
    // The entry was inserted while the palette held only red. Green has to show up in the active
    // palette without a new insertion or selection.
    library.setArtworkColorsPalette({red, green});
    EXPECT_EQ(library.activePalette()->colors, (std::vector<PixelColor> {red, green}));
    EXPECT_EQ(library.swatchIndex(green), 1);
}

TEST(PaletteLibrary, SwatchEditsGoThroughTheManagerAndAnnounceStructureChanges)
{
    // Declared before the library, which is given its address, so that it outlives it.
    NotificationCenter center;
    int notices = 0;
    const auto observer = center.observeAll([&](const Notification& n) {
        if (n.name == "paletteStructureChanged") ++notices;
    });
    PaletteLibrary library(PaletteManager::Services {}, &center);
    library.addPalette(Palette("Mine", {red, green, blue}));
    // removeSelectedSwatch works on this index, so it has to be set first; 1 picks green and
    // leaves {red, blue}.
    library.manager().selectedColorIndex.set(1);
    library.manager().removeSelectedSwatch();
    EXPECT_EQ(library.activePalette()->colors, (std::vector<PixelColor> {red, blue}));
    EXPECT_EQ(notices, 1);
    library.manager().addSwatch(green);
    EXPECT_EQ(notices, 1);
}
