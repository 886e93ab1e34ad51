/*
 * Pins the line breaking and measuring of TextLayout::compute. The tests build a text, lay it out
 * with or without a wrap width, and compare the placed characters, line sizes and alignment
 * offsets with numbers worked out from the built-in font, whose glyphs are 5 wide and 7 high. A
 * custom matcher compares a whole line of placements at once. One test brings in a taller imported
 * font to show how mixed runs share a line.
 */
#include "text/TextLayout.h"

#include "text/PixelFont.h"
#include "TextFixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace ferno {
namespace {

using textfixtures::text;
using textfixtures::textOf;

// The part of a placed character that these tests compare. charIndex counts through the whole
// text, line feeds included, and does not restart on a new line.
struct Placed {
    int charIndex, originX, advance, glyphWidth;
};

std::vector<Placed> placed(const TextLayout::Line& line)
{
    std::vector<Placed> out;
    for (const auto& c : line.chars) out.push_back({c.charIndex, c.originX, c.advance, c.glyphWidth});
    return out;
}

MATCHER_P(PlacedAs, expected, "")
{
    const auto got = placed(arg);
    // The lengths must agree first, since the loop indexes both lists by the same i.
    if (got.size() != expected.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i].charIndex != expected[i].charIndex || got[i].originX != expected[i].originX
            || got[i].advance != expected[i].advance || got[i].glyphWidth != expected[i].glyphWidth)
            return false;
    return true;
}

// The manager is static because it is returned by reference and shared by the tests, which just
// read from it.
const FontManager& builtinOnly()
{
    static FontManager fonts(FontManager::Options {"/nonexistent-ferno-fonts", {}, [] { return std::string(); }});
    return fonts;
}

TEST(TextLayout, EmptyTextIsOneLineOfTheBuiltInHeight)
{
    struct Case {
        int lineSpacing, fontSize, totalHeight, lineHeight;
    };
    // The total is the line height plus a gap of at least 1: 7 + 1 = 8 for spacings 0 and 1, and 7
    // + 3 = 10 for 3. At size 2 a spacing of -4 still leaves 14 + 1 = 15.
    for (const Case c : {Case {0, 1, 8, 7}, {1, 1, 8, 7}, {3, 1, 10, 7}, {-4, 2, 15, 14}}) {
        TextContent t = text("");
        t.lineSpacing = c.lineSpacing;
        t.fontSize = c.fontSize;
        const auto layout = TextLayout::compute(t, builtinOnly(), std::nullopt);
        ASSERT_EQ(layout.lines.size(), 1u);
        EXPECT_EQ(layout.lines[0].lineHeight, c.lineHeight);
        // The baseline sits at the bottom of the line, at 7, and not at the font's own baseline of
        // 6.
        EXPECT_EQ(layout.lines[0].baselineY, c.lineHeight);
        EXPECT_TRUE(layout.lines[0].chars.empty());
        EXPECT_EQ(layout.totalHeight, c.totalHeight) << c.lineSpacing;
        EXPECT_EQ(layout.widestLine, 0);
    }
    // In a box the empty line is still aligned against the box.
    TextContent centred = text("");
    centred.hAlign = HAlign::center;
    // An empty line has width 0, so centring gives (20 - 0) / 2 = 10.
    EXPECT_EQ(TextLayout::compute(centred, builtinOnly(), 20).lines[0].alignmentOffsetX, 10);
}

