#include "commands/ReplaceColor.h"

#include "commands/SelectionEdits.h"
#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/DialogCards.h"
#include "editor/EditorSession.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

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

void putCels(EditorSession& session, const std::vector<CelChange>& changes, bool undo)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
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

std::int64_t replaceColorInImage(
    PixelBuffer& image, const PixelRect& region, PixelColor from, PixelColor to, std::int64_t tolerance)
{
    const int x0 = std::max(region.minX, 0), y0 = std::max(region.minY, 0);
    const int x1 = std::min(region.maxX, image.width() - 1), y1 = std::min(region.maxY, image.height() - 1);
    if (x1 < x0 || y1 < y0) return 0;
    // A tolerance of 255 or more accepts every byte; below 0 none.
    if (tolerance < 0) return 0;
    const int t = int(std::min<std::int64_t>(tolerance, 255));
    const std::uint8_t lo[4] = {std::uint8_t(std::max(0, from.r - t)), std::uint8_t(std::max(0, from.g - t)),
        std::uint8_t(std::max(0, from.b - t)), std::uint8_t(std::max(0, from.a - t))};
    const std::uint8_t hi[4] = {std::uint8_t(std::min(255, from.r + t)), std::uint8_t(std::min(255, from.g + t)),
        std::uint8_t(std::min(255, from.b + t)), std::uint8_t(std::min(255, from.a + t))};
    const auto matches = [&](const std::uint8_t* p) {
        return p[0] >= lo[0] && p[0] <= hi[0] && p[1] >= lo[1] && p[1] <= hi[1] && p[2] >= lo[2] && p[2] <= hi[2]
            && p[3] >= lo[3] && p[3] <= hi[3];
    };
    const std::size_t stride = std::size_t(image.width()) * 4;
    // Find the first match on the shared bytes: no match, no copy.
    std::optional<std::pair<int, int>> first;
    {
        const std::uint8_t* base = image.pixels().data();
        for (int y = y0; y <= y1 && !first; ++y) {
            const std::uint8_t* row = base + std::size_t(y) * stride;
            for (int x = x0; x <= x1; ++x)
                if (matches(row + std::size_t(x) * 4)) {
                    first = {x, y};
                    break;
                }
        }
    }
    if (!first) return 0;
    std::uint8_t* base = image.mutablePixels().data();
    const std::uint8_t out[4] = {to.r, to.g, to.b, to.a};
    std::int64_t count = 0;
    PixelRect changed;
    for (int y = first->second; y <= y1; ++y) {
        std::uint8_t* row = base + std::size_t(y) * stride;
        int rowMin = -1, rowMax = -1;
        for (int x = (y == first->second ? first->first : x0); x <= x1; ++x) {
            std::uint8_t* p = row + std::size_t(x) * 4;
            if (!matches(p)) continue;
            std::copy(out, out + 4, p);
            if (rowMin < 0) rowMin = x;
            rowMax = x;
            ++count;
        }
        if (rowMin >= 0) changed.unite(PixelRect {rowMin, y, rowMax, y});
    }
    image.syncTilesFromPixels(changed);
    image.includeInDirtyRect(changed);
    image.advanceGeneration();
    return count;
}

std::int64_t replaceColorInArtwork(Artwork& art, PixelColor from, PixelColor to, std::int64_t tolerance,
    ReplaceColorLayerTarget target, int activeLayerIndex, std::vector<ReplacedCel>* replaced)
{
    if (art.activeFrameIndex < 0 || std::size_t(art.activeFrameIndex) >= art.frames.size()) return 0;
    std::int64_t total = 0;
    for (int index : replaceTargetLayers(art, target, activeLayerIndex)) {
        if (isLockedForEdits(art, index)) continue;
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
    return total;
}

bool replaceColor(
    EditorSession& session, PixelColor from, PixelColor to, std::int64_t tolerance, ReplaceColorLayerTarget target)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (art.activeFrameIndex < 0 || std::size_t(art.activeFrameIndex) >= art.frames.size()) return false;
    const Uuid frameId = art.frames[std::size_t(art.activeFrameIndex)].id;
    std::vector<ReplacedCel> replaced;
    replaceColorInArtwork(art, from, to, tolerance, target, frame.activeLayerIndex(), &replaced);
    if (replaced.empty()) return false;
    std::vector<CelChange> changes;
    for (ReplacedCel& r : replaced) changes.push_back({r.layer, frameId, std::move(r.before), std::move(r.after)});
    frame.write(std::move(art));
    frame.announce(aspect::drawing);
    frame.record(
        {"Replace Color", "arrow.left.arrow.right", HistoryActionCategory::general},
        [changes](EditorSession& s) { putCels(s, changes, true); },
        [changes](EditorSession& s) { putCels(s, changes, false); });
    return true;
}

void confirmReplaceColor(EditorSession& session)
{
    const DialogState& d = session.dialogs();
    replaceColor(session, d.replaceFromColor(), d.replaceToColor(), d.replaceTolerance(), d.replaceLayerTarget());
    dismissCard(DialogCard::replaceColor, session.dialogs());
}

} // namespace ferno
