#include "canvas/overlays/OnionSkins.h"
#include "model/GroupChains.h"

#include "canvas/CanvasViewModel.h"
#include "render/Compositor.h"
#include "render/LayerStack.h"
#include "render/PictureMemory.h"

#include <algorithm>
#include <cmath>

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
    auto add = [&](std::int64_t k, double opacity, OnionSide side) {
        if (k < 0 || k >= n) return;
        OnionEntry e {int(k), opacity, side, std::nullopt};
        if (tinted) e.tint = onionTintColor(side);
        out.push_back(e);
    };
    for (std::int64_t i = 1; i <= m; ++i) {
        const double opacity = s.opacityBase * std::pow(s.opacityStep, double(i - 1));
        if (!(opacity > 0.01)) continue;
        if (i <= s.prevFrames) {
            std::int64_t k = c - i;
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
            entries_.splice(entries_.begin(), entries_, it);
            return &entries_.front().picture;
        }
    return nullptr;
}

void OnionImageCache::insert(Key key, PixelBuffer picture)
{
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
        if (px[i + 3] == 0) continue;
        for (int k = 0; k < 3; ++k) {
            const double v = type == OnionSkinType::silhouette ? t[k] : px[i + k] * (1 - tint.alpha) + t[k] * tint.alpha;
            px[i + k] = std::uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
        }
    }
}

} // namespace

PixelBuffer onionFramePicture(const Artwork& artwork, const OnionImageCache::Key& key)
{
    LayerStack stack;
    stack.width = key.width;
    stack.height = key.height;
    stack.frameIndex = key.frameIndex;
    if (key.frameIndex >= 0 && std::size_t(key.frameIndex) < artwork.frames.size()) {
        const Frame& frame = artwork.frames[std::size_t(key.frameIndex)];
        for (const auto& cel : key.cels) {
            const Trace* trace = frame.trace(cel.layerID);
            if (!trace) continue;
            LayerStackEntry e;
            e.id = cel.layerID;
            e.buffer = trace->image;
            e.offsetX = cel.x;
            e.offsetY = cel.y;
            e.opacity = std::clamp(cel.opacity, 0.0, 1.0);
            e.width = cel.width;
            e.height = cel.height;
            stack.entries.push_back(std::move(e));
        }
    }
    std::vector<std::uint8_t> pixels = compositeStack(stack);
    applyLook(pixels, key.type, key.tintSide);
    return PixelBuffer(key.width, key.height, std::span<const std::uint8_t>(pixels));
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

void OnionSkinRenderer::clear()
{
    cache_.clear();
    shown_.clear();
    failed_.clear();
    if (combined_) ++generation_;
    combined_.reset();
}

} // namespace ferno
