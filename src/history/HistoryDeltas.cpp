// Capture of pixel undo data and the write-back of every kind of delta.
#include "history/HistoryManager.h"
#include "model/CelLinks.h"
#include "model/IndexedPixelTransforms.h"
#include "model/PaletteIndexPlanes.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace ferno {

namespace {

bool inRange(std::int64_t index, std::size_t count)
{
    return index >= 0 && static_cast<std::uint64_t>(index) < count;
}

// The cel of a layer in a frame, or null.
Trace* celAt(Artwork& artwork, std::int64_t layerIndex, std::int64_t frameIndex)
{
    if (!inRange(layerIndex, artwork.layers.size()) || !inRange(frameIndex, artwork.frames.size())) return nullptr;
    return artwork.frames[static_cast<std::size_t>(frameIndex)].trace(
        artwork.layers[static_cast<std::size_t>(layerIndex)].id);
}

// Whether a cel of any frame has this id.
bool artworkHoldsCel(const Artwork& artwork, const Uuid& id)
{
    for (const Frame& frame : artwork.frames)
        for (const auto& [layer, cel] : frame.traces)
            if (cel.id == id) return true;
    return false;
}

// The image's pixels under the rectangle; what lies outside the image is zero.
std::vector<std::uint8_t> copyRect(
    const PixelBuffer& image, std::int64_t bx, std::int64_t by, std::int64_t bw, std::int64_t bh)
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(bw * bh * 4), 0);
    const std::int64_t w = image.width();
    const std::int64_t h = image.height();
    // Columns are clipped once for all rows. With bx = -2 and bw = 5 on an image 10 wide, x0 is 0
    // and x1 is 3, so three pixels land in output columns 2 to 4 and the first two stay zero.
    const std::int64_t x0 = std::max<std::int64_t>(bx, 0);
    const std::int64_t x1 = std::min<std::int64_t>(bx + bw, w);
    // A rectangle wholly beside the image ends here; the copy length below would otherwise be
    // negative before its cast to an unsigned size.
    if (x1 <= x0) return out;
    const auto src = image.pixels();
    for (std::int64_t r = 0; r < bh; ++r) {
        const std::int64_t y = by + r;
        if (y < 0 || y >= h) continue;
        std::memcpy(out.data() + (r * bw + (x0 - bx)) * 4, src.data() + (y * w + x0) * 4,
            static_cast<std::size_t>((x1 - x0) * 4));
    }
    return out;
}

void putColor(std::vector<std::uint8_t>& bytes, std::size_t offset, const PixelColor& c)
{
    bytes[offset] = c.r;
    bytes[offset + 1] = c.g;
    bytes[offset + 2] = c.b;
    bytes[offset + 3] = c.a;
}

// Tiles of the records, each with its records in list order. Columns and rows
// truncate toward zero, as the tile grid of the image does for x >= 0.
std::map<std::pair<std::int64_t, std::int64_t>, std::vector<const ChangedPixel*>> groupByTile(
    const std::vector<ChangedPixel>& records)
{
    // The map sorts by row and then column, so tiles come out in a fixed order whatever way the
    // stroke ran. It holds pointers into the records, which must outlive it.
    std::map<std::pair<std::int64_t, std::int64_t>, std::vector<const ChangedPixel*>> tiles;
    for (const auto& r : records)
        tiles[{std::int64_t(r.y) / HistoryManager::captureTileSize,
                  std::int64_t(r.x) / HistoryManager::captureTileSize}]
            .push_back(&r);
    return tiles;
}

