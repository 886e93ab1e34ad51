#pragma once

// Inks decide what a painting tool writes into one pixel: given the colour the
// tool lays down (source), the pixel already there (destination) and the
// stroke's context, a compositor returns the new pixel, or nothing to leave
// the pixel untouched. Compositors are stateless and pure.

#include "base/Json.h"
#include "model/Palette.h"
#include "model/PixelColor.h"

#include <optional>
#include <string_view>
#include <vector>

namespace ferno {

enum class InkType {
    normal,
    alphaCompositing,
    copyAlpha,
    lockAlpha,
    rampShading,
    multiply,
    screen,
    overlay,
    darken,
    lighten,
    colorDodge,
    colorBurn,
    hardLight,
    softLight,
    difference,
    exclusion,
    hue,
    saturation,
    color,
    luminosity,
};

// Stored value and display name of each ink, in declaration order.
inline constexpr EnumEntry<InkType> inkTypeTable[] = {
    {InkType::normal, "Normal"},
    {InkType::alphaCompositing, "Alpha Compositing"},
    {InkType::copyAlpha, "Copy Alpha+Color"},
    {InkType::lockAlpha, "Lock Alpha"},
    {InkType::rampShading, "Shade Ramp"},
    {InkType::multiply, "Multiply"},
    {InkType::screen, "Screen"},
    {InkType::overlay, "Overlay"},
    {InkType::darken, "Darken"},
    {InkType::lighten, "Lighten"},
    {InkType::colorDodge, "Color Dodge"},
    {InkType::colorBurn, "Color Burn"},
    {InkType::hardLight, "Hard Light"},
    {InkType::softLight, "Soft Light"},
    {InkType::difference, "Difference"},
    {InkType::exclusion, "Exclusion"},
    {InkType::hue, "Hue"},
    {InkType::saturation, "Saturation"},
    {InkType::color, "Color"},
    {InkType::luminosity, "Luminosity"},
};

std::string_view storedValue(InkType ink);
std::optional<InkType> inkTypeFromStoredValue(std::string_view text);
std::vector<InkType> allInkTypes();

struct InkContext {
    double opacity = 1.0; // strength of the application, 0...1
    std::optional<Palette> palette; // where the shade-ramp ink takes its colours from
    std::vector<int> ramp; // palette indices in ramp order; empty: the palette order
    bool isOptionClick = false;
    bool isRightClick = false;
    bool isTransparencyLocked = false;
    int rampTolerance = 0; // 0 or less: exact matches only
};

class InkCompositor {
public:
    virtual ~InkCompositor() = default;
    virtual std::optional<PixelColor> composite(
        PixelColor source, PixelColor destination, const InkContext& context) const = 0;
};

// The compositor of an ink. Compositors hold no state, so one shared instance
// per ink serves every tool call.
const InkCompositor& compositor(InkType ink);

class NormalInk final : public InkCompositor {
public:
    std::optional<PixelColor> composite(
        PixelColor source, PixelColor destination, const InkContext& context) const override;
};

class AlphaCompositingInk final : public InkCompositor {
public:
    std::optional<PixelColor> composite(
        PixelColor source, PixelColor destination, const InkContext& context) const override;
};

class CopyAlphaColorInk final : public InkCompositor {
public:
    std::optional<PixelColor> composite(
        PixelColor source, PixelColor destination, const InkContext& context) const override;
};

class LockAlphaInk final : public InkCompositor {
public:
    std::optional<PixelColor> composite(
        PixelColor source, PixelColor destination, const InkContext& context) const override;
};

class RampShadingInk final : public InkCompositor {
public:
    std::optional<PixelColor> composite(
        PixelColor source, PixelColor destination, const InkContext& context) const override;

    // The first palette index of exactly this r, g, b; failing that, with a
    // tolerance of 1 or more, the nearest within 3 x tolerance² squared distance.
    static std::optional<int> findPaletteIndex(
        std::uint8_t r, std::uint8_t g, std::uint8_t b, const Palette& palette, int tolerance);
};

// The separable blend modes: combine(source channel, destination channel),
// both 0...1.
class ChannelBlendInk final : public InkCompositor {
public:
    using Combine = double (*)(double s, double d);
    explicit ChannelBlendInk(Combine combine)
        : combine(combine)
    {
    }
    std::optional<PixelColor> composite(
        PixelColor source, PixelColor destination, const InkContext& context) const override;

    Combine combine;
};

class HSLBlendInk final : public InkCompositor {
public:
    enum class Mode { hue, saturation, color, luminosity };
    explicit HSLBlendInk(Mode mode)
        : mode(mode)
    {
    }
    std::optional<PixelColor> composite(
        PixelColor source, PixelColor destination, const InkContext& context) const override;

    Mode mode;
};

namespace blend {
double multiply(double s, double d);
double screen(double s, double d);
double overlay(double s, double d);
double darken(double s, double d);
double lighten(double s, double d);
double colorDodge(double s, double d);
double colorBurn(double s, double d);
double hardLight(double s, double d);
double softLight(double s, double d);
double difference(double s, double d);
double exclusion(double s, double d);
} // namespace blend

} // namespace ferno
