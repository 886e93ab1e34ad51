#pragma once

#include <QPoint>

class QWidget;

namespace ferno {

class DropdownPresenter;
class LayersController;

// Shows the styled right-click menu of the layer's row at the pointer. A
// chosen row runs on the next turn of the event loop, after the menu closed.
void showLayerRowMenu(
    DropdownPresenter& menus, LayersController& controller, int layerIndex, QPoint globalPointer, QWidget* window);

} // namespace ferno
