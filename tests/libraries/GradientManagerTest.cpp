/*
 * Covers the gradient library: seven built-ins followed by the user's gradients, which are kept
 * one per JSON file, plus recents and favourites. Tests prepare the folder, construct a manager on
 * it and look at the list from index 7 on. Further managers on the same folder and store show what
 * was really saved.
 */
#include "libraries/GradientManager.h"

#include "LibraryTestSupport.h"
#include "settings/InMemoryDefaultsStore.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace librarytest;

// Each call draws a new id, so two gradients of the same name are still different entries.
GradientPreset gradient(std::string name, bool locked = false)
{
    return GradientPreset {Uuid::random(), std::move(name), {{0, 0, 0, 255}, {255, 0, 0, 255}}, locked, std::nullopt};
}

// Starts behind the seven built-ins; if that number changes, this index and the sizes expected
// below must change with it.
std::vector<std::string> userNames(const GradientManager& m)
{
    std::vector<std::string> names;
    for (std::size_t i = 7; i < m.gradients().size(); ++i) names.push_back(m.gradients()[i].name);
    return names;
}

struct GradientLibrary : ::testing::Test {
    TempFolder root;
    fs::path folder = root / "Gradients";
    InMemoryDefaultsStore defaults;
    GradientManager make() { return GradientManager(folder, &defaults); }
};

TEST_F(GradientLibrary, StartsWithTheSevenBuiltInsInAFreshFolder)
{
    GradientManager m = make();
    EXPECT_TRUE(fs::is_directory(folder));
    ASSERT_EQ(m.gradients().size(), 7u);
    EXPECT_EQ(m.gradients()[0].dynamicType, DynamicGradientType::fgToBg);
    EXPECT_EQ(m.gradients()[0].id, *Uuid::parse("AB02FF86-7A41-5DA7-A950-BC3DF3F76D74"));
}

TEST_F(GradientLibrary, LoadsFilesInByteOrderAndSkipsBadOnes)
{
    fs::create_directories(folder);
    writeBytes(folder / "b.json", dumpJson(writeJson(gradient("b"))));
    writeBytes(folder / "a.json", dumpJson(writeJson(gradient("a"))));
    Json dynamic = writeJson(gradient("dynamic"));
    dynamic["dynamicType"] = "lowestToHighest";
    writeBytes(folder / "c.json", dumpJson(dynamic));
    // Copied from the valid dynamic gradient, so the type name is the one difference. An unknown
    // type rejects the whole file instead of loading it without a type.
    Json unknown = dynamic;
    unknown["dynamicType"] = "rainbow";
    writeBytes(folder / "d.json", dumpJson(unknown));
    Json noColours = writeJson(gradient("no colours"));
    noColours.erase("colors");
    writeBytes(folder / "e.json", dumpJson(noColours));

    GradientManager m = make();
    EXPECT_EQ(userNames(m), (std::vector<std::string> {"a", "b", "dynamic"}));
    // Index 7 is "a", written without a type; index 9 is "dynamic".
    EXPECT_FALSE(m.gradients()[7].dynamicType);
    EXPECT_EQ(m.gradients()[9].dynamicType, DynamicGradientType::lowestToHighest);
}

TEST_F(GradientLibrary, AddReloadAndDelete)
{
    GradientManager m = make();
    const GradientPreset mine = gradient("z mine");
    // A locked gradient gets no file. It is listed until loadGradients rebuilds the list from the
    // folder, and is then gone.
    m.addGradient(gradient("locked", true));
    m.addGradient(mine);
    EXPECT_EQ(fileNames(folder), (std::vector<std::string> {mine.id.toString() + ".json"}));
    EXPECT_EQ(userNames(m), (std::vector<std::string> {"locked", "z mine"}));
    m.loadGradients();
    EXPECT_EQ(userNames(m), (std::vector<std::string> {"z mine"}));

    // Deleting a built-in has no effect: 7 + 1 stay.
    m.deleteGradient(m.gradients()[0]);
    EXPECT_EQ(m.gradients().size(), 8u);
    m.addToRecents(mine);
    m.deleteGradient(mine);
    EXPECT_TRUE(fileNames(folder).empty());
    EXPECT_EQ(m.gradients().size(), 7u);
    // Deleting a gradient leaves its entry in the recents.
    EXPECT_EQ(m.recentGradients().size(), 1u);
}

TEST_F(GradientLibrary, RecentsAndFavourites)
{
    GradientManager m = make();
    std::vector<GradientPreset> made;
    // Ten are kept, newest first, so adding "10" pushes out "0". Adding "5" again moves it to the
    // front instead of duplicating it, giving 5, 10, 9 and so on down to 1.
    for (int i = 0; i < 11; ++i) made.push_back(gradient(std::to_string(i)));
    for (const auto& g : made) m.addToRecents(g);
    m.addToRecents(made[5]);
    ASSERT_EQ(m.recentGradients().size(), 10u);
    EXPECT_EQ(m.recentGradients()[0].name, "5");
    EXPECT_EQ(m.recentGradients()[1].name, "10");
    EXPECT_EQ(m.recentGradients().back().name, "1");

    const Uuid id = m.gradients()[3].id;
    m.toggleFavorite(id);
    // A new manager reads the favourites from the shared store, which shows that the toggle saved
    // them at once.
    EXPECT_EQ(make().favoriteIds(), std::set<Uuid> {id});
    m.toggleFavorite(id);
    EXPECT_TRUE(make().favoriteIds().empty());
}

TEST(GradientLibraryWithoutFolder, ReadsAndWritesNothing)
{
    GradientManager m;
    m.addGradient(gradient("kept"));
    // With no folder to read, reloading keeps what is in memory, 7 + 1. With a folder, the same
    // call drops gradients that have no file.
    m.loadGradients();
    EXPECT_EQ(m.gradients().size(), 8u);
}

} // namespace
} // namespace ferno
