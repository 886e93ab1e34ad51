/*
 * Checks the tool options bar from a tool's name to what the bar draws: the name picks a row, and
 * the row together with the tilemap flag gives an ordered list of pieces with their paddings. The
 * last test covers the question that flag answers, whether the artwork's active layer is a
 * tilemap. The tests share no state, and each passes its inputs directly, without a tool manager.
 */
#include "tools/ToolOptionsLayout.h"

#include "model/Artwork.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ferno {
namespace {

using K = ToolOptionsPieceKind;

// Keeps only the kinds, so one comparison checks both the order and the number of pieces. The
// paddings are lost here, which is why the tests read them from the layout itself.
std::vector<K> kinds(const std::vector<ToolOptionsPiece>& pieces)
{
    std::vector<K> result;
    for (const auto& piece : pieces) result.push_back(piece.kind);
    return result;
}

TEST(ToolOptionsLayout, EveryToolNameChoosesItsRowAndOnlyExactNamesDo)
{
    const std::vector<std::pair<std::string, ToolOptionsRow>> table = {{"Pencil", ToolOptionsRow::pencil},
        {"Brush", ToolOptionsRow::brush}, {"Eraser", ToolOptionsRow::eraser}, {"Fill", ToolOptionsRow::fill},
        {"Magic Wand", ToolOptionsRow::magicWand}, {"Eyedropper", ToolOptionsRow::eyedropper},
        {"Swatch", ToolOptionsRow::swatch}, {"Slice", ToolOptionsRow::slice}, {"Zoom", ToolOptionsRow::zoom},
        {"Hand", ToolOptionsRow::hand}, {"Move", ToolOptionsRow::move}, {"Transform", ToolOptionsRow::transform},
        {"Pencil Select", ToolOptionsRow::pencilSelect}, {"Rectangle Select", ToolOptionsRow::marqueeSelect},
        {"Ellipse Select", ToolOptionsRow::marqueeSelect}, {"Polygon Select", ToolOptionsRow::polygonSelect},
        {"Lasso", ToolOptionsRow::lasso}, {"Line", ToolOptionsRow::line}, {"Rectangle", ToolOptionsRow::rectangle},
        {"Ellipse", ToolOptionsRow::ellipse}, {"Text", ToolOptionsRow::text}, {"Gradient", ToolOptionsRow::gradient}};
    // One flag per row, indexed by the enumerator's value, so the rows have to be numbered from 0
    // up to toolOptionsRowCount - 1. The 22 names cover 21 rows, because Rectangle Select and
    // Ellipse Select share one. A row added without a name fails in the loop after the table.
    std::vector<bool> seen(toolOptionsRowCount, false);
    for (const auto& [name, row] : table) {
        EXPECT_EQ(toolOptionsRow(name), row) << name;
        seen[std::size_t(row)] = true;
    }
    for (int r = 0; r < toolOptionsRowCount; ++r) EXPECT_TRUE(seen[std::size_t(r)]) << "row " << r << " has no name";
    // Near misses: wrong case, a trailing space, an empty name, a name cut short and one with a
    // word too many. The lookup must neither trim nor fold case.
    for (const char* other : {"pencil", "Rectangle select", "Pencil ", "", "Polygon", "Lasso Select", "Frobnicate"})
        EXPECT_FALSE(toolOptionsRow(other)) << other;
    EXPECT_EQ(toolNamesOfRow(ToolOptionsRow::marqueeSelect),
        (std::vector<std::string_view> {"Rectangle Select", "Ellipse Select"}));
}

TEST(ToolOptionsLayout, BarLayoutsByToolAndLayerKind)
{
    const std::vector<K> pencilTilemap
        = {K::toolName, K::divider, K::settings, K::shortDivider, K::ink, K::shortDivider, K::stampSwitch};
    EXPECT_EQ(kinds(toolOptionsBarLayout("Pencil", true)), pencilTilemap);
    EXPECT_EQ(kinds(toolOptionsBarLayout("Brush", true)), pencilTilemap);
    EXPECT_EQ(kinds(toolOptionsBarLayout("Pencil", false)),
        (std::vector<K> {K::toolName, K::divider, K::settings, K::shortDivider, K::ink}));
    // Eraser and fill: no ink, the stamp switch after a 4-point divider.
    for (const char* name : {"Eraser", "Fill"}) {
        const auto layout = toolOptionsBarLayout(name, true);
        EXPECT_EQ(
            kinds(layout), (std::vector<K> {K::toolName, K::divider, K::settings, K::shortDivider, K::stampSwitch}))
            << name;
        // Index 3 is the short divider before the stamp switch. The same index in the pencil's
        // layout is the divider before the ink and has 6.
        EXPECT_EQ(layout[3].padding, 4);
        EXPECT_EQ(kinds(toolOptionsBarLayout(name, false)), (std::vector<K> {K::toolName, K::divider, K::settings}));
    }
    EXPECT_EQ(toolOptionsBarLayout("Pencil", true)[3].padding, 6);
    EXPECT_EQ(toolOptionsBarLayout("Pencil", true)[5].padding, 6);
    // The lasso's switch comes before the selection options, 10 apart.
    EXPECT_EQ(kinds(toolOptionsBarLayout("Lasso", true)),
        (std::vector<K> {K::toolName, K::divider, K::lassoMode, K::settings}));
    EXPECT_EQ(toolOptionsSpacing(ToolOptionsRow::lasso), 10);
    EXPECT_EQ(toolOptionsSpacing(ToolOptionsRow::pencil), 0);
    // Only the four painting rows know the tilemap; an unknown name keeps the label and the divider.
    for (const char* name : {"Move", "Gradient", "Text", "Magic Wand", "Rectangle Select"})
        EXPECT_EQ(kinds(toolOptionsBarLayout(name, true)), (std::vector<K> {K::toolName, K::divider, K::settings}))
            << name;
    EXPECT_EQ(kinds(toolOptionsBarLayout("Frobnicate", true)), (std::vector<K> {K::toolName, K::divider}));
}

TEST(ToolOptionsLayout, ActiveLayerTilemapNeedsAnIndexInRange)
{
    Artwork artwork = Artwork::make(8, 8);
    artwork.addTilemapLayer(std::nullopt, 4, 4, std::nullopt);
    ASSERT_EQ(artwork.layers.size(), 2u);
    // Finds the tilemap by its flag, so the test does not depend on where addTilemapLayer inserts.
    // With exactly two layers, 1 - tilemapIndex is then the other one.
    const int tilemapIndex = artwork.layers[0].isTilemap ? 0 : 1;
    // With two layers the valid indices are 0 and 1, so 2 is the first index past the end and -1
    // the last one before the start.
    const std::vector<std::pair<std::optional<int>, bool>> cases
        = {{tilemapIndex, true}, {1 - tilemapIndex, false}, {std::nullopt, false}, {-1, false}, {2, false}};
    for (const auto& [index, expected] : cases) {
        artwork.activeLayerIndex = index;
        // The -99 only labels a failure of the case without an index, to tell it from the -1 case.
        EXPECT_EQ(isActiveLayerTilemap(artwork), expected) << (index ? *index : -99);
    }
}

} // namespace
} // namespace ferno
