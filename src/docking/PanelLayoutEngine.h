#pragma once

// What the editor window asks of its docking engine to keep the panels it
// shows in step with the visibility flags. The docking layout engine
// implements it; tests use a small fake.

#include "docking/DockablePanel.h"

#include <any>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

// Builds a panel's view (its content or its menu). The view layer decides
// what the value holds; the engine only keeps and calls the builder.
using PanelViewBuilder = std::function<std::any()>;

class PanelLayoutEngine {
public:
    virtual ~PanelLayoutEngine() = default;

    // Keeps the builders under the panel's id (a menu builder only when
    // given), drops any view built earlier for that id and stores the panel
    // under its title, replacing an earlier panel of that title.
    virtual void registerPanel(const DockablePanel& panel, PanelViewBuilder content, PanelViewBuilder menu = {}) = 0;
    // The panels the window knows, by title.
    virtual const std::map<std::string, DockablePanel, std::less<>>& registeredPanels() const = 0;

    // The group list of one side, in order.
    virtual const std::vector<DockablePanelGroup>& groups(DockingSide side) const = 0;
    // Appends the group to the side's list.
    virtual void addGroup(DockablePanelGroup group, DockingSide side) = 0;
    // The panel of that title in a group of any side or floating, if any.
    virtual std::optional<DockablePanel> findPanel(std::string_view title) const = 0;
    // Removes the panel from the floating panels (closing its window) and
    // from the groups of every side, dropping groups left without panels.
    virtual void removeFloatingPanel(const Uuid& panelID) = 0;

    // Keyboard focus through the docked panels: the next (previous) docked
    // panel takes it, the first (last) when none has it, and stepping past
    // the end gives it back to the canvas (none).
    virtual void focusNextPanel() = 0;
    virtual void focusPreviousPanel() = 0;
    // The panel with keyboard focus, and the one shown highlighted; the
    // setters tell observers only of a change.
    virtual std::optional<Uuid> focusedPanelId() const = 0;
    virtual void setFocusedPanelId(std::optional<Uuid> id) = 0;
    virtual std::optional<Uuid> highlightedPanelId() const = 0;
    virtual void setHighlightedPanelId(std::optional<Uuid> id) = 0;

    // Told the title of a panel taken out of the layout: by the engine when
    // the user closes one, and by the visibility rules after they remove one.
    std::function<void(std::string_view title)> onPanelRemoved;
};

} // namespace ferno
