#include "formats/FlattenFrame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ferno {

namespace {

// A cel position to a whole-pixel offset, truncated toward zero; positions
// beyond any canvas are held where they can no longer reach it.
int pixelOffset(double coordinate)
{
    if (!std::isfinite(coordinate)) return std::numeric_limits<int>::min() / 2;
    constexpr double bound = 1 << 30;
    return static_cast<int>(std::trunc(std::clamp(coordinate, -bound, bound)));
}

std::uint8_t truncatedByte(double v)
{
    if (!(v > 0.0)) return 0;
    if (v >= 255.0) return 255;
    return static_cast<std::uint8_t>(v);
}

// Straight-alpha source-over in double precision with truncation. Onto a
// transparent pixel the colour is taken as it is: the blend reduces to the
// source colour there, and dividing by the alpha again would drop a level
// for many partial alphas, so exports would not keep straight alpha.
void paint(const PixelBuffer& image, std::vector<std::uint8_t>& canvas, int canvasWidth, int canvasHeight, int offsetX,
    int offsetY, double opacity)
{
    const auto& tiles = image.tiles();
    const int across = image.tilesAcross();
    if (across == 0) return;
    for (std::size_t n = 0; n < tiles.size(); ++n) {
        const std::uint8_t* bytes = tiles[n].data();
        if (!bytes) continue;
        const int tileX = static_cast<int>(n % static_cast<std::size_t>(across)) * PixelTile::size;
        const int tileY = static_cast<int>(n / static_cast<std::size_t>(across)) * PixelTile::size;
        const int columns = std::min(PixelTile::size, image.width() - tileX);
        const int rows = std::min(PixelTile::size, image.height() - tileY);
        for (int r = 0; r < rows; ++r) {
            const std::int64_t y = std::int64_t {tileY} + r + offsetY;
            if (y < 0 || y >= canvasHeight) continue;
            for (int c = 0; c < columns; ++c) {
                const std::int64_t x = std::int64_t {tileX} + c + offsetX;
                if (x < 0 || x >= canvasWidth) continue;
                const std::uint8_t* s
                    = bytes + static_cast<std::size_t>(r) * PixelTile::rowBytes + static_cast<std::size_t>(c) * 4;
                if (s[3] == 0) continue;
                std::uint8_t* d = canvas.data() + (static_cast<std::size_t>(y) * canvasWidth + x) * 4;
                const double a = double(s[3]) * opacity / 255.0;
                if (a >= 1.0) {
                    d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
                    continue;
                }
                const double k = 1.0 - a;
                const double da = double(d[3]) / 255.0;
                const double outAlpha = a + k * da;
                if (!(outAlpha > 0.0)) continue;
                if (d[3] == 0) {
                    d[0] = s[0], d[1] = s[1], d[2] = s[2];
                } else {
                    for (int i = 0; i < 3; ++i) d[i] = truncatedByte((a * s[i] + k * (da * d[i])) / outAlpha);
                }
                d[3] = truncatedByte(std::min(outAlpha * 255.0, 255.0));
            }
        }
    }
}

} // namespace

std::vector<std::uint8_t> flattenFrame(int frameIndex, const Artwork& artwork)
{
    const int width = std::max(artwork.width, 0);
    const int height = std::max(artwork.height, 0);
    std::vector<std::uint8_t> canvas(PixelBuffer::byteCount(width, height), 0);
    if (canvas.empty()) return canvas;
    if (artwork.backgroundColor.size() >= 4) {
        for (std::size_t i = 0; i < canvas.size(); i += 4)
            std::copy_n(artwork.backgroundColor.begin(), 4, canvas.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= artwork.frames.size()) return canvas;
    const Frame& frame = artwork.frames[static_cast<std::size_t>(frameIndex)];
    for (std::size_t index = 0; index < artwork.layers.size(); ++index) {
        const ArtworkLayer& layer = artwork.layers[index];
        // Visibility is inherited from every enclosing group.
        if (!artwork.isLayerEffectivelyVisible(static_cast<int>(index))) continue;
        if (!(layer.opacity > 0.0) || layer.isReference) continue;
        const Trace* cel = frame.trace(layer.id);
        if (!cel) continue;
        paint(cel->image, canvas, width, height, pixelOffset(cel->position.x), pixelOffset(cel->position.y),
            std::min(layer.opacity, 1.0));
    }
    return canvas;
}

} // namespace ferno
