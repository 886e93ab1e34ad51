#include "render/TextRasterCache.h"

#include "effects/EffectsPipeline.h"
#include "model/ArtworkLayer.h"
#include "text/FontManager.h"
#include "text/TextRasterizer.h"

#include <algorithm>
#include <cstdlib>

namespace ferno {

namespace {

// Enough for every text layer of a few open documents; beyond it the cache
// starts afresh rather than keep pictures of layers long gone.
constexpr std::size_t maxEntries = 512;

} // namespace

TextRasterCache& TextRasterCache::shared()
{
    static TextRasterCache cache(FontManager::shared());
    return cache;
}

TextRasterCache::TextRasterCache(const FontManager& fonts)
    : fonts_(fonts)
{
}

bool sameDrawnText(const TextContent& a, const TextContent& b)
{
    return a.runs == b.runs && a.content == b.content && a.fontSize == b.fontSize && a.letterSpacing == b.letterSpacing
        && a.lineSpacing == b.lineSpacing && a.hAlign == b.hAlign && a.vAlign == b.vAlign && a.boxMode == b.boxMode
        && a.rotation == b.rotation && a.tabWidthPx == b.tabWidthPx;
}

const TextContent* drawnText(const ArtworkLayer& layer)
{
    return layer.isText && layer.text ? &*layer.text : nullptr;
}

namespace {

// [from, to) on one axis, canvas pixels.
struct Span {
    long long from = 0;
    long long to = 0;
};

// The part of the text's picture with its margin (`whole`, the picture grown
// by `margin` on every side) that the canvas needs: what lies on it or within
// the margin's reach of it, for an effect drawing onto the canvas reads no
// further. The start moves only by whole steps of 8 from the picture's, so
// ordered dithers keep the phase they have in the whole picture.
Span neededPart(Span whole, long long canvas, long long margin)
{
    constexpr long long phase = 8;
    long long from = std::max(whole.from, -margin);
    const long long to = std::min(whole.to, canvas + margin);
    if (to <= from) return {whole.from, whole.from + 1};
    from = whole.from + (from - whole.from) / phase * phase;
    return {from, to};
}

// The text's picture with a transparent margin of `margin` on every side,
// made only as far as the canvas can show it and the margin's effects reach
// onto it: a box of any size costs no more than the canvas and the margin.
TextLayerPicture drawnPart(
    const TextContent& text, const FontManager& fonts, int canvasWidth, int canvasHeight, int margin)
{
    const TextLayout layout = TextLayout::compute(text, fonts);
    const TextRasterizer::PictureSize size = TextRasterizer::wholeSize(text, layout);
    const IntPoint origin = text.boxMode.origin;
    const Span xs = neededPart(
        {(long long)origin.x - margin, (long long)origin.x + size.width + margin}, std::max(canvasWidth, 0), margin);
    const Span ys = neededPart(
        {(long long)origin.y - margin, (long long)origin.y + size.height + margin}, std::max(canvasHeight, 0), margin);
    const int w = int(xs.to - xs.from), h = int(ys.to - ys.from);
    std::vector<std::uint8_t> rgba(PixelBuffer::byteCount(w, h), 0);
    // The text within that part, if any reaches it.
    const long long left = std::max<long long>(xs.from - origin.x, 0), top = std::max<long long>(ys.from - origin.y, 0);
    const long long right = std::min<long long>(xs.to - origin.x, size.width);
    const long long bottom = std::min<long long>(ys.to - origin.y, size.height);
    if (left < right && top < bottom) {
        const auto raster
            = TextRasterizer::render(text, layout, fonts, {int(right - left), int(bottom - top), int(left), int(top)});
        const long long dx = raster.originInCanvas.x - xs.from, dy = raster.originInCanvas.y - ys.from;
        for (int y = 0; y < raster.height && y + dy < h; ++y)
            std::copy_n(&raster.rgba[std::size_t(y) * std::size_t(raster.width) * 4],
                std::size_t(std::min<long long>(raster.width, w - dx)) * 4,
                &rgba[(std::size_t(y + dy) * std::size_t(w) + std::size_t(dx)) * 4]);
    }
    return {PixelBuffer(w, h, std::span<const std::uint8_t>(rgba)), IntPoint {int(xs.from), int(ys.from)}};
}

} // namespace

int textEffectPadding(const std::vector<LayerEffect>& effects)
{
    // A text layer draws every effect but the mirror.
    std::vector<LayerEffect> drawn = effects;
    std::erase_if(drawn, [](const LayerEffect& e) { return e.type == LayerEffectType::mirror; });
    return int(std::min<std::int64_t>(effectReach(drawn, 0, 0), maxTextEffectPadding));
}

TextLayerPicture TextRasterCache::picture(
    const Uuid& layerId, const TextContent& text, int canvasWidth, int canvasHeight, int padding)
{
    std::lock_guard lock(mutex_);
    padding = std::clamp(padding, 0, maxTextEffectPadding);
    const int version = fonts_.version();
    auto it = entries_.find(layerId);
    const bool current = it != entries_.end() && it->second.canvasWidth == canvasWidth
        && it->second.canvasHeight == canvasHeight && it->second.fontsVersion == version
        && sameDrawnText(it->second.text, text);
    if (!current) {
        Entry e;
        e.text = text;
        e.text.cachedRasterSnapshot.reset();
        e.canvasWidth = canvasWidth;
        e.canvasHeight = canvasHeight;
        e.fontsVersion = version;
        e.picture = drawnPart(text, fonts_, canvasWidth, canvasHeight, 0);
        ++renders_;
        if (entries_.size() >= maxEntries && !entries_.contains(layerId)) entries_.clear();
        it = entries_.insert_or_assign(layerId, std::move(e)).first;
    }
    Entry& e = it->second;
    if (padding == 0) return e.picture;
    if (e.padding != padding) {
        e.padded = drawnPart(text, fonts_, canvasWidth, canvasHeight, padding);
        e.padding = padding;
    }
    return e.padded;
}

void TextRasterCache::invalidate(const Uuid& layerId)
{
    std::lock_guard lock(mutex_);
    entries_.erase(layerId);
}

void TextRasterCache::clear()
{
    std::lock_guard lock(mutex_);
    entries_.clear();
}

std::size_t TextRasterCache::size() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::uint64_t TextRasterCache::renderCount() const
{
    std::lock_guard lock(mutex_);
    return renders_;
}

} // namespace ferno
