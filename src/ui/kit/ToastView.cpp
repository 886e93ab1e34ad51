/*
 * Shows one message capsule over a host widget by animating presence_ between 0 and 1. A change in
 * the toast centre starts a tween from the current presence_; each step stores the value, moves
 * the view with place() and repaints it at that opacity. Resizes of the host, caught by an event
 * filter, also go to place().
 */
#include "ui/kit/ToastView.h"

#include "kit/ToastCenter.h"
#include "ui/kit/KitStyle.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace ferno {

namespace {
constexpr double slide = 0.2;
constexpr int bottomGap = 24;
constexpr int travel = 16;

QFont toastFont() { return kitSystemFont(11); }
} // namespace

ToastView::ToastView(ToastCenter& center, Scheduler& scheduler, QWidget* host)
    : QWidget(host)
    , center_(center)
    , host_(host)
    , tween_(scheduler)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    if (host_) host_->installEventFilter(this);
    connection_ = ScopedConnection(center_.changed, center_.changed.connect([this] { messageChanged(); }));
    hide();
    // Picks up a message that was already there before the connection was made.
    messageChanged();
}

void ToastView::messageChanged()
{
    const auto& message = center_.message();
    if (message) {
        text_ = toQString(*message);
        place();
        show();
        raise();
        // Starts from the current presence_, so a message that comes during a fade-out at 0.4
        // rises from 0.4. One that replaces a toast already in place appears without a slide.
        tween_.start(presence_, 1, presence_ >= 1 ? 0 : slide, TweenCurve::easeInOut, [this](double value) {
            presence_ = value;
            place();
            update();
        });
    } else {
        // text_ keeps the old message, so the capsule still has its words while it fades; hiding
        // waits for the end.
        tween_.start(presence_, 0, slide, TweenCurve::easeInOut,
            [this](double value) {
                presence_ = value;
                place();
                update();
            },
            [this] { hide(); });
    }
}

void ToastView::place()
{
    if (!host_) return;
    const QFontMetrics metrics(toastFont());
    const QSize capsule(metrics.horizontalAdvance(text_) + 28, metrics.height() + 16);
    const QSize size = capsule + QSize(16, 16); // room for the shadow
    // With a host 600 high and a capsule 30 high, y is 538 at full presence: the capsule spans 546
    // to 576, 24 above the edge. At presence 0 it sits 16 lower.
    const int y = host_->height() - bottomGap - capsule.height() - 8 + static_cast<int>((1 - presence_) * travel);
    setGeometry((host_->width() - size.width()) / 2, y, size.width(), size.height());
}

bool ToastView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void ToastView::paintEvent(QPaintEvent*)
{
    if (text_.isEmpty()) return;
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    painter.setOpacity(presence_);
    // Takes off the 8 on each side that place() added for the shadow.
    const QRectF capsule = QRectF(rect()).adjusted(8, 8, -8, -8);
    const double radius = capsule.height() / 2;
    paintSoftShadow(painter, capsule, radius, 6, 0.33, 2);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kitColor(this, theme.elevatedSurface, 0.92));
    painter.drawRoundedRect(capsule, radius, radius);
    painter.setFont(toastFont());
    painter.setPen(kitColor(this, theme.primaryText));
    painter.drawText(capsule, Qt::AlignCenter, text_);
}

} // namespace ferno
