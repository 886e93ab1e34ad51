/*
 * Turns a press on a split pane into either a focus click or a drag carrying the pane's tab and
 * state ids. A press is remembered until the pointer has moved far enough to start a drag, and a
 * release before that posts the focus command. During the drag it posts moved notifications, and
 * at the end it posts the end of the drag and then acts on where the pointer was let go. The drag
 * runs a nested event loop and the notifications may lead to this widget's deletion, so the late
 * steps work from guarded pointers and local copies.
 */
#include "ui/window/SplitPaneDragSource.h"

#include "base/NotificationCenter.h"
#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "editor/SplitPanes.h"
#include "ui/kit/KitStyle.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace ferno {

namespace {

QString mimeType(std::string_view type) { return QString::fromLatin1(type.data(), qsizetype(type.size())); }

// Gives nullopt when the format is absent. The view passed to the parser points into `bytes`,
// which must stay alive until parsing is done.
std::optional<Uuid> readId(const QMimeData& data, std::string_view type)
{
    const QString name = mimeType(type);
    if (!data.hasFormat(name)) return std::nullopt;
    const QByteArray bytes = data.data(name);
    return parsePaneDragPayload(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

QByteArray payload(const Uuid& id)
{
    const std::string text = paneDragPayload(id);
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

std::optional<PaneDragIds> readPaneDragIds(const QMimeData& data)
{
    const auto tab = readId(data, splitPane::tabMimeType);
    const auto state = readId(data, splitPane::stateMimeType);
    // Both ids are required, so data carrying just one of them is not taken for a pane drag.
    if (!tab || !state) return std::nullopt;
    return PaneDragIds {*tab, *state};
}

QMimeData* makePaneDragData(const Uuid& tabID, const Uuid& stateID)
{
    // Ownership passes to the caller; startDrag() hands the object on to its QDrag.
    auto* data = new QMimeData;
    data->setData(mimeType(splitPane::tabMimeType), payload(tabID));
    data->setData(mimeType(splitPane::stateMimeType), payload(stateID));
    return data;
}

SplitPaneDragSource::SplitPaneDragSource(NotificationCenter& center, QWidget* parent)
    : QWidget(parent)
    , center_(center)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void SplitPaneDragSource::setIds(const Uuid& tabID, const Uuid& stateID, const QString& title)
{
    tabID_ = tabID;
    stateID_ = stateID;
    title_ = title;
}

void SplitPaneDragSource::mousePressEvent(QMouseEvent* event)
{
    // Right clicks belong to what lies below (its context menu).
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Kept in window coordinates, the same space mouseMoveEvent() uses, so the two points can be
    // compared directly.
    pressedAt_ = window()->mapFromGlobal(event->globalPosition().toPoint());
    didStartDrag_ = false;
    event->accept();
}

void SplitPaneDragSource::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressedAt_ || didStartDrag_) return;
    const QPoint now = window()->mapFromGlobal(event->globalPosition().toPoint());
    if (!startsPaneDrag({double(pressedAt_->x()), double(pressedAt_->y())}, {double(now.x()), double(now.y())}))
        return;
    didStartDrag_ = true;
    // The press is cleared before startDrag() because that call blocks until the drop and this
    // widget may be gone when it returns. Nothing here may touch a member after it.
    pressedAt_.reset();
    startDrag();
}

void SplitPaneDragSource::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Reached with a press still pending only if no drag began, so this is a plain click and
    // focuses the pane's document.
    if (pressedAt_ && !didStartDrag_)
        center_.post(std::string(command::canvasFocused), nullptr, {{std::string(infoKey::object), stateID_}});
    pressedAt_.reset();
    didStartDrag_ = false;
}

void SplitPaneDragSource::startDrag()
{
    // The window the drag began in is remembered, as both the moved notifications and the drop are
    // judged against it.
    sourceWindow_ = window();
    auto* drag = new QDrag(this);
    drag->setMimeData(makePaneDragData(tabID_, stateID_));

    const qreal ratio = devicePixelRatioF();
    QPixmap image(QSize(120, 22) * ratio);
    // At a ratio of 2 the pixmap has 240 x 44 device pixels. Setting the ratio before painting
    // lets the code below keep drawing in 120 x 22 units.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is handed to the drag.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Window);
        fill.setAlphaF(0.8f);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, 120, 22), 4, 4);
        painter.fillPath(shape, fill);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(kitSystemFont(11, QFont::Medium));
        painter.drawText(QRectF(6, 0, 110, 22), Qt::AlignLeft | Qt::AlignVCenter, title_);
    }
    drag->setPixmap(image);
    drag->setHotSpot(QPoint(0, 0));
    QPointer<SplitPaneDragSource> alive(this);
    // targetChanged fires when the widget under the drag changes, not at each pointer move, so the
    // moved notifications follow that rhythm.
    connect(drag, &QDrag::targetChanged, this, [this] { postMoved(QCursor::pos()); });
    drag->exec(Qt::MoveAction);
    // The pane may be gone with its window's rebuild.
    if (alive) finishDrag(QCursor::pos());
}

