/*
 * Turns quantizer choices, colour counts and colour adjustments into display text, and maps slider
 * and field input back to values held in range. Names and descriptions are string literals picked
 * by switches, the number read-outs share wholeText, and both count conversions end in
 * clampColors. The dithers sit in one ordered array split at index 4: the front part is offered,
 * the rest is joined into the coming-soon line. No function keeps state, so call order does not
 * matter.
 */
#include "documents/dialogs/ColorBodies.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ferno {

namespace {

// Whole-number text of a real value, rounded as printf's "%.0f" rounds.
std::string wholeText(double v, bool sign)
{
    // Exact ties go to the even digit, so 12.5 becomes "12" and 37.5 becomes "38". to_chars writes
    // no terminator, which is why the string is built from the returned end.
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 0).ptr;
    std::string text(buffer, end);
    // Zero gets a plus too, because only a leading minus prevents it.
    if (sign && !text.empty() && text.front() != '-') text.insert(text.begin(), '+');
    return text;
}

std::int64_t clampColors(double v)
{
    // std::clamp would hand NaN back unchanged and converting NaN to an integer is undefined, so
    // it is caught first. Infinities are bounded by the clamp before the cast.
    if (std::isnan(v)) return quantizeMinColors;
    return std::int64_t(std::clamp(std::trunc(v), double(quantizeMinColors), double(quantizeMaxColorsLimit)));
}

} // namespace

std::string_view quantizeAlgorithmName(QuantizeAlgorithm algorithm)
{
    switch (algorithm) {
    case QuantizeAlgorithm::octree:
        return "Octree (frequency-weighted)";
    case QuantizeAlgorithm::medianCut:
        return "Median Cut";
    case QuantizeAlgorithm::wu:
        return "Wu's Method";
    case QuantizeAlgorithm::popularity:
        return "Popularity";
    }
    // Reached when the value matches none of the cases. Leaving out a default label lets compilers
    // warn about an enumerator without a case.
    return "";
}

std::string_view quantizeAlgorithmDescription(QuantizeAlgorithm algorithm)
{
    switch (algorithm) {
    case QuantizeAlgorithm::octree:
        return "Builds an octree of all colors weighted by pixel frequency. Best general-purpose choice.";
    case QuantizeAlgorithm::medianCut:
        return "Recursively splits the color cube along its longest axis. Classic GIF-style result.";
    case QuantizeAlgorithm::wu:
        return "Variance-minimizing quantizer (Wu's method). Slowest but highest-fidelity output.";
    case QuantizeAlgorithm::popularity:
        return "Picks the N most-used colors verbatim. Fast and lossless for limited-palette pixel art.";
    }
    return "";
}

std::string_view quantizeDitherName(QuantizeDither dither)
{
    switch (dither) {
    case QuantizeDither::none:
        return "None (nearest color)";
    case QuantizeDither::bayer2:
        return "Bayer 2\u00D72";
    case QuantizeDither::bayer4:
        return "Bayer 4\u00D74";
    case QuantizeDither::bayer8:
        return "Bayer 8\u00D78";
    case QuantizeDither::floydSteinberg:
        return "Floyd\u2013Steinberg (coming soon)";
    case QuantizeDither::atkinson:
        return "Atkinson (coming soon)";
    case QuantizeDither::jarvis:
        return "Jarvis\u2013Judice\u2013Ninke (coming soon)";
    }
    return "";
}

std::string_view quantizeDitherDescription(QuantizeDither dither)
{
    switch (dither) {
    case QuantizeDither::none:
        return "Each pixel snaps to its nearest palette colour. Sharpest result; banding is most visible on smooth "
               "gradients.";
    case QuantizeDither::bayer2:
        return "Ordered 2\u00D72 dither. Coarse pattern, fastest, strongest visual texture.";
    case QuantizeDither::bayer4:
        return "Ordered 4\u00D74 dither. Balanced fidelity vs. perceived noise \u2014 good default for indexed "
               "conversion.";
    case QuantizeDither::bayer8:
        return "Ordered 8\u00D78 dither. Finest pattern, smoothest gradients, but the grid texture is still visible "
               "at close range.";
    case QuantizeDither::floydSteinberg:
        return "Error-diffusion dither \u2014 coming soon. Will spread quantization error to neighbouring pixels.";
    case QuantizeDither::atkinson:
        return "Atkinson dither \u2014 coming soon. Lighter error diffusion than Floyd-Steinberg, classic Mac look.";
    case QuantizeDither::jarvis:
        return "Jarvis-Judice-Ninke dither \u2014 coming soon. Wider error kernel, softer gradients.";
    }
    return "";
}

namespace {
// The order is significant: offeredQuantizeDithers takes the first four entries and
// quantizeComingSoonLine starts at index 4. Moving an entry across that boundary changes which
// list shows it, and both 4s have to change together.
constexpr QuantizeDither allDithers[] = {QuantizeDither::none, QuantizeDither::bayer2, QuantizeDither::bayer4,
    QuantizeDither::bayer8, QuantizeDither::floydSteinberg, QuantizeDither::atkinson, QuantizeDither::jarvis};
}

std::vector<QuantizeDither> offeredQuantizeDithers()
{
    return {allDithers, allDithers + 4};
}

std::string quantizeComingSoonLine()
{
    std::string line = "Coming soon: ";
    constexpr std::string_view marker = " (coming soon)";
    for (std::size_t i = 4; i < std::size(allDithers); ++i) {
        std::string name(quantizeDitherName(allDithers[i]));
        // The display name carries the marker itself, while this line already opens with those
        // words, so "Atkinson (coming soon)" is cut to "Atkinson".
        for (auto at = name.find(marker); at != std::string::npos; at = name.find(marker))
            name.erase(at, marker.size());
        if (i > 4) line += ", ";
        line += name;
    }
    return line;
}

double quantizeSliderPosition(std::int64_t maxColors)
{
    // A count of 2 gives 0, 129 gives 127 / 254 = 0.5, and 256 gives 1.
    return double(maxColors - quantizeMinColors) / double(quantizeMaxColorsLimit - quantizeMinColors);
}

std::int64_t quantizeColorsFromSlider(double position)
{
    // Position 0.5 gives 0.5 * 254 + 2 = 129. Because the result is truncated, 0.999 gives 255.746
    // and so 255.
    return clampColors(position * double(quantizeMaxColorsLimit - quantizeMinColors) + double(quantizeMinColors));
}

std::int64_t quantizeColorsFromField(double value)
{
    return clampColors(value);
}

std::string hueText(double degrees)
{
    // The bound keeps the digits well inside wholeText's buffer; a NaN or infinite angle reads as
    // 0.
    const double whole = std::isfinite(degrees) ? std::trunc(std::clamp(degrees, -1e15, 1e15)) : 0;
    // Truncating -0.4 leaves a negative zero, which would print as "-0"; the comparison swaps it
    // for a plain zero.
    return wholeText(whole == 0 ? 0.0 : whole, false) + "\u00B0";
}

std::string saturationText(double factor)
{
    return wholeText(factor * 100, false) + "%";
}

std::string signedPercentText(double shift)
{
    return wholeText(shift * 100, true) + "%";
}

double shiftFromSlider(double position)
{
    if (std::isnan(position)) return 0;
    // Inverse of shiftSliderPosition: 0.75 gives 0.5, and positions outside 0...1 stop at -1 or 1.
    // NaN gives 0, the slider's middle.
    return std::clamp(2 * position - 1, -1.0, 1.0);
}

} // namespace ferno
