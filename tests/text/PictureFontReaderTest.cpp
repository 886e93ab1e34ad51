/*
 * Checks two readers that cut glyph bitmaps out of a picture, one driven by FNT text and the other
 * by a JSON manifest. Both read the same 4x3 PNG built in memory, so the expected bitmap bytes can
 * be worked out by hand from its alpha values. Small wrappers pass the parsers their bytes, a page
 * source and the two FontRef strings. The error tables run through a helper that turns an
 * exception into its message, and they also pin which problem is reported when the text and the
 * picture are both bad.
 */
#include "text/FntFontReader.h"
#include "text/SpriteSheetFontReader.h"

#include "platform/image/PngCodec.h"
#include "text/FontImportError.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// The span points into the string's own storage, so the string must stay alive until parsing ends.
// A temporary passed to fnt or sheet does, as it lives to the end of the full call.
std::span<const std::uint8_t> bytesOf(const std::string& s) { return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}; }

// A 4x3 page: column 0 opaque red, pixel (1, 0) with alpha 1, the rest
// transparent but coloured (colour must not ink).
std::vector<std::uint8_t> pagePng()
{
    RgbaImage page(4, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = page.pixel(x, y);
            p[0] = 200, p[1] = 100, p[2] = 50, p[3] = 0;
        }
        page.pixel(0, y)[3] = 255;
    }
    // Alpha 1 is the smallest value that is not fully transparent, which pins the ink test to
    // alpha above 0 rather than to a halfway threshold.
    page.pixel(1, 0)[3] = 1;
    return encodePng(page);
}

