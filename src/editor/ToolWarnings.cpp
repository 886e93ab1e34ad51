#include "editor/ToolWarnings.h"

#include "documents/DocumentNotifications.h"
#include "tools/ToolManager.h"

#include <string>

namespace ferno {

namespace {

std::function<void()> warn(NotificationCenter& center, std::string_view text)
{
    return [&center, text] { postCanvasWarning(center, std::string(text)); };
}

} // namespace

void installToolWarnings(ToolManager& tools, NotificationCenter& center)
{
    // The point of an empty polygon is not shown: the warning is the line only.
    tools.polygonalSelectTool.onEmptySelection
        = [&center](Point) { postCanvasWarning(center, std::string(toolWarning::emptySelection)); };
    tools.transformTool.onEmptyLayer = warn(center, toolWarning::emptyLayer);
    tools.transformTool.onTilemapLayer = warn(center, toolWarning::tilemapTransform);
    tools.moveTool.onEmptySelectionMove = warn(center, toolWarning::emptySelectionMove);
    tools.moveTool.onTextLayerSelectionMove = warn(center, toolWarning::textLayerSelectionMove);
    tools.moveTool.onTilemapSelectionMove = warn(center, toolWarning::tilemapSelectionMove);
    // Not a warning, but installed by the same owner: the transform's posts.
    tools.transformTool.onDocumentMutated
        = [&center](std::optional<Uuid> id) { postDocumentMutated(center, aspect::transform, id); };
}

} // namespace ferno
