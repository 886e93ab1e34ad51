#include "commands/CanvasCommands.h"

#include "canvas/CanvasViewModel.h"
#include "commands/ArtworkSnapshotStep.h"
#include "commands/ArtworkTransforms.h"
#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "tools/ToolManager.h"

namespace ferno {

bool isDocumentBusy(const EditorSession& session) { return bool(session.document().currentOperation()); }

bool rotateArtwork(EditorSession& session, int angle)
{
    if (isDocumentBusy(session)) return false;
    const ArtworkTurn turn = artworkTurnFromAngle(angle);
    ArtworkSnapshot before = ArtworkSnapshot::of(session);
    ArtworkSnapshot after = before;
    turnArtwork(after.artwork, turn, &after.guides);
    const char* name = turn == ArtworkTurn::half ? "Rotate 180°"
        : turn == ArtworkTurn::clockwise         ? "Rotate CW 90°"
                                                 : "Rotate CCW 90°";
    recordArtworkSnapshotStep(session, CommandStep {name, "rotate.right"}, std::move(before), std::move(after),
        SnapshotRestore {.activeLayerOnUndo = true, .announce = true});
    return true;
}

bool flipArtwork(EditorSession& session, bool horizontal)
{
    if (isDocumentBusy(session)) return false;
    ArtworkSnapshot before = ArtworkSnapshot::of(session);
    ArtworkSnapshot after = before;
    flipArtwork(after.artwork, horizontal, &after.guides);
    recordArtworkSnapshotStep(session,
        CommandStep {horizontal ? "Flip Horizontal" : "Flip Vertical",
            "arrow.left.and.right.righttriangle.left.righttriangle.right"},
        std::move(before), std::move(after), SnapshotRestore {.activeLayerOnUndo = false, .announce = true});
    return true;
}

bool resizeCanvas(EditorSession& session, std::int64_t width, std::int64_t height, AnchorPoint anchor)
{
    if (isDocumentBusy(session)) return false;
    session.toolManager().commitActiveTransform();
    ArtworkSnapshot before = ArtworkSnapshot::of(session);
    ArtworkSnapshot after = before;
    if (!resizeArtworkCanvas(after.artwork, width, height, anchor, &after.guides)) return false;

    // The pan keeps the anchored edge where it was on screen.
    CanvasViewModel& canvas = session.canvasViewModel();
    const Artwork& old = before.artwork;
    const auto [dx, dy] = anchorOffset(anchor, old.width, old.height, after.artwork.width, after.artwork.height);
    const double ddx = ((after.artwork.width - old.width) / 2.0 - dx) * canvas.zoomLevel;
    const double ddy = ((after.artwork.height - old.height) / 2.0 - dy) * canvas.zoomLevel;
    if (ddx != 0 || ddy != 0) {
        canvas.panOffset.width += ddx;
        canvas.panOffset.height += ddy;
        canvas.syncDisplayState();
        if (canvas.onViewportChanged) canvas.onViewportChanged();
    }
    after.pan = canvas.panOffset;
    recordArtworkSnapshotStep(session, CommandStep {"Canvas Size", "crop"}, std::move(before), std::move(after),
        SnapshotRestore {.activeLayerOnUndo = true, .pan = true, .announce = true});
    return true;
}

bool scaleCanvas(EditorSession& session, std::int64_t width, std::int64_t height, ScalingAlgorithm algorithm)
{
    if (isDocumentBusy(session)) return false;
    session.toolManager().commitActiveTransform();
    ArtworkSnapshot before = ArtworkSnapshot::of(session);
    ArtworkSnapshot after = before;
    if (!scaleArtworkCanvas(after.artwork, width, height, algorithm, &after.guides)) return false;
    recordArtworkSnapshotStep(session,
        CommandStep {"Canvas Scale", "arrow.up.left.and.down.right.and.arrow.up.right.and.down.left"},
        std::move(before), std::move(after), SnapshotRestore {.activeLayerOnUndo = true, .announce = true});
    return true;
}

} // namespace ferno
