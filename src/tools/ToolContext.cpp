/*
 * Turns the snapshot a tool gets with an event into values it can paint with. View points become
 * pixels, pixels are wrapped for tile mode or mapped to tile cells, and colours are fitted to the
 * artwork's colour mode. Palette and layer indices are range-checked before use, so a stale one
 * leads to a fallback instead of a bad read. The other methods pass artwork, warnings and random
 * numbers through optional callbacks and sources.
 */
#include "tools/ToolContext.h"

#include "tools/RandomSource.h"

#include <cmath>
#include <cstdlib>

namespace ferno {

namespace {

constexpr double pixelLimit = double(1 << 30);

// The remainder keeps the sign of v, so the size is added and the remainder taken again: -3 in a
// width of 16 gives -3, then 13. The size must be 1 or more, which the tile mode methods test
// first.
std::int64_t wrapped(std::int64_t v, std::int64_t size)
{
    return ((v % size) + size) % size;
}

// Tries the pixel one canvas back, inside and one canvas on, and keeps the one closest to the
// reference. With size 16, v 16 and reference 15, the candidates -16, 0 and 16 lie 31, 15 and 1
// away, so 16 wins although it is outside the canvas. A tie keeps the lower candidate.
std::int64_t wrappedNear(std::int64_t v, std::int64_t size, std::int64_t reference)
{
    const std::int64_t c = wrapped(v, size);
    std::int64_t best = c - size;
    for (const std::int64_t candidate : {c, c + size})
        if (std::llabs(candidate - reference) < std::llabs(best - reference)) best = candidate;
    return best;
}

} // namespace

PixelPoint ToolContext::pixelPoint(double x, double y) const
{
    // Written as a negation so that a NaN zoom is caught too.
    if (!(zoomLevel > 0) || !std::isfinite(zoomLevel)) return {};
    auto toPixel = [&](double v, double offset) -> std::int64_t {
        // Floor, unlike truncation, keeps the first pixel left of the canvas at -1: view 9 with
        // offset 10 and zoom 4 gives -0.25, so -1. The finite test has to precede the cast, which
        // is undefined for NaN.
        const double p = std::floor((v - offset) / zoomLevel);
        if (!std::isfinite(p)) return 0;
        return std::int64_t(std::clamp(p, -pixelLimit, pixelLimit));
    };
    PixelPoint p {toPixel(x, canvasOffset.x), toPixel(y, canvasOffset.y)};
    if (snapToGrid && gridSize >= 2) {
        p.x = p.x / gridSize * gridSize;
        p.y = p.y / gridSize * gridSize;
    }
    return p;
}

PixelPoint ToolContext::wrapForTileMode(PixelPoint p) const
{
    if (!tileMode || *tileMode == TileMode::off || artwork.width < 1 || artwork.height < 1) return p;
    if (wrapsHorizontally(*tileMode)) p.x = wrapped(p.x, artwork.width);
    if (wrapsVertically(*tileMode)) p.y = wrapped(p.y, artwork.height);
    return p;
}

PixelPoint ToolContext::wrapForTileModeNear(PixelPoint p, PixelPoint reference) const
{
    if (!tileMode || *tileMode == TileMode::off || artwork.width < 1 || artwork.height < 1) return p;
    if (wrapsHorizontally(*tileMode)) p.x = wrappedNear(p.x, artwork.width, reference.x);
    if (wrapsVertically(*tileMode)) p.y = wrappedNear(p.y, artwork.height, reference.y);
    return p;
}

PixelColor ToolContext::effectiveColor(PixelColor color) const
{
    switch (artwork.colorMode) {
    case ColorMode::rgba:
        return color;
    case ColorMode::indexed: {
        const auto index = artwork.activePaletteIndex;
        if (index && *index >= 0 && std::size_t(*index) < artwork.palettes.size()) {
            const Palette& palette = artwork.palettes[std::size_t(*index)];
            if (!palette.colors.empty()) {
                // A fully transparent colour stays transparent; matching it would paint some
                // palette entry instead.
                if (color.a == 0) return {0, 0, 0, 0};
                const auto nearest = palette.nearestColorIndex(color);
                if (nearest && *nearest >= 0 && std::size_t(*nearest) < palette.colors.size())
                    return palette.colors[std::size_t(*nearest)];
                return color;
            }
        }
        return color.grayscale();
    }
    case ColorMode::grayscale:
        return color.grayscale();
    }
    return color;
}

InkContext ToolContext::inkContext() const
{
    InkContext ink;
    ink.opacity = 1.0;
    if (activePalette) {
        ink.palette = activePalette;
    } else if (const auto index = artwork.activePaletteIndex;
               index && *index >= 0 && std::size_t(*index) < artwork.palettes.size()) {
        ink.palette = artwork.palettes[std::size_t(*index)];
    }
    ink.ramp = ramp;
    ink.isOptionClick = isOptionClick;
    ink.isRightClick = isRightClick;
    const ArtworkLayer* layer = activeLayer();
    ink.isTransparencyLocked = layer && layer->isTransparencyLocked;
    ink.rampTolerance = rampTolerance;
    return ink;
}

const ArtworkLayer* ToolContext::activeLayer() const
{
    if (activeLayerIndex < 0 || std::size_t(activeLayerIndex) >= artwork.layers.size()) return nullptr;
    return &artwork.layers[std::size_t(activeLayerIndex)];
}

std::optional<std::pair<int, int>> ToolContext::activeLayerTileSize() const
{
    const ArtworkLayer* layer = activeLayer();
    // A tile side below 1 (possible in a damaged file) would divide by zero.
    if (!layer || !layer->tileWidth || !layer->tileHeight || *layer->tileWidth < 1 || *layer->tileHeight < 1)
        return std::nullopt;
    return std::pair {*layer->tileWidth, *layer->tileHeight};
}

std::optional<std::pair<std::int64_t, std::int64_t>> ToolContext::activeLayerTileCell(PixelPoint p) const
{
    const auto size = activeLayerTileSize();
    if (!size) return std::nullopt;
    // With a tile width of 8, pixel 17 is in column 2, while pixels -3 and 3 both give column 0,
    // so a negative pixel cannot be recognised from its cell.
    return std::pair {p.x / size->first, p.y / size->second};
}

Artwork ToolContext::takeWorkingArtwork()
{
    if (!takeArtwork) return artwork;
    artwork.frames.clear();
    return takeArtwork();
}

void ToolContext::updateWorkingState(Artwork art) const
{
    if (updateWorkingArtwork)
        updateWorkingArtwork(std::move(art));
    else if (updateArtwork)
        updateArtwork(std::move(art));
}

RandomSource& ToolContext::random() const
{
    if (randomSource) return *randomSource;
    // One generator per thread, so threads do not share its state.
    static thread_local SystemRandomSource shared;
    return shared;
}

void ToolContext::warn(const std::string& text) const
{
    if (showCanvasWarning) showCanvasWarning(text);
}

} // namespace ferno
