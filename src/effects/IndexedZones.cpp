/*
 * Palette colours are sorted along one picker channel and cut into zones, and two linear searches
 * find the entry nearest to a colour. The searches share one distance measure and differ in how
 * they treat empty slots and an empty list.
 */
#include "effects/IndexedZones.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ferno {

// Empty slots are not filtered out here, so they take part in the zones like other entries. Greys
// have hue 0 and therefore fall in with the reds in the hue modes.
std::vector<IndexedHueTheme> makeIndexedHueThemes(const Palette& palette, ColorPickerMode mode)
{
    // The index leads back to the palette colour after sorting; s and b serve only to choose the
    // display colour.
    struct Entry {
        std::size_t index;
        double value, s, b;
    };
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < palette.colors.size(); ++i) {
        const PixelColor c = palette.colors[i];
        const double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
        const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), delta = mx - mn;
        const double sat = mx == 0 ? 0.0 : delta / mx;
        double hue = 0;
        if (delta != 0) {
            if (mx == r) hue = 60.0 * std::fmod((g - b) / delta, 6.0);
            else if (mx == g) hue = 60.0 * ((b - r) / delta + 2.0);
            else hue = 60.0 * ((r - g) / delta + 4.0);
            // fmod keeps the sign, so a red leaning to blue comes out negative: -30 becomes 330.
            if (hue < 0) hue += 360.0;
        }
        double value = 0;
        switch (mode) {
        case ColorPickerMode::hue:
        case ColorPickerMode::tintShade: value = hue / 360.0; break;
        case ColorPickerMode::saturation: value = sat; break;
        case ColorPickerMode::brightness: value = mx; break;
        case ColorPickerMode::red: value = r; break;
        case ColorPickerMode::green: value = g; break;
        case ColorPickerMode::blue: value = b; break;
        }
        entries.push_back({i, value, sat, mx});
    }
    // Stable, so equal values keep their palette order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.value > b.value; });
    const double n = double(palette.colors.size());
    // Four colours give 0.25; from 20 colours on it stays at 0.05.
    const double threshold = std::max(1.0 / std::max(n, 2.0), 0.05);
    std::vector<IndexedHueTheme> themes;
    std::size_t start = 0;
    // Closes the zone from start up to, but not including, end. The colour nearest to saturation
    // 0.6 and brightness 0.7 represents it, the first one on ties.
    auto close = [&](std::size_t end) {
        double sum = 0;
        std::size_t pick = start;
        double bestScore = std::numeric_limits<double>::infinity();
        for (std::size_t k = start; k < end; ++k) {
            sum += entries[k].value;
            const double score = std::abs(entries[k].s - 0.6) + std::abs(entries[k].b - 0.7);
            if (score < bestScore) bestScore = score, pick = k;
        }
        themes.push_back({sum / double(end - start), palette.colors[entries[pick].index]});
    };
    // Runs one past the last entry to close the final zone. Values are compared with the zone's
    // first, not the previous one: at threshold 0.25, 0.9, 0.7, 0.6, 0.5 split into 0.9, 0.7 and
    // 0.6, 0.5.
    for (std::size_t k = 1; k <= entries.size(); ++k) {
        if (k == entries.size() || std::abs(entries[k].value - entries[start].value) > threshold) {
            if (k > start) close(k);
            start = k;
        }
    }
    return themes;
}

// An empty palette and a match on the first entry both return 0, so callers that care must check
// for emptiness themselves.
int nearestPaletteIndex(std::uint8_t r, std::uint8_t g, std::uint8_t b, const Palette& palette)
{
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < palette.colors.size(); ++i) {
        const PixelColor c = palette.colors[i];
        const int dr = int(r) - c.r, dg = int(g) - c.g, db = int(b) - c.b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) bestDistance = d, best = int(i);
    }
    return best;
}

std::optional<int> nearestPickerPaletteIndex(
    std::uint8_t r, std::uint8_t g, std::uint8_t b, std::span<const PixelColor> colors)
{
    std::optional<int> best;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const PixelColor c = colors[i];
        // Skipped without renumbering, so the result still indexes the full span.
        if (Palette::isEmptySlot(c)) continue;
        const int dr = int(r) - c.r, dg = int(g) - c.g, db = int(b) - c.b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) bestDistance = d, best = int(i);
    }
    return best;
}

} // namespace ferno
