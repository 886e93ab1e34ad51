#pragma once

// Which cursor the canvas shows for a tool: the tool's own image, a
// selection badge for adding, subtracting or intersecting, a move cursor
// over the selection, a hand while an effect's handles are edited, a
// not-allowed sign over a reference layer, or none at all for the painting
// tools, whose brush outline the canvas draws itself.

#include "tools/BoundingHandle.h"
#include "canvas/input/CanvasInputHost.h"
#include "canvas/input/CursorImages.h"
#include "tools/ModifierFlags.h"
#include "tools/SelectionOperation.h"

#include <optional>
#include <string>

namespace ferno {

struct CanvasCursorQuery {
    std::string toolName; // empty without a tool
    ModifierFlags modifiers;
    bool modalBlocking = false;
    bool editsEffectOnCanvas = false;
    bool effectHandleHeld = false; // a gradient or light handle is dragged
    bool activeLayerIsReference = false;
    bool zoomModeOut = false;
    bool pointerKnown = false;
    // The document has a selection and the pixel under the pointer is in it.
    bool pointerOnSelection = false;
    // The rectangle and ellipse selection tools' press in progress.
    bool selectionDragging = false;
    bool selectionMovingSelection = false;
    SelectionOperation selectionOperation = SelectionOperation::replace;
    bool transformActive = false;
    // The transform box's part under the pointer, when the box is known.
    std::optional<BoundingHandle> transformHandle;
};

// The first rule that applies decides (modal, effect editing, colour pick,
// reference layer, painting tools, then by tool).
CanvasCursor chooseCanvasCursor(const CanvasCursorQuery& query);

// The cursor over a part of a transform box.
CanvasCursor cursorForBoundingHandle(BoundingHandle handle);

// The image and hot spot of one of the canvas's own cursors, built once by
// the library; null for the system's cursors (and for an image that is missing).
std::shared_ptr<const CursorShape> canvasCursorImage(CanvasCursor cursor, CursorLibrary& library);

} // namespace ferno
