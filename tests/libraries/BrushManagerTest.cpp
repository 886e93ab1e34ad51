/*
 * Checks a brush library that lists built-in presets first, followed by those loaded from a
 * folder. Adding, updating and deleting change the list in memory, and files follow only where the
 * write and delete rules allow it. Reloading rebuilds the user part from disk, so the tests use it
 * to see what was really saved. Favourites go through a defaults store that several managers can
 * share, and image tips are deleted through a trash object that records what it was given.
 */
#include "libraries/BrushManager.h"

#include "LibraryTestSupport.h"
#include "libraries/BrushTipFiles.h"
#include "platform/image/PngCodec.h"
#include "settings/InMemoryDefaultsStore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ferno {
namespace {

using namespace librarytest;

// Apart from name and shape the preset keeps its defaults: it is unlocked and has no file source,
// which is what allows addPreset to write it to disk.
BrushPreset userPreset(std::string name)
{
    BrushPreset p;
    p.name = std::move(name);
    p.shape = "Square";
    return p;
}

// Sets red and alpha of the top left pixel. The result is a real encoded PNG, because the loader
// has to decode it.
std::vector<std::uint8_t> redPixelPng()
{
    RgbaImage image(2, 2);
    image.pixel(0, 0)[0] = 255;
    image.pixel(0, 0)[3] = 255;
    return encodePng(image);
}

// Skips the built-ins by count, which works because they come first. The list order is kept, so
// comparing the result also checks sorting.
std::vector<std::string> userNames(const BrushManager& m)
{
    std::vector<std::string> names;
    for (std::size_t i = m.builtInCount(); i < m.brushes().size(); ++i) names.push_back(m.brushes()[i].name);
    return names;
}

// The folder path is built from root, so root must be declared before it. Managers hold pointers
// to the store and the trash, which live in the fixture and outlast managers made inside a test.
// Calling make() again gives a new manager over the same folder and defaults, much like a restart.
struct BrushLibrary : ::testing::Test {
    TempFolder root;
    fs::path folder = root / "Brushes";
    InMemoryDefaultsStore defaults;
    RecordingTrash trash;
    BrushManager make() { return BrushManager(BrushPreset::builtIns(), folder, &defaults, &trash); }
};

TEST_F(BrushLibrary, AMissingFolderIsCreatedAndTheSelectionIsTheFirstBuiltIn)
{
    BrushManager m = make();
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(m.brushes(), BrushPreset::builtIns());
    ASSERT_TRUE(m.selectedPreset());
    EXPECT_EQ(m.selectedPreset()->name, "Basic Circle");

    int notified = 0;
    m.selectedPresetId.changed.connect([&] { ++notified; });
    // Setting the id that is already selected must not notify.
    m.selectedPresetId.set(m.selectedPresetId());
    EXPECT_EQ(notified, 0);
}

TEST_F(BrushLibrary, LoadsJsonPngAndGbrInByteOrderOfNames)
{
    // Byte order puts upper case first, so C.png precedes a.json. JSON presets use the name stored
    // inside them, images the file name without its extension. The extension may be in upper case.
    fs::create_directories(folder);
    writeBytes(folder / "a.json", dumpJson(writeJson(userPreset("from json"))));
    writeBytes(folder / "C.png", redPixelPng());
    Gbr gbr;
    gbr.pixels = {0, 255, 255, 255};
    writeBytes(folder / "b.gbr", gbr.bytes());
    writeBytes(folder / "x.JSON", dumpJson(writeJson(userPreset("upper ext"))));
    writeBytes(folder / "x.txt", dumpJson(writeJson(userPreset("text file"))));
    Json unlocked = writeJson(userPreset("no lock"));
    // A preset without this key is skipped, like the malformed z.json, and neither keeps the other
    // files from loading.
    unlocked.erase("isLocked");
    writeBytes(folder / "y.json", dumpJson(unlocked));
    writeBytes(folder / "z.json", "{not json");
    // What a crash between the temporary write and the rename leaves behind.
    writeBytes(folder / ".a.json.tmp-Ab12Cd", "{\"half\":");

    BrushManager m = make();
    EXPECT_EQ(userNames(m), (std::vector<std::string> {"C", "from json", "b", "upper ext"}));
    // An image carries no id, so one is derived from its absolute path and stays the same on
    // reloading.
    EXPECT_EQ(m.brushes()[m.builtInCount()].id, stablePresetID(fs::absolute(folder / "C.png").string()));
}

TEST_F(BrushLibrary, TheWriteRule)
{
    BrushManager m = make();
    const BrushPreset mine = userPreset("mine");
    // Unlocked and without a file source, so it is written at once, under its id.
    m.addPreset(mine);
    EXPECT_EQ(fileNames(folder), (std::vector<std::string> {mine.id.toString() + ".json"}));
    EXPECT_EQ(readJson<BrushPreset>(parseJson(readText(folder / (mine.id.toString() + ".json")))), mine);

    BrushPreset locked = userPreset("locked");
    locked.isLocked = true;
    m.addPreset(locked);
    BrushPreset fromFile = userPreset("file");
    fromFile.source = BrushTipSource::file("/elsewhere/x.png");
    m.addPreset(fromFile);
    m.savePreset(locked);
    m.updatePreset(locked);
    BrushPreset stranger = userPreset("not in the list");
    // Updating a preset that is not listed neither adds nor writes it.
    m.updatePreset(stranger);
    EXPECT_EQ(fileNames(folder).size(), 1u);
    // Nine built-ins plus the three added. The locked one and the one with a file source are
    // listed although no file was written for them.
    EXPECT_EQ(m.brushes().size(), 12u);

    // Rebuilding from disk drops both of those again.
    m.reloadPresets();
    EXPECT_EQ(userNames(m), (std::vector<std::string> {"mine"}));
}

TEST_F(BrushLibrary, AFailedWriteLeavesTheOldFile)
{
    BrushManager m = make();
    BrushPreset mine = userPreset("mine");
    m.addPreset(mine);
    const fs::path file = folder / (mine.id.toString() + ".json");
    const std::string before = readText(file);

    // JSON has no form for NaN, so this makes the write fail.
    mine.flow = std::nan("");
    m.updatePreset(mine);
    EXPECT_EQ(readText(file), before);
    EXPECT_TRUE(std::isnan(m.preset(mine.id)->flow)); // the change stays in memory
    EXPECT_EQ(fileNames(folder).size(), 1u); // no temporary file left behind
}

TEST_F(BrushLibrary, DuplicateIsAnEditableCopyWithAFreshId)
{
    BrushManager m = make();
    // A copy, because duplicating appends to the list and could invalidate a reference into it.
    const BrushPreset circle = m.brushes()[0];
    const BrushPreset copy = m.duplicatePreset(circle);
    EXPECT_EQ(copy.name, "Basic Circle Copy");
    EXPECT_NE(copy.id, circle.id);
    EXPECT_FALSE(copy.isLocked);
    EXPECT_EQ(m.brushes().back(), copy);
    EXPECT_TRUE(fs::exists(folder / (copy.id.toString() + ".json")));
    // Duplicating leaves the selection alone.
    EXPECT_EQ(m.selectedPreset()->name, "Basic Circle");

    BrushPreset tuned = userPreset("tuned");
    tuned.rotationAlgorithm = RotationAlgorithm::rotSprite;
    tuned.pressureSensitivity = 0.5;
    tuned.source = BrushTipSource::file("/x/y.png");
    tuned.customPixels = std::vector<std::uint8_t> {1};
    // The copy returns to the default rotation and pressure and loses its file source, but keeps
    // the tip pixels. Without a source it may be written to disk, which the write rule denies to
    // presets that have one.
    const BrushPreset plain = m.duplicatePreset(tuned);
    EXPECT_EQ(plain.rotationAlgorithm, RotationAlgorithm::nearestNeighbor);
    EXPECT_DOUBLE_EQ(plain.pressureSensitivity, 0.1);
    EXPECT_FALSE(plain.source);
    EXPECT_EQ(plain.customPixels, tuned.customPixels);
    EXPECT_TRUE(fs::exists(folder / (plain.id.toString() + ".json")));
}

TEST_F(BrushLibrary, DeleteRemovesFilesButNeverLockedOnes)
{
    fs::create_directories(folder);
    BrushPreset locked = userPreset("locked");
    locked.isLocked = true;
    writeBytes(folder / "locked.json", dumpJson(writeJson(locked)));
    BrushManager m = make();
    // The last entry is the locked preset and the first a built-in. Both deletions are refused,
    // leaving 9 + 1 entries.
    m.deletePreset(m.brushes().back());
    m.deletePreset(m.brushes()[0]);
    EXPECT_EQ(m.brushes().size(), 10u);
    EXPECT_TRUE(fs::exists(folder / "locked.json"));

    // A file named otherwise than its id: a save adds a second file, and a
    // delete removes only the one named by the id.
    BrushPreset renamed = userPreset("renamed");
    writeBytes(folder / "other.json", dumpJson(writeJson(renamed)));
    m.reloadPresets();
    m.savePreset(renamed);
    m.reloadPresets();
    // The file named by the id sorts before locked.json, since its name starts with a hex digit.
    // The same preset is now listed twice, once for each file.
    EXPECT_EQ(userNames(m), (std::vector<std::string> {renamed.name, "locked", "renamed"}));
    m.deletePreset(renamed);
    EXPECT_FALSE(fs::exists(folder / (renamed.id.toString() + ".json")));
    EXPECT_TRUE(fs::exists(folder / "other.json"));
    // In memory the delete goes by id and removes both entries, although other.json is still on
    // disk.
    EXPECT_EQ(userNames(m), (std::vector<std::string> {"locked"}));
}

TEST_F(BrushLibrary, DeletingAnImageTipTrashesOnlyFilesInsideTheFolder)
{
    fs::create_directories(folder);
    writeBytes(folder / "tip.png", redPixelPng());
    writeBytes(root / "outside.png", redPixelPng());
    BrushPreset escaping = userPreset("escaping");
    // The path starts with the folder's name but leads out of it, so it has to be resolved before
    // it is compared.
    escaping.source = BrushTipSource::file((folder / ".." / "outside.png").string());
    writeBytes(folder / "escaping.json", dumpJson(writeJson(escaping)));
    // The link lies inside the folder while its target does not.
    fs::create_symlink(root / "outside.png", folder / "link.png");

    BrushManager m = make();
    ASSERT_EQ(userNames(m), (std::vector<std::string> {"escaping", "link", "tip"}));
    // Iterates over a copy, since each delete changes the list. The 9 skips the built-ins.
    for (const BrushPreset& p : std::vector<BrushPreset>(m.brushes().begin() + 9, m.brushes().end())) m.deletePreset(p);
    EXPECT_EQ(trash.moved, (std::vector<fs::path> {fs::canonical(folder) / "tip.png"}));
    EXPECT_TRUE(fs::exists(root / "outside.png"));
    EXPECT_TRUE(fs::exists(folder / "escaping.json"));
    EXPECT_TRUE(userNames(m).empty());

    // Presets whose files were left in place come back, so their deletion lasted in memory alone.
    // The tip stays away because its file was moved.
    m.reloadPresets();
    EXPECT_EQ(userNames(m), (std::vector<std::string> {"escaping", "link"}));
}

TEST_F(BrushLibrary, RecentsKeepTenNewestFirst)
{
    BrushManager m = make();
    std::vector<BrushPreset> made;
    for (int i = 0; i < 11; ++i) made.push_back(userPreset(std::to_string(i)));
    // Adding the same brush twice keeps one entry.
    m.addToRecents(made[0]);
    m.addToRecents(made[0]);
    EXPECT_EQ(m.recentBrushes().size(), 1u);
    // Eleven brushes go into ten places, so the oldest, "0", drops out.
    for (const auto& p : made) m.addToRecents(p);
    ASSERT_EQ(m.recentBrushes().size(), 10u);
    EXPECT_EQ(m.recentBrushes().front().name, "10");
    EXPECT_EQ(m.recentBrushes().back().name, "1");
}

TEST_F(BrushLibrary, FavouritesSurviveTogglesInAnotherLibrary)
{
    BrushManager a = make();
    BrushManager b = make();
    const Uuid circle = BrushPreset::builtIns()[0].id;
    const Uuid square = BrushPreset::builtIns()[1].id;
    a.toggleFavorite(circle);
    // b was made before a toggled circle. Saving only what b had loaded at the start would lose
    // that favourite, so it must take in the stored set first.
    b.toggleFavorite(square);
    EXPECT_EQ(b.favoriteIds(), (std::set<Uuid> {circle, square}));
    BrushManager later = make();
    EXPECT_EQ(later.favoriteIds(), (std::set<Uuid> {circle, square}));

    b.toggleFavorite(square);
    EXPECT_EQ(b.favoriteIds(), std::set<Uuid> {circle});
    EXPECT_EQ(*defaults.string(BrushManager::favoritesKey), "[\"" + circle.toString() + "\"]");

    // Unreadable favourites count as none and do not stop a manager from being made.
    defaults.set(BrushManager::favoritesKey, "not json");
    EXPECT_TRUE(make().favoriteIds().empty());
}

// Without a folder, store or trash the manager still works. Reloading has no disk to read from and
// so must keep the added preset: 9 + 1 entries before and after.
TEST(BrushLibraryWithoutFolder, LivesInMemory)
{
    BrushManager m(BrushPreset::builtIns());
    m.addPreset(userPreset("kept in memory"));
    m.toggleFavorite(m.brushes()[0].id);
    EXPECT_EQ(m.brushes().size(), 10u);
    EXPECT_EQ(m.favoriteIds().size(), 1u);
    m.reloadPresets();
    EXPECT_EQ(m.brushes().size(), 10u);
}

} // namespace
} // namespace ferno
