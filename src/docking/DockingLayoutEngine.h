#pragma once

// The panel layout of one open document and the only place it changes: tab
// groups on four sides, the floating panels, the panel catalogue, the panel
// drag and its hit test, the panel focus and a briefly highlighted panel.
// Main thread only; nothing here is saved.

#include "base/Geometry.h"
#include "base/ObservableValue.h"
#include "base/Scheduler.h"
#include "base/Signal.h"
#include "docking/DockablePanel.h"
#include "docking/DockingHitRegistry.h"
#include "docking/FloatingPanelHost.h"
#include "docking/PanelDropMenu.h"
#include "docking/PanelLayoutEngine.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class DockingLayoutEngine final : public PanelLayoutEngine, public PanelDockingHost {
public:
    static constexpr double highlightSeconds = 1.0;
    static constexpr double mergeBandHalfWidth = 22;

    // Without a host the floating panels open no windows.
    explicit DockingLayoutEngine(Scheduler& scheduler, std::unique_ptr<FloatingPanelHost> host = nullptr);
    ~DockingLayoutEngine() override;
    DockingLayoutEngine(const DockingLayoutEngine&) = delete;
    DockingLayoutEngine& operator=(const DockingLayoutEngine&) = delete;

    // Searches over the groups visit the sides in this order.
    static constexpr std::array<DockingSide, 4> sideOrder {
        DockingSide::right, DockingSide::left, DockingSide::top, DockingSide::bottom};

    // --- the layout interface of the window and of the panel menus
    void registerPanel(const DockablePanel& panel, PanelViewBuilder content, PanelViewBuilder menu = {}) override;
    const std::map<std::string, DockablePanel, std::less<>>& registeredPanels() const override { return registered_; }
    const std::vector<DockablePanelGroup>& groups(DockingSide side) const override;
    void addGroup(DockablePanelGroup group, DockingSide side) override;
    std::optional<DockablePanel> findPanel(std::string_view title) const override;
    // Detaches the panel from the whole layout, docked or floating.
    void removeFloatingPanel(const Uuid& panelId) override;
    void dockPanelAsNewGroup(const DockablePanel& panel, std::optional<std::size_t> index, DockingSide side) override;
    void panelRemoved(const std::string& title) override;
    void focusNextPanel() override;
    void focusPreviousPanel() override;
    std::optional<Uuid> focusedPanelId() const override { return focusedPanelId_.get(); }
    void setFocusedPanelId(std::optional<Uuid> id) override { focusedPanelId_.set(id); }
    std::optional<Uuid> highlightedPanelId() const override { return highlightedPanelId_.get(); }
    void setHighlightedPanelId(std::optional<Uuid> id) override { highlightedPanelId_.set(id); }

    // --- layout operations
    // Places the panel relative to the target group of the side; a target
    // the side does not hold changes nothing.
    void movePanel(const DockablePanel& panel, const Uuid& targetGroupId, PanelDropProposal proposal, DockingSide side);
    void toggleGroupCollapsed(const Uuid& groupId);
    void updateGroup(const Uuid& groupId, const std::function<void(DockablePanelGroup&)>& mutation);
    // Shows the panel in a floating window centred on the screen point.
    void floatPanel(const DockablePanel& panel, Point screenPoint);
    // Collapses or expands a floating panel (its window's minimize button).
    void toggleFloatingCollapsed(const Uuid& panelId);
    // A floating window's close button: the panel leaves the layout.
    void closeFloatingPanel(const Uuid& panelId);
    // Closes every floating window and forgets the floating panels, so a
    // later toggle sees them as hidden.
    void closeAllFloatingPanels();
    // Expands the panel's group, shows its tab and highlights it for a second.
    void revealPanel(std::string_view title);
    // The shown panel of every expanded group: top, left, right, bottom.
    std::vector<Uuid> allDockedPanels() const;

    // --- drag state
    // A docked panel's drag starts at its tab grip.
    void beginPanelDrag(const DockablePanel& panel, const Uuid& sourceGroupId, DockingSide sourceSide);
    // A floating panel's drag starts at its window's header; the host moves
    // the window and asks updateDropTarget at every step.
    void beginFloatingDrag(const DockablePanel& panel);
    // A drop target under a docked drag.
    void setDropTarget(const Uuid& groupId, PanelDropProposal proposal);
    void clearDropTarget();
    // Hit-tests a screen point against the registry in this engine's own
    // window; none (and no target) when the point is over nothing or the
    // engine has no window.
    std::optional<FloatingDragHit> updateDropTarget(Point screenPoint);
    // Places the dragged panel where the hit says (nothing without a hit)
    // and ends the drag either way.
    void dropDraggedPanel(const std::optional<FloatingDragHit>& hit);
    // Clears the drag state and stops the host's tracking.
    void endDrag();

    // Maps a screen point into the content coordinates of the window this
    // layout is shown in; none when the layout has no window. The window
    // sets it.
    std::function<std::optional<Point>(Point screenPoint)> mapFromScreen;

    DockingHitRegistry& dragHitRegistry() { return hitRegistry_; }
    const DockingHitRegistry& dragHitRegistry() const { return hitRegistry_; }
    FloatingPanelHost& panelHost() { return *host_; }
    // Gives the floating panels the windows of another host (none: no
    // windows). The old host's windows close without reporting a closed
    // panel, so floatingPanels keeps its entries for the new host to show.
    void setPanelHost(std::unique_ptr<FloatingPanelHost> host);
    // Opens a window for every floating panel the host shows none for (a
    // layout that came with its document from another window), cascading
    // 24 points down and right from the first, centred on the point.
    void showFloatingPanels(Point screenCentre);

    // Builders kept for the view layer (which caches what they build).
    const PanelViewBuilder* contentBuilder(const Uuid& panelId) const;
    const PanelViewBuilder* menuBuilder(const Uuid& panelId) const;

    // --- observed state
    ObservableValue<std::vector<DockablePanelGroup>>& sideGroups(DockingSide side) { return sides_[std::size_t(side)]; }
    ObservableValue<std::vector<FloatingPanelState>> floatingPanels;
    // Rises by one with every dock and every move that reaches its drop, so
    // the docking views rebuild.
    ObservableValue<int> layoutVersion {0};
    ObservableValue<std::map<Uuid, double>> panelHeights;
    ObservableValue<double> leftSidebarWidth {DockingEnvironment::defaultSidebarWidth};
    ObservableValue<double> rightSidebarWidth {DockingEnvironment::defaultSidebarWidth};
    ObservableValue<std::optional<DockablePanel>> draggingPanel;
    ObservableValue<std::optional<Uuid>> dragSourceGroupId;
    ObservableValue<std::optional<DockingSide>> dragSourceSide;
    ObservableValue<std::optional<Uuid>> dropTargetGroupId;
    ObservableValue<PanelDropProposal> dropProposal {PanelDropProposal::none};
    // Where a floating panel's drag is, in the window content's coordinates,
    // for the views that preview its drop; none over no window and when no
    // floating drag runs.
    ObservableValue<std::optional<Point>> floatingDragPoint;
    Signal<>& focusChanged() { return focusedPanelId_.changed; }
    Signal<>& highlightChanged() { return highlightedPanelId_.changed; }
    Signal<> registrationsChanged;
    // A panel's built view is stale: it was detached (every placement
    // detaches first) or registered again.
    Signal<Uuid> panelDetached;

