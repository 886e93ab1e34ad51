/*
 * Checks the writes that the tool options rows make: pencil and brush sizes go into a ToolManager,
 * and the dither choice goes into the selected brush preset and its file. The size tests run on a
 * harness with its own settings, the dither tests on a BrushManager over a temporary folder that
 * is removed afterwards.
 */
#include "tools/ToolRowWrites.h"
#include "support/tools/ToolHarness.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ferno::testing {
namespace {

namespace fs = std::filesystem;

// The harness comes first because the manager is given a pointer to its settings; members are
// destroyed in reverse order, so the settings outlive the manager.
struct Rows {
    ToolHarness h;
    ToolManager tools {ToolManager::Services {&h.settings()}};
};

TEST(ToolRowWrites, PencilSizeRuleAndPixelPerfect)
{
    // Sizes are held to 1 through 128, and a diamond also needs an odd size: 4 goes up to 5, but
    // 128 goes down to 127, since 129 would pass the limit. A circle keeps its even 2.
    const struct {
        BrushShape shape;
        std::int64_t written;
        int size;
    } cases[] = {{BrushShape::circle, 2, 2}, {BrushShape::diamond, 4, 5}, {BrushShape::diamond, 128, 127},
        {BrushShape::square, 300, 128}, {BrushShape::circle, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        Rows r;
        r.tools.pencilShape.set(c.shape);
        // Starts as true in each case, so the check below shows that a size above 1 turns it off
        // and that size 1 leaves it on.
        r.tools.pixelPerfectMode.set(true);
        writePencilSize(r.tools, c.written);
        EXPECT_EQ(r.tools.pixelSize(), c.size);
        EXPECT_EQ(r.tools.pencilTool.size, c.size); // the tool's copy follows
        EXPECT_EQ(r.tools.pixelPerfectMode(), c.size == 1);
    }
}

TEST(ToolRowWrites, BrushSizeTouchesNothingElse)
{
    Rows r;
    r.tools.brushShape.set(BrushShape::diamond);
    r.tools.pixelPerfectMode.set(true);
    writeBrushSize(r.tools, 8);
    // The diamond rule holds for the brush too, so 8 becomes 9.
    EXPECT_EQ(r.tools.brushSize(), 9);
    EXPECT_EQ(r.tools.pixelSize(), 1);
    EXPECT_TRUE(r.tools.pixelPerfectMode());
}

BrushPreset userPreset(const char* name)
{
    BrushPreset p;
    p.id = Uuid::random();
    p.name = name;
    p.shape = "Circle";
    p.width = p.height = 3;
    return p;
}

struct BrushDitherPicker : ::testing::Test {
    // The random part keeps tests that run at the same time out of each other's folders.
    fs::path folder = fs::path(::testing::TempDir()) / ("rows-dither-" + Uuid::random().toString());
    void TearDown() override
    {
        std::error_code ignored;
        // Permissions come back first, or the removal could fail. The error_code overloads report
        // a failure without throwing, so a folder that was never made does not fail the test.
        fs::permissions(folder, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }
};

TEST_F(BrushDitherPicker, PickerWritesTheSelectedPresetAndItsFile)
{
    BrushManager brushes({}, folder);
    EXPECT_EQ(selectedBrushDither(brushes), "none");
    // With no preset selected, reading gives "none" while writing reports noPreset.
    EXPECT_EQ(setSelectedBrushDither(brushes, "noise"), BrushDitherWrite::noPreset);

    const BrushPreset mine = userPreset("mine");
    brushes.addPreset(mine);
    brushes.selectedPresetId.set(mine.id);
    EXPECT_EQ(setSelectedBrushDither(brushes, "bayer8x8"), BrushDitherWrite::written);
    EXPECT_EQ(selectedBrushDither(brushes), "bayer8x8");
    EXPECT_EQ(setSelectedBrushDither(brushes, "none"), BrushDitherWrite::written);
    EXPECT_FALSE(brushes.selectedPreset()->ditherPattern.has_value()); // cleared, not the text "none"

    // Reads the presets again from the folder, so the check covers the file as well as the copy in
    // memory. The preset is selected again by its id, which the file has to have kept.
    brushes.reloadPresets();
    brushes.selectedPresetId.set(mine.id);
    EXPECT_EQ(selectedBrushDither(brushes), "none");
}

TEST_F(BrushDitherPicker, AFailedWriteChangesNothing)
{
    BrushManager brushes({}, folder);
    const BrushPreset mine = userPreset("mine");
    brushes.addPreset(mine);
    brushes.selectedPresetId.set(mine.id);
    // An assertion, because the last check needs an earlier value that the failed write could have
    // replaced.
    ASSERT_EQ(setSelectedBrushDither(brushes, "bayer4x4"), BrushDitherWrite::written);
    // A folder that cannot be written (root ignores permissions, so the
    // folder is replaced by a file of the same name).
    fs::remove_all(folder);
    std::ofstream(folder) << "not a folder";
    EXPECT_EQ(setSelectedBrushDither(brushes, "noise"), BrushDitherWrite::failed);
    EXPECT_EQ(selectedBrushDither(brushes), "bayer4x4");
}

} // namespace
} // namespace ferno::testing
