#include "canvas/CanvasCompositor.h"

#include "base/AllocationFaults.h"
#include "render/EffectBakeCache.h"

#include <algorithm>
#include <cstring>

namespace ferno {

CanvasCompositor::CanvasCompositor(CompositeOptions options)
    : options_(options)
{
}

void CanvasCompositor::setLayerStack(LayerStack stack)
{
    const bool resized = stack.width != stack_.width || stack.height != stack_.height;
    if (resized) {
        // The new picture is made first: when its memory is not there, the
        // stack and picture of before stay, each the other's size.
        const std::size_t bytes
            = stack.width > 0 && stack.height > 0 ? PixelBuffer::byteCount(stack.width, stack.height) : 0;
        allocationFaults::check(bytes);
        std::vector<std::uint8_t> picture(bytes, 0);
        pixels_ = std::move(picture);
        playback_.clear();
    }
    stack_ = std::move(stack);
    floatingIndex_.reset();
    insertFloatingEntry();
    restored_ = false;
    awaiting_.reset();
    // A cached frame never holds a transform's floating piece.
    if (playing_ && !floating_
        && playback_.restore(stack_.frameIndex, stack_.signature, stack_.width, stack_.height, pixels_)) {
        needsComposite_ = false;
        fullComposite_ = false;
        dirtyRect_.reset();
        restored_ = true;
        return;
    }
    if (playing_ && !floating_ && lookahead_ && lookahead_->isCompositing(stack_.frameIndex, stack_.signature)) {
        needsComposite_ = false;
        fullComposite_ = false;
        dirtyRect_.reset();
        awaiting_ = std::pair(stack_.frameIndex, stack_.signature);
        return;
    }
    requestFullComposite();
}

namespace {

bool sameTilesets(const LayerStack& a, const LayerStack& b)
{
    if (a.tilesets.size() != b.tilesets.size()) return false;
    for (const auto& [id, tiles] : a.tilesets) {
        const auto it = b.tilesets.find(id);
        if (it == b.tilesets.end() || it->second.tileWidth != tiles.tileWidth
            || it->second.tileHeight != tiles.tileHeight || it->second.tiles.size() != tiles.tiles.size())
            return false;
        for (std::size_t i = 0; i < tiles.tiles.size(); ++i)
            if (!tiles.tiles[i].sharesPixelsWith(it->second.tiles[i])
                && tiles.tiles[i].generation() != it->second.tiles[i].generation())
                return false;
    }
    return true;
}

// The pixels that differ between two tiles at one place, `width` x `height`
// of them inside the picture, in the tile's own coordinates.
PixelRect differingPixels(const PixelTile& a, const PixelTile& b, int width, int height)
{
    PixelRect area;
    const auto rowBytes = std::size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        int first = -1, last = -1;
        if (a.holds(width - 1, y) && b.holds(width - 1, y)) {
            const std::uint8_t* ra = a.row(y);
            const std::uint8_t* rb = b.row(y);
            if (std::memcmp(ra, rb, rowBytes) == 0) continue;
            for (first = 0; std::memcmp(ra + first * 4, rb + first * 4, 4) == 0; ++first) { }
            for (last = width - 1; std::memcmp(ra + last * 4, rb + last * 4, 4) == 0; --last) { }
        } else {
            for (int x = 0; x < width; ++x) {
                if (PixelBuffer::pixelOfTile(a, x, y) == PixelBuffer::pixelOfTile(b, x, y)) continue;
                if (first < 0) first = x;
                last = x;
            }
        }
        if (first >= 0) area.unite(PixelRect {first, y, last, y});
    }
    return area;
}

// The bounds of the pixels that differ between two pictures of one size,
// looked for in the tiles whose storage differs (copy-on-write: a written
// tile has storage of its own). Empty when nothing differs. A picture's
// dirty rectangle is not enough: a cel given another picture (a link, an
// undo) carries the rectangle of that picture's last stroke, not of what
// the change covers.
PixelRect changedArea(const PixelBuffer& before, const PixelBuffer& after)
{
    PixelRect area;
    if (before.sharesTileListWith(after)) return area;
    const auto& a = before.tiles();
    const auto& b = after.tiles();
    const int across = after.tilesAcross();
    const int size = PixelTile::size;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (a[i].sharesStorageWith(b[i]) || (a[i].isEmpty() && b[i].isEmpty())) continue;
        const int tx = int(i) % across * size, ty = int(i) / across * size;
        const PixelRect within
            = differingPixels(a[i], b[i], std::min(size, after.width() - tx), std::min(size, after.height() - ty));
        if (!within.isEmpty())
            area.unite(PixelRect {within.minX + tx, within.minY + ty, within.maxX + tx, within.maxY + ty});
    }
    return area;
}

} // namespace

