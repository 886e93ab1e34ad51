#pragma once

// The canvas's own composite: the picture of the shown frame, kept between
// redraws and brought up to date incrementally.
//
// A new layer stack (a document sync) asks for a full composite. During a
// stroke one layer's pixels are swapped in place and only the buffer's
// dirty rectangle is recomposited; a changed area of half the canvas or
// more is done whole. While the timeline plays, finished frames go into the
// playback cache and a frame shown again is copied back from it; with a
// look-ahead, the frames that show next are composited on a worker while
// the current one shows, so the frame tick only copies.

#include "base/Geometry.h"
#include "base/Uuid.h"
#include "render/Compositor.h"
#include "render/LayerStack.h"
#include "render/PlaybackFrameCache.h"
#include "render/PlaybackLookahead.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace ferno {

class BackgroundWorker;
class EffectBakeCache;
class Scheduler;

class CanvasCompositor {
public:
    explicit CanvasCompositor(CompositeOptions options = {.drawReferenceLayers = true, .drawOnionSkins = true});

    // Replaces the stack whole. A new canvas size remakes the picture and
    // empties the playback cache. A frame that the playing timeline has
    // cached under the same signature is copied back; otherwise the whole
    // picture is recomposited at the next composite().
    void setLayerStack(LayerStack stack);
    const LayerStack& layerStack() const { return stack_; }

    // Replaces the stack with a newer build of the same frame. When only
    // layer pixels changed (same size, frame, entries and fields), only the
    // canvas area of the tiles that differ from the old pixels, within each
    // buffer's dirty rectangle, is marked; a picture with nothing changed is
    // not recomposited at all. Anything else is setLayerStack.
    void syncLayerStack(LayerStack stack);

    // Whether the stack still covers that canvas size and those layer ids
    // (order, duplicates and extra entries do not matter).
    bool layerStackMatches(int width, int height, const std::vector<Uuid>& ids) const;

    // Swaps one layer's pixels during a stroke: the entry keeps all its
    // fields (blend mode, mask link, tilemap fields...) but takes the new
    // buffer's tiles under its dirty rectangle (with none, the tiles that
    // differ from the old ones), and that area is marked; the buffer is
    // taken to equal the entry elsewhere, so an event costs what it drew,
    // whatever the layer's size. A new offset or size takes every tile and
    // marks everything. The entry never shares the buffer's flat array, so
    // the writer keeps writing it in place. An unknown id does nothing.
    void updateLayerBuffer(const Uuid& id, const PixelBuffer& buffer, Point offset);
    // Adds the buffer's dirty rectangle at that offset to the region to
    // recomposite; a buffer with nothing dirty asks for a full composite.
    void markBufferDirty(const PixelBuffer& buffer, int offsetX, int offsetY);
    void requestFullComposite();

    // The floating piece of a free transform: an extra entry drawn right
    // after its layer's, with that layer's opacity, blend mode, visibility
    // and mask, at the layer's position plus (celX, celY). It outlives new
    // stacks of the same layer; a stack without the layer does not draw it.
    // Only the union of the old and the new piece's bounds is recomposited.
    void setFloatingPiece(const Uuid& layerID, PixelBuffer pixels, int celX, int celY);
    void clearFloatingPiece();
    bool hasFloatingPiece() const { return floating_.has_value(); }

    bool needsComposite() const { return needsComposite_; }
    bool fullCompositePending() const { return fullComposite_; }
    std::optional<PixelRect> compositeDirtyRect() const { return dirtyRect_; }

    // Brings the picture up to date and returns the canvas rectangle that
    // was recomposited (empty when none was).
    PixelRect composite();

    int width() const { return stack_.width; }
    int height() const { return stack_.height; }
    std::span<const std::uint8_t> pixels() const { return pixels_; }

    // Playback: while playing, frames are cached and restored. Stopping
    // empties the cache and drops the frames ahead.
    void setPlaying(bool playing);
    bool isPlaying() const { return playing_; }
    PlaybackFrameCache& playbackCache() { return playback_; }
    const PlaybackFrameCache& playbackCache() const { return playback_; }
    // The picture of the stack set last came from the playback cache (the
    // whole of it is new, though composite() composited nothing).
    bool didRestoreFromPlaybackCache() const { return restored_; }

    // Frames ahead are composited on the worker from now on; results come
    // back through the scheduler.
    void enableLookahead(Scheduler& scheduler, BackgroundWorker& worker);
    // While playing: asks the worker for the frames that follow the shown
    // one in `order` (one loop of frame indices as they play, at that
    // playback speed), nearest first, as many as the cache holds beside the
    // shown frame. Frames cached under their signature and frames whose
    // effects still bake are left out; frames asked for before and no
    // longer named are dropped.
    void lookAhead(
        const Artwork& artwork, EffectBakeCache& bakes, const std::vector<int>& order, double speed = 1.0);
    PlaybackLookahead* lookahead() { return lookahead_.get(); }
    // What a start waits for: enough of the frames ahead are cached that
    // the worker, at the pace it made them so far, keeps ahead of the
    // frames' times (the next frame when it is faster than they play), or
    // the next frame will not come from the worker.
    bool isReadyToPlay() const;
    // A stack set while the worker composites that very frame keeps the old
    // picture until the frame lands, rather than making it twice.
    bool isAwaitingLookahead() const { return awaiting_.has_value(); }
    // Told when the picture changed outside composite(): a frame waited for
    // landed and was copied in (didRestoreFromPlaybackCache()), or was given
    // up (needsComposite() then).
    std::function<void()> onLookaheadPicture;

private:
    // Adds a canvas rectangle to the region to recomposite.
    void markRegion(const PixelRect& region);
    // Takes the piece's entry out of the stack, or puts it (back) in after
    // its layer; inserting returns the canvas bounds it covers.
    void removeFloatingEntry();
    PixelRect insertFloatingEntry();

    struct FloatingPiece {
        Uuid layerID;
        PixelBuffer pixels;
        int celX = 0;
        int celY = 0;
    };
    std::optional<FloatingPiece> floating_;
    std::optional<std::size_t> floatingIndex_; // its entry in stack_
    PixelRect floatingBounds_;

    CompositeOptions options_;
    LayerStack stack_;
    std::vector<std::uint8_t> pixels_;
    bool needsComposite_ = false;
    bool fullComposite_ = false;
    std::optional<PixelRect> dirtyRect_;
    PlaybackFrameCache playback_;
    bool playing_ = false;
    bool restored_ = false;
    void frameLanded(PlaybackLookahead::Finished&& frame);
    // An awaited frame no longer on its way is composited here.
    void checkAwaited();
    std::unique_ptr<PlaybackLookahead> lookahead_;
    std::optional<std::pair<int, std::uint64_t>> awaiting_; // frame index, signature
    // The frames ahead (index, signature) as last planned, the seconds a
    // frame of them shows, and the worker's pace this playback.
    std::vector<std::pair<int, std::uint64_t>> ahead_;
    double aheadFrameSeconds_ = 0;
    double madeSeconds_ = 0;
    int madeCount_ = 0;
};

} // namespace ferno