// shapes: keep tiles left of or above the image (they write nothing back).
HistoryPayload::TiledDeltas captureTiles(const std::vector<ChangedPixel>& records, std::int64_t layerIndex,
    const PixelBuffer& image, std::int64_t frameIndex, bool forShape)
{
    constexpr int T = HistoryManager::captureTileSize;
    HistoryPayload::TiledDeltas out;
    const std::int64_t width = image.width();
    const std::int64_t height = image.height();
    const std::int64_t across = PixelBuffer::tilesAcross(image.width());
    const std::int64_t down = PixelBuffer::tilesDown(image.height());
    for (const auto& [tile, list] : groupByTile(records)) {
        const auto [row, column] = tile;
        // A shape drops tiles that start past the right or bottom edge and keeps those at negative
        // positions. A stroke keeps just the tiles of the image's own grid.
        if (forShape) {
            if (column * T >= width || row * T >= height) continue;
        } else if (column < 0 || row < 0 || column >= across || row >= down) {
            continue;
        }
        const std::int64_t x0 = column * T;
        const std::int64_t y0 = row * T;
        // Tiles at the right and bottom edges are cut to the image: at a width of T + 10 the
        // second column is 10 wide. A tile at a negative position keeps its full side, and
        // copyRect fills it with zeros.
        const std::int64_t tw = std::min<std::int64_t>(T, width - x0);
        const std::int64_t th = std::min<std::int64_t>(T, height - y0);
        if (tw <= 0 || th <= 0) continue;
        // The image already holds the finished change, so its pixels are the redo side. The undo
        // side starts as the same bytes and differs only where a record puts an old colour back.
        auto redo = copyRect(image, x0, y0, tw, th);
        auto undo = redo;
        // Backwards, so a pixel named twice gets its colour from before the
        // whole stroke, not from between its two visits.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const ChangedPixel* r = *it;
            const std::int64_t dx = r->x - x0;
            const std::int64_t dy = r->y - y0;
            // Truncation puts x = -5 into column 0 together with the pixels from 0 on, so a record
            // of this tile can still lie outside its rectangle.
            if (dx < 0 || dx >= tw || dy < 0 || dy >= th) continue;
            putColor(undo, static_cast<std::size_t>((dy * tw + dx) * 4), r->oldColor);
        }
        // Both lists grow together, so the same position in each names the same tile.
        out.undo.push_back({x0, y0, tw, th, std::move(undo), layerIndex, frameIndex});
        out.redo.push_back({x0, y0, tw, th, std::move(redo), layerIndex, frameIndex});
    }
    return out;
}

// The layer's active cel (made when missing) at a new position, propagated.
void placeActiveCel(Artwork& artwork, int layerIndex, double x, double y)
{
    // The layer index must be in range; callers check it first. The cel is edited as a copy and
    // has to be stored back to take effect.
    const Uuid layerId = artwork.layers[static_cast<std::size_t>(layerIndex)].id;
    Trace cel = artwork.activeCel(layerId);
    cel.position = Point {x, y};
    artwork.setActiveCel(std::move(cel), layerId);
}

// The written cel's picture goes to the cels that show it with it, as the
// edit that recorded the delta reached them: undo and redo put back every
// one of them, not the one frame alone.
void propagateWrittenCel(Artwork& artwork, std::int64_t layerIndex, std::int64_t frameIndex)
{
    if (!inRange(layerIndex, artwork.layers.size())) return;
    propagateCelOfFrame(artwork, artwork.layers[static_cast<std::size_t>(layerIndex)].id, static_cast<int>(frameIndex));
}

bool checkHolds(const HistoryManager::PositionCheck* check, const Artwork& artwork, std::int64_t layerIndex,
    std::optional<std::int64_t> frameIndex)
{
    // A missing check sets no condition and counts as holding.
    return !check || check->holds(artwork, layerIndex, frameIndex);
}

} // namespace

// Remembers which layer and frame stood at the given positions. A position out of range leaves its
// id unset, and holds then does not test that part.
HistoryManager::PositionCheck HistoryManager::PositionCheck::capture(
    const Artwork& artwork, std::int64_t layerIndex, std::optional<std::int64_t> frameIndex)
{
    PositionCheck check;
    if (inRange(layerIndex, artwork.layers.size()))
        check.layerId = artwork.layers[static_cast<std::size_t>(layerIndex)].id;
    if (frameIndex && inRange(*frameIndex, artwork.frames.size()))
        check.frameId = artwork.frames[static_cast<std::size_t>(*frameIndex)].id;
    return check;
}

// Tells whether the remembered layer and frame are still at their positions. If a layer was
// inserted below, the index now finds another id and the answer is no, so a delta is not written
// into the wrong layer.
bool HistoryManager::PositionCheck::holds(
    const Artwork& artwork, std::int64_t layerIndex, std::optional<std::int64_t> frameIndex) const
{
    if (layerId
        && (!inRange(layerIndex, artwork.layers.size())
            || artwork.layers[static_cast<std::size_t>(layerIndex)].id != *layerId))
        return false;
    // The frame is tested only when the caller names one. Edits that go to the active frame pass
    // none and are judged by the layer alone.
    if (frameId && frameIndex
        && (!inRange(*frameIndex, artwork.frames.size())
            || artwork.frames[static_cast<std::size_t>(*frameIndex)].id != *frameId))
        return false;
    return true;
}

