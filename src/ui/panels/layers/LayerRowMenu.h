#pragma once

#include "kit/MenuModels.h"

#include <QPoint>

#include <vector>

class QWidget;

namespace ferno {

class DropdownPresenter;
class LayersController;

// Shows the styled right-click menu of the layer's row at the pointer. A
// chosen row runs on the next turn of the event loop, after the menu closed.
void showLayerRowMenu(
    DropdownPresenter& menus, LayersController& controller, int layerIndex, QPoint globalPointer, QWidget* window);

// Shows the styled right-click menu of an effect row, its rows running the
// same way.
void showEffectRowMenu(DropdownPresenter& menus, std::vector<StyledMenuRow> rows, QPoint globalPointer, QWidget* window);

} // namespace ferno
