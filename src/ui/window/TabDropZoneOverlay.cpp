/*
 * Paints the drop preview of a tab drag from state that two notices feed: a zone change stores the
 * zone, source window and title, and the end of the drag clears them. highlight() turns that state
 * into a rectangle and a label at paint time. Apart from drags, the overlay reports its screen
 * frame to TabDropZoneFrames when it or its window moves, resizes or is shown, and TabDropTarget
 * uses that frame to pick the zone.
 */
#include "ui/window/TabDropZoneOverlay.h"

#include "base/NotificationCenter.h"
#include "docking/TabDragRules.h"
#include "documents/TabManager.h"
#include "editor/SplitPanes.h"
#include "ui/kit/KitStyle.h"
#include "ui/window/TabDragAndDrop.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace ferno {

TabDropZoneOverlay::TabDropZoneOverlay(TabManager& tabs, NotificationCenter& center, QWidget* parent)
    : QWidget(parent)
    , tabs_(tabs)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    notices_.push_back(center.observe(std::string(tabDragZoneChangedNotification), [this](const Notification& n) {
        if (n.userInfo.empty()) return;
        zone_ = n.info<std::string>(std::string(tabDragKey::zone));
        // Kept to be compared with this window's address and never dereferenced, so it may outlast
        // the window it names.
        srcWindow_ = n.info<const void*>(std::string(tabDragKey::srcWindow)).value_or(nullptr);
        title_ = n.info<std::string>(std::string(splitKey::title)).value_or(std::string());
        update();
    }));
    notices_.push_back(center.observe(std::string(tabDragEndedNotification), [this](const Notification&) {
        zone_.reset();
        srcWindow_ = nullptr;
        title_.clear();
        update();
    }));
}

// The notice handlers capture this, so their connections are dropped before anything else goes.
TabDropZoneOverlay::~TabDropZoneOverlay()
{
    notices_.clear();
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
}

std::optional<TabDropHighlight> TabDropZoneOverlay::highlight() const
{
    const void* own = tabs_.window();
    const std::optional<TabDropZone> zone = zone_ ? tabDropZoneNamed(*zone_) : std::nullopt;
    // The null test matters for the source flag: with no source window stored and no window for
    // the tabs, two null pointers would otherwise compare equal.
    return tabDropHighlight(
        own != nullptr, own != nullptr && srcWindow_ == own, zone, title_, {double(width()), double(height())});
}

void TabDropZoneOverlay::paintEvent(QPaintEvent*)
{
    const auto shown = highlight();
    if (!shown) return;
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(shown->rect.origin.x, shown->rect.origin.y, shown->rect.size.width, shown->rect.size.height);
    QPainterPath shape;
    shape.addRoundedRect(area.adjusted(1, 1, -1, -1), 8, 8);
    painter.fillPath(shape, kitColor(this, theme.accent, 0.22));
    painter.setPen(QPen(kitColor(this, theme.accent, 0.95), 2));
    painter.drawPath(shape);
    if (shown->label.empty()) return;

    const QFont font = kitSystemFont(12, QFont::DemiBold);
    const QString label = QString::fromStdString(shown->label);
    const QFontMetricsF metrics(font);
    const QSizeF text(metrics.horizontalAdvance(label), metrics.height());
    // Ten points of room at each side and four above and below: a text of 80 × 16 gives a 100 × 24
    // capsule, whose ends are rounded with a radius of 12.
    const QSizeF capsule(text.width() + 20, text.height() + 8);
    const QRectF pill(area.center() - QPointF(capsule.width() / 2, capsule.height() / 2), capsule);
    QPainterPath round;
    round.addRoundedRect(pill, capsule.height() / 2, capsule.height() / 2);
    painter.fillPath(round, kitColor(this, theme.panelBackground, 0.92));
    painter.setPen(QPen(kitColor(this, theme.separator), 1));
    painter.drawPath(round);
    painter.setFont(font);
    painter.setPen(kitColor(this, theme.primaryText));
    painter.drawText(pill, Qt::AlignCenter, label);
}

void TabDropZoneOverlay::reportFrame()
{
    QWidget* own = window();
    // A window that does not show these tabs (yet) gets no entry.
    if (!own || tabs_.window() != static_cast<const void*>(own)) return;
    TabDropZoneFrames::report(own, QRect(mapToGlobal(QPoint(0, 0)), size()));
}

// Runs on each show, since the overlay may sit in another window by then. The filter comes off the
// old window first, so that one no longer triggers reports.
void TabDropZoneOverlay::watchWindow()
{
    QWidget* own = window();
    if (own == watchedWindow_) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = own;
    // An overlay that is its own window needs no filter: its move, resize and show handlers
    // already report.
    if (watchedWindow_ && watchedWindow_ != this) watchedWindow_->installEventFilter(this);
}

void TabDropZoneOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    reportFrame();
}

// For a child widget this comes when it moves within its parent; a move of the whole window
// arrives through the event filter instead.
void TabDropZoneOverlay::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    reportFrame();
}

void TabDropZoneOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    watchWindow();
    reportFrame();
}

bool TabDropZoneOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // The window moved or was laid out again: the screen frame changed.
    if (watched == watchedWindow_
        && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show))
        reportFrame();
    return QWidget::eventFilter(watched, event);
}

} // namespace ferno