// Keeps both positions even when they are out of range, but without an id for them, and holds then
// refuses the target.
HistoryManager::CelTarget HistoryManager::CelTarget::capture(
    const Artwork& artwork, std::int64_t layerIndex, std::int64_t frameIndex)
{
    CelTarget target;
    target.layerIndex = layerIndex;
    target.frameIndex = frameIndex;
    if (inRange(layerIndex, artwork.layers.size()))
        target.layerId = artwork.layers[static_cast<std::size_t>(layerIndex)].id;
    if (inRange(frameIndex, artwork.frames.size()))
        target.frameId = artwork.frames[static_cast<std::size_t>(frameIndex)].id;
    return target;
}

HistoryManager::CelTarget HistoryManager::CelTarget::active(const Artwork& artwork, std::int64_t layerIndex)
{
    return capture(artwork, layerIndex, artwork.activeFrameIndex);
}

// Stricter than PositionCheck: an id that was never found counts as a failure here, not as a
// condition left out.
bool HistoryManager::CelTarget::holds(const Artwork& artwork) const
{
    return layerId && frameId && inRange(layerIndex, artwork.layers.size())
        && inRange(frameIndex, artwork.frames.size())
        && artwork.layers[static_cast<std::size_t>(layerIndex)].id == *layerId
        && artwork.frames[static_cast<std::size_t>(frameIndex)].id == *frameId;
}

namespace {

// The smallest box around a list of records, and whether the records fill too little of it to
// store it whole.
struct ChangeBounds {
    std::int64_t minX = 0;
    std::int64_t minY = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool sparse = false;
};

// The records must not be empty.
ChangeBounds changeBounds(const std::vector<ChangedPixel>& changedPixels)
{
    std::int64_t minX = changedPixels.front().x, maxX = minX;
    std::int64_t minY = changedPixels.front().y, maxY = minY;
    for (const auto& r : changedPixels) {
        minX = std::min<std::int64_t>(minX, r.x);
        maxX = std::max<std::int64_t>(maxX, r.x);
        minY = std::min<std::int64_t>(minY, r.y);
        maxY = std::max<std::int64_t>(maxY, r.y);
    }
    // Both ends belong to the box: x from 3 to 7 is 5 wide.
    const std::int64_t w = maxX - minX + 1;
    const std::int64_t h = maxY - minY + 1;
    // Sides reach 2^32, so the area may not fit; such a box is sparse anyway.
    std::int64_t area = 0;
    const bool huge = __builtin_mul_overflow(w, h, &area);
    // Counts records, not distinct pixels, so a pixel named twice raises the density. A change is
    // sparse only when its box is both thinly filled and large; a thin line in a small box stays
    // one rectangle.
    const double density = huge ? 0.0 : static_cast<double>(changedPixels.size()) / static_cast<double>(area);
    return {minX, minY, w, h, huge || (density < HistoryManager::sparseDensity && area > HistoryManager::sparseArea)};
}

} // namespace

bool HistoryManager::isSparseChange(const std::vector<ChangedPixel>& changedPixels)
{
    // The emptiness test must come first, as changeBounds reads the first record.
    return !changedPixels.empty() && changeBounds(changedPixels).sparse;
}

