#pragma once

// The least work that brings the canvas up to date after a view update,
// from what changed since the last one.

namespace ferno {

enum class CanvasUpdateAction {
    nothing,
    overlayOnly, // redraw the overlays over the unchanged picture
    viewStateOnly, // push zoom, pan, mirror and tile settings to the presenter
    full, // rebuild the layer stack and recomposite
};

struct CanvasChanges {
    bool artwork = false; // another document
    bool frame = false; // another active frame
    bool layerCount = false;
    bool layers = false; // the layer signature
    bool selection = false;
    bool slices = false; // the slice outlines drawn over the picture
    bool view = false; // zoom or pan
    bool onion = false;
    bool grid = false;
    bool toolSize = false;
    bool mirror = false;
    bool tileMode = false;
    bool gradientHandle = false;
    bool symmetry = false;
    bool transform = false;
};

// The first rule that applies: a new document, frame or layer list is a full
// sync; a selection or slices change alone redraws the overlay (unless something that
// needs more changed with it); a view change alone pushes the view state;
// onion, grid, tile mode, effect handle, symmetry and transform changes
// rebuild; otherwise nothing.
CanvasUpdateAction planCanvasUpdate(const CanvasChanges& c);

} // namespace ferno
