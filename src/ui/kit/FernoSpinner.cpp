/*
 * Draws a ring of squares whose opacity depends on a phase, and advances the phase with a
 * repeating scheduler task that runs while the widget is shown. Showing starts the task, hiding or
 * destruction ends it, and a tick stores the next phase and asks for a repaint.
 */
#include "ui/kit/FernoSpinner.h"

#include "ui/kit/KitStyle.h"

#include <QPainter>

#include <cmath>

namespace ferno {

FernoSpinner::FernoSpinner(double size, Scheduler& scheduler, std::optional<ThemeColor> color, QWidget* parent)
    : QWidget(parent)
    , geometry_ {size}
    , scheduler_(scheduler)
    , color_(color)
{
    // Rounded up so a fractional size is not cut: 17.2 gives 18.
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
}

// The task captures this, so it must not outlive the spinner.
FernoSpinner::~FernoSpinner() { stopTimer(); }

QSize FernoSpinner::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(geometry_.size));
    return {side, side};
}

void FernoSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spinner that comes on screen anew starts at the first square.
    phase_ = 0;
    // Ends an earlier task first, so two never advance the phase together.
    stopTimer();
    timer_ = scheduler_.every(SpinnerGeometry::tickInterval, [this] {
        phase_ = SpinnerGeometry::nextPhase(phase_);
        update();
    });
}

void FernoSpinner::hideEvent(QHideEvent* event)
{
    stopTimer();
    QWidget::hideEvent(event);
}

void FernoSpinner::stopTimer()
{
    if (timer_) scheduler_.cancel(*timer_);
    timer_.reset();
}

void FernoSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = kitColor(this, color_.value_or(kitTheme().accent));
    const QPointF centre = QRectF(rect()).center();
    const double side = geometry_.squareSide();
    for (int i = 0; i < SpinnerGeometry::squares; ++i) {
        QColor square = color;
        // Scales the colour's own alpha, so a translucent colour stays translucent.
        square.setAlphaF(static_cast<float>(color.alphaF() * SpinnerGeometry::opacity(i, phase_)));
        const QPointF at = centre + QPointF(geometry_.offsetX(i), geometry_.offsetY(i));
        painter.fillRect(QRectF(at.x() - side / 2, at.y() - side / 2, side, side), square);
    }
}

} // namespace ferno