TEST(TextLayout, AdvancesFollowSizeAndSpacing)
{
    struct Case {
        const char* name;
        int fontSize, letterSpacing;
        int advance, glyphWidth, lineHeight;
    };
    // A spacing of 1 or more is added to the glyph width as it is, and one of 0 or less is added
    // plus 1: spacing 0 gives 5 + 1 = 6, and -4 gives 5 - 3 = 2. Size scales the glyph but not the
    // gap, so size 2 gives 10 + 1 = 11. Out-of-range values act like the nearest limit: size 100
    // like 8, spacing 1000000 like 8.
    const Case cases[] = {
        {"plain", 1, 0, 6, 5, 7},
        {"spacing 1 equals 0", 1, 1, 6, 5, 7},
        {"spacing 2", 1, 2, 7, 5, 7},
        {"spacing -1 closes up", 1, -1, 5, 5, 7},
        {"spacing -4", 1, -4, 2, 5, 7},
        {"size 2, spacing not doubled", 2, 0, 11, 10, 14},
        {"size 0 is size 1", 0, 0, 6, 5, 7},
        {"negative size is size 1", -3, 0, 6, 5, 7},
        // Sizes and spacings from a file are held to the tool's ranges.
        {"size above 8", 100, 0, 41, 40, 56},
        {"spacing above 8", 1, 1000000, 13, 5, 7},
        {"spacing below -4", 1, -1000000, 2, 5, 7},
    };
    for (const Case& c : cases) {
        TextContent t = text("AB");
        t.fontSize = c.fontSize;
        t.letterSpacing = c.letterSpacing;
        const auto layout = TextLayout::compute(t, builtinOnly(), std::nullopt);
        ASSERT_EQ(layout.lines.size(), 1u) << c.name;
        const auto& line = layout.lines[0];
        // The second character starts at the first one's advance, not at its glyph's edge, so with
        // spacing -4 the two glyphs overlap.
        EXPECT_THAT(line, PlacedAs(std::vector<Placed> {{0, 0, c.advance, c.glyphWidth}, {1, c.advance, c.advance, c.glyphWidth}}))
            << c.name;
        EXPECT_EQ(line.lineWidth, 2 * c.advance) << c.name;
        EXPECT_EQ(line.lineHeight, c.lineHeight) << c.name;
        EXPECT_EQ(line.baselineY, c.lineHeight) << c.name;
        EXPECT_EQ(line.alignmentOffsetX, 0) << c.name;
        EXPECT_EQ(layout.widestLine, 2 * c.advance) << c.name;
    }
}

TEST(TextLayout, WrapsAtTheLastSpaceAndAlignsAgainstTheBox)
{
    struct Case {
        HAlign align;
        int offset;
    };
    for (const Case c : {Case {HAlign::left, 0}, {HAlign::center, 4}, {HAlign::right, 8}}) {
        TextContent t = text("AB CD");
        t.hAlign = c.align;
        // C would start at 18 and end past 20, so the line breaks at the space. The upper line
        // counts as 12 wide, which leaves 8 free: 4 when centred, 8 when right-aligned.
        const auto layout = TextLayout::compute(t, builtinOnly(), 20);
        ASSERT_EQ(layout.lines.size(), 2u);
        // The space stays at the end of the upper line and does not count.
        EXPECT_THAT(layout.lines[0], PlacedAs(std::vector<Placed> {{0, 0, 6, 5}, {1, 6, 6, 5}, {2, 12, 6, 5}}));
        EXPECT_EQ(layout.lines[0].lineWidth, 12);
        EXPECT_EQ(layout.lines[0].alignmentOffsetX, c.offset);
        EXPECT_THAT(layout.lines[1], PlacedAs(std::vector<Placed> {{3, 0, 6, 5}, {4, 6, 6, 5}}));
        EXPECT_EQ(layout.lines[1].lineWidth, 12);
        EXPECT_EQ(layout.lines[1].alignmentOffsetX, c.offset);
        // The line height of 7 plus the smallest gap of 1.
        EXPECT_EQ(layout.lines[1].originY, 8);
        EXPECT_EQ(layout.totalHeight, 16);
    }
}

TEST(TextLayout, WrapsWithoutSpacesAndNeverBeforeTheFirstCharacter)
{
    // No space: the break falls before the character that passes the box.
    auto layout = TextLayout::compute(text("ABCD"), builtinOnly(), 14);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_THAT(layout.lines[0], PlacedAs(std::vector<Placed> {{0, 0, 6, 5}, {1, 6, 6, 5}}));
    EXPECT_EQ(layout.lines[0].lineWidth, 12);
    EXPECT_THAT(layout.lines[1], PlacedAs(std::vector<Placed> {{2, 0, 6, 5}, {3, 6, 6, 5}}));

    // A first character wider than the box stays on the first line.
    layout = TextLayout::compute(text("A"), builtinOnly(), 3);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].chars.size(), 1u);

    // Characters after the space move down with their advances.
    layout = TextLayout::compute(text("A BCD"), builtinOnly(), 20);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[0].lineWidth, 6);
    EXPECT_THAT(layout.lines[1], PlacedAs(std::vector<Placed> {{2, 0, 6, 5}, {3, 6, 6, 5}, {4, 12, 6, 5}}));

    // A trailing space on the last line counts.
    layout = TextLayout::compute(text("A "), builtinOnly(), std::nullopt);
    EXPECT_EQ(layout.lines[0].lineWidth, 12);
}

