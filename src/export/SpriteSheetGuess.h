#pragma once

// Guessing a sprite sheet's frame grid from its pixels: empty lines between
// the sprites, then the periodicity of the pixel counts, then the sizes of
// the separate sprites, then a common size; finally the gaps are nudged onto
// the emptiest lines. The guess is a starting value the user edits, so it
// never fails: unusable input gives the default grid.

#include "export/SpriteSheetImportPort.h"
#include "model/PixelColor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace ferno {

// 32 x 32 frames, no padding, no offset, scale 1.
SpriteSheetImportGuess defaultSpriteSheetGuess();

// The sheet's most common border colour, sampled at a step of one pixel per
// 512 of the shorter side (corners count twice); none when nothing could be
// sampled (no pixels, or fewer bytes than width x height x 4).
std::optional<PixelColor> sampledBorderColor(std::int64_t width, std::int64_t height, std::span<const std::uint8_t> rgba);

// A common sprite side for a length: 64, 48, 32, 16, 24 or 8 when it divides
// the length (tried in that order), else min(length, 32).
std::int64_t preferredCellSize(std::int64_t length);

// The common sprite size (8 ... 128, times the scale) nearest to the value;
// the smaller one on a tie.
std::int64_t snapToCommonCellSize(std::int64_t value, std::int64_t scale);

// The factor (4, 3 or 2; else 1) by which the art was enlarged.
std::int64_t detectSourceScale(std::span<const std::uint8_t> rgba, std::int64_t width, std::int64_t height,
    std::optional<PixelColor> background);

// The guessed grid. When isCancelled turns true the work ends early with
// the default guess (the caller throws that guess away).
SpriteSheetImportGuess detectSpriteSheetGrid(std::span<const std::uint8_t> rgba, std::int64_t width,
    std::int64_t height, const std::function<bool()>& isCancelled = {});

} // namespace ferno
