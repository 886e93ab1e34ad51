/*
 * Checks how caret positions, selections and clicks map to character indices and back. The texts
 * are laid out in the built-in font, and the queries then run on that layout together with the
 * text it came from, so the two must match. Indices count grapheme clusters, with a line feed
 * taking an index of its own. Rotation is applied by the queries and not by the layout, which is
 * why one layout serves all four turns.
 */
#include "text/FontManager.h"
#include "text/TextCaretGeometry.h"
#include "text/TextLayout.h"
#include "platform/text/Graphemes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ferno {
namespace {

const FontManager& noFonts()
{
    static const FontManager fonts(
        FontManager::Options {std::filesystem::temp_directory_path() / "ferno-caret-geometry-no-fonts", {}, {}});
    return fonts;
}

// Splits by grapheme, so a letter with a combining mark takes one index. All characters share run
// 0.
TextContent textOf(const std::string& s)
{
    TextContent t;
    t.runs.push_back(TextRun {FontRef {"Ferno5x7", "builtin"}, PixelColor {0, 0, 0, 255}});
    for (const std::string& g : splitGraphemes(s)) t.content.push_back(AttributedChar {g, 0});
    t.lineSpacing = 0;
    return t;
}

TEST(TextCaretGeometry, WordAndLineRangesAndWordBoundaries)
{
    const TextContent foo = textOf("foo_bar baz");
    // The underscore counts as part of a word, so index 2 selects 0 to 7. Index 7 is the space and
    // gives an empty range, and 20 lies past the end and falls back to the last word.
    EXPECT_EQ(TextCaretGeometry::wordRange(foo, 2), (CharRange {0, 7}));
    EXPECT_EQ(TextCaretGeometry::wordRange(foo, 7), (CharRange {7, 7}));
    EXPECT_EQ(TextCaretGeometry::wordRange(foo, 20), (CharRange {8, 11}));
    EXPECT_EQ(TextCaretGeometry::wordRange(textOf(""), 3), (CharRange {0, 0}));

    const TextContent ab = textOf("ab\ncd");
    EXPECT_EQ(TextCaretGeometry::lineRange(ab, 4), (CharRange {3, 5}));
    // Index 2 is the line feed itself: it belongs to the line it ends, but the range stops before
    // it.
    EXPECT_EQ(TextCaretGeometry::lineRange(ab, 2), (CharRange {0, 2}));

    const TextContent two = textOf("one  two");
    // Going back skips the spaces and then the word: from 5, the "t", over both spaces to 0. Going
    // forward passes the word and then the spaces, so 0 leads to 5. Both ends of the text stay
    // put.
    const std::pair<int, int> previous[] {{5, 0}, {8, 5}, {0, 0}};
    for (const auto& [from, to] : previous) EXPECT_EQ(TextCaretGeometry::previousWordBoundary(from, two), to) << from;
    const std::pair<int, int> next[] {{0, 5}, {6, 8}, {8, 8}};
    for (const auto& [from, to] : next) EXPECT_EQ(TextCaretGeometry::nextWordBoundary(from, two), to) << from;
}

TEST(TextCaretGeometry, BoxRectsGrowToTheTextAndTurnSideways)
{
    TextContent point = textOf("");
    point.boxMode = BoxMode::point({3, 4});
    const Rect p = TextCaretGeometry::textBoxRect(point, noFonts());
    EXPECT_EQ(p.origin, (Point {3, 4}));
    EXPECT_EQ(p.size.width, 1); // widest line 0

    TextContent box = textOf("a\nb");
    box.boxMode = BoxMode::box({5, 6}, 40, 10);
    const TextLayout layout = TextLayout::compute(box, noFonts());
    ASSERT_GT(layout.totalHeight, 10); // two lines need more than the box
    // The height grows from 10 to the text's, while the width stays at the box's 40. A quarter
    // turn swaps the two and leaves the origin alone.
    EXPECT_EQ(TextCaretGeometry::textBoxRect(box, layout).size, (Size {40, double(layout.totalHeight)}));
    box.rotation = Rotation90::r90;
    const Rect turned = TextCaretGeometry::textBoxRect(box, layout);
    EXPECT_EQ(turned.size, (Size {double(layout.totalHeight), 40}));
    EXPECT_EQ(turned.origin, (Point {5, 6}));
}

TEST(TextCaretGeometry, CaretIndexTiesLinesAndTurnedText)
{
    TextContent t = textOf("ab\n\ncd");
    const TextLayout layout = TextLayout::compute(t, noFonts());
    ASSERT_EQ(layout.lines.size(), 3u);
    const auto& b = layout.lines[0].chars[1];
    // Halfway between the edges of a character: the character's own index.
    EXPECT_EQ(TextCaretGeometry::caretIndexAt(t, layout, {b.originX + b.advance / 2, 1}), 1);
    // The empty line gives its start index; below the last line, 0.
    EXPECT_EQ(TextCaretGeometry::caretIndexAt(t, layout, {0, layout.lines[1].originY + 1}), 3);
    EXPECT_EQ(TextCaretGeometry::caretIndexAt(t, layout, {0, layout.totalHeight + 50}), 0);
    // The indices run a 0, b 1, line feeds 2 and 3, c 4, d 5. So 3 is the start of the empty line,
    // and 5 is column 1 of the third.
    EXPECT_EQ(TextCaretGeometry::lineAndColumn(3, layout.lines), (std::pair {1, 0}));
    EXPECT_EQ(TextCaretGeometry::lineAndColumn(5, layout.lines), (std::pair {2, 1}));

    // Centred text: the empty line's caret sits at its alignment offset.
    TextContent centred = textOf("abcd\n");
    centred.hAlign = HAlign::center;
    centred.boxMode = BoxMode::box({0, 0}, 40, 10);
    const TextLayout c = TextLayout::compute(centred, noFonts(), 40);
    ASSERT_EQ(c.lines.size(), 2u);
    // Index 5 is the end of the text, on a line without characters to measure from, so the
    // position has to come from the line's own offset.
    EXPECT_EQ(TextCaretGeometry::caretX(5, c.lines), c.lines[1].alignmentOffsetX);
    EXPECT_EQ(TextCaretGeometry::lineAndColumn(5, c.lines), (std::pair {1, 0}));

    // A click on a glyph of turned text hits that glyph.
    TextContent word = textOf("ab");
    word.boxMode = BoxMode::point({10, 10});
    const TextLayout wl = TextLayout::compute(word, noFonts());
    const auto& second = wl.lines[0].chars[1];
    const int bx = second.originX + 1, by = wl.lines[0].originY + 2; // inside b's cell, unturned
    const int W = wl.widestLine, H = wl.totalHeight;
    struct Turn {
        Rotation90 rotation;
        IntPoint drawnAt; // where the rasteriser puts that pixel
    };
    // With b starting at 6, the pixel is (7, 2) in a text 12 wide and 8 high. A quarter turn draws
    // it at (8 - 1 - 2, 7) = (5, 7), and a half turn at (4, 5). The - 1 is there because pixels
    // count from 0.
    const Turn turns[] {{Rotation90::r0, {bx, by}}, {Rotation90::r90, {H - 1 - by, bx}},
        {Rotation90::r180, {W - 1 - bx, H - 1 - by}}, {Rotation90::r270, {by, W - 1 - bx}}};
    for (const Turn& turn : turns) {
        word.rotation = turn.rotation;
        const IntPoint p {10 + turn.drawnAt.x, 10 + turn.drawnAt.y};
        EXPECT_TRUE(TextCaretGeometry::hitsGlyph(word, wl, p)) << int(turn.rotation);
        // layoutPoint must undo both the box origin and the turn, so all four clicks come back to
        // the same unturned pixel.
        EXPECT_EQ(TextCaretGeometry::layoutPoint(word, wl, p), (IntPoint {bx, by})) << int(turn.rotation);
    }
}

} // namespace
} // namespace ferno
