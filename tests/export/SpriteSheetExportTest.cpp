#include "export/ExportError.h"
#include "export/SpriteSheetExport.h"

#include "export/ExportFixtures.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::ExportEngine;
using namespace ferno::exporttest;
using Layout_ = SpriteSheetExportConfig::SheetLayout;

namespace {

using Rgba = std::array<std::uint8_t, 4>;

// Frames of given sizes with no pixels of interest: layouts read sizes only.
std::vector<FrameInfo> sized(const std::vector<std::pair<int, int>>& sizes)
{
    std::vector<FrameInfo> out;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        FrameInfo f;
        f.index = int(i);
        f.width = sizes[i].first;
        f.height = sizes[i].second;
        f.pixels.assign(std::size_t(f.width) * std::size_t(f.height) * 4, 0);
        out.push_back(f);
    }
    return out;
}

std::vector<Placement> at(const std::vector<std::pair<std::int64_t, std::int64_t>>& points)
{
    std::vector<Placement> out;
    for (std::size_t i = 0; i < points.size(); ++i) out.push_back({int(i), points[i].first, points[i].second});
    return out;
}

// n frames of w x h, each filled with one colour of its own.
Artwork solidFrames(int n, int w, int h)
{
    Artwork a = animation(w, h, std::vector<std::int64_t>(std::size_t(n), 100));
    for (int i = 0; i < n; ++i)
        a.frames[std::size_t(i)].traces.begin()->second.image
            = PixelBuffer::filled(w, h, PixelColor {std::uint8_t(50 * (i + 1)), 7, 9, 255}.packed());
    return a;
}

Rgba sheetPixel(const SpriteSheetExportResult& r, int x, int y)
{
    const std::size_t i = (std::size_t(y) * std::size_t(r.sheetWidth) + std::size_t(x)) * 4;
    return {r.sheetPixels[i], r.sheetPixels[i + 1], r.sheetPixels[i + 2], r.sheetPixels[i + 3]};
}

SpriteSheetExportConfig plain(Layout_ layout)
{
    SpriteSheetExportConfig c;
    c.layout = layout;
    return c;
}

} // namespace

TEST(SpriteSheetLayoutTest, StripsGridAndShelvesPlaceFramesAsWorkedOut)
{
    const auto three = sized({{16, 16}, {16, 16}, {16, 16}});
    Layout h = stripLayout(three, true, 2, 1, false);
    EXPECT_EQ(h.placements, at({{1, 1}, {19, 1}, {37, 1}}));
    EXPECT_EQ(std::make_pair(h.width, h.height), std::make_pair(std::int64_t(54), std::int64_t(18)));
    h = stripLayout(three, true, 2, 1, true);
    EXPECT_EQ(h.placements, at({{1, 1}, {19, 1}, {37, 1}}));
    EXPECT_EQ(std::make_pair(h.width, h.height), std::make_pair(std::int64_t(64), std::int64_t(32)));
    const Layout v = stripLayout(sized({{4, 3}, {6, 5}}), false, 1, 0, false);
    EXPECT_EQ(v.placements, at({{0, 0}, {0, 4}}));
    EXPECT_EQ(std::make_pair(v.width, v.height), std::make_pair(std::int64_t(6), std::int64_t(9)));

    struct GridCase {
        int frames;
        std::optional<int> columns;
        std::int64_t width, height;
    };
    const GridCase grids[] = {
        {5, std::nullopt, 30, 20}, // 3 columns, 2 rows of 10 x 10
        {3, 8, 80, 10}, // all eight columns reserved
        {3, 0, 10, 30}, // below 1: one column
        {3, -4, 10, 30},
    };
    for (const GridCase& g : grids) {
        const Layout l = gridLayout(sized(std::vector<std::pair<int, int>>(std::size_t(g.frames), {10, 10})), g.columns,
            0, 0, false);
        EXPECT_EQ(std::make_pair(l.width, l.height), std::make_pair(g.width, g.height)) << g.frames;
    }
    EXPECT_EQ(gridLayout(sized(std::vector<std::pair<int, int>>(5, {10, 10})), std::nullopt, 0, 0, false).placements[4],
        (Placement {4, 10, 10}));

    // Shelves: one frame sits inside the outer padding.
    const Layout one = packedLayout(sized({{7, 5}}), 3, 2, false);
    EXPECT_EQ(one.placements, at({{2, 2}}));
    EXPECT_EQ(std::make_pair(one.width, one.height), std::make_pair(std::int64_t(11), std::int64_t(9)));
    // Tallest first; equal heights keep frame order; the list stays in frame order.
    const Layout packed = packedLayout(sized({{4, 2}, {4, 6}, {4, 2}, {4, 6}}), 0, 0, false);
    // Area 64, side 8: shelf 8 wide; frames 1 and 3 on the first row, then 0 and 2.
    EXPECT_EQ(packed.placements, at({{0, 6}, {0, 0}, {4, 6}, {4, 0}}));
    EXPECT_EQ(std::make_pair(packed.width, packed.height), std::make_pair(std::int64_t(8), std::int64_t(8)));

    for (auto [in, out] : std::vector<std::pair<std::int64_t, std::int64_t>> {{-5, 1}, {0, 1}, {1, 1}, {54, 64}, {64, 64}})
        EXPECT_EQ(nextPowerOfTwo(in), out) << in;
}

