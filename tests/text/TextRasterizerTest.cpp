#include "text/TextRasterizer.h"

#include "TextFixtures.h"
#include "base/AtomicFile.h"
#include "platform/image/PngCodec.h"
#include "text/FontManager.h"
#include "text/PixelFont.h"

#include <gtest/gtest.h>

#include <array>

namespace ferno {
namespace {

using textfixtures::text;
using Pixel = std::array<std::uint8_t, 4>;

const FontManager& builtinOnly()
{
    static FontManager fonts(FontManager::Options {"/nonexistent-ferno-fonts", {}, [] { return std::string(); }});
    return fonts;
}

TextRasterizer::Result draw(const TextContent& t, const FontManager& fonts = builtinOnly())
{
    return TextRasterizer::render(t, TextLayout::compute(t, fonts), fonts);
}

Pixel at(const TextRasterizer::Result& r, int x, int y)
{
    const std::size_t i = (std::size_t(y) * std::size_t(r.width) + std::size_t(x)) * 4;
    return {r.rgba[i], r.rgba[i + 1], r.rgba[i + 2], r.rgba[i + 3]};
}

// The first row with any ink, or -1.
int firstInkedRow(const TextRasterizer::Result& r)
{
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            if (at(r, x, y)[3] != 0) return y;
    return -1;
}

int inkedCount(const TextRasterizer::Result& r)
{
    int n = 0;
    for (std::size_t i = 3; i < r.rgba.size(); i += 4) n += r.rgba[i] != 0;
    return n;
}

// The built-in glyph as '#' and '.' rows, scaled by whole pixels.
std::vector<std::string> rowsOf(const TextRasterizer::Result& r, int x0, int y0, int w, int h)
{
    std::vector<std::string> rows;
    for (int y = y0; y < y0 + h; ++y) {
        std::string row;
        for (int x = x0; x < x0 + w; ++x) row += at(r, x, y)[3] ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

TEST(TextRasterizer, EmptyPointTextIsOneTransparentColumn)
{
    const auto r = draw(text(""));
    EXPECT_EQ(r.width, 1);
    EXPECT_EQ(r.height, 8);
    EXPECT_EQ(r.rgba.size(), 32u);
    EXPECT_EQ(inkedCount(r), 0);
}

TEST(TextRasterizer, DrawsGlyphsAsWholeSquaresOnTheLineBottom)
{
    TextContent t = text("A", {10, 20, 30, 255});
    t.boxMode = BoxMode::point({-5, 9});
    auto r = draw(t);
    EXPECT_EQ(r.width, 6);
    EXPECT_EQ(r.height, 8);
    EXPECT_EQ(r.originInCanvas, (IntPoint {-5, 9}));
    EXPECT_EQ(rowsOf(r, 0, 0, 6, 8),
        (std::vector<std::string> {".###..", "#...#.", "#...#.", "#####.", "#...#.", "#...#.", "#...#.", "......"}));
    EXPECT_EQ(at(r, 1, 0), (Pixel {10, 20, 30, 255}));

    // Size 2 fills 2 x 2 squares; sizes 0 and below draw at size 1.
    t.fontSize = 2;
    r = draw(t);
    EXPECT_EQ(r.width, 11);
    EXPECT_EQ(r.height, 15);
    EXPECT_EQ(rowsOf(r, 0, 0, 10, 4), (std::vector<std::string> {"..######..", "..######..", "##......##", "##......##"}));
    for (const int size : {0, -7}) {
        TextContent small = text("A");
        small.fontSize = size;
        EXPECT_EQ(draw(small).rgba, draw(text("A")).rgba) << size;
    }
}

TEST(TextRasterizer, PlacesLinesInTheBoxByVerticalAlignment)
{
    struct Case {
        VAlign align;
        int boxHeight;
        int offset;
        int pictureHeight;
    };
    const Case cases[] = {
        {VAlign::top, 30, 0, 30},
        {VAlign::middle, 30, 11, 30},
        {VAlign::bottom, 30, 22, 30},
        // Lines taller than the box grow it downwards and are not offset.
        {VAlign::middle, 4, 0, 8},
        {VAlign::bottom, 4, 0, 8},
    };
    for (const Case& c : cases) {
        TextContent t = text("A");
        t.lineSpacing = 0; // totalHeight 8 with the gap
        t.vAlign = c.align;
        t.boxMode = BoxMode::box({3, 4}, 20, c.boxHeight);
        const auto r = draw(t);
        EXPECT_EQ(r.width, 20);
        EXPECT_EQ(r.height, c.pictureHeight);
        EXPECT_EQ(firstInkedRow(r), c.offset) << int(c.align) << " " << c.boxHeight;
    }
    // The layout's own height without the gap: 7, spare 23.
    TextContent seven = text("A");
    seven.boxMode = BoxMode::box({}, 20, 30);
    seven.vAlign = VAlign::middle;
    TextLayout layout = TextLayout::compute(seven, builtinOnly());
    layout.totalHeight = 7;
    EXPECT_EQ(firstInkedRow(TextRasterizer::render(seven, layout, builtinOnly())), 11);
    seven.vAlign = VAlign::bottom;
    EXPECT_EQ(firstInkedRow(TextRasterizer::render(seven, layout, builtinOnly())), 23);
    layout.totalHeight = 40;
    const auto tall = TextRasterizer::render(seven, layout, builtinOnly());
    EXPECT_EQ(tall.height, 40);
    EXPECT_EQ(firstInkedRow(tall), 0);
}

TEST(TextRasterizer, ColoursFontsAndFallbacks)
{
    textfixtures::FontLibrary library("raster");
    TextContent t = text("AAA\tZ", {1, 2, 3, 255});
    t.runs.push_back({FontRef {"Gone", "0"}, {200, 0, 0, 255}});
    t.runs.push_back({library.tall, {0, 200, 0, 255}});
    t.content[0].runId = -1; // broken: built-in font, opaque black
    t.content[1].runId = 1; // font not in the library: built-in font, its own colour
    t.content[2].runId = 2; // the tall font
    for (auto& c : t.content)
        if (c.character == "\t" || c.character == "\n" || c.character == "Z") c.runId = 2;
    const auto r = draw(t, library.fonts);
    ASSERT_EQ(r.height, 11);
    EXPECT_EQ(at(r, 1, 3), (Pixel {0, 0, 0, 255}));
    EXPECT_EQ(at(r, 7, 3), (Pixel {200, 0, 0, 255}));
    // The tall "A" is a solid 2 x 10 block standing on the line's bottom.
    EXPECT_EQ(rowsOf(r, 12, 0, 3, 11), (std::vector<std::string> {"##.", "##.", "##.", "##.", "##.", "##.", "##.", "##.",
                                          "##.", "##.", "..."}));
    EXPECT_EQ(at(r, 12, 5), (Pixel {0, 200, 0, 255}));
    // The tab draws nothing though the font has a glyph for it.
    EXPECT_EQ(inkedCount(r), 18 + 18 + 20);
    // Nor does a line feed that a layout places on a line.
    TextLayout withLineFeed = TextLayout::compute(text("A"), library.fonts);
    TextContent lineFeed = textfixtures::textOf({"\n"});
    lineFeed.runs[0].fontRef = library.tall;
    EXPECT_EQ(inkedCount(TextRasterizer::render(lineFeed, withLineFeed, library.fonts)), 0);
}

// Made by hand after the shape of published CJK and Arabic fonts: a glyph
// that reaches one row below the declared descent (ascent 21, descent 15,
// BBX 24 36 0 -16), its first row solid, the others one pixel at the left.
TEST(TextRasterizer, GlyphsReachingPastTheFontBoxKeepEveryRow)
{
    const auto root = std::filesystem::temp_directory_path() / ("ferno-text-" + std::to_string(::getpid()) + "-deep");
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    std::string bdf = "STARTFONT 2.1\nFONTBOUNDINGBOX 24 36 0 -15\nFONT_ASCENT 21\nFONT_DESCENT 15\n"
                      "STARTCHAR A\nENCODING 65\nBBX 24 36 0 -16\nBITMAP\nFFFFFF\n";
    for (int i = 1; i < 36; ++i) bdf += "800000\n";
    bdf += "ENDCHAR\nSTARTCHAR B\nENCODING 66\nBBX 2 2 0 0\nBITMAP\nC0\nC0\nENDCHAR\n";
    writeFileAtomically(root / "Deep.bdf", bdf);
    {
        FontManager fonts(FontManager::Options {root / "fonts", {}, [] { return std::string("Ferno5x7"); }});
        fonts.reload();
        const FontRef deep = fonts.importFont(root / "Deep.bdf");
        for (const std::string chars : {"A", "AB"}) {
            TextContent t = text(chars);
            t.runs[0].fontRef = deep;
            const auto r = draw(t, fonts);
            const int top = firstInkedRow(r);
            ASSERT_GE(top, 0) << chars;
            EXPECT_EQ(rowsOf(r, 0, top, 24, 1), (std::vector<std::string> {std::string(24, '#')})) << chars;
            EXPECT_EQ(inkedCount(r), 24 + 35 + (chars.size() > 1 ? 4 : 0)) << chars;
        }
    }
    std::filesystem::remove_all(root);
}

// After a published font's "/" (width=43 xoffset=-2), made small: a solid
// 5 x 3 glyph placed two columns left of its pen.
TEST(TextRasterizer, GlyphsLeftOfTheirPenKeepEveryColumnAtALineStart)
{
    const auto root = std::filesystem::temp_directory_path() / ("ferno-text-" + std::to_string(::getpid()) + "-left");
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    writeFileAtomically(root / "Lean.fnt",
        std::string("common lineHeight=8 base=6\n"
                    "char id=47 x=0 y=0 width=5 height=3 xoffset=-2 yoffset=2 xadvance=3 page=0\n"
                    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=3 page=0\n"));
    writeFileAtomically(root / "Lean.png", encodePng(std::vector<std::uint8_t>(5 * 3 * 4, 255), 5, 3));
    {
        FontManager fonts(FontManager::Options {root / "fonts", {}, [] { return std::string("Ferno5x7"); }});
        fonts.reload();
        const FontRef lean = fonts.importFont(root / "Lean.fnt");
        struct Case {
            const char* chars;
            std::optional<int> boxWidth;
            int glyphs;
        };
        // One glyph, two on a line, and a second line begun by a wrap.
        for (const Case& c : {Case {"/", {}, 1}, Case {"//", {}, 2}, Case {"//", 7, 2}}) {
            TextContent t = text(c.chars);
            t.runs[0].fontRef = lean;
            if (c.boxWidth) t.boxMode = BoxMode::box({0, 0}, *c.boxWidth, 40);
            const auto r = draw(t, fonts);
            EXPECT_EQ(inkedCount(r), 15 * c.glyphs) << c.chars;
            const int top = firstInkedRow(r);
            ASSERT_GE(top, 0) << c.chars;
            EXPECT_EQ(rowsOf(r, 0, top, 6, 1), (std::vector<std::string> {"#####."})) << c.chars;
        }
    }
    std::filesystem::remove_all(root);
}

TEST(TextRasterizer, MissingGlyphsDrawTheMissingBoxAndLaterGlyphsOverwrite)
{
    auto r = draw(textfixtures::textOf({"\xE2\x82\xAC"}));
    EXPECT_EQ(inkedCount(r), 12); // the built-in 3 x 5 outline

    // Glyphs packed closer than their width overlap; the later one wins,
    // and a colour with alpha 0 punches holes instead of blending.
    TextContent t = text("AA");
    t.letterSpacing = -4; // advance 2
    t.runs.push_back({PixelFont::builtinRef(), {9, 9, 9, 0}});
    t.content[1].runId = 1;
    r = draw(t);
    EXPECT_EQ(r.width, 4);
    EXPECT_EQ(at(r, 0, 1), (Pixel {0, 0, 0, 255})); // only the first A
    EXPECT_EQ(at(r, 2, 0), (Pixel {0, 0, 0, 255})); // the second A has no ink here
    EXPECT_EQ(at(r, 3, 0), (Pixel {9, 9, 9, 0})); // its ink punches the first A
    EXPECT_EQ(at(r, 2, 1), (Pixel {9, 9, 9, 0}));
}

TEST(TextRasterizer, QuarterTurnsMoveEveryPixel)
{
    // A 3 x 2 picture with every pixel distinct.
    std::vector<std::uint8_t> src;
    for (std::uint8_t i = 0; i < 6; ++i) src.insert(src.end(), {i, std::uint8_t(i + 10), std::uint8_t(i + 20), 255});
    auto pixel = [](const TurnedRGBA& t, int x, int y) {
        return int(t.rgba[(std::size_t(y) * std::size_t(t.width) + std::size_t(x)) * 4]);
    };
    struct Case {
        const char* name;
        TurnedRGBA turned;
        int width, height;
        std::vector<int> rows; // source index at each result pixel
    };
    const Case cases[] = {
        {"90", rotateRGBA90(src, 3, 2), 2, 3, {3, 0, 4, 1, 5, 2}},
        {"180", rotateRGBA180(src, 3, 2), 3, 2, {5, 4, 3, 2, 1, 0}},
        {"270", rotateRGBA270(src, 3, 2), 2, 3, {2, 5, 1, 4, 0, 3}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.turned.width, c.width) << c.name;
        ASSERT_EQ(c.turned.height, c.height) << c.name;
        std::vector<int> got;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) got.push_back(pixel(c.turned, x, y));
        EXPECT_EQ(got, c.rows) << c.name;
        EXPECT_EQ(c.turned.rgba[1], std::uint8_t(c.rows[0] + 10)) << c.name; // the bytes move together
    }

    // The rasteriser turns the drawn text and keeps its origin.
    TextContent t = text("A");
    t.boxMode = BoxMode::point({7, 8});
    t.rotation = Rotation90::r90;
    const auto r = draw(t);
    EXPECT_EQ(r.width, 8);
    EXPECT_EQ(r.height, 6);
    EXPECT_EQ(r.originInCanvas, (IntPoint {7, 8}));
    EXPECT_EQ(at(r, 7, 1)[3], 255); // the top row of the A is now the right column
    EXPECT_EQ(at(r, 7, 0)[3], 0);
}

TEST(TextRasterizer, HugeBoxesAreHeldToTheLimitsWithPixelsInPlace)
{
    for (const Rotation90 turn : {Rotation90::r0, Rotation90::r90, Rotation90::r180, Rotation90::r270}) {
        TextContent t = text("AB CD\nEF");
        t.boxMode = BoxMode::box({-3, -2}, 40, 30);
        t.rotation = turn;
        const auto whole = draw(t);
        const auto limits = TextRasterizer::canvasLimits(t, 20, 12);
        EXPECT_EQ(limits.maxWidth, 23);
        EXPECT_EQ(limits.maxHeight, 14);
        const auto kept = TextRasterizer::render(t, TextLayout::compute(t, builtinOnly()), builtinOnly(), limits);
        ASSERT_EQ(kept.width, std::min(whole.width, 23)) << int(turn);
        ASSERT_EQ(kept.height, std::min(whole.height, 14)) << int(turn);
        for (int y = 0; y < kept.height; ++y)
            for (int x = 0; x < kept.width; ++x) ASSERT_EQ(at(kept, x, y), at(whole, x, y)) << int(turn) << " " << x << "," << y;
    }

    // A box a file sized absurdly is never allocated whole.
    TextContent t = text("A");
    t.boxMode = BoxMode::box({0, 0}, 2'000'000'000, 2'000'000'000);
    t.vAlign = VAlign::bottom;
    auto r = draw(t);
    EXPECT_LE(std::int64_t(r.width) * r.height, std::int64_t(4096) * 4096);
    r = TextRasterizer::render(t, TextLayout::compute(t, builtinOnly()), builtinOnly(), TextRasterizer::canvasLimits(t, 64, 32));
    EXPECT_EQ(r.width, 64);
    EXPECT_EQ(r.height, 32);
    // A canvas lying wholly left of or above the origin still gives a picture.
    const auto none = TextRasterizer::canvasLimits(t, -5, 0);
    EXPECT_EQ(none.maxWidth, 1);
    EXPECT_EQ(none.maxHeight, 1);
}

} // namespace
} // namespace ferno
