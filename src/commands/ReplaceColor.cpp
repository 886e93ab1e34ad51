#include "commands/ReplaceColor.h"

#include "commands/SelectionEdits.h"
#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/DialogCards.h"
#include "editor/EditorSession.h"
#include "render/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ferno {

namespace {

// A cel named by its layer's and frame's ids, so undo never writes into
// another layer or frame that took the same position.
struct CelChange {
    Uuid layer;
    Uuid frame;
    std::optional<Trace> before; // none: the layer had no cel
    Trace after;
};

void putCels(EditorSession& session, const std::vector<CelChange>& changes,
    const std::vector<ReplacedTileset>& tilesets, bool undo)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    for (const ReplacedTileset& change : tilesets) {
        const Tileset& put = undo ? change.before : change.after;
        const auto t = std::ranges::find(art.tilesets, put.id, &Tileset::id);
        if (t == art.tilesets.end()) continue; // gone since
        *t = put;
        ++t->contentGeneration;
    }
    const int active = art.activeFrameIndex;
    for (const CelChange& change : changes) {
        const auto layer = art.layerIndex(change.layer);
        auto f
            = std::find_if(art.frames.begin(), art.frames.end(), [&](const Frame& x) { return x.id == change.frame; });
        if (!layer || f == art.frames.end()) continue; // gone since: leave the rest alone
        const std::optional<Trace>& cel = undo ? change.before : std::optional<Trace>(change.after);
        if (!cel) {
            f->traces.erase(change.layer);
            continue;
        }
        Trace restored = *cel;
        restored.image.markAllTilesDirty();
        restored.image.advanceGeneration();
        f->traces[change.layer] = std::move(restored);
        art.activeFrameIndex = int(f - art.frames.begin());
        art.propagateLinkedCel(change.layer);
        art.activeFrameIndex = active;
    }
    frame.write(std::move(art));
    frame.announce(aspect::drawing);
    if (!tilesets.empty()) frame.announce(aspect::tileset);
}

} // namespace

bool matchesWithin(PixelColor p, PixelColor from, std::int64_t tolerance)
{
    const auto near = [tolerance](std::uint8_t a, std::uint8_t b) { return std::abs(int(a) - int(b)) <= tolerance; };
    return near(p.r, from.r) && near(p.g, from.g) && near(p.b, from.b) && near(p.a, from.a);
}

std::vector<int> replaceTargetLayers(const Artwork& art, ReplaceColorLayerTarget target, int activeLayerIndex)
{
    std::vector<int> indices;
    const int count = int(art.layers.size());
    switch (target.kind) {
    case ReplaceColorLayerTarget::Kind::specific:
        indices.push_back(target.layerIndex);
        break;
    case ReplaceColorLayerTarget::Kind::activeLayer:
        indices.push_back(activeLayerIndex);
        break;
    case ReplaceColorLayerTarget::Kind::allVisible:
        for (int i = 0; i < count; ++i)
            if (art.layers[std::size_t(i)].isVisible && !art.layers[std::size_t(i)].isGroup) indices.push_back(i);
        break;
    }
    std::erase_if(indices, [count](int i) { return i < 0 || i >= count; });
    return indices;
}

namespace {

// The per-channel window of one replacement and the kernel over a run of
// pixels: four pixels at a time with SSE2 (x86-64 always has it), the rest
// one by one. A pixel matches when each byte lies in [lo, hi].
class ReplaceKernel {
public:
    ReplaceKernel(PixelColor from, PixelColor to, int t)
    {
        const std::uint8_t f[4] = {from.r, from.g, from.b, from.a};
        for (int c = 0; c < 4; ++c) {
            lo_[c] = std::uint8_t(std::max(0, f[c] - t));
            hi_[c] = std::uint8_t(std::min(255, f[c] + t));
        }
        out_[0] = to.r;
        out_[1] = to.g;
        out_[2] = to.b;
        out_[3] = to.a;
#if defined(__SSE2__)
        std::uint32_t lo = 0, hi = 0, out = 0;
        std::memcpy(&lo, lo_, 4);
        std::memcpy(&hi, hi_, 4);
        std::memcpy(&out, out_, 4);
        lo4_ = _mm_set1_epi32(int(lo));
        hi4_ = _mm_set1_epi32(int(hi));
        out4_ = _mm_set1_epi32(int(out));
#endif
    }

    bool matches(const std::uint8_t* p) const
    {
        return p[0] >= lo_[0] && p[0] <= hi_[0] && p[1] >= lo_[1] && p[1] <= hi_[1] && p[2] >= lo_[2] && p[2] <= hi_[2]
            && p[3] >= lo_[3] && p[3] <= hi_[3];
    }