void CanvasCompositor::syncLayerStack(LayerStack stack)
{
    // The piece is no entry of a built stack: compared without it, put back after.
    const PixelRect floatingBefore = floatingBounds_;
    removeFloatingEntry();
    const bool comparable = stack.width == stack_.width && stack.height == stack_.height
        && stack.frameIndex == stack_.frameIndex && stack.entries.size() == stack_.entries.size() && !pixels_.empty()
        && !fullComposite_ && !awaiting_ && sameTilesets(stack_, stack);
    std::vector<PixelRect> changes;
    bool whole = !comparable;
    for (std::size_t i = 0; !whole && i < stack.entries.size(); ++i) {
        const LayerStackEntry& before = stack_.entries[i];
        const LayerStackEntry& after = stack.entries[i];
        if (!sameEntryFields(before, after)) {
            whole = true;
            break;
        }
        if (before.buffer.width() != after.buffer.width() || before.buffer.height() != after.buffer.height()) {
            whole = true;
            break;
        }
        const PixelRect area = changedArea(before.buffer, after.buffer);
        if (area.isEmpty()) continue;
        changes.push_back(PixelRect {area.minX + after.offsetX, area.minY + after.offsetY, area.maxX + after.offsetX,
            area.maxY + after.offsetY});
    }
    if (whole) {
        setLayerStack(std::move(stack));
        return;
    }
    stack_ = std::move(stack);
    restored_ = false;
    if (insertFloatingEntry() != floatingBefore) {
        changes.push_back(floatingBefore);
        changes.push_back(floatingBounds_);
    }
    for (const PixelRect& r : changes) {
        if (r.isEmpty()) continue;
        needsComposite_ = true;
        if (dirtyRect_)
            dirtyRect_->unite(r);
        else
            dirtyRect_ = r;
    }
}

bool CanvasCompositor::layerStackMatches(int width, int height, const std::vector<Uuid>& ids) const
{
    if (width != stack_.width || height != stack_.height) return false;
    return std::all_of(ids.begin(), ids.end(), [&](const Uuid& id) { return stack_.entry(id) != nullptr; });
}

void CanvasCompositor::updateLayerBuffer(const Uuid& id, const PixelBuffer& buffer, Point offset)
{
    for (auto& e : stack_.entries) {
        if (e.id != id) continue;
        const int x = celPixelOffset(offset.x), y = celPixelOffset(offset.y);
        const bool moved = x != e.offsetX || y != e.offsetY || buffer.width() != e.buffer.width()
            || buffer.height() != e.buffer.height();
        // The entry keeps the tiles alone (all the compositor reads): sharing
        // the writer's flat array would make its next pixel write copy the
        // whole of it.
        if (moved) {
            e.buffer = PixelBuffer::fromTiles(buffer.width(), buffer.height(), buffer.tiles());
            e.offsetX = x;
            e.offsetY = y;
            requestFullComposite();
            // A piece follows its layer.
            if (floating_ && floating_->layerID == id) {
                removeFloatingEntry();
                insertFloatingEntry();
            }
            return;
        }
        // A buffer that tracked no change may still differ (a new picture
        // put in whole): its changed tiles say where.
        PixelRect changed = buffer.dirtyRect();
        if (changed.isEmpty()) changed = changedArea(e.buffer, buffer);
        if (changed.isEmpty()) return;
        // Only the tiles under the change are taken, so an event costs what
        // it drew, not the size of the layer.
        e.buffer.adoptTiles(buffer, changed);
        markRegion(PixelRect {changed.minX + x, changed.minY + y, changed.maxX + x, changed.maxY + y});
        return;
    }
}

void CanvasCompositor::markBufferDirty(const PixelBuffer& buffer, int offsetX, int offsetY)
{
    const PixelRect dirty = buffer.dirtyRect();
    if (dirty.isEmpty() || dirty.maxY < dirty.minY) {
        requestFullComposite();
        return;
    }
    const auto shifted = [](int v, int by) {
        return int(std::clamp<std::int64_t>(std::int64_t(v) + by, -(std::int64_t(1) << 30), std::int64_t(1) << 30));
    };
    markRegion(PixelRect {shifted(dirty.minX, offsetX), shifted(dirty.minY, offsetY), shifted(dirty.maxX, offsetX),
        shifted(dirty.maxY, offsetY)});
}

