#pragma once

// Qt menus made from the canvas's menu models: a plain pop-up menu (the tool
// and symmetry menus) and the rows of a styled menu (the selection menu).

#include "shell/MenuModel.h"

#include <vector>

class QMenu;
class QWidget;

namespace ferno {

class StyledMenuFrame;

// A pop-up menu that deletes itself once closed; labels show disabled.
QMenu* makePopupMenu(const std::vector<MenuItem>& items, QWidget* parent);

// Adds one styled row per item (a divider for a separator).
void addStyledMenuRows(StyledMenuFrame& frame, const std::vector<MenuItem>& items, double iconSize);

} // namespace ferno
