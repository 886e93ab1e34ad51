/*
 * Maps the continuous colour square, strip and grey column onto a fixed set of choices. For the
 * square, each grid cell takes the nearest palette colour, and the mean position of a colour's
 * cells becomes the centre that picks and cursor moves land on. Cells and centres use indices of
 * the full palette, so a gap in it shifts nothing. The strip is split into bands of equal height,
 * whose values lie in 0...1 and are scaled by 255 for the RGB channels. The grey functions share
 * one scale of N - 1 equal gaps, from 1 at the top to 0.
 */
#include "kit/IndexedPickers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace ferno {

namespace {

// Palette entries that can win a cell: no empty slots, and of equal RGB
// only the first (the lower index wins every tie anyway).
struct Candidate {
    // Position in the full palette, not in the candidate list.
    int index;
    int r, g, b;
};

std::vector<Candidate> candidatesOf(std::span<const PixelColor> palette)
{
    std::vector<Candidate> out;
    std::unordered_set<std::uint32_t> seen;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const PixelColor c = palette[i];
        if (Palette::isEmptySlot(c)) continue;
        // Only r, g and b enter the key; insert reports false for a colour already seen, which
        // drops the later entry.
        if (!seen.insert(std::uint32_t(c.r) | std::uint32_t(c.g) << 8 | std::uint32_t(c.b) << 16).second) continue;
        out.push_back({int(i), c.r, c.g, c.b});
    }
    return out;
}

// Halves round away from zero, so 2.5 gives 3.
int roundedInt(double v)
{
    return saturatingInt(std::round(v));
}

} // namespace

RGBBytes zoneSampleColor(ColorPickerMode mode, const ColorChannels& c, double fx, double fy)
{
    switch (mode) {
    case ColorPickerMode::red:
    case ColorPickerMode::green:
    case ColorPickerMode::blue: {
        const FieldRGB f = fieldColor(mode, fx, fy, c.red, c.green, c.blue);
        return {saturatingByte(f.r), saturatingByte(f.g), saturatingByte(f.b)};
    }
    default:
        return squareColor(mode, c, fx, fy);
    }
}

IndexedZoneMap buildZoneMap(
    ColorPickerMode mode, const ColorChannels& c, std::span<const PixelColor> palette, int resolution)
{
    const int r = std::max(resolution, 1);
    IndexedZoneMap map;
    map.width = map.height = r;
    map.cells.assign(std::size_t(r) * std::size_t(r), 0);
    // One slot per palette entry, so a cell's value indexes it directly. Empty slots, repeated
    // colours and colours that win no cell stay without a centre.
    map.zoneCenters.assign(palette.size(), std::nullopt);
    const std::vector<Candidate> candidates = candidatesOf(palette);
    if (candidates.empty()) return map;

    std::vector<double> sumX(palette.size()), sumY(palette.size());
    std::vector<int> count(palette.size());
    for (int j = 0; j < r; ++j) {
        const double fy = double(j) / r;
        for (int i = 0; i < r; ++i) {
            const double fx = double(i) / r;
            const RGBBytes s = zoneSampleColor(mode, c, fx, fy);
            int best = candidates.front().index;
            int bestDistance = std::numeric_limits<int>::max();
            for (const Candidate& k : candidates) {
                const int dr = s.r - k.r, dg = s.g - k.g, db = s.b - k.b;
                // The squared distance orders colours as the true one would, and its maximum, 3 x
                // 255 x 255 = 195075, fits an int easily.
                const int d = dr * dr + dg * dg + db * db;
                // Strictly less, so on a tie the earlier candidate, with the lower index, stays.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = k.index;
                    if (d == 0) break;
                }
            }
            map.cells[std::size_t(j) * std::size_t(r) + std::size_t(i)] = best;
            sumX[std::size_t(best)] += fx;
            sumY[std::size_t(best)] += fy;
            ++count[std::size_t(best)];
        }
    }
    // Samples sit at the top left corner of their cells, so half a cell is added to reach the
    // middle. At r = 90, a colour holding just columns 0 and 1 has a mean fx of 1/180, and adding
    // 0.5/90 gives 1/90, the line between them. Being a mean, the centre of a curved or split zone
    // can lie outside that zone.
    for (std::size_t k = 0; k < palette.size(); ++k)
        if (count[k] > 0)
            map.zoneCenters[k] = std::pair {0.5 / r + sumX[k] / count[k], 0.5 / r + sumY[k] / count[k]};
    return map;
}