void CanvasCompositor::markRegion(const PixelRect& region)
{
    // The picture still shows another frame: only a whole one will do.
    if (awaiting_ && !region.isEmpty()) {
        requestFullComposite();
        return;
    }
    if (fullComposite_ || region.isEmpty() || region.maxY < region.minY) return;
    needsComposite_ = true;
    if (dirtyRect_)
        dirtyRect_->unite(region);
    else
        dirtyRect_ = region;
}

void CanvasCompositor::setFloatingPiece(const Uuid& layerID, PixelBuffer pixels, int celX, int celY)
{
    const PixelRect before = floatingBounds_;
    removeFloatingEntry();
    floating_ = FloatingPiece {layerID, std::move(pixels), celX, celY};
    markRegion(before);
    markRegion(insertFloatingEntry());
}

void CanvasCompositor::clearFloatingPiece()
{
    if (!floating_) return;
    markRegion(floatingBounds_);
    removeFloatingEntry();
    floating_.reset();
}

void CanvasCompositor::removeFloatingEntry()
{
    if (floatingIndex_ && *floatingIndex_ < stack_.entries.size())
        stack_.entries.erase(stack_.entries.begin() + std::ptrdiff_t(*floatingIndex_));
    floatingIndex_.reset();
    floatingBounds_ = {};
}

PixelRect CanvasCompositor::insertFloatingEntry()
{
    floatingBounds_ = {};
    if (!floating_ || floating_->pixels.width() < 1 || floating_->pixels.height() < 1) return {};
    const auto layer = std::find_if(stack_.entries.begin(), stack_.entries.end(),
        [&](const LayerStackEntry& e) { return e.id == floating_->layerID; });
    if (layer == stack_.entries.end() || layer->isTilemap() || layer->isText) return {};
    LayerStackEntry piece;
    // No id of its own: lookups by layer id find the layer, never the piece.
    piece.buffer = floating_->pixels;
    const auto place = [](int base, int by) {
        return int(std::clamp<std::int64_t>(std::int64_t(base) + by, -(std::int64_t(1) << 30), std::int64_t(1) << 30));
    };
    piece.offsetX = place(layer->offsetX, floating_->celX);
    piece.offsetY = place(layer->offsetY, floating_->celY);
    piece.width = piece.buffer.width();
    piece.height = piece.buffer.height();
    piece.opacity = layer->opacity;
    piece.blendMode = layer->blendMode;
    piece.isVisible = layer->isVisible;
    piece.isReference = layer->isReference;
    piece.isMask = layer->isMask;
    piece.maskLayerID = layer->maskLayerID;
    const std::size_t index = std::size_t(layer - stack_.entries.begin()) + 1;
    stack_.entries.insert(stack_.entries.begin() + std::ptrdiff_t(index), std::move(piece));
    floatingIndex_ = index;
    const LayerStackEntry& e = stack_.entries[index];
    floatingBounds_ = {e.offsetX, e.offsetY, place(e.offsetX, e.width - 1), place(e.offsetY, e.height - 1)};
    return floatingBounds_;
}

void CanvasCompositor::requestFullComposite()
{
    awaiting_.reset();
    needsComposite_ = true;
    fullComposite_ = true;
    dirtyRect_.reset();
}

PixelRect CanvasCompositor::composite()
{
    if (!needsComposite_) return {};
    needsComposite_ = false;
    const int w = stack_.width, h = stack_.height;
    PixelRect region {0, 0, w - 1, h - 1};
    const bool full = fullComposite_ || !dirtyRect_;
    if (!full) {
        const PixelRect d = *dirtyRect_;
        region = {std::max(d.minX, 0), std::max(d.minY, 0), std::min(d.maxX, w - 1), std::min(d.maxY, h - 1)};
        if (region.maxX < region.minX || region.maxY < region.minY) region = {};
        // Half the canvas or more: the whole of it.
        else if (std::int64_t(w) * h <= 2 * std::int64_t(region.width()) * region.height())
            region = {0, 0, w - 1, h - 1};
    }
    fullComposite_ = false;
    dirtyRect_.reset();
    if (w < 1 || h < 1 || region.isEmpty()) return {};
    compositeRegion(stack_, region, pixels_, options_);
    // Only a picture made whole from the stack is what its signature names.
    if (playing_ && full) playback_.store(stack_.frameIndex, stack_.signature, w, h, pixels_);
    return region;
}