TEST(TextLayout, LineFeedsEndLinesAndTabsAreFixedAdvances)
{
    auto layout = TextLayout::compute(text("A\n"), builtinOnly(), std::nullopt);
    ASSERT_EQ(layout.lines.size(), 2u);
    // The line feed is not placed as a character, yet it opens a new line that keeps the built-in
    // height even when nothing follows.
    EXPECT_EQ(layout.lines[0].chars.size(), 1u);
    EXPECT_TRUE(layout.lines[1].chars.empty());
    EXPECT_EQ(layout.lines[1].lineHeight, 7);
    EXPECT_EQ(layout.lines[1].originY, 8);
    EXPECT_EQ(layout.totalHeight, 16);

    layout = TextLayout::compute(text("\n"), builtinOnly(), std::nullopt);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_TRUE(layout.lines[0].chars.empty() && layout.lines[1].chars.empty());

    // Without a wrap width point text lines are never offset.
    TextContent right = text("AB\nA");
    right.hAlign = HAlign::right;
    layout = TextLayout::compute(right, builtinOnly(), std::nullopt);
    // The lower line is 6 wide against 12 above, but with no box to align to it still starts at 0.
    EXPECT_EQ(layout.lines[1].alignmentOffsetX, 0);

    // A tab advances tabWidthPx x size wherever it stands, even past the box.
    TextContent tabs = text("A\t\t");
    tabs.fontSize = 2;
    layout = TextLayout::compute(tabs, builtinOnly(), 20);
    ASSERT_EQ(layout.lines.size(), 1u);
    // 16 x 2 = 32 with no letter gap added, so the second tab starts at 11 + 32 = 43. Both tabs
    // stay on the line although the box is 20 wide.
    EXPECT_THAT(layout.lines[0], PlacedAs(std::vector<Placed> {{0, 0, 11, 10}, {1, 11, 32, 0}, {2, 43, 32, 0}}));
}

TEST(TextLayout, MeasuresMissingGlyphsAndUnknownFontsWithFallbacks)
{
    // CR LF held as one character is measured by the carriage return: the missing box.
    auto layout = TextLayout::compute(textOf({"A", "\r\n", "B"}), builtinOnly(), std::nullopt);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_THAT(layout.lines[0], PlacedAs(std::vector<Placed> {{0, 0, 6, 5}, {1, 6, 4, 3}, {2, 10, 6, 5}}));

    // A character missing from its font takes the missing box's width.
    layout = TextLayout::compute(textOf({"\xE2\x82\xAC"}), builtinOnly(), std::nullopt);
    EXPECT_EQ(layout.lines[0].chars[0].glyphWidth, 3);

    // A broken run and a font the library lacks both measure in the built-in font.
    TextContent t = text("AA");
    t.runs.push_back({FontRef {"Gone", "0123"}, {}});
    // Run -1 does not exist, and run 1 names a font that was not imported. Layout has to survive
    // both, as either can stand in a text.
    t.content[0].runId = -1;
    t.content[1].runId = 1;
    layout = TextLayout::compute(t, builtinOnly(), std::nullopt);
    EXPECT_THAT(layout.lines[0], PlacedAs(std::vector<Placed> {{0, 0, 6, 5}, {1, 6, 6, 5}}));
}

TEST(TextLayout, TallFontsRaiseTheirLineAndZeroWidthGlyphsStillAdvance)
{
    textfixtures::FontLibrary library("layout");
    TextContent t = text("AA\nA");
    t.runs.push_back({library.tall, {}});
    t.content[1].runId = 1;
    auto layout = TextLayout::compute(t, library.fonts, std::nullopt);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[0].lineHeight, 10);
    // The tall A is 2 wide and advances 2 + 1 = 3. It raises its own line to 10, so the next one
    // starts at 10 + 1 = 11.
    EXPECT_THAT(layout.lines[0], PlacedAs(std::vector<Placed> {{0, 0, 6, 5}, {1, 6, 3, 2}}));
    EXPECT_EQ(layout.lines[1].lineHeight, 7); // the built-in height is the least
    EXPECT_EQ(layout.lines[1].originY, 11);

    TextContent zero = text("Z");
    zero.runs[0].fontRef = library.tall;
    zero.letterSpacing = -4;
    layout = TextLayout::compute(zero, library.fonts, std::nullopt);
    // Width 0 with spacing -4 would come to 0 - 3 = -3. The advance is held to at least 1, so a
    // following character cannot land on or before this one.
    EXPECT_EQ(layout.lines[0].chars[0].advance, 1);
}

} // namespace
} // namespace ferno
