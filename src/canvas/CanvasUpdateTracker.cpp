/*
 * Finds out what changed on a canvas by comparing the artwork and the view model with the copies
 * kept from the previous update. The differences go into a CanvasChanges, planCanvasUpdate turns
 * them into an action, and the copies are then replaced for the next round. The result also
 * carries the layer signature that was compared.
 */
#include "canvas/CanvasUpdateTracker.h"

#include "canvas/CanvasViewModel.h"
#include "render/LayerStack.h"
#include "model/Artwork.h"

namespace ferno {

namespace {

// Unordered (NaN) counts as a difference.
bool differs(double a, double b)
{
    // Written as a negated equality so that the NaN in a fresh panOffset_ reports a view change at
    // the first update.
    return !(a == b);
}

} // namespace

CanvasUpdateTracker::Result CanvasUpdateTracker::update(
    const Artwork& artwork, const CanvasViewModel& m, CanvasToolChanges tools)
{
    Result r;
    CanvasChanges& c = r.changes;
    r.layerSignature = layerSignature(artwork, artwork.activeFrameIndex);
    const std::uint64_t selection = selectionSignature(artwork);
    const int layerCount = int(artwork.layers.size());

    // With no id stored yet, as after reset(), the artwork counts as another one, and that alone
    // makes the plan full.
    c.artwork = !artworkID_ || *artworkID_ != artwork.id;
    c.frame = artwork.activeFrameIndex != frameIndex_;
    c.layerCount = layerCount != layerCount_;
    c.layers = r.layerSignature != layerSignature_;
    c.selection = selection != selectionSignature_;
    c.slices = !(artwork.slices == slices_);
    c.view = differs(m.zoomLevel, zoomLevel_) || differs(m.panOffset.width, panOffset_.width)
        || differs(m.panOffset.height, panOffset_.height);
    // The onion settings are compared even while onion skinning is off, so editing one of them
    // then still plans a full update.
    c.onion = m.onionSkinning() != onionSkinning_ || m.onionPrevFrames() != onionPrevFrames_
        || m.onionNextFrames() != onionNextFrames_ || m.onionType() != onionType_
        || differs(m.onionOpacityBase(), onionOpacityBase_) || differs(m.onionOpacityStep(), onionOpacityStep_)
        || m.onionPosition() != onionPosition_ || m.onionCurrentLayerOnly() != onionCurrentLayerOnly_
        || m.onionLoopLabel() != onionLoopLabel_;
    c.grid = m.showGrid() != showGrid_ || m.gridSize() != gridSize_ || m.gridRowSize() != gridRowSize_;
    c.mirror = m.mirrorView() != mirrorView_;
    c.tileMode = m.tileMode() != tileMode_;
    // The four tool flags pass straight through and no copy is kept, so the caller has to report
    // each change in the very update it belongs to.
    c.toolSize = tools.toolSize;
    c.gradientHandle = tools.gradientHandle;
    c.symmetry = tools.symmetry;
    c.transform = tools.transform;
    r.action = planCanvasUpdate(c);

    // Recording starts only after the last comparison; a copy written earlier would be compared
    // with itself and hide its change.
    artworkID_ = artwork.id;
    frameIndex_ = artwork.activeFrameIndex;
    layerCount_ = layerCount;
    layerSignature_ = r.layerSignature;
    selectionSignature_ = selection;
    slices_ = artwork.slices;
    zoomLevel_ = m.zoomLevel;
    panOffset_ = m.panOffset;
    onionSkinning_ = m.onionSkinning();
    onionPrevFrames_ = m.onionPrevFrames();
    onionNextFrames_ = m.onionNextFrames();
    onionType_ = m.onionType();
    onionOpacityBase_ = m.onionOpacityBase();
    onionOpacityStep_ = m.onionOpacityStep();
    onionPosition_ = m.onionPosition();
    onionCurrentLayerOnly_ = m.onionCurrentLayerOnly();
    onionLoopLabel_ = m.onionLoopLabel();
    showGrid_ = m.showGrid();
    gridSize_ = m.gridSize();
    gridRowSize_ = m.gridRowSize();
    mirrorView_ = m.mirrorView();
    tileMode_ = m.tileMode();
    return r;
}

} // namespace ferno