    // The first matching pixel of the run, or -1. Reads only.
    int findFirst(const std::uint8_t* row, int n) const
    {
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= n; x += 4)
            if (const int m = mask4(load(row + std::size_t(x) * 4))) return x + __builtin_ctz(unsigned(m));
#endif
        for (; x < n; ++x)
            if (matches(row + std::size_t(x) * 4)) return x;
        return -1;
    }

    // Replaces every match of the run; returns their count and widens
    // [first, last] (run positions) over them.
    int replace(std::uint8_t* row, int n, int& first, int& last) const
    {
        int count = 0;
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= n; x += 4) {
            std::uint8_t* p = row + std::size_t(x) * 4;
            const __m128i v = load(p);
            const __m128i hit = hitLanes(v);
            const int m = _mm_movemask_ps(_mm_castsi128_ps(hit));
            if (!m) continue;
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(p), _mm_or_si128(_mm_andnot_si128(hit, v), _mm_and_si128(hit, out4_)));
            count += bitsSet[m];
            if (first < 0) first = x + __builtin_ctz(unsigned(m));
            last = x + 31 - __builtin_clz(unsigned(m));
        }
#endif
        for (; x < n; ++x) {
            std::uint8_t* p = row + std::size_t(x) * 4;
            if (!matches(p)) continue;
            std::copy(out_, out_ + 4, p);
            ++count;
            if (first < 0) first = x;
            last = x;
        }
        return count;
    }

private:
#if defined(__SSE2__)
    // Matches among four lanes, without relying on a popcount instruction.
    static constexpr int bitsSet[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    static __m128i load(const std::uint8_t* p)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    // All ones in the lanes (pixels) whose four bytes lie in the window.
    __m128i hitLanes(__m128i v) const
    {
        const __m128i outside = _mm_or_si128(_mm_subs_epu8(lo4_, v), _mm_subs_epu8(v, hi4_));
        return _mm_cmpeq_epi32(outside, _mm_setzero_si128());
    }
    int mask4(__m128i v) const
    {
        return _mm_movemask_ps(_mm_castsi128_ps(hitLanes(v)));
    }
    __m128i lo4_, hi4_, out4_;
#endif
    std::uint8_t lo_[4];
    std::uint8_t hi_[4];
    std::uint8_t out_[4];
};

} // namespace

std::int64_t replaceColorInImage(
    PixelBuffer& image, const PixelRect& region, PixelColor from, PixelColor to, std::int64_t tolerance)
{
    const int x0 = std::max(region.minX, 0), y0 = std::max(region.minY, 0);
    const int x1 = std::min(region.maxX, image.width() - 1), y1 = std::min(region.maxY, image.height() - 1);
    if (x1 < x0 || y1 < y0) return 0;
    // A tolerance of 255 or more accepts every byte; below 0 none.
    if (tolerance < 0) return 0;
    const ReplaceKernel kernel(from, to, int(std::min<std::int64_t>(tolerance, 255)));
    // Tile by tile over the tile mirror (what the canvas draws): a tile
    // without a match keeps sharing its bytes, a tile with one becomes a
    // fresh copy with the matches replaced. The flat bytes are left to be
    // rebuilt from the tiles when something reads them, so a picture only
    // drawn (the live preview) never pays for them.
    constexpr int side = PixelTile::size;
    const std::size_t across = std::size_t(image.tilesAcross());
    const std::vector<PixelTile>& tiles = image.tiles();
    const int firstBand = y0 / side, bands = y1 / side - firstBand + 1;
    // Bands of tile rows run on several cores: each writes only its own
    // tiles and sums under the lock at its end.
    std::vector<PixelTile> fresh(tiles.size());
    std::vector<char> took(tiles.size(), 0);
    std::mutex sums;
    std::int64_t count = 0;
    PixelRect changed, changedTiles;
    const std::function<void(int, int)> work = [&](int begin, int end) {
        std::int64_t bandCount = 0;
        PixelRect bandChanged, bandTiles;
        for (int ty = firstBand + begin; ty < firstBand + end; ++ty) {
            const int rowFrom = std::max(y0, ty * side), rowTo = std::min(y1, ty * side + side - 1);
            for (int tx = x0 / side; tx <= x1 / side; ++tx) {
                const std::size_t index = std::size_t(ty) * across + std::size_t(tx);
                if (index >= tiles.size()) continue;
                const int colFrom = std::max(x0, tx * side), colTo = std::min(x1, tx * side + side - 1);
                const int n = colTo - colFrom + 1;
                const std::size_t colOffset = std::size_t(colFrom - tx * side) * 4;
                // An empty tile reads as transparent black.
                const PixelTile& tile = tiles[index];
                const std::uint8_t* source = tile.hasPixels() ? tile.data() : PixelTile::emptyPixels().data();
                int firstRow = -1;
                for (int y = rowFrom; y <= rowTo && firstRow < 0; ++y)
                    if (kernel.findFirst(source + tile.offsetOf(0, y - ty * side) + colOffset, n) >= 0) firstRow = y;
                if (firstRow < 0) continue;
                // The copy has the tile's shape, or for an empty one the part of the picture at its place.
                PixelTile copy = tile.hasPixels() ? PixelTile::forOverwrite(tile.rows(), tile.cols())
                                                  : PixelTile::forOverwrite(PixelBuffer::tileRowsIn(image.height(), ty),
                                                      PixelBuffer::tileColsIn(image.width(), tx));
                std::uint8_t* bytes = copy.mutableData();
                if (tile.hasPixels())
                    std::memcpy(bytes, source, copy.byteSize());
                else
                    std::memset(bytes, 0, copy.byteSize());
                for (int y = firstRow; y <= rowTo; ++y) {
                    int first = -1, last = -1;
                    const int hits
                        = kernel.replace(bytes + copy.offsetOf(0, y - ty * side) + colOffset, n, first, last);
                    if (hits == 0) continue;
                    bandCount += hits;
                    bandChanged.unite(PixelRect {colFrom + first, y, colFrom + last, y});
                }
                fresh[index] = std::move(copy);
                took[index] = 1;
                bandTiles.unite(PixelRect {tx * side, ty * side, tx * side + side - 1, ty * side + side - 1});
            }
        }
        const std::lock_guard lock(sums);
        count += bandCount;
        changed.unite(bandChanged);
        changedTiles.unite(bandTiles);
    };
    parallelRows(bands, 1, work);
    if (count == 0) return 0;
    std::vector<PixelTile> result = tiles;
    for (std::size_t i = 0; i < result.size(); ++i)
        if (took[i]) result[i] = std::move(fresh[i]);
    image.adoptTiles(PixelBuffer::fromTiles(image.width(), image.height(), std::move(result)), changedTiles);
    image.markAllTilesDirty();
    image.includeInDirtyRect(changed);
    image.advanceGeneration();
    return count;
}

