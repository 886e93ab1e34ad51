/*
 * Edits the artwork's list of cycles and records the edits for undo. The single-cycle edits go
 * through editCycle to recordCycleEdit, which keeps the old list, writes the changed artwork and
 * calls recordCycleChange. That function reads the redo list from the document, so the write has
 * to come before it. Undo and redo run replaceCycles, which records nothing itself. reorderCycle
 * works on a bare list and leaves writing and recording to its caller.
 */
#include "commands/CycleCommands.h"

#include "documents/DocumentNotifications.h"
#include "editor/EditorSession.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace ferno {

namespace {

// The pointer leads into the vector, so it holds only until the list is resized or reordered; null
// when the id is absent.
Cycle* findCycle(std::vector<Cycle>& cycles, const Uuid& id)
{
    const auto it = std::find_if(cycles.begin(), cycles.end(), [&](const Cycle& c) { return c.id == id; });
    return it == cycles.end() ? nullptr : &*it;
}

void editCycle(EditorSession& session, const CommandStep& step, const Uuid& id,
    const std::function<void(Cycle&)>& change)
{
    // An id that is gone skips the change but still records a step, which is why renameCycle and
    // applyCycleEditFields look the cycle up first.
    recordCycleEdit(session, step, [&](std::vector<Cycle>& cycles) {
        if (Cycle* c = findCycle(cycles, id)) change(*c);
    });
}

} // namespace

void replaceCycles(EditorSession& session, std::vector<Cycle> cycles)
{
    CommandFrame frame(session);
    Artwork artwork = frame.artwork();
    // Only the list is replaced in the current artwork, so undoing a cycle edit leaves its other
    // parts as they stand.
    artwork.cycles = std::move(cycles);
    frame.write(std::move(artwork));
    frame.announce(aspect::cycles);
}

void recordCycleChange(EditorSession& session, const CommandStep& step, std::vector<Cycle> before)
{
    CommandFrame frame(session);
    // Both closures share one constant pair, and replaceCycles takes its list by value, so undo
    // and redo can run repeatedly from the same lists.
    auto lists = std::make_shared<const std::pair<std::vector<Cycle>, std::vector<Cycle>>>(
        std::move(before), frame.artwork().cycles);
    frame.announce(aspect::cycles);
    frame.record(
        step, [lists](EditorSession& s) { replaceCycles(s, lists->first); },
        [lists](EditorSession& s) { replaceCycles(s, lists->second); });
}

void recordCycleEdit(
    EditorSession& session, const CommandStep& step, const std::function<void(std::vector<Cycle>&)>& edit)
{
    CommandFrame frame(session);
    // Kept before the write, since afterwards the document shows only the new list.
    std::vector<Cycle> before = frame.artwork().cycles;
    Artwork artwork = frame.artwork();
    edit(artwork.cycles);
    frame.write(std::move(artwork));
    recordCycleChange(session, step, std::move(before));
}

const Cycle* findCycle(const std::vector<Cycle>& cycles, const Uuid& id)
{
    const auto it = std::find_if(cycles.begin(), cycles.end(), [&](const Cycle& c) { return c.id == id; });
    return it == cycles.end() ? nullptr : &*it;
}

void convertCycleKind(EditorSession& session, const Uuid& id, bool isLabel)
{
    // isLabel tells what the entry is now, so true makes it a cycle.
    editCycle(session, {isLabel ? "Convert to Cycle" : "Convert to Label", "tag"}, id,
        [isLabel](Cycle& c) { c.kind = isLabel ? CycleKind::cycle : CycleKind::tag; });
}

void setCycleLoopMode(EditorSession& session, const Uuid& id, LoopMode mode)
{
    editCycle(session, {"Set Loop Mode", "tag"}, id, [mode](Cycle& c) { c.loopMode = mode; });
}

