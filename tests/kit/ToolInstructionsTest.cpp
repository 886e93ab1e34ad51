/*
 * Pins the help content for tools and panels. Tool rows are looked up by exact name and fall back
 * to three general rows, and toolInstructionContent wraps them with a title and a shortcut badge.
 * Panels are looked up by exact title and have no fallback, so an unknown title yields nothing. A
 * row joins key or pointer tokens to an action sentence under a fresh id, which is why these tests
 * compare rows by tokens and action. The glyph names given by keyLabel are checked on their own at
 * the end.
 */
#include "kit/ToolInstructions.h"

#include "kit/KeyLabels.h"

#include <gtest/gtest.h>

#include <set>

namespace ferno {
namespace {

using Token = ToolInstructionToken;

// Keeps just the sentences, in row order. Whole rows from two builds would differ by their ids, so
// lists are compared in this form.
std::vector<std::string> actions(const std::vector<ToolInstructionRow>& rows)
{
    std::vector<std::string> result;
    for (const auto& row : rows) result.push_back(row.action);
    return result;
}

// The count catches a row that was added or dropped, and the first sentence catches a changed
// order at the top. Names match by case: "Pencil" has ten rows, while "pencil" gets the three
// general ones.
TEST(ToolInstructions, RowCountsAndFirstRowsByToolName)
{
    struct Case {
        const char* name;
        std::size_t rows;
        const char* first;
    };
    const Case cases[] = {
        {"Pencil", 10, "Draw pixel strokes."},
        {"Brush", 10, "Paint with the active brush tip."},
        {"Eraser", 4, "Erase pixels on the active layer."},
        {"Fill", 2, "Fill the clicked region or target range."},
        {"Gradient", 4, "Set the gradient start and end points."},
        {"Line", 6, "Drag to draw a line from start to end."},
        {"Rectangle", 6, "Drag to draw a rectangle."},
        {"Ellipse", 6, "Drag to draw an ellipse."},
        {"Rectangle Select", 7, "Drag to create a selection."},
        {"Ellipse Select", 7, "Drag to create a selection."},
        {"Pencil Select", 7, "Paint a freeform selection mask."},
        {"Polygon Select", 9, "Click to add polygon vertices."},
        {"Lasso", 5, "Drag to draw a freeform selection."},
        {"Magic Wand", 5, "Select pixels by color similarity."},
        {"Move", 5, "Move the active layer or selected pixels."},
        {"Transform", 7, "Move the active transform."},
        {"Text", 5, "Create or activate a text layer."},
        {"Eyedropper", 3, "Sample the foreground color."},
        {"Swatch", 4, "Collect colors and reset the current sample set."},
        {"Zoom", 3, "Zoom in at the pointer."},
        {"Hand", 3, "Pan the canvas."},
        // No entry: the three general rows.
        {"Slice", 3, "Use the active tool on the canvas."},
        {"", 3, "Use the active tool on the canvas."},
        {"pencil", 3, "Use the active tool on the canvas."},
    };
    for (const Case& c : cases) {
        const auto rows = toolInstructionRows(c.name);
        // Must end the test on a mismatch, since front() on an empty vector is undefined.
        ASSERT_EQ(rows.size(), c.rows) << c.name;
        EXPECT_EQ(rows.front().action, c.first) << c.name;
    }
}

TEST(ToolInstructions, SharedRowsComeFirstWithTheirTokens)
{
    // Rows are addressed by index here, so inserting one near the top makes the later checks fail
    // even if no wording changed.
    const auto pencil = toolInstructionRows("Pencil");
    EXPECT_EQ(pencil[0].tokens, (std::vector<Token> {Token::asset("left.drag")}));
    EXPECT_EQ(pencil[1].tokens, (std::vector<Token> {Token::text("⌥")}));
    // Tokens are compared as an ordered list: the modifier key comes before the pointer action it
    // goes with.
    EXPECT_EQ(pencil[3].tokens, (std::vector<Token> {Token::text("⌘"), Token::asset("right.click")}));
    EXPECT_EQ(pencil[3].action, "Open the drawing tool context menu.");
    EXPECT_EQ(pencil[4].action, "Draw a straight segment from the stroke anchor.");
    EXPECT_EQ(pencil[9].tokens, (std::vector<Token> {Token::text("⇧"), Token::text("]")}));
    EXPECT_EQ(pencil[9].action, "Multiply tip size by 2.");

    const auto lasso = toolInstructionRows("Lasso");
    // The full list is spelled out, so a change in wording, order or number of the selection rows
    // shows up here.
    EXPECT_EQ(actions(lasso),
        (std::vector<std::string> {"Drag to draw a freeform selection.", "Add to an existing selection.",
            "Subtract from an existing selection.", "Intersect with an existing selection.",
            "Move a selection by 1 pixel; Shift moves by 8."}));
    EXPECT_EQ(lasso[3].tokens, (std::vector<Token> {Token::text("⇧"), Token::text("⌥"), Token::asset("left.click")}));
    // The two shape selections share their wording from the first row to the last.
    EXPECT_EQ(actions(toolInstructionRows("Rectangle Select")), actions(toolInstructionRows("Ellipse Select")));
    EXPECT_EQ(toolInstructionRows("Slice")[2].tokens, (std::vector<Token> {Token::sfSymbol("slider.horizontal.3")}));
}

// Two builds for the same tool must agree in tokens and actions while sharing no id.
TEST(ToolInstructions, EveryBuildMakesFreshRowIds)
{
    const auto a = toolInstructionRows("Pencil");
    const auto b = toolInstructionRows("Pencil");
    std::set<Uuid> ids;
    // Both lists come from the same name and so have the same length, which lets one index serve
    // both.
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].tokens, b[i].tokens);
        EXPECT_EQ(a[i].action, b[i].action);
        EXPECT_NE(a[i].id, b[i].id);
        ids.insert(a[i].id);
        ids.insert(b[i].id);
    }
    // The loop compares ids at equal positions only. The set also finds a repeat inside one build
    // or across different rows, as it would then hold fewer than 20 ids for the two lists of ten.
    EXPECT_EQ(ids.size(), 2 * a.size());
}