// Turns a finished stroke into undo and redo pixels, as tiles for a sparse change and as one
// rectangle otherwise. The image must already show the stroke, since the redo side is copied from
// it. An empty list gives no payload.
std::optional<HistoryManager::PreparedStrokePayload> HistoryManager::prepareStrokePayload(
    const std::vector<ChangedPixel>& changedPixels, std::int64_t layerIndex, const PixelBuffer& image,
    std::int64_t frameIndex)
{
    if (changedPixels.empty()) return std::nullopt;
    const ChangeBounds bounds = changeBounds(changedPixels);
    const std::int64_t minX = bounds.minX;
    const std::int64_t minY = bounds.minY;
    const std::int64_t w = bounds.width;
    const std::int64_t h = bounds.height;

    PreparedStrokePayload prepared;
    prepared.layerIndex = layerIndex;
    prepared.frameIndex = frameIndex;
    // Tiles without a changed pixel are left out, so two dots far apart do not cost the whole area
    // between them.
    if (bounds.sparse) {
        auto tiles = captureTiles(changedPixels, layerIndex, image, frameIndex, false);
        prepared.kind = PreparedStrokePayload::Tiled {std::move(tiles.undo), std::move(tiles.redo)};
        return prepared;
    }
    // The box may reach past the image; those pixels are zero here, and writeDelta clips them away
    // again.
    auto redo = copyRect(image, minX, minY, w, h);
    auto undo = redo;
    // Backwards, so the earliest record is written last and wins. For a pixel that went red to
    // blue and then blue to green, the walk writes blue and then red, and undo gives red.
    for (auto it = changedPixels.rbegin(); it != changedPixels.rend(); ++it) {
        const ChangedPixel& r = *it;
        // Offset within the box: with minX = 3 and w = 5, the pixel at x = 4 in the second row
        // starts at byte (1 * 5 + 1) * 4 = 24.
        putColor(undo, static_cast<std::size_t>(((r.y - minY) * w + (r.x - minX)) * 4), r.oldColor);
    }
    prepared.kind = PreparedStrokePayload::BBox {
        {minX, minY, w, h, std::move(undo), layerIndex, frameIndex},
        {minX, minY, w, h, std::move(redo), layerIndex, frameIndex},
    };
    return prepared;
}

HistoryPayload::TiledDeltas HistoryManager::captureShapeTiles(const std::vector<ChangedPixel>& changedPixels,
    std::int64_t layerIndex, const PixelBuffer& image, std::int64_t frameIndex)
{
    return captureTiles(changedPixels, layerIndex, image, frameIndex, true);
}

// Copies the part of a delta that lies inside the image. False means the byte count did not match
// and the image is untouched; true is also returned when no pixel fell inside, so it does not
// prove that one changed.
bool HistoryManager::writeDelta(PixelBuffer& image, const BoundingBoxDelta& delta)
{
    if (!delta.hasConsistentPixelCount()) return false;
    const std::int64_t W = image.width();
    const std::int64_t H = image.height();
    const std::int64_t bx = delta.boundsX, by = delta.boundsY, bw = delta.boundsWidth, bh = delta.boundsHeight;
    std::int64_t right = 0, bottom = 0;
    // A far edge that does not fit in 64 bits is handled like an empty rectangle: no pixel is
    // copied, but the generation still advances.
    if (bw == 0 || bh == 0 || __builtin_add_overflow(bx, bw, &right) || __builtin_add_overflow(by, bh, &bottom)) {
        image.advanceGeneration(); // nothing inside the image
        return true;
    }
    // x1 is exclusive and maxY inclusive. With by = -1 and bh = 3, rows 0 and 1 are written, and r
    // starts at 1, which skips the delta row above the image.
    const std::int64_t x0 = std::max<std::int64_t>(bx, 0);
    const std::int64_t x1 = std::min<std::int64_t>(right, W);
    const std::int64_t minY = std::max<std::int64_t>(by, 0);
    const std::int64_t maxY = std::min<std::int64_t>(bottom - 1, H - 1);
    if (x1 > x0 && maxY >= minY) {
        auto dst = image.mutablePixels();
        const std::int64_t n = (x1 - x0) * 4;
        for (std::int64_t y = minY; y <= maxY; ++y) {
            const std::int64_t r = y - by;
            const std::int64_t from = (r * bw + (x0 - bx)) * 4;
            const std::int64_t to = (y * W + x0) * 4;
            // Skips a row that would run past the end of either buffer, so the copy below stays
            // within both.
            if (from + n > static_cast<std::int64_t>(delta.pixels.size())
                || to + n > static_cast<std::int64_t>(dst.size()))
                continue;
            std::memcpy(dst.data() + to, delta.pixels.data() + from, static_cast<std::size_t>(n));
        }
        // The copy went to the flat pixels, so the image's tiles must be brought up to date for
        // the same area. The corners are inclusive, hence x1 - 1.
        image.syncTilesFromPixels(
            static_cast<int>(x0), static_cast<int>(minY), static_cast<int>(x1 - 1), static_cast<int>(maxY));
    }
    image.advanceGeneration();
    return true;
}

