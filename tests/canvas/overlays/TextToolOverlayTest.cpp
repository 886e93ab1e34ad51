#include "canvas/overlays/TextToolOverlay.h"

#include <gtest/gtest.h>

namespace ferno::testing {
namespace {

// One line of six 5-pixel cells, 8 tall, and an empty second line.
TextLayout sixCells()
{
    TextLayout layout;
    TextLayout::Line line;
    line.lineHeight = 8;
    for (int i = 0; i < 6; ++i) line.chars.push_back({i, 5 * i, 5, 4});
    layout.lines.push_back(line);
    TextLayout::Line empty;
    empty.originY = 9;
    empty.lineHeight = 8;
    layout.lines.push_back(empty);
    layout.widestLine = 30;
    layout.totalHeight = 18;
    return layout;
}

TextContent textAt(IntPoint origin, Rotation90 rotation = Rotation90::r0)
{
    TextContent text;
    text.boxMode = BoxMode::point(origin);
    text.rotation = rotation;
    return text;
}

TEST(TextToolOverlay, ASelectionCoversItsCharactersEitherWayRound)
{
    const TextLayout layout = sixCells();
    const auto cells = textSelectionCells(textAt({10, 20}), layout, 5, 2);
    ASSERT_EQ(cells.size(), 3u); // characters 2, 3 and 4
    EXPECT_EQ(cells.front(), (Rect {{20, 20}, {5, 8}}));
    EXPECT_EQ(cells.back(), (Rect {{30, 20}, {5, 8}}));
    EXPECT_TRUE(textSelectionCells(textAt({0, 0}), layout, 3, 3).empty());
    // Turned a quarter: the first line's cell is a line tall across and an advance down, at the right.
    const auto turned = textSelectionCells(textAt({0, 0}, Rotation90::r90), layout, 0, 1);
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_EQ(turned[0], (Rect {{10, 0}, {8, 5}}));
}

TEST(TextToolOverlay, TheCaretFindsItsCharacterTheLineEndOrAnEmptyLine)
{
    const TextLayout layout = sixCells();
    const TextContent text = textAt({0, 0});
    EXPECT_EQ(textCaretCell(text, layout, 2), (Rect {{10, 0}, {1, 8}}));
    EXPECT_EQ(textCaretCell(text, layout, 6), (Rect {{30, 0}, {1, 8}})); // after the last character
    EXPECT_EQ(textCaretCell(text, layout, 7), (Rect {{0, 9}, {1, 8}})); // the empty line
    EXPECT_EQ(textCaretCell(text, layout, 50), (Rect {{0, 17}, {1, 8}})); // below the last line
}

TEST(TextToolOverlay, APendingCaretIsHalfAPixelWideAtLeastOnePoint)
{
    const Rect canvas {{100, 50}, {640, 640}};
    EXPECT_EQ(pendingTextCaret({2, 3}, canvas, 8), (Rect {{116, 74}, {4, 56}}));
    EXPECT_EQ(pendingTextCaret({0, 0}, canvas, 1).size, (Size {1, 7}));
}

TEST(TextToolOverlay, ButtonsHangAboveTheBoxAndStayInsideTheView)
{
    const Rect canvas {{0, 0}, {400, 400}};
    const Point anchor = textButtonsAnchor({{2, 10}, {20, 8}}, {2, 10}, canvas, 4);
    EXPECT_EQ(anchor, (Point {88, 40}));
    EXPECT_EQ(textButtonsAnchor({{2, 10}, {1, 8}}, {2, 10}, canvas, 4), (Point {8, 40}));

    const Rect view {{0, 0}, {500, 300}};
    const TextButtonsPlacement at = placeTextButtons(anchor, view, 29.2);
    EXPECT_EQ(at.commit, (Rect {{94, 12}, {50, 22}}));
    EXPECT_EQ(at.cancel, (Rect {{148, 12}, {22, 22}}));
    // At the top edge they move below the anchor; at the right edge they shift left.
    EXPECT_EQ(placeTextButtons({480, 20}, view, 30).commit, (Rect {{422, 26}, {50, 22}}));
}

} // namespace
} // namespace ferno::testing
