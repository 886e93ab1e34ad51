/*
 * Publishes the canvas area's rectangle, in root coordinates, to the manager's frames for the
 * window. It filters the events of the area and of its ancestors below the root, and measures
 * afresh on a move, resize or show.
 */
#include "ui/window/CanvasFrameReport.h"

#include "editor/EffectPanelManager.h"

#include <QEvent>
#include <QWidget>

namespace ferno {

CanvasFrameReport::CanvasFrameReport(
    QWidget* canvasArea, QWidget* root, EffectPanelManager& manager, const void* window)
    : QObject(canvasArea)
    , canvasArea_(canvasArea)
    , root_(root)
    , manager_(manager)
    , window_(window)
{
    // The area moves within the content when anything between them moves.
    for (QWidget* widget = canvasArea; widget && widget != root; widget = widget->parentWidget())
        widget->installEventFilter(this);
}

bool CanvasFrameReport::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        report();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CanvasFrameReport::report()
{
    // Both pointers turn null when their widget is deleted. A hidden area keeps its last reported
    // frame until an event finds it visible.
    if (!canvasArea_ || !root_ || !canvasArea_->isVisible()) return;
    const QPoint origin = canvasArea_->mapTo(root_, QPoint(0, 0));
    manager_.frames(window_).safeContentFrame.set(
        Rect {{double(origin.x()), double(origin.y())}, {double(canvasArea_->width()), double(canvasArea_->height())}});
}

} // namespace ferno
