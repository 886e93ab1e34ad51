#include "canvas/ArtworkColorScan.h"
#include "model/GroupChains.h"

#include "render/TextRasterCache.h"

#include <algorithm>
#include <unordered_set>

namespace ferno {

std::vector<PixelColor> uniqueArtworkColors(const Artwork& artwork, std::size_t maxColors)
{
    std::vector<PixelColor> colors;
    if (maxColors == 0) return colors;
    std::unordered_set<std::uint32_t> seen;
    colors.reserve(std::min<std::size_t>(maxColors, 1024));
    seen.reserve(std::min<std::size_t>(maxColors, 1024));
    if (artwork.activeFrameIndex < 0 || static_cast<std::size_t>(artwork.activeFrameIndex) >= artwork.frames.size())
        return colors;
    // Tile by tile in the tile list's order: a cel opened from a file has no
    // flat array until one is needed, and reading one here would build it
    // for every cel of the document. True once the list is full.
    const auto gather = [&](const PixelBuffer& image) {
        for (std::size_t t = 0; t < image.tileCount(); ++t) {
            const std::uint8_t* px = image.tile(t).data();
            if (!px) continue;
            for (std::size_t k = 0; k < PixelTile::byteCount; k += 4) {
                if (px[k + 3] == 0) continue;
                const PixelColor c {px[k], px[k + 1], px[k + 2], px[k + 3]};
                if (!seen.insert(c.packed()).second) continue;
                colors.push_back(c);
                if (colors.size() >= maxColors) return true;
            }
        }
        return false;
    };
    const Frame& frame = artwork.frames[static_cast<std::size_t>(artwork.activeFrameIndex)];
    const std::vector<bool> visible = effectiveVisibility(artwork);
    for (std::size_t i = 0; i < artwork.layers.size(); ++i) {
        if (!visible[i]) continue;
        const ArtworkLayer& layer = artwork.layers[i];
        // Each kind of layer by the picture it draws: a text its text, a
        // tilemap the tiles its grid places (each once, in grid order).
        if (const TextContent* text = drawnText(layer)) {
            const TextLayerPicture picture
                = TextRasterCache::shared().picture(layer.id, *text, artwork.width, artwork.height);
            if (gather(picture.buffer)) return colors;
            continue;
        }
        const Trace* cel = frame.trace(layer.id);
        if (!cel) continue;
        if (layer.isTilemap && layer.tilesetID && cel->tilemapGrid) {
            const auto tileset = std::find_if(artwork.tilesets.begin(), artwork.tilesets.end(),
                [&](const Tileset& t) { return t.id == *layer.tilesetID; });
            if (tileset == artwork.tilesets.end()) continue;
            std::unordered_set<std::uint32_t> placed;
            for (const std::uint32_t cell : *cel->tilemapGrid) {
                const std::uint32_t index = tilemapCell::tileIndex(cell);
                if (index == 0 || index >= tileset->tiles.size() || !placed.insert(index).second) continue;
                if (gather(tileset->tiles[index])) return colors;
            }
            continue;
        }
        if (gather(cel->image)) return colors;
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
        const std::size_t maxColors = timing_.maxColors;
        worker_.submit([this, scheduler, alive, request, copy, target, maxColors] {
            auto colors = std::make_shared<std::vector<PixelColor>>(uniqueArtworkColors(*copy, maxColors));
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