const IndexedZoneMap& ZoneMapCache::map(
    ColorPickerMode mode, const ColorChannels& c, std::span<const PixelColor> palette, int resolution)
{
    const double slice = squareSlice(mode, c);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        // The slice is compared exactly, so the smallest change of the fixed channel builds a new
        // map.
        if (it->mode == mode && it->slice == slice && it->resolution == resolution
            && std::equal(it->colors.begin(), it->colors.end(), palette.begin(), palette.end())) {
            // Relinks the node instead of copying it, so references to its map stay valid.
            entries_.splice(entries_.begin(), entries_, it);
            return entries_.front().map;
        }
    }
    ++builds_;
    entries_.push_front(Entry {mode, slice, std::vector<PixelColor>(palette.begin(), palette.end()), resolution,
        buildZoneMap(mode, c, palette, resolution)});
    // Drops the least recently used map. A returned reference therefore lasts until four other
    // keys have been asked for since.
    if (entries_.size() > capacity) entries_.pop_back();
    return entries_.front().map;
}

bool pickZone(
    const IndexedZoneMap& map, ColorPickerMode mode, ColorChannels& c, PickerPoint& cursor, double x, double y)
{
    if (map.width <= 0 || map.height <= 0 || map.cells.size() < std::size_t(map.width) * std::size_t(map.height))
        return false;
    // At width 90, x = 0.5 gives column 45. x = 1 would give 90, one past the end, hence the
    // minimum.
    const int col = std::min(int(map.width * clampUnit(x)), map.width - 1);
    const int row = std::min(int(map.height * clampUnit(y)), map.height - 1);
    const int k = map.cells[std::size_t(row) * std::size_t(map.width) + std::size_t(col)];
    // A palette without colours ends here: its cells are all 0 but entry 0 has no centre. Nothing
    // has been written yet, so a false return leaves the channels and cursor as they were.
    if (k < 0 || std::size_t(k) >= map.zoneCenters.size() || !map.zoneCenters[std::size_t(k)]) return false;
    const auto [cx, cy] = *map.zoneCenters[std::size_t(k)];
    cursor = {cx, cy};
    // Writes just the two channels on the square's axes. y grows downwards while the vertical
    // channel grows upwards, hence 1 - cy.
    switch (mode) {
    case ColorPickerMode::hue:
        c.saturation = cx;
        c.brightness = 1.0 - cy;
        break;
    case ColorPickerMode::saturation:
        c.hue = cx;
        c.brightness = 1.0 - cy;
        break;
    case ColorPickerMode::brightness:
        c.hue = cx;
        c.saturation = 1.0 - cy;
        break;
    case ColorPickerMode::red:
        c.green = cx * 255.0;
        c.blue = (1.0 - cy) * 255.0;
        break;
    case ColorPickerMode::green:
        c.red = cx * 255.0;
        c.blue = (1.0 - cy) * 255.0;
        break;
    case ColorPickerMode::blue:
        c.red = cx * 255.0;
        c.green = (1.0 - cy) * 255.0;
        break;
    case ColorPickerMode::tintShade:
        c.saturation = 1.0 - cx;
        // The upper half stays at full brightness and the lower half falls linearly to 0: cy =
        // 0.75 gives 1 - 2 x 0.25 = 0.5.
        c.brightness = cy <= 0.5 ? 1.0 : 1.0 - 2.0 * (cy - 0.5);
        break;
    }
    return true;
}

void syncCursorToSelection(
    const IndexedZoneMap& map, std::span<const PixelColor> palette, PixelColor selected, PickerPoint& cursor)
{
    const auto k = nearestPickerPaletteIndex(selected.r, selected.g, selected.b, palette);
    // The index comes from the palette and the centres from the map, two separate arguments, so
    // the range is checked before use.
    if (!k || std::size_t(*k) >= map.zoneCenters.size() || !map.zoneCenters[std::size_t(*k)]) return;
    cursor = {map.zoneCenters[std::size_t(*k)]->first, map.zoneCenters[std::size_t(*k)]->second};
}

void snapCursorToNearestZone(const IndexedZoneMap& map, PickerPoint& cursor)
{
    std::optional<PickerPoint> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const auto& centre : map.zoneCenters) {
        if (!centre) continue;
        const double dx = centre->first - cursor.x, dy = centre->second - cursor.y;
        const double d = dx * dx + dy * dy;
        // The first centre is taken whatever its distance, so even a NaN cursor lands on a zone.
        if (!best || d < bestDistance) {
            bestDistance = d;
            best = PickerPoint {centre->first, centre->second};
        }
    }
    if (best) cursor = *best;
}

