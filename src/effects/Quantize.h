#pragma once

// Colour quantisation: four palette builders and the pass that remaps a
// cel's pixels onto the palette, with or without ordered dithering. Every
// builder gives the same palette for the same picture on every run.

#include "base/Json.h"
#include "effects/EffectSupport.h"
#include "model/PixelBuffer.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace ferno {

enum class QuantizeAlgorithm { octree, medianCut, wu, popularity };

inline constexpr EnumEntry<QuantizeAlgorithm> quantizeAlgorithmTable[] = {
    {QuantizeAlgorithm::octree, "octree"},
    {QuantizeAlgorithm::medianCut, "medianCut"},
    {QuantizeAlgorithm::wu, "wu"},
    {QuantizeAlgorithm::popularity, "popularity"},
};

enum class QuantizeDither { none, bayer2, bayer4, bayer8, floydSteinberg, atkinson, jarvis };

inline constexpr EnumEntry<QuantizeDither> quantizeDitherTable[] = {
    {QuantizeDither::none, "none"},
    {QuantizeDither::bayer2, "bayer2"},
    {QuantizeDither::bayer4, "bayer4"},
    {QuantizeDither::bayer8, "bayer8"},
    {QuantizeDither::floydSteinberg, "floydSteinberg"},
    {QuantizeDither::atkinson, "atkinson"},
    {QuantizeDither::jarvis, "jarvis"},
};

std::string_view rawValue(QuantizeAlgorithm a);
std::string_view displayName(QuantizeAlgorithm a);
std::optional<QuantizeAlgorithm> quantizeAlgorithmFromRawValue(std::string_view text);
std::string_view rawValue(QuantizeDither d);
std::string_view displayName(QuantizeDither d);
std::optional<QuantizeDither> quantizeDitherFromRawValue(std::string_view text);
// Side of the ordered matrix (2, 4, 8), none for the others.
std::optional<int> matrixSize(QuantizeDither d);
// Whether the editor offers it (the error-diffusion kinds are not built).
bool isAvailable(QuantizeDither d);

template <> struct JsonCodec<QuantizeAlgorithm> {
    static QuantizeAlgorithm read(const Json& j, const std::string& path) { return readEnum(j, quantizeAlgorithmTable, path); }
    static Json write(QuantizeAlgorithm v) { return Json(std::string(rawValue(v))); }
};
template <> struct JsonCodec<QuantizeDither> {
    static QuantizeDither read(const Json& j, const std::string& path) { return readEnum(j, quantizeDitherTable, path); }
    static Json write(QuantizeDither v) { return Json(std::string(rawValue(v))); }
};

// Remaps every visible pixel that passes the selection onto a palette of at
// most maxColors built by the algorithm; alpha and the index planes stay.
// progress gets y / height every 8th row; isCancelled is asked at each row
// change and stops the walk (the partly remapped copy is returned).
// The error-diffusion kinds remap without dithering.
PixelBuffer quantizePixels(const PixelBuffer& pixels, int maxColors, const KernelSelection& selection,
    QuantizeAlgorithm algorithm, QuantizeDither dither, const std::function<void(double)>& progress = {},
    const std::function<bool()>& isCancelled = {});

// Every builder gives no colour for maxColors below 2; all colours are opaque.
std::vector<PixelColor> buildOctreePalette(const PixelBuffer& pixels, int maxColors);
std::vector<PixelColor> buildMedianCutPalette(const PixelBuffer& pixels, int maxColors, const KernelSelection& selection);
std::vector<PixelColor> buildWuPalette(const PixelBuffer& pixels, int maxColors, const KernelSelection& selection);
std::vector<PixelColor> buildPopularityPalette(const PixelBuffer& pixels, int maxColors, const KernelSelection& selection);

} // namespace ferno
