#pragma once

// The docking layout's values: a panel, a tab group of panels and the side
// of the window a group docks on.

#include "base/Uuid.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

enum class DockingSide { left, right, top, bottom };

struct DockablePanel {
    Uuid id;
    // Also the key under which the engine registers the panel.
    std::string title;
    std::string icon;
    double minHeight = 0;
    std::optional<double> preferredHeight;
    std::optional<double> maxHeight;
    bool isResizable = true;
    bool usesIntrinsicHeight = false;
    std::optional<double> preferredWidth;
    std::optional<double> minWidth;

    // A panel is its id: a record with another title or size is the same panel.
    friend bool operator==(const DockablePanel& a, const DockablePanel& b) { return a.id == b.id; }
};

struct DockablePanelGroup {
    Uuid id;
    std::vector<DockablePanel> panels;
    int selectedIndex = 0;
    bool isCollapsed = false;

    friend bool operator==(const DockablePanelGroup&, const DockablePanelGroup&) = default;

    // The shown panel: the one at selectedIndex, the first when the index is
    // out of range, none when the group is empty.
    const DockablePanel* selectedPanel() const
    {
        if (panels.empty()) return nullptr;
        if (selectedIndex >= 0 && std::size_t(selectedIndex) < panels.size()) return &panels[std::size_t(selectedIndex)];
        return &panels.front();
    }
    bool containsPanel(const Uuid& panelId) const
    {
        for (const auto& panel : panels)
            if (panel.id == panelId) return true;
        return false;
    }
    // Shows the panel of that id; nothing when the group does not hold it.
    void selectPanel(const Uuid& panelId)
    {
        for (std::size_t i = 0; i < panels.size(); ++i)
            if (panels[i].id == panelId) {
                selectedIndex = int(i);
                return;
            }
    }
};

// A panel shown in a floating window of its own.
struct FloatingPanelState {
    DockablePanel panel;
    bool isCollapsed = false;
    friend bool operator==(const FloatingPanelState&, const FloatingPanelState&) = default;
};

// Where a dragged panel would go relative to a target group: a new group
// before it (above, or left in a bar), after it, or a new tab in it.
enum class PanelDropProposal { none, above, below, merge };

// What a panel's content reads of where it is shown. Outside the docking
// layout (a floating window) there is no side.
struct DockingEnvironment {
    static constexpr double defaultSidebarWidth = 220;
    std::optional<DockingSide> dockingSide;
    double sidebarWidth = defaultSidebarWidth;
    friend bool operator==(const DockingEnvironment&, const DockingEnvironment&) = default;
};

} // namespace ferno

template <>
struct std::hash<ferno::DockablePanel> {
    std::size_t operator()(const ferno::DockablePanel& panel) const noexcept { return std::hash<ferno::Uuid> {}(panel.id); }
};
