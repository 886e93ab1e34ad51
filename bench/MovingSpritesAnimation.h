#pragma once

// Pixel art in motion over a still scene, for the animated-export size
// benchmarks: a still background layer (a tiled floor of five colours) and
// a sprite layer of four small two-colour sprites that walk across it, one
// cel per layer per frame. Thirteen colours in all.

#include "model/Artwork.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace ferno::bench {

inline Artwork movingSpritesAnimation(int side, int frameCount)
{
    Artwork a = Artwork::make(side, side);
    a.frames.clear();
    a.backgroundColor = {0, 0, 0, 0};
    a.layers.push_back(ArtworkLayer::make("Sprites", side, side));
    const std::size_t bytes = std::size_t(side) * std::size_t(side) * 4;
    const auto put = [&](std::vector<std::uint8_t>& px, int x, int y, std::array<std::uint8_t, 3> c) {
        if (x < 0 || y < 0 || x >= side || y >= side) return;
        std::uint8_t* p = px.data() + (std::size_t(y) * std::size_t(side) + std::size_t(x)) * 4;
        p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
    };
    const std::array<std::uint8_t, 3> floor[5] = {
        {34, 32, 52}, {69, 40, 60}, {102, 57, 49}, {143, 86, 59}, {223, 113, 38}};
    std::vector<std::uint8_t> background(bytes, 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int tile = ((x / 16) + (y / 16) * 3) % 4;
            const bool edge = x % 16 == 0 || y % 16 == 0;
            put(background, x, y, floor[edge ? 4 : tile]);
        }
    const std::array<std::uint8_t, 3> body[4] = {{217, 160, 102}, {238, 195, 154}, {251, 242, 54}, {153, 229, 80}};
    const std::array<std::uint8_t, 3> outline[4] = {{106, 190, 48}, {55, 148, 110}, {75, 105, 47}, {82, 75, 36}};
    for (int f = 0; f < frameCount; ++f) {
        std::vector<std::uint8_t> sprites(bytes, 0);
        for (int s = 0; s < 4; ++s) {
            // Each sprite walks its own line, two or three pixels a frame.
            const int x0 = (20 + s * 50 + f * (2 + s % 2)) % (side - 24);
            const int y0 = 30 + s * 52 + ((f / 4) % 2) * 2;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x) {
                    const int dx = x - 12, dy = y - 12;
                    const int r = dx * dx + dy * dy;
                    if (r < 100) put(sprites, x0 + x, y0 + y, body[s]);
                    else if (r < 144) put(sprites, x0 + x, y0 + y, outline[s]);
                }
        }
        Frame frame;
        frame.duration = 80;
        Trace floorCel, spriteCel;
        floorCel.image = PixelBuffer(side, side, std::span<const std::uint8_t>(background));
        spriteCel.image = PixelBuffer(side, side, std::span<const std::uint8_t>(sprites));
        frame.traces.emplace(a.layers[0].id, std::move(floorCel));
        frame.traces.emplace(a.layers[1].id, std::move(spriteCel));
        a.frames.push_back(std::move(frame));
    }
    return a;
}

} // namespace ferno::bench
