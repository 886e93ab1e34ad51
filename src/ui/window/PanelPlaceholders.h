#pragma once

#include <QWidget>

#include <string_view>
#include <vector>

namespace ferno {

// Fills a panel area of the editor window with one titled placeholder per
// panel, in order, until the docking views take the area over. The area
// keeps its placeholders when the titles are the same. True when it shows
// any. Each placeholder is named "panelPlaceholder" and carries its title as
// its accessible name.
bool showPanelPlaceholders(QWidget* area, const std::vector<std::string_view>& titles);

} // namespace ferno
