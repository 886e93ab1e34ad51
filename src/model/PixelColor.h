#pragma once

// The one colour value of the editor: four straight-alpha 8-bit channels.
//
// Colour arithmetic is done in 64-bit floats on channel / 255 in the order
// written below and brought back to 8 bits through saturatingByte, which
// truncates toward zero. The results must be bit-exact across builds, so the
// core is compiled without floating-point contraction.

#include "base/Json.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ferno {

// Float to byte: NaN gives 0, values below 0 give 0, 255 and above give 255,
// everything else is truncated toward zero. Converting an out-of-range float
// straight to an integer type is undefined behaviour, so every colour
// conversion goes through here.
constexpr std::uint8_t saturatingByte(double v)
{
    if (!(v > 0.0)) return 0; // also catches NaN
    if (v >= 255.0) return 255;
    return static_cast<std::uint8_t>(v);
}

// Float to int with the same rules over the int range (truncation toward zero).
constexpr int saturatingInt(double v)
{
    if (v != v) return 0;
    if (v <= -2147483648.0) return -2147483647 - 1;
    if (v >= 2147483647.0) return 2147483647;
    return static_cast<int>(v);
}

struct RGBBytes {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const RGBBytes&, const RGBBytes&) = default;
};

struct HSB {
    double hue = 0; // degrees, 0 <= hue < 360
    double saturation = 0; // 0...1
    double brightness = 0; // 0...1
    friend bool operator==(const HSB&, const HSB&) = default;
};

struct LabColor {
    double l = 0;
    double a = 0;
    double b = 0;
    friend bool operator==(const LabColor&, const LabColor&) = default;
};

struct PixelColor {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    friend bool operator==(const PixelColor&, const PixelColor&) = default;

    // Packed form r | g << 8 | b << 16 | a << 24: the four pixel bytes read
    // as a little-endian number. Transparent black is 0.
    constexpr std::uint32_t packed() const
    {
        return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 | std::uint32_t(a) << 24;
    }
    static constexpr PixelColor fromPacked(std::uint32_t v)
    {
        return {
            std::uint8_t(v & 255), std::uint8_t((v >> 8) & 255), std::uint8_t((v >> 16) & 255), std::uint8_t(v >> 24)};
    }

    // Six or eight hex digits, an optional single leading "#", surrounding
    // whitespace ignored, any letter case. Absent when the text is not a
    // colour. Results (failures too) are memoised process-wide.
    static std::optional<PixelColor> fromHex(std::string_view text);

    // Grey by 0.299 / 0.587 / 0.114, truncated: white becomes 254.
    PixelColor grayscale() const;

    // Straight-alpha source-over of source laid on top of destination.
    static PixelColor composited(const PixelColor& source, const PixelColor& destination);

    // 0.2126 R + 0.7152 G + 0.0722 B on channel / 255; alpha takes no part.
    double relativeLuminance() const;

    // Hue in degrees (0 for greys).
    double hue() const;
    double hslSaturation() const;
    // (max + min) / 2 of the channels / 255.
    double hslLightness() const;

    // Interpolates in HSL from `from` to `to`; fraction is clamped to 0...1.
    static PixelColor mixedHSL(const PixelColor& from, const PixelColor& to, double fraction);

    // (hue bucket, luminance bucket, brightness value folded on odd hue buckets).
    std::array<int, 3> hueStepKey(double steps) const;

    // Strict "less than" predicates for sorting swatches; alpha takes no part.
    static bool sortsBeforeByRed(const PixelColor& a, const PixelColor& b);
    static bool sortsBeforeByGreen(const PixelColor& a, const PixelColor& b);
    static bool sortsBeforeByBlue(const PixelColor& a, const PixelColor& b);
    static bool sortsBeforeByLuminance(const PixelColor& a, const PixelColor& b);
    static bool sortsBeforeBySaturationAndHue(const PixelColor& a, const PixelColor& b);
    static bool sortsBeforeByHueStep(const PixelColor& a, const PixelColor& b);

    // The process-wide memo of hex parsing. Keys are the texts exactly as
    // handed in; at 512 entries the memo is emptied before the next insert.
    class HexCache {
    public:
        static constexpr std::size_t capacity = 512;

        static HexCache& shared();

        // Present outer optional: the text is memoised (inner absent: it did not parse).
        std::optional<std::optional<PixelColor>> lookup(const std::string& text) const;
        void store(const std::string& text, std::optional<PixelColor> value);
        std::size_t count() const;
        void removeAll();

    private:
        HexCache() = default;
        mutable std::mutex lock_;
        std::unordered_map<std::string, std::optional<PixelColor>> map_;
    };
};

// HSB (hue in degrees) to bytes; hue 360 gives the colour of hue 0.
RGBBytes hsbToRGB(double hue, double saturation, double brightness);
HSB rgbToHSB(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// HSL (hue in degrees) to a colour carrying the given alpha.
PixelColor hslToRGB(std::uint8_t alpha, double hue, double saturation, double lightness);
// CIE L*a*b* under D65; alpha ignored.
LabColor srgbToLab(const PixelColor& color);

// Keyed form: {"r", "g", "b", "a"}, each an integer 0 to 255, all required.
template <> struct JsonCodec<PixelColor> {
    static PixelColor read(const Json& j, const std::string& path);
    static Json write(const PixelColor& c);
};

} // namespace ferno

template <> struct std::hash<ferno::PixelColor> {
    std::size_t operator()(const ferno::PixelColor& c) const noexcept
    {
        // Fed r, g, b, a in that order.
        std::uint64_t h = 14695981039346656037ull;
        for (std::uint8_t v : {c.r, c.g, c.b, c.a}) h = (h ^ v) * 1099511628211ull;
        return static_cast<std::size_t>(h);
    }
};
