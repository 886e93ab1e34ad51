/*
 * Links visibility flags to docked panels through one constant table, searched by pane or by
 * title. Building the default layout asks the flags, plus the artwork's layers and slices, which
 * panels to show, and hands the engine a hook that clears a flag on closing. Afterwards two signal
 * connections carry flag changes and presets to the engine. Their callbacks hold references, so
 * the engine must stay alive as long as the connections do.
 */
#include "editor/PanelVisibility.h"

#include "model/Artwork.h"

#include <algorithm>

namespace ferno {

namespace {

struct PanePanel {
    Pane pane;
    std::string_view title;
    bool closingTurnsOff;
};

// Searched from the top, so the first matching row wins. A pane without a row has no panel, and
// its lookups give nullopt.
constexpr PanePanel panePanels[] = {
    {Pane::adjustments, panelTitle::effects, true},
    {Pane::layers, panelTitle::layers, true},
    {Pane::palette, panelTitle::palette, true},
    {Pane::colorPanel, panelTitle::color, true},
    {Pane::ramps, panelTitle::ramps, false},
    {Pane::history, panelTitle::history, true},
    {Pane::preview, panelTitle::preview, true},
    {Pane::timeline, panelTitle::timeline, true},
    {Pane::tilemap, panelTitle::tilemap, false},
    {Pane::slices, panelTitle::slices, false},
    {Pane::dither, panelTitle::dither, true},
};

std::optional<Pane> paneForTitle(std::string_view title)
{
    for (const PanePanel& entry : panePanels)
        if (entry.title == title) return entry.pane;
    return std::nullopt;
}

} // namespace

std::optional<std::string_view> panelTitleForPane(Pane pane)
{
    for (const PanePanel& entry : panePanels)
        if (entry.pane == pane) return entry.title;
    return std::nullopt;
}

std::optional<Pane> paneClosedWithPanel(std::string_view title)
{
    for (const PanePanel& entry : panePanels)
        if (entry.title == title && entry.closingTurnsOff) return entry.pane;
    return std::nullopt;
}

bool setupDefaultPanels(
    PanelLayoutEngine& engine, PaneVisibilityState& visibility, const Artwork& artwork, const PanelViewSource& views)
{
    const bool hasTilemapLayer
        = std::any_of(artwork.layers.begin(), artwork.layers.end(), [](const auto& layer) { return layer.isTilemap; });
    const bool hasSlice = !artwork.slices.empty();
    // The flag is asked first, then the artwork. With the Tilemap flag off and one tilemap layer
    // the answer is true, yet the flag stays off. The captured locals end with this function, so
    // the callback may only run during the build.
    auto wanted = [&](std::string_view title) {
        const std::optional<Pane> pane = paneForTitle(title);
        if (pane && visibility.isShown(*pane)) return true;
        // A document that uses tiles or slices shows their panel anyway.
        if (title == panelTitle::tilemap) return hasTilemapLayer;
        if (title == panelTitle::slices) return hasSlice;
        return false;
    };
    auto closed = [state = &visibility](std::string_view title) {
        if (const std::optional<Pane> pane = paneClosedWithPanel(title)) state->setShown(*pane, false);
    };
    return buildDefaultPanelLayout(engine, wanted, closed, views);
}

ScopedConnection followPanelVisibility(PanelLayoutEngine& engine, PaneVisibilityState& visibility)
{
    // A pane without a panel is ignored. The signal names only the pane, so its state is read from
    // the flags here.
    const auto id = visibility.changed.connect([&engine, &visibility](Pane pane) {
        if (const std::optional<std::string_view> title = panelTitleForPane(pane))
            syncPanelVisibility(engine, *title, visibility.isShown(pane));
    });
    return ScopedConnection(visibility.changed, id);
}

ScopedConnection followLayoutPresets(PanelLayoutEngine& engine, PaneVisibilityState& visibility)
{
    const auto id = visibility.presetApplied.connect([&engine](LayoutPreset) {
        if (!engine.registeredPanels().empty()) arrangeAsDefaultLayout(engine);
    });
    return ScopedConnection(visibility.presetApplied, id);
}

std::vector<std::string_view> shownPanelTitles(const PaneVisibilityState& visibility, DockingSide side)
{
    std::vector<std::string_view> titles;
    for (const PanelPlacement& placement : defaultPanelPlacements()) {
        if (placement.side != side) continue;
        const std::optional<Pane> pane = paneForTitle(placement.title);
        // A panel that is docked only because of the artwork's content is not listed here.
        if (pane && visibility.isShown(*pane)) titles.push_back(placement.title);
    }
    return titles;
}

} // namespace ferno
