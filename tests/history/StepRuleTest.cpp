#include "history/StepRule.h"
#include "model/Artwork.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// One layer's cel, red, then painted blue at (0, 0) with or without an
// index plane on either side.
StepJudgement judged(bool planeBefore, bool planeAfter)
{
    Artwork before = Artwork::make(4, 4);
    before.colorMode = ColorMode::indexed;
    const Uuid layer = before.layers[0].id;
    Trace cel;
    cel.image = PixelBuffer::filled(4, 4, PixelColor {255, 0, 0, 255}.packed());
    if (planeBefore) cel.image.setPixelIndices(std::vector<std::uint8_t>(16, 1));
    before.frames[0].traces.insert_or_assign(layer, cel);
    Artwork after = before;
    Trace& painted = after.frames[0].traces.at(layer);
    painted.image.writePixel(0, 0, PixelColor {0, 0, 255, 255});
    painted.image.setPixelIndices(planeAfter ? std::optional(std::vector<std::uint8_t>(16, 2)) : std::nullopt);
    return judgeStep(before, after);
}

TEST(StepRule, ACelThatGainsOrLosesItsIndexPlaneIsKeptByItsRecordNotItsPixels)
{
    // A pixel payload carries no plane: only the same kind of picture on
    // both sides replays by its pixels.
    EXPECT_TRUE(judged(true, true).payload);
    EXPECT_TRUE(judged(false, false).payload);
    for (const auto& [before, after] : {std::pair {true, false}, std::pair {false, true}}) {
        const StepJudgement j = judged(before, after);
        EXPECT_EQ(j.change, StepJudgement::Change::cels);
        EXPECT_FALSE(j.payload) << before << " " << after;
    }
}

} // namespace
} // namespace ferno
