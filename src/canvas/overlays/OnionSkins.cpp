/*
 * Chooses the frames around the active one, paints each as a faded or tinted picture and lays the
 * results into the canvas's layer stack. onionEntries lists the frames, onionFrameKey records what
 * each would show, and onionFramePicture renders from that key. OnionSkinRenderer compares the
 * keys with those of its last result and repaints on a difference, either as one picture over
 * everything or as one piece per layer. layOnionSkins then merges the pieces into a stack. The
 * front and behind modes share pieces_, so each clears the other's records when it runs.
 * Generation counters tell callers that a result changed.
 */
#include "canvas/overlays/OnionSkins.h"
#include "model/GroupChains.h"

#include "canvas/CanvasViewModel.h"
#include "render/Compositor.h"
#include "render/LayerStack.h"
#include "render/PictureMemory.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace ferno {

OnionSettings onionSettingsFrom(const CanvasViewModel& model)
{
    OnionSettings s;
    s.prevFrames = model.onionPrevFrames();
    s.nextFrames = model.onionNextFrames();
    s.opacityBase = model.onionOpacityBase();
    s.opacityStep = model.onionOpacityStep();
    s.type = model.onionType();
    s.currentLayerOnly = model.onionCurrentLayerOnly();
    s.loopLabel = model.onionLoopLabel();
    return s;
}

DisplayColor onionTintColor(OnionSide side)
{
    constexpr double alpha = 0.55;
    if (side == OnionSide::previous) return {1.0, 0.231, 0.188, alpha};
    return {0.196, 0.678, 0.902, alpha};
}

std::vector<OnionEntry> onionEntries(const Artwork& artwork, const OnionSettings& s)
{
    std::vector<OnionEntry> out;
    const std::int64_t n = std::int64_t(artwork.frames.size());
    if (n < 2) return out;
    const std::int64_t c = artwork.activeFrameIndex;
    const bool tinted = s.type == OnionSkinType::tint || s.type == OnionSkinType::silhouette;

    std::int64_t lower = 0, upper = n - 1;
    // The first cycle holding the active frame sets the wrap range; with none, the range stays the
    // whole animation.
    if (s.loopLabel)
        for (const Cycle& cycle : artwork.cycles)
            if (cycle.frameRange.lower <= c && c <= cycle.frameRange.upper) {
                lower = cycle.frameRange.lower;
                upper = cycle.frameRange.upper;
                break;
            }

    // Counts come from settings a user types: bounded by the steps that can
    // still land on a frame (a wrap at the label's edge reaches one more lap).
    const std::int64_t m = std::min<std::int64_t>(std::max(s.prevFrames, s.nextFrames), s.loopLabel ? 2 * n : n);
    // Frames outside the animation are dropped here, which is how its ends are handled without
    // looping. A tint is set for the two coloured looks alone, and onionFrameKey reads its
    // presence to decide whether the side matters.
    auto add = [&](std::int64_t k, double opacity, OnionSide side) {
        if (k < 0 || k >= n) return;
        OnionEntry e {int(k), opacity, side, std::nullopt};
        if (tinted) e.tint = onionTintColor(side);
        out.push_back(e);
    };
    for (std::int64_t i = 1; i <= m; ++i) {
        const double opacity = s.opacityBase * std::pow(s.opacityStep, double(i - 1));
        // With the default base 0.3 and step 0.5, the fifth step has 0.01875 and is drawn, the
        // sixth has 0.009375 and is not. The loop goes on because a step factor above 1 can lift
        // later steps over the limit; a NaN also fails this test.
        if (!(opacity > 0.01)) continue;
        if (i <= s.prevFrames) {
            std::int64_t k = c - i;
            // With a label over frames 2 to 5 and frame 3 active, step 3 gives k = 0, which is two
            // before the label's start and becomes 5 - 1 = 4, the second frame from its end.
            if (s.loopLabel && k < lower) k = upper - (lower - k - 1);
            add(k, opacity, OnionSide::previous);
        }
        if (i <= s.nextFrames) {
            std::int64_t k = c + i;
            if (s.loopLabel && k > upper) k = lower + (k - upper - 1);
            add(k, opacity, OnionSide::next);
        }
    }
    return out;
}

// ---- Cache ---------------------------------------------------------------------

std::size_t OnionImageCache::bytesOf(const PixelBuffer& picture)
{
    return picture.pixels().size() + picture.tileBytes();
}

