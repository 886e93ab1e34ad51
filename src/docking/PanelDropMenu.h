#pragma once

#include "docking/DockablePanel.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

// What the panel menu of a dock side needs of the docking layout. The
// docking engine implements it; the menu only reads and calls these.
class PanelDockingHost {
public:
    virtual ~PanelDockingHost() = default;

    // Every registered panel by title.
    virtual const std::map<std::string, DockablePanel, std::less<>>& registeredPanels() const = 0;
    // The panel of that title if it is docked on any side or floating.
    virtual std::optional<DockablePanel> findPanel(std::string_view title) const = 0;
    // Takes the panel out of the layout wherever it is (an unknown id changes
    // nothing).
    virtual void removeFloatingPanel(const Uuid& id) = 0;
    // Docks the panel as a new one-panel group on the side, at the index or
    // after the side's groups.
    virtual void dockPanelAsNewGroup(const DockablePanel& panel, std::optional<std::size_t> index, DockingSide side) = 0;
    // Told after the menu closed a panel.
    virtual void panelRemoved(const std::string& title) { (void)title; }
};

// The rows of a dock side's panel menu and what choosing one does: an open
// panel (docked anywhere or floating) closes, a closed one docks as a new
// group on this side.
class PanelDropMenu {
public:
    struct Row {
        std::string title;
        std::string icon;
        bool open = false;
    };

    PanelDropMenu(PanelDockingHost& host, DockingSide side) : host_(host), side_(side) {}

    // Sorted by title, by code point (capitals before small letters).
    std::vector<Row> rows() const;
    void choose(const Row& row);

private:
    PanelDockingHost& host_;
    DockingSide side_;
};

} // namespace ferno
