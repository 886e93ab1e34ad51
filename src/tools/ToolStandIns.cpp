/*
 * Cancelling a polygon selection clears the active flag and, given a history manager, records an
 * entry whose callbacks do nothing.
 */
#include "tools/ToolStandIns.h"

#include "history/HistoryManager.h"

namespace ferno {

void PolygonalSelectToolStandIn::cancelPolygon(const ToolContext& context)
{
    isActive = false;
    if (context.historyManager)
        context.historyManager->record("Cancel Polygon Select", iconName(), HistoryActionCategory::selection,
            std::nullopt, std::nullopt, [] {}, [] {});
}

} // namespace ferno
