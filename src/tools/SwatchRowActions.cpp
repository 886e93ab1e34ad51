/*
 * Carries out the actions of the swatch row on the colours held by the ToolManager. Merging and
 * clearing replace that list, while the palette and ramp actions read it and pass colours on to
 * the PaletteManager. The two palette actions take at most swatchRow::maxColors colours through
 * firstSwatches(); the ramp is made from the whole list.
 */
#include "tools/SwatchRowActions.h"

#include "libraries/PaletteManager.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace ferno {

namespace {

std::string decimal(long long n)
{
    // Room for the sign and 19 digits of a 64-bit value, so the conversion cannot run out of
    // space.
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, n).ptr;
    return std::string(buffer, end);
}

int largestChannel(const PixelColor& c)
{
    return std::max({c.r, c.g, c.b});
}

std::vector<PixelColor> firstSwatches(const ToolManager& tools)
{
    const std::vector<PixelColor>& all = tools.swatchColors();
    return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), swatchRow::maxColors))};
}

} // namespace

std::string swatchCountText(const ToolManager& tools)
{
    const long long shown
        = std::min<long long>(static_cast<long long>(tools.swatchColors().size()), tools.swatchVisibleCount());
    std::string text = decimal(shown);
    // Pads to two characters: 7 becomes " 7", while 12 and 100 stay as they are.
    if (text.size() < 2) text.insert(text.begin(), 2 - text.size(), ' ');
    return text;
}

// Each colour not yet taken becomes a seed and collects the later ones within tolerance, so the
// result depends on the order of the list. Colours are compared with the seed, not with the
// growing average: reds of 100, 108 and 116 with tolerance 10 give 104 and 116, because 116 is 16
// away from the seed.
std::vector<PixelColor> mergeSimilarSwatches(const std::vector<PixelColor>& colors, int tolerance)
{
    if (colors.size() < 2) return colors;
    std::vector<bool> taken(colors.size(), false);
    std::vector<PixelColor> merged;
    for (std::size_t seed = 0; seed < colors.size(); ++seed) {
        if (taken[seed]) continue;
        taken[seed] = true;
        const PixelColor& s = colors[seed];
        long long sums[3] = {s.r, s.g, s.b};
        long long members = 1;
        for (std::size_t k = seed + 1; k < colors.size(); ++k) {
            if (taken[k]) continue;
            const PixelColor& c = colors[k];
            const double dr = double(s.r) - c.r, dg = double(s.g) - c.g, db = double(s.b) - c.b;
            const double distance = std::sqrt(dr * dr + dg * dg + db * db);
            const int valueDifference = std::abs(largestChannel(s) - largestChannel(c));
            if (distance > tolerance || valueDifference > tolerance) continue;
            taken[k] = true;
            sums[0] += c.r;
            sums[1] += c.g;
            sums[2] += c.b;
            ++members;
        }
        // The average is rounded down and made opaque, also for a seed that found no partner. A
        // list of fewer than two colours has returned earlier with its alpha untouched.
        merged.push_back(PixelColor {static_cast<std::uint8_t>(sums[0] / members),
            static_cast<std::uint8_t>(sums[1] / members), static_cast<std::uint8_t>(sums[2] / members), 255});
    }
    return merged;
}

void mergeSwatches(ToolManager& tools)
{
    tools.swatchColors.set(mergeSimilarSwatches(tools.swatchColors(), tools.swatchTolerance()));
}

void clearSwatches(ToolManager& tools)
{
    tools.swatchColors.set({});
}

std::string nextSwatchRampName(const PaletteManager& palettes)
{
    const auto palette = palettes.activePalette();
    // Numbered by count: a palette with 3 ramps gives "Ramp 4", and no active palette gives "Ramp
    // 1".
    return "Ramp " + decimal(palette ? static_cast<long long>(palette->ramps.size()) + 1 : 1);
}

std::optional<ColorRamp> createRampFromSwatches(ToolManager& tools, PaletteManager& palettes)
{
    const auto ramp = palettes.createRampFromColors(tools.swatchColors(), nextSwatchRampName(palettes));
    // The new ramp becomes the active one only if it was made; otherwise the empty result goes to
    // the caller and the active ramp is left alone.
    if (ramp) palettes.activateShadeRamp(*ramp);
    return ramp;
}

bool paletteFromSwatches(const ToolManager& tools, PaletteManager& palettes)
{
    // An empty row adds no palette, and false tells the caller so.
    if (tools.swatchColors().empty()) return false;
    // A fresh id; the library gives it a file of its own beside any other
    // "From Swatches".
    Palette palette(swatchRow::paletteName, firstSwatches(tools));
    palettes.addPalette(std::move(palette));
    return true;
}

void addSwatchesToPalette(const ToolManager& tools, PaletteManager& palettes)
{
    palettes.addSwatches(firstSwatches(tools));
}

} // namespace ferno
