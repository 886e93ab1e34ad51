#pragma once

// Rows of the colour square's hue and tint/shade pictures, eight pixels at
// a time on processors with 512-bit vectors and one at a time elsewhere.
// Both give the bytes of hsbToRGB and rgbToHSB exactly: every step is the
// same operation in the same order, and where the wide rows replace a
// division it is by a correctly rounded quotient (a reciprocal and one
// fused correction step), which is the same number.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ferno::picture {

// Pixels per lane step. The rows read their inputs in whole blocks of up to
// two steps, so input planes are padded to a multiple of squarePadding (the
// padding's pixels are computed and dropped).
inline constexpr std::size_t squareLaneCount = 8;
inline constexpr std::size_t squarePadding = 2 * squareLaneCount;
std::size_t paddedToLanes(std::size_t n);

// Whether the wide rows run: the processor has them and they are allowed.
bool wideSquareLanes();
// Lets tests run the pictures both ways; returns the previous setting.
bool allowWideSquareLanes(bool allowed);

// Working rows, kept across the rows of a picture.
struct SquareRowScratch {
    std::vector<std::uint32_t> runs, converted;
    std::vector<std::uint16_t> starts;
    std::vector<std::uint8_t> planes;
    std::vector<double> units;
};

// One row of the hue square: saturation xs[i] (padded), brightness b, the
// hue's sector and edge factor (edge within [0, 1]); n RGBA pixels, alpha
// 255.
void hueSquareRow(
    int sector, double edge, const double* xs, std::size_t n, double b, std::uint8_t* rgba, SquareRowScratch& scratch);

// One row of the tint/shade square: each channel's byte is white + k x
// inner (planes of `stride` values within [0, 255], k and white of the
// tint-shade mix), taken through rgbToHSB and back through hsbToRGB; n
// RGBA pixels, alpha 255.
void tintShadeSquareRow(const double* inner, std::size_t stride, std::size_t n, double k, double white,
    std::uint8_t* rgba, SquareRowScratch& scratch);

// hsbToRGB(rgbToHSB(r, g, b)) of n pixels packed r | g << 8 | b << 16 (the
// top byte is ignored and comes back 255), the way the rows above do it.
void roundTripHSB(const std::uint32_t* in, std::size_t n, std::uint32_t* out);

} // namespace ferno::picture