void HistoryManager::applyBoundingBoxDelta(const BoundingBoxDelta& delta, Artwork& artwork)
{
    // A frame without a cel on this layer gives null, and the delta is then dropped; no cel is
    // made for it.
    Trace* cel = celAt(artwork, delta.layerIndex, delta.frameIndex);
    if (cel && writeDelta(cel->image, delta)) propagateWrittenCel(artwork, delta.layerIndex, delta.frameIndex);
}

void HistoryManager::applyBoundingBoxDelta(const GetArtwork& getArtwork, const BoundingBoxDelta& delta,
    const UpdateArtwork& updateArtwork, const PositionCheck* check)
{
    // Works on a copy of the document. The early returns come before updateArtwork, so a refused
    // delta leaves the document as it was and triggers no update.
    Artwork artwork = getArtwork();
    if (!inRange(delta.layerIndex, artwork.layers.size()) || !inRange(delta.frameIndex, artwork.frames.size())) return;
    if (!checkHolds(check, artwork, delta.layerIndex, delta.frameIndex)) return;
    applyBoundingBoxDelta(delta, artwork);
    updateArtwork(std::move(artwork));
}

void HistoryManager::applyStrokeTiles(const GetArtwork& getArtwork, std::int64_t layerIndex, std::int64_t frameIndex,
    const std::vector<BoundingBoxDelta>& deltas, const UpdateArtwork& updateArtwork, const PositionCheck* check)
{
    Artwork artwork = getArtwork();
    if (!inRange(layerIndex, artwork.layers.size()) || !inRange(frameIndex, artwork.frames.size())) return;
    if (!checkHolds(check, artwork, layerIndex, frameIndex)) return;
    // The call stands before "|| wrote" on purpose: the other way round, the first successful tile
    // would stop the later ones from being written. The cel comes from the method's own indexes,
    // not from those inside each delta.
    bool wrote = false;
    for (const auto& delta : deltas)
        if (Trace* cel = celAt(artwork, layerIndex, frameIndex)) wrote = writeDelta(cel->image, delta) || wrote;
    // Linked cels are served once after the last tile, not once per tile.
    if (wrote) propagateWrittenCel(artwork, layerIndex, frameIndex);
    updateArtwork(std::move(artwork));
}

void HistoryManager::applyTiledDeltas(const GetArtwork& getArtwork, const std::vector<BoundingBoxDelta>& deltas,
    const UpdateArtwork& updateArtwork, const std::vector<PositionCheck>* checks)
{
    Artwork artwork = getArtwork();
    for (std::size_t i = 0; i < deltas.size(); ++i) {
        const BoundingBoxDelta& delta = deltas[i];
        // Checks pair with deltas by position; deltas past the end of a shorter list are written
        // without one.
        const PositionCheck* check = checks && i < checks->size() ? &(*checks)[i] : nullptr;
        // Each delta is judged alone, so one that no longer fits is skipped while the rest are
        // still written. The artwork is handed over in either case.
        if (!checkHolds(check, artwork, delta.layerIndex, delta.frameIndex)) continue;
        applyBoundingBoxDelta(delta, artwork);
    }
    updateArtwork(std::move(artwork));
}

void HistoryManager::applyFullBuffer(const GetArtwork& getArtwork, std::int64_t layerIndex,
    const std::vector<std::uint8_t>& pixels, const UpdateArtwork& updateArtwork, const PositionCheck* check)
{
    Artwork artwork = getArtwork();
    if (!inRange(layerIndex, artwork.layers.size())) return;
    // The content goes to whichever frame is active now, so there is no recorded frame to test.
    if (!checkHolds(check, artwork, layerIndex, std::nullopt)) return;
    artwork.replaceActiveCelPixels(static_cast<int>(layerIndex), pixels);
    updateArtwork(std::move(artwork));
}

void HistoryManager::applySelection(
    const GetArtwork& getArtwork, const std::optional<Selection>& selection, const UpdateArtwork& updateArtwork)
{
    Artwork artwork = getArtwork();
    artwork.selection = selection;
    updateArtwork(std::move(artwork));
}

void HistoryManager::recordDeselect(Selection old, GetArtwork getArtwork, UpdateArtwork updateArtwork)
{
    auto get = std::move(getArtwork);
    auto update = std::move(updateArtwork);
    // The payload takes its copy of the old selection before the undo action below moves it away;
    // swapping the two would store a moved-from value.
    HistoryPayload payload(HistoryPayload::SelectionChange {old, std::nullopt});
    record(
        "Deselect", "rectangle.dashed", HistoryActionCategory::selection, std::nullopt, std::move(payload),
        [get, update, old = std::move(old)] { applySelection(get, old, update); },
        [get, update] { applySelection(get, std::nullopt, update); });
}

