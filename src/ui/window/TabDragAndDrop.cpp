/*
 * Carries a tab drag from its start to one closing request. run() begins the session and blocks in
 * the toolkit's drag; meanwhile the event filter on the window under the pointer finds the session
 * from the drag event, works out a zone and hands it to moved() or dropped(). end() then turns the
 * recorded zone, or its absence, into a notice. Sessions and targets share two static records: the
 * overlay frame of each window and the running session. begin() must come first, since moved() and
 * end() post nothing without a source window.
 */
#include "ui/window/TabDragAndDrop.h"

#include "base/NotificationCenter.h"
#include "docking/TabStripGeometry.h"
#include "documents/DocumentNotifications.h"
#include "documents/TabThumbnailCache.h"
#include "editor/SplitPanes.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/RgbaPicture.h"
#include "ui/window/SplitPaneDragSource.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ferno {

namespace {

struct FrameEntry {
    QPointer<QWidget> window;
    QRect frame;
};

std::vector<FrameEntry>& frameTable()
{
    static std::vector<FrameEntry> table;
    return table;
}

void pruneFrames()
{
    std::erase_if(frameTable(), [](const FrameEntry& e) { return e.window.isNull(); });
}

// Held weakly, so a session deleted in mid-drag leaves null here and not a stale pointer.
QPointer<TabDragSession>& runningSession()
{
    static QPointer<TabDragSession> session;
    return session;
}

} // namespace

// Keeps one entry per window: a repeated report overwrites the frame, and a null window is
// ignored.
void TabDropZoneFrames::report(QWidget* window, QRect screenFrame)
{
    if (!window) return;
    pruneFrames();
    for (FrameEntry& e : frameTable()) {
        if (e.window == window) {
            e.frame = screenFrame;
            return;
        }
    }
    frameTable().push_back({window, screenFrame});
}

std::optional<QRect> TabDropZoneFrames::frameOf(const QWidget* window)
{
    pruneFrames();
    for (const FrameEntry& e : frameTable())
        if (e.window == window) return e.frame;
    return std::nullopt;
}

std::size_t TabDropZoneFrames::count()
{
    pruneFrames();
    return frameTable().size();
}

TabDragSession::TabDragSession(TabDragValues values, NotificationCenter& center, QObject* parent)
    : QObject(parent)
    , values_(std::move(values))
    , center_(center)
{
}

TabDragSession* TabDragSession::running()
{
    return runningSession();
}

TabDragSession* TabDragSession::of(const QDropEvent& event)
{
    // A drag has a source object only when it started in this program, and
    // then it must be a tab's drag carrying that tab's ids.
    auto* session = qobject_cast<TabDragSession*>(event.source());
    if (!session || !event.mimeData()) return nullptr;
    const auto ids = readPaneDragIds(*event.mimeData());
    // Both ids must match the session's own, so an event whose data names another tab or document
    // is turned away even when its source is a session.
    if (!ids || ids->tabID != session->values().tabID || ids->stateID != session->values().stateID) return nullptr;
    return session;
}

void TabDragSession::run(QWidget& from, const QPixmap& image)
{
    // Must come before exec(): the timer below checks running_, and a DragLeave finds the session
    // through running().
    begin(from.window());
    // exec() runs a nested event loop in which this session can be deleted. The weak pointer tells
    // afterwards whether members may still be touched.
    QPointer<TabDragSession> self(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(makePaneDragData(values_.tabID, values_.stateID));
    drag->setPixmap(image);
    // The image is centred on the pointer.
    drag->setHotSpot(QPoint(int(tabDrag::imageWidth / 2), int(tabDrag::imageHeight / 2)));
    // The toolkit's drag takes Escape as a cancel and reports it as a drop
    // nowhere, like one outside every window. Application filters run newest
    // first, so one installed once the drag's own loop runs sees the key first.
    QTimer::singleShot(0, this, [this] {
        // The drag may already be over when the timer fires; running_ is then false and no filter
        // is left behind.
        if (running_) QCoreApplication::instance()->installEventFilter(this);
    });
    drag->exec(Qt::MoveAction);
    if (!self) return;
    QCoreApplication::instance()->removeEventFilter(this);
    drag->deleteLater();
    // Where the compositor keeps the pointer to itself (Wayland), the new
    // window of a tear-off opens where the compositor puts it.
    std::optional<QPoint> pointer;
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) pointer = QCursor::pos();
    end(pointer);
}