private:
    std::optional<FloatingDragHit> hitTest(Point point);
    void wireHost();
    // Removes the panel from the floating panels (closing its window) and
    // from every group, dropping emptied groups.
    void detach(const Uuid& panelId);
    static DockablePanelGroup newGroup(const DockablePanel& panel);

    Scheduler& scheduler_;
    std::unique_ptr<FloatingPanelHost> host_;
    DockingHitRegistry hitRegistry_;
    std::array<ObservableValue<std::vector<DockablePanelGroup>>, 4> sides_;
    std::map<std::string, DockablePanel, std::less<>> registered_;
    std::map<Uuid, PanelViewBuilder> contentBuilders_;
    std::map<Uuid, PanelViewBuilder> menuBuilders_;
    ObservableValue<std::optional<Uuid>> focusedPanelId_;
    ObservableValue<std::optional<Uuid>> highlightedPanelId_;
    std::optional<Scheduler::TaskId> highlightClear_;
};

// The height limits of a docked panel's content: an intrinsic-height panel
// grows from minHeight up to maxHeight (800 without one); any other panel
// gets one fixed height, the user's for a resizable panel, else its
// preferred height, else minHeight.
struct PanelHeightRange {
    double min = 0;
    double max = 0;
    friend bool operator==(const PanelHeightRange&, const PanelHeightRange&) = default;
};
PanelHeightRange panelHeightRange(const DockablePanel& panel, const std::map<Uuid, double>& panelHeights);

} // namespace ferno
