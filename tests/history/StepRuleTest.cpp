#include "history/StepRule.h"
#include "model/Artwork.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// One layer's cel, red, then painted blue at (0, 0) with or without an
// index plane on either side (of the given index, 1 and 2 by default).
StepJudgement judged(bool planeBefore, bool planeAfter, std::uint8_t indexAfter = 2)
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
    painted.image.setPixelIndices(planeAfter ? std::optional(std::vector<std::uint8_t>(16, indexAfter)) : std::nullopt);
    return judgeStep(before, after);
}

TEST(StepRule, ACelThatGainsOrLosesItsIndexPlaneIsKeptByItsRecordNotItsPixels)
{
    // A pixel payload carries no plane: only the same kind of picture on
    // both sides replays by its pixels.
    EXPECT_TRUE(judged(true, true, 1).payload);
    EXPECT_TRUE(judged(false, false).payload);
    for (const auto& [before, after] : {std::pair {true, false}, std::pair {false, true}}) {
        const StepJudgement j = judged(before, after);
        EXPECT_EQ(j.change, StepJudgement::Change::cels);
        EXPECT_FALSE(j.payload) << before << " " << after;
    }
}

TEST(StepRule, ACelWhoseIndexPlaneChangedIsKeptByItsRecord)
{
    // The plane is brought into step with replayed pixels by colour: where
    // the palette holds a colour twice it may name the other swatch, so a
    // changed plane is not left to the pixels.
    const StepJudgement j = judged(true, true, 2);
    EXPECT_EQ(j.change, StepJudgement::Change::cels);
    EXPECT_FALSE(j.payload);

    // Its pixels as they were and only its plane changed (a flip of a
    // picture that is its own mirror image): a step all the same.
    Artwork before = Artwork::make(2, 1);
    before.colorMode = ColorMode::indexed;
    const Uuid layer = before.layers[0].id;
    Trace cel;
    cel.image = PixelBuffer::filled(2, 1, PixelColor {0, 200, 0, 255}.packed());
    cel.image.setPixelIndices(std::vector<std::uint8_t> {0, 3});
    before.frames[0].traces.insert_or_assign(layer, cel);
    Artwork after = before;
    after.frames[0].traces.at(layer).image.setPixelIndices(std::vector<std::uint8_t> {3, 0});
    const StepJudgement flipped = judgeStep(before, after);
    EXPECT_EQ(flipped.change, StepJudgement::Change::cels);
    EXPECT_FALSE(flipped.payload);
}

} // namespace
} // namespace ferno
