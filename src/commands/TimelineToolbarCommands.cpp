/*
 * Timeline edits are made here as single undo steps: each reads the artwork through a
 * CommandFrame, checks the request, and returns false when there is nothing to do. Frame edits go
 * to the general frame commands with a style that announces "frames". Adding a label writes the
 * artwork and records its own undo and redo closures. Unlinking changes a copy of the artwork and
 * gives commitCelEdit both states together with the set of cels touched.
 */
#include "commands/TimelineToolbarCommands.h"

#include "commands/CelSteps.h"
#include "commands/FrameCommands.h"
#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "model/CelLinks.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ferno {

using namespace timelinecels;

namespace {

// Used only for a frame added at the start, where no earlier frame can lend its duration.
constexpr std::int64_t defaultNewFrameDuration = 100;

// The timeline's frame steps announce "frames", on the edit, its undo and
// its redo.
FrameStepStyle framesStyle()
{
    return {std::nullopt, [](EditorSession& session) { CommandFrame(session).announce(aspect::frames); }};
}

} // namespace

bool addFrameAfter(EditorSession& session, int frame)
{
    const Artwork& art = CommandFrame(session).artwork();
    const int count = int(art.frames.size());
    // -1 passes as the place before the first frame. With 3 frames, -1 to 2 are accepted and the
    // new frame lands at index 0 to 3.
    if (frame < -1 || frame >= count) return false;
    const std::int64_t duration = frame >= 0 ? art.frames[std::size_t(frame)].duration : defaultNewFrameDuration;
    // A frame of a file may carry a duration below the command's floor.
    return addFrame(session, frame + 1, std::max<std::int64_t>(duration, 1), framesStyle());
}

bool duplicateFrameAt(EditorSession& session, int frame)
{
    return duplicateFrame(session, frame, framesStyle());
}

// ---- Labels -------------------------------------------------------------------

bool addLabel(EditorSession& session, CycleKind kind)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    const int count = int(art.frames.size());
    // The clamp below needs at least one frame, as its upper bound would otherwise be -1, under
    // its lower bound.
    if (count < 1) return false;
    const int start = std::clamp(art.activeFrameIndex, 0, count - 1);
    const std::size_t n = art.cycles.size();
    Cycle label;
    label.name = newCycleName(art.cycles, kind);
    // Both ends are inclusive and the end stops at the last frame: in 6 frames, active frame 1
    // gives {1, 4} and active frame 4 gives {4, 5}.
    label.frameRange = {start, std::min(start + 3, count - 1)};
    // n is the count before the new label is added, so the eighth (n = 7) takes the first of the 7
    // colours again. The same n is kept as the position for redo.
    label.color = labelColorPalette[n % labelColorPalette.size()];
    label.kind = kind;
    label.loopMode = LoopMode::forward;
    label.repeatCount = 0;
    art.cycles.push_back(label);
    frame.write(std::move(art));

    // Undo takes the label out by id; redo puts the same label back where
    // it stood (at the end when the list has since shrunk).
    const auto kept = std::make_shared<std::pair<Cycle, std::size_t>>(label, n);
    // Both closures share the kept label and read the artwork afresh when they run, so only this
    // label is taken out or put back and other changes to the list survive.
    frame.record(
        {kind == CycleKind::tag ? "Add Label" : "Add Cycle", "tag", HistoryActionCategory::general},
        [kept](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            const auto it = std::find_if(
                a.cycles.begin(), a.cycles.end(), [&](const Cycle& c) { return c.id == kept->first.id; });
            // The label is already gone: nothing is written or announced.
            if (it == a.cycles.end()) return;
            a.cycles.erase(it);
            f.write(std::move(a));
            f.announce(aspect::cycles);
        },
        [kept](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            // Redo must not insert a second label with the same id, since undo erases only the
            // first match.
            if (std::any_of(a.cycles.begin(), a.cycles.end(), [&](const Cycle& c) { return c.id == kept->first.id; }))
                return;
            a.cycles.insert(a.cycles.begin() + std::ptrdiff_t(std::min(kept->second, a.cycles.size())), kept->first);
            f.write(std::move(a));
            f.announce(aspect::cycles);
        });
    frame.announce(aspect::cycles);
    return true;
}

// ---- Unlinking ----------------------------------------------------------------

bool unlinkSelectedTraces(EditorSession& session)
{
    CommandFrame frame(session);
    const Artwork before = frame.artwork();
    if (before.selectedTraceCoordinates.empty()) return false;
    Artwork after = before;
    std::set<TraceCoordinate> touched;

    // Grouped by layer because releaseSharedCopies works on one layer and needs all its leaving
    // frames at once, to know which copies lie outside the selection.
    std::map<int, std::set<int>> groups;
    for (const TraceCoordinate& cell : before.selectedTraceCoordinates)
        groups[cell.layerIndex].insert(cell.frameIndex);
    for (const auto& [layerIndex, selected] : groups) {
        // Selected coordinates that no longer name a layer, a frame or a cel are skipped; the rest
        // are still unlinked.
        if (layerIndex < 0 || std::size_t(layerIndex) >= after.layers.size()) continue;
        const Uuid layerID = after.layers[std::size_t(layerIndex)].id;
        // The selected cels tied as shared copies leave their groups; the
        // copies made from them outside the selection stay linked, to the
        // group's root or, where a source leaves, to the earliest of them.
        std::set<std::size_t> leaving;
        for (const int f : selected) {
            if (f < 0 || std::size_t(f) >= after.frames.size()) continue;
            Trace* cel = after.frames[std::size_t(f)].trace(layerID);
            if (!cel) continue;
            // A content-linked cel only drops its link and keeps its id. Any other cel goes into
            // the leaving set, even one not marked shared, because it may be the source of copies
            // elsewhere.
            if (cel->traceContentID) {
                cel->traceContentID.reset();
                touched.insert({layerIndex, f});
            } else {
                leaving.insert(std::size_t(f));
            }
        }
        // Runs before the loop below gives cels new ids, while the copies can still be matched to
        // their source. The frames it returns may lie outside the selection, but belong to the
        // same undo step.
        for (const std::size_t g : releaseSharedCopies(after, layerID, leaving)) touched.insert({layerIndex, int(g)});
        for (const std::size_t f : leaving) {
            Trace& cel = *after.frames[f].trace(layerID);
            // A source or a plain cel is not a copy itself, so it keeps its id and is not marked
            // as touched here.
            if (!cel.isShared) continue;
            cel = freshCelCopy(cel);
            touched.insert({layerIndex, int(f)});
        }
    }
    // A selection of plain cels only, for example, ends here without an undo step.
    if (touched.empty()) {
        frame.announce(aspect::layers);
        return false;
    }
    commitCelEdit(session, {"Unlink Traces", "scissors", HistoryActionCategory::general}, before, std::move(after),
        touched, {std::string(aspect::layers), {}, false});
    return true;
}

// ---- Receivers ----------------------------------------------------------------

void registerTimelineToolbarCommands(CommandRoutes& routes)
{
    routes.receive(command::addTimelineLabel, [](EditorSession& session, const Notification& note) {
        addLabel(session, note.info<CycleKind>("kind").value_or(CycleKind::tag));
    });
}

} // namespace ferno