void HistoryManager::applyOffset(const GetArtwork& getArtwork, std::int64_t layerIndex,
    const UpdateArtwork& updateArtwork, double x, double y, const PositionCheck* check)
{
    Artwork artwork = getArtwork();
    if (!inRange(layerIndex, artwork.layers.size())) return;
    if (!checkHolds(check, artwork, layerIndex, std::nullopt)) return;
    placeActiveCel(artwork, static_cast<int>(layerIndex), x, y);
    updateArtwork(std::move(artwork));
}

// Runs an edit that works on the active frame against the target's frame instead, by switching the
// active index for the call and putting it back afterwards. False means the target no longer holds
// and the edit did not run.
bool HistoryManager::editTargetCel(
    Artwork& artwork, const CelTarget& target, const std::function<void(Artwork&, int)>& edit)
{
    if (!target.holds(artwork)) return false;
    const int active = artwork.activeFrameIndex;
    artwork.activeFrameIndex = static_cast<int>(target.frameIndex);
    edit(artwork, static_cast<int>(target.layerIndex));
    artwork.activeFrameIndex = active;
    return true;
}

// Reads the cel's place and size with its layer's size, which a growth step may change too. None
// when a position is out of range or the frame has no cel there.
std::optional<CelGeometry> HistoryManager::celGeometry(
    const Artwork& artwork, std::int64_t layerIndex, std::int64_t frameIndex)
{
    if (!inRange(layerIndex, artwork.layers.size()) || !inRange(frameIndex, artwork.frames.size())) return std::nullopt;
    const ArtworkLayer& layer = artwork.layers[static_cast<std::size_t>(layerIndex)];
    const Trace* cel = artwork.frames[static_cast<std::size_t>(frameIndex)].trace(layer.id);
    if (!cel) return std::nullopt;
    return CelGeometry {
        cel->position.x, cel->position.y, cel->image.width(), cel->image.height(), layer.width, layer.height};
}

// Brings the target cel and its layer to a geometry, removing or making the cel where needed. The
// result tells whether the artwork changed, and withCelGrowth uses it to decide on an update.
bool HistoryManager::reshapeCel(
    Artwork& artwork, const CelTarget& target, const CelGeometry& to, const PixelBuffer* picture)
{
    if (!target.holds(artwork)) return false;
    if (to.isMissing()) {
        // The step made the cel: it goes again.
        Frame& frame = artwork.frames[static_cast<std::size_t>(target.frameIndex)];
        // The erased count is 0 when the cel was already gone, which reports no change.
        return frame.traces.erase(artwork.layers[static_cast<std::size_t>(target.layerIndex)].id) > 0;
    }
    // Tested before a missing cel is made, so a refused geometry leaves no new cel behind.
    if (to.width < 1 || to.height < 1 || to.layerWidth < 1 || to.layerHeight < 1
        || !PixelBuffer::isAcceptableSize(to.width, to.height))
        return false;
    Trace* cel = celAt(artwork, target.layerIndex, target.frameIndex);
    const bool made = !cel;
    if (made) {
        // Made again as the step first made it: the layer's own empty cel
        // (or the picture its linked cels share).
        const int active = artwork.activeFrameIndex;
        // activeCel makes its cel in the active frame, so the target's frame takes that role for
        // the call. The cel is then looked up again, because the edits below need the stored one.
        artwork.activeFrameIndex = static_cast<int>(target.frameIndex);
        (void)artwork.activeCel(artwork.layers[static_cast<std::size_t>(target.layerIndex)].id);
        artwork.activeFrameIndex = active;
        cel = celAt(artwork, target.layerIndex, target.frameIndex);
        if (!cel) return false;
    }
    ArtworkLayer& layer = artwork.layers[static_cast<std::size_t>(target.layerIndex)];
    // With the geometry already right there is nothing to reshape, but having just made the cel is
    // a change in itself.
    if (cel->position == Point {to.x, to.y} && cel->image.width() == to.width && cel->image.height() == to.height
        && layer.width == to.layerWidth && layer.height == to.layerHeight)
        return made;
    // A picture of another size is ignored. Otherwise the present pixels are shifted so they stay
    // put on the canvas: a cel moving from (10, 10) to (6, 8) has them placed at (4, 2) in its new
    // image.
    if (picture && picture->width() == to.width && picture->height() == to.height)
        cel->image = *picture;
    else
        cel->image = placedKeepingIndices(cel->image, static_cast<int>(to.width), static_cast<int>(to.height),
            Point {cel->position.x - to.x, cel->position.y - to.y});
    // Set after the image, because the shift above is worked out from the old position.
    cel->position = Point {to.x, to.y};
    layer.width = static_cast<int>(to.layerWidth);
    layer.height = static_cast<int>(to.layerHeight);
    propagateWrittenCel(artwork, target.layerIndex, target.frameIndex);
    return true;
}

