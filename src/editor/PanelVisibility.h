#pragma once

// The editor window's panels and the shared visibility flags: which flag
// belongs to which panel, the default layout a window starts from, and the
// link that adds or removes a panel when its flag changes and turns a flag
// off when the user closes its panel.

#include "base/Signal.h"
#include "docking/DefaultPanelLayout.h"
#include "shell/PaneVisibilityState.h"

#include <optional>
#include <string_view>
#include <vector>

namespace ferno {

struct Artwork;

// The panel a flag shows; none for the tools, the colour picker and the
// pixel doctor, which have no docked panel.
std::optional<std::string_view> panelTitleForPane(Pane pane);
// The flag that goes off when the user closes the panel of that title;
// none for Ramps, Tilemap and Slices, whose flags stay as they are.
std::optional<Pane> paneClosedWithPanel(std::string_view title);

// Builds the default layout of an engine without groups: every panel
// registered, one group per panel whose flag is on (Tilemap also for an
// artwork with a tilemap layer, Slices also for one with a slice), and the
// hook that turns a closed panel's flag off. `visibility` must outlive the
// engine (the program's is the process-wide one).
bool setupDefaultPanels(
    PanelLayoutEngine& engine, PaneVisibilityState& visibility, const Artwork& artwork, const PanelViewSource& views);

// Keeps the engine's layout in step with every later flag change, until the
// connection goes.
ScopedConnection followPanelVisibility(PanelLayoutEngine& engine, PaneVisibilityState& visibility);

// After every layout preset, until the connection goes: the engine's panels
// go where the default layout places them (the preset chose which show).
ScopedConnection followLayoutPresets(PanelLayoutEngine& engine, PaneVisibilityState& visibility);

// The titles of the panels one side shows by the flags alone, in the order
// of the default layout.
std::vector<std::string_view> shownPanelTitles(const PaneVisibilityState& visibility, DockingSide side);

} // namespace ferno
