#pragma once

// What the hand and zoom tools move: the pan and zoom of a canvas view.
// The canvas's view model provides it; the tools know nothing else of the
// view. Pan is the offset of the artwork's centre from the view's centre,
// in view points.

#include "base/Geometry.h"

#include <vector>

namespace ferno {

class ViewNavigation {
public:
    virtual ~ViewNavigation() = default;

    virtual double zoomLevel() const = 0;
    virtual Size panOffset() const = 0;
    // Stores the pan at once (no animation).
    virtual void setPanOffset(Size offset) = 0;
    // The next zoom step keeps the canvas point at the view point (both in
    // pan coordinates, measured from the view's centre).
    virtual void setZoomAnchors(Point view, Point canvas) = 0;
    // Ascending zoom levels a step snaps to.
    virtual std::vector<double> snapLevels() = 0;
    virtual void animateZoom(double target, double duration) = 0;
    // Copies zoom and pan to what the view shows (throttled by the view).
    virtual void syncDisplayState() = 0;
    virtual void viewportChanged() = 0;
};

} // namespace ferno
