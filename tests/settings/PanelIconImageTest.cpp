#include "settings/PanelIconImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace ferno;

namespace {

std::filesystem::path iconFolder()
{
    return std::filesystem::path(FERNO_TEST_DATA_DIR).parent_path().parent_path() / "resources" / "icons";
}

} // namespace

TEST(PanelIconImageTest, EveryNameResolvesToABundledFile)
{
    const auto folder = iconFolder();
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "LICENSE"));

    std::set<std::string> used;
    for (const auto name : PanelIconImage::iconNames()) {
        const auto file = PanelIconImage::iconFile(name);
        ASSERT_TRUE(file) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / *file)) << name << " -> " << *file;
        used.insert(std::string(*file));
    }
    EXPECT_TRUE(PanelIconImage::iconFile("trash"));
    EXPECT_FALSE(PanelIconImage::iconFile("no.such.icon"));

    // The folder keeps only the files the table uses.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".svg") continue;
        EXPECT_TRUE(used.count(entry.path().filename().string())) << entry.path().filename() << " is unused";
    }
}

TEST(PanelIconImageTest, TheEditorsOwnIconsAreTheTwentyNineNames)
{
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
        ASSERT_EQ(icon.imageSide().has_value(), c.image.has_value());
        if (c.image) {
            EXPECT_NEAR(*icon.imageSide(), *c.image, 1e-9);
        }
        EXPECT_EQ(icon.frameSide(), c.size);
    }
    EXPECT_DOUBLE_EQ(PanelIconImage::iconScale("new.palette"), 1.2);
    EXPECT_DOUBLE_EQ(PanelIconImage::iconScale("fill.tool"), 1.0);
}
