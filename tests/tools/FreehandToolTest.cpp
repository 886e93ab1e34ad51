#include "FreehandFixture.h"
#include "tools/BrushTool.h"
#include "tools/PencilTool.h"

#include <gtest/gtest.h>

namespace ferno::testing {
namespace {

// What every freehand tool does alike, with each tool's own step name.
template <class ToolType> struct StrokeNames;
template <> struct StrokeNames<PencilTool> {
    static constexpr const char* step = "Pencil Stroke";
    static constexpr const char* icon = "pencil.line";
};
template <> struct StrokeNames<BrushTool> {
    static constexpr const char* step = "Brush Stroke";
    static constexpr const char* icon = "paintbrush.pointed.fill";
};

template <class ToolType> class FreehandTools : public ::testing::Test {};
using PaintingTools = ::testing::Types<PencilTool, BrushTool>;
TYPED_TEST_SUITE(FreehandTools, PaintingTools);

TYPED_TEST(FreehandTools, AClickIsOneStepAndAnUnchangedClickNone)
{
    FreehandFixture<TypeParam> f;
    f.h.stroke(f.tool, {{4, 5}});
    EXPECT_EQ(f.at(4, 5), freehandInk);
    EXPECT_EQ(f.paintedCount(), 1);
    ASSERT_EQ(f.steps(), 1);
    EXPECT_EQ(f.h.history().entries()[0].actionName, StrokeNames<TypeParam>::step);
    EXPECT_EQ(f.h.history().entries()[0].iconName, StrokeNames<TypeParam>::icon);

    // The same click again changes nothing: there is nothing to undo.
    f.h.stroke(f.tool, {{4, 5}});
    EXPECT_EQ(f.steps(), 1);
}

TYPED_TEST(FreehandTools, LockedOrMissingLayersAreRefused)
{
    for (const int layer : {0, 4, -1}) {
        FreehandFixture<TypeParam> f;
        f.h.artwork().layers[0].isLocked = layer == 0;
        f.h.defaults().activeLayerIndex = layer;
        f.h.stroke(f.tool, {{2, 2}, {5, 2}, {5, 2}});
        EXPECT_EQ(f.h.warnings, (std::vector<std::string> {"Layer is locked."})) << layer;
        EXPECT_EQ(f.steps(), 0);
        EXPECT_FALSE(f.tool.isDrawing());
        f.h.artwork().layers[0].isLocked = false;
        EXPECT_EQ(f.opaqueCount(), 0);
    }
}

// Mend: with symmetry the anti-jag clean-up works on each copy's own path,
// so the mirror's pixels are never taken for corners.
TYPED_TEST(FreehandTools, AntiJagKeepsMirroredCopies)
{
    FreehandFixture<TypeParam> f;
    f.tool.antiJagMode = true;
    f.h.defaults().symmetryState.enabled = true;
    f.h.defaults().symmetryState.mode = SymmetryMode {SymmetryMode::vertical};
    f.h.stroke(f.tool, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 1}});
    // Both staircases lose their corners; neither copy loses its ends.
    EXPECT_EQ(f.paintedInRow(0), (std::vector<int> {0, 15}));
    EXPECT_EQ(f.paintedInRow(1), (std::vector<int> {2, 13}));
}

} // namespace
} // namespace ferno::testing