TEST(SpriteSheetExportTest, ComposesFramesWithPaddingAndPowerOfTwo)
{
    auto config = plain(Layout_::horizontal);
    config.innerPadding = 2;
    config.outerPadding = 1;
    config.powerOfTwo = true;
    const auto r = exportSpriteSheet(solidFrames(3, 16, 16), config, "sprite");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->sheetWidth, 64);
    EXPECT_EQ(r->sheetHeight, 32);
    EXPECT_FALSE(r->metadata);
    for (int i = 0; i < 3; ++i) {
        const int x = 1 + 18 * i;
        EXPECT_EQ(sheetPixel(*r, x, 1), (Rgba {std::uint8_t(50 * (i + 1)), 7, 9, 255})) << i;
        EXPECT_EQ(sheetPixel(*r, x + 15, 16), (Rgba {std::uint8_t(50 * (i + 1)), 7, 9, 255})) << i;
        EXPECT_EQ(sheetPixel(*r, x - 1, 1)[3], 0) << i; // padding stays clear
    }
    EXPECT_EQ(sheetPixel(*r, 63, 31)[3], 0);

    EXPECT_FALSE(exportSpriteSheet(solidFrames(0, 4, 4), config, "sprite"));
    Artwork noWidth = solidFrames(1, 4, 4);
    noWidth.width = 0;
    EXPECT_FALSE(exportSpriteSheet(noWidth, config, "sprite"));
    config.scale = 1 << 16;
    EXPECT_THROW(exportSpriteSheet(solidFrames(1, 16, 16), config, "sprite"), ExportError);
}