void SplitPaneDragSource::postMoved(QPoint globalPosition)
{
    if (!sourceWindow_) return;
    const QPoint local = sourceWindow_->mapFromGlobal(globalPosition);
    // The height test alone would also accept points above or beside the window, so the point must
    // lie inside it as well.
    const bool inTabBar = sourceWindow_->rect().contains(local) && local.y() <= splitPane::tabBarHeight;
    center_.post(std::string(splitPaneDragMovedNotification), nullptr,
        {{std::string(splitKey::tabID), tabID_}, {std::string(splitKey::title), title_.toStdString()},
            {std::string(splitKey::inTabBar), inTabBar}});
}

void SplitPaneDragSource::finishDrag(QPoint globalPosition)
{
    if (!sourceWindow_) sourceWindow_ = window();
    QPointer<QWidget> source = sourceWindow_;
    sourceWindow_ = nullptr;
    // What follows may rebuild the panes and delete this view.
    const Uuid tabID = tabID_;
    const Uuid stateID = stateID_;
    // From the next post on, only locals are used. The QPointer copy turns null if the window is
    // destroyed by whatever the notification sets off.
    NotificationCenter& center = center_;
    // Posted before any outcome is worked out, so listeners learn that the drag is over even when
    // the drop does nothing or the source window is gone.
    center.post(std::string(splitPaneDragEndedNotification));
    if (!source) return;

    // The program's windows only; the one on top at the point.
    QWidget* under = QApplication::topLevelAt(globalPosition);
    auto* target = qobject_cast<MainWindow*>(under);
    const bool overOther = target && target != source.data() && target->isVisible();
    std::optional<double> y;
    // The height is passed on only if the source window is the topmost one at the point. A drop on
    // another window or outside them all leaves it empty.
    if (under == source.data()) y = double(source->mapFromGlobal(globalPosition).y());
    switch (paneDropOutcome(overOther, y)) {
    case PaneDropOutcome::moveToWindow:
        center.post(std::string(tabDroppedForSplitNotification), nullptr, {{std::string(splitKey::unsplit), tabID}});
        // The tab is taken out of its split first, by tab id; the transfer then names the document
        // by state id and the receiving window by its pointer.
        center.post(std::string(tabTransferReceivedNotification), nullptr,
            {{std::string(splitKey::stateID), stateID},
                {std::string(splitKey::targetWindow), static_cast<const void*>(target)}});
        break;
    case PaneDropOutcome::unsplitAndSelect:
        // The same tab id goes under both keys: this tab leaves the split and is then the one
        // selected.
        center.post(std::string(tabDroppedForSplitNotification), nullptr,
            {{std::string(splitKey::unsplit), tabID}, {std::string(splitKey::selectAfterUnsplit), tabID}});
        break;
    case PaneDropOutcome::none: break;
    }
}

} // namespace ferno
