/*
 * Captures, records and restores whole-document states. A step is recorded by writing its after
 * side, then moving both sides into one constant pair that the undo and redo closures share; each
 * closure restores its side and then sets the symmetry if the step changed it. Callers therefore
 * take the before snapshot ahead of their edit.
 */
#include "commands/ArtworkSnapshotStep.h"

#include "editor/FileBound.h"

#include "canvas/CanvasViewModel.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "history/HistoryManager.h"
#include "tools/ToolManager.h"

#include <memory>

namespace ferno {

ArtworkSnapshot ArtworkSnapshot::of(const EditorSession& session)
{
    CanvasViewModel& canvas = session.canvasViewModel();
    return ArtworkSnapshot {session.document().document().artwork, session.toolManager().activeLayerIndex(),
        canvas.panOffset, canvas.guides()};
}

void restoreArtworkSnapshot(
    EditorSession& session, const ArtworkSnapshot& snapshot, const SnapshotRestore& restore, bool isUndo)
{
    CommandFrame frame(session);
    CanvasViewModel& canvas = session.canvasViewModel();
    frame.write(snapshot.artwork);
    canvas.setGuides(snapshot.guides);
    if (isUndo && restore.activeLayerOnUndo) frame.setActiveLayerIndex(snapshot.activeLayer);
    if (restore.pan) {
        canvas.panOffset = snapshot.pan;
        canvas.flushDisplayState();
        // Runs after the pan is stored, so a listener that reads it gets the restored value.
        if (canvas.onViewportChanged) canvas.onViewportChanged();
    }
    // Nothing cached for the replaced document may be drawn again.
    canvas.invalidateImageCaches();
    if (restore.announce) frame.announce("canvas");
}

void recordArtworkSnapshotStep(
    EditorSession& session, const CommandStep& step, ArtworkSnapshot before, ArtworkSnapshot after, SnapshotRestore restore)
{
    CommandFrame frame(session);
    // Checked before anything is written, so a refused result leaves the document, guides and
    // symmetry as they were and records no step.
    if (!admitsInFile(frame, after.artwork)) return;
    frame.write(after.artwork);
    // The window draws with its own symmetry and keeps it over undo and
    // redo; a step that moved the axis (turns, mirrors, canvas size) sets
    // it on both sides.
    const bool movesSymmetry = !(before.artwork.symmetry == after.artwork.symmetry);
    // Captures the flag by value, since copies of this lambda live on in the undo and redo
    // closures after the function has returned.
    const auto adoptSymmetry = [movesSymmetry](EditorSession& s, const ArtworkSnapshot& side) {
        if (movesSymmetry) s.toolManager().symmetryState.set(side.artwork.symmetry);
    };
    adoptSymmetry(session, after);
    session.canvasViewModel().setGuides(after.guides);
    session.canvasViewModel().invalidateImageCaches();
    // Both snapshots are moved away here, so whatever reads them must stay above this line.
    // Copying a closure afterwards copies only the shared pointer.
    auto held = std::make_shared<const std::pair<ArtworkSnapshot, ArtworkSnapshot>>(std::move(before), std::move(after));
    frame.record(
        step,
        [held, restore, adoptSymmetry](EditorSession& s) {
            restoreArtworkSnapshot(s, held->first, restore, true);
            adoptSymmetry(s, held->first);
        },
        [held, restore, adoptSymmetry](EditorSession& s) {
            restoreArtworkSnapshot(s, held->second, restore, false);
            adoptSymmetry(s, held->second);
        });
    session.history().closeCoalescing();
    if (restore.announce) frame.announce("canvas");
}

} // namespace ferno
