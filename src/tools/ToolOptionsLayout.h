#pragma once

// What the tool options bar shows for a tool: the settings row chosen by the
// tool's exact display name, and the pieces the bar lays out around it. The
// views themselves are the UI's; this is the choice and the order.

#include <optional>
#include <string_view>
#include <vector>

namespace ferno {

struct Artwork;

// One settings row per entry of the bar's table, in the table's order.
// "Rectangle Select" and "Ellipse Select" share one row.
enum class ToolOptionsRow {
    pencil,
    brush,
    eraser,
    fill,
    magicWand,
    eyedropper,
    swatch,
    slice,
    zoom,
    hand,
    move,
    transform,
    pencilSelect,
    marqueeSelect,
    polygonSelect,
    lasso,
    line,
    rectangle,
    ellipse,
    text,
    gradient,
};

inline constexpr int toolOptionsRowCount = 21;

// The row of a tool, compared by exact, case-sensitive name; none for a
// name the table does not hold.
std::optional<ToolOptionsRow> toolOptionsRow(std::string_view toolName);
// The tool names that choose the row, in table order (two for the shared
// marquee row).
std::vector<std::string_view> toolNamesOfRow(ToolOptionsRow row);

enum class ToolOptionsPieceKind {
    toolName, // the current tool's name label
    divider, // the full-height line after the label
    lassoMode, // the "Contour" / "Free" switch of the lasso
    settings, // the tool's own settings view
    shortDivider, // a 1 x 16 line with `padding` on each side
    ink, // the ink settings of the drawing tools
    stampSwitch, // the "Pixel" / "Tile" switch
};

struct ToolOptionsPiece {
    ToolOptionsPieceKind kind;
    double padding = 0; // of a short divider, each side
    bool tilemapOnly = false; // shown only while the active layer is a tilemap layer

    friend bool operator==(const ToolOptionsPiece&, const ToolOptionsPiece&) = default;
};

// Every piece of a row's content, the tilemap-only ones included, in order.
std::vector<ToolOptionsPiece> toolOptionsPieces(ToolOptionsRow row);
// Points between the pieces of a row's content.
double toolOptionsSpacing(ToolOptionsRow row);

// The bar as laid out for a tool on a kind of layer: the name, the divider,
// then the row's pieces that show (nothing more for an unknown name).
std::vector<ToolOptionsPiece> toolOptionsBarLayout(std::string_view toolName, bool activeLayerTilemap);

// True exactly when the artwork has an active layer index in range and
// that layer is a tilemap layer.
bool isActiveLayerTilemap(const Artwork& artwork);

} // namespace ferno