ShownTiles shownTiles(const Artwork& art, int layerIndex)
{
    ShownTiles shown;
    if (layerIndex < 0 || std::size_t(layerIndex) >= art.layers.size()) return shown;
    if (art.activeFrameIndex < 0 || std::size_t(art.activeFrameIndex) >= art.frames.size()) return shown;
    const ArtworkLayer& layer = art.layers[std::size_t(layerIndex)];
    const Trace* cel = art.frames[std::size_t(art.activeFrameIndex)].trace(layer.id);
    if (!layer.isTilemap || !cel || !cel->tilemapGrid || !cel->tilesetID) return shown;
    const auto t = std::ranges::find(art.tilesets, *cel->tilesetID, &Tileset::id);
    if (t == art.tilesets.end()) return shown;
    shown.tileset = &*t;
    for (const std::uint32_t value : *cel->tilemapGrid) {
        const std::int64_t tile = tilemapCell::tileIndex(value);
        if (tile > 0 && tile < t->tileCount()) ++shown.uses[tile];
    }
    return shown;
}

namespace {

// Replaces in the tiles the target tilemap layers show, each tile once
// however many layers or cells show it; the count is of the pixels the
// cells show.
std::int64_t replaceInShownTiles(Artwork& art, const std::vector<int>& layers, PixelColor from, PixelColor to,
    std::int64_t tolerance, std::vector<ReplacedTileset>* changed)
{
    std::map<Uuid, std::map<std::int64_t, std::int64_t>> uses; // tileset, tile, cells
    for (const int index : layers) {
        const ShownTiles shown = shownTiles(art, index);
        if (!shown.tileset) continue;
        for (const auto& [tile, count] : shown.uses) uses[shown.tileset->id][tile] += count;
    }
    std::int64_t total = 0;
    for (const auto& [id, tiles] : uses) {
        Tileset& tileset = *std::ranges::find(art.tilesets, id, &Tileset::id);
        const Tileset before = tileset;
        bool any = false;
        for (const auto& [tile, cells] : tiles) {
            PixelBuffer& image = tileset.tiles[std::size_t(tile)];
            const PixelRect whole {0, 0, image.width() - 1, image.height() - 1};
            const std::int64_t count = replaceColorInImage(image, whole, from, to, tolerance);
            total += count * cells;
            any = any || count > 0;
        }
        if (!any) continue;
        // Replaced tiles may now equal others: found again by their new bytes.
        tileset.rebuildHashIndex();
        ++tileset.contentGeneration;
        if (changed) changed->push_back({before, tileset});
    }
    return total;
}

} // namespace

