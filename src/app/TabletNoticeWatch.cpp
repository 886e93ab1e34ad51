/*
 * Watches the whole application through an event filter until the first pen event arrives, then
 * removes the filter and posts one notice, unless the callback reports it as already shown. Events
 * are only looked at, so pen input still reaches its receiver.
 */
#include "app/TabletNoticeWatch.h"

#include "base/NotificationCenter.h"
#include "documents/CommandNames.h"

#include <QCoreApplication>
#include <QEvent>

#include <string>
#include <utility>

namespace ferno {

namespace {

bool isPenInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
        return true;
    default:
        return false;
    }
}

} // namespace

TabletNoticeWatch::TabletNoticeWatch(NotificationCenter& center, std::function<bool()> alreadyShown, QObject* parent)
    : QObject(parent)
    , center_(center)
    , alreadyShown_(std::move(alreadyShown))
{
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

TabletNoticeWatch::~TabletNoticeWatch()
{
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool TabletNoticeWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (considered_ || !isPenInput(event->type())) return QObject::eventFilter(watched, event);
    // Set before the callback and post() run, so a pen event delivered while they work stops at
    // the test above and cannot post twice.
    considered_ = true;
    // Once per run: nothing else here needs to see events.
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    // Without a callback the notice counts as not yet shown.
    if (!alreadyShown_ || !alreadyShown_()) center_.post(std::string(command::tabletDetected));
    // The event goes on to the canvas or the control under the pen.
    return false;
}

} // namespace ferno
