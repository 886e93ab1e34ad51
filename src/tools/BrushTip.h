#pragma once

// The tip geometry and dither rules the pencil and the brush share: the
// footprint of each tip shape at a size, the footprint of a custom mask, the
// canvas-anchored square, rotation of a footprint, and the ordered and noise
// dither tests of a dab.

#include "base/Geometry.h"
#include "model/BrushShape.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class RandomSource;
struct ToolContext;

using TipOffsets = std::vector<IntPoint>;

// The footprint of a square, circle or diamond of size s (s values per axis,
// from -(s / 2) to s - s / 2 - 1, one more on the negative side for even s),
// row by row. Size 1 (or less) is the single pixel (0, 0). A custom shape
// gives the square here; callers with a mask use customStampOffsets.
TipOffsets shapeTipOffsets(BrushShape shape, int size);

// The footprint of a custom mask (one byte per tip pixel, non-zero covered),
// enlarged by the whole factor max(size / max(w, h), 1) and centred. Empty
// when nothing is covered.
TipOffsets customStampOffsets(std::span<const std::uint8_t> mask, int width, int height, int size);
// The whole factor a custom tip of this size is enlarged by.
int customTipScale(int width, int height, int size);

// Every offset of the full square of the size, row by row: the dab of a
// canvas-anchored tip, whose mask then decides by canvas position.
TipOffsets canvasAlignedSquare(int size);

// Each offset turned by the angle (degrees) and rounded half away from zero;
// an offset landing on an earlier one is dropped (first occurrences kept).
TipOffsets rotatedOffsets(const TipOffsets& offsets, double degrees);

// Rounds half away from zero.
std::int64_t roundedHalfAway(double v);

// ---- Dither ----------------------------------------------------------------

// The 4 x 4 Bayer index matrix and the 8 x 8 table of the dab dither, read
// row by row; values over 16 and 64.
inline constexpr int bayer4Table[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
inline constexpr int bayer8Table[64] = {0, 48, 12, 60, 3, 51, 15, 63, 32, 16, 44, 28, 35, 19, 47, 31, 8, 56, 4, 52, 11,
    59, 7, 55, 40, 24, 36, 20, 43, 27, 39, 23, 2, 50, 14, 62, 1, 49, 13, 61, 34, 18, 46, 30, 33, 17, 45, 29, 10, 58, 6,
    54, 9, 57, 5, 53, 42, 26, 38, 22, 41, 25, 37, 21};

// Whether a dab pixel at canvas position (gx, gy) passes the pattern at
// threshold T: "bayer4x4" and "bayer8x8" compare their table value at the
// absolute coordinates, "noise" a uniform draw; any other name passes unless
// T < 0.
bool passesDabDither(std::string_view pattern, std::int64_t gx, std::int64_t gy, double threshold, RandomSource& random);

// The pressure factor P = (1 - sensitivity) + max(pressure, 0.05) x
// sensitivity (single precision) when pen pressure is active (pen input and
// pressure enabled), else nothing.
std::optional<float> dabPressureFactor(const ToolContext& context);

// The pattern of one dab: one of the algorithmic patterns chosen by the
// pressure (0.5 without it) when there are any, else the preset's pattern.
std::optional<std::string> dabDitherPattern(const ToolContext& context, std::optional<float> pressure);

} // namespace ferno
