#include "tools/transform/PixelArtResampling.h"

#include "model/PixelBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <set>

namespace ferno {
namespace {

std::uint32_t rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
{
    const std::uint8_t bytes[4] = {r, g, b, a};
    std::uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

// A w x h image from one colour per pixel, row-major.
std::vector<std::uint8_t> image(const std::vector<std::uint32_t>& colors)
{
    std::vector<std::uint8_t> out(colors.size() * 4);
    std::memcpy(out.data(), colors.data(), out.size());
    return out;
}

std::uint32_t at(const RgbaImage& img, int x, int y)
{
    std::uint32_t v;
    std::memcpy(&v, img.pixels.data() + (std::size_t(y) * img.width + x) * 4, 4);
    return v;
}

// A sprite with a few flat colours, a diagonal edge and transparent corners.
std::vector<std::uint8_t> sprite(int w, int h)
{
    std::vector<std::uint32_t> c(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint32_t v = 0;
            if (x + y >= 2 && x + y <= w + h - 4) v = (x > y) ? rgba(200, 40, 40) : rgba(30, 90, 220);
            if (x == w / 2) v = rgba(250, 250, 0, 128);
            c[std::size_t(y) * w + x] = v;
        }
    return image(c);
}

std::set<std::uint32_t> colorsOf(std::span<const std::uint8_t> px)
{
    std::set<std::uint32_t> out;
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        std::uint32_t v;
        std::memcpy(&v, px.data() + i, 4);
        out.insert(v);
    }
    return out;
}

TEST(Scale2x, FollowsTheEpxRuleLikeThePixelBuffer)
{
    // 3 x 3: X fills the top-left corner, Y the rest. The centre P's top-left
    // output takes X (above and left agree), its bottom-right Y.
    const std::uint32_t X = rgba(255, 0, 0), Y = rgba(0, 0, 255), P = rgba(0, 255, 0);
    const auto src = image({X, X, Y, X, P, Y, Y, Y, Y});
    const RgbaImage out = scale2xImage(src, 3, 3);
    ASSERT_EQ(out.width, 6);
    ASSERT_EQ(out.height, 6);
    EXPECT_EQ(at(out, 2, 2), X);
    EXPECT_EQ(at(out, 3, 2), P);
    EXPECT_EQ(at(out, 2, 3), P);
    EXPECT_EQ(at(out, 3, 3), Y);
    // The same bytes as the model's own doubling, on a bigger picture.
    const auto big = sprite(13, 9);
    const RgbaImage mine = scale2xImage(big, 13, 9);
    const PixelBuffer theirs = PixelBuffer(13, 9, big).scale2x();
    EXPECT_TRUE(std::equal(mine.pixels.begin(), mine.pixels.end(), theirs.pixels().begin(), theirs.pixels().end()));
    // Too few bytes: nothing.
    EXPECT_TRUE(isEmptyImage(scale2xImage(src, 4, 4)));
}

TEST(RotSprite, SizesIdentityAndMirrors)
{
    const auto src = sprite(12, 7);
    // Angle 0 and scale 1 give the input back byte for byte.
    const RgbaImage same = rotSpriteTransform(src, 12, 7, 0, 1, 1);
    ASSERT_EQ(same.width, 12);
    ASSERT_EQ(same.height, 7);
    EXPECT_EQ(same.pixels, src);
    // A quarter turn swaps the sides.
    const RgbaImage quarter = rotSpriteTransform(src, 12, 7, std::numbers::pi / 2, 1, 1);
    EXPECT_EQ(quarter.width, 7);
    EXPECT_EQ(quarter.height, 12);
    // scaleX -1 at angle 0 mirrors left to right.
    const RgbaImage mirrored = rotSpriteTransform(src, 12, 7, 0, -1, 1);
    ASSERT_EQ(mirrored.width, 12);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 12; ++x) EXPECT_EQ(at(mirrored, x, y), at(same, 11 - x, y)) << x << "," << y;
    // One opaque pixel stays itself.
    const auto one = image({rgba(1, 2, 3)});
    EXPECT_EQ(rotSpriteTransform(one, 1, 1, 0, 1, 1).pixels, one);
    // Scale 0 rounds below a pixel; a missing input is empty.
    EXPECT_TRUE(isEmptyImage(rotSpriteTransform(src, 12, 7, 0, 0, 1)));
    EXPECT_TRUE(isEmptyImage(rotSpriteTransform({}, 0, 0, 0.3, 1, 1)));
    EXPECT_TRUE(isEmptyImage(rotSpriteTransform(src, 12, 8, 0.3, 1, 1)));
}

TEST(RotSprite, NeverInventsAColour)
{
    const auto src = sprite(21, 15);
    const std::set<std::uint32_t> input = colorsOf(src);
    for (const double degrees : {10.0, 33.3, 45.0, 137.0, -71.0}) {
        for (const double scale : {1.0, 1.7, 0.6}) {
            const RgbaImage out = rotSpriteTransform(src, 21, 15, degrees * std::numbers::pi / 180, scale, scale);
            ASSERT_FALSE(isEmptyImage(out));
            for (const std::uint32_t c : colorsOf(out.pixels))
                EXPECT_TRUE(c == 0 || input.contains(c)) << degrees << " " << scale;
        }
    }
    // A transparent input stays transparent at its computed size.
    const std::vector<std::uint8_t> clear(10 * 10 * 4, 0);
    const RgbaImage none = rotSpriteTransform(clear, 10, 10, 0.5, 1, 1);
    ASSERT_FALSE(isEmptyImage(none));
    EXPECT_EQ(colorsOf(none.pixels), std::set<std::uint32_t> {0});
}

TEST(RotSprite, MajorityTieGoesToTheFirstToReachTheCount)
{
    const std::uint32_t A = rgba(10, 0, 0), B = rgba(0, 10, 0), clear = rgba(5, 5, 5, 0);
    struct Case {
        const char* what;
        std::vector<std::uint32_t> block;
        std::uint32_t winner;
    };
    std::vector<Case> cases;
    {
        // A comes first but B reaches 32 before A does.
        std::vector<std::uint32_t> b {A};
        b.insert(b.end(), 32, B);
        b.insert(b.end(), 31, A);
        cases.push_back({"B first to 32", b, B});
    }
    {
        std::vector<std::uint32_t> b;
        for (int i = 0; i < 32; ++i) {
            b.push_back(A);
            b.push_back(B);
        }
        cases.push_back({"alternating: A reaches 32 first", b, A});
    }
    cases.push_back({"transparent never wins", {clear, clear, clear, B}, B});
    cases.push_back({"all transparent", {clear, clear}, 0});
    for (const Case& c : cases) EXPECT_EQ(majorityColor(c.block), c.winner) << c.what;
}

TEST(RotSprite, RefusesPiecesWhoseEightfoldCopyIsTooBig)
{
    EXPECT_TRUE(rotSpriteFits(1024, 1024));
    EXPECT_FALSE(rotSpriteFits(1025, 1024));
    EXPECT_FALSE(rotSpriteFits(4096, 4096));
    EXPECT_FALSE(rotSpriteFits(0, 5));
}

} // namespace
} // namespace ferno
