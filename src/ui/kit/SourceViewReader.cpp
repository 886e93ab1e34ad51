/*
 * Follows its owner's size through an event filter and passes itself to a callback by way of the
 * scheduler.
 */
#include "ui/kit/SourceViewReader.h"

#include "base/Scheduler.h"

#include <QEvent>

namespace ferno {

SourceViewReader::SourceViewReader(QWidget* owner, Scheduler& scheduler, std::function<void(QWidget*)> onReady)
    : QWidget(owner)
    , scheduler_(scheduler)
    , onReady_(std::move(onReady))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(owner->rect());
    lower();
    owner->installEventFilter(this);
    refresh();
}

void SourceViewReader::refresh()
{
    // The guarded pointer makes a report that runs after the widget is gone do nothing.
    QPointer<SourceViewReader> self = this;
    scheduler_.post([self] {
        if (self && self->onReady_) self->onReady_(self);
    });
}

bool SourceViewReader::eventFilter(QObject* watched, QEvent* event)
{
    // Placed as the owner's background: it takes the owner's bounds.
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    // Never consumes the event, so the owner still handles its own resize.
    return false;
}

} // namespace ferno