TEST(SpriteSheetExportTest, TrimsBeforeScalingAndKeepsTheTrimInCanvasPixels)
{
    Artwork a = solidFrames(3, 10, 8);
    // Frame 0: visible pixels from (3, 5), 4 x 2. Frame 1: nothing. Frame 2: touching every edge.
    PixelBuffer part(10, 8);
    for (int y = 5; y < 7; ++y)
        for (int x = 3; x < 7; ++x) part.writePixel(x, y, {9, 9, 9, 255});
    a.frames[0].traces.begin()->second.image = part;
    a.frames[1].traces.begin()->second.image = PixelBuffer(10, 8);
    auto config = plain(Layout_::vertical);
    config.trimFrames = true;
    config.scale = 2;
    config.exportJSON = true;
    config.jsonFormat = SpriteSheetExportConfig::JSONFormat::array;
    const auto r = exportSpriteSheet(a, config, "sprite");
    ASSERT_TRUE(r && r->metadata);
    const auto& entries = std::get<1>(r->metadata->frames);
    ASSERT_EQ(entries.size(), 3u);
    const SpriteSheetMetadata::Size source {20, 16};
    struct Want {
        bool trimmed;
        SpriteSheetMetadata::Rect frame, spriteSourceSize;
    };
    const Want want[] = {
        {true, {0, 0, 8, 4}, {6, 10, 8, 4}},
        {true, {0, 4, 2, 2}, {0, 0, 2, 2}}, // nothing visible: trimmed to one transparent pixel
        {false, {0, 6, 20, 16}, {0, 0, 20, 16}}, // its pixels reach every edge: nothing trimmed
    };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i].filename, "sprite_00" + std::to_string(i) + ".png");
        EXPECT_EQ(entries[i].data.trimmed, want[i].trimmed) << i;
        EXPECT_EQ(entries[i].data.frame, want[i].frame) << i;
        EXPECT_EQ(entries[i].data.spriteSourceSize, want[i].spriteSourceSize) << i;
        EXPECT_EQ(entries[i].data.sourceSize, source) << i;
        EXPECT_EQ(entries[i].data.duration, 100) << i;
    }
    EXPECT_EQ(r->sheetWidth, 20);
    EXPECT_EQ(r->sheetHeight, 22);
    EXPECT_EQ(sheetPixel(*r, 1, 5)[3], 0);
    EXPECT_EQ(sheetPixel(*r, 7, 3), (Rgba {9, 9, 9, 255}));
    EXPECT_EQ(r->metadata->meta.scale, "2");
}

TEST(SpriteSheetExportTest, ExtrusionFillsOnlyPaddingWithEdgeAndCornerPixels)
{
    // Two 2 x 2 frames side by side; each pixel distinct by frame and place.
    Artwork a = solidFrames(2, 2, 2);
    for (int f = 0; f < 2; ++f) {
        PixelBuffer px(2, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) px.writePixel(x, y, {std::uint8_t(100 * f + 10 * y + x + 1), 0, 0, 255});
        a.frames[std::size_t(f)].traces.begin()->second.image = px;
    }
    auto config = plain(Layout_::horizontal);
    config.extrudeEdges = true;
    config.extrudeAmount = 1;
    config.innerPadding = 1;
    config.outerPadding = 1;
    auto r = exportSpriteSheet(a, config, "sprite");
    ASSERT_TRUE(r);
    // The padding lies between the two extrusions: 1 + 2 + (1 + 1 + 1) + 2 + 1.
    ASSERT_EQ(r->sheetWidth, 9);
    ASSERT_EQ(r->sheetHeight, 4);
    const auto red = [&](int x, int y) { return int(sheetPixel(*r, x, y)[0]); };
    // Frame 0 at (1, 1): corners, top row and left column copied outward.
    EXPECT_EQ(red(0, 0), 1);
    EXPECT_EQ(red(1, 0), 1);
    EXPECT_EQ(red(2, 0), 2);
    EXPECT_EQ(red(0, 2), 11);
    EXPECT_EQ(red(1, 3), 11);
    // Between them: frame 0's right column, the clear padding, frame 1's left.
    EXPECT_EQ(red(3, 1), 2);
    EXPECT_EQ(red(3, 3), 12);
    EXPECT_EQ(sheetPixel(*r, 4, 1)[3], 0);
    EXPECT_EQ(red(5, 1), 101);
    EXPECT_EQ(red(5, 0), 101);
    // Frame 1 at (6, 1): its right column out to the sheet edge.
    EXPECT_EQ(red(8, 2), 112);
    EXPECT_EQ(red(8, 3), 112);

    // Without inner padding the extrusions still lie side by side.
    config.innerPadding = 0;
    r = exportSpriteSheet(a, config, "sprite");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->sheetWidth, 8);
    EXPECT_EQ(red(2, 1), 2);
    EXPECT_EQ(red(3, 1), 2);
    EXPECT_EQ(red(4, 1), 101);
    EXPECT_EQ(red(5, 1), 101);
    // Outer padding 0: nothing outside the sheet, frames on the border unextruded.
    config.outerPadding = 0;
    r = exportSpriteSheet(a, config, "sprite");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->sheetWidth, 6);
    EXPECT_EQ(r->sheetHeight, 2);
    EXPECT_EQ(red(0, 0), 1);
    EXPECT_EQ(red(1, 0), 2);
    EXPECT_EQ(red(2, 0), 2);
    EXPECT_EQ(red(3, 0), 101);
    EXPECT_EQ(red(4, 0), 101);
}

