/*
 * Builds the right-click menus of layer rows and effect rows and shows them at the pointer. Both
 * first wrap the rows' actions so that they run later, then put away the menu that is open, fill a
 * new frame and hand it to the presenter. The wrapping has to come before the frame is filled from
 * the rows.
 */
#include "ui/panels/layers/LayerRowMenu.h"

#include "panels/layers/LayerContextMenu.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/StyledContextMenu.h"

#include <QPointer>
#include <QTimer>

namespace ferno {

namespace {

// A row runs once its menu has closed: some ask for a file in a modal
// panel, which must not open under a menu still on screen.
void runAfterClosing(std::vector<StyledMenuRow>& rows, QWidget* window)
{
    // Guards against the window closing before a row is chosen; the action is then dropped. As the
    // timer's context the window also cancels a call that is still waiting.
    QPointer<QWidget> owner(window);
    for (StyledMenuRow& row : rows)
        if (row.action)
            row.action = [owner, act = std::move(row.action)] {
                if (owner) QTimer::singleShot(0, owner, act);
            };
}

} // namespace

void showEffectRowMenu(DropdownPresenter& menus, std::vector<StyledMenuRow> rows, QPoint globalPointer, QWidget* window)
{
    runAfterClosing(rows, window);
    menus.dismiss();
    auto* frame = new StyledMenuFrame(menus.thenDismiss({}));
    frame->setObjectName(QStringLiteral("effectRowMenu"));
    addStyledMenuRows(*frame, rows);
    menus.showAtPointer(globalPointer, frame, window);
}

void showLayerRowMenu(
    DropdownPresenter& menus, LayersController& controller, int layerIndex, QPoint globalPointer, QWidget* window)
{
    LayerContextMenu menu = layerContextMenu(controller, layerIndex);
    // Left before dismiss(), so a layer without a menu does not close one that is already open.
    if (menu.isEmpty()) return;
    runAfterClosing(menu.rows, window);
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
