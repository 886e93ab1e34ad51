#pragma once

// The colours used in the artwork, gathered a moment after an edit for the
// document palette of artwork colours: a burst of strokes gives one scan,
// 0.35 s after the last. The scan runs off the main thread on a copy of
// the artwork; canvases of a million pixels or more are never scanned, nor
// while the timeline plays, and a result is dropped when a stroke or
// playback began meanwhile.

#include "base/Scheduler.h"
#include "history/BackgroundWorker.h"
#include "model/Artwork.h"
#include "model/PixelColor.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferno {

// The distinct colours (all four channels; alpha 0 never) the canvas shows
// in the frames: each frame composited as the canvas composites it
// (opacity, blend modes, masks, effects, tiles and texts), so each is a
// colour the Eyedropper picks there; in order of first appearance, frame
// by frame, row by row. Stops at maxColors; each caller sets its own cap.
std::vector<PixelColor> uniqueArtworkColors(const Artwork& artwork, std::size_t maxColors);

class ArtworkColorScan {
public:
    static constexpr double delay = 0.35;
    static constexpr long long largestScannedPixels = 999'999;
    // The document palette of artwork colours holds at most this many.
    static constexpr std::size_t maxColors = 2048;

    struct Target {
        std::function<void(std::vector<PixelColor>)> setArtworkColors; // the palette manager's
        std::function<bool()> isBusy; // a stroke is pressed or the timeline plays
    };

    // When a scan runs after the last request, and the largest canvas it
    // scans (none: the caller decides which canvases to skip).
    struct Timing {
        double delay = ArtworkColorScan::delay;
        std::optional<long long> largestScannedPixels = ArtworkColorScan::largestScannedPixels;
        // The most colours one scan gathers.
        std::size_t maxColors = ArtworkColorScan::maxColors;
    };

    ArtworkColorScan(Scheduler& scheduler, BackgroundWorker& worker);
    ArtworkColorScan(Scheduler& scheduler, BackgroundWorker& worker, Timing timing);
    ~ArtworkColorScan();
    ArtworkColorScan(const ArtworkColorScan&) = delete;
    ArtworkColorScan& operator=(const ArtworkColorScan&) = delete;

    // Cancels the pending scan and, unless the canvas is too large or the
    // target is busy, schedules a new one over a copy of the artwork.
    void schedule(const Artwork& artwork, Target target);
    void cancel();
    bool isPending() const { return pending_; }

private:
    Scheduler& scheduler_;
    BackgroundWorker& worker_;
    Timing timing_;
    Scheduler::TaskId timer_ = 0;
    std::uint64_t request_ = 0;
    bool pending_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ferno
