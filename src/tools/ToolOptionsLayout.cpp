/*
 * Turns a tool's display name into the ordered pieces of its options bar. One table maps names to
 * rows and is read both ways: toolOptionsRow stops at the first match, toolNamesOfRow collects
 * them all. toolOptionsBarLayout joins the steps, putting the row's pieces after a fixed start and
 * dropping those meant for tilemap layers when the active layer is not one. isActiveLayerTilemap
 * computes that flag from an artwork. Nothing here keeps state between calls.
 */
#include "tools/ToolOptionsLayout.h"

#include "model/Artwork.h"

#include <utility>

namespace ferno {

namespace {

// The names view string literals, so the views that toolNamesOfRow hands out stay valid after its
// vector is gone.
struct RowName {
    std::string_view name;
    ToolOptionsRow row;
};

// The bar's dispatch, in its order; the first match decides.
constexpr RowName rowNames[] = {
    {"Pencil", ToolOptionsRow::pencil},
    {"Brush", ToolOptionsRow::brush},
    {"Eraser", ToolOptionsRow::eraser},
    {"Fill", ToolOptionsRow::fill},
    {"Magic Wand", ToolOptionsRow::magicWand},
    {"Eyedropper", ToolOptionsRow::eyedropper},
    {"Swatch", ToolOptionsRow::swatch},
    {"Slice", ToolOptionsRow::slice},
    {"Zoom", ToolOptionsRow::zoom},
    {"Hand", ToolOptionsRow::hand},
    {"Move", ToolOptionsRow::move},
    {"Transform", ToolOptionsRow::transform},
    {"Pencil Select", ToolOptionsRow::pencilSelect},
    {"Rectangle Select", ToolOptionsRow::marqueeSelect},
    {"Ellipse Select", ToolOptionsRow::marqueeSelect},
    {"Polygon Select", ToolOptionsRow::polygonSelect},
    {"Lasso", ToolOptionsRow::lasso},
    {"Line", ToolOptionsRow::line},
    {"Rectangle", ToolOptionsRow::rectangle},
    {"Ellipse", ToolOptionsRow::ellipse},
    {"Text", ToolOptionsRow::text},
    {"Gradient", ToolOptionsRow::gradient},
};

using K = ToolOptionsPieceKind;

} // namespace

std::optional<ToolOptionsRow> toolOptionsRow(std::string_view toolName)
{
    for (const auto& entry : rowNames)
        if (entry.name == toolName) return entry.row;
    return std::nullopt;
}

std::vector<std::string_view> toolNamesOfRow(ToolOptionsRow row)
{
    std::vector<std::string_view> names;
    for (const auto& entry : rowNames)
        if (entry.row == row) names.push_back(entry.name);
    return names;
}

std::vector<ToolOptionsPiece> toolOptionsPieces(ToolOptionsRow row)
{
    switch (row) {
    case ToolOptionsRow::pencil:
    case ToolOptionsRow::brush:
        // The braces fill kind, padding and tilemapOnly in that order, so {K::shortDivider, 6,
        // true} is a divider with 6 on each side that goes away together with the stamp switch.
        return {{K::settings}, {K::shortDivider, 6}, {K::ink}, {K::shortDivider, 6, true}, {K::stampSwitch, 0, true}};
    case ToolOptionsRow::eraser:
    case ToolOptionsRow::fill:
        return {{K::settings}, {K::shortDivider, 4, true}, {K::stampSwitch, 0, true}};
    case ToolOptionsRow::lasso:
        return {{K::lassoMode}, {K::settings}};
    default:
        return {{K::settings}};
    }
}

double toolOptionsSpacing(ToolOptionsRow row)
{
    return row == ToolOptionsRow::lasso ? 10 : 0;
}

std::vector<ToolOptionsPiece> toolOptionsBarLayout(std::string_view toolName, bool activeLayerTilemap)
{
    std::vector<ToolOptionsPiece> layout {{K::toolName}, {K::divider}};
    const auto row = toolOptionsRow(toolName);
    if (!row) return layout;
    // "Eraser" gives name, divider and settings on a plain layer, and five pieces on a tilemap
    // layer.
    for (const ToolOptionsPiece& piece : toolOptionsPieces(*row))
        if (!piece.tilemapOnly || activeLayerTilemap) layout.push_back(piece);
    return layout;
}

bool isActiveLayerTilemap(const Artwork& artwork)
{
    if (!artwork.activeLayerIndex) return false;
    const int index = *artwork.activeLayerIndex;
    if (index < 0 || std::size_t(index) >= artwork.layers.size()) return false;
    return artwork.layers[std::size_t(index)].isTilemap;
}

} // namespace ferno
