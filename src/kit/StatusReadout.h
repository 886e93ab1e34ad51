#pragma once

// The texts of the status bar under the canvas: where the pointer is (and
// in which tile of a tilemap layer), the colour under it, the selection
// size, the layers under it and the zoom. Formatted locale-free; the
// position is padded to the digits of the canvas's larger side so the
// readout keeps its width while the pointer moves.

#include "base/Geometry.h"
#include "model/PixelColor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ferno {

struct Artwork;

// The few facts of the artwork the status bar shows; two bars with equal
// facts show the same document readouts.
struct StatusFacts {
    int width = 0;
    int height = 0;
    // Of the active layer, only when it is a tilemap with usable tile sizes.
    std::optional<std::pair<int, int>> tileSize;
    std::optional<Size> selectionSize;

    static StatusFacts of(const Artwork& artwork);
    friend bool operator==(const StatusFacts&, const StatusFacts&) = default;
};

// Every text of one pointer move; the optional ones are left out when
// their readout has no data.
struct StatusTexts {
    std::string position;
    std::optional<std::string> cell;
    std::string rgb;
    std::string hex;
    std::optional<std::string> selection;
    std::string layerNames;
};

namespace statusText {

// 1 below 10, 2 below 100, 3 below 1,000, 4 below 10,000, else 5.
int coordinateDigits(int width, int height);
// "(X: " x ", Y: " y ")", each truncated toward zero and right-aligned in
// the canvas's coordinate digits.
std::string position(Point where, int width, int height);
// "Cell: " cx ", " cy by truncating division; none off a tilemap layer.
std::optional<std::string> cell(Point where, const StatusFacts& facts);
// "RGB: " and each channel right-aligned in three places; alpha not shown.
std::string rgb(PixelColor color);
// "HEX: " and upper-case RRGGBB.
std::string hex(PixelColor color);
// "W: " w "  H: " h; none without a selection.
std::optional<std::string> selection(const StatusFacts& facts);
// The names joined by " > ".
std::string layerNames(const std::vector<std::string>& names);
// The zoom factor in percent, rounded half away from zero, and "%".
std::string zoomPercent(double displayZoom);

StatusTexts all(const StatusFacts& facts, Point where, PixelColor color, const std::vector<std::string>& names);

} // namespace statusText

} // namespace ferno
