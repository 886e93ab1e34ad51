/*
 * Describes every command in one constant table and answers all questions about commands from it.
 * Lookups by command use the enum value as the row index, while lookups by stored name scan the
 * rows. That makes row order part of the contract, and compile-time checks compare it with the
 * enum. Category names work the same way, with their position standing for the enum value.
 */
#include "shell/AppCommand.h"

namespace ferno {

namespace {

// One row of the table. The views point at string literals, so the names and titles handed out
// stay valid for the whole run of the program.
struct CommandInfo {
    AppCommand command;
    // This is the form that gets stored, so it has to stay stable. If a row's name changes, a
    // value saved under the old one no longer matches in appCommandFromRawValue and comes back as
    // no command. The title can change freely, as no lookup here uses it.
    std::string_view raw;
    std::string_view title;
    CommandCategory category;
    // True for the rows in the Selection, View, Layer and File categories and false for the rest.
    // Invert Colors stands between the selection and view rows but belongs to Canvas, so it is
    // false.
    bool menuCommand;
};

using C = AppCommand;
using K = CommandCategory;

// `exportArtwork` keeps the stored name "export" (a C++ keyword cannot be a case name).
constexpr CommandInfo commandTable[] = {
    {C::pencil, "pencil", "Pencil", K::tools, false},
    {C::brush, "brush", "Brush", K::tools, false},
    {C::eraser, "eraser", "Eraser", K::tools, false},
    {C::fill, "fill", "Fill", K::tools, false},
    {C::eyedropper, "eyedropper", "Eyedropper", K::tools, false},
    {C::move, "move", "Move", K::tools, false},
    {C::transform, "transform", "Transform", K::tools, false},
    {C::slice, "slice", "Slice", K::tools, false},
    {C::text, "text", "Text", K::tools, false},
    {C::rectangleSelect, "rectangleSelect", "Rectangle Select", K::tools, false},
    {C::ellipticalSelect, "ellipticalSelect", "Ellipse Select", K::tools, false},
    {C::pencilSelect, "pencilSelect", "Pencil Select", K::tools, false},
    {C::polygonalSelect, "polygonalSelect", "Polygon Select", K::tools, false},
    {C::lassoSelect, "lassoSelect", "Lasso", K::tools, false},
    {C::magicWand, "magicWand", "Magic Wand", K::tools, false},
    {C::line, "line", "Line", K::tools, false},
    {C::rectangle, "rectangle", "Rectangle", K::tools, false},
    {C::ellipse, "ellipse", "Ellipse", K::tools, false},
    {C::gradient, "gradient", "Gradient", K::tools, false},
    {C::hand, "hand", "Hand", K::tools, false},
    {C::zoom, "zoom", "Zoom", K::tools, false},
    {C::swatch, "swatch", "Swatch", K::tools, false},
    {C::rampPaint, "rampPaint", "Ramp Paint", K::tools, false},
    {C::increaseBrushSize, "increaseBrushSize", "Increase Brush Size", K::toolSettings, false},
    {C::decreaseBrushSize, "decreaseBrushSize", "Decrease Brush Size", K::toolSettings, false},
    {C::snapIncreaseBrushSize, "snapIncreaseBrushSize", "Snap Increase Brush Size", K::toolSettings, false},
    {C::snapDecreaseBrushSize, "snapDecreaseBrushSize", "Snap Decrease Brush Size", K::toolSettings, false},
    {C::deleteContents, "deleteContents", "Delete Contents", K::canvas, false},
    {C::fillForeground, "fillForeground", "Fill Foreground", K::canvas, false},
    {C::fillBackground, "fillBackground", "Fill Background", K::canvas, false},
    {C::swapColors, "swapColors", "Swap Colors", K::canvas, false},
    {C::resetColors, "resetColors", "Reset Colors", K::canvas, false},
    {C::toggleDither, "toggleDither", "Toggle Dither Mode", K::canvas, false},
    {C::replaceColor, "replaceColor", "Replace Color\u2026", K::canvas, false},
    {C::toggleStampMode, "toggleStampMode", "Toggle Stamp Mode", K::canvas, false},
    {C::stampFlipX, "stampFlipX", "Stamp Flip X", K::canvas, false},
    {C::stampFlipY, "stampFlipY", "Stamp Flip Y", K::canvas, false},
    {C::stampFlipD, "stampFlipD", "Stamp Rotate 90\u00B0", K::canvas, false},
    {C::selectAll, "selectAll", "Select All", K::selection, true},
    {C::deselect, "deselect", "Deselect", K::selection, true},
    {C::invertSelection, "invertSelection", "Inverse Selection", K::selection, true},
    {C::invertColors, "invertColors", "Invert Colors", K::canvas, false},
    {C::zoomIn, "zoomIn", "Zoom In", K::view, true},
    {C::zoomOut, "zoomOut", "Zoom Out", K::view, true},
    {C::fitScreen, "fitScreen", "Fit Screen", K::view, true},
    {C::toggleGrid, "toggleGrid", "Toggle Grid", K::view, true},
    {C::newLayer, "newLayer", "New Layer", K::layer, true},
    {C::duplicateLayer, "duplicateLayer", "Duplicate Layer", K::layer, true},
    {C::mergeDown, "mergeDown", "Merge Down", K::layer, true},
    {C::deleteLayer, "deleteLayer", "Delete Layer", K::layer, true},
    {C::exportArtwork, "export", "Export", K::file, true},
    {C::repeatLastExport, "repeatLastExport", "Repeat Last Export", K::file, true},
    {C::copyMerged, "copyMerged", "Copy Merged", K::file, true},
    {C::reopenClosedFile, "reopenClosedFile", "Reopen Closed File", K::file, true},
    {C::toggleIndexPainting, "toggleIndexPainting", "Index Painting Mode", K::file, true},
};
// Catches a missing or surplus row, which the order check below cannot do alone because it only
// looks at rows that exist. A new command needs an enum case, a row at the same position and a
// raised appCommandCount.
static_assert(std::size(commandTable) == appCommandCount);

// Row i must describe the command whose enum value is i. If the pencil and brush rows were
// swapped, row 0 would hold value 1 and the build would stop at the assertion below, instead of
// info() returning another command's row.
constexpr bool tableInCaseOrder()
{
    for (std::size_t i = 0; i < std::size(commandTable); ++i)
        if (static_cast<std::size_t>(commandTable[i].command) != i) return false;
    return true;
}
static_assert(tableInCaseOrder());

// Direct indexing without a search: eraser has the value 2 and reads the third row. The argument
// must be a declared case, as the index is not checked.
const CommandInfo& info(AppCommand command) { return commandTable[static_cast<std::size_t>(command)]; }

// In the order of CommandCategory, because both lookups below convert between position and enum
// value. A new category needs its name at the matching place.
constexpr std::string_view categoryNames[] = {"Tools", "Tool Settings", "Canvas", "Selection", "View", "Layer", "File"};

} // namespace

const std::array<AppCommand, appCommandCount>& allAppCommands()
{
    // Filled once, on the first call. Later calls return a reference to the same array, which
    // callers may keep.
    static const auto all = [] {
        std::array<AppCommand, appCommandCount> a{};
        for (std::size_t i = 0; i < appCommandCount; ++i) a[i] = commandTable[i].command;
        return a;
    }();
    return all;
}

std::string_view rawValue(AppCommand command) { return info(command).raw; }

std::optional<AppCommand> appCommandFromRawValue(std::string_view raw)
{
    // The raw names are all different, so the first match is the only one. "export" finds
    // exportArtwork, while "exportArtwork" finds nothing.
    for (const auto& entry : commandTable)
        if (entry.raw == raw) return entry.command;
    return std::nullopt;
}

std::string_view title(AppCommand command) { return info(command).title; }
CommandCategory category(AppCommand command) { return info(command).category; }
bool isMenuCommand(AppCommand command) { return info(command).menuCommand; }

std::string_view rawValue(CommandCategory category) { return categoryNames[static_cast<std::size_t>(category)]; }

std::optional<CommandCategory> commandCategoryFromRawValue(std::string_view raw)
{
    // The index of the matching name is the enum value: "Tool Settings" is found at 1 and becomes
    // toolSettings. The case name "toolSettings" does not match.
    for (std::size_t i = 0; i < std::size(categoryNames); ++i)
        if (categoryNames[i] == raw) return static_cast<CommandCategory>(i);
    return std::nullopt;
}

} // namespace ferno
