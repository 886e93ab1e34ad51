/*
 * Covers the dither library: built-in presets, presets stored as JSON, pattern pictures, recents,
 * favourites and the active pattern. Constructing a manager on a folder installs the two standard
 * patterns and loads what is there, so the tests prepare files first and then construct one. A
 * second manager on the same folder and defaults store plays the part of a restart or of another
 * open instance. Without a folder the manager works from memory.
 */
#include "libraries/DitherManager.h"

#include "model/GradientPreset.h"

#include "LibraryTestSupport.h"
#include "platform/image/ImageCodec.h"
#include "platform/image/TiffCodec.h"
#include "settings/InMemoryDefaultsStore.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace librarytest;

// Draws square cells side by side in an opaque black and white checkerboard. The width is cells *
// side, so strip(2, 4) is 8x4 and the number of cells is width / height.
RgbaImage strip(int cells, int side)
{
    RgbaImage image(cells * side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < cells * side; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = p[1] = p[2] = (x + y) % 2 ? 255 : 0;
            p[3] = 255;
        }
    return image;
}

std::vector<std::string> patternNames(const DitherManager& m)
{
    std::vector<std::string> names;
    for (const auto& p : m.customPatterns()) names.push_back(p.name);
    return names;
}

// The folder path is only named here, not created. Members are initialised in this order, so root
// must come before folder. The store is handed over by address and outlives the managers that the
// tests create.
struct DitherLibrary : ::testing::Test {
    TempFolder root;
    fs::path folder = root / "Dither";
    InMemoryDefaultsStore defaults;
    DitherManager make() { return DitherManager(folder, &defaults); }
};

TEST_F(DitherLibrary, FirstStartInstallsTheTwoPatternsAndActivatesTheFirst)
{
    DitherManager m = make();
    EXPECT_EQ(fileNames(folder), (std::vector<std::string> {"dither_pattern_0.png", "dither_pattern_1.png"}));
    EXPECT_EQ(m.presets(), DitherPreset::builtInPresets());
    EXPECT_EQ(patternNames(m), (std::vector<std::string> {"Dither Pattern 0", "Dither Pattern 1"}));
    ASSERT_TRUE(m.activeCustomPattern());
    EXPECT_EQ(m.activeCustomPattern(), m.customPatterns().front());
    // The installed files are the program's own pictures.
    const auto text = readText(folder / "dither_pattern_1.png");
    // Compares decoded pixels rather than file bytes, so a different PNG compression would not
    // matter. The span points into text, which must stay alive during the decoding.
    EXPECT_EQ(decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())),
        *builtInDitherPatternResource("dither_pattern_1"));
}

TEST_F(DitherLibrary, AnExistingPatternFileIsNeverOverwrittenAndARemovedOneComesBack)
{
    fs::create_directories(folder);
    // These four bytes are not a picture, yet they stay: the presence of the file decides, not its
    // content.
    writeBytes(folder / "dither_pattern_0.png", "mine");
    make();
    EXPECT_EQ(readText(folder / "dither_pattern_0.png"), "mine");
    fs::remove(folder / "dither_pattern_1.png");
    make();
    EXPECT_TRUE(fs::exists(folder / "dither_pattern_1.png"));
}

TEST_F(DitherLibrary, LoadsPresetsAndPatternsInByteOrder)
{
    fs::create_directories(folder);
    DitherPreset a {Uuid::random(), "a", {1, 2}, false};
    DitherPreset b {Uuid::random(), "b", {3}, true};
    writeBytes(folder / "b.json", dumpJson(writeJson(b)));
    writeBytes(folder / "a.json", dumpJson(writeJson(a)));
    writeBytes(folder / "x.JSON", dumpJson(writeJson(DitherPreset {Uuid::random(), "upper", {}, false})));
    writeBytes(folder / "x.txt", dumpJson(writeJson(DitherPreset {Uuid::random(), "text", {}, false})));
    // A complete preset except for one required key; it is skipped without stopping the rest of
    // the load.
    Json noLock = writeJson(a);
    noLock.erase("isLocked");
    writeBytes(folder / "y.json", dumpJson(noLock));
    writeBytes(folder / "noise.tiff", encodeTiff(strip(2, 4)));
    writeBytes(folder / "dots.png", encodePng(strip(3, 2)));
    // Taller than wide, so it does not hold even one square cell and is left out, as is the
    // truncated BMP.
    writeBytes(folder / "tall.png", encodePng(RgbaImage(1, 2)));
    writeBytes(folder / "broken.bmp", "BM");

    DitherManager m = make();
    std::vector<std::string> names;
    // Indexes 0 to 3 are the built-ins. "x.JSON" is loaded, so the case of the extension does not
    // matter, while the same kind of content in "x.txt" is ignored.
    for (std::size_t i = 4; i < m.presets().size(); ++i) names.push_back(m.presets()[i].name);
    EXPECT_EQ(names, (std::vector<std::string> {"a", "b", "upper"}));
    EXPECT_EQ(patternNames(m),
        (std::vector<std::string> {"Dither Pattern 0", "Dither Pattern 1", "Dots", "Noise"}));
    // The TIFF is 8x4, and 8 / 4 gives two cells.
    EXPECT_EQ(m.customPatterns()[3].cellCount, 2);
    EXPECT_EQ(m.activeCustomPattern()->name, "Dither Pattern 0");

    // A locked preset from a file stays, and so does its file.
    m.deletePreset(m.presets()[5]);
    // Still 4 built-ins plus 3 loaded. Index 5 is "b", the locked one, so the deletion did
    // nothing.
    EXPECT_EQ(m.presets().size(), 7u);
    EXPECT_TRUE(fs::exists(folder / "b.json"));
}

