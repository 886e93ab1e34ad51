#include "canvas/ArtworkColorScan.h"

#include <unordered_set>

namespace ferno {

std::vector<PixelColor> uniqueArtworkColors(const Artwork& artwork)
{
    std::vector<PixelColor> colors;
    std::unordered_set<std::uint32_t> seen;
    for (const Frame& frame : artwork.frames)
        for (std::size_t i = 0; i < artwork.layers.size(); ++i) {
            const ArtworkLayer& layer = artwork.layers[i];
            if (layer.isGroup || !artwork.isLayerEffectivelyVisible(int(i))) continue;
            const Trace* cel = frame.trace(layer.id);
            if (!cel) continue;
            const auto px = cel->image.pixels();
            for (std::size_t p = 0; p + 3 < px.size(); p += 4) {
                if (px[p + 3] == 0) continue;
                const PixelColor c {px[p], px[p + 1], px[p + 2], px[p + 3]};
                if (seen.insert(c.packed()).second) colors.push_back(c);
            }
        }
    return colors;
}

ArtworkColorScan::ArtworkColorScan(Scheduler& scheduler, BackgroundWorker& worker)
    : scheduler_(scheduler), worker_(worker)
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
    if (static_cast<long long>(artwork.width) * artwork.height > largestScannedPixels) return;
    if (target.isBusy && target.isBusy()) return;
    const std::uint64_t request = request_;
    pending_ = true;
    auto copy = std::make_shared<const Artwork>(artwork);
    timer_ = scheduler_.after(delay, [this, request, copy, target = std::move(target)] {
        timer_ = 0;
        if (request != request_ || (target.isBusy && target.isBusy())) {
            pending_ = false;
            return;
        }
        Scheduler* scheduler = &scheduler_;
        std::weak_ptr<bool> alive = alive_;
        worker_.submit([this, scheduler, alive, request, copy, target] {
            auto colors = std::make_shared<std::vector<PixelColor>>(uniqueArtworkColors(*copy));
            scheduler->post([this, alive, request, colors, target] {
                if (!alive.lock() || request != request_) return;
                pending_ = false;
                if (target.isBusy && target.isBusy()) return;
                if (target.setArtworkColors) target.setArtworkColors(std::move(*colors));
            });
        });
    });
}

} // namespace ferno
