#pragma once

#include <QWidget>

#include <functional>
#include <string_view>
#include <vector>

namespace ferno {

// The view a placeholder shows under its header (null: none).
using PanelContentSource = std::function<QWidget*(std::string_view title)>;

// Fills a panel area of the editor window with one titled placeholder per
// panel, in order, until the docking views take the area over. The area
// keeps its placeholders when the titles are the same, unless `rebuild`.
// True when it shows any. Each placeholder is named "panelPlaceholder" and
// carries its title as its accessible name.
bool showPanelPlaceholders(QWidget* area, const std::vector<std::string_view>& titles,
    const PanelContentSource& content = {}, bool rebuild = false);

} // namespace ferno
