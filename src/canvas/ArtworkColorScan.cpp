#include "canvas/ArtworkColorScan.h"

#include "render/Compositor.h"
#include "render/EffectBakeCache.h"

#include <algorithm>
#include <new>
#include <unordered_set>

namespace ferno {

std::vector<PixelColor> uniqueArtworkColors(const Artwork& artwork, std::size_t maxColors)
{
    std::vector<PixelColor> colors;
    if (maxColors == 0) return colors;
    std::unordered_set<std::uint32_t> seen;
    colors.reserve(std::min<std::size_t>(maxColors, 1024));
    seen.reserve(std::min<std::size_t>(maxColors, 1024));
    // What the canvas shows, frame by frame: the compositor's picture, with
    // opacity, blend modes, masks, effects, tiles and texts.
    EffectBakeCache bakes;
    for (int f = 0; f < int(artwork.frames.size()); ++f) {
        const std::vector<std::uint8_t> shown = compositeFrame(artwork, f, {}, &bakes);
        for (std::size_t k = 0; k + 3 < shown.size(); k += 4) {
            if (shown[k + 3] == 0) continue;
            const PixelColor c {shown[k], shown[k + 1], shown[k + 2], shown[k + 3]};
            if (!seen.insert(c.packed()).second) continue;
            colors.push_back(c);
            if (colors.size() >= maxColors) return colors;
        }
    }
    return colors;
}

ArtworkColorScan::ArtworkColorScan(Scheduler& scheduler, BackgroundWorker& worker)
    : ArtworkColorScan(scheduler, worker, Timing {})
{
}

ArtworkColorScan::ArtworkColorScan(Scheduler& scheduler, BackgroundWorker& worker, Timing timing)
    : scheduler_(scheduler)
    , worker_(worker)
    , timing_(timing)
{
}

ArtworkColorScan::~ArtworkColorScan()
{
    *alive_ = false;
    cancel();
}

void ArtworkColorScan::cancel()
{
    if (timer_) scheduler_.cancel(timer_);
    timer_ = 0;
    ++request_;
    pending_ = false;
}

void ArtworkColorScan::schedule(const Artwork& artwork, Target target)
{
    cancel();
    if (timing_.largestScannedPixels
        && static_cast<long long>(artwork.width) * artwork.height > *timing_.largestScannedPixels)
        return;
    if (target.isBusy && target.isBusy()) return;
    const std::uint64_t request = request_;
    pending_ = true;
    auto copy = std::make_shared<const Artwork>(artwork);
    timer_ = scheduler_.after(timing_.delay, [this, request, copy, target = std::move(target)] {
        timer_ = 0;
        if (request != request_ || (target.isBusy && target.isBusy())) {
            pending_ = false;
            return;
        }
        Scheduler* scheduler = &scheduler_;
        std::weak_ptr<bool> alive = alive_;
        const std::size_t maxColors = timing_.maxColors;
        worker_.submit([this, scheduler, alive, request, copy, target, maxColors] {
            // Without memory for a frame's picture the scan gives up: the
            // palette keeps the colours it shows, and the editor goes on.
            std::shared_ptr<std::vector<PixelColor>> colors;
            try {
                colors = std::make_shared<std::vector<PixelColor>>(uniqueArtworkColors(*copy, maxColors));
            } catch (const std::bad_alloc&) {
                colors.reset();
            }
            scheduler->post([this, alive, request, colors, target] {
                if (!alive.lock() || request != request_) return;
                pending_ = false;
                if (!colors || (target.isBusy && target.isBusy())) return;
                if (target.setArtworkColors) target.setArtworkColors(std::move(*colors));
            });
        });
    });
}

} // namespace ferno
