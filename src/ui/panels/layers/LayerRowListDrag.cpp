// The layers panel's drags: a layer row dragged to a new place (its drop
// targets are worked out by the controller from the pointer's travel) and
// effect sub-rows dragged onto rows. Both travel as QDrag data under
// private types that only this process's drops take.

#include "documents/DocumentState.h"
#include "editor/EditorSession.h"
#include "panels/layers/LayersController.h"
#include "ui/panels/layers/EffectRowView.h"
#include "ui/panels/layers/LayerDragMime.h"
#include "ui/panels/layers/LayersPanel.h"
#include "ui/timeline/HintButton.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>

#include <cmath>

namespace ferno {

namespace {

// How far, in points, a pressed pointer has to travel before the row is dragged; shorter movements
// still count as a click.
constexpr double dragDistance = 5;

// Used both when a row is packed and when one is read back, so a row dragged from another document
// is not taken for one of this list.
const Uuid& documentIdOf(const EditorSession& session)
{
    return session.document().document().artwork.id;
}

// Whether the point (the list's viewport coordinates) lies on the panel's
// add button, where a dropped row is duplicated.
bool onAddButton(const LayerRowList& list, QPointF point)
{
    // The list has no pointer to its panel, so it is found by walking up the parents; in a list
    // that stands outside a panel nothing counts as the button.
    for (QWidget* w = list.parentWidget(); w; w = w->parentWidget())
        if (const auto* panel = qobject_cast<const LayersPanel*>(w)) {
            const LayersToolbar* toolbar = panel->toolbar();
            const QWidget* add = toolbar ? toolbar->addButton() : nullptr;
            if (!add || !add->isVisible()) return false;
            // The button is not a child of the list, so the point goes by way of global
            // coordinates into the button's own.
            return add->rect().contains(add->mapFromGlobal(list.viewport()->mapToGlobal(point)).toPoint());
        }
    return false;
}

} // namespace

// Opens the controller's drag with no travel and packs the row for it. Returns null for a position
// outside the rows or a row the controller does not pick up, and then no drag may start.
std::unique_ptr<QMimeData> LayerRowList::beginLayerDrag(int position, QPointF pressPoint)
{
    if (position < 0 || std::size_t(position) >= rows_.size()) return nullptr;
    const Uuid id = rows_[std::size_t(position)].id;
    // Kept in content coordinates, so scrolling counts as travel. A press at y 30 with the list
    // scrolled by 100 is stored as 130; scrolled on to 150 under a still pointer, dragMovedTo()
    // gets 180 - 130 = 50.
    dragOrigin_ = pressPoint + QPointF(0, verticalScrollBar()->value());
    controller_.layerDragChanged(id, 0, 0);
    if (controller_.layerDrag().draggedLayerId != id) return nullptr; // a locked row stays
    return makeLayerRowMime(documentIdOf(*session_), id);
}

// Takes one pointer position of a drag and tells whether a drop here would be considered. Row
// drags update the controller's drag state; effect drags mark the sub-row under the pointer, and
// over a plain row they clear the mark but are still accepted.
bool LayerRowList::dragMovedTo(const QMimeData& mime, QPointF point)
{
    if (const std::optional<Uuid> id = draggedLayerRow(mime, documentIdOf(*session_))) {
        // Only the drag this list started; a row of another window's list
        // of the same document has its own.
        if (controller_.layerDrag().draggedLayerId != *id) return false;
        const QPointF content = point + QPointF(0, verticalScrollBar()->value());
        controller_.layerDragChanged(
            *id, content.x() - dragOrigin_.x(), content.y() - dragOrigin_.y(), onAddButton(*this, point));
        return true;
    }
    if (!isOwnEffectDrag(mime)) return false;
    const Hit hit = hitAt(point);
    if (hit.position >= 0 && hit.effectIndex >= 0)
        controller_.setEffectDropTargeted(rows_[std::size_t(hit.position)].layerIndex, hit.effectIndex, true);
    else
        controller_.clearEffectDropTarget();
    return hit.position >= 0;
}

bool LayerRowList::dropAt(const QMimeData& mime, QPointF point)
{
    if (draggedLayerRow(mime, documentIdOf(*session_))) {
        // Runs the release point through once more, so the target belongs to the place of the drop
        // and not to the last move event. It also turns away a row that this list did not start.
        if (!dragMovedTo(mime, point)) return false;
        const LayerDropResult result = controller_.layerDragEnded();
        return result == LayerDropResult::moved || result == LayerDropResult::duplicated;
    }
    // Cleared before the payload and the place are checked, so the mark goes away even when the
    // drop is refused.
    controller_.clearEffectDropTarget();
    const std::optional<std::string> json = draggedEffectJson(mime);
    const Hit hit = hitAt(point);
    if (!json || hit.position < 0) return false;
    const int layer = rows_[std::size_t(hit.position)].layerIndex;
    if (hit.effectIndex < 0) return controller_.handleEffectDrop(*json, layer, 0, true);
    return controller_.handleEffectDrop(*json, layer, hit.effectIndex, false);
}

// Leaves the layer drag's state alone: the pointer may come back into the list, and finishDrag()
// cleans up in the end.
void LayerRowList::dragLeft()
{
    controller_.clearEffectDropTarget();
}

void LayerRowList::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPointF moved = event->position() - pressed_->second;
    // Measured straight from the press: 3 across and 4 down is exactly 5 and starts the drag,
    // while 3 and 3 is about 4.2 and does not.
    if (std::hypot(moved.x(), moved.y()) < dragDistance) return;
    // Copied out before the reset, and reset before the drag, whose event loop could otherwise
    // bring a move that starts a second one.
    const auto [position, point] = *pressed_;
    pressed_.reset();
    startLayerDrag(position, point);
}

