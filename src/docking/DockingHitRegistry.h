#pragma once

// The on-screen frames of the drop targets of one layout, in the window
// content's coordinates, so that a drag the toolkit does not carry (a
// floating panel window moved by the mouse) can be hit-tested.

#include "base/Geometry.h"
#include "base/Uuid.h"
#include "docking/DockablePanel.h"

#include <map>

namespace ferno {

class DockingHitRegistry {
public:
    struct GroupHit {
        Rect frame;
        DockingSide side = DockingSide::right;
        bool isFirstGroup = false;
        friend bool operator==(const GroupHit&, const GroupHit&) = default;
    };

    // A frame is kept only when usable: not the zero rectangle, every
    // component finite, no negative size. An unusable one leaves the
    // previous entry. True when stored.
    static bool isUsable(const Rect& frame);
    bool setGroup(const Uuid& groupId, const GroupHit& hit);
    bool setEndZone(DockingSide side, const Rect& frame);
    bool setHorizontalBar(DockingSide side, const Rect& frame);
    // The canvas area of a pane (a split window has two), where a drop near
    // an edge docks on that edge's side.
    bool setCanvasArea(int pane, const Rect& frame);
    // A group view going away takes its frame with it, so that a stale frame
    // cannot catch a drop.
    void forgetGroup(const Uuid& groupId) { groups_.erase(groupId); }
    void forgetEndZone(DockingSide side) { endZones_.erase(side); }
    void forgetHorizontalBar(DockingSide side) { horizontalBars_.erase(side); }
    void forgetCanvasArea(int pane) { canvasAreas_.erase(pane); }

    const std::map<Uuid, GroupHit>& groups() const { return groups_; }
    const std::map<DockingSide, Rect>& endZones() const { return endZones_; }
    const std::map<DockingSide, Rect>& horizontalBars() const { return horizontalBars_; }
    const std::map<int, Rect>& canvasAreas() const { return canvasAreas_; }

private:
    std::map<Uuid, GroupHit> groups_;
    std::map<DockingSide, Rect> endZones_;
    std::map<DockingSide, Rect> horizontalBars_;
    std::map<int, Rect> canvasAreas_;
};

// Whether the point lies in the rectangle: left and top edges in, right and
// bottom edges out.
bool rectContains(const Rect& rect, Point point);

} // namespace ferno
