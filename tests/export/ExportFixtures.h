#pragma once

// Small animations for the export tests: one layer whose cel in each frame
// holds a pattern of its own (a few colours, a transparent corner), so
// frames never coincide and each decodes back to a known picture.

#include "model/Artwork.h"
#include "render/FlattenFrame.h"

#include <cstdint>
#include <vector>

namespace ferno::exporttest {

inline std::vector<std::uint8_t> framePattern(int width, int height, int frame)
{
    std::vector<std::uint8_t> px(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = px.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
            if (x == 0 && y == 0) continue; // transparent corner
            p[0] = std::uint8_t(40 * frame + (x % 4) * 50);
            p[1] = std::uint8_t(200 - 30 * frame);
            p[2] = std::uint8_t((y % 2) * 120 + frame);
            p[3] = 255;
        }
    return px;
}

inline Artwork animation(int width, int height, const std::vector<std::int64_t>& durations)
{
    Artwork a;
    a.width = width;
    a.height = height;
    a.backgroundColor = {0, 0, 0, 0};
    a.layers.push_back(ArtworkLayer::make("L", width, height));
    for (std::size_t i = 0; i < durations.size(); ++i) {
        Frame f;
        f.duration = durations[i];
        Trace cel;
        cel.image = PixelBuffer(width, height, framePattern(width, height, int(i)));
        f.traces.emplace(a.layers[0].id, std::move(cel));
        a.frames.push_back(std::move(f));
    }
    return a;
}

} // namespace ferno::exporttest
