#pragma once

#include "base/Uuid.h"
#include "history/FoldedSteps.h"
#include "history/StepKeeping.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ferno {

// One undoable step in memory. The actions do the work; the history only
// runs them in order.
struct HistoryEntry {
    using Action = std::function<void()>;

    Uuid id;
    std::string actionName;
    std::string iconName;
    std::optional<std::string> coalescingKey;
    std::int64_t priority = 0;
    Action undoAction;
    Action redoAction; // a merge replaces it
    StepKeeping keeping = StepKeeping::byPayload;
    // Pruning folded other steps into this one: what its undo takes back
    // (its name says so). None for a step of its own.
    std::optional<FoldedSteps> folded;
};

} // namespace ferno
