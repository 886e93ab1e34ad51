#pragma once

// What the canvas input needs of the view that shows the document: the
// artwork's rectangle, the document it edits, the picture to refresh, the
// cursor, and the menus it offers. The Qt canvas widget implements it;
// tests use a recording fake.

#include "base/Geometry.h"
#include "model/Artwork.h"

#include <string>
#include <vector>

namespace ferno {

class HistoryManager;

// The cursors of the canvas. The system's own: arrow, openHand, closedHand,
// notAllowed, systemCrosshair, resizeUpDown, resizeLeftRight, iBeam; hidden
// hides the pointer (the canvas draws the brush outline instead). The others
// are the canvas's cursor images (canvasCursorImage in CanvasCursorChoice.h);
// crosshair is the cross of tools without a cursor of their own.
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
    hidden,
    notAllowed,
    systemCrosshair,
    resizeUpDown,
    resizeLeftRight,
    iBeam,
    moveSelection,
    crossAdd,
    crossSubtract,
    crossIntersect,
    magicWand,
    magicWandAdd,
    magicWandSubtract,
    magicWandIntersect,
    lasso,
    lassoAdd,
    lassoSubtract,
    lassoIntersect,
    fill,
    rotate,
    slice,
};

class CanvasInputHost {
public:
    virtual ~CanvasInputHost() = default;

    // The artwork's rectangle in view coordinates: origin at the top-left
    // pixel corner, size the artwork's size times the zoom.
    virtual Rect canvasRect() const = 0;
    // False when the view has no document to edit (then no context is built).
    virtual bool hasDocument() const = 0;
    // The artwork the document shows now (a pending silent commit included),
    // without a copy: hover and hit tests read it on every pointer move.
    // Valid until the document is next written.
    virtual const Artwork& documentArtwork() const = 0;
    // Writes the artwork into the document at once (outside a stroke).
    virtual void writeDocumentArtwork(Artwork artwork) = 0;
    // The same for working state that is no edit (a transform lifted or put
    // back): the document stays as clean or dirty as it was.
    virtual void writeWorkingArtwork(Artwork artwork) { writeDocumentArtwork(std::move(artwork)); }
    // A finished stroke: the artwork becomes the document's shown artwork,
    // and, when the stroke edited it, the document is marked edited.
    virtual void commitStroke(Artwork artwork, bool edited) = 0;
    virtual HistoryManager* historyManager() = 0;

    // During a stroke: only this layer of the artwork changed.
    virtual void layerChanged(const Artwork& artwork, int layerIndex) = 0;
    // During an effect handle drag: the layer's effects changed in the
    // working copy; its picture follows once they are baked.
    virtual void previewLayerEffects(const Artwork& artwork, int layerIndex)
    {
        (void)artwork;
        (void)layerIndex;
        redraw();
    }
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
    // Whether the canvas holds the keyboard focus now.
    virtual bool hasFocus() const = 0;
    // Menus at a view point (the pencil and brush tool menu; the selection menu).
    virtual void showToolQuickMenu(Point where) = 0;
    virtual void showSelectionContextMenu(Point where) = 0;
    // Hover: the pixel under the pointer, the colour shown there (transparent
    // black over nothing) and the names of up to three layers painted there,
    // topmost first.
    virtual void cursorMoved(IntPoint pixel, PixelColor color, const std::vector<std::string>& layerNames)
    {
        (void)pixel;
        (void)color;
        (void)layerNames;
    }
    // Redraws part of the view (the brush outline's squares); the whole view by default.
    virtual void redrawArea(const Rect& area)
    {
        (void)area;
        redraw();
    }
    // Another view (a floating panel) lies over the canvas at this view point.
    virtual bool isPointerCoveredByOtherView(Point viewPoint) const
    {
        (void)viewPoint;
        return false;
    }
    // The symmetry menu: "Center Symmetry", "Reset Symmetry" and, with a
    // diagonal axis, "Flip Diagonal"; its items call the input's symmetry actions.
    virtual void showSymmetryMenu(Point where, bool offersFlipDiagonal)
    {
        (void)where;
        (void)offersFlipDiagonal;
    }
};

} // namespace ferno
