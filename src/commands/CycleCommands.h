#pragma once

// The edits of the timeline's label and cycle bands. Each is one undo step
// whose undo and redo write the whole list of labels and cycles back (a
// later edit of another band is thereby undone with it, as the list is one
// value), announced as "cycles". "Delete ..." steps carry the icon
// "minus.circle", every other one "tag".

#include "editor/CommandFrame.h"
#include "model/Cycle.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class EditorSession;

// Sets the artwork's labels and cycles to the list and announces "cycles".
// The labels and cycles dialog uses it too.
void replaceCycles(EditorSession& session, std::vector<Cycle> cycles);

// Runs the edit over the current list, writes the result and records it as
// one step (also when the edit changed nothing).
void recordCycleEdit(
    EditorSession& session, const CommandStep& step, const std::function<void(std::vector<Cycle>&)>& edit);
// Records a change the document already shows (a band drag that wrote the
// list live): undo writes `before`, redo the list as it is now. Announces
// "cycles".
void recordCycleChange(EditorSession& session, const CommandStep& step, std::vector<Cycle> before);

// The first label or cycle with this id.
const Cycle* findCycle(const std::vector<Cycle>& cycles, const Uuid& id);

// "Convert to Cycle" / "Convert to Label": flips the kind; the loop mode
// stays.
void convertCycleKind(EditorSession& session, const Uuid& id, bool isLabel);
// "Set Loop Mode".
void setCycleLoopMode(EditorSession& session, const Uuid& id, LoopMode mode);
// "Set Label Color": the colour with alpha 1.
void setCycleColor(EditorSession& session, const Uuid& id, double red, double green, double blue);
// "Delete Label" / "Delete Cycle": removes every entry with the id.
void deleteCycle(EditorSession& session, const Uuid& id, bool isLabel);
// "Rename Label" (cycles too), the name as typed. Nothing when the id is
// gone or the name is the same; true when a step was recorded.
bool renameCycle(EditorSession& session, const Uuid& id, const std::string& name);

// The fields of the edit popover; frame numbers count from 1.
struct CycleEditFields {
    std::string name;
    std::int64_t from = 1;
    std::int64_t to = 1;
    LoopMode loopMode = LoopMode::forward;
};
// The 0-based range the fields give in an artwork of `frameCount` frames:
// both ends kept on frames of the artwork, the last never before the first.
FrameRange editFieldsRange(std::int64_t from, std::int64_t to, std::int64_t frameCount);
// "Edit Label" / "Edit Cycle": name, range and loop mode. Nothing is
// recorded when the id is gone or nothing would change; true when a step
// was recorded.
bool applyCycleEditFields(EditorSession& session, const Uuid& id, const CycleEditFields& fields);

// The place a vertical drag of dy points moves the entry at `index` to in a
// list of `count` (one place per 18 points, halves away from zero, kept in
// the list); none when it stays.
std::optional<std::size_t> reorderTarget(std::size_t index, std::size_t count, double dy);
// Moves the cycle with this id by that many places; false when it stays.
bool reorderCycle(std::vector<Cycle>& cycles, const Uuid& id, double dy);

} // namespace ferno
