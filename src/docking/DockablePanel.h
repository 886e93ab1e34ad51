#pragma once

// The docking layout's values: a panel, a tab group of panels and the side
// of the window a group docks on.

#include "base/Uuid.h"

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

    friend bool operator==(const DockablePanel&, const DockablePanel&) = default;
};

struct DockablePanelGroup {
    Uuid id;
    std::vector<DockablePanel> panels;
    int selectedIndex = 0;
    bool isCollapsed = false;

    friend bool operator==(const DockablePanelGroup&, const DockablePanelGroup&) = default;
};

} // namespace ferno
