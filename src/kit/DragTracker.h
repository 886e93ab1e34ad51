#pragma once

#include <cmath>
#include <optional>

namespace ferno {

// A press-drag-release gesture that counts as a drag only once the pointer
// has moved `minimumDistance` from the press. Positions in any one space.
class DragTracker {
public:
    struct Translation {
        double x = 0;
        double y = 0;
    };

    explicit DragTracker(double minimumDistance) : minimumDistance_(minimumDistance) {}

    void press(double x, double y)
    {
        pressX_ = x;
        pressY_ = y;
        pressed_ = true;
        dragging_ = false;
    }
    // The whole translation since the press, once the gesture is a drag.
    std::optional<Translation> move(double x, double y)
    {
        if (!pressed_) return std::nullopt;
        const Translation t {x - pressX_, y - pressY_};
        if (!dragging_ && std::hypot(t.x, t.y) < minimumDistance_) return std::nullopt;
        dragging_ = true;
        return t;
    }
    // The final translation when the gesture was a drag.
    std::optional<Translation> release(double x, double y)
    {
        const bool wasDragging = pressed_ && dragging_;
        const Translation t {x - pressX_, y - pressY_};
        pressed_ = dragging_ = false;
        if (!wasDragging) return std::nullopt;
        return t;
    }
    bool isDragging() const { return dragging_; }

private:
    double minimumDistance_;
    double pressX_ = 0, pressY_ = 0;
    bool pressed_ = false;
    bool dragging_ = false;
};

} // namespace ferno