void TabDragSession::begin(QWidget* sourceWindow)
{
    sourceWindow_ = sourceWindow;
    droppedZone_.reset();
    target_ = nullptr;
    cancelled_ = false;
    running_ = true;
    runningSession() = this;
}

void TabDragSession::moved(TabDropZone zone)
{
    if (!sourceWindow_) return;
    center_.post(std::string(tabDragZoneChangedNotification), nullptr,
        {{std::string(tabDragKey::zone), std::string(tabDropZoneName(zone))},
            {std::string(tabDragKey::srcWindow), static_cast<const void*>(sourceWindow_.data())},
            {std::string(splitKey::tabID), values_.tabID},
            {std::string(splitKey::title), values_.title.toStdString()}});
}

// Records the drop and posts nothing, because the toolkit's drag loop is still running. end() acts
// on it once exec() has returned.
void TabDragSession::dropped(TabDropZone zone, QWidget* targetWindow)
{
    droppedZone_ = zone;
    target_ = targetWindow;
}

void TabDragSession::end(std::optional<QPoint> pointer)
{
    running_ = false;
    // Another session may have begun since; its entry must stay.
    if (runningSession() == this) runningSession() = nullptr;
    // Emptying the member makes a second end() return early and keeps moved() silent from here on.
    const QPointer<QWidget> source = std::exchange(sourceWindow_, nullptr);
    // A source window that went during the drag has no one to act for.
    if (!source) return;
    // The requests may close this tab and with it this session (later):
    // everything they need is copied first.
    NotificationCenter& center = center_;
    const TabDragValues values = values_;
    const QPointer<QWidget> target = target_;
    const TabDropZone zone = droppedZone_.value_or(TabDropZone::tearOff);
    // A recorded drop outweighs Escape: with a zone set, its request is still carried out. Escape
    // with no zone gives no request, so just the closing notice is posted.
    const bool cancelled = cancelled_ && !droppedZone_;
    switch (cancelled ? TabDragRequest::none : tabDragRequest(zone, values.tabCount)) {
    case TabDragRequest::splitLeft:
    case TabDragRequest::splitRight: {
        const std::string side = zone == TabDropZone::splitLeft ? "left" : "right";
        center.post(std::string(tabDroppedForSplitNotification), nullptr,
            {{std::string(infoKey::object), values.tabID}, {std::string(splitKey::splitSide), side}});
        break;
    }
    case TabDragRequest::moveToWindow:
        // The target is null if it was destroyed after the drop, and a window cannot receive its
        // own tab. In both cases nothing moves.
        if (target && target != source)
            center.post(std::string(tabTransferReceivedNotification), nullptr,
                {{std::string(splitKey::stateID), values.stateID},
                    {std::string(splitKey::targetWindow), static_cast<const void*>(target.data())}});
        break;
    case TabDragRequest::tearOff: {
        std::map<std::string, std::any> info {{std::string(splitKey::stateID), values.stateID}};
        // The key is left out when there is no pointer position, so that case can be told from a
        // point at (0, 0).
        if (pointer) info[std::string(tabDragKey::dropPoint)] = Point {double(pointer->x()), double(pointer->y())};
        center.post(std::string(promoteFloatingCanvasNotification), nullptr, std::move(info));
        break;
    }
    case TabDragRequest::none:
        break;
    }
    // Posted after each kind of request, none included, so the overlays drop their highlight. It
    // goes through the local reference, as a request handled above may have deleted this session.
    center.post(std::string(tabDragEndedNotification));
}

