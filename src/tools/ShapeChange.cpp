/*
 * Passes a finished shape's changes to recordShape together with the cel image. That image comes
 * from the drawn artwork, so it already holds the new pixels.
 */
#include "tools/ShapeChange.h"

#include "history/HistoryManager.h"
#include "tools/ToolContext.h"

namespace ferno {

void commitShapeChange(const std::vector<ChangedPixel>& changes, int layerIndex, const ToolContext& context,
    const Artwork& drawn, const std::string& stepName, const std::string& iconName)
{
    const auto image = drawn.activeCelImage(layerIndex);
    if (!image || !context.historyManager) return;
    context.historyManager->recordShape(stepName, iconName, changes, layerIndex, *image, drawn.activeFrameIndex,
        context.getArtwork, context.updateArtwork);
}

} // namespace ferno
