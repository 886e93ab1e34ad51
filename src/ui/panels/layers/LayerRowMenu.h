#pragma once

#include <QPoint>

class QWidget;

namespace ferno {

class DropdownPresenter;
class LayersController;

// Shows the styled right-click menu of the layer's row at the pointer.
void showLayerRowMenu(
    DropdownPresenter& menus, LayersController& controller, int layerIndex, QPoint globalPointer, QWidget* window);

} // namespace ferno