// Wraps a step's two actions so that the cel is reshaped around them. Both wrapped actions share
// one kept cel: undo fills it when it removes the cel, and redo puts it back.
std::pair<HistoryManager::Action, HistoryManager::Action> HistoryManager::withCelGrowth(Action undo, Action redo,
    const CelGrowth& growth, const CelTarget& target, GetArtwork getArtwork, UpdateArtwork updateArtwork)
{
    // A cel the step made goes with its undo and comes back with its redo as
    // the same cel (its id too).
    const auto taken = std::make_shared<std::optional<Trace>>();
    const auto reshape = [target, get = getArtwork, update = updateArtwork, taken, made = growth.madeCelID](
                             const CelGeometry& to) {
        Artwork artwork = get();
        bool changed = false;
        bool makes = false;
        if (target.holds(artwork)) {
            const Trace* cel = celAt(artwork, target.layerIndex, target.frameIndex);
            if (to.isMissing() && cel) {
                *taken = *cel;
            } else if (!to.isMissing() && !cel && *taken) {
                // Puts the kept cel back whole. The change is noted here because reshapeCel may
                // then find the geometry already right and report none.
                artwork.frames[static_cast<std::size_t>(target.frameIndex)].traces.insert_or_assign(
                    artwork.layers[static_cast<std::size_t>(target.layerIndex)].id, **taken);
                changed = true;
            } else if (!to.isMissing() && !cel) {
                // Noted before reshapeCel runs; afterwards the cel exists and there is no telling
                // that it was just made.
                makes = true;
            }
        }
        // reshapeCel stands first so that it runs even when the cel was already put back.
        changed = reshapeCel(artwork, target, to) || changed;
        // Made again with no cel kept (the step rebuilt from a saved
        // history): the cel takes the id it was made with, unless another
        // cel holds it now.
        if (makes && made && !artworkHoldsCel(artwork, *made))
            if (Trace* cel = celAt(artwork, target.layerIndex, target.frameIndex)) cel->id = *made;
        // Once the cel is back the kept copy is dropped, so a later redo cannot bring back an
        // outdated one.
        if (!to.isMissing()) taken->reset();
        if (changed) update(std::move(artwork));
    };
    return {[undo = std::move(undo), reshape, growth] {
                // The order is mirrored between the two actions. The deltas count their pixels
                // from the grown cel's corner, so undo writes them before the cel shrinks and redo
                // after it has grown. An action that is not set is skipped.
                if (undo) undo();
                reshape(growth.before);
            },
        [redo = std::move(redo), reshape, growth] {
            reshape(growth.after);
            if (redo) redo();
        }};
}

// Copies the palette index planes of the target's cel. None when the target no longer holds, the
// cel is missing or it has no plane of either width.
std::optional<HistoryPayload::IndexPlanes> HistoryManager::indexPlanes(const Artwork& artwork, const CelTarget& target)
{
    if (!target.holds(artwork)) return std::nullopt;
    const Trace* cel = artwork.frames[static_cast<std::size_t>(target.frameIndex)].trace(
        artwork.layers[static_cast<std::size_t>(target.layerIndex)].id);
    if (!cel || (!cel->image.hasPixelIndices() && !cel->image.hasPixelIndicesWide())) return std::nullopt;
    HistoryPayload::IndexPlanes planes;
    if (const auto* narrow = cel->image.pixelIndices()) planes.narrow = *narrow;
    if (const auto* wide = cel->image.pixelIndicesWide()) planes.wide = *wide;
    return planes;
}

