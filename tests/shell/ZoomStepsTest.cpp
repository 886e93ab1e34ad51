#include "shell/ZoomSteps.h"

#include "canvas/CanvasViewModel.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

TEST(ZoomStepsTest, ButtonsDisableAtTheBoundsAndWhereAStepWouldStay)
{
    const std::vector<double> builtIn = CanvasViewModel::builtInSnapLevels();
    const std::vector<double> from25 {0.25, 0.5, 1, 2};
    const struct {
        const std::vector<double>& levels;
        double zoom;
        bool in;
        bool enabled;
    } cases[] = {
        {builtIn, 1, true, true},
        {builtIn, 1, false, true},
        {builtIn, 128, true, false},
        {builtIn, 0.083333, false, false},
        {builtIn, 0.1, false, false},
        // A custom list starting above the lower bound: at its first level
        // zoom out would stay where it is; at its last, zoom in would.
        {from25, 0.25, false, false},
        {from25, 0.2504, false, false},
        {from25, 0.5, false, true},
        {from25, 2, true, false},
        {from25, 1.5, true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomSteps::canStep(c.levels, c.zoom, c.in), c.enabled) << c.zoom << (c.in ? " in" : " out");
}

} // namespace
} // namespace ferno
