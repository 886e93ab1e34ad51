/*
 * Looks up the tools behind one sidebar button by the root tool's name and turns each into a
 * display row. Groups and rows hold pointers to the manager's own tools, so they must not outlive
 * it.
 */
#include "tools/ToolFlyout.h"

#include "tools/ToolManager.h"

namespace ferno {

std::vector<Tool*> toolFlyoutGroup(ToolManager& tools, std::string_view rootToolName)
{
    if (rootToolName == "Rectangle Select")
        return {&tools.rectangleSelectTool, &tools.ellipticalSelectTool, &tools.polygonalSelectTool,
            &tools.lassoSelectTool, &tools.pencilSelectTool};
    if (rootToolName == "Move") return {&tools.moveTool, &tools.transformTool, &tools.sliceTool};
    if (rootToolName == "Rectangle") return {&tools.rectangleTool, &tools.ellipseTool};
    if (rootToolName == "Pencil") return {&tools.pencilTool, &tools.brushTool};
    if (rootToolName == "Eyedropper") return {&tools.eyedropperTool, &tools.swatchTool};
    return {};
}

std::vector<ToolFlyoutRow> toolFlyoutRows(
    ToolManager& tools, std::string_view rootToolName, const ShortcutLookup& shortcuts)
{
    std::vector<ToolFlyoutRow> rows;
    for (Tool* tool : toolFlyoutGroup(tools, rootToolName)) {
        // The one asset decides both the icon text and the customIcon flag, so the flag tells a
        // reader whether the text names an image or a symbol.
        const auto asset = tool->customIconAsset();
        rows.push_back(
            {tool, tool->name(), asset.value_or(tool->iconName()), asset.has_value(), tool->shortcutText(shortcuts)});
    }
    return rows;
}

} // namespace ferno
