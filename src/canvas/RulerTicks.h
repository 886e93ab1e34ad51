#pragma once

// The scale of one canvas ruler: where its ticks, labels and canvas edge
// lines fall for a canvas size, zoom and pan. Positions are in points from
// the ruler's leading (top) edge.

#include "canvas/CanvasDisplayOptions.h"

#include <optional>
#include <string>
#include <vector>

namespace ferno {

// Canvas pixels between two ticks: the first of 1, 2, 4 ... 4096 that spans
// at least 40 points, else a quarter of the canvas (at least 1).
int rulerTickStep(double zoom, int canvasSize);

struct RulerTick {
    long long value = 0; // canvas pixels
    double position = 0;
    bool major = false;
    bool inside = false; // within 0 ... canvas size; others are dimmed
    double length = 5; // 8 for a major tick
    std::string label; // major ticks only
};

struct RulerScale {
    std::vector<RulerTick> ticks;
    // Where canvas coordinates 0 and the canvas size fall; none when the
    // zoom is not a positive finite number (nothing but the strip is drawn).
    std::optional<double> startEdge;
    std::optional<double> endEdge;
};

struct RulerInput {
    int canvasSize = 0;
    double zoom = 1;
    double pan = 0;
    double viewLength = 0; // the canvas view along the ruler
    double viewStart = 0; // where the canvas view starts along the ruler
    double rulerLength = 0;
    RulerUnit unit = RulerUnit::pixels;
};

// The canvas is centred in its view, shifted by the pan and placed on a
// whole point (as the canvas draws it), so ticks sit on the pixels drawn.
// Ticks lie on multiples of the step within -2 ... 3 canvas sizes and no
// more than 20 points beyond either end of the ruler.
RulerScale rulerScale(const RulerInput& input);

// "12" or "-50%": percent rounds half away from zero; "0%" on an empty
// canvas.
std::string rulerLabel(long long value, int canvasSize, RulerUnit unit);

} // namespace ferno
