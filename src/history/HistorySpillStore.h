#pragma once

// What the history manager needs of the per-document spill store: memory
// accounting of payloads by step index, and handing the oldest payloads to
// disk. The spill store implements it; tests use a fake.

#include "history/SerializableHistoryEntry.h"

#include <cstdint>
#include <map>

namespace ferno {

class HistorySpillStore {
public:
    virtual ~HistorySpillStore() = default;

    // Accounts a payload's bytes under a step index (replacing an earlier count).
    virtual void recordEntrySize(std::int64_t index, std::int64_t byteCount) = 0;
    // Forgets the index's byte count (out of the usage) and deletes its spill file.
    virtual void removeEntry(std::int64_t index) = 0;
    // Writes the twin out; the usage drops when the write completes.
    virtual void spillEntry(const SerializableHistoryEntry& entry, std::int64_t index) = 0;
    // Renumbers tracked sizes and spill files from old index to new index.
    virtual void reindexEntries(const std::map<std::int64_t, std::int64_t>& oldToNew) = 0;
    virtual void clearAll() = 0;

    virtual bool isSpilled(std::int64_t index) const = 0;
    virtual std::int64_t currentMemoryUsage() const = 0;
    // Bytes the spilled history of the other documents takes on disk, for
    // a disk budget shared by all of them.
    virtual std::int64_t otherDocumentsDiskBytes() const { return 0; }
};

} // namespace ferno
