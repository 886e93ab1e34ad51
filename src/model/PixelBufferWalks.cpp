// Walks over the tile mirror that skip empty tiles, and source-over
// compositing of a buffer onto flat RGBA bytes.

#include "model/PixelBuffer.h"

#include <algorithm>
#include <cstring>

namespace ferno {

void PixelBuffer::accumulateOpaqueColorCounts(ColorCounts& counts) const
{
    walkTiles([&](int, int, const std::uint8_t* px) {
        ++counts[std::uint32_t(px[0]) << 16 | std::uint32_t(px[1]) << 8 | px[2]];
        return true;
    });
}

void PixelBuffer::markOpaqueMask(
    std::uint8_t threshold, std::vector<bool>& mask, int stride, std::optional<PixelRect>& bounds) const
{
    walkTiles([&](int x, int y, const std::uint8_t* px) {
        if (px[3] <= threshold) return true;
        const std::int64_t index = std::int64_t(y) * stride + x;
        if (index >= 0 && std::uint64_t(index) < mask.size()) mask[std::size_t(index)] = true;
        if (!bounds)
            bounds = PixelRect {x, y, x, y};
        else
            bounds->include(x, y);
        return true;
    });
}

void PixelBuffer::composite(
    std::span<std::uint8_t> destination, int dw, int dh, int offsetX, int offsetY, double opacity) const
{
    if (dw <= 0 || dh <= 0) return;
    const auto& tiles = *tiles_;
    const int across = tilesAcross();
    if (across == 0) return;
    const std::size_t size = destination.size();
    std::uint8_t* dst = destination.data();
    // The same values the per-pixel formulas give, computed once per alpha.
    double sourceAlpha[256];
    double destinationAlpha[256];
    for (int v = 0; v < 256; ++v) {
        sourceAlpha[v] = (double(v) * opacity) / 255.0;
        destinationAlpha[v] = double(v) / 255.0;
    }
    const bool opaqueReplaces = sourceAlpha[255] >= 1.0;
    bool haveLast = false;
    std::uint32_t lastSource = 0, lastDestination = 0, lastResult = 0;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const std::uint8_t* bytes = tiles[i].data();
        if (!bytes) continue;
        const int tx = int(i % std::size_t(across));
        const int ty = int(i / std::size_t(across));
        const int cols = std::min(tileSize, width_ - tx * tileSize);
        const int rows = std::min(tileSize, height_ - ty * tileSize);
        if (cols < 1 || rows < 1) continue;
        // Clip the tile's area to the destination once instead of per pixel.
        const std::int64_t baseX = std::int64_t(tx) * tileSize + offsetX;
        const std::int64_t baseY = std::int64_t(ty) * tileSize + offsetY;
        const int c0 = int(std::clamp<std::int64_t>(-baseX, 0, cols));
        const int c1 = int(std::clamp<std::int64_t>(dw - baseX, 0, cols));
        const int r0 = int(std::clamp<std::int64_t>(-baseY, 0, rows));
        const int r1 = int(std::clamp<std::int64_t>(dh - baseY, 0, rows));
        for (int r = r0; r < r1; ++r) {
            const std::uint8_t* s = bytes + std::size_t(r) * PixelTile::rowBytes + std::size_t(c0) * 4;
            std::size_t j = (std::size_t(baseY + r) * std::size_t(dw) + std::size_t(baseX + c0)) * 4;
            // A fully opaque run replaces the destination bytes as they are.
            const std::size_t runBytes = std::size_t(c1 - c0) * 4;
            if (opaqueReplaces && j + runBytes <= size) {
                bool opaque = true;
                for (std::size_t k = 3; k < runBytes && opaque; k += 4) opaque = s[k] == 255;
                if (opaque) {
                    std::memcpy(dst + j, s, runBytes);
                    continue;
                }
            }
            for (int c = c0; c < c1; ++c, s += 4, j += 4) {
                if (s[3] == 0) continue;
                if (j + 3 >= size) continue;
                std::uint8_t* d = dst + j;
                const double sa = sourceAlpha[s[3]];
                if (sa >= 1.0) {
                    d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
                    continue;
                }
                // Pictures repeat colours: the blend of the same two pixels is
                // the same, so the last one is remembered.
                std::uint32_t sourceBits, destinationBits;
                std::memcpy(&sourceBits, s, 4);
                std::memcpy(&destinationBits, d, 4);
                if (haveLast && sourceBits == lastSource && destinationBits == lastDestination) {
                    std::memcpy(d, &lastResult, 4);
                    continue;
                }
                const double da = destinationAlpha[d[3]];
                const double oa = sa + (1.0 - sa) * da;
                if (!(oa > 0.0)) continue;
                for (int k = 0; k < 3; ++k)
                    d[k] = saturatingByte((sa * double(s[k]) + (1.0 - sa) * (da * double(d[k]))) / oa);
                d[3] = saturatingByte(std::min(oa * 255.0, 255.0));
                haveLast = true;
                lastSource = sourceBits;
                lastDestination = destinationBits;
                std::memcpy(&lastResult, d, 4);
            }
        }
    }
}

} // namespace ferno
