#pragma once

// Turning storable steps back into a working history: an undo and a redo
// action made from each payload, and the whole list installed in one pass
// without running any action (the document is already in the state the
// restored position describes). The reverse view, the storable steps a
// history holds, is what the saved history and the export write.

#include "history/HistoryEntry.h"
#include "history/HistoryManager.h"
#include "history/HistoryPayload.h"
#include "history/SerializableHistoryEntry.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ferno {

class HistoryRestore {
public:
    using Action = HistoryEntry::Action;

    // The actions of a restored step. Structural, base-snapshot and no-op
    // payloads change nothing; the payload is kept so it is saved again.
    static std::pair<Action, Action> makeUndoRedoActions(const HistoryPayload& payload,
        const HistoryManager::UpdateArtwork& updateArtwork, const HistoryManager::GetArtwork& getArtwork);

    // Replaces the whole history by the entries (oldest first) with index of
    // them applied (clamped into 0...count); see HistoryManager::replaceEntries.
    // The storable twins keep their saved ids, dates, priorities and
    // categories.
    static void restoreEntries(HistoryManager& manager, const std::vector<SerializableHistoryEntry>& entries,
        std::int64_t index, const HistoryManager::UpdateArtwork& updateArtwork,
        const HistoryManager::GetArtwork& getArtwork);

    // The storable twins the history holds, in order.
    static std::vector<SerializableHistoryEntry> serializableEntries(const HistoryManager& manager);

    // How many applied steps have a twin: the position within the storable
    // list that matches the history's position, so that undone steps are
    // written as undone even when steps without a twin lie before them.
    static std::int64_t serializableCurrentIndex(const HistoryManager& manager);
};

} // namespace ferno
