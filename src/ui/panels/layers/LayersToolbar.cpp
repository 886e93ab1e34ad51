/*
 * Builds a row of six icon buttons whose clicks go straight to the layers controller, and keeps
 * three of them enabled or disabled from the state the controller reports. The constructor wires
 * the clicks, subscribes to the active layer and to drag changes, then calls refresh() so the
 * buttons start out right. Both menus share one presenter. The outline for a layer dragged over
 * the add button is painted from an event filter on that button, after the button has drawn
 * itself.
 */
#include "ui/panels/layers/LayersToolbar.h"

#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "panels/layers/LayersController.h"
#include "tools/ToolManager.h"
#include "ui/canvas/CanvasInputBridge.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/timeline/HintButton.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace ferno {

namespace {

const QString addLayerHint = QStringLiteral("Add Layer");
const QString dropToDuplicateHint = QStringLiteral("Drop to Duplicate");

} // namespace

LayersToolbar::LayersToolbar(std::shared_ptr<EditorSession> session, LayersController& controller, QWidget* parent)
    : QWidget(parent), session_(std::move(session)), controller_(controller)
{
    setObjectName(QStringLiteral("layersToolbar"));
    menus_ = new DropdownPresenter(*session_->services().scheduler, this);
    const double side = kitTheme().standardIconSize;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(8);

    add_ = new HintButton(QStringLiteral("add.layer"), addLayerHint, side, [this] {
        // The modifiers are read at the click and passed on; what they change is up to the
        // controller.
        controller_.addLayer(modifierFlagsFromQt(QApplication::keyboardModifiers()));
    });
    add_->setRightClickAction([this] { showAddLayerMenu(QCursor::pos()); });
    // Brings the button's paint events to eventFilter(), without which the drop outline would not
    // be drawn.
    add_->installEventFilter(this);
    group_ = new HintButton(QStringLiteral("folder.badge.plus"), QStringLiteral("Group Layers"), side,
        [this] { controller_.newGroup(); });
    effect_ = new HintButton(QStringLiteral("add.effect"), QStringLiteral("Add Effect"), side, [this] { showEffectMenu(); });
    // The index is asked for at the click, not when the button is built, so it follows the active
    // layer.
    duplicate_ = new HintButton(QStringLiteral("duplicate.layer"), QStringLiteral("Duplicate"), side,
        [this] { controller_.duplicateLayer(session_->toolManager().activeLayerIndex()); });
    mergeDown_ = new HintButton(QStringLiteral("merge.down"), QStringLiteral("Merge Down"), side,
        [this] { controller_.mergeDown(); });
    delete_ = new HintButton(QStringLiteral("trash"), QStringLiteral("Delete"), side, [this] { controller_.deleteLayers(); });
    for (HintButton* b : {add_, group_, effect_, duplicate_, mergeDown_}) row->addWidget(b);
    row->addStretch(1);
    row->addWidget(delete_);

    controller_.watchActiveLayer(connections_, [this] { refresh(); });
    // A layer row dragged past the bottom of the list announces its duplicate.
    connections_.emplace_back(controller_.dragStateChanged, controller_.dragStateChanged.connect([this] {
        setDragOverAddButton(controller_.layerDrag().isDragOverAddButton);
    }));
    refresh();
}

LayersToolbar::~LayersToolbar()
{
    // The handlers capture this and touch the buttons, so they are cut before the menu is
    // dismissed. The presenter is a child and still alive here.
    connections_.clear();
    if (menus_) menus_->dismiss();
}

std::vector<HintButton*> LayersToolbar::buttons() const
{
    return {add_, group_, effect_, duplicate_, mergeDown_, delete_};
}

void LayersToolbar::refresh()
{
    // Merge down, delete and add effect follow this state; add, group and duplicate are left as
    // they are.
    const LayersController::ToolbarState state = controller_.toolbarState();
    mergeDown_->setHintDisabled(!state.mergeDownEnabled);
    delete_->setHintDisabled(!state.deleteEnabled);
    effect_->setHintDisabled(!state.effectEnabled);
}

void LayersToolbar::setDragOverAddButton(bool over)
{
    if (over == dragOverAdd_) return;
    dragOverAdd_ = over;
    add_->setHint(over ? dropToDuplicateHint : addLayerHint);
    // The outline is drawn from dragOverAdd_, so the button must repaint both to gain it and to
    // lose it.
    add_->update();
}

void LayersToolbar::showAddLayerMenu(QPoint globalPointer)
{
    if (!menus_) return;
    menus_->dismiss();
    auto* frame = new StyledMenuFrame(menus_->thenDismiss({}));
    frame->setObjectName(QStringLiteral("addLayerMenu"));
    addStyledMenuRows(*frame, controller_.addLayerMenu());
    menus_->showAtPointer(globalPointer, frame, window());
}

void LayersToolbar::showEffectMenu()
{
    if (!menus_ || effect_->isHintDisabled()) return;
    // A click on the button closes its open menu; the click whose press
    // closed it opens nothing.
    if (menus_->isOpen()) {
        menus_->dismiss();
        return;
    }
    if (!menus_->mayOpen()) return;
    auto* frame = new StyledMenuFrame(menus_->thenDismiss({}));
    frame->setObjectName(QStringLiteral("effectMenu"));
    addStyledMenuRows(*frame, controller_.effectMenu());
    menus_->show(effect_, frame);
}

bool LayersToolbar::eventFilter(QObject* watched, QEvent* event)
{
    // The accent outline of a drop on the add button, over its icon.
    if (watched == add_ && event->type() == QEvent::Paint && dragOverAdd_) {
        // The filter comes off while the same paint event is sent again, so the button's own
        // painting runs. Left on, the event would come back in here without end.
        add_->removeEventFilter(this);
        QApplication::sendEvent(add_, event);
        add_->installEventFilter(this);
        QPainter painter(add_);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(kitColor(add_, kitTheme().accent), 2);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Inset by 1 so the 2-wide pen, centred on the path, stays inside: on a 24-wide button the
        // path runs from 1 to 23 and the ink from 0 to 24.
        painter.drawRoundedRect(QRectF(add_->rect()).adjusted(1, 1, -1, -1), 4, 4);
        // The button has already painted; passing the event on would paint it again over the
        // outline.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ferno
