#pragma once

// The palette-bound pickers of indexed and grayscale documents: the zone
// map of the indexed square, its picks and cursor snapping, the indexed
// strip's bands, the grey step columns and the compact palette grid.

#include "effects/IndexedZones.h"
#include "kit/ColorSquareModel.h"
#include "model/Palette.h"

#include <cstddef>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ferno {

inline constexpr int indexedSquareResolution = 90;

// The colour the square shows at (fx, fy), its continuous twin's picture
// except that the RGB modes truncate.
RGBBytes zoneSampleColor(ColorPickerMode mode, const ColorChannels& c, double fx, double fy);

// R x R cells (R at least 1), row by row from the top, each the index of
// the palette colour nearest to its sample (lowest index on ties; empty
// slots are no colours and get no cell), and one centre per palette entry.
// Without any colour every cell is 0 and no centre exists.
IndexedZoneMap buildZoneMap(
    ColorPickerMode mode, const ColorChannels& c, std::span<const PixelColor> palette, int resolution);

// Built maps by (mode, slice, palette colours, resolution): the map depends
// on nothing else, so equal keys reuse it. Keeps the few most recent.
class ZoneMapCache {
public:
    static constexpr std::size_t capacity = 4;

    const IndexedZoneMap& map(
        ColorPickerMode mode, const ColorChannels& c, std::span<const PixelColor> palette, int resolution);
    int builds() const { return builds_; }

private:
    struct Entry {
        ColorPickerMode mode;
        double slice;
        std::vector<PixelColor> colors;
        int resolution;
        IndexedZoneMap map;
    };
    std::list<Entry> entries_; // most recent first
    int builds_ = 0;
};

// A pick at (x, y) in 0...1: writes the bindings of the picked zone's
// centre and moves the cursor there. False when it hit no zone.
bool pickZone(const IndexedZoneMap& map, ColorPickerMode mode, ColorChannels& c, PickerPoint& cursor, double x,
    double y);

// Moves the cursor to the zone of the palette colour nearest to the
// selected colour (nothing when that zone has no centre).
void syncCursorToSelection(
    const IndexedZoneMap& map, std::span<const PixelColor> palette, PixelColor selected, PickerPoint& cursor);

// Moves the cursor to the nearest present zone centre (first on ties).
void snapCursorToNearestZone(const IndexedZoneMap& map, PickerPoint& cursor);

// The indexed strip's bands, top first; empty slots make no band.
std::vector<IndexedHueTheme> indexedBands(std::span<const PixelColor> palette, ColorPickerMode mode);
// The driven channel's value in 0...1.
double drivenValue(ColorPickerMode mode, const ColorChannels& c);
// Writes the band under t (0 at the top); false without bands.
bool pickBand(std::span<const IndexedHueTheme> bands, ColorPickerMode mode, ColorChannels& c, double t);
// The thumb's centre as a fraction of the height: mid-height without bands,
// else the middle of the band nearest to the current value.
double bandThumbPosition(std::span<const IndexedHueTheme> bands, ColorPickerMode mode, const ColorChannels& c);

// One column of N grey steps (N at least 2), white at the top.
struct GreyStepMarker {
    int row = 0; // the marked step, 0 at the top
    bool onStep = false; // filled when the level lies on the step
};
GreyStepMarker greyStepMarker(double brightness, int steps);
// The level of step k of N: 1 - k / (N - 1).
double greyStepLevel(int step, int steps);
// The level a drag at y in a column of height h snaps to.
double greyLevelForDrag(double y, double height, int steps);

// The grey columns of the grayscale picker, left to right.
inline constexpr int grayscaleBands[] = {256, 128, 64, 32, 16, 8};

// The compact palette grid: 10 columns of the colours, empty slots left out.
inline constexpr int compactPaletteColumns = 10;
std::vector<int> compactPaletteCells(const Palette& palette);
// The swatch's name, or "Color " and the index plus one.
std::string compactSwatchTooltip(const Palette& palette, int index);

} // namespace ferno
