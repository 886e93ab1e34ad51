#pragma once

#include "model/Artwork.h"
#include "platform/image/RgbaImage.h"

#include <cstdint>
#include <optional>
#include <span>

namespace ferno {

// A decoded still picture as a new artwork: one plain visible layer
// "Layer 1" of the picture's size, one 100 ms frame whose one cel holds the
// pixels at (0, 0), a transparent background, RGBA colour, no palettes and
// symmetry off. Every id is new. The picture's size must be at least 1 x 1.
Artwork stillImageArtwork(RgbaImage image);

// The largest width and height of an imported animation's canvas (inclusive).
inline constexpr int maxImportedAnimationDimension = 4096;

// An image file as a new artwork with one layer "Layer 1" and one frame per
// picture of the file: every frame of an animated GIF or WebP, fully
// composed on the canvas, with its display time in milliseconds (at least
// 10; 100 where the file gives none); one 100 ms frame for a still picture.
// Each frame holds its own cel (not linked). Nothing when the bytes do not
// decode or the canvas is wider or taller than 4096 pixels; never throws.
std::optional<Artwork> importImageAsArtwork(std::span<const std::uint8_t> bytes);

} // namespace ferno
