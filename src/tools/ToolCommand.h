#pragma once

// The commands that select a tool, in the order of the command list; the raw
// value of each is its case name. The command list of the shell begins with
// exactly these, so the two meet by raw value.

#include "base/Json.h"

#include <optional>
#include <string_view>

namespace ferno {

enum class ToolCommand {
    pencil,
    brush,
    eraser,
    fill,
    eyedropper,
    move,
    transform,
    slice,
    text,
    rectangleSelect,
    ellipticalSelect,
    pencilSelect,
    polygonalSelect,
    lassoSelect,
    magicWand,
    line,
    rectangle,
    ellipse,
    gradient,
    hand,
    zoom,
    swatch,
};

inline constexpr EnumEntry<ToolCommand> toolCommandTable[] = {
    {ToolCommand::pencil, "pencil"},
    {ToolCommand::brush, "brush"},
    {ToolCommand::eraser, "eraser"},
    {ToolCommand::fill, "fill"},
    {ToolCommand::eyedropper, "eyedropper"},
    {ToolCommand::move, "move"},
    {ToolCommand::transform, "transform"},
    {ToolCommand::slice, "slice"},
    {ToolCommand::text, "text"},
    {ToolCommand::rectangleSelect, "rectangleSelect"},
    {ToolCommand::ellipticalSelect, "ellipticalSelect"},
    {ToolCommand::pencilSelect, "pencilSelect"},
    {ToolCommand::polygonalSelect, "polygonalSelect"},
    {ToolCommand::lassoSelect, "lassoSelect"},
    {ToolCommand::magicWand, "magicWand"},
    {ToolCommand::line, "line"},
    {ToolCommand::rectangle, "rectangle"},
    {ToolCommand::ellipse, "ellipse"},
    {ToolCommand::gradient, "gradient"},
    {ToolCommand::hand, "hand"},
    {ToolCommand::zoom, "zoom"},
    {ToolCommand::swatch, "swatch"},
};

inline std::string_view rawValue(ToolCommand command)
{
    return enumText(command, toolCommandTable);
}
inline std::optional<ToolCommand> toolCommandFromRawValue(std::string_view text)
{
    return enumFromText(text, toolCommandTable);
}

} // namespace ferno
