/*
 * Implements two controls that change a number by dragging. PixelSlider takes the value from the
 * pointer's place on the track, while ScrubbableValue applies the sideways distance to the value
 * held when the drag began. In both, phase_ brackets the edit: editingChanged(true) goes out ahead
 * of the first valueChanged, and editingChanged(false) on release. setValue only stores and
 * repaints, so an owner can write a value back from a valueChanged handler without a loop.
 */
#include "ui/kit/PixelSlider.h"

#include "ui/kit/KitStyle.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

// Widths in points that the layout falls back on when space is short; spacing separates the
// caption, track and value.
constexpr int narrowestLabel = 64;
constexpr int narrowestTrack = 40;
constexpr int narrowestValue = 36;
constexpr int spacing = 6;

} // namespace

PixelSlider::PixelSlider(
    double value, ThemeColor trackColor, std::optional<QString> label, bool showValue, QWidget* parent)
    : QWidget(parent)
    , value_(value)
    , trackColor_(trackColor)
    , label_(std::move(label))
    , showValue_(showValue)
    , formatter_([](double v) { return QString::fromStdString(percentText(v)); })
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize PixelSlider::sizeHint() const
{
    // 120 is the track's preferred share. With a 64-point caption and a 36-point value box the
    // hint is 64 + 6 + 120 + 36 + 6 = 232.
    return {(label_ ? fullLabelWidth() + spacing : 0) + 120 + (showValue_ ? valueWidth() + spacing : 0), 14};
}

int PixelSlider::valueWidth() const
{
    if (!showValue_) return 0;
    if (!formatter_) return narrowestValue;
    // The ends and the middle of the range hold the widest texts ("-180°");
    // the track keeps its place while the value moves.
    const QFontMetrics metrics(kitFont(kitTheme().valueFont));
    int widest = narrowestValue;
    // The current value is measured too, as setValue accepts numbers outside the range. NaN is
    // left out. Texts up to 34 wide still get the 36-point minimum.
    for (double v : {0.0, 0.5, 1.0, value_})
        if (!std::isnan(v)) widest = std::max(widest, metrics.horizontalAdvance(formatter_(v)) + 2);
    return widest;
}

int PixelSlider::fullLabelWidth() const
{
    if (!label_) return 0;
    const int text = QFontMetrics(kitFont(kitTheme().labelFont)).horizontalAdvance(*label_) + 2;
    return std::max({narrowestLabel, labelColumn_, text});
}

void PixelSlider::setLabelColumn(int width)
{
    labelColumn_ = width;
    updateGeometry();
    update();
}

int PixelSlider::labelWidth() const
{
    if (!label_) return 0;
    // The caption gives way to a short track only when the slider is too narrow for both.
    const int room = width() - narrowestTrack - spacing - (showValue_ ? valueWidth() + spacing : 0);
    // With a 36-point value box and a caption needing 130, a width of 200 leaves room for 112,
    // which the caption gets, elided. At 140 the room is just 52, so the caption holds at 64 and
    // the track shrinks below its 40 instead.
    return std::max(std::min(fullLabelWidth(), room), std::min(fullLabelWidth(), narrowestLabel));
}

QString PixelSlider::shownLabel() const
{
    if (!label_) return {};
    return QFontMetrics(kitFont(kitTheme().labelFont)).elidedText(*label_, Qt::ElideRight, labelWidth());
}

void PixelSlider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // An elided caption shows in full as the tooltip.
    if (label_) setToolTip(shownLabel() == *label_ ? QString() : *label_);
}

void PixelSlider::setValue(double value)
{
    value_ = value;
    update();
}

void PixelSlider::setValueFormatter(std::function<QString(double)> formatter)
{
    formatter_ = std::move(formatter);
    // The value box may need another width for the new texts, which changes sizeHint.
    updateGeometry();
    update();
}

QString PixelSlider::valueText() const
{
    return formatter_ ? formatter_(value_) : QString();
}

QRect PixelSlider::trackArea() const
{
    const int left = (label_ ? labelWidth() + spacing : 0) + 2;
    const int right = width() - (showValue_ ? valueWidth() + spacing : 0) - 2;
    // The 2-point inset on both sides leaves room for the thumb, which starts 2 points left of its
    // position. A slider too narrow for its texts gets a track of width 0, never a negative one.
    return {left, (height() - 12) / 2, std::max(right - left, 0), 12};
}

void PixelSlider::dragTo(double x)
{
    // The start of the edit is announced before the value changes, so a listener can still read
    // the old value().
    if (phase_.change()) emit editingChanged(true);
    value_ = pixelSliderValue(x - trackArea().left(), trackArea().width());
    update();
    emit valueChanged(value_);
}

void PixelSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    // The track area takes the hit over its full rectangle.
    const QRect area = trackArea().adjusted(-2, -1, 2, 1);
    if (!area.contains(event->position().toPoint())) return;
    // Moves count only after a press that hit the track. The press itself goes through dragTo, so
    // a click without a move is already a complete edit.
    pressed_ = true;
    dragTo(event->position().x());
}

void PixelSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed_) dragTo(event->position().x());
}

void PixelSlider::mouseReleaseEvent(QMouseEvent*)
{
    pressed_ = false;
    // A press that missed the track never reached phase_.change(), so it begins no edit to end
    // here.
    if (phase_.end()) emit editingChanged(false);
}