const PixelBuffer* OnionImageCache::find(const Key& key)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->key == key) {
            // Splicing moves the list node to the front without copying the picture. The returned
            // pointer holds only until that entry is replaced, evicted or cleared.
            entries_.splice(entries_.begin(), entries_, it);
            return &entries_.front().picture;
        }
    return nullptr;
}

void OnionImageCache::insert(Key key, PixelBuffer picture)
{
    // An old entry under the same key goes first, so its bytes are not counted twice and find
    // cannot meet a stale picture. This happens even when the new picture is then too large to
    // keep.
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->key == key) {
            bytes_ -= it->bytes;
            entries_.erase(it);
            break;
        }
    const std::size_t bytes = bytesOf(picture);
    if (bytes > limit_) return;
    entries_.push_front(Item {std::move(key), std::move(picture), bytes});
    bytes_ += bytes;
    while (bytes_ > limit_) {
        bytes_ -= entries_.back().bytes;
        entries_.pop_back();
    }
}

void OnionImageCache::clear()
{
    entries_.clear();
    bytes_ = 0;
}

// ---- Frame pictures ------------------------------------------------------------

namespace {

// Whether the frame shows the active frame's cel again: a linked cel, or
// the same picture in the same place. A skin of it would only lay the
// still parts of the animation over (or under) themselves.
bool sharesActiveCel(const Trace& cel, const Trace* active)
{
    if (!active) return false;
    if (cel.traceContentID && cel.traceContentID == active->traceContentID) return true;
    if (cel.position != active->position || cel.image.width() != active->image.width()
        || cel.image.height() != active->image.height() || cel.tilemapGrid != active->tilemapGrid)
        return false;
    const std::span<const std::uint8_t> a = cel.image.pixels(), b = active->image.pixels();
    return a.data() == b.data() || std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace

OnionImageCache::Key onionFrameKey(const Artwork& artwork, const OnionSettings& s, const OnionEntry& entry)
{
    // The entry's fade is not in the key, so picture() can reuse cached frame pictures after a
    // change of the opacity settings. The fade travels beside the key, in Layered.
    OnionImageCache::Key key;
    key.frameIndex = entry.frameIdx;
    key.width = artwork.width;
    key.height = artwork.height;
    key.type = s.type;
    if (entry.tint) key.tintSide = entry.side;
    if (entry.frameIdx < 0 || std::size_t(entry.frameIdx) >= artwork.frames.size()) return key;
    const Frame& frame = artwork.frames[std::size_t(entry.frameIdx)];
    const Frame* activeFrame
        = artwork.activeFrameIndex >= 0 && std::size_t(artwork.activeFrameIndex) < artwork.frames.size()
        ? &artwork.frames[std::size_t(artwork.activeFrameIndex)]
        : nullptr;
    const std::vector<bool> visible = effectiveVisibility(artwork);
    for (std::size_t j = 0; j < artwork.layers.size(); ++j) {
        const ArtworkLayer& layer = artwork.layers[j];
        if (!visible[j] || layer.isBackground) continue;
        if (s.currentLayerOnly && artwork.activeLayerIndex != std::optional<int>(int(j))) continue;
        const Trace* trace = frame.trace(layer.id);
        if (!trace || (activeFrame && sharesActiveCel(*trace, activeFrame->trace(layer.id)))) continue;
        key.cels.push_back({layer.id, trace->image.generation(), trace->image.pixels().data(), layer.opacity, celPixelOffset(trace->position.x),
            celPixelOffset(trace->position.y), trace->image.width(), trace->image.height()});
    }
    return key;
}

namespace {

void applyLook(std::span<std::uint8_t> px, OnionSkinType type, std::optional<OnionSide> side)
{
    if (!side || type == OnionSkinType::merge) return;
    const DisplayColor tint = onionTintColor(*side);
    const double t[3] = {tint.red * 255.0, tint.green * 255.0, tint.blue * 255.0};
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        // Fully transparent pixels stay as they are, and alpha is not touched, so the look changes
        // colour and not coverage.
        if (px[i + 3] == 0) continue;
        for (int k = 0; k < 3; ++k) {
            // For the red side, a grey of 100 washes to 185, 77, 71: red is 100 x 0.45 + 255 x
            // 0.55 = 185.25. A silhouette ignores the source colour and takes the tint outright.
            const double v = type == OnionSkinType::silhouette ? t[k] : px[i + k] * (1 - tint.alpha) + t[k] * tint.alpha;
            px[i + k] = std::uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
        }
    }
}

} // namespace

// Place, size and opacity come from the key but the pixels come from the artwork, so the key must
// have been made from the artwork's present state. A cel that is gone from the frame is skipped.
PixelBuffer onionFramePicture(const Artwork& artwork, const OnionImageCache::Key& key, const PixelRect& area)
{
    LayerStack stack;
    stack.width = area.width();
    stack.height = area.height();
    stack.frameIndex = key.frameIndex;
    if (key.frameIndex >= 0 && std::size_t(key.frameIndex) < artwork.frames.size()) {
        const Frame& frame = artwork.frames[std::size_t(key.frameIndex)];
        for (const auto& cel : key.cels) {
            const Trace* trace = frame.trace(cel.layerID);
            if (!trace) continue;
            LayerStackEntry e;
            e.id = cel.layerID;
            e.buffer = trace->image;
            e.offsetX = cel.x - area.minX;
            e.offsetY = cel.y - area.minY;
            e.opacity = std::clamp(cel.opacity, 0.0, 1.0);
            e.width = cel.width;
            e.height = cel.height;
            stack.entries.push_back(std::move(e));
        }
    }
    std::vector<std::uint8_t> pixels = compositeStack(stack);
    applyLook(pixels, key.type, key.tintSide);
    return PixelBuffer(stack.width, stack.height, std::span<const std::uint8_t>(pixels));
}

PixelBuffer onionFramePicture(const Artwork& artwork, const OnionImageCache::Key& key)
{
    return onionFramePicture(artwork, key, PixelRect {0, 0, key.width - 1, key.height - 1});
}

// ---- Pieces for the canvas's stack ---------------------------------------------------

namespace {

// The stack entry of a layer's skins: an id of its own, so the layer's own
// entry is still the one found by the layer's id.
Uuid skinEntryID(const std::optional<Uuid>& layer)
{
    Uuid::Bytes bytes = layer ? layer->bytes() : Uuid::Bytes {};
    // XOR with a nonzero constant alters every byte and can be undone, so the new ID differs from
    // the layer's and two layers never get the same one.
    for (std::uint8_t& b : bytes) b ^= 0xA5;
    return Uuid(bytes);
}

} // namespace

void layOnionSkins(
    LayerStack& stack, const Artwork& artwork, const std::vector<OnionSkinPiece>& pieces, std::uint64_t generation)
{
    if (pieces.empty()) return;
    std::unordered_map<Uuid, std::size_t> indexOf;
    for (std::size_t j = 0; j < artwork.layers.size(); ++j) indexOf.emplace(artwork.layers[j].id, j);
    auto layerIndex = [&](const Uuid& id) {
        const auto it = indexOf.find(id);
        return it == indexOf.end() ? std::optional<std::size_t>() : std::optional<std::size_t>(it->second);
    };
    auto skinEntry = [](const OnionSkinPiece& piece) {
        LayerStackEntry e;
        e.id = skinEntryID(piece.belowLayer);
        e.buffer = piece.picture;
        e.offsetX = piece.x;
        e.offsetY = piece.y;
        e.width = piece.picture.width();
        e.height = piece.picture.height();
        e.isOnionSkin = true;
        return e;
    };
    std::vector<LayerStackEntry> entries;
    entries.reserve(stack.entries.size() + pieces.size());
    std::size_t next = 0;
    // Walks stack and pieces together, so the pieces must come with the layered ones first, in
    // layer order from the bottom. With cels on layers 0 and 2 and pieces for 0 and 1, piece 0
    // goes before cel 0, and piece 1 waits until cel 2. Entries that belong to no layer are passed
    // through.
    for (LayerStackEntry& e : stack.entries) {
        if (const auto at = layerIndex(e.id))
            for (; next < pieces.size() && pieces[next].belowLayer; ++next) {
                const auto below = layerIndex(*pieces[next].belowLayer);
                if (below && *below > *at) break;
                entries.push_back(skinEntry(pieces[next]));
            }
        entries.push_back(std::move(e));
    }
    // What is left belongs above the last layer entry: pieces of higher layers without a cel here,
    // and the piece without a layer.
    for (; next < pieces.size(); ++next) entries.push_back(skinEntry(pieces[next]));
    stack.entries = std::move(entries);
    // The addition makes generation 0 change the signature too, and the odd multiplier keeps
    // different generations apart. XOR undoes itself, so laying skins of the same generation twice
    // would restore the old signature.
    stack.signature ^= (generation + 0x9E3779B97F4A7C15ULL) * 0xBF58476D1CE4E5B9ULL;
}

// ---- Combined picture --------------------------------------------------------------

const PixelBuffer* OnionSkinRenderer::picture(const Artwork& artwork, const OnionSettings& settings)
{
    std::vector<Layered> wanted;
    for (const OnionEntry& e : onionEntries(artwork, settings))
        wanted.push_back({onionFrameKey(artwork, settings, e), e.opacity});
    if (wanted.empty() || artwork.width < 1 || artwork.height < 1) {
        if (combined_) ++generation_;
        shown_.clear();
        combined_.reset();
        return nullptr;
    }
    if (combined_ && wanted == shown_) return &*combined_;
    // The same entries already ran out of memory, so the costly attempt is not repeated on every
    // call.
    if (!combined_ && wanted == failed_) return nullptr;

    // The picture of before is let go first: the new one may need its memory.
    const bool hadPicture = combined_.has_value();
    combined_.reset();
    shown_.clear();
    const bool made = withinPictureMemory([&] {
        LayerStack stack;
        stack.width = artwork.width;
        stack.height = artwork.height;
        for (const Layered& l : wanted) {
            LayerStackEntry e;
            // The cached picture is copied into the entry right away, because a later insert may
            // evict the one in the cache.
            if (const PixelBuffer* cached = cache_.find(l.key)) {
                e.buffer = *cached;
            } else {
                e.buffer = onionFramePicture(artwork, l.key);
                ++framesMade_;
                cache_.insert(l.key, e.buffer);
            }
            e.opacity = std::clamp(l.opacity, 0.0, 1.0);
            e.width = artwork.width;
            e.height = artwork.height;
            stack.entries.push_back(std::move(e));
        }
        const std::vector<std::uint8_t> pixels = compositeStack(stack);
        combined_ = PixelBuffer(artwork.width, artwork.height, std::span<const std::uint8_t>(pixels));
    });
    if (!made) {
        // The frames' pictures go too: their memory is what is short.
        cache_.clear();
        combined_.reset();
        failed_ = std::move(wanted);
        ++memoryFailures_;
        if (hadPicture) ++generation_;
        return nullptr;
    }
    failed_.clear();
    shown_ = std::move(wanted);
    ++generation_;
    return &*combined_;
}

const std::vector<OnionSkinPiece>& OnionSkinRenderer::pieces(
    const Artwork& artwork, const OnionSettings& settings, OnionSkinPosition position)
{
    if (position == OnionSkinPosition::behind) return behindPieces(artwork, settings);
    // Forgetting the behind records makes a switch back rebuild its pieces, since pieces_ is about
    // to hold the front picture.
    behindWanted_.clear();
    behindFailed_.clear();
    const PixelBuffer* shown = picture(artwork, settings);
    if (!shown) {
        dropPieces();
        return pieces_;
    }
    if (piecesOfPicture_ == generation_ && !pieces_.empty()) return pieces_;
    pieces_.clear();
    // pieceSkins_ runs parallel to pieces_ in the behind mode; left filled, its indices would
    // point at the wrong pieces.
    pieceSkins_.clear();
    pieces_.push_back({std::nullopt, *shown, 0, 0});
    piecesOfPicture_ = generation_;
    ++piecesGeneration_;
    return pieces_;
}

const std::vector<OnionSkinPiece>& OnionSkinRenderer::behindPieces(
    const Artwork& artwork, const OnionSettings& settings)
{
    // In front the frames are shown whole; behind, each layer's skins go on their own.
    shown_.clear();
    failed_.clear();
    if (combined_) ++generation_;
    combined_.reset();
    piecesOfPicture_.reset();

    std::vector<LayerSkins> wanted;
    if (artwork.width >= 1 && artwork.height >= 1) {
        std::unordered_map<Uuid, std::size_t> indexOf;
        for (std::size_t j = 0; j < artwork.layers.size(); ++j) indexOf.emplace(artwork.layers[j].id, j);
        for (const OnionEntry& e : onionEntries(artwork, settings)) {
            const OnionImageCache::Key frame = onionFrameKey(artwork, settings, e);
            for (const OnionImageCache::CelKey& cel : frame.cels) {
                // Regroups the cels from per frame to per layer. Each key is cut down to its one
                // cel, so an edit on one layer leaves the other layers' skins equal and their
                // pictures reusable.
                auto it = std::find_if(
                    wanted.begin(), wanted.end(), [&](const LayerSkins& l) { return l.layerID == cel.layerID; });
                if (it == wanted.end()) it = wanted.insert(wanted.end(), LayerSkins {cel.layerID, {}});
                OnionImageCache::Key key = frame;
                key.cels = {cel};
                it->frames.push_back({std::move(key), e.opacity});
            }
        }
        // layOnionSkins relies on this bottom-first order; the order of discovery depends on which
        // frame first shows a layer.
        std::stable_sort(wanted.begin(), wanted.end(),
            [&](const LayerSkins& a, const LayerSkins& b) { return indexOf[a.layerID] < indexOf[b.layerID]; });
    }
    // An empty behindWanted_ is no match even for an empty list: after the front mode, pieces_ may
    // still hold its picture and must be dropped below.
    if (wanted == behindWanted_ && !behindWanted_.empty()) return pieces_;
    if (wanted.empty()) {
        behindWanted_.clear();
        behindFailed_.clear();
        dropPieces();
        return pieces_;
    }
    if (pieces_.empty() && wanted == behindFailed_) return pieces_;

    std::vector<OnionSkinPiece> made;
    std::vector<LayerSkins> madeSkins;
    const bool ok = withinPictureMemory([&] {
        const PixelRect canvas {0, 0, artwork.width - 1, artwork.height - 1};
        for (const LayerSkins& layer : wanted) {
            const auto kept = std::find(pieceSkins_.begin(), pieceSkins_.end(), layer);
            if (kept != pieceSkins_.end()) {
                made.push_back(pieces_[std::size_t(kept - pieceSkins_.begin())]);
                madeSkins.push_back(layer);
                continue;
            }
            // Over the cels' bounds on the canvas only: a small sprite
            // on a large canvas keeps a small picture.
            std::int64_t x0 = canvas.maxX + 1, y0 = canvas.maxY + 1, x1 = -1, y1 = -1;
            // The bounds start inverted, so they stay empty if no cel has a size. The sums are
            // done in 64 bits so a far-off cel cannot overflow them.
            for (const Layered& f : layer.frames)
                for (const OnionImageCache::CelKey& cel : f.key.cels) {
                    if (cel.width < 1 || cel.height < 1) continue;
                    x0 = std::min<std::int64_t>(x0, cel.x);
                    y0 = std::min<std::int64_t>(y0, cel.y);
                    x1 = std::max<std::int64_t>(x1, std::int64_t(cel.x) + cel.width - 1);
                    y1 = std::max<std::int64_t>(y1, std::int64_t(cel.y) + cel.height - 1);
                }
            // A 20 wide cel at x = -5 spans -5 to 14 and is cut to 0 to 14, making a 15 wide
            // picture.
            const PixelRect bounds {int(std::max<std::int64_t>(x0, 0)), int(std::max<std::int64_t>(y0, 0)),
                int(std::min<std::int64_t>(x1, canvas.maxX)), int(std::min<std::int64_t>(y1, canvas.maxY))};
            if (bounds.isEmpty() || bounds.maxY < bounds.minY) continue;
            LayerStack stack;
            stack.width = bounds.width();
            stack.height = bounds.height();
            for (const Layered& f : layer.frames) {
                LayerStackEntry e;
                e.buffer = onionFramePicture(artwork, f.key, bounds);
                ++framesMade_;
                e.opacity = std::clamp(f.opacity, 0.0, 1.0);
                e.width = stack.width;
                e.height = stack.height;
                stack.entries.push_back(std::move(e));
            }
            const std::vector<std::uint8_t> pixels = compositeStack(stack);
            made.push_back(
                {layer.layerID, PixelBuffer(stack.width, stack.height, std::span<const std::uint8_t>(pixels)),
                    bounds.minX, bounds.minY});
            madeSkins.push_back(layer);
        }
    });
    // Kept pieces are discarded along with the new ones, so the canvas shows no partial set; the
    // failed list is stored to stop repeated tries.
    if (!ok) {
        dropPieces();
        behindWanted_.clear();
        behindFailed_ = std::move(wanted);
        ++memoryFailures_;
        return pieces_;
    }
    pieces_ = std::move(made);
    pieceSkins_ = std::move(madeSkins);
    // Stored even when no piece came out, for instance with cels wholly off the canvas, so the
    // next equal call returns early.
    behindWanted_ = std::move(wanted);
    behindFailed_.clear();
    ++piecesGeneration_;
    return pieces_;
}

void OnionSkinRenderer::dropPieces()
{
    if (pieces_.empty()) return;
    pieces_.clear();
    pieceSkins_.clear();
    piecesOfPicture_.reset();
    ++piecesGeneration_;
}

void OnionSkinRenderer::clear()
{
    // The failure records go too, so the next request tries again even for skins that found no
    // memory before.
    dropPieces();
    behindWanted_.clear();
    behindFailed_.clear();
    cache_.clear();
    shown_.clear();
    failed_.clear();
    if (combined_) ++generation_;
    combined_.reset();
}

} // namespace ferno
