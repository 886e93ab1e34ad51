#pragma once

// What the canvas input needs of the view that shows the document: the
// artwork's rectangle, the document it edits, the picture to refresh, the
// cursor, and the menus it offers. The Qt canvas widget implements it;
// tests use a recording fake.

#include "base/Geometry.h"
#include "model/Artwork.h"

#include <string>

namespace ferno {

class HistoryManager;

enum class CanvasCursor {
    arrow,
    crosshair,
    openHand,
    closedHand,
    zoomIn,
    zoomOut,
    eyedropper,
    move,
    text,
};

class CanvasInputHost {
public:
    virtual ~CanvasInputHost() = default;

    // The artwork's rectangle in view coordinates: origin at the top-left
    // pixel corner, size the artwork's size times the zoom.
    virtual Rect canvasRect() const = 0;
    // False when the view has no document to edit (then no context is built).
    virtual bool hasDocument() const = 0;
    // The artwork the document shows now (a pending silent commit included).
    virtual Artwork documentArtwork() const = 0;
    // Writes the artwork into the document at once (outside a stroke).
    virtual void writeDocumentArtwork(Artwork artwork) = 0;
    // A finished stroke: the artwork becomes the document's shown artwork,
    // and the document is marked edited.
    virtual void commitStroke(Artwork artwork) = 0;
    virtual HistoryManager* historyManager() = 0;

    // During a stroke: only this layer of the artwork changed.
    virtual void layerChanged(const Artwork& artwork, int layerIndex) = 0;
    // Rebuilds the picture from the document.
    virtual void syncRenderer() = 0;
    virtual void redraw() = 0;
    virtual void scheduleViewportIdleRender() = 0;
    virtual void showCanvasWarning(const std::string& text) = 0;
    virtual void setCursor(CanvasCursor cursor) = 0;
    // Moves the system pointer to a view point.
    virtual void warpPointer(Point viewPoint) = 0;
    // The canvas takes the keyboard focus.
    virtual void focus() = 0;
    // Menus at a view point (the pencil and brush tool menu; the selection menu).
    virtual void showToolQuickMenu(Point where) = 0;
    virtual void showSelectionContextMenu(Point where) = 0;
    // The symmetry menu: "Center Symmetry", "Reset Symmetry" and, with a
    // diagonal axis, "Flip Diagonal"; its items call the input's symmetry actions.
    virtual void showSymmetryMenu(Point where, bool offersFlipDiagonal)
    {
        (void)where;
        (void)offersFlipDiagonal;
    }
};

} // namespace ferno
