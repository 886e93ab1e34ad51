#pragma once

// The floating panel windows of one layout. The engine owns one host and
// tells it what to show; the host tells the engine, through the callbacks
// the engine sets, when a window closes and where a dragged window is.

#include "base/Geometry.h"
#include "base/Uuid.h"
#include "docking/DockablePanel.h"

#include <functional>
#include <optional>

namespace ferno {

// Where a dragged floating panel would land: over a group (with a proposal)
// or over the free end of a side, where it becomes the side's last group.
struct FloatingDragHit {
    enum class Kind { group, endOfSide };
    Kind kind = Kind::group;
    Uuid groupId;
    PanelDropProposal proposal = PanelDropProposal::none;
    DockingSide side = DockingSide::right;
    friend bool operator==(const FloatingDragHit&, const FloatingDragHit&) = default;
};

class FloatingPanelHost {
public:
    virtual ~FloatingPanelHost() = default;

    // Opens the panel's window centred on the screen point, replacing any
    // window the host held for it (without reporting that one as closed).
    virtual void open(const DockablePanel& panel, bool collapsed, Point screenPoint) = 0;
    // Fits the panel's window to its collapsed or expanded state, keeping its
    // top edge.
    virtual void resize(const Uuid& panelId, bool collapsed) = 0;
    // Closes the panel's window without reporting it through onPanelClosed.
    virtual void close(const Uuid& panelId) = 0;
    virtual void closeAll() = 0;
    virtual bool hasWindow(const Uuid& panelId) const = 0;
    virtual void orderFront(const Uuid& panelId) = 0;
    // Moves the panel's window with the mouse until the button is released,
    // asking dragHitTest at every step.
    virtual void beginDrag(const Uuid& panelId) = 0;
    // Stops a drag begun by beginDrag; harmless when none runs.
    virtual void endDrag() = 0;

    // Set by the engine.
    std::function<void(const Uuid& panelId)> onPanelClosed;
    std::function<std::optional<FloatingDragHit>(Point screenPoint)> dragHitTest;
    std::function<void(const FloatingDragHit& hit)> onDragEndedAtTarget;
    std::function<void()> onDragTrackingEnded;
};

// A host that shows no windows: a layout before the window gives it one.
class NoFloatingPanelHost final : public FloatingPanelHost {
public:
    void open(const DockablePanel&, bool, Point) override {}
    void resize(const Uuid&, bool) override {}
    void close(const Uuid&) override {}
    void closeAll() override {}
    bool hasWindow(const Uuid&) const override { return false; }
    void orderFront(const Uuid&) override {}
    void beginDrag(const Uuid&) override {}
    void endDrag() override {}
};

} // namespace ferno
