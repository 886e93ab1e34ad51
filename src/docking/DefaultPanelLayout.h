#pragma once

// The editor's eleven dockable panels and where each goes when shown: the
// input the docking engine starts a window's layout from, and the rules
// that add and remove a panel as its visibility changes.

#include "docking/PanelLayoutEngine.h"

#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace ferno::panelTitle {
inline constexpr std::string_view effects = "Effects";
inline constexpr std::string_view layers = "Layers";
inline constexpr std::string_view palette = "Palette";
inline constexpr std::string_view ramps = "Ramps";
inline constexpr std::string_view color = "Color";
inline constexpr std::string_view history = "History";
inline constexpr std::string_view preview = "Preview";
inline constexpr std::string_view timeline = "Timeline";
inline constexpr std::string_view tilemap = "Tilemap";
inline constexpr std::string_view dither = "Dither";
inline constexpr std::string_view slices = "Slices";
} // namespace ferno::panelTitle

namespace ferno {

// The eleven panels, each with a new id, in registration order.
std::vector<DockablePanel> makeDefaultPanels();
// Whether the panel of that title offers a menu in its header.
bool defaultPanelHasMenu(std::string_view title);

// Where a newly shown panel docks: left for Palette, Color and Ramps, the
// bottom for Timeline, the right for any other title.
DockingSide sideForPanel(std::string_view title);

struct PanelPlacement {
    std::string_view title;
    DockingSide side;
};
// The panels the default layout may place, in the order their groups are
// added (Dither is registered but never placed).
const std::array<PanelPlacement, 10>& defaultPanelPlacements();

// Brings the layout in line with one panel's visibility: a shown panel
// that is not in the layout gets a group of its own at the end of its side;
// a hidden one is removed wherever it is (also floating) and the engine's
// onPanelRemoved hook is told. Dither and unregistered titles change nothing.
void syncPanelVisibility(PanelLayoutEngine& engine, std::string_view title, bool visible);

// Puts every panel the layout shows (docked or floating) where the default
// layout has them: docked, one group each, in the default order and sides;
// a shown panel the default layout never places goes to the end of its
// side. A layout already in that form is left alone. True when it changed.
bool arrangeAsDefaultLayout(PanelLayoutEngine& engine);

struct PanelViews {
    PanelViewBuilder content;
    PanelViewBuilder menu; // registered only for panels that have a menu
};
using PanelViewSource = std::function<PanelViews(const DockablePanel& panel)>;

// Starts an empty layout: installs the removal hook, registers the eleven
// panels with their views and adds one group per placement that `wanted`
// accepts. A layout that has groups on the left or the right is left
// alone. True when it built the layout.
bool buildDefaultPanelLayout(PanelLayoutEngine& engine, const std::function<bool(std::string_view title)>& wanted,
    std::function<void(std::string_view title)> onPanelRemoved, const PanelViewSource& views);

} // namespace ferno
