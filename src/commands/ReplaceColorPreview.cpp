/*
 * Finds the colours a grid offers, counts the pixels a replacement would change and renders the
 * frame as it would look afterwards. Counting and rendering each run replaceColorInArtwork on
 * their own copy of the artwork. The queue gives every request a number, renders on the worker and
 * posts the result to the main scheduler, where it is delivered only while that number is still
 * the newest.
 */
#include "commands/ReplaceColorPreview.h"

#include "base/Scheduler.h"
#include "history/BackgroundWorker.h"
#include "model/StableSort.h"
#include "render/FlattenFrame.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace ferno {

namespace {

// All three run from 0 to 1, the hue as a fraction of a full turn.
struct Hsv {
    double h, s, v;
};

Hsv hsvComponents(PixelColor c)
{
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    const double d = max - min;
    double h = 0;
    if (d > 0) {
        // The largest channel picks the sector: blue (0, 0, 255) has d = 1 and gives 0 / 1 + 4 =
        // 4, a hue of 0.667 after the division by 6. Greys have d = 0 and keep hue 0.
        if (max == r)
            h = std::fmod((g - b) / d, 6.0);
        else if (max == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
        // fmod keeps the sign, so reds leaning to blue come out negative: (255, 0, 128) gives
        // about -0.084, which becomes 0.916.
        if (h < 0) h += 1;
    }
    return {h, max > 0 ? d / max : 0, max};
}

} // namespace

bool sortsBeforeByHsvSteps(PixelColor a, PixelColor b)
{
    const Hsv x = hsvComponents(a), y = hsvComponents(b);
    // Hues 0.10 and 0.11 count as equal, so the saturation decides; 0.10 and 0.13 do not. The
    // difference does not wrap, so the reds at 0.99 and 0.01 end up far apart.
    if (std::abs(x.h - y.h) > 0.02) return x.h < y.h;
    if (std::abs(x.s - y.s) > 0.02) return x.s < y.s;
    return x.v < y.v;
}

std::vector<PixelColor> replaceGridColors(const Artwork& artwork, const std::vector<int>& layers, std::size_t limit)
{
    std::vector<PixelColor> colors;
    if (artwork.activeFrameIndex < 0 || std::size_t(artwork.activeFrameIndex) >= artwork.frames.size()) return colors;
    const Frame& frame = artwork.frames[std::size_t(artwork.activeFrameIndex)];
    std::unordered_set<std::uint32_t> seen;
    // The set and the limit span all layers, so a colour met twice is kept once. The limit cuts in
    // scan order, before the sort.
    const auto collect = [&](const PixelBuffer& image, int w, int h) {
        for (int y = 0; y < h && colors.size() < limit; ++y)
            for (int x = 0; x < w && colors.size() < limit; ++x) {
                const PixelColor c = image.pixelColor(x, y);
                if (c.a != 0 && seen.insert(c.packed()).second) colors.push_back(c);
            }
    };
    for (int index : layers) {
        if (index < 0 || std::size_t(index) >= artwork.layers.size()) continue;
        // A tilemap layer shows the tiles of its cells.
        if (const ShownTiles shown = shownTiles(artwork, index); shown.tileset) {
            for (const auto& entry : shown.uses) {
                // shownTiles leaves out indices past the tiles, so this one needs no check.
                const PixelBuffer& tile = shown.tileset->tiles[std::size_t(entry.first)];
                collect(tile, tile.width(), tile.height());
            }
            continue;
        }
        const ArtworkLayer& layer = artwork.layers[std::size_t(index)];
        const Trace* cel = frame.trace(layer.id);
        if (!cel) continue;
        collect(cel->image, std::min(layer.width, cel->image.width()), std::min(layer.height, cel->image.height()));
    }
    // The thresholded order is not a strict weak ordering: a sort that
    // stays sound whatever the comparison answers.
    stableSortAnyOrdering(colors, sortsBeforeByHsvSteps);
    return colors;
}

ReplacePreview renderReplacePreview(Artwork artwork, const ReplaceRequest& r)
{
    ReplacePreview preview;
    preview.affected = replaceColorInArtwork(artwork, r.from, r.to, r.tolerance, r.target, r.activeLayerIndex);
    preview.width = artwork.width;
    preview.height = artwork.height;
    preview.rgba = flattenFrame(artwork.activeFrameIndex, artwork);
    return preview;
}

std::int64_t ReplaceCountCache::count(const Artwork& artwork, const ReplaceRequest& request)
{
    if (key_ && *key_ == request) return count_;
    Artwork copy = artwork;
    count_ = replaceColorInArtwork(
        copy, request.from, request.to, request.tolerance, request.target, request.activeLayerIndex);
    key_ = request;
    return count_;
}

ReplacePreviewQueue::ReplacePreviewQueue(BackgroundWorker& worker, Scheduler& main)
    : worker_(worker)
    , main_(main)
{
}

ReplacePreviewQueue::~ReplacePreviewQueue()
{
    // A job still running finds a generation no result can match.
    *generation_ = ~std::uint64_t(0);
}

void ReplacePreviewQueue::schedule(Artwork artwork, ReplaceRequest request, Receiver receive)
{
    const std::uint64_t mine = ++*generation_;
    // The jobs hold the counter weakly, so a failed lock tells them that the queue has gone.
    std::weak_ptr<std::uint64_t> weak = generation_;
    Scheduler* main = &main_;
    worker_.submit([artwork = std::move(artwork), request, receive = std::move(receive), mine, weak, main]() mutable {
        // Superseded before it started: nothing to do.
        if (const auto g = weak.lock(); !g) return;
        auto result = std::make_shared<ReplacePreview>(renderReplacePreview(std::move(artwork), request));
        main->post([result, receive = std::move(receive), mine, weak] {
            const auto g = weak.lock();
            if (!g || *g != mine) return;
            receive(*result);
        });
    });
}

} // namespace ferno