std::int64_t replaceColorInArtwork(Artwork& art, PixelColor from, PixelColor to, std::int64_t tolerance,
    ReplaceColorLayerTarget target, int activeLayerIndex, std::vector<ReplacedCel>* replaced,
    std::vector<ReplacedTileset>* tilesets)
{
    if (art.activeFrameIndex < 0 || std::size_t(art.activeFrameIndex) >= art.frames.size()) return 0;
    std::int64_t total = 0;
    std::vector<int> tilemaps;
    for (int index : replaceTargetLayers(art, target, activeLayerIndex)) {
        if (isLockedForEdits(art, index)) continue;
        // A tilemap layer shows its tiles, not its cel's own pixels.
        if (shownTiles(art, index).tileset) {
            tilemaps.push_back(index);
            continue;
        }
        const ArtworkLayer& layer = art.layers[std::size_t(index)];
        const Uuid layerId = layer.id;
        std::optional<Trace> before = art.activeCelIfExists(layerId);
        // Where the layer has no cel every position reads transparent: a
        // cel is made only when that matches.
        if (!before && !matchesWithin(PixelColor {}, from, tolerance)) continue;
        Trace cel = before ? *before : art.activeCel(layerId);
        int px = int(std::trunc(cel.position.x)), py = int(std::trunc(cel.position.y));
        // Positions of the layer that the cel does not reach read
        // transparent: when that matches, the cel grows over them first.
        const bool coversLayer
            = px <= 0 && py <= 0 && px + cel.image.width() >= layer.width && py + cel.image.height() >= layer.height;
        if (!coversLayer && matchesWithin(PixelColor {}, from, tolerance)) {
            const int minX = std::min(px, 0), minY = std::min(py, 0);
            const int maxX = std::max(px + cel.image.width(), layer.width);
            const int maxY = std::max(py + cel.image.height(), layer.height);
            if (PixelBuffer::isAcceptableSize(maxX - minX, maxY - minY)) {
                cel.image
                    = cel.image.placedOnCanvas(maxX - minX, maxY - minY, Point {double(px - minX), double(py - minY)});
                cel.position = Point {double(minX), double(minY)};
                px = minX;
                py = minY;
            }
        }
        // The layer's area in canvas pixels, moved into the cel's image.
        const PixelRect region {-px, -py, layer.width - 1 - px, layer.height - 1 - py};
        const std::int64_t count = replaceColorInImage(cel.image, region, from, to, tolerance);
        if (count == 0) {
            if (!before) art.frames[std::size_t(art.activeFrameIndex)].traces.erase(layerId);
            continue;
        }
        total += count;
        art.setActiveCel(cel, layerId);
        if (replaced) replaced->push_back({layerId, std::move(before), std::move(cel)});
    }
    return total + replaceInShownTiles(art, tilemaps, from, to, tolerance, tilesets);
}

bool replaceColor(
    EditorSession& session, PixelColor from, PixelColor to, std::int64_t tolerance, ReplaceColorLayerTarget target)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (art.activeFrameIndex < 0 || std::size_t(art.activeFrameIndex) >= art.frames.size()) return false;
    const Uuid frameId = art.frames[std::size_t(art.activeFrameIndex)].id;
    std::vector<ReplacedCel> replaced;
    std::vector<ReplacedTileset> tilesets;
    replaceColorInArtwork(art, from, to, tolerance, target, frame.activeLayerIndex(), &replaced, &tilesets);
    if (replaced.empty() && tilesets.empty()) return false;
    std::vector<CelChange> changes;
    for (ReplacedCel& r : replaced) changes.push_back({r.layer, frameId, std::move(r.before), std::move(r.after)});
    frame.write(std::move(art));
    frame.announce(aspect::drawing);
    if (!tilesets.empty()) frame.announce(aspect::tileset);
    frame.record(
        {"Replace Color", "arrow.left.arrow.right", HistoryActionCategory::general},
        [changes, tilesets](EditorSession& s) { putCels(s, changes, tilesets, true); },
        [changes, tilesets](EditorSession& s) { putCels(s, changes, tilesets, false); });
    return true;
}

void confirmReplaceColor(EditorSession& session)
{
    const DialogState& d = session.dialogs();
    replaceColor(session, d.replaceFromColor(), d.replaceToColor(), d.replaceTolerance(), d.replaceLayerTarget());
    dismissCard(DialogCard::replaceColor, session.dialogs());
}

} // namespace ferno
