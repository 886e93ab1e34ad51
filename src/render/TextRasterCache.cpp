#include "render/TextRasterCache.h"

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

TextLayerPicture padded(const TextLayerPicture& picture, int padding)
{
    const PixelBuffer& source = picture.buffer;
    const int w = source.width() + 2 * padding, h = source.height() + 2 * padding;
    std::vector<std::uint8_t> rgba(PixelBuffer::byteCount(w, h), 0);
    const auto rows = source.pixels();
    const std::size_t rowBytes = std::size_t(source.width()) * 4;
    for (int y = 0; y < source.height(); ++y)
        std::copy_n(rows.data() + std::size_t(y) * rowBytes, rowBytes,
            rgba.data() + (std::size_t(y + padding) * std::size_t(w) + std::size_t(padding)) * 4);
    return {PixelBuffer(w, h, std::span<const std::uint8_t>(rgba)),
        IntPoint {picture.origin.x - padding, picture.origin.y - padding}};
}

} // namespace

int textEffectPadding(const std::vector<LayerEffect>& effects)
{
    const auto reach = [](std::optional<std::int64_t> v, std::int64_t absent) {
        return std::clamp<std::int64_t>(v ? std::llabs(*v) : absent, 0, maxTextEffectPadding);
    };
    std::int64_t total = 0;
    for (const LayerEffect& e : effects) {
        if (!e.isVisible) continue;
        switch (e.type) {
        case LayerEffectType::outline:
            total += reach(e.outlineThickness, 1);
            break;
        case LayerEffectType::blur:
            total += reach(e.blurRadius, 1);
            break;
        case LayerEffectType::dropShadow:
            total += std::max(reach(e.shadowOffsetX, 0), reach(e.shadowOffsetY, 0)) + reach(e.shadowBlur, 0);
            break;
        default:
            break;
        }
    }
    return int(std::min<std::int64_t>(total, maxTextEffectPadding));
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
        const auto raster = renderText(text, fonts_, TextRasterizer::CanvasSize {canvasWidth, canvasHeight});
        Entry e;
        e.text = text;
        e.text.cachedRasterSnapshot.reset();
        e.canvasWidth = canvasWidth;
        e.canvasHeight = canvasHeight;
        e.fontsVersion = version;
        e.picture = {PixelBuffer(raster.width, raster.height, raster.rgba), raster.originInCanvas};
        ++renders_;
        if (entries_.size() >= maxEntries && !entries_.contains(layerId)) entries_.clear();
        it = entries_.insert_or_assign(layerId, std::move(e)).first;
    }
    Entry& e = it->second;
    if (padding == 0) return e.picture;
    if (e.padding != padding) {
        e.padded = padded(e.picture, padding);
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