void CanvasCompositor::setPlaying(bool playing)
{
    if (playing == playing_) return;
    playing_ = playing;
    ahead_.clear();
    madeSeconds_ = 0;
    madeCount_ = 0;
    if (playing) {
        playback_.resetCounters();
        return;
    }
    playback_.clear();
    if (lookahead_) lookahead_->cancel();
    if (awaiting_) requestFullComposite();
}

void CanvasCompositor::enableLookahead(Scheduler& scheduler, BackgroundWorker& worker)
{
    lookahead_ = std::make_unique<PlaybackLookahead>(scheduler, worker, options_);
    lookahead_->onFinished = [this](PlaybackLookahead::Finished&& frame) { frameLanded(std::move(frame)); };
}

void CanvasCompositor::lookAhead(
    const Artwork& artwork, EffectBakeCache& bakes, const std::vector<int>& order, double speed)
{
    if (!lookahead_ || !playing_) return;
    const int w = stack_.width, h = stack_.height;
    std::vector<PlaybackLookahead::Wanted> wanted;
    if (awaiting_) wanted.push_back({awaiting_->first, awaiting_->second, std::nullopt});
    const std::size_t n = order.size();
    const auto shownAt = std::find(order.begin(), order.end(), stack_.frameIndex);
    const std::size_t start = shownAt == order.end() ? n - 1 : std::size_t(shownAt - order.begin());
    // The cache holds the shown frame and these.
    const std::size_t window = std::min(n > 0 ? n - 1 : 0, playback_.capacityFor(w, h) - 1);
    ahead_.clear();
    double shows = 0;
    for (std::size_t k = 1; k <= window; ++k) {
        const int frame = order[(start + k) % n];
        if (frame == stack_.frameIndex || frame < 0) continue;
        const std::uint64_t signature = layerSignature(artwork, frame);
        ahead_.emplace_back(frame, signature);
        if (std::size_t(frame) < artwork.frames.size())
            shows += double(std::max<std::int64_t>(artwork.frames[std::size_t(frame)].duration, 1)) / 1000.0;
        if (playback_.holds(frame, signature, w, h)) continue;
        if (lookahead_->wants(frame, signature)) {
            wanted.push_back({frame, signature, std::nullopt});
            continue;
        }
        LayerStack stack = buildCanvasLayerStack(artwork, frame, bakes, stack_);
        // A stand-in picture is not worth making ahead; the bake it starts is.
        if (stack.hasPendingBakes || stack.width != w || stack.height != h) continue;
        wanted.push_back({frame, stack.signature, std::move(stack)});
    }
    aheadFrameSeconds_ = ahead_.empty() ? 0 : shows / double(ahead_.size()) / std::max(speed, 0.05);
    lookahead_->plan(std::move(wanted));
    checkAwaited();
}

bool CanvasCompositor::isReadyToPlay() const
{
    if (!lookahead_) return true;
    std::size_t ready = 0;
    while (ready < ahead_.size() && playback_.holds(ahead_[ready].first, ahead_[ready].second, width(), height()))
        ++ready;
    if (ready == ahead_.size() || !lookahead_->wants(ahead_[ready].first, ahead_[ready].second)) return true;
    if (ready == 0) return false;
    // Frame j of the loop is made j x made after the press and due
    // ready x made + j x shows after it: on time for every j when
    // ready >= frames x (made - shows) / made. The pace is taken a fifth
    // slower than measured: it wavers on a busy machine.
    const double made = madeCount_ > 0 ? 1.2 * madeSeconds_ / madeCount_ : 0;
    const double shows = aheadFrameSeconds_;
    if (made <= shows) return true;
    return double(ready) >= double(ahead_.size()) * (made - shows) / made;
}

void CanvasCompositor::frameLanded(PlaybackLookahead::Finished&& frame)
{
    if (!playing_) return;
    madeSeconds_ += frame.seconds;
    ++madeCount_;
    playback_.store(frame.frameIndex, frame.signature, frame.width, frame.height, std::move(frame.pixels));
    if (!awaiting_ || awaiting_->first != frame.frameIndex || awaiting_->second != frame.signature) return;
    awaiting_.reset();
    restored_ = playback_.restore(stack_.frameIndex, stack_.signature, stack_.width, stack_.height, pixels_);
    if (!restored_) requestFullComposite();
    if (onLookaheadPicture) onLookaheadPicture();
}

void CanvasCompositor::checkAwaited()
{
    if (!awaiting_ || (lookahead_ && lookahead_->isCompositing(awaiting_->first, awaiting_->second))) return;
    requestFullComposite();
    if (onLookaheadPicture) onLookaheadPicture();
}

} // namespace ferno
