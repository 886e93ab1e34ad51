/*
 * Backs a dialog that edits a session's list of cycles. Each call locks the weak session and reads
 * the list afresh, so a closed session or a vanished cycle ends the call early. Selecting copies a
 * cycle into the fields, and applying copies the fields back as one history step. Adding, deleting
 * and applying take latestStep before the edit and call noteRecorded after it, which collects the
 * ids that cancelEdits undoes from the newest back.
 */
#include "commands/EditCyclesModel.h"

#include "commands/CycleCommands.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "history/HistoryManager.h"

#include <algorithm>
#include <charconv>

namespace ferno {

namespace {

// The step the history stands after, if any.
std::optional<Uuid> latestStep(const HistoryManager& history)
{
    // The index counts the steps that stand, so at 3 the latest is entries()[2]; at 0, or past the
    // end of the list, there is none.
    const std::int64_t at = history.currentIndex();
    if (at <= 0 || at > std::int64_t(history.entries().size())) return std::nullopt;
    return history.entries()[std::size_t(at - 1)].id;
}

std::string decimal(std::int64_t v)
{
    // The longest 64-bit value, the minimum with its sign, takes 20 characters, so to_chars cannot
    // run out of room. It writes no terminator, so the string ends at the pointer it returns.
    char buffer[24];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// The dialog's steps all carry the label icon.
CommandStep step(const char* name)
{
    return CommandStep {name, "tag"};
}

} // namespace

std::string cycleRangeText(const Cycle& cycle)
{
    return decimal(cycle.frameRange.lower + 1) + "-" + decimal(cycle.frameRange.upper + 1);
}

EditCyclesModel::EditCyclesModel(std::weak_ptr<EditorSession> session)
    : session_(std::move(session))
{
}

std::vector<Cycle> EditCyclesModel::cycles() const
{
    const auto s = session_.lock();
    return s ? CommandFrame::read(*s).cycles : std::vector<Cycle> {};
}

std::int64_t EditCyclesModel::frameCount() const
{
    const auto s = session_.lock();
    return s ? std::int64_t(CommandFrame::read(*s).frames.size()) : 0;
}

void EditCyclesModel::selectCycle(const Uuid& id)
{
    const std::vector<Cycle> list = cycles();
    const Cycle* c = findCycle(list, id);
    if (!c) return;
    selected_ = id;
    fields_ = Fields {c->name, c->frameRange.lower, c->frameRange.upper, c->kind, c->loopMode, c->color.red,
        c->color.green, c->color.blue};
    changed();
}

void EditCyclesModel::addLabel()
{
    const auto s = session_.lock();
    if (!s) return;
    const std::vector<Cycle> before = cycles();
    const std::int64_t frames = frameCount();
    Cycle label;
    label.name = newCycleName(before, CycleKind::tag);
    label.frameRange = FrameRange {0, std::max<std::int64_t>(frames, 1) - 1};
    // With 7 cycles before the add, 7 % 6 picks colour 1.
    const auto& rgb = newLabelColors[before.size() % newLabelColors.size()];
    label.color = CodableColor {rgb[0], rgb[1], rgb[2], 1.0};
    label.kind = CycleKind::tag;
    label.loopMode = LoopMode::forward;
    label.repeatCount = 0;
    const Uuid id = label.id;
    const std::optional<Uuid> at = latestStep(s->history());
    recordCycleEdit(*s, step("Add Label"), [&](std::vector<Cycle>& list) { list.push_back(label); });
    noteRecorded(*s, at);
    selectCycle(id);
}

void EditCyclesModel::deleteSelectedCycle()
{
    const auto s = session_.lock();
    if (!s || !selected_) return;
    const std::vector<Cycle> list = cycles();
    const auto it = std::find_if(list.begin(), list.end(), [&](const Cycle& c) { return c.id == *selected_; });
    if (it == list.end()) return;
    const std::size_t index = std::size_t(it - list.begin());
    const std::optional<Uuid> at = latestStep(s->history());
    recordCycleEdit(*s, step("Delete Label"), [&](std::vector<Cycle>& cycles) {
        if (index < cycles.size()) cycles.erase(cycles.begin() + std::ptrdiff_t(index));
    });
    noteRecorded(*s, at);
    selected_.reset();
    changed();
}

void EditCyclesModel::clampFrameRange()
{
    const std::int64_t frames = frameCount();
    const std::int64_t last = frames > 0 ? frames - 1 : 0;
    // From is settled first because To is then held at or above it: with 10 frames, From 12 and To
    // 3 become 9 and 9. Without frames both become 0.
    fields_.from = std::max<std::int64_t>(0, std::min(last, fields_.from));
    fields_.to = std::max(fields_.from, std::min(last, fields_.to));
    changed();
}

bool EditCyclesModel::applyCycleEdits()
{
    const auto s = session_.lock();
    if (!s || !selected_) return false;
    const std::vector<Cycle> list = cycles();
    const Cycle* current = findCycle(list, *selected_);
    if (!current) return false;
    clampFrameRange();
    // Starting from a copy keeps what the fields don't carry, such as the id and the repeat count.
    Cycle edited = *current;
    edited.name = fields_.name;
    edited.frameRange = FrameRange {fields_.from, fields_.to};
    edited.kind = fields_.kind;
    edited.loopMode = fields_.loopMode;
    edited.color = CodableColor {fields_.red, fields_.green, fields_.blue, 1.0};
    const Cycle& was = *current;
    // The comparison follows the clamp, so a To past the last frame is no change when the cycle
    // already ended there.
    if (edited.name == was.name && edited.frameRange == was.frameRange && edited.kind == was.kind
        && edited.loopMode == was.loopMode && edited.color == was.color)
        return false;
    const Uuid id = *selected_;
    const std::optional<Uuid> at = latestStep(s->history());
    recordCycleEdit(*s, step(edited.kind == CycleKind::tag ? "Edit Label" : "Edit Cycle"),
        [&](std::vector<Cycle>& cycles) {
            for (Cycle& c : cycles)
                if (c.id == id) {
                    c = edited;
                    break;
                }
        });
    noteRecorded(*s, at);
    return true;
}

void EditCyclesModel::noteRecorded(EditorSession& session, const std::optional<Uuid>& before)
{
    // An edit that recorded nothing leaves the same id on top, so comparing ids keeps an older
    // step out of recorded_.
    const std::optional<Uuid> after = latestStep(session.history());
    if (after && after != before) recorded_.push_back(*after);
}

void EditCyclesModel::cancelEdits()
{
    const auto s = session_.lock();
    if (!s) return;
    HistoryManager& history = s->history();
    history.flushPendingStrokes();
    // With A and then B recorded, B is undone, then A if it is now the latest. A step from
    // elsewhere on top stops the loop at once, and the remaining ids are forgotten.
    while (!recorded_.empty() && latestStep(history) == recorded_.back()) {
        recorded_.pop_back();
        history.undo();
    }
    recorded_.clear();
}

} // namespace ferno
