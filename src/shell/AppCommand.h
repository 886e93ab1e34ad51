#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace ferno {

// The user-rebindable commands, in their fixed order. The stored form of a
// command is its raw value, which is the case name.
enum class AppCommand {
    pencil, brush, eraser, fill, eyedropper, move, transform, slice, text, rectangleSelect,
    ellipticalSelect, pencilSelect, polygonalSelect, lassoSelect, magicWand, line, rectangle, ellipse, gradient,
    hand, zoom, swatch, rampPaint,
    increaseBrushSize, decreaseBrushSize, snapIncreaseBrushSize, snapDecreaseBrushSize,
    deleteContents, fillForeground, fillBackground, swapColors, resetColors, toggleDither, replaceColor,
    toggleStampMode, stampFlipX, stampFlipY, stampFlipD,
    selectAll, deselect, invertSelection,
    invertColors,
    zoomIn, zoomOut, fitScreen, toggleGrid,
    newLayer, duplicateLayer, mergeDown, deleteLayer,
    exportArtwork, repeatLastExport, copyMerged, reopenClosedFile, toggleIndexPainting,
};

inline constexpr std::size_t appCommandCount = 55;

enum class CommandCategory { tools, toolSettings, canvas, selection, view, layer, file };

// Every command in declaration order.
const std::array<AppCommand, appCommandCount>& allAppCommands();

// The stored name ("pencil", "export"…).
std::string_view rawValue(AppCommand command);
// Exact match, case included: "Pencil" names no command.
std::optional<AppCommand> appCommandFromRawValue(std::string_view raw);

std::string_view title(AppCommand command);
CommandCategory category(AppCommand command);

std::string_view rawValue(CommandCategory category); // also its display title
std::optional<CommandCategory> commandCategoryFromRawValue(std::string_view raw);

// Commands whose keys the shortcut monitor leaves to the menu bar.
bool isMenuCommand(AppCommand command);

} // namespace ferno
