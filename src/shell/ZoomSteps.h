#pragma once

// The View menu's zoom steps over the snap levels.

#include <vector>

namespace ferno {

class CanvasViewModel;

struct ZoomSteps {
    static constexpr double tolerance = 0.001;
    static constexpr double duration = 0.2;
    static constexpr double upperBound = 128.0; // without levels; also where Zoom In stops
    static constexpr double lowerBound = 0.1; // without levels; also where Zoom Out stops
    static constexpr double fitScreenZoom = 1.0;

    // The next level above (zoomIn) or below the zoom, beyond the tolerance,
    // kept within the first and last level. The levels are taken in
    // ascending order whatever order a custom list stores them in.
    static double target(std::vector<double> levels, double zoom, bool zoomIn);
    static bool canZoomIn(double displayZoom) { return displayZoom < upperBound; }
    static bool canZoomOut(double displayZoom) { return displayZoom > lowerBound; }
    // Whether a button's step would do anything: within the bounds above,
    // and to a level other than the zoom (a custom list whose first level
    // is above the lower bound would otherwise leave a live button that
    // stays where it is).
    static bool canStep(const std::vector<double>& levels, double displayZoom, bool zoomIn);

    // One step to the next snap level, animated, keeping the canvas point
    // at the centre of the view in place.
    static void step(CanvasViewModel& canvas, bool zoomIn);
};

} // namespace ferno
