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
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ferno::artworkdiff {
class Outlines;
} // namespace ferno::artworkdiff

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
    // `outlines`, when given, holds the structural steps' texts as read.
    static void restoreEntries(HistoryManager& manager, const std::vector<SerializableHistoryEntry>& entries,
        std::int64_t index, const HistoryManager::UpdateArtwork& updateArtwork,
        const HistoryManager::GetArtwork& getArtwork, const artworkdiff::Outlines* outlines = nullptr);

    // The storable twins the history holds, in order.
    static std::vector<SerializableHistoryEntry> serializableEntries(const HistoryManager& manager);

    // What a saved history makes of one step: the one rule the save, the
    // restore and the History panel's note go by. Kept: its payload replays
    // what it did onto the cel it names. Passed over: it has no payload but
    // changes nothing a kept step replays onto (StepKeeping::passedOver);
    // it is left out and the steps on both sides stay. Stops: anything
    // else (no payload, one that replays nothing of what it did, or a
    // whole-cel one that names no frame); the saved run ends at it. A
    // restored step has only its twin (`entry` null).
    enum class Keeping { kept, passedOver, stops };
    static Keeping keepingOf(const HistoryEntry* entry, const SerializableHistoryEntry* twin);

    // What a saved history keeps: the run of steps around the position that
    // a reopened document can replay, without the steps passed over. Steps
    // that stop it and changes made without a step shift and overwrite what
    // the steps beside them name, so the run stops at them: undo and redo
    // after reopening stop where they were, and the steps beyond them are
    // left out.
    struct KeptSteps {
        std::vector<SerializableHistoryEntry> entries;
        std::int64_t currentIndex = 0; // how many of entries are applied
        // For the History panel after reopening: the names of what is not
        // kept, those an earlier restore left out first.
        std::vector<std::string> notKept;
        // The positions of the history the run spans (from its first step
        // to after its last), and the position each kept step has there.
        std::int64_t from = 0;
        std::int64_t to = 0;
        std::vector<std::int64_t> sources;
        // The position of the history the run was taken at.
        std::int64_t position = 0;
    };
    // The run around the history's position, or around `at` (where the
    // document a file holds stands, the history having moved on since).
    static KeptSteps keptSteps(const HistoryManager& manager, std::optional<std::int64_t> at = std::nullopt);
    // The names keptSteps gives as not kept (where undo stops): those of
    // the history's left-out steps, then stepsNotKept. Steps passed over are
    // not named; they stop nothing.
    static std::vector<std::string> notKeptNames(const HistoryManager& manager);
    // The names of this history's own steps and edits a saved history
    // cannot keep, in history order, each once.
    static std::vector<std::string> stepsNotKept(const HistoryManager& manager);
    // The part of a saved history (entries with `index` of them applied,
    // and the note it was saved with) that replays onto the document it was
    // saved with, which has `frameCount` frames: a whole-cel step that does
    // not name its frame is known to meet its cel only in a one-frame
    // document, and is given that frame there.
    static KeptSteps replayableSteps(std::vector<SerializableHistoryEntry> entries, std::int64_t index,
        std::vector<std::string> notKept, std::int64_t frameCount);

    // The records of a saved history: the kept steps with the history's
    // base snapshots of positions the run spans between them, each before
    // the first step at or after its position; the index counts records.
    static KeptSteps withBaseSnapshots(KeptSteps kept, const HistoryManager& manager);

    // The other way: a history read back split into its steps and the
    // snapshots between them (a base snapshot another writer made stays a
    // step, as before), with damaged records as steps that stop the run.
    struct SplitHistory {
        std::vector<SerializableHistoryEntry> steps;
        std::int64_t applied = 0;
        std::vector<HistoryManager::BaseSnapshot> snapshots; // positions among steps
        std::vector<std::int64_t> damaged; // step indices, ascending
    };
    static SplitHistory splitBaseSnapshots(
        std::vector<SerializableHistoryEntry> records, std::int64_t applied, const std::vector<std::size_t>& damaged);

    // Rebuilds each damaged step whose two sides can still be reached: the
    // side before from the nearest base snapshot at or before it, the side
    // after from the nearest snapshot or the document (`document`, which
    // stands where `split.applied` says) at or after it, each over whole
    // steps only. Such a step then carries the difference of its two sides
    // and is no longer damaged, so the history is not cut there. A snapshot
    // is read within `snapshotLimit` bytes of text.
    static void rebuildDamaged(SplitHistory& split, const Artwork& document, std::size_t snapshotLimit);

    // What a saved history keeps of two neighbouring steps folded into one
    // (the earlier at `earlier`; every step is applied and `document` is
    // where the history stands): its undo takes back both, its redo gives
    // both. A step of the pair passed over leaves the other's twin; two kept
    // steps take the difference between the document before the earlier
    // and after the later, walked back to from `document` through the
    // payloads of the steps after them; the pair stops the saved history
    // (no twin) when a step of it, or one on the way back, stops it.
    struct Folded {
        std::optional<SerializableHistoryEntry> twin;
        StepKeeping keeping = StepKeeping::byPayload;
    };
    static Folded foldedStep(
        const HistoryManager& manager, std::int64_t earlier, const Artwork* document, bool changedFields);

    // How many applied steps have a twin: the position within the storable
    // list that matches the history's position, so that undone steps are
    // written as undone even when steps without a twin lie before them.
    static std::int64_t serializableCurrentIndex(const HistoryManager& manager);
};

} // namespace ferno
