/*
 * Applies the settings rows' writes that touch more than one value: sizes pass through tipSizeFor
 * with the tool's current shape, and dither edits go to the selected brush preset.
 */
#include "tools/ToolRowWrites.h"

#include "libraries/BrushManager.h"
#include "tools/ToolManager.h"

namespace ferno {

void writePencilSize(ToolManager& tools, std::int64_t size)
{
    tools.pixelSize.set(tipSizeFor(size, tools.pencilShape()));
    // Tests the stored size, not the requested one. Going back to size 1 does not turn the option
    // on again.
    if (tools.pixelSize() >= 2) tools.pixelPerfectMode.set(false);
}

void writeBrushSize(ToolManager& tools, std::int64_t size)
{
    tools.brushSize.set(tipSizeFor(size, tools.brushShape()));
}

std::string selectedBrushDither(const BrushManager& brushes)
{
    const auto preset = brushes.selectedPreset();
    if (!preset || !preset->ditherPattern) return "none";
    return *preset->ditherPattern;
}

BrushDitherWrite setSelectedBrushDither(BrushManager& brushes, std::string_view value)
{
    auto preset = brushes.selectedPreset();
    if (!preset) return BrushDitherWrite::noPreset;
    if (value == "none")
        preset->ditherPattern.reset();
    else
        preset->ditherPattern = std::string(value);
    return brushes.updatePresetIfSaved(*preset) ? BrushDitherWrite::written : BrushDitherWrite::failed;
}

} // namespace ferno
