#pragma once

// One undo step for a rectangle of the active cel: the pixels before (undo)
// and after (redo) a tool's edit, written back through the context's
// document callbacks. The step remembers which layer and frame it addressed
// and changes nothing once another layer or frame stands at that position.

#include "history/BoundingBoxDelta.h"
#include "history/HistoryManager.h"

#include <string>

namespace ferno {

struct ToolContext;

// Records nothing without a history manager. `check` names the layer and
// frame the deltas address (taken from an artwork that has them).
void recordBoundingBoxStep(const std::string& actionName, const std::string& iconName, BoundingBoxDelta undo,
    BoundingBoxDelta redo, const HistoryManager::PositionCheck& check, const ToolContext& context);

} // namespace ferno
