/*
 * Feeds hand-written BDF text to the font reader and compares the resulting font, or the exact
 * error message, with values worked out by hand. Texts are put together from a header and glyph
 * blocks and parsed through one shared helper. A second helper turns the exception into a string,
 * so good and bad texts can share a table. Hex decoding and bit packing are also called directly,
 * where a whole font would hide the detail.
 */
#include "text/BdfFontReader.h"

#include "text/FontImportError.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

PixelFont read(const std::string& text) { return parseBDFFont({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, "F", "sum"); }

// Gives the error message, or the word read when parsing succeeds. Only FontImportError is caught,
// so another exception type fails the test, and a wrong kind is reported here even when the
// message fits.
std::string parseError(const std::string& text)
{
    try {
        (void)read(text);
    } catch (const FontImportError& e) {
        EXPECT_EQ(e.kind(), FontImportError::Kind::parseFailed);
        return e.what();
    }
    return "read";
}

// Encoding and box go in as raw text, so malformed values can be passed too. ENDCHAR follows rows
// directly, so rows must end each of its own lines; an empty string makes a block without bitmap
// lines.
std::string glyphBlock(const std::string& encoding, const std::string& bbx, const std::string& rows)
{
    return "STARTCHAR g\nENCODING " + encoding + "\nBBX " + bbx + "\nBITMAP\n" + rows + "ENDCHAR\n";
}

// Written by hand: a 3x3 ring with the rows E0 A0 E0, ascent 7.
const std::string kRing = "STARTFONT 2.1\nFONT test\nFONTBOUNDINGBOX 6 9 0 -2\nFONT_ASCENT 7\n"
    + glyphBlock("65", "3 3 0 0", "E0\nA0\nE0\n") + "ENDFONT\n";

TEST(BdfFontReader, ReadsTheFontAndItsGlyphs)
{
    const PixelFont font = read(kRing);
    EXPECT_EQ(font.ref, (FontRef {"F", "sum"}));
    EXPECT_EQ(font.nativeHeight, 9);
    EXPECT_EQ(font.baseline, 7);
    EXPECT_EQ(font.tabAdvance, 18);
    EXPECT_EQ(font.missingBox, solidMissingBox(9));
    ASSERT_EQ(font.glyphs.size(), 1u);
    const Glyph& ring = font.glyphs.at(U'A');
    // Rows are packed with no padding between them: 111, 101 and 111 join to 111101111, which
    // fills F7 and leaves one bit at the top of 80.
    EXPECT_EQ(ring.bitmap, (std::vector<std::uint8_t> {0xF7, 0x80}));
    EXPECT_EQ(ring.width, 3);
    EXPECT_EQ(ring.yOffset, 4);

    // CR LF line ends read the same.
    std::string crlf;
    for (char c : kRing) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(read(crlf), font);
}

TEST(BdfFontReader, DefaultsWithoutBoundingBoxOrAscent)
{
    const PixelFont font = read("STARTFONT 2.1\n" + glyphBlock("32", "1 1 0 0", "80\n"));
    EXPECT_EQ(font.nativeHeight, 8);
    EXPECT_EQ(font.baseline, 0);
    EXPECT_EQ(font.tabAdvance, 16);
    EXPECT_EQ(font.missingBox.width, 4);
    EXPECT_EQ(font.missingBox.height, 6);
}

TEST(BdfFontReader, YOffsetFollowsTheAscent)
{
    struct Case {
        const char* bbx;
        int yOffset;
    };
    // The offset runs down from the top of the line and is ascent - height - box y offset: 7 - 2 -
    // 0 = 5 and 7 - 3 + 2 = 6. The box's x offset plays no part.
    for (const Case c : {Case {"5 7 0 0", 0}, Case {"1 2 2 0", 5}, Case {"5 9 0 -2", 0}, Case {"5 3 0 -2", 6}}) {
        const PixelFont font = read("STARTFONT 2.1\nFONT_ASCENT 7\n" + glyphBlock("65", c.bbx, ""));
        EXPECT_EQ(font.glyphs.at(U'A').yOffset, c.yOffset) << c.bbx;
    }
}

TEST(BdfFontReader, BlocksAndRows)
{
    // Dropped encodings, replaced glyphs, unreadable pairs, short bitmaps and a block cut off by the end.
    const PixelFont font = read("STARTFONT 2.1\n" + glyphBlock("-1 66", "8 1 0 0", "FF\n")
        + glyphBlock("55296", "8 1 0 0", "FF\n") + glyphBlock("67", "8 1 0 0", "FF\n")
        + glyphBlock("67", "8 2 0 0", "FG\nABC\n") + glyphBlock("68", "8 1 0 0", "12\n")
        + "STARTCHAR last\nENCODING 69\nBBX 4 1 0 0\nBITMAP\n90");
    EXPECT_FALSE(font.glyphs.contains(U'B')) << "encoding -1";
    EXPECT_FALSE(font.glyphs.contains(char32_t(55296))) << "a surrogate";
    EXPECT_EQ(font.glyphs.at(U'C').height, 2) << "the later block wins";
    // FG is not a valid pair and gives nothing; ABC gives AB and its odd last digit is dropped. An
    // 8 x 2 glyph wants two bytes, but the single one is not padded.
    EXPECT_EQ(font.glyphs.at(U'C').bitmap, (std::vector<std::uint8_t> {0xAB})) << "too few bytes: kept as read";
    EXPECT_EQ(font.glyphs.size(), 3u);
    EXPECT_EQ(font.glyphs.at(U'D').bitmap, (std::vector<std::uint8_t> {0x12}));
    EXPECT_EQ(font.glyphs.at(U'E').bitmap, (std::vector<std::uint8_t> {0x90}));

    EXPECT_EQ(bdfHexBytes("FG"), std::vector<std::uint8_t> {});
    EXPECT_EQ(bdfHexBytes("ABC"), std::vector<std::uint8_t> {0xAB});
    EXPECT_EQ(bdfHexBytes("0aFf"), (std::vector<std::uint8_t> {0x0A, 0xFF}));
    // Rows of a 9-wide glyph take two bytes each; the padding bits go.
    EXPECT_EQ(packBDFRows({0xFF, 0x80, 0x00, 0x80}, 9, 2), (std::vector<std::uint8_t> {0xFF, 0x80, 0x40}));
    // A width of zero gives no row length to cut by, so the bytes pass through unchanged. In the
    // case before, nine ones, eight zeros and a one make 18 bits: FF, 80, 40.
    EXPECT_EQ(packBDFRows({0x12, 0x34}, 0, 2), (std::vector<std::uint8_t> {0x12, 0x34}));
}

TEST(BdfFontReader, Errors)
{
    const std::string glyph = glyphBlock("65", "1 1 0 0", "80\n");
    struct Case {
        std::string text;
        const char* message;
    };
    // Two negative sides have a positive product, 25, so a check of the area alone would let them
    // pass. 3000000000 does not fit in a signed 32-bit number, and the message must still show it
    // whole. In the UTF-8 case C3 announces a second byte that 28 cannot be.
    const Case cases[] = {
        {"", "Font parse failed: BDF: missing STARTFONT"},
        {" STARTFONT 2.1\n" + glyph, "Font parse failed: BDF: missing STARTFONT"},
        {"STARTFONT 2.1\n\xC3\x28\n" + glyph, "Font parse failed: BDF: not ASCII/UTF-8"},
        {"STARTFONT 2.1\n", "Font parse failed: BDF: no glyphs parsed"},
        {"STARTFONT 2.1\n" + glyphBlock("-1", "1 1 0 0", "80\n"), "Font parse failed: BDF: no glyphs parsed"},
        {"STARTFONT 2.1\n" + glyphBlock("65", "-5 -5 0 0", ""), "Font parse failed: BDF: glyph size -5 x -5 out of range"},
        {"STARTFONT 2.1\n" + glyphBlock("65", "3000000000 2 0 0", ""),
            "Font parse failed: BDF: glyph size 3000000000 x 2 out of range"},
        {"STARTFONT 2.1\n" + glyphBlock("65", "257 1 0 0", ""), "Font parse failed: BDF: glyph size 257 x 1 out of range"},
        {"STARTFONT 2.1\nFONTBOUNDINGBOX 1 100000 0 0\n" + glyph, "Font parse failed: BDF: value 100000 out of range"},
        {"STARTFONT 2.1\nFONTBOUNDINGBOX 1 300 0 0\n" + glyph, "Font parse failed: BDF: line height 300 too large"},
        {"STARTFONT 2.1\n" + glyphBlock("65", "1 1 99999999 0", "80\n"), "Font parse failed: BDF: value 99999999 out of range"},
    };
    for (const Case& c : cases) EXPECT_EQ(parseError(c.text), c.message) << c.text;

    // Malformed keyword lines leave their values alone.
    const PixelFont font = read("STARTFONT\nFONTBOUNDINGBOX 1 x\nFONT_ASCENT seven\n" + glyph);
    EXPECT_EQ(font.nativeHeight, 8);
    EXPECT_EQ(font.baseline, 0);
}

// The opening of fonts that systems ship: comments first, as a console VGA
// font written by the X11 tools has them (laid out by hand, 8 x 16 cells).
TEST(BdfFontReader, CommentsBeforeStartFont)
{
    const std::string vga = "COMMENT Converted from a console font\r\nCOMMENT\r\nCOMMENT\tlicence text\r\n"
                            "STARTFONT 2.1\r\nFONT -misc-vga-medium-r-normal--16-160-75-75-c-80-iso10646-1\r\n"
                            "SIZE 16 75 75\r\nFONTBOUNDINGBOX 8 16 0 -4\r\nSTARTPROPERTIES 2\r\nFONT_ASCENT 12\r\n"
                            "FONT_DESCENT 4\r\nENDPROPERTIES\r\nCHARS 1\r\nSTARTCHAR exclam\r\nENCODING 33\r\n"
                            "SWIDTH 500 0\r\nDWIDTH 8 0\r\nBBX 8 16 0 -4\r\nBITMAP\r\n"
                            "00\r\n00\r\n18\r\n3C\r\n3C\r\n3C\r\n18\r\n18\r\n18\r\n00\r\n18\r\n18\r\n00\r\n00\r\n00\r\n00\r\n"
                            "ENDCHAR\r\nENDFONT\r\n";
    const PixelFont font = read(vga);
    EXPECT_EQ(font.nativeHeight, 16);
    EXPECT_EQ(font.baseline, 12);
    const Glyph& g = font.glyphs.at(U'!');
    EXPECT_EQ(g.width, 8);
    EXPECT_EQ(g.height, 16);
    EXPECT_EQ(g.yOffset, 0);
    // Hex 18 sets columns 3 and 4. Row 2 is the first inked row, row 9 the gap, and row 10 the
    // first row of the dot.
    EXPECT_TRUE(g.pixel(3, 2) && g.pixel(4, 10) && !g.pixel(3, 9));

    // Only leading COMMENT lines are passed over.
    const std::string glyph = glyphBlock("65", "1 1 0 0", "80\n");
    // COMMENT must be the whole first word and start in the first column, and a blank line is not
    // skipped. A text of comments alone has no STARTFONT to reach.
    const std::pair<std::string, bool> cases[] = {
        {"COMMENT a\nCOMMENT b\nSTARTFONT 2.1\n" + glyph, true},
        {"COMMENT\nSTARTFONT 2.1\n" + glyph, true},
        {"COMMENTS\nSTARTFONT 2.1\n" + glyph, false},
        {"\nSTARTFONT 2.1\n" + glyph, false},
        {"COMMENT a\n\nSTARTFONT 2.1\n" + glyph, false},
        {" COMMENT a\nSTARTFONT 2.1\n" + glyph, false},
        {"COMMENT only\nCOMMENT\n", false},
    };
    for (const auto& [text, reads] : cases)
        EXPECT_EQ(parseError(text), reads ? "read" : "Font parse failed: BDF: missing STARTFONT") << text;
}

// What a file may make the reader build: a block's bitmap rows beyond what
// a glyph can use are not kept, and a line's pieces beyond the first few are
// not split out.
TEST(BdfFontReader, BoundsWhatAFileCanAsk)
{
    EXPECT_EQ(bdfHexBytes("A1B2C3", 2), (std::vector<std::uint8_t> {0xA1, 0xB2}));
    // Pairs are taken by character: a character beyond ASCII spoils its pair only.
    EXPECT_EQ(bdfHexBytes("\xC3\xA9" "0A1"), (std::vector<std::uint8_t> {0xA1}));

    std::string rows;
    for (int i = 0; i < 100000; ++i) rows += "80FF\n";
    // The 200000 sevens come fifth, after the four numbers of the box, and must be neither read as
    // a value nor refused as out of range.
    const PixelFont font = read("STARTFONT 2.1\nFONTBOUNDINGBOX 1 2 0 0 " + std::string(200000, '7') + "\n"
        + glyphBlock("65", "1 2 0 0", rows));
    EXPECT_EQ(font.nativeHeight, 2);
    // A row one pixel wide takes one byte, so two of the 200000 supplied are used. Each gives its
    // top bit, and 11 packs to C0.
    EXPECT_EQ(font.glyphs.at(U'A').bitmap, std::vector<std::uint8_t> {0xC0}) << "rows 0 and 1: 80 and FF";
}

} // namespace
} // namespace ferno