void LayerRowList::mouseReleaseEvent(QMouseEvent*)
{
    pressed_.reset();
}

void LayerRowList::startLayerDrag(int position, QPointF pressPoint)
{
    std::unique_ptr<QMimeData> mime = beginLayerDrag(position, pressPoint);
    if (!mime) return;
    auto* drag = new QDrag(this); // Qt deletes it when the drag ends
    // The drag object takes over the data, hence release().
    drag->setMimeData(mime.release());
    // The row itself follows the pointer inside the list.
    QPixmap none(1, 1);
    none.fill(Qt::transparent);
    drag->setPixmap(none);
    // Set before exec(), which runs an event loop: rebuilds that come due in it are put off until
    // finishDrag().
    dragging_ = true;
    // The list can be destroyed while exec() is running. The weak pointer expires with it, and
    // then no member may be touched.
    const std::weak_ptr<bool> alive = alive_;
    drag->exec(Qt::MoveAction);
    if (alive.lock()) finishDrag();
}

// The same course as startLayerDrag(), but the picture under the pointer is a grab of the sub-row,
// as nothing in the list moves along with it. With no payload from the controller there is no
// drag.
void LayerRowList::startEffectDrag(int layerIndex, int effectIndex)
{
    const std::optional<std::string> json = controller_.effectDragData(layerIndex, effectIndex);
    if (!json) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(makeEffectRowMime(*json).release());
    for (const QPointer<EffectRowView>& view : effectRows_)
        if (view && view->layerIndex() == layerIndex && view->effectIndex() == effectIndex)
            drag->setPixmap(view->grab());
    dragging_ = true;
    const std::weak_ptr<bool> alive = alive_;
    drag->exec(Qt::MoveAction | Qt::CopyAction);
    if (alive.lock()) finishDrag();
}

void LayerRowList::finishDrag()
{
    // Lowered before the rebuild is scheduled; with the flag still up the posted rebuild would put
    // itself off again.
    dragging_ = false;
    // A release that no drop took moves nothing.
    controller_.cancelLayerDrag();
    controller_.clearEffectDropTarget();
    if (rebuildAfterDrag_) {
        rebuildAfterDrag_ = false;
        scheduleRebuild();
    }
}

// Judges by the data's kind alone; whether the place under the pointer will do is settled on each
// move.
void LayerRowList::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (mime && (isOwnLayerRowDrag(*mime) || isOwnEffectDrag(*mime)))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LayerRowList::dragMoveEvent(QDragMoveEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (mime && dragMovedTo(*mime, event->position()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LayerRowList::dragLeaveEvent(QDragLeaveEvent*)
{
    dragLeft();
}

void LayerRowList::dropEvent(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (mime && dropAt(*mime, event->position()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// ---- The panel's parts outside the list ----

void LayersPanel::dragEnterEvent(QDragEnterEvent* event)
{
    // The panel takes row drags outside the list too, because the add button that duplicates a row
    // lies there. Effect drags are left to the list.
    const QMimeData* mime = event->mimeData();
    if (list_ && mime && isOwnLayerRowDrag(*mime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LayersPanel::dragMoveEvent(QDragMoveEvent* event)
{
    const QMimeData* mime = event->mimeData();
    // The point is put into the viewport's coordinates, which dragMovedTo() expects, and may lie
    // outside the viewport, for example below its height when over the toolbar.
    const QPointF at = list_ ? list_->viewport()->mapFrom(this, event->position()) : QPointF();
    if (list_ && mime && isOwnLayerRowDrag(*mime) && list_->dragMovedTo(*mime, at))
        event->acceptProposedAction();
    else
        event->ignore();
}

void LayersPanel::dropEvent(QDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    // Without a session there is no list; the empty point is then unused, as the test below
    // refuses the drop.
    const QPointF at = list_ ? list_->viewport()->mapFrom(this, event->position()) : QPointF();
    if (list_ && mime && isOwnLayerRowDrag(*mime) && list_->dropAt(*mime, at))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace ferno