TEST_F(DitherLibrary, AddDeleteRecentsAndFavourites)
{
    DitherManager m = make();
    const DitherPreset mine {Uuid::random(), "mine", {0, 16}, false};
    const DitherPreset locked {Uuid::random(), "locked", {8}, true};
    m.addPreset(mine);
    m.addPreset(locked);
    const std::string file = mine.id.toString() + ".json";
    // The id is random, but its upper-case hex digits sort before the "d" of the pattern files in
    // byte order, so the expected order holds.
    EXPECT_EQ(fileNames(folder), (std::vector<std::string> {file, "dither_pattern_0.png", "dither_pattern_1.png"}));
    EXPECT_EQ(readJson<DitherPreset>(parseJson(readText(folder / file))), mine);
    EXPECT_EQ(make().presets().size(), 5u); // the locked one lived in memory only
    m.deletePreset(mine);
    EXPECT_FALSE(fs::exists(folder / file));

    // Recents do not need the preset to be in the library: this one was just deleted. Adding it
    // twice leaves one entry.
    m.addToRecents(mine);
    m.addToRecents(mine);
    EXPECT_EQ(m.recentPresets().size(), 1u);

    // Both managers share one store, so a toggle has to start from the stored set and not from the
    // manager's own older copy. Otherwise the toggle by other would wipe out the favourite that m
    // had just saved.
    DitherManager other = make();
    const Uuid first = DitherPreset::builtInPresets()[0].id;
    m.toggleFavorite(first);
    other.toggleFavorite(mine.id);
    EXPECT_EQ(other.favoriteIds(), (std::set<Uuid> {first, mine.id}));
    other.toggleFavorite(mine.id);
    m.toggleFavorite(first);
    EXPECT_TRUE(m.favoriteIds().empty());
    // Removing the last favourite stores an empty array rather than deleting the key.
    EXPECT_EQ(*defaults.string(DitherManager::favoritesKey), "[]");
}

TEST_F(DitherLibrary, StoringTheActivePatternWithOtherCellsTellsNobody)
{
    DitherManager m = make();
    int told = 0;
    m.activeCustomPattern.changed.connect([&] { ++told; });
    CustomDitherPattern same = *m.activeCustomPattern();
    // The cells take no part in deciding whether the active pattern changed, so this copy counts
    // as the same one and no signal is sent.
    same.cells.clear();
    m.activeCustomPattern.set(same);
    EXPECT_EQ(told, 0);
    m.activeCustomPattern.set(m.customPatterns()[1]);
    EXPECT_EQ(told, 1);
}

TEST(DitherLibraryWithoutFolder, UsesTheProgramPatternsAndWritesNothing)
{
    DitherManager m;
    EXPECT_EQ(patternNames(m), (std::vector<std::string> {"Dither Pattern 0", "Dither Pattern 1"}));
    EXPECT_EQ(m.presets().size(), 4u);
    m.addPreset(DitherPreset {Uuid::random(), "mine", {1}, false});
    EXPECT_EQ(m.presets().size(), 5u);
}

TEST(DitherLibraryWithoutFolder, BuiltInPresetIdsAreNameBasedAndDistinct)
{
    // Fixed values (an independent version-5 implementation over the same
    // namespace), so favourites of built-ins survive a restart.
    EXPECT_EQ(DitherPreset::builtInPresets()[0].id, *Uuid::parse("A07C25E8-289F-5C03-9A27-454A71D55F54"));
    // The set drops duplicates, so its size equals the sum of both lists only if no id repeats
    // within a list or between dithers and gradients.
    std::set<Uuid> ids;
    for (const auto& p : DitherPreset::builtInPresets()) ids.insert(p.id);
    for (const auto& g : GradientPreset::builtInGradients()) ids.insert(g.id);
    EXPECT_EQ(ids.size(), DitherPreset::builtInPresets().size() + GradientPreset::builtInGradients().size());
}

TEST(DitherPatternResources, TheResourceFilesAreTheDrawnPatterns)
{
    // Leads from the test data to the repository's resource pictures. They must match the patterns
    // drawn in code pixel by pixel, so a change to one side needs the same change to the other.
    const fs::path dir = fs::path(FERNO_TEST_DATA_DIR) / ".." / ".." / "resources" / "dither";
    for (const std::string_view name : ditherPatternResourceNames) {
        const std::string text = readText(dir / (std::string(name) + ".png"));
        ASSERT_FALSE(text.empty()) << name;
        const RgbaImage image = decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        EXPECT_EQ(image.width, 16);
        EXPECT_EQ(image.height, 16);
        EXPECT_EQ(image, *builtInDitherPatternResource(name)) << name;
    }
    EXPECT_FALSE(builtInDitherPatternResource("dither_pattern_2"));
}

} // namespace
} // namespace ferno