std::vector<IndexedHueTheme> indexedBands(std::span<const PixelColor> palette, ColorPickerMode mode)
{
    // Positions in this filtered copy no longer match the caller's palette.
    Palette colours;
    for (const PixelColor& c : palette)
        if (!Palette::isEmptySlot(c)) colours.colors.push_back(c);
    return makeIndexedHueThemes(colours, mode);
}

double drivenValue(ColorPickerMode mode, const ColorChannels& c)
{
    switch (mode) {
    case ColorPickerMode::red:
    case ColorPickerMode::green:
    case ColorPickerMode::blue:
        // Red, green and blue are held in 0...255; dividing puts them on the scale of the bands'
        // componentValue.
        return squareSlice(mode, c) / 255.0;
    default:
        return squareSlice(mode, c);
    }
}

bool pickBand(std::span<const IndexedHueTheme> bands, ColorPickerMode mode, ColorChannels& c, double t)
{
    if (bands.empty()) return false;
    const int n = int(bands.size());
    // With 5 bands, t = 0.5 gives band 2, and t = 1 is held to band 4.
    const int k = std::min(int(n * clampUnit(t)), n - 1);
    const double value = bands[std::size_t(k)].componentValue;
    switch (mode) {
    case ColorPickerMode::hue:
    // Tint and shade picks drive the hue as well, since their square sets saturation and
    // brightness.
    case ColorPickerMode::tintShade:
        c.hue = value;
        break;
    case ColorPickerMode::saturation:
        c.saturation = value;
        break;
    case ColorPickerMode::brightness:
        c.brightness = value;
        break;
    case ColorPickerMode::red:
        c.red = value * 255.0;
        break;
    case ColorPickerMode::green:
        c.green = value * 255.0;
        break;
    case ColorPickerMode::blue:
        c.blue = value * 255.0;
        break;
    }
    return true;
}

double bandThumbPosition(std::span<const IndexedHueTheme> bands, ColorPickerMode mode, const ColorChannels& c)
{
    if (bands.empty()) return 0.5;
    const double current = drivenValue(mode, c);
    std::size_t best = 0;
    double bestDifference = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < bands.size(); ++k) {
        const double d = std::fabs(bands[k].componentValue - current);
        // The upper band wins a tie, and a NaN value leaves the thumb on band 0.
        if (d < bestDifference) bestDifference = d, best = k;
    }
    return (double(best) + 0.5) / double(bands.size());
}

GreyStepMarker greyStepMarker(double brightness, int steps)
{
    // The number of gaps between steps, at least 1, so it can be divided by.
    const int n1 = std::max(steps, 2) - 1;
    // The nearest level: for 8 steps, brightness 0.5 gives 3.5, rounded to 4, so q = 4/7 and the
    // marked row is 3, not on the step.
    double q = double(roundedInt(clampUnit(brightness) * n1)) / n1;
    const bool onStep = std::fabs(brightness - q) < 0.001;
    // For up to 256 steps this moves the row by at most 0.255 before rounding, so the same row is
    // marked.
    if (onStep) q = brightness;
    return {std::clamp(roundedInt((1.0 - q) * n1), 0, n1), onStep};
}

double greyStepLevel(int step, int steps)
{
    const int n1 = std::max(steps, 2) - 1;
    return 1.0 - double(std::clamp(step, 0, n1)) / n1;
}

double greyLevelForDrag(double y, double height, int steps)
{
    const int n1 = std::max(steps, 2) - 1;
    // Written as a negation so that a NaN height also returns white.
    if (!(height > 0.0)) return 1.0;
    // std::clamp would pass a NaN on, so it is replaced by the top.
    const double limited = std::clamp(std::isnan(y) ? 0.0 : y, 0.0, height);
    // With height 70 and 8 steps, y = 26 gives 2.6, so step 3 and level 4/7. Rounding leaves the
    // first and last steps half the travel of the others.
    return greyStepLevel(roundedInt(limited / height * n1), steps);
}

// Maps each grid cell to its palette index. Repeated colours keep their own cells here, unlike in
// the zone map.
std::vector<int> compactPaletteCells(const Palette& palette)
{
    std::vector<int> cells;
    for (std::size_t i = 0; i < palette.colors.size(); ++i)
        if (!Palette::isEmptySlot(palette.colors[i])) cells.push_back(int(i));
    return cells;
}

std::string compactSwatchTooltip(const Palette& palette, int index)
{
    if (const auto it = palette.colorNames.find(index); it != palette.colorNames.end()) return it->second;
    char digits[16];
    // 16 characters hold any 32-bit int with its sign. to_chars writes no terminator, so the
    // string is built from the range.
    const auto end = std::to_chars(digits, digits + sizeof digits, index + 1).ptr;
    return "Color " + std::string(digits, end);
}

} // namespace ferno