// Gives the exception's text, or "read" when nothing is thrown, so a case that parses against
// expectation shows up as a plain string mismatch.
template <class Read> std::string failure(Read read)
{
    try {
        (void)read();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "read";
}

// The loader ignores the page name it is given. A case replaces the page argument to make loading
// throw or to return bytes that are no PNG.
PixelFont fnt(const std::string& text, std::function<std::vector<std::uint8_t>()> page = pagePng)
{
    return parseFNTFont(bytesOf(text), [&](const std::string&) { return page(); }, "P", "sum");
}

TEST(FntFontReader, IntValues)
{
    const std::string line = "char id=65 x=-3 y=1-2 width= height=07 xoffset=+1";
    EXPECT_EQ(fntIntValue(line, "id"), 65);
    EXPECT_EQ(fntIntValue(line, "x"), -3);
    // A stray character spoils the whole number: "1-2" gives no value rather than 1. In the same
    // way "width=" without digits gives none rather than 0.
    EXPECT_EQ(fntIntValue(line, "y"), std::nullopt) << "1-2";
    EXPECT_EQ(fntIntValue(line, "width"), std::nullopt);
    EXPECT_EQ(fntIntValue(line, "height"), 7);
    EXPECT_EQ(fntIntValue(line, "xoffset"), std::nullopt) << "a sign other than '-'";
    EXPECT_EQ(fntIntValue(line, "page"), std::nullopt);
    // Plain text search: "d=" is found inside "id=".
    EXPECT_EQ(fntIntValue(line, "d"), 65);
}

TEST(FntFontReader, CutsGlyphsByAlpha)
{
    // Seven char lines stand under count=3 and the last is still read, so the count does not limit
    // reading. Id 55296 is 0xD800, a surrogate and no character of its own.
    const PixelFont font = fnt("info face=x\ncommon lineHeight=10 base=8 pages=1\nchars count=3\n"
                               "char id=65 x=0 y=0 width=2 height=3 xoffset=1 yoffset=-2 xadvance=3\n"
                               "char id=66 x=3 y=2 width=3 height=2 xoffset=0 yoffset=0 xadvance=3\n"
                               "char id=67 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0\n"
                               "char id=55296 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n"
                               "char id=68 x=0 y=0 width=-1 height=1 xoffset=0 yoffset=0 xadvance=1\n"
                               "char id=65 x=0 y=0 width=2 height=1 xoffset=1 yoffset=-2 xadvance=3\n"
                               "  char id=69 x=-1 y=0 width=2 height=1 xoffset=0 yoffset=0 xadvance=3\n");
    EXPECT_EQ(font.ref, (FontRef {"P", "sum"}));
    EXPECT_EQ(font.nativeHeight, 10);
    EXPECT_EQ(font.baseline, 8);
    // Twice the line height, 2 x 10. The default height of 8 gives 16 by the same rule, and the
    // sprite sheet's 16 gives 32.
    EXPECT_EQ(font.tabAdvance, 20);
    EXPECT_EQ(font.missingBox, solidMissingBox(10));
    ASSERT_EQ(font.glyphs.size(), 3u) << "no xadvance, a surrogate and a negative width are skipped";
    // The second A wins: opaque red and alpha 1 ink, one row, after the
    // blank column of its x offset; lifted 10 - 1 + 2 from the line's bottom.
    EXPECT_EQ(font.glyphs.at(U'A'), (Glyph {{0x60}, 3, 1, 0, 11}));
    // Past the right and bottom edges: clear.
    EXPECT_EQ(font.glyphs.at(U'B'), (Glyph {{0x00}, 3, 2, 0, 8}));
    // Left of the page: clear, then column 0 inks.
    EXPECT_EQ(font.glyphs.at(U'E'), (Glyph {{0x40}, 2, 1, 0, 9}));
}

TEST(FntFontReader, DefaultsAndErrors)
{
    const std::string oneChar = "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n";
    const PixelFont font = fnt(oneChar);
    EXPECT_EQ(font.nativeHeight, 8);
    EXPECT_EQ(font.baseline, 6);
    EXPECT_EQ(font.tabAdvance, 16);

    // Throws a message of its own, to show that the reader replaces it with the PNG page error,
    // and that a text with no usable char line is reported ahead of a page that fails.
    const auto noPage = []() -> std::vector<std::uint8_t> { throw std::runtime_error("no page"); };
    struct Case {
        std::string text;
        std::function<std::vector<std::uint8_t>()> page;
        const char* message;
    };
    // The first char line lacks its width, so it is skipped and no entry is left. The offset
    // 99999999999 does not fit a 32-bit int and must be refused, not wrapped.
    const Case cases[] = {
        {"chars count=1\nchar id=65 x=0 y=0 height=1 xoffset=0 yoffset=0 xadvance=1\n", noPage,
            "Font parse failed: FNT: no char entries"},
        {oneChar, noPage, "Font parse failed: FNT: couldn't decode PNG page"},
        {oneChar, [] { return std::vector<std::uint8_t> {1, 2, 3}; }, "Font parse failed: FNT: couldn't decode PNG page"},
        {"char id=65 x=0 y=0 width=300 height=1 xoffset=0 yoffset=0 xadvance=1\n", pagePng,
            "Font parse failed: FNT: glyph size 300 x 1 out of range"},
        {"char id=65 x=0 y=0 width=1 height=1 xoffset=99999999999 yoffset=0 xadvance=1\n", pagePng,
            "Font parse failed: FNT: glyph offset out of range"},
        {"common lineHeight=100000\n" + oneChar, pagePng, "Font parse failed: FNT: line height 100000 out of range"},
        {"\xFF" + oneChar, pagePng, "The font file couldn't be read as UTF-8 text."},
    };
    for (const Case& c : cases) EXPECT_EQ(failure([&] { return fnt(c.text, c.page); }), c.message) << c.text;
}

PixelFont sheet(const std::string& manifest, std::function<std::vector<std::uint8_t>()> png = pagePng)
{
    return parseSpriteSheetFont(bytesOf(manifest), png, "S", "sum");
}

TEST(SpriteSheetFontReader, CutsGlyphsNamedByTheirFirstScalar)
{
    // "Ab" lands on A and replaces the earlier entry. The empty name has no scalar and is dropped,
    // as is Z for its negative width, so five members leave two glyphs.
    const PixelFont font = sheet(R"({"lineHeight":16,"baseline":12,"extra":true,"glyphs":{
        "A":{"x":0,"y":0,"w":2,"h":1,"xOffset":1,"yOffset":2,"advance":3},
        "":{"x":0,"y":0,"w":1,"h":1,"xOffset":0,"yOffset":0,"advance":1},
        "Ab":{"x":0,"y":1,"w":1,"h":1,"xOffset":0,"yOffset":0,"advance":1},
        "é":{"x":3,"y":2,"w":2,"h":2,"xOffset":0,"yOffset":0,"advance":1},
        "Z":{"x":0,"y":0,"w":-1,"h":1,"xOffset":0,"yOffset":0,"advance":1}}})");
    EXPECT_EQ(font.nativeHeight, 16);
    EXPECT_EQ(font.baseline, 12);
    EXPECT_EQ(font.tabAdvance, 32);
    EXPECT_EQ(font.missingBox.width, 8);
    EXPECT_EQ(font.missingBox.height, 14);
    ASSERT_EQ(font.glyphs.size(), 2u);
    // The y offset of 0 comes through as 0, whereas the FNT reader's rule would turn the same cut
    // on a 16-high line into 16 - 1 - 0 = 15.
    EXPECT_EQ(font.glyphs.at(U'A'), (Glyph {{0x80}, 1, 1, 0, 0})) << "the later member wins";
    EXPECT_EQ(font.glyphs.at(U'\u00E9'), (Glyph {{0x00}, 2, 2, 0, 0}));

    const PixelFont small = sheet(R"({"lineHeight":4,"baseline":3,"glyphs":{}})");
    EXPECT_TRUE(small.glyphs.empty());
    EXPECT_EQ(small.missingBox, solidMissingBox(4));
    EXPECT_EQ(small.missingBox.width, 3);
}

