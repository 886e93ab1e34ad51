#include "ui/panels/layers/LayerRowMenu.h"

#include "commands/LayerContextMenu.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/StyledContextMenu.h"

namespace ferno {

void showLayerRowMenu(
    DropdownPresenter& menus, LayersController& controller, int layerIndex, QPoint globalPointer, QWidget* window)
{
    LayerContextMenu menu = layerContextMenu(controller, layerIndex);
    if (menu.isEmpty()) return;
    menus.dismiss();
    auto* frame = new StyledMenuFrame(menus.thenDismiss({}));
    frame->setObjectName(QStringLiteral("layerRowMenu"));
    addStyledMenuRows(*frame, menu.head);
    auto* swatches = new StyledMenuColorRow(menu.swatches, menu.selectedColor, menu.pickColor);
    swatches->setObjectName(QStringLiteral("layerColorRow"));
    frame->addRow(swatches);
    addStyledMenuRows(*frame, menu.rows);
    menus.showAtPointer(globalPointer, frame, window);
}

} // namespace ferno