void PixelSlider::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (label_) {
        painter.setFont(kitFont(theme.labelFont));
        painter.setPen(kitColor(this, theme.secondaryText));
        painter.drawText(QRect(0, 0, labelWidth(), height()), Qt::AlignLeft | Qt::AlignVCenter, shownLabel());
    }
    const QRect area = trackArea();
    const double trackY = area.top() + 5 - 2.5; // centred on the 10-point thumb
    const double width = area.width();
    // NaN is drawn as 0, because clamping would pass it on into the geometry.
    const double fraction = std::isnan(value_) ? 0 : value_;
    painter.setBrush(kitColor(this, trackColor_, 0.3));
    painter.setPen(QPen(kitColor(this, trackColor_, 0.3), 1));
    // The half-point inset keeps the 1-point outline inside the track's rectangle.
    painter.drawRoundedRect(QRectF(area.left(), trackY, width, 5).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    const double filled = std::clamp(fraction, 0.0, 1.0) * width;
    // An empty fill is skipped: the inset would turn its width of 0 into -1.
    if (filled > 0) {
        painter.setBrush(kitColor(this, theme.accent, 0.3));
        painter.setPen(QPen(kitColor(this, theme.accent), 1));
        painter.drawRoundedRect(QRectF(area.left(), trackY, filled, 5).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }
    // The thumb: a small pixel-art pointer, 6 x 10, with a faint shadow.
    const QRectF thumb(area.left() + fraction * width - 2, area.top(), 6, 10);
    QPainterPath pointer;
    // Straight sides for 7 points, then a taper to a tip at the bottom centre.
    pointer.moveTo(thumb.left(), thumb.top());
    pointer.lineTo(thumb.right(), thumb.top());
    pointer.lineTo(thumb.right(), thumb.top() + 7);
    pointer.lineTo(thumb.center().x(), thumb.bottom());
    pointer.lineTo(thumb.left(), thumb.top() + 7);
    pointer.closeSubpath();
    painter.setPen(QPen(QColor(0, 0, 0, 77), 1));
    painter.setBrush(kitColor(this, theme.primaryText));
    painter.drawPath(pointer);
    if (showValue_) {
        painter.setFont(kitFont(theme.valueFont));
        painter.setPen(kitColor(this, theme.secondaryText));
        const int box = valueWidth();
        // The local width is the track's, hence this->width() for the whole widget.
        painter.drawText(QRect(this->width() - box, 0, box, height()), Qt::AlignRight | Qt::AlignVCenter, valueText());
    }
}

ScrubbableValue::ScrubbableValue(double value, double lower, double upper, double sensitivity, const QString& label,
    std::function<QString(double)> formatter, QWidget* parent)
    : QWidget(parent)
    , value_(value)
    , lower_(lower)
    , upper_(upper)
    , sensitivity_(sensitivity)
    , label_(label)
    , formatter_(std::move(formatter))
{
    setCursor(Qt::SizeHorCursor);
}

QSize ScrubbableValue::sizeHint() const
{
    const AppTheme theme = kitTheme();
    const int text = QFontMetrics(kitFont(theme.labelFont)).horizontalAdvance(label_)
        + QFontMetrics(kitFont(theme.valueFont)).horizontalAdvance(formatter_ ? formatter_(value_) : QString());
    // The 4 points are the gap that paintEvent leaves between caption and value.
    return {text + 4, QFontMetrics(kitFont(theme.labelFont)).height()};
}

void ScrubbableValue::setValue(double value)
{
    // A running drag keeps its startValue_, so the next move replaces a value set here.
    value_ = value;
    update();
}

void ScrubbableValue::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) drag_.press(event->position().x(), event->position().y());
}

void ScrubbableValue::mouseMoveEvent(QMouseEvent* event)
{
    const auto translation = drag_.move(event->position().x(), event->position().y());
    // A press alone changes nothing; drag_ yields no translation until the pointer has moved far
    // enough.
    if (!translation) return;
    if (phase_.change()) {
        // Taken once per drag. Later moves compute from it with the whole translation, so rounding
        // and limiting do not add up from move to move.
        startValue_ = value_;
        emit editingChanged(true);
    }
    value_ = scrubbableValue(startValue_, translation->x, sensitivity_, lower_, upper_);
    update();
    emit valueChanged(value_);
}

void ScrubbableValue::mouseReleaseEvent(QMouseEvent* event)
{
    drag_.release(event->position().x(), event->position().y());
    if (phase_.end()) {
        // The accent colour depends on phase_, so the end of the drag needs a repaint even when
        // the value stayed the same.
        update();
        emit editingChanged(false);
    }
}

void ScrubbableValue::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    const bool dragging = phase_.isEditing();
    painter.setFont(kitFont(theme.labelFont));
    painter.setPen(kitColor(this, dragging ? theme.accent : theme.secondaryText));
    const int labelWidth = QFontMetrics(kitFont(theme.labelFont)).horizontalAdvance(label_);
    painter.drawText(QRect(0, 0, labelWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, label_);
    painter.setFont(kitFont(theme.valueFont));
    painter.setPen(kitColor(this, dragging ? theme.accent : theme.primaryText));
    painter.drawText(QRect(labelWidth + 4, 0, width() - labelWidth - 4, height()), Qt::AlignLeft | Qt::AlignVCenter,
        formatter_ ? formatter_(value_) : QString());
}

} // namespace ferno
