#pragma once

// What the status bar shows of the pointer over the canvas: one per window.
// Each field tells its own watchers, and only when it really changes.

#include "base/Geometry.h"
#include "base/ObservableValue.h"
#include "model/PixelColor.h"

#include <string>
#include <vector>

namespace ferno {

class CursorState {
public:
    ObservableValue<Point> position;
    ObservableValue<PixelColor> color {PixelColor {0, 0, 0, 0}};
    ObservableValue<std::vector<std::string>> layerNames;

    // The canvas's read-out of one pointer move.
    void report(Point where, PixelColor under, std::vector<std::string> names)
    {
        position.set(where);
        color.set(under);
        layerNames.set(std::move(names));
    }
};

} // namespace ferno
