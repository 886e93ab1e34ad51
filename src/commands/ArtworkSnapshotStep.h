#pragma once

// The undo step of the edits that change the whole document at once (canvas
// size and scale, turns, mirrors, crops): it holds the artwork from before
// and after the edit and puts one of them back whole. The held artworks
// share their pixels with the document, so recording one copies no pixel
// bytes. Besides the artwork, a step may put back the active layer, the
// canvas pan and the ruler guides, and each undo and redo drops the canvas's
// render caches.

#include "canvas/CanvasDisplayOptions.h"
#include "base/Geometry.h"
#include "editor/CommandFrame.h"
#include "model/Artwork.h"

#include <vector>

namespace ferno {

class EditorSession;

// What the document and its view looked like on one side of the edit.
struct ArtworkSnapshot {
    Artwork artwork;
    int activeLayer = 0;
    Size pan;
    std::vector<CanvasGuide> guides;

    // The session's document, active layer, pan and guides now.
    static ArtworkSnapshot of(const EditorSession& session);
};

// Which view state the step puts back besides the artwork.
struct SnapshotRestore {
    bool activeLayerOnUndo = true; // turns, size, scale, crops; not mirrors
    bool pan = false; // canvas size
    // "canvas" with the document's id: the canvas redraws on it (every
    // command here announces; crops may not need to).
    bool announce = false;
};

// Puts a snapshot back as the step's undo or redo does, in this order: the
// artwork (and guides), the active layer (undo only), the pan, the render
// caches, the change notice.
void restoreArtworkSnapshot(EditorSession& session, const ArtworkSnapshot& snapshot, const SnapshotRestore& restore,
    bool isUndo);

// Writes `after` into the document and records the one step. Coalescing is
// closed after it, so the next edit never merges into it.
void recordArtworkSnapshotStep(EditorSession& session, const CommandStep& step, ArtworkSnapshot before,
    ArtworkSnapshot after, SnapshotRestore restore);

} // namespace ferno
