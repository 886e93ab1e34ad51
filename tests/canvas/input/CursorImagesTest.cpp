#include "canvas/input/CursorImages.h"
#include "canvas/input/CanvasCursorChoice.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <map>

namespace ferno::testing {
namespace {

using Rgba = std::array<int, 4>;

Rgba pixelOf(const CursorImage& image, int x, int y)
{
    const std::uint8_t* p = image.at(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// An image of one opaque colour, its point size its pixel size.
CursorImage solid(int w, int h, Rgba c)
{
    CursorImage image = CursorImage::blank(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int i = 0; i < 4; ++i) image.at(x, y)[i] = std::uint8_t(c[std::size_t(i)]);
    return image;
}

constexpr Rgba red {255, 0, 0, 255};
constexpr Rgba blue {0, 0, 255, 255};
constexpr Rgba clear {0, 0, 0, 0};

// A library over made-up images of known sizes.
struct FakeImages {
    std::map<std::string, CursorImage> images {
        {"wide", solid(32, 24, red)},
        {"tall", solid(12, 16, red)},
        {"square20", solid(20, 20, red)},
        {"base15", solid(15, 15, red)},
        {"badge14", solid(14, 14, blue)},
    };
    int loads = 0;
    CursorLibrary library {[this](const std::string& name) -> std::optional<CursorImage> {
                               ++loads;
                               auto it = images.find(name);
                               if (it == images.end()) return std::nullopt;
                               return it->second;
                           },
        [](const std::string& name) -> std::optional<CursorImage> {
            if (name != "block") return std::nullopt;
            return solid(18, 16, {0, 0, 0, 255});
        }};
};

TEST(CursorImages, KeyNumbersAreShortestTextWithAPointAfterWholeNumbers)
{
    const std::pair<double, const char*> cases[] {
        {0.5, "0.5"}, {1, "1.0"}, {20, "20.0"}, {0.75, "0.75"}, {0.1, "0.1"}, {-2, "-2.0"}, {0.15, "0.15"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(cursorKeyNumber(value), text) << value;
}

TEST(CursorImages, ScaledImagesShrinkToFitAndAreNeverEnlarged)
{
    FakeImages f;
    const auto wide = f.library.scaledCursorImage("wide", 20);
    ASSERT_TRUE(wide);
    EXPECT_DOUBLE_EQ(wide->width, 20);
    EXPECT_DOUBLE_EQ(wide->height, 15);
    // Only the point size changes; the pixels stay as shipped.
    EXPECT_EQ(wide->pixelWidth, 32);
    EXPECT_EQ(wide->pixelHeight, 24);
    const auto tall = f.library.scaledCursorImage("tall", 20);
    EXPECT_DOUBLE_EQ(tall->width, 12);
    EXPECT_DOUBLE_EQ(tall->height, 16);
    // Kept: the second ask loads nothing.
    const int loads = f.loads;
    EXPECT_EQ(f.library.scaledCursorImage("wide", 20), wide);
    EXPECT_EQ(f.loads, loads);
    EXPECT_FALSE(f.library.scaledCursorImage("missing", 20));
}

TEST(CursorImages, CachedCursorHotSpotsStayInsideTheImage)
{
    FakeImages f;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double hx, hy;
        Point hot;
    } cases[] {{1.0, 1.0, {19, 19}}, {-0.5, 0.5, {0, 10}}, {nan, 0.25, {0, 5}}, {0.0, 2.0, {0, 19}}};
    for (const Case& c : cases) {
        const auto cursor = f.library.cachedCursor("square20", c.hx, c.hy, 1.0);
        ASSERT_TRUE(cursor);
        EXPECT_EQ(cursor->hotSpot, c.hot) << c.hx << "," << c.hy;
    }
    // One object per key; another scale is another key (and size).
    const auto a = f.library.cachedCursor("square20", 0.5, 0.5, 1.0);
    EXPECT_EQ(f.library.cachedCursor("square20", 0.5, 0.5, 1.0), a);
    const auto small = f.library.cachedCursor("square20", 0.5, 0.5, 0.75);
    EXPECT_NE(small, a);
    EXPECT_DOUBLE_EQ(small->image->width, 15);
    EXPECT_EQ(small->hotSpot, (Point {7.5, 7.5}));
    EXPECT_FALSE(f.library.cachedCursor("missing", 0.5, 0.5, 1.0));
}

TEST(CursorImages, ComposedCursorPutsTheBadgeInTheTopRightMargin)
{
    FakeImages f;
    const auto cursor = f.library.composedCursor("base15", "badge14", 0.5, 0.5, 14, 6);
    ASSERT_TRUE(cursor);
    const CursorImage& image = *cursor->image;
    EXPECT_EQ(image.pixelWidth, 42);
    EXPECT_EQ(image.pixelHeight, 42);
    EXPECT_DOUBLE_EQ(image.width, 21);
    EXPECT_DOUBLE_EQ(image.height, 21);
    EXPECT_EQ(cursor->hotSpot, (Point {7.5, 13.5}));
    // Badge: 28 x 28 pixels in the top-right corner, over the base.
    EXPECT_EQ(pixelOf(image, 14, 0), blue);
    EXPECT_EQ(pixelOf(image, 41, 27), blue);
    EXPECT_EQ(pixelOf(image, 20, 20), blue);
    EXPECT_EQ(pixelOf(image, 13, 0), clear);
    EXPECT_EQ(pixelOf(image, 41, 28), clear);
    // Base: 30 x 30 pixels at the bottom-left.
    EXPECT_EQ(pixelOf(image, 0, 41), red);
    EXPECT_EQ(pixelOf(image, 0, 12), red);
    EXPECT_EQ(pixelOf(image, 13, 41), red);
    EXPECT_EQ(pixelOf(image, 0, 11), clear);
    EXPECT_EQ(pixelOf(image, 30, 41), clear);
    // The badge's size is not in the key: the first cursor is served again.
    EXPECT_EQ(f.library.composedCursor("base15", "badge14", 0.5, 0.5, 8, 6), cursor);
    EXPECT_FALSE(f.library.composedCursor("base15", "missing", 0.5, 0.5, 14, 6));
}

TEST(CursorImages, ComposedInsideCursorKeepsTheBadgeWithinTheBase)
{
    FakeImages f;
    // Centre at the top-right corner: the badge is pushed back inside.
    const auto corner = f.library.composedInsideCursor("square20", "badge14", 1.0, 1.0, 11, 1.0, 0.0);
    ASSERT_TRUE(corner);
    const CursorImage& image = *corner->image;
    EXPECT_EQ(image.pixelWidth, 40);
    EXPECT_DOUBLE_EQ(image.width, 20);
    EXPECT_EQ(corner->hotSpot, (Point {19, 19}));
    // The badge is 22 x 22 pixels (11 points drawn at two pixels a point).
    EXPECT_EQ(pixelOf(image, 39, 0), blue);
    EXPECT_EQ(pixelOf(image, 18, 21), blue);
    EXPECT_EQ(pixelOf(image, 17, 0), red);
    EXPECT_EQ(pixelOf(image, 39, 22), red);
    // Centred on (0.74, 0.28) of the base: x 29.6 - 11 (held at 18 to stay inside), y from the top 0.2.
    const auto centred = f.library.composedInsideCursor("square20", "badge14", 0.15, 0.2, 11, 0.74, 0.28);
    EXPECT_EQ(pixelOf(*centred->image, 19, 1), blue);
    EXPECT_EQ(pixelOf(*centred->image, 38, 21), blue);
    EXPECT_EQ(pixelOf(*centred->image, 17, 5), red);
    EXPECT_EQ(pixelOf(*centred->image, 25, 24), red);
    EXPECT_EQ(centred->hotSpot, (Point {3, 4}));
}

TEST(CursorImages, SymbolCursorOutlinesAndShadowsTheGlyph)
{
    FakeImages f;
    const auto cursor = f.library.symbolCursor("block", 16, 0.5, 0.5);
    ASSERT_TRUE(cursor);
    const CursorImage& image = *cursor->image;
    EXPECT_DOUBLE_EQ(image.width, 28);
    EXPECT_DOUBLE_EQ(image.height, 26);
    EXPECT_EQ(cursor->hotSpot, (Point {14, 13}));
    // Pixels, two a point: the glyph from (5, 5) to (23, 21) points.
    EXPECT_EQ(pixelOf(image, 20, 20), (Rgba {0, 0, 0, 255}));
    EXPECT_EQ(pixelOf(image, 9, 20), (Rgba {255, 255, 255, 255})); // the one-point rim left of it
    EXPECT_EQ(pixelOf(image, 30, 43), (Rgba {255, 255, 255, 255})); // and below it
    EXPECT_EQ(pixelOf(image, 30, 45), (Rgba {0, 0, 0, 89})); // the shadow, two points down
    EXPECT_EQ(pixelOf(image, 7, 20), clear);
    EXPECT_FALSE(f.library.symbolCursor("missing", 16, 0.5, 0.5));
}

TEST(CursorImages, DrawingAveragesTheSourcePixelsEachTargetPixelCovers)
{
    CursorImage source = CursorImage::blank(2, 1);
    for (int i = 0; i < 4; ++i) source.at(0, 0)[i] = 200; // one opaque-ish grey and one clear
    CursorImage target = CursorImage::blank(2, 1);
    drawCursorImage(target, source, {{0, 0}, {1, 1}});
    EXPECT_EQ(pixelOf(target, 0, 0), (Rgba {100, 100, 100, 100}));
    // Half a pixel covered at the edge of a fractional rectangle.
    CursorImage edge = CursorImage::blank(2, 1);
    drawCursorImage(edge, solid(1, 1, red), {{0.5, 0}, {1, 1}});
    EXPECT_EQ(pixelOf(edge, 0, 0), (Rgba {128, 0, 0, 128}));
    EXPECT_EQ(pixelOf(edge, 1, 0), (Rgba {128, 0, 0, 128}));
    // Over what is there, source-over.
    drawCursorImage(edge, solid(1, 1, blue), {{0, 0}, {1, 1}});
    EXPECT_EQ(pixelOf(edge, 0, 0), blue);
}

// The shipped cursors: every image the canvas asks for exists, and each hot
// spot lies on (or right beside) the drawing, where the tool acts.
TEST(CursorImages, ShippedCursorsExistAndTheirHotSpotsTouchTheDrawing)
{
    const CanvasCursor imageCursors[] {CanvasCursor::crosshair, CanvasCursor::move, CanvasCursor::moveSelection,
        CanvasCursor::magicWand, CanvasCursor::magicWandAdd, CanvasCursor::magicWandSubtract,
        CanvasCursor::magicWandIntersect, CanvasCursor::lasso, CanvasCursor::lassoAdd, CanvasCursor::lassoSubtract,
        CanvasCursor::lassoIntersect, CanvasCursor::fill, CanvasCursor::eyedropper, CanvasCursor::text,
        CanvasCursor::rotate, CanvasCursor::slice, CanvasCursor::crossAdd, CanvasCursor::crossSubtract,
        CanvasCursor::crossIntersect, CanvasCursor::zoomIn, CanvasCursor::zoomOut};
    CursorLibrary& library = CursorLibrary::shared();
    for (CanvasCursor c : imageCursors) {
        const auto shape = canvasCursorImage(c, library);
        ASSERT_TRUE(shape) << int(c);
        const CursorImage& image = *shape->image;
        const double ppx = image.pixelWidth / image.width; // pixels a point
        const int hx = int(shape->hotSpot.x * ppx), hy = int(shape->hotSpot.y * ppx);
        ASSERT_TRUE(hx >= 0 && hy >= 0 && hx < image.pixelWidth && hy < image.pixelHeight) << int(c);
        bool inked = false;
        const int reach = int(std::ceil(2 * ppx));
        for (int y = std::max(0, hy - reach); y <= std::min(image.pixelHeight - 1, hy + reach); ++y)
            for (int x = std::max(0, hx - reach); x <= std::min(image.pixelWidth - 1, hx + reach); ++x)
                inked = inked || image.at(x, y)[3] > 128;
        EXPECT_TRUE(inked) << "nothing drawn near the hot spot of cursor " << int(c);
        EXPECT_EQ(canvasCursorImage(c, library), shape) << "built twice: " << int(c);
    }
    // The cross of tools without a cursor is the 20-point image at 0.75.
    const auto cross = canvasCursorImage(CanvasCursor::crosshair, library);
    EXPECT_DOUBLE_EQ(cross->image->width, 15);
    EXPECT_EQ(cross->hotSpot, (Point {7.5, 7.5}));
    // The selection cross with a badge: 20 + 6 points square, hot spot kept on the base.
    const auto add = canvasCursorImage(CanvasCursor::crossAdd, library);
    EXPECT_DOUBLE_EQ(add->image->width, 26);
    EXPECT_EQ(add->hotSpot, (Point {10, 16}));
    // The system's own cursors have no image.
    for (CanvasCursor c : {CanvasCursor::arrow, CanvasCursor::hidden, CanvasCursor::openHand, CanvasCursor::notAllowed})
        EXPECT_FALSE(canvasCursorImage(c, library)) << int(c);
}

} // namespace
} // namespace ferno::testing
