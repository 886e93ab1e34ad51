// A stroke or shape that changes no pixel records no step: a click on the
// grey beside the canvas, the colour a pixel already has, the eraser over
// transparency. History once gained a "Pencil Stroke" that changed nothing.

#include "FreehandFixture.h"
#include "tools/BrushTool.h"
#include "tools/EllipseTool.h"
#include "tools/EraserTool.h"
#include "tools/LineTool.h"
#include "tools/PencilTool.h"
#include "tools/RectangleTool.h"

#include <gtest/gtest.h>

namespace ferno::testing {
namespace {

struct Gesture {
    const char* name;
    std::vector<PixelPoint> points;
    bool inkedFirst; // the canvas is filled with the ink before the gesture
};

template <class ToolType> void expectNoStep(const char* toolName, const std::vector<Gesture>& gestures)
{
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(std::string(toolName) + ": " + g.name);
        FreehandFixture<ToolType> f;
        if (g.inkedFirst) f.fill(freehandInk);
        // A real step first, undone: an unchanged stroke keeps the redo too.
        f.h.stroke(f.tool, {{8, 8}, {9, 9}});
        f.h.settle();
        const bool changed = f.steps() == 1;
        if (changed) f.h.undo();
        const auto picture = [&f] {
            const auto image = f.h.artwork().activeCelImage(0);
            return image ? std::vector<std::uint8_t>(image->pixels().begin(), image->pixels().end())
                         : std::vector<std::uint8_t>(16 * 16 * 4, 0);
        };
        const std::vector<std::uint8_t> before = picture();
        const std::int64_t steps = f.steps();
        f.h.stroke(f.tool, g.points);
        EXPECT_EQ(f.steps(), steps) << "a step that changed nothing";
        if (changed) {
            EXPECT_TRUE(f.h.history().canRedo());
        }
        EXPECT_EQ(picture(), before);
    }
}

TEST(UnchangedStroke, RecordsNoStep)
{
    // Beside the 16 x 16 canvas, left, right, above and below it.
    const std::vector<Gesture> beside {{"click left of the canvas", {{-3, 5}}, false},
        {"click right of the canvas", {{18, 5}}, false}, {"drag above the canvas", {{2, -4}, {12, -4}}, false},
        {"click below the canvas", {{7, 20}}, false}};
    std::vector<Gesture> paint = beside;
    paint.push_back({"the colour the pixels have", {{3, 3}, {6, 3}}, true});
    expectNoStep<PencilTool>("pencil", paint);
    expectNoStep<BrushTool>("brush", paint);
    std::vector<Gesture> erase = beside;
    erase.push_back({"over transparency", {{3, 3}, {6, 3}}, false});
    expectNoStep<EraserTool>("eraser", erase);
    const std::vector<Gesture> shapes {
        {"off the canvas", {{-6, -6}, {-2, -2}}, false}, {"the colour the pixels have", {{2, 2}, {6, 6}}, true}};
    expectNoStep<LineTool>("line", shapes);
    expectNoStep<RectangleTool>("rectangle", shapes);
    expectNoStep<EllipseTool>("ellipse", shapes);
}

} // namespace
} // namespace ferno::testing
