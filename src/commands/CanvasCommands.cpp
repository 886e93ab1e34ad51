/*
 * Runs the commands that turn, mirror, resize or scale a whole document as single history steps.
 * Each one first gives up if the document is busy, then asks whether the change must be refused,
 * and only then takes a before snapshot and edits a copy of it. The pair goes to
 * recordArtworkSnapshotStep, so the before state stays untouched for undo. Scaling alone may run
 * as a document job, whose completion callback checks that the document is still the one it
 * started from.
 */
#include "commands/CanvasCommands.h"

#include "canvas/CanvasViewModel.h"
#include "commands/ArtworkSnapshotStep.h"
#include "commands/ArtworkTransforms.h"
#include "commands/CanvasChange.h"
#include "commands/DocumentJob.h"
#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "tools/ToolManager.h"

#include <memory>

namespace ferno {

bool isDocumentBusy(const EditorSession& session)
{
    return bool(session.document().currentOperation());
}

namespace {

// Asked before anything is built: a refused change shows its reason and
// changes nothing.
bool refused(EditorSession& session, const CanvasChange& change, const char* name)
{
    // True means refused and the person already told why, so callers return false without a
    // message of their own.
    const CommandFrame frame(session);
    const std::optional<std::string> refusal = canvasChangeRefusal(frame.artwork(), change, name);
    if (refusal) frame.warn(*refusal);
    return bool(refusal);
}

} // namespace

bool rotateArtwork(EditorSession& session, int angle)
{
    if (isDocumentBusy(session)) return false;
    const ArtworkTurn turn = artworkTurnFromAngle(angle);
    // Both chains must agree on the turn: the first supplies the step's name and the refusal text,
    // the second the orientation that is checked.
    const char* name = turn == ArtworkTurn::half ? "Rotate 180°"
        : turn == ArtworkTurn::clockwise         ? "Rotate CW 90°"
                                                 : "Rotate CCW 90°";
    const auto o = turn == ArtworkTurn::clockwise ? CanvasChange::Orientation::clockwise
        : turn == ArtworkTurn::counterClockwise   ? CanvasChange::Orientation::counterClockwise
                                                  : CanvasChange::Orientation::half;
    if (refused(session, CanvasChange::oriented(CommandFrame(session).artwork(), o), name)) return false;
    ArtworkSnapshot before = ArtworkSnapshot::of(session);
    // The turn is made on this copy, guides included, and reaches the session only through the
    // recorded step.
    ArtworkSnapshot after = before;
    turnArtwork(after.artwork, turn, &after.guides);
    recordArtworkSnapshotStep(session, CommandStep {name, "rotate.right"}, std::move(before), std::move(after),
        SnapshotRestore {.activeLayerOnUndo = true, .announce = true});
    return true;
}

bool flipArtwork(EditorSession& session, bool horizontal)
{
    if (isDocumentBusy(session)) return false;
    const char* name = horizontal ? "Flip Horizontal" : "Flip Vertical";
    const auto o = horizontal ? CanvasChange::Orientation::mirrorX : CanvasChange::Orientation::mirrorY;
    if (refused(session, CanvasChange::oriented(CommandFrame(session).artwork(), o), name)) return false;
    ArtworkSnapshot before = ArtworkSnapshot::of(session);
    ArtworkSnapshot after = before;
    // The Artwork argument selects a different overload, so this is not a recursive call.
    flipArtwork(after.artwork, horizontal, &after.guides);
    recordArtworkSnapshotStep(session,
        CommandStep {name, "arrow.left.and.right.righttriangle.left.righttriangle.right"}, std::move(before),
        std::move(after), SnapshotRestore {.activeLayerOnUndo = false, .announce = true});
    return true;
}

bool resizeCanvas(EditorSession& session, std::int64_t width, std::int64_t height, AnchorPoint anchor)
{
    if (isDocumentBusy(session)) return false;
    // When canvasSizeChange gives no change there is nothing to ask about, and resizeArtworkCanvas
    // below decides whether the size is usable.
    if (const std::optional<CanvasChange> change
        = canvasSizeChange(CommandFrame(session).artwork(), width, height, anchor);
        change && refused(session, *change, "Canvas Size"))
        return false;
    // Must come before the snapshot, so that a transform still in progress is part of the before
    // state and undo does not lose it.
    session.toolManager().commitActiveTransform();
    ArtworkSnapshot before = ArtworkSnapshot::of(session);
    ArtworkSnapshot after = before;
    if (!resizeArtworkCanvas(after.artwork, width, height, anchor, &after.guides)) return false;

    // The pan keeps the anchored edge where it was on screen.
    CanvasViewModel& canvas = session.canvasViewModel();
    // A reference into before, so it must not be used once before is moved into the step below.
    const Artwork& old = before.artwork;
    const auto [dx, dy] = anchorOffset(anchor, old.width, old.height, after.artwork.width, after.artwork.height);
    // Growth shared evenly between both sides needs no pan, so only the difference from that is
    // corrected, in screen units. From 100 to 140 wide at zoom 2, dx 0 gives (20 - 0) * 2 = 40,
    // while dx 20 gives 0. Dividing by 2.0 keeps the half pixel of an odd difference.
    const double ddx = ((after.artwork.width - old.width) / 2.0 - dx) * canvas.zoomLevel;
    const double ddy = ((after.artwork.height - old.height) / 2.0 - dy) * canvas.zoomLevel;
    if (ddx != 0 || ddy != 0) {
        canvas.panOffset.width += ddx;
        canvas.panOffset.height += ddy;
        canvas.syncDisplayState();
        if (canvas.onViewportChanged) canvas.onViewportChanged();
    }
    // The copy was taken before the pan moved, so it needs the new value for redo to bring back
    // the matching view.
    after.pan = canvas.panOffset;
    recordArtworkSnapshotStep(session, CommandStep {"Canvas Size", "crop"}, std::move(before), std::move(after),
        SnapshotRestore {.activeLayerOnUndo = true, .pan = true, .announce = true});
    return true;
}

// The budget is half of the memory, hence the doubling: a budget of 8 GB is reported as a computer
// with 16 GB.
std::string canvasScaleMemoryMessage(std::uint64_t neededBytes, std::uint64_t budgetBytes)
{
    return "Canvas Scale needs " + fileLimits::byteSizeText(neededBytes)
        + " of memory, more than half of this computer’s memory (" + fileLimits::byteSizeText(budgetBytes * 2) + ").";
}

bool scaleCanvas(EditorSession& session, std::int64_t width, std::int64_t height, ScalingAlgorithm algorithm,
    std::uint64_t memoryBudget)
{
    if (isDocumentBusy(session)) return false;
    // Rejects sides that clampedCanvasSide gives no value for; the dereferences below rely on this
    // check.
    if (!clampedCanvasSide(width) || !clampedCanvasSide(height)) return false;
    CommandFrame frame(session);
    // Asked before anything is built: a refused scale changes nothing.
    const CanvasChange change = CanvasChange::scaled(*clampedCanvasSide(width), *clampedCanvasSide(height), algorithm);
    if (refused(session, change, "Canvas Scale")) return false;
    // A need exactly equal to the budget still passes.
    if (const std::uint64_t needed = scaledCanvasMemory(frame.artwork(), width, height); needed > memoryBudget) {
        frame.warn(canvasScaleMemoryMessage(needed, memoryBudget));
        return false;
    }
    session.toolManager().commitActiveTransform();
    // Shared because the completion callback needs the snapshot after this function has returned.
    auto before = std::make_shared<ArtworkSnapshot>(ArtworkSnapshot::of(session));
    const CommandStep step {"Canvas Scale", "arrow.up.left.and.down.right.and.arrow.up.right.and.down.left"};
    const SnapshotRestore restore {.activeLayerOnUndo = true, .announce = true};
    // Said once the scale has landed: the effect lengths it kept.
    const std::optional<std::string> kept = keptEffectLengths(frame.artwork(), change);
    // Captures by value and takes the session as a parameter, since it may run long after this
    // call; both the direct path and the job end here.
    const auto land = [step, restore, kept](EditorSession& s, const ArtworkSnapshot& from, Artwork scaled,
                          std::vector<CanvasGuide> guides) {
        ArtworkSnapshot after = from;
        after.artwork = std::move(scaled);
        after.guides = std::move(guides);
        // The working state the scale does not own stays as it is now.
        after.artwork.selection = CommandFrame(s).artwork().selection;
        recordArtworkSnapshotStep(s, step, from, std::move(after), restore);
        if (kept) CommandFrame(s).warn(*kept);
    };

    // Without the task services the scale runs right here, with no cancelling and no progress.
    if (!session.services().tasks || !session.services().scheduler) {
        Artwork scaled = before->artwork;
        std::vector<CanvasGuide> guides = before->guides;
        scaleArtworkCanvas(scaled, width, height, algorithm, {}, {}, &guides);
        land(session, *before, std::move(scaled), std::move(guides));
        return true;
    }
    // The job scales its own copy; the cover keeps edits out until it lands.
    auto work = std::make_shared<Artwork>(before->artwork);
    auto guides = std::make_shared<std::vector<CanvasGuide>>(before->guides);
    startDocumentJob(
        session, canvasScaleJobTitle,
        [work, guides, width, height, algorithm](const auto& isCancelled, const auto& report) {
            return scaleArtworkCanvas(*work, width, height, algorithm, isCancelled, report, guides.get());
        },
        [work, guides, before, land](EditorSession& s, bool completed) {
            // A cancelled job leaves its copy half scaled, so the copy is dropped and no step is
            // recorded.
            if (!completed) return;
            // Landing replaces the whole artwork, so any edit made since the snapshot would be
            // overwritten.
            if (!sameDocumentContent(CommandFrame(s).artwork(), before->artwork)) {
                CommandFrame(s).warn("The canvas scale was discarded because the document changed.");
                return;
            }
            land(s, *before, std::move(*work), std::move(*guides));
        });
    // Here true does not mean the scale has landed: it can still be cancelled or discarded.
    return true;
}

} // namespace ferno
