#pragma once

// Pixel art in motion for the export benchmarks: 48 colours in a diagonal
// pattern that moves a few pixels each frame, crossed by transparent bands,
// one full cel per frame.

#include "model/Artwork.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace ferno::bench {

inline Artwork movingPatternAnimation(
    int side, int frameCount, int stripe, int band, std::int64_t durationMs, std::vector<std::uint8_t> background)
{
    Artwork a = Artwork::make(side, side);
    a.backgroundColor = std::move(background); // RGBA
    a.frames.assign(std::size_t(frameCount), Frame {});
    std::vector<std::uint8_t> px(std::size_t(side) * std::size_t(side) * 4);
    for (int f = 0; f < frameCount; ++f) {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                std::uint8_t* p = px.data() + (std::size_t(y) * std::size_t(side) + std::size_t(x)) * 4;
                const int c = ((x + y + f * 3) / stripe) % 48;
                p[0] = std::uint8_t(c * 5);
                p[1] = std::uint8_t(255 - c * 4);
                p[2] = std::uint8_t((c * 37) % 256);
                p[3] = (y / band + f) % 9 == 0 ? 0 : 255;
            }
        Trace cel;
        cel.image = PixelBuffer(side, side, std::span<const std::uint8_t>(px));
        a.frames[std::size_t(f)].traces.emplace(a.layers[0].id, cel);
        a.frames[std::size_t(f)].duration = durationMs;
    }
    return a;
}

} // namespace ferno::bench