void setCycleColor(EditorSession& session, const Uuid& id, double red, double green, double blue)
{
    // Capturing by reference works because the edit runs before this call returns; the recorded
    // step holds lists, not this lambda.
    editCycle(session, {"Set Label Color", "tag"}, id,
        [&](Cycle& c) { c.color = {red, green, blue, 1.0}; });
}

void deleteCycle(EditorSession& session, const Uuid& id, bool isLabel)
{
    recordCycleEdit(session, {isLabel ? "Delete Label" : "Delete Cycle", "minus.circle"},
        [&](std::vector<Cycle>& cycles) {
            std::erase_if(cycles, [&](const Cycle& c) { return c.id == id; });
        });
}

bool renameCycle(EditorSession& session, const Uuid& id, const std::string& name)
{
    const Cycle* c = findCycle(CommandFrame(session).artwork().cycles, id);
    if (!c || c->name == name) return false;
    editCycle(session, {"Rename Label", "tag"}, id, [&](Cycle& cycle) { cycle.name = name; });
    return true;
}

FrameRange editFieldsRange(std::int64_t from, std::int64_t to, std::int64_t frameCount)
{
    // Both ends stay on frames, so a band never points past the last frame.
    const std::int64_t last = std::max<std::int64_t>(frameCount - 1, 0);
    // In 4 frames, 3 to 9 gives {2, 3}, and 3 to 1 gives the single frame {2, 2}. With no frames
    // the result is {0, 0}.
    const std::int64_t lo = std::clamp<std::int64_t>(from - 1, 0, last);
    const std::int64_t hi = std::clamp<std::int64_t>(to - 1, lo, last);
    return {lo, hi};
}

bool applyCycleEditFields(EditorSession& session, const Uuid& id, const CycleEditFields& fields)
{
    const Artwork& artwork = CommandFrame(session).artwork();
    const Cycle* c = findCycle(artwork.cycles, id);
    if (!c) return false;
    const FrameRange range = editFieldsRange(fields.from, fields.to, std::int64_t(artwork.frames.size()));
    // The clamped range is compared, so typing an end past the last frame is no change for a band
    // already ending there.
    if (c->name == fields.name && c->frameRange == range && c->loopMode == fields.loopMode) return false;
    editCycle(session, {c->kind == CycleKind::tag ? "Edit Label" : "Edit Cycle", "tag"}, id, [&](Cycle& cycle) {
        cycle.name = fields.name;
        cycle.frameRange = range;
        cycle.loopMode = fields.loopMode;
    });
    return true;
}

std::optional<std::size_t> reorderTarget(std::size_t index, std::size_t count, double dy)
{
    if (index >= count || !std::isfinite(dy)) return std::nullopt;
    // A drag of 27 gives 1.5, rounded to 2 places; a drag of 8 gives 0. The clamp keeps the
    // rounded value within a 32-bit long.
    const long steps = std::lround(std::clamp(dy / 18.0, -1e9, 1e9));
    if (steps == 0) return std::nullopt;
    const long target = std::clamp<long>(long(index) + steps, 0, long(count) - 1);
    if (std::size_t(target) == index) return std::nullopt;
    return std::size_t(target);
}

bool reorderCycle(std::vector<Cycle>& cycles, const Uuid& id, double dy)
{
    const auto it = std::find_if(cycles.begin(), cycles.end(), [&](const Cycle& c) { return c.id == id; });
    if (it == cycles.end()) return false;
    const std::size_t index = std::size_t(it - cycles.begin());
    const std::optional<std::size_t> target = reorderTarget(index, cycles.size(), dy);
    if (!target) return false;
    Cycle moved = std::move(*it);
    cycles.erase(it);
    // The target counts places in the finished list, so it needs no shift after the erase: moving
    // A in A B C D to place 2 leaves B C D, then gives B C A D.
    cycles.insert(cycles.begin() + std::ptrdiff_t(*target), std::move(moved));
    return true;
}

} // namespace ferno