// Every layout, with and without padding: each frame keeps its pixels and is
// ringed by its own edge colours, and nothing else on the sheet is painted.
// A blank frame among red ones must not clear their edges.
TEST(SpriteSheetExportTest, EachFramesExtrusionIsItsOwnInEveryLayout)
{
    Artwork a = solidFrames(4, 5, 3);
    a.frames[1].traces.begin()->second.image = PixelBuffer(5, 3); // blank
    a.frames[2].traces.begin()->second.image = PixelBuffer::filled(5, 3, PixelColor {255, 0, 0, 255}.packed());
    a.frames[3].traces.begin()->second.image = PixelBuffer::filled(5, 3, PixelColor {0, 255, 0, 255}.packed());
    for (const Layout_ layout : {Layout_::horizontal, Layout_::vertical, Layout_::grid, Layout_::packed})
        for (int inner : {0, 1, 3})
            for (int outer : {0, 1}) {
                if (inner == 0 && outer == 0) continue; // the dialog offers no extrusion then
                SCOPED_TRACE(std::to_string(int(layout)) + ", inner " + std::to_string(inner) + ", outer "
                    + std::to_string(outer));
                auto config = plain(layout);
                config.extrudeEdges = true;
                config.extrudeAmount = 1;
                config.innerPadding = inner;
                config.outerPadding = outer;
                config.exportJSON = true;
                const auto r = exportSpriteSheet(a, config, "sprite");
                ASSERT_TRUE(r && r->metadata);
                const auto& frames = std::get<0>(r->metadata->frames);
                // The sheet as it must be: each frame's rectangle grown by one,
                // clipped to the sheet, in its frame's colour; no two overlap.
                std::vector<Rgba> want(std::size_t(r->sheetWidth) * std::size_t(r->sheetHeight), Rgba {0, 0, 0, 0});
                std::vector<int> owner(want.size(), -1);
                int index = 0;
                for (const auto& [name, data] : frames) {
                    const PixelBuffer& cel = a.frames[std::size_t(index)].traces.begin()->second.image;
                    const PixelColor c = cel.pixelColor(0, 0);
                    for (std::int64_t y = data.frame.y - 1; y <= data.frame.y + data.frame.h; ++y)
                        for (std::int64_t x = data.frame.x - 1; x <= data.frame.x + data.frame.w; ++x) {
                            if (x < 0 || y < 0 || x >= r->sheetWidth || y >= r->sheetHeight) continue;
                            const std::size_t at = std::size_t(y) * std::size_t(r->sheetWidth) + std::size_t(x);
                            ASSERT_EQ(owner[at], -1)
                                << name << " meets frame " << owner[at] << " at " << x << ", " << y;
                            owner[at] = index;
                            want[at] = c.a ? Rgba {c.r, c.g, c.b, c.a} : Rgba {0, 0, 0, 0};
                        }
                    ++index;
                }
                for (int y = 0; y < r->sheetHeight; ++y)
                    for (int x = 0; x < r->sheetWidth; ++x)
                        ASSERT_EQ(
                            sheetPixel(*r, x, y), want[std::size_t(y) * std::size_t(r->sheetWidth) + std::size_t(x)])
                            << x << ", " << y;
            }
}
