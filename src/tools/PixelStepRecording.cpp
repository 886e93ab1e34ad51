/*
 * Packs the before and after deltas into one payload and registers a history step whose two
 * callbacks feed one or the other to the same routine.
 */
#include "tools/PixelStepRecording.h"

#include "tools/ToolContext.h"

#include <memory>

namespace ferno {

void recordBoundingBoxStep(const std::string& actionName, const std::string& iconName, BoundingBoxDelta undo,
    BoundingBoxDelta redo, const HistoryManager::PositionCheck& positionCheck, const ToolContext& context)
{
    HistoryManager* history = context.historyManager;
    if (!history) return;
    // The callbacks outlive this call, so they share one heap copy of the check instead of
    // referring to the caller's.
    const auto check = std::make_shared<const HistoryManager::PositionCheck>(positionCheck);
    const HistoryPayload payload(HistoryPayload::BoundingBox {std::move(undo), std::move(redo)});
    // The pointer reaches into the payload, which is why both callbacks capture the payload beside
    // it.
    const auto* data = payload.get<HistoryPayload::BoundingBox>();
    auto get = context.getArtwork;
    auto update = context.updateArtwork;
    history->record(
        actionName, iconName, HistoryActionCategory::pixelChange, std::nullopt, payload,
        [payload, data, get, update, check] {
            HistoryManager::applyBoundingBoxDelta(get, data->undo, update, check.get());
        },
        [payload, data, get, update, check] {
            HistoryManager::applyBoundingBoxDelta(get, data->redo, update, check.get());
        });
}

} // namespace ferno
