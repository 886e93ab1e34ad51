/*
 * Provides the built-in gradients, works out the colour stops a gradient paints with, and converts
 * presets to and from JSON. A preset without a dynamic type paints with its stored colours; a
 * dynamic one has its stops computed on each call to resolvedColors from the arguments given, and
 * its stored colours are not consulted there.
 */
#include "model/GradientPreset.h"

#include "model/BuiltInPresetId.h"

#include "model/Palette.h"

#include <algorithm>

namespace ferno {

namespace {

std::vector<GradientPreset> makeBuiltIns()
{
    const auto preset = [](std::string name, std::vector<PixelColor> colors, std::optional<DynamicGradientType> type) {
        GradientPreset p;
        p.id = builtInPresetId("gradient", name);
        p.name = std::move(name);
        p.colors = std::move(colors);
        p.isLocked = true;
        p.dynamicType = type;
        return p;
    };
    const PixelColor black {0, 0, 0, 255}, white {255, 255, 255, 255};
    return {
        preset("Foreground to Background", {black, white}, DynamicGradientType::fgToBg),
        preset("Foreground to Transparent", {black, PixelColor {0, 0, 0, 0}}, DynamicGradientType::fgToTransparent),
        preset("Lowest to Highest Value", {black, white}, DynamicGradientType::lowestToHighest),
        preset("Black & White", {black, white}, std::nullopt),
        preset("Rainbow",
            {{255, 0, 0, 255}, {255, 127, 0, 255}, {255, 255, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                {75, 0, 130, 255}, {148, 0, 211, 255}},
            std::nullopt),
        preset("Fire",
            {{0, 0, 0, 255}, {128, 0, 0, 255}, {255, 0, 0, 255}, {255, 128, 0, 255}, {255, 255, 0, 255}, white},
            std::nullopt),
        preset("Ocean", {{0, 0, 64, 255}, {0, 64, 128, 255}, {0, 128, 255, 255}, {128, 255, 255, 255}}, std::nullopt),
    };
}

// The midpoint between the strongest and weakest channel, from 0 to 1; alpha plays no part. Pure
// red gives (1 + 0) / 2 = 0.5, the same as pure blue.
double hslLightness(PixelColor c)
{
    const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    return (std::max({r, g, b}) + std::min({r, g, b})) / 2.0;
}

} // namespace

const std::vector<GradientPreset>& GradientPreset::builtInGradients()
{
    static const std::vector<GradientPreset> list = makeBuiltIns();
    return list;
}

std::vector<PixelColor> GradientPreset::resolvedColors(
    PixelColor foreground, PixelColor background, const Palette* palette, bool indexPaintingEnabled) const
{
    if (!dynamicType) return colors;
    switch (*dynamicType) {
    case DynamicGradientType::fgToBg:
        return {foreground, background};
    case DynamicGradientType::fgToTransparent:
        // Both stops share the foreground's RGB and differ only in alpha.
        return {foreground, PixelColor {foreground.r, foreground.g, foreground.b, 0}};
    case DynamicGradientType::lowestToHighest:
        break;
    }
    // This also stops an empty palette before the sampling below, where c - 1 would wrap around
    // for c = 0.
    if (!indexPaintingEnabled || !palette || palette->colors.empty())
        return {PixelColor {0, 0, 0, 255}, PixelColor {255, 255, 255, 255}};

    // Lightness is a valid sort key, so the standard stable sort applies.
    std::vector<std::pair<double, PixelColor>> sorted;
    sorted.reserve(palette->colors.size());
    for (const auto& c : palette->colors) sorted.emplace_back(hslLightness(c), c);
    // Colours of equal lightness keep their palette order, so the same palette gives the same
    // stops each time.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    const std::size_t c = sorted.size();
    const std::size_t n = std::min<std::size_t>(c, 16);
    // At most 16 stops are spread evenly over the sorted colours. With 40 colours, i = 1 falls at
    // 1 / 15 * 39 = 2.6 and takes entry 2, while i = 15 takes the last, 39. The lower bound of 2
    // keeps m - 1 from being zero when the palette has one colour.
    const std::size_t m = std::min<std::size_t>(16, std::max<std::size_t>(c, 2));
    std::vector<PixelColor> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double at = static_cast<double>(i) / static_cast<double>(m - 1) * static_cast<double>(c - 1);
        out.push_back(sorted[std::min(static_cast<std::size_t>(at), c - 1)].second);
    }
    return out;
}

GradientPreset JsonCodec<GradientPreset>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    GradientPreset p;
    p.id = r.required<Uuid>("id");
    p.name = r.required<std::string>("name");
    p.colors = r.required<std::vector<PixelColor>>("colors");
    p.isLocked = r.required<bool>("isLocked");
    p.dynamicType = r.optionalEnum("dynamicType", dynamicGradientTypeTable);
    return p;
}

Json JsonCodec<GradientPreset>::write(const GradientPreset& p)
{
    JsonObjectWriter w;
    w.set("id", p.id).set("name", p.name).set("colors", p.colors).set("isLocked", p.isLocked);
    // The key is left out for a preset with fixed colours, which the reader accepts as no dynamic
    // type.
    if (p.dynamicType) w.setEnum("dynamicType", *p.dynamicType, dynamicGradientTypeTable);
    return w.take();
}

} // namespace ferno
