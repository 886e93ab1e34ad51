#include "docking/PanelDropMenu.h"

namespace ferno {

std::vector<PanelDropMenu::Row> PanelDropMenu::rows() const
{
    // The map is ordered by its UTF-8 keys, which is code-point order.
    std::vector<Row> rows;
    for (const auto& [title, panel] : host_.registeredPanels())
        rows.push_back({title, panel.icon, host_.findPanel(title).has_value()});
    return rows;
}

void PanelDropMenu::choose(const Row& row)
{
    if (row.open) {
        // Looked up again: the layout may have changed since the menu opened.
        if (const auto panel = host_.findPanel(row.title)) {
            host_.removeFloatingPanel(panel->id);
            host_.panelRemoved(row.title);
        }
        return;
    }
    const auto& registered = host_.registeredPanels();
    const auto found = registered.find(row.title);
    if (found != registered.end()) host_.dockPanelAsNewGroup(found->second, std::nullopt, side_);
}

} // namespace ferno
