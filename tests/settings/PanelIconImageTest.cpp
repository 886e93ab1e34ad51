/*
 * Checks the table from icon names to bundled SVG files in both directions: every listed name must
 * lead to a file on disk, and every SVG in the folder must be used by a name. The last test reads
 * the program's own sources, pulls out icon names written as text and looks them up in the same
 * table. The remaining tests pin the list of custom names and the sizes that follow from each
 * name's scale. Both folders are found by climbing from FERNO_TEST_DATA_DIR, so the source tree
 * has to be in place when the tests run.
 */
#include "settings/PanelIconImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

using namespace ferno;

namespace {

// Each parent_path() removes one level, two in all. FERNO_TEST_DATA_DIR must have no trailing
// slash, since parent_path() of "a/b/" is "a/b" and would use up a step.
std::filesystem::path iconFolder()
{
    return std::filesystem::path(FERNO_TEST_DATA_DIR).parent_path().parent_path() / "resources" / "icons";
}

std::filesystem::path sourceFolder()
{
    return std::filesystem::path(FERNO_TEST_DATA_DIR).parent_path().parent_path() / "src";
}

} // namespace

TEST(PanelIconImageTest, EveryNameResolvesToABundledFile)
{
    const auto folder = iconFolder();
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "LICENSE"));

    // Files rather than names are collected, for the reverse check below; names that share a file
    // count once.
    std::set<std::string> used;
    for (const auto name : PanelIconImage::iconNames()) {
        const auto file = PanelIconImage::iconFile(name);
        ASSERT_TRUE(file) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / *file)) << name << " -> " << *file;
        used.insert(std::string(*file));
    }
    EXPECT_TRUE(PanelIconImage::iconFile("trash"));
    EXPECT_TRUE(PanelIconImage::iconFile("cube")) << "the Normal Map step's icon";
    EXPECT_FALSE(PanelIconImage::iconFile("no.such.icon"));

    // The folder keeps only the files the table uses.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".svg") continue;
        EXPECT_TRUE(used.count(entry.path().filename().string())) << entry.path().filename() << " is unused";
    }
}

TEST(PanelIconImageTest, TheEditorsOwnIconsAreTheTwentyNineNames)
{
    // Compared as a vector, so the order of customIconNames() is pinned along with its content.
    const std::vector<std::string_view> expected = {"add.layer", "duplicate.layer", "duplicate.frame", "merge.down",
        "layer.from.clipboard", "link.frames", "auto.link", "new.palette", "add.effect", "reference.plus",
        "reference.convert", "tilemap.plus", "tilemap", "tilemap.convert", "image.or.animation", "hue.saturation",
        "gradient.tool", "curves", "blur", "index.shift", "tiling", "add.frame.after", "add.frame.at.start",
        "add.frame.at.end", "fill.tool", "empty.swatch.1.row", "empty.swatch.3.rows", "locked", "unlocked"};
    EXPECT_EQ(PanelIconImage::customIconNames(), expected);
    EXPECT_FALSE(PanelIconImage::isCustomIconName("trash"));
}

TEST(PanelIconImageTest, SizesFollowTheScaleTable)
{
    struct Case {
        const char* name;
        std::optional<double> size;
        std::optional<double> image;
    };
    // The rows fit size times scale: 14 × 1.35 = 18.9 for add.layer, 20 × 0.85 = 17 for
    // duplicate.layer. Without a size a custom name starts from 16, so 16 × 1.35 = 21.6, while
    // trash, which is not a custom name, gets no side at all.
    const Case cases[] = {
        {"add.layer", std::nullopt, 21.6},
        {"add.layer", 14, 18.9},
        {"duplicate.layer", 20, 17},
        {"tilemap", std::nullopt, 16.8},
        {"tiling", 20, 20},
        {"blur", std::nullopt, 16},
        {"trash", 20, 20},
        {"trash", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PanelIconImage icon {c.name, c.size};
        // Presence is compared first, so the dereference below happens only when both hold a
        // value.
        ASSERT_EQ(icon.imageSide().has_value(), c.image.has_value());
        if (c.image) {
            EXPECT_NEAR(*icon.imageSide(), *c.image, 1e-9);
        }
        // The frame keeps the asked size unscaled, and stays empty when none was asked for.
        EXPECT_EQ(icon.frameSide(), c.size);
    }
    EXPECT_DOUBLE_EQ(PanelIconImage::iconScale("new.palette"), 1.2);
    EXPECT_DOUBLE_EQ(PanelIconImage::iconScale("fill.tool"), 1.0);
}

// The icon names the program's sources hand to history steps, tools and
// cards, wherever they are written as text: each must have its file, or its
// history row or card header shows no icon.
TEST(PanelIconImageTest, EveryIconNameTheSourcesRecordResolves)
{
    // A step's action name and icon: record("Name", "icon", ...), the step
    // values {"Name", "icon"} and {name, "icon", category}; a tool's
    // iconName(); icon fields and constants.
    const std::regex forms[] = {
        std::regex(R"re(record\(\s*"[^"]*",\s*"([^"]+)")re"),
        std::regex(R"re(\{\s*"[A-Z][^"]*",\s*"([a-z][a-z0-9.]*)"\s*[},])re"),
        std::regex(R"re(\{\s*\w+,\s*"([a-z][a-z0-9.]*)",\s*HistoryActionCategory)re"),
        std::regex(R"re(iconName\(\) const override \{ return "([^"]+)"; \})re"),
        std::regex(R"re(\b(?:icon|iconName|\w+Icon)\s*=\s*"([^"]+)")re"),
    };
    // Name tables whose pairs are not icons.
    const std::set<std::string> notIcons = {"none", "noise"};
    // Keyed by name, so a name missing in several files is reported once, with the file visited
    // last.
    std::map<std::string, std::string> missing;
    std::size_t seen = 0;
    ASSERT_TRUE(std::filesystem::is_directory(sourceFolder())) << sourceFolder();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceFolder())) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        // Each form sits on one line; a line without two strings in a row,
        // an icon word or a step category holds none.
        for (std::string line; std::getline(in, line);) {
            // A cheap filter ahead of the regular expressions; "con" catches both icon and Icon. A
            // form added above must get through here too, or its names are not looked up.
            if (line.find("\", \"") == std::string::npos && line.find("con") == std::string::npos
                && line.find("Category") == std::string::npos)
                continue;
            for (const std::regex& form : forms)
                for (std::sregex_iterator it(line.begin(), line.end(), form), end; it != end; ++it) {
                    // Every form keeps the icon name in its first capture group.
                    const std::string name = (*it)[1];
                    if (notIcons.count(name)) continue;
                    ++seen;
                    if (!PanelIconImage::iconFile(name)) missing[name] = entry.path().filename().string();
                }
        }
    }
    // Without this, forms that match nothing would leave missing empty and the test would pass.
    EXPECT_GT(seen, 100u) << "the forms no longer find the recorded names";
    for (const auto& [name, file] : missing) ADD_FAILURE() << "\"" << name << "\" (" << file << ") has no icon file";
}
