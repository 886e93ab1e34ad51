#pragma once

#include "base/Date.h"
#include "base/Uuid.h"
#include "history/FoldedSteps.h"
#include "history/HistoryActionCategory.h"
#include "history/HistoryPayload.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ferno {

// The storable twin of one recorded step: its names and bookkeeping with
// its undo data as a value.
struct SerializableHistoryEntry {
    Uuid id;
    std::string actionName;
    std::string iconName;
    std::optional<std::string> coalescingKey;
    std::int64_t priority = 0;
    HistoryActionCategory category = HistoryActionCategory::general;
    Date timestamp; // when first recorded; merges keep it
    HistoryPayload payload;
    // As its step's (HistoryEntry::folded), so a reopened history names it
    // alike and folds on from it.
    std::optional<FoldedSteps> folded;
};

} // namespace ferno
