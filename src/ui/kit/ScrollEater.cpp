/*
 * Filters the events of the whole application while shown, and consumes wheel events by returning
 * true from eventFilter(). Showing and hiding switch the filter through watch().
 */
#include "ui/kit/ScrollEater.h"

#include <QApplication>
#include <QWheelEvent>

namespace ferno {

ScrollEater::ScrollEater(QWidget* parent) : QWidget(parent) {}

ScrollEater::~ScrollEater() { watch(false); }

void ScrollEater::watch(bool on)
{
    // Keeps installing and removing paired when calls repeat, as when the destructor follows a
    // hide.
    if (on == watching_) return;
    watching_ = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void ScrollEater::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    watch(true);
}

void ScrollEater::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    watch(false);
}

bool ScrollEater::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel) return false;
    auto* target = qobject_cast<QWidget*>(watched);
    // The window test must precede the mapping below: mapTo() needs window() to be an ancestor of
    // target.
    if (!target || target->window() != window() || !isVisible()) return false;
    // The rectangle is taken anew for every event: it follows the layout.
    const QRect area(mapTo(window(), QPoint(0, 0)), size());
    const QPoint at = target->mapTo(window(), static_cast<QWheelEvent*>(event)->position().toPoint());
    return area.contains(at);
}

} // namespace ferno
