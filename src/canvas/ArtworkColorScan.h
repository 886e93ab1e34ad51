#pragma once

// The colours used in the artwork, gathered a moment after an edit for the
// document palette of artwork colours: a burst of strokes gives one scan,
// 0.35 s after the last. The scan runs off the main thread on a copy of
// the artwork, taken when it starts, and composites only the frames whose
// picture changed since the last scan; canvases of a million pixels or
// more are never scanned, nor while the timeline plays, and a result is
// dropped when a stroke or playback began meanwhile or the artwork no
// longer shows what was scanned.

#include "base/Scheduler.h"
#include "history/BackgroundWorker.h"
#include "model/Artwork.h"
#include "model/PixelColor.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ferno {

// The distinct colours (all four channels; alpha 0 never) the canvas shows
// in the frames: each frame composited as the canvas composites it
// (opacity, blend modes, masks, effects, tiles and texts), so each is a
// colour the Eyedropper picks there; in order of first appearance, frame
// by frame, row by row. Stops at maxColors; each caller sets its own cap.
std::vector<PixelColor> uniqueArtworkColors(const Artwork& artwork, std::size_t maxColors);

// The colours of each frame a gathering composited, by the signature of
// what the frame shows (render/LayerStack.h), each list cut at the cap it
// was gathered with: a later gathering with the same cap takes a frame
// whose signature it finds from here instead of compositing it again.
struct FrameColorMemo {
    std::size_t maxColors = 0;
    std::unordered_map<std::uint64_t, std::vector<PixelColor>> frames;
};

struct GatheredArtworkColors {
    std::vector<PixelColor> colors; // as uniqueArtworkColors gives them
    std::shared_ptr<const FrameColorMemo> memo;
    std::uint64_t signature = 0; // artworkColorSignature of the artwork gathered
    int compositedFrames = 0; // frames that were not in the memo
};

// uniqueArtworkColors, taking unchanged frames from the memo (none: every
// frame is composited). Any thread: it reads only its arguments.
GatheredArtworkColors gatherArtworkColors(
    const Artwork& artwork, std::size_t maxColors, const FrameColorMemo* memo = nullptr);

// Changes whenever what any frame shows changes, or the frame count: two
// artworks with one signature give the same colours.
std::uint64_t artworkColorSignature(const Artwork& artwork);

class ArtworkColorScan {
public:
    static constexpr double delay = 0.35;
    static constexpr long long largestScannedPixels = 999'999;
    // The document palette of artwork colours holds at most this many.
    static constexpr std::size_t maxColors = 2048;

    struct Target {
        // The artwork as it is shown now; none once its document is gone.
        std::function<const Artwork*()> artwork;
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
    // target is busy, schedules a new one, after the timing's delay or the
    // one given. The artwork is copied when the scan starts, so a request
    // costs no more than its timer. A result that lands when the artwork no
    // longer shows what was scanned is dropped and the scan made again.
    void schedule(Target target, std::optional<double> after = std::nullopt);
    void cancel();
    bool isPending() const { return pending_; }
    // Frames composited by the scans so far (the memo spares the others).
    int compositedFrames() const { return compositedFrames_; }

private:
    struct Landing;
    void start(std::uint64_t request, Target target);
    void land(const Landing& landing, const Target& target);

    Scheduler& scheduler_;
    BackgroundWorker& worker_;
    Timing timing_;
    Scheduler::TaskId timer_ = 0;
    std::uint64_t request_ = 0;
    bool pending_ = false;
    // What the latest scan to finish learnt of the frames.
    std::shared_ptr<const FrameColorMemo> memo_;
    std::uint64_t memoRequest_ = 0;
    int compositedFrames_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ferno
