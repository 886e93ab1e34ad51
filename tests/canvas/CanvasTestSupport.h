#pragma once

// Small artworks for the compositor tests: one frame, layers added bottom
// first, each with a cel of the given pixels.

#include "model/Artwork.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ferno::canvastest {

using Rgba = std::array<std::uint8_t, 4>;

struct Scene {
    Artwork artwork;
    Scene(int width, int height)
    {
        artwork.width = width;
        artwork.height = height;
        artwork.frames.emplace_back();
    }
    ArtworkLayer& add(PixelBuffer image, Point position = {})
    {
        artwork.layers.push_back(ArtworkLayer::make("L", artwork.width, artwork.height));
        Trace cel;
        cel.image = std::move(image);
        cel.position = position;
        artwork.frames[0].traces.emplace(artwork.layers.back().id, std::move(cel));
        return artwork.layers.back();
    }
    // A layer of one colour over the whole canvas.
    ArtworkLayer& addFilled(Rgba c)
    {
        return add(PixelBuffer::filled(artwork.width, artwork.height, PixelColor {c[0], c[1], c[2], c[3]}.packed()));
    }
    Trace& cel(std::size_t layer) { return *artwork.frames[0].trace(artwork.layers[layer].id); }
};

inline Rgba pixelAt(const std::vector<std::uint8_t>& pixels, int width, int x, int y)
{
    const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

} // namespace ferno::canvastest
