/*
 * Draws the thin horizontal scroll indicator and the onion range band, and turns drags with the
 * further mouse buttons into horizontal steps. The indicator only displays: fractions and an inset
 * are pushed into it, and its geometry is computed from them at paint time. The drag filter keeps
 * just a flag and the last pointer position between events, and reports differences through a
 * callback.
 */
#include "ui/timeline/TimelineScrollViews.h"

#include "ui/kit/KitStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferno {

TimelineHScrollBar::TimelineHScrollBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("timelineHScrollBar"));
    setFixedHeight(barHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Shown only while the frames do not fit.
    setVisible(false);
}

void TimelineHScrollBar::setFractions(double fraction, double visibleFraction)
{
    // The wish is stored even when it cannot be applied yet; event() applies it once the bar gets
    // a parent. A visible share of 0.25 asks for the bar, a share of 1 hides it.
    wanted_ = visibleFraction < 1;
    // Without a parent a shown bar would open as a window of its own.
    if (parentWidget() || !wanted_) setVisible(wanted_);
    if (fraction == fraction_ && visibleFraction == visibleFraction_) return;
    fraction_ = fraction;
    visibleFraction_ = visibleFraction;
    update();
}

bool TimelineHScrollBar::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange && parentWidget()) setVisible(wanted_);
    return QWidget::event(event);
}

void TimelineHScrollBar::setLeadingInset(double inset)
{
    leading_ = inset;
    update();
}

HScrollThumb TimelineHScrollBar::thumb() const
{
    // The track is measured without the inset and then shifted by it: a width of 500 with an inset
    // of 200 gives a track space of 300 that starts at 200. An inset wider than the bar leaves
    // zero width, not a negative one.
    HScrollThumb t = hScrollThumb(std::max(width() - leading_, 0.0), fraction_, visibleFraction_);
    t.trackX += leading_;
    t.thumbX += leading_;
    return t;
}

void TimelineHScrollBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const AppTheme theme = kitTheme();
    const HScrollThumb t = thumb();
    const double y = (height() - 4) / 2.0; // a 4-point track in the 6-point bar
    QPainterPath track;
    track.addRoundedRect(QRectF(t.trackX, y, t.trackWidth, 4), 2, 2);
    painter.fillPath(track, kitColor(this, theme.primaryText, 0.06));
    QPainterPath thumbPath;
    thumbPath.addRoundedRect(QRectF(t.thumbX, y, t.thumbWidth, 4), 2, 2);
    painter.fillPath(thumbPath, kitColor(this, theme.primaryText, 0.2));
}

MiddleButtonDragScroller::MiddleButtonDragScroller(std::function<void(double)> onDeltaX, QObject* parent)
    : QObject(parent)
    , onDeltaX_(std::move(onDeltaX))
{
}

bool MiddleButtonDragScroller::eventFilter(QObject* watched, QEvent* event)
{
    const auto other = [](Qt::MouseButton b) { return b != Qt::LeftButton && b != Qt::RightButton && b != Qt::NoButton; };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so both must be able to start a drag;
    // otherwise a quick second drag would be lost.
    case QEvent::MouseButtonDblClick: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!other(e->button()) || (accepts && !accepts(e->position()))) break;
        dragging_ = true;
        lastX_ = e->globalPosition().x();
        return true;
    }
    case QEvent::MouseMove: {
        // accepts is asked at the press only, so a running drag may leave the area where it began.
        if (!dragging_) break;
        auto* e = static_cast<QMouseEvent*>(event);
        const double x = e->globalPosition().x();
        // Steps are relative to the previous move, not to the press: positions 100, 112, 109
        // report 12 and then -3.
        const double dx = x - lastX_;
        lastX_ = x;
        if (dx != 0 && onDeltaX_) onDeltaX_(dx);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (!other(e->button())) break;
        const bool was = dragging_;
        dragging_ = false;
        // The release is swallowed only if a drag was running, which pairs it with the swallowed
        // press. Otherwise it goes on to the view.
        if (was) return true;
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void paintOnionRangeBand(QPainter& painter, const OnionRangeBand& band, const QWidget* widget)
{
    if (band.count <= 0 || band.width <= 0) return;
    const AppTheme theme = kitTheme();
    const QRectF rect(band.x, 0, band.width, band.height);
    // The painter belongs to the caller, so the pen and brush set here are put back afterwards.
    painter.save();
    painter.fillRect(rect, kitColor(widget, theme.accent, 0.08));
    painter.setPen(QPen(kitColor(widget, theme.accent, 0.25), 1));
    painter.setBrush(Qt::NoBrush);
    // A 1-point stroke is centred on its line; the inset of 0.5 keeps it inside the band. On a
    // band 40 wide the sides cover 0 to 1 and 39 to 40.
    painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

} // namespace ferno
