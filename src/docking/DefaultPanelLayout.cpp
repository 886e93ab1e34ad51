/*
 * A fixed table describes the dock panels, and the functions here turn it into an arrangement in a
 * PanelLayoutEngine. Building registers the panels and places the wanted ones; showing, hiding and
 * rearranging later look panels up among those registered, so that must come first. Panel ids are
 * random, so titles tie the table, the placements and the engine together. Each group made here
 * holds a single panel and starts uncollapsed.
 */
#include "docking/DefaultPanelLayout.h"

#include <algorithm>
#include <string>

namespace ferno {

namespace {

// Rows fill these fields by position, so a field added or moved here must be matched in each row.
// hasMenu is not copied into the panel; defaultPanelHasMenu reads it from the table.
struct PanelSpec {
    std::string_view title;
    std::string_view icon;
    double minHeight;
    std::optional<double> preferredHeight;
    std::optional<double> maxHeight;
    bool isResizable;
    bool usesIntrinsicHeight;
    std::optional<double> preferredWidth;
    std::optional<double> minWidth;
    bool hasMenu;
};

constexpr std::nullopt_t none = std::nullopt;

// Color is the only row that is not resizable and uses its intrinsic height; timeline is the only
// one with widths and without a maximum height.
const PanelSpec panelSpecs[] = {
    {panelTitle::effects, "f.cursive", 240, none, 500, true, false, none, none, false},
    {panelTitle::layers, "square.3.layers.3d", 150, 280, 600, true, false, none, none, false},
    {panelTitle::palette, "paintpalette", 150, 320, 512, true, false, none, none, true},
    {panelTitle::ramps, "chart.bar.fill", 100, 250, 400, true, false, none, none, false},
    {panelTitle::color, "eyedropper", 350, none, 600, false, true, none, none, true},
    {panelTitle::history, "clock.arrow.circlepath", 120, 200, 500, true, false, none, none, false},
    {panelTitle::preview, "eye.square", 120, 200, 500, true, false, none, none, false},
    {panelTitle::timeline, "guidepoint.vertical.arrowtriangle.forward", 180, 260, none, true, false, 720, 320, false},
    {panelTitle::tilemap, "square.grid.2x2", 150, 280, 500, true, false, none, none, false},
    {panelTitle::dither, "dither.mode", 200, 350, 500, true, false, none, none, false},
    {panelTitle::slices, "square.dashed", 120, 220, 500, true, false, none, none, false},
};

} // namespace

// Each call draws new ids, so the same set of panels must serve for both registering and placing.
std::vector<DockablePanel> makeDefaultPanels()
{
    std::vector<DockablePanel> panels;
    panels.reserve(std::size(panelSpecs));
    for (const PanelSpec& spec : panelSpecs) {
        panels.push_back(
            {Uuid::random(), std::string(spec.title), std::string(spec.icon), spec.minHeight, spec.preferredHeight,
                spec.maxHeight, spec.isResizable, spec.usesIntrinsicHeight, spec.preferredWidth, spec.minWidth});
    }
    return panels;
}

bool defaultPanelHasMenu(std::string_view title)
{
    for (const PanelSpec& spec : panelSpecs)
        if (spec.title == title) return spec.hasMenu;
    return false;
}

DockingSide sideForPanel(std::string_view title)
{
    if (title == panelTitle::palette || title == panelTitle::color || title == panelTitle::ramps)
        return DockingSide::left;
    if (title == panelTitle::timeline) return DockingSide::bottom;
    // Any title not named above lands here, dither and unknown ones included.
    return DockingSide::right;
}

// The order within a side is the order in which its groups are added. Dither has a row in the
// panel table but no place here, so a default build registers it without showing it.
const std::array<PanelPlacement, 10>& defaultPanelPlacements()
{
    static const std::array<PanelPlacement, 10> placements = {{
        {panelTitle::palette, DockingSide::left},
        {panelTitle::color, DockingSide::left},
        {panelTitle::ramps, DockingSide::left},
        {panelTitle::timeline, DockingSide::bottom},
        {panelTitle::layers, DockingSide::right},
        {panelTitle::history, DockingSide::right},
        {panelTitle::preview, DockingSide::right},
        {panelTitle::effects, DockingSide::right},
        {panelTitle::tilemap, DockingSide::right},
        {panelTitle::slices, DockingSide::right},
    }};
    return placements;
}

// Asking for the state a panel is already in changes nothing, so this can be called repeatedly. An
// unregistered title is ignored.
void syncPanelVisibility(PanelLayoutEngine& engine, std::string_view title, bool visible)
{
    if (title == panelTitle::dither) return;
    const auto& registered = engine.registeredPanels();
    const auto known = registered.find(title);
    if (known == registered.end()) return;

    const std::optional<DockablePanel> placed = engine.findPanel(title);
    if (placed) {
        if (visible) return;
        // The hook may outlive neither the view nor the title it was given.
        const std::string removedTitle(title);
        engine.removeFloatingPanel(placed->id);
        // The hook is called through a copy, so it may replace engine.onPanelRemoved while it
        // runs. It is called after the removal and finds the panel already gone.
        if (const auto hook = engine.onPanelRemoved) hook(removedTitle);
        return;
    }
    if (!visible) return;
    // A shown panel comes back as a group of its own, not into its old group.
    DockablePanelGroup group {Uuid::random(), {known->second}, 0, false};
    engine.addGroup(std::move(group), sideForPanel(title));
}

// Works in three stages: collect the placed panels by default side, compare that with the current
// groups, and rebuild only on a difference. Hidden panels stay hidden, and false means the layout
// already matched.
bool arrangeAsDefaultLayout(PanelLayoutEngine& engine)
{
    // Indexed by the numeric value of DockingSide, which must therefore stay within 0 to 3.
    std::array<std::vector<DockablePanel>, 4> wanted;
    const auto take = [&](std::string_view title, DockingSide side) {
        if (std::optional<DockablePanel> panel = engine.findPanel(title)) wanted[std::size_t(side)].push_back(*panel);
    };
    for (const PanelPlacement& placement : defaultPanelPlacements()) take(placement.title, placement.side);
    // Placed panels missing from the default list, such as dither, follow the listed ones on their
    // side; without this pass they would be left out of the rebuild.
    for (const auto& entry : engine.registeredPanels()) {
        // A plain name, not a structured binding: the lambda below captures it.
        const auto& title = entry.first;
        const auto& placements = defaultPanelPlacements();
        const bool placed = std::any_of(
            placements.begin(), placements.end(), [&](const PanelPlacement& p) { return p.title == title; });
        if (!placed) take(title, sideForPanel(title));
    }

    // A side matches when it has one uncollapsed group per wanted panel, in the same order. Layers
    // and history sharing one group on the right, for example, count as a difference: one group
    // against two wanted.
    bool same = true;
    for (std::size_t side = 0; side < wanted.size() && same; ++side) {
        const std::vector<DockablePanelGroup>& groups = engine.groups(DockingSide(side));
        same = groups.size() == wanted[side].size();
        // Testing same first keeps wanted[side][i] in range, as the loop body runs only when both
        // counts are equal.
        for (std::size_t i = 0; same && i < groups.size(); ++i)
            same = groups[i].panels.size() == 1 && groups[i].panels[0].id == wanted[side][i].id
                && !groups[i].isCollapsed;
    }
    if (same) return false;

    // Everything is taken out before anything is added, so old and new groups never mix on a side.
    // The panels in wanted are copies and outlast the removal.
    for (const auto& side : wanted)
        for (const DockablePanel& panel : side) engine.removeFloatingPanel(panel.id);
    for (std::size_t side = 0; side < wanted.size(); ++side)
        for (const DockablePanel& panel : wanted[side])
            engine.addGroup({Uuid::random(), {panel}, 0, false}, DockingSide(side));
    return true;
}

// When a layout exists on the left or right, this returns false before registering panels or
// replacing the removal hook.
bool buildDefaultPanelLayout(PanelLayoutEngine& engine, const std::function<bool(std::string_view title)>& wanted,
    std::function<void(std::string_view title)> onPanelRemoved, const PanelViewSource& views)
{
    // A layout the user arranged (or one restored) is kept.
    if (!engine.groups(DockingSide::right).empty() || !engine.groups(DockingSide::left).empty()) return false;
    engine.onPanelRemoved = std::move(onPanelRemoved);

    std::vector<DockablePanel> panels = makeDefaultPanels();
    // Every panel is registered, wanted or not, so that syncPanelVisibility can show it later.
    for (const DockablePanel& panel : panels) {
        PanelViews built = views ? views(panel) : PanelViews {};
        // The table decides about menus: one supplied for a panel whose row has none is dropped.
        if (!defaultPanelHasMenu(panel.title)) built.menu = {};
        engine.registerPanel(panel, std::move(built.content), std::move(built.menu));
    }
    for (const PanelPlacement& placement : defaultPanelPlacements()) {
        // Without a wanted function no panel is placed, yet the panels are registered and the
        // result is still true.
        if (!wanted || !wanted(placement.title)) continue;
        for (const DockablePanel& panel : panels) {
            if (panel.title != placement.title) continue;
            engine.addGroup({Uuid::random(), {panel}, 0, false}, placement.side);
            break;
        }
    }
    return true;
}

} // namespace ferno