void HistoryManager::setIndexPlanes(PixelBuffer& image, const HistoryPayload::IndexPlanes& planes)
{
    const std::size_t pixels = std::size_t(image.width()) * std::size_t(image.height());
    // A plane fits when it is absent, empty or has one entry per pixel, 6 for a 3 x 2 image.
    const auto fits = [pixels](const auto& plane) { return !plane || plane->empty() || plane->size() == pixels; };
    // Both planes are tested before either is set, so a bad one cannot leave the image with one
    // new plane and one old.
    if (!fits(planes.narrow) || !fits(planes.wide)) return;
    image.setPixelIndices(planes.narrow);
    image.setPixelIndicesWide(planes.wide);
}

// Restores a cel's whole content in the frame it was recorded in, whichever frame is active now.
// With a geometry, the image, the cel's position and the layer's size are restored together;
// without one, only the pixels are replaced.
void HistoryManager::applyFullBuffer(const GetArtwork& getArtwork, const CelTarget& target,
    const std::vector<std::uint8_t>& pixels, const UpdateArtwork& updateArtwork, const CelGeometry* geometry,
    const HistoryPayload::IndexPlanes* planes)
{
    Artwork artwork = getArtwork();
    const bool held = editTargetCel(artwork, target, [&](Artwork& a, int layer) {
        if (!geometry) {
            a.replaceActiveCelPixels(layer, pixels);
            return;
        }
        // The bytes must match the recorded size exactly, 200 for 10 x 5. On a mismatch the edit
        // stops before it touches the layer, and the artwork is still handed over, unchanged.
        if (!PixelBuffer::isAcceptableSize(geometry->width, geometry->height)
            || std::uint64_t(geometry->width) * std::uint64_t(geometry->height) * 4 != pixels.size())
            return;
        ArtworkLayer& l = a.layers[std::size_t(layer)];
        l.width = static_cast<int>(geometry->layerWidth);
        l.height = static_cast<int>(geometry->layerHeight);
        Trace cel = a.activeCel(l.id);
        PixelBuffer image(static_cast<int>(geometry->width), static_cast<int>(geometry->height), pixels);
        keepPaletteIndexPlanes(cel.image, image);
        // Recorded planes are set last, so they win over what was carried across from the old
        // picture.
        if (planes) setIndexPlanes(image, *planes);
        cel.image = std::move(image);
        cel.position = Point {geometry->x, geometry->y};
        a.setActiveCel(std::move(cel), l.id);
    });
    if (held) updateArtwork(std::move(artwork));
}

void HistoryManager::applyOffset(
    const GetArtwork& getArtwork, const CelTarget& target, const UpdateArtwork& updateArtwork, double x, double y)
{
    Artwork artwork = getArtwork();
    // The update runs only if the target still held; otherwise the changed position of a layer or
    // frame makes this a no-op.
    if (editTargetCel(artwork, target, [&](Artwork& a, int layer) { placeActiveCel(a, layer, x, y); }))
        updateArtwork(std::move(artwork));
}

// Puts back a cel's tile grid and the tileset recorded with it. Both positions must be in range
// and the check must hold before either is touched.
void HistoryManager::applyTilemapDelta(const GetArtwork& getArtwork, const TilemapMutationDelta& delta,
    const UpdateArtwork& updateArtwork, const PositionCheck* check)
{
    Artwork artwork = getArtwork();
    if (!inRange(delta.layerIndex, artwork.layers.size()) || !inRange(delta.frameIndex, artwork.frames.size())) return;
    if (!checkHolds(check, artwork, delta.layerIndex, delta.frameIndex)) return;
    if (Trace* cel = celAt(artwork, delta.layerIndex, delta.frameIndex)) {
        cel->tilemapGrid = delta.grid;
        // The grid is replaced whole, and the higher number marks it as a different one.
        ++cel->tilemapGridGeneration;
        propagateWrittenCel(artwork, delta.layerIndex, delta.frameIndex);
    }
    // Found by id, so a tileset that moved in the list is still restored. One that is gone is not
    // added again, and the tileset is restored even when the frame has no cel here.
    for (auto& tileset : artwork.tilesets) {
        if (tileset.id == delta.tileset.id) {
            tileset = delta.tileset;
            break;
        }
    }
    updateArtwork(std::move(artwork));
}

} // namespace ferno