TEST(SpriteSheetFontReader, Errors)
{
    const auto badPng = [] { return std::vector<std::uint8_t> {0x89, 'P'}; };
    struct Case {
        std::string manifest;
        std::function<std::vector<std::uint8_t>()> png;
        const char* message;
    };
    const Case cases[] = {
        // The manifest is reported first even when the picture is bad too.
        {R"({"lineHeight":8,"baseline":6,"glyphs":{"A":{"x":0,"y":0,"w":1,"h":1,"xOffset":0,"yOffset":0}}})", badPng,
            "Font parse failed: Sprite-sheet JSON malformed: glyphs.A.advance: required key is missing"},
        {R"({"lineHeight":8,"glyphs":{}})", pagePng,
            "Font parse failed: Sprite-sheet JSON malformed: baseline: required key is missing"},
        {"{", pagePng, "Font parse failed: Sprite-sheet JSON malformed: "},
        {R"({"lineHeight":8,"baseline":6,"glyphs":{}})", badPng, "Font parse failed: Sprite-sheet PNG couldn't decode"},
        {R"({"lineHeight":8,"baseline":6,"glyphs":{"A":{"x":0,"y":0,"w":4096,"h":4096,"xOffset":0,"yOffset":0,"advance":1}}})",
            pagePng, "Font parse failed: Sprite-sheet glyph size 4096 x 4096 out of range"},
        {R"({"lineHeight":2000000000,"baseline":6,"glyphs":{}})", pagePng,
            "Font parse failed: Sprite-sheet line height 2000000000 out of range"},
    };
    for (const Case& c : cases) {
        const std::string message = failure([&] { return sheet(c.manifest, c.png); });
        // Just the start is compared, because the case "{" leaves open what follows "malformed: ".
        EXPECT_EQ(message.substr(0, std::string(c.message).size()), c.message) << c.manifest;
    }
}

} // namespace
} // namespace ferno