TEST(ToolInstructions, ToolContentTitleAndBadge)
{
    const auto pencil = toolInstructionContent("Pencil", "");
    EXPECT_EQ(pencil.toolName, "Pencil Tool");
    // An empty shortcut shows as a dash, while a given one such as "V" is passed through.
    EXPECT_EQ(pencil.shortcut, "-");
    EXPECT_EQ(pencil.layout, InstructionLayout::rows);
    EXPECT_EQ(pencil.rows.size(), 10u);
    EXPECT_EQ(toolInstructionContent("Move", "V").shortcut, "V");
    // The title is made from the name, so a tool without rows of its own still gets one.
    EXPECT_EQ(toolInstructionContent("Slice", "").toolName, "Slice Tool");
}

TEST(ToolInstructions, PanelEntriesByExactTitle)
{
    struct Case {
        const char* title;
        InstructionLayout layout;
        std::size_t rows;
    };
    const Case cases[] = {
        {"Timeline", InstructionLayout::rows, 11},
        {"Layers", InstructionLayout::rows, 10},
        {"Palette", InstructionLayout::rows, 5},
        {"History", InstructionLayout::rows, 2},
        {"Preview", InstructionLayout::rows, 7},
        {"Properties", InstructionLayout::rows, 1},
        {"Color", InstructionLayout::rows, 2},
        {"Ramps", InstructionLayout::rows, 2},
        {"Tileset", InstructionLayout::rows, 2},
        {"Outline", InstructionLayout::properties, 6},
        {"Drop Shadow", InstructionLayout::properties, 4},
        {"Hue / Saturation", InstructionLayout::properties, 4},
        {"Lightness / Contrast", InstructionLayout::properties, 3},
        {"Color Curves", InstructionLayout::rows, 4},
        {"Blur", InstructionLayout::properties, 2},
        {"Index Shift", InstructionLayout::properties, 3},
        {"Gradient", InstructionLayout::properties, 3},
        {"Mirror", InstructionLayout::properties, 3},
        {"Canvas View Controls", InstructionLayout::rows, 4},
    };
    for (const Case& c : cases) {
        const auto content = panelInstructionContent(c.title);
        // Must stop here when the lookup fails, because the checks below dereference the result.
        ASSERT_TRUE(content) << c.title;
        // Panel titles are shown as given, without the " Tool" that tool names receive, and the
        // badge is a question mark for all of these panels.
        EXPECT_EQ(content->toolName, c.title);
        EXPECT_EQ(content->shortcut, "?");
        EXPECT_EQ(content->layout, c.layout) << c.title;
        EXPECT_EQ(content->rows.size(), c.rows) << c.title;
    }
    // "Gradient" names both a tool and a panel. The two lookups are separate: the tool has four
    // rows, this panel entry three.
    EXPECT_EQ(panelInstructionContent("Gradient")->rows[1].tokens, (std::vector<Token> {Token::asset("left.drag")}));
    // Near misses in case or spacing find nothing, so a caller has to pass the title exactly as
    // listed.
    for (const char* other : {"layers", "Hue/Saturation", "Canvas view controls", "Tools", ""})
        EXPECT_FALSE(panelInstructionContent(other)) << other;
}

TEST(ToolInstructions, TokensCompareAndHashByKindAndText)
{
    EXPECT_EQ(Token::text("Z"), Token::text("Z"));
    EXPECT_NE(Token::text("trash"), Token::sfSymbol("trash"));
    // Equality does not demand different hashes, but this shows that the kind goes into the hash
    // along with the text.
    EXPECT_NE(hashValue(Token::text("trash")), hashValue(Token::sfSymbol("trash")));
    EXPECT_EQ(hashValue(Token::asset("left.click")), hashValue(Token::asset("left.click")));
}

TEST(KeyLabels, ModifierGlyphsShowTheirDesktopNames)
{
    // Five glyphs are translated. Other labels, such as "Esc" or the arrow pair, come back
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {{"⇧", "Shift"}, {"⌥", "Alt"}, {"⌘", "Ctrl"}, {"⌃", "Meta"},
        {"↩", "Enter"}, {"Esc", "Esc"}, {"↑↓", "↑↓"}, {"[", "["}, {"Width", "Width"}};
    for (const auto& [glyph, name] : cases) EXPECT_EQ(keyLabel(glyph), name) << glyph;
}

} // namespace
} // namespace ferno
