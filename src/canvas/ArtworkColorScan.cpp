#include "canvas/ArtworkColorScan.h"

#include <algorithm>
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
            // Row by row through the tiles, in the flat array's order: a cel
            // opened from a file has no flat array until one is needed, and
            // reading it here would build one for every cel of the document.
            const PixelBuffer& image = cel->image;
            const int across = image.tilesAcross();
            for (int y = 0; y < image.height(); ++y)
                for (int tx = 0; tx < across; ++tx) {
                    const std::uint8_t* tile
                        = image.tile(std::size_t(y / PixelTile::size) * std::size_t(across) + std::size_t(tx)).data();
                    if (!tile) continue;
                    const std::uint8_t* px = tile + std::size_t(y % PixelTile::size) * PixelTile::rowBytes;
                    const int cols = std::min(PixelTile::size, image.width() - tx * PixelTile::size);
                    for (int x = 0; x < cols; ++x, px += 4) {
                        if (px[3] == 0) continue;
                        const PixelColor c {px[0], px[1], px[2], px[3]};
                        if (seen.insert(c.packed()).second) colors.push_back(c);
                    }
                }
        }
    return colors;
}

ArtworkColorScan::ArtworkColorScan(Scheduler& scheduler, BackgroundWorker& worker)
    : ArtworkColorScan(scheduler, worker, Timing {})
{
}

ArtworkColorScan::ArtworkColorScan(Scheduler& scheduler, BackgroundWorker& worker, Timing timing)
    : scheduler_(scheduler), worker_(worker), timing_(timing)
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
