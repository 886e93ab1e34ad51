#pragma once

// What a canvas saw at its last update, and what changed since: the
// artwork, its active frame, layer count, layer and selection signatures, its slices,
// and the view options of the canvas view model. Each update compares,
// records the new copies (whatever action follows) and plans the least
// work that brings the canvas up to date (planCanvasUpdate).
//
// Changes that come from a tool manager (tool sizes, effect handles,
// symmetry, transform) are reported by the caller.

#include "base/Geometry.h"
#include "base/Uuid.h"
#include "canvas/CanvasDisplayOptions.h"
#include "canvas/CanvasUpdatePlan.h"
#include "model/SliceList.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace ferno {

struct Artwork;
class CanvasViewModel;

// What a tool manager reports changed, when there is one.
struct CanvasToolChanges {
    bool toolSize = false;
    bool gradientHandle = false;
    bool symmetry = false;
    bool transform = false;
};

class CanvasUpdateTracker {
public:
    struct Result {
        CanvasUpdateAction action = CanvasUpdateAction::nothing;
        CanvasChanges changes;
        std::uint64_t layerSignature = 0;
    };

    Result update(const Artwork& artwork, const CanvasViewModel& model, CanvasToolChanges tools);
    Result update(const Artwork& artwork, const CanvasViewModel& model) { return update(artwork, model, {}); }

    // The canvas picture was rebuilt from layers of this signature outside
    // an update: the next update compares the layers with those.
    void noteLayersShown(std::uint64_t signature) { layerSignature_ = signature; }
    // Forgets every copy: the next update is a full one.
    void reset() { *this = CanvasUpdateTracker(); }

private:
    std::optional<Uuid> artworkID_;
    int frameIndex_ = -1;
    int layerCount_ = -1;
    std::uint64_t layerSignature_ = 0;
    std::uint64_t selectionSignature_ = 0;
    // The slices last seen (shared with the artwork: no copy of the list).
    SliceList slices_;
    double zoomLevel_ = -1;
    Size panOffset_ {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    bool onionSkinning_ = false;
    int onionPrevFrames_ = 0;
    int onionNextFrames_ = 0;
    OnionSkinType onionType_ = OnionSkinType::tint;
    double onionOpacityBase_ = 0;
    double onionOpacityStep_ = 0;
    OnionSkinPosition onionPosition_ = OnionSkinPosition::behind;
    bool onionCurrentLayerOnly_ = false;
    bool onionLoopLabel_ = false;
    bool showGrid_ = false;
    int gridSize_ = 0;
    int gridRowSize_ = 0;
    bool mirrorView_ = false;
    TileMode tileMode_ = TileMode::off;
};

} // namespace ferno