// Marks the cancel but does not consume the key: the base returns false, so Escape still reaches
// the toolkit's drag and ends it.
bool TabDragSession::eventFilter(QObject* watched, QEvent* event)
{
    if (running_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        cancelled();
    return QObject::eventFilter(watched, event);
}

TabDropTarget::TabDropTarget(QWidget& window)
    : QObject(&window)
    , window_(window)
{
}

// The target is a child of the window, so the window owns it and deletes it with itself. The
// caller must not delete the returned pointer while it is still needed for drops.
TabDropTarget* TabDropTarget::install(QWidget& window)
{
    window.setAcceptDrops(true);
    auto* target = new TabDropTarget(window);
    window.installEventFilter(target);
    return target;
}

TabDropZone TabDropTarget::zoneAt(const TabDragSession& session, QPoint windowPoint) const
{
    if (session.sourceWindow() != &window_) return TabDropZone::crossWindow;
    std::optional<Rect> area;
    if (const auto frame = TabDropZoneFrames::frameOf(&window_)) {
        // Only the corner is converted from screen to window coordinates; the size carries over.
        // With the window at (100, 50) on screen and a frame at (100, 90) of 800 × 560, the area
        // starts at (0, 40) and stays 800 × 560.
        const QPoint topLeft = window_.mapFromGlobal(frame->topLeft());
        area = Rect {{double(topLeft.x()), double(topLeft.y())}, {double(frame->width()), double(frame->height())}};
    }
    return tabDropZoneInSourceWindow({double(windowPoint.x()), double(windowPoint.y())},
        {double(window_.width()), double(window_.height())}, area, session.values().canSplit);
}

void TabDropTarget::moveOver(TabDragSession& session, QPoint windowPoint)
{
    session.moved(zoneAt(session, windowPoint));
}

void TabDropTarget::dropOn(TabDragSession& session, QPoint windowPoint)
{
    session.dropped(zoneAt(session, windowPoint), &window_);
}

bool TabDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &window_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        TabDragSession* session = TabDragSession::of(*move);
        if (!session) return QObject::eventFilter(watched, event);
        // An enter or move that is not accepted tells the toolkit that a drop is not welcome here,
        // and no Drop event would follow.
        move->acceptProposedAction();
        moveOver(*session, move->position().toPoint());
        return true;
    }
    case QEvent::DragLeave:
        // Out of the window: outside every window unless another one takes
        // the drag over next.
        if (TabDragSession* session = TabDragSession::running()) session->moved(TabDropZone::tearOff);
        return QObject::eventFilter(watched, event);
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        TabDragSession* session = TabDragSession::of(*drop);
        if (!session) return QObject::eventFilter(watched, event);
        drop->acceptProposedAction();
        dropOn(*session, drop->position().toPoint());
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

QString fitTabDragTitle(const QString& title, double width, const QFont& font)
{
    const QFontMetricsF metrics(font);
    // The fitting works on UTF-8, so each text it tries is converted back to a QString and
    // measured in the font it will be drawn with.
    const std::string fitted = fitTitleToWidth(title.toStdString(), width, [&metrics](std::string_view text) {
        return metrics.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
    });
    return QString::fromStdString(fitted);
}

QPixmap tabDragImage(const QString& title, const TabThumbnail* thumbnail, qreal ratio)
{
    const AppTheme theme = kitTheme();
    const QRectF bounds(0, 0, tabDrag::imageWidth, tabDrag::imageHeight);
    // The pixmap is sized in device pixels but painted in points: at ratio 2 the 200 × 38 card
    // takes 400 × 76 pixels.
    QPixmap image((bounds.size() * ratio).toSize());
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), tabDrag::imageCornerRadius, tabDrag::imageCornerRadius);
    painter.fillPath(card, kitColor(nullptr, theme.windowBackground, 0.92));
    painter.setPen(QPen(kitColor(nullptr, theme.separator), 1));
    painter.drawPath(card);

    // The picture is used only if its data fills the square exactly, four values per pixel: a side
    // of 16 needs 1024. A null, empty or mismatched thumbnail counts as none, and the title is
    // laid out to match.
    const bool hasThumbnail = thumbnail && thumbnail->side > 0
        && thumbnail->rgba.size() == std::size_t(thumbnail->side) * std::size_t(thumbnail->side) * 4;
    if (hasThumbnail) {
        const QImage picture = rgbaPicture(thumbnail->rgba, thumbnail->side, thumbnail->side);
        // Pixels stay square: no smoothing.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRectF(tabDrag::thumbnailX, (tabDrag::imageHeight - tabDrag::thumbnailSide) / 2,
                              tabDrag::thumbnailSide, tabDrag::thumbnailSide),
            picture);
    }
    const QFont font = kitSystemFont(12, QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(kitColor(nullptr, theme.primaryText));
    const double x = tabDragImageTextX(hasThumbnail);
    const double width = tabDragImageTextWidth(hasThumbnail);
    painter.drawText(QRectF(x, 0, width, tabDrag::imageHeight), Qt::AlignLeft | Qt::AlignVCenter,
        fitTabDragTitle(title, width, font));
    return image;
}

} // namespace ferno
