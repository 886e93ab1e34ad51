/*
 * Checks two ways of laying one RGBA byte picture over another, both of which write their result
 * into the lower picture's array. The one-pixel helpers feed small tables of cases to
 * compositeCelOver and mergePictureOver. A second, plain implementation of the first rule then
 * serves as the yardstick for a sweep over all 256 x 256 alpha pairs. The other tests fix what
 * happens when the pictures differ in size or an array is too short.
 */
#include "commands/CompositeCelOver.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace ferno {
namespace {

using Px = std::array<std::uint8_t, 4>;

// The canvas vector is both input and output, so the result is read back from it after the call.
Px over(Px below, Px above, double opacity)
{
    std::vector<std::uint8_t> canvas(below.begin(), below.end());
    const std::vector<std::uint8_t> cel(above.begin(), above.end());
    compositeCelOver(canvas, 1, 1, 1, 1, opacity, cel);
    return {canvas[0], canvas[1], canvas[2], canvas[3]};
}

// Here each picture is followed by its own width and height and the opacity comes last, unlike the
// order compositeCelOver takes.
Px mergeDownPixel(Px below, Px above, double opacity)
{
    std::vector<std::uint8_t> lower(below.begin(), below.end());
    const std::vector<std::uint8_t> upper(above.begin(), above.end());
    mergePictureOver(lower, 1, 1, upper, 1, 1, opacity);
    return {lower[0], lower[1], lower[2], lower[3]};
}

TEST(CompositeCelOver, TruncatesInDoubles)
{
    struct Case {
        Px below, above;
        double opacity;
        Px expected;
    };
    const Case cases[] {
        {{0, 0, 0, 0}, {255, 0, 0, 255}, 0.5, {255, 0, 0, 127}}, // 127.5 cuts to 127
        {{0, 0, 0, 0}, {255, 0, 0, 255}, 0.999, {255, 0, 0, 254}},
        {{0, 0, 255, 255}, {255, 0, 0, 255}, 1.0, {255, 0, 0, 255}}, // opaque replaces
        {{0, 0, 255, 255}, {255, 0, 0, 255}, 0.5, {127, 0, 127, 255}},
        {{0, 0, 255, 255}, {255, 0, 0, 0}, 1.0, {0, 0, 255, 255}}, // transparent adds nothing
        {{10, 20, 30, 40}, {255, 0, 0, 255}, 0.0, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        const Px got = over(c.below, c.above, c.opacity);
        EXPECT_EQ(got, c.expected) << "opacity " << c.opacity;
    }
    // 0.765 of a unit of alpha cuts to 0.
    EXPECT_EQ(over({0, 0, 0, 0}, {255, 0, 0, 255}, 0.003)[3], 0);
}

// The rule as written, one pixel at a time.
Px formula(Px d, Px s, double o)
{
    // The scaled alpha stays a double: opaque at opacity 0.5 is exactly 0.5 here, where a byte
    // would hold 127 / 255.
    const double sa = o * (double(s[3]) / 255.0);
    // The early return keeps the backdrop's exact bytes; sending them through the division and the
    // cut below could lower a channel by one.
    if (sa <= 0) return d;
    const double da = double(d[3]) / 255.0;
    const double oa = sa + (1.0 - sa) * da;
    if (oa <= 0) return d;
    Px out {};
    // Colours are weighted by alpha, summed, then divided by the joint alpha. Red at 0.5 over
    // opaque blue has oa = 1, so red is 0.5 x 255 = 127.5, cut to 127, and blue comes out the
    // same.
    for (int c = 0; c < 3; ++c)
        out[std::size_t(c)]
            = std::uint8_t(std::trunc((sa * s[std::size_t(c)] + (1.0 - sa) * (da * d[std::size_t(c)])) / oa));
    out[3] = std::uint8_t(std::trunc(oa * 255.0));
    return out;
}

TEST(CompositeCelOver, MatchesTheFormulaOverEveryAlphaPair)
{
    // One row per source alpha, one column per backdrop alpha.
    for (const double o : {0.003, 0.37, 0.5, 0.8, 1.0}) {
        std::vector<std::uint8_t> canvas, cel;
        for (int sa = 0; sa < 256; ++sa)
            for (int da = 0; da < 256; ++da) {
                // The cast wraps da * 7 modulo 256, so da = 40 stores 24 and the red channel
                // varies separately from the alpha.
                canvas.insert(canvas.end(), {std::uint8_t(da * 7), 200, std::uint8_t(255 - da), std::uint8_t(da)});
                cel.insert(cel.end(), {std::uint8_t(sa), 13, std::uint8_t(sa * 3), std::uint8_t(sa)});
            }
        // The call overwrites the canvas, and the formula needs the backdrop as it was.
        const std::vector<std::uint8_t> before = canvas;
        compositeCelOver(canvas, 256, 256, 256, 256, o, cel);
        for (std::size_t i = 0; i < canvas.size(); i += 4) {
            const Px expected = formula({before[i], before[i + 1], before[i + 2], before[i + 3]},
                {cel[i], cel[i + 1], cel[i + 2], cel[i + 3]}, o);
            // The printed index is sa * 256 + da, so a failure at 700 means source alpha 2 over
            // backdrop alpha 188.
            ASSERT_EQ((Px {canvas[i], canvas[i + 1], canvas[i + 2], canvas[i + 3]}), expected) << o << " at " << i / 4;
        }
    }
}

TEST(CompositeCelOver, SkipsPixelsBeyondEitherArray)
{
    // A 2 x 2 layer over a 2 x 2 canvas, but the cel holds one pixel only.
    std::vector<std::uint8_t> canvas(16, 9);
    const std::vector<std::uint8_t> cel {1, 2, 3, 255};
    compositeCelOver(canvas, 2, 2, 2, 2, 1.0, cel);
    EXPECT_EQ((std::vector<std::uint8_t>(canvas.begin(), canvas.begin() + 8)),
        (std::vector<std::uint8_t> {1, 2, 3, 255, 9, 9, 9, 9}));
    // A layer wider than the canvas is read with its own row length.
    std::vector<std::uint8_t> small(4, 0);
    const std::vector<std::uint8_t> wide {0, 0, 0, 0, 5, 5, 5, 255, 7, 7, 7, 255, 0, 0, 0, 0};
    // Just layer pixel (0, 0) falls on this canvas, and it is transparent, so the opaque pixels at
    // (1, 0) and (0, 1) must leave no mark.
    compositeCelOver(small, 1, 1, 2, 2, 1.0, wide);
    EXPECT_EQ(small, (std::vector<std::uint8_t> {0, 0, 0, 0}));
}

TEST(MergePictureOver, ScalesAlphaToAByteFirst)
{
    struct Case {
        Px below, above;
        double opacity;
        Px expected;
    };
    // The upper alpha times the opacity is cut to a byte before blending: 255 x 0.999 = 254.745
    // gives 254. The 0.003 case tells this rule from the one in doubles, which would lower the
    // blue to 254.
    const Case cases[] {
        {{0, 0, 0, 0}, {255, 0, 0, 255}, 0.5, {255, 0, 0, 127}},
        {{0, 0, 255, 255}, {255, 0, 0, 255}, 0.003, {0, 0, 255, 255}}, // e = 0: untouched
        {{0, 0, 255, 255}, {255, 0, 0, 255}, 1.0, {255, 0, 0, 255}},
        {{0, 0, 0, 0}, {255, 0, 0, 255}, 0.999, {255, 0, 0, 254}},
        {{0, 0, 0, 0}, {200, 100, 50, 128}, 0.5, {200, 100, 50, 64}},
    };
    for (const Case& c : cases) EXPECT_EQ(mergeDownPixel(c.below, c.above, c.opacity), c.expected) << c.opacity;
}

TEST(MergePictureOver, OnlyTheOverlappingTopLeftArea)
{
    // 2 x 1 upper over a 1 x 2 lower: only (0, 0) overlaps.
    std::vector<std::uint8_t> lower(8, 0);
    const std::vector<std::uint8_t> upper {9, 9, 9, 255, 8, 8, 8, 255};
    // Both second pixels sit at byte 4 of their arrays but at different places, so walking the
    // arrays in step would wrongly paint 8, 8, 8 into the lower row.
    mergePictureOver(lower, 1, 2, upper, 2, 1, 1.0);
    EXPECT_EQ(lower, (std::vector<std::uint8_t> {9, 9, 9, 255, 0, 0, 0, 0}));
}

} // namespace
} // namespace ferno
