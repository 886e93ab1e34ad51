/*
 * Edits cels within a layer: copies one into the next frame, links or unlinks pictures, and
 * spreads one picture over other frames. Linking, unlinking and overwriting prepare a changed copy
 * of the artwork and leave writing and recording to commitCelEdit. Duplicating writes and records
 * its own step, because it also moves the active frame and may add a frame, which the cell-based
 * step does not keep. Its undo and redo closures work on the artwork the session holds when they
 * run, so they check ids before they write.
 */
#include "commands/CelCommands.h"

#include "commands/CelSteps.h"
#include "commands/FrameNumbering.h"
#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "model/TilemapGridCopy.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

namespace ferno {

using namespace timelinecels;

namespace {

int indexOfFrame(const Artwork& artwork, const Uuid& id)
{
    for (std::size_t i = 0; i < artwork.frames.size(); ++i)
        if (artwork.frames[i].id == id) return int(i);
    return -1;
}

// The step of a duplicate that appended a frame: undo takes the appended
// frame out (found by id), redo puts the same frame value back after the
// source frame. Renumbering for a deletion undoes the one for the insertion.
// False when the step was refused (the document as it was).
bool recordAppendedDuplicate(const CommandFrame& frame, const Artwork& before, const Artwork& after, int source)
{
    struct Appended {
        Frame frame;
        Uuid sourceFrameId;
        int activeBefore = 0;
    };
    // Both closures share this one record. The kept frame is taken from `after`, with the copied
    // cel already in it, so redo needs no second duplication.
    auto kept = std::make_shared<Appended>();
    kept->frame = after.frames[std::size_t(source + 1)];
    kept->sourceFrameId = before.frames[std::size_t(source)].id;
    kept->activeBefore = before.activeFrameIndex;
    return frame.record(
        {"Duplicate Trace", "duplicate.layer"},
        [kept](EditorSession& s) {
            CommandFrame frame(s);
            Artwork art = frame.artwork();
            const int index = indexOfFrame(art, kept->frame.id);
            // Acts only while the appended frame stands directly behind its source: with the
            // source at 4 it must be at 5, or the artwork is left alone.
            if (index < 0 || indexOfFrame(art, kept->sourceFrameId) != index - 1) return;
            art.deleteFrame(index);
            renumberForDelete(art, {index});
            art.activeFrameIndex = std::clamp(kept->activeBefore, 0, int(art.frames.size()) - 1);
            frame.write(std::move(art));
            afterCelEdit(s, aspect::frames);
        },
        [kept](EditorSession& s) {
            CommandFrame frame(s);
            Artwork art = frame.artwork();
            const int sourceIndex = indexOfFrame(art, kept->sourceFrameId);
            // Redo needs the source and must not find the frame already present, or two frames
            // would carry one id.
            if (sourceIndex < 0 || indexOfFrame(art, kept->frame.id) >= 0) return;
            art.frames.insert(art.frames.begin() + sourceIndex + 1, kept->frame);
            renumberForInsert(art, sourceIndex + 1, 1);
            art.activeFrameIndex = sourceIndex + 1;
            frame.write(std::move(art));
            afterCelEdit(s, aspect::frames);
        });
}

} // namespace

std::optional<DuplicatedTrace> duplicateTrace(EditorSession& session, int layerIndex, int frameIndex)
{
    CommandFrame frame(session);
    const Artwork& current = frame.artwork();
    const Trace* source = celAt(current, layerIndex, frameIndex);
    if (!source) return std::nullopt;

    DuplicatedTrace result;
    result.frameIndex = frameIndex + 1;
    // With 5 frames, a source in frame 4 gives target 5, equal to the frame count, so a frame is
    // appended; a source in frame 2 writes to the existing frame 3.
    result.appendedFrame = std::size_t(result.frameIndex) == current.frames.size();
    const Artwork before = current;
    Artwork after = current;
    Trace copy = freshCelCopy(*source);
    if (result.appendedFrame) {
        after.insertFrame(result.frameIndex, before.frames[std::size_t(frameIndex)].duration);
        renumberForInsert(after, result.frameIndex, 1);
    } else if (const Trace* target = celAt(before, layerIndex, result.frameIndex)) {
        result.replaced = *target;
    }
    putCel(after, layerIndex, result.frameIndex, std::move(copy));
    after.activeFrameIndex = result.frameIndex;

    // An appended frame has its own undo, which removes the whole frame; the rest of the method
    // handles a target frame that was there already.
    if (result.appendedFrame) {
        frame.write(after);
        if (!recordAppendedDuplicate(frame, before, after, frameIndex)) return std::nullopt;
        afterCelEdit(session, aspect::drawing);
        return result;
    }
    // The active frame is part of the step: undo gives back the one from before.
    struct Active {
        Uuid layerId, frameId;
        std::optional<Trace> before, after;
        int sourceIndex, targetIndex;
        Uuid sourceFrameId;
        int activeBefore;
    };
    // The cel is read back from `after`, since the copy was moved away and putCel may have given
    // it the layer's effects. The lookup finds a cel, as the target is in range and was just
    // filled. This has to come before `after` is moved into the document.
    auto kept = std::make_shared<Active>(Active {before.layers[std::size_t(layerIndex)].id,
        before.frames[std::size_t(result.frameIndex)].id, result.replaced, *celAt(after, layerIndex, result.frameIndex),
        frameIndex, result.frameIndex, before.frames[std::size_t(frameIndex)].id, before.activeFrameIndex});
    const auto apply = [kept, layerIndex](EditorSession& s, bool undo) {
        CommandFrame f(s);
        Artwork art = f.artwork();
        if (!isCellInRange(art, layerIndex, kept->targetIndex)) return;
        if (art.layers[std::size_t(layerIndex)].id != kept->layerId) return;
        if (art.frames[std::size_t(kept->targetIndex)].id != kept->frameId) return;
        // The source index is one below the target's, so the range check above covers it too.
        if (art.frames[std::size_t(kept->sourceIndex)].id != kept->sourceFrameId) return;
        // When the target was empty before, undo puts none there, which removes the cel.
        putCel(art, layerIndex, kept->targetIndex, undo ? kept->before : kept->after);
        art.activeFrameIndex = undo ? kept->activeBefore : kept->targetIndex;
        f.write(std::move(art));
        afterCelEdit(s, aspect::frames);
    };
    frame.write(std::move(after));
    if (!frame.record({"Duplicate Trace", "duplicate.layer"}, [apply](EditorSession& s) { apply(s, true); },
            [apply](EditorSession& s) { apply(s, false); }))
        return std::nullopt;
    afterCelEdit(session, aspect::drawing);
    return result;
}

bool linkTraces(EditorSession& session, const std::map<int, std::vector<int>>& groups)
{
    CommandFrame frame(session);
    const Artwork before = frame.artwork();
    Artwork after = before;
    std::set<TraceCoordinate> touched;
    bool any = false;
    for (const auto& [layerIndex, frames] : groups) {
        // A single frame has nothing to link to, so such a group is skipped; when no group has two
        // frames, no step is recorded.
        if (frames.size() < 2) continue;
        any = true;
        if (layerIndex < 0 || std::size_t(layerIndex) >= before.layers.size()) continue;
        for (const int f : frames)
            if (isCellInRange(before, layerIndex, f)) touched.insert({layerIndex, f});
        after.linkCels(before.layers[std::size_t(layerIndex)].id, frames);
        // The shared copies the link let go of are cels of the step too.
        for (int f = 0; f < int(before.frames.size()); ++f) {
            // Listed cells are in the set already; this adds unlisted cels of the layer whose
            // sharing changed, so undo restores them as well.
            const Trace* was = celAt(before, layerIndex, f);
            const Trace* now = celAt(after, layerIndex, f);
            if (was && now && (was->isShared != now->isShared || was->sharedSourceID != now->sharedSourceID))
                touched.insert({layerIndex, f});
        }
    }
    if (!any) return false;
    // Linking replaces cel pictures, so the step is not one the history may
    // leave out (as it may layer operations).
    commitCelEdit(session, {"Link Traces", "duplicate.layer", HistoryActionCategory::general}, before, std::move(after),
        touched, {std::string(aspect::layers), {}, false});
    return true;
}

bool unlinkTrace(EditorSession& session, int layerIndex, int frameIndex)
{
    CommandFrame frame(session);
    const Artwork before = frame.artwork();
    const Trace* cel = celAt(before, layerIndex, frameIndex);
    // An empty content id means the cel is in no link, so there is nothing to take apart and no
    // step.
    if (!cel || !cel->traceContentID) return false;
    Artwork after = before;
    after.unlinkCel(before.layers[std::size_t(layerIndex)].id, frameIndex);
    commitCelEdit(session, {"Unlink Trace", "duplicate.layer", HistoryActionCategory::layerOperation}, before,
        std::move(after), {{layerIndex, frameIndex}}, {std::string(aspect::layers), {}, false});
    return true;
}

bool overwriteFrames(EditorSession& session, int layerIndex, int sourceFrame, const std::vector<int>& targetFrames)
{
    CommandFrame frame(session);
    const Artwork before = frame.artwork();
    const Trace* source = celAt(before, layerIndex, sourceFrame);
    if (!source) return false;
    std::vector<int> targets;
    // The source frame and frames out of range drop out: with 6 frames and source 2, the targets
    // {1, 2, 6} leave {1}.
    for (const int f : targetFrames)
        if (f >= 0 && std::size_t(f) < before.frames.size() && f != sourceFrame) targets.push_back(f);
    if (targets.empty()) return false;
    // Tilemap layers are allowed here, since source and targets lie on one layer and their grids
    // name the same tiles.
    if (const auto refusal = celRefusal(before, layerIndex, true)) {
        frame.warn(*refusal);
        return false;
    }
    Artwork after = before;
    std::set<TraceCoordinate> touched;
    for (const int f : targets) {
        // Read from `after`, so a frame listed twice finds the cel written the first time and
        // keeps its id.
        const Trace* existing = celAt(after, layerIndex, f);
        Trace cel = existing ? *existing : *source;
        // A whole copy of the source still is a cel of its own.
        if (!existing) cel.id = Uuid::random();
        // Only picture and grid change on an existing cel, so the new picture stands at the
        // target's own position and opacity.
        cel.image = source->image;
        copyTilemapGrid(*source, cel);
        putCel(after, layerIndex, f, std::move(cel));
        touched.insert({layerIndex, f});
    }
    commitCelEdit(session, {"Overwrite Frames", "square.on.square"}, before, std::move(after), touched,
        {std::string(aspect::layers), {}, false});
    return true;
}

} // namespace ferno
