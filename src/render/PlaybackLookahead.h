#pragma once

// Frames composited ahead of the playhead on a background worker while the
// timeline plays, so that when the playhead reaches one the canvas only
// copies a finished picture.
//
// The main thread says which frames it wants next (nearest first) with the
// stacks to draw them from; one frame at a time is composited on the
// worker, in row strips (each strip shared over the row threads), and
// handed back to the main thread through the scheduler. A frame is named by
// its index and its stack's signature: a new plan keeps the queued and
// running frames it still names and drops the rest, stopping a running one
// at its next strip, so an edit only costs the frames it changed.
//
// The layers at the bottom that several planned frames draw alike (a
// still background under animated layers) are composited once into a base
// picture; each of those frames starts from a copy of it and draws only
// the layers above. The bytes are those of a whole composite.

#include "render/Compositor.h"
#include "render/LayerStack.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferno {

class BackgroundWorker;
class Scheduler;

// How many steps at the bottom of two stacks draw exactly alike (same
// fields, the same pixel storage, the same mask), at most `limit`: a
// picture of the first steps of one is then a picture of the other's.
std::size_t sharedBottomSteps(
    const LayerStack& a, const LayerStack& b, const CompositeOptions& options, std::size_t limit = SIZE_MAX);

class PlaybackLookahead {
public:
    struct Wanted {
        int frameIndex = -1;
        std::uint64_t signature = 0;
        // Needed unless that frame is queued or running already.
        std::optional<LayerStack> stack;
    };
    struct Finished {
        int frameIndex = -1;
        std::uint64_t signature = 0;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels;
        double seconds = 0; // what making it took, by the scheduler's clock
    };

    // Strips of this many rows: the unit of cancellation.
    static constexpr int stripRows = 128;

    PlaybackLookahead(Scheduler& scheduler, BackgroundWorker& worker, CompositeOptions options);
    // Drops every frame; a strip still running finishes and is thrown away.
    ~PlaybackLookahead();
    PlaybackLookahead(const PlaybackLookahead&) = delete;
    PlaybackLookahead& operator=(const PlaybackLookahead&) = delete;

    // Main thread. Replaces the frames wanted (nearest first). A wanted frame
    // without a stack that is neither queued nor running is left out.
    void plan(std::vector<Wanted> frames);
    // Drops every frame and stops the running one.
    void cancel();

    // Queued or running under that index and signature.
    bool wants(int frameIndex, std::uint64_t signature) const;
    // Running now under that index and signature.
    bool isCompositing(int frameIndex, std::uint64_t signature) const;
    // Frames queued or running.
    std::size_t pendingCount() const;

    // Main thread: each finished frame, in the order finished.
    std::function<void(Finished&&)> onFinished;
    // Called on the worker after each strip of a frame (tests step in
    // there); set it before planning.
    void setStripObserver(std::function<void()> observer);

private:
    struct Shared;
    static void pump(const std::shared_ptr<Shared>& shared);
    static void runOne(const std::shared_ptr<Shared>& shared);

    std::shared_ptr<Shared> shared_;
};

} // namespace ferno
