#include "render/TextRasterCache.h"

#include "model/ArtworkLayer.h"
#include "text/FontManager.h"
#include "text/TextRasterizer.h"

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

TextRasterCache::TextRasterCache(const FontManager& fonts) : fonts_(fonts) {}

bool sameDrawnText(const TextContent& a, const TextContent& b)
{
    return a.runs == b.runs && a.content == b.content && a.fontSize == b.fontSize && a.letterSpacing == b.letterSpacing
        && a.lineSpacing == b.lineSpacing && a.hAlign == b.hAlign && a.vAlign == b.vAlign && a.boxMode == b.boxMode
        && a.rotation == b.rotation && a.tabWidthPx == b.tabWidthPx;
}

const TextContent* drawnText(const ArtworkLayer& layer) { return layer.isText && layer.text ? &*layer.text : nullptr; }

TextLayerPicture TextRasterCache::picture(const Uuid& layerId, const TextContent& text, int canvasWidth, int canvasHeight)
{
    std::lock_guard lock(mutex_);
    const int version = fonts_.version();
    if (const auto it = entries_.find(layerId); it != entries_.end()) {
        const Entry& e = it->second;
        if (e.canvasWidth == canvasWidth && e.canvasHeight == canvasHeight && e.fontsVersion == version
            && sameDrawnText(e.text, text))
            return e.picture;
    }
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
    return entries_.insert_or_assign(layerId, std::move(e)).first->second.picture;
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
