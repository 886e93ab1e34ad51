/*
 * Shows a colour wheel or spectrum as a ready-made image with markers painted over it, and a
 * brightness strip to go beside it. Both surfaces take the channels from their binding at paint
 * time and write them back on a drag, so a change made through one is seen by the other once it
 * repaints. The image depends on the kind alone: a new colour or harmony moves the markers and
 * leaves the image as it is.
 */
#include "ui/panels/color/ColorWheelView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ferno {

void paintInnerBorder(QPainter& painter, const QPainterPath& shape)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Intersecting keeps a clip that the caller has already set.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.setBrush(Qt::NoBrush);
    // A 2-point pen clipped to the shape leaves 1 point inside the edge.
    painter.setPen(QPen(QColor(0, 0, 0, 89), 2));
    painter.drawPath(shape);
    painter.restore();
}

ColorWheelView::ColorWheelView(ChannelBinding binding, ColorWheelKind kind, ColorHarmony harmony, QWidget* parent)
    : PickerSurface(parent)
    , binding_(std::move(binding))
    , kind_(kind)
    , harmony_(harmony)
{
    setMinimumSize(32, 32);
}

void ColorWheelView::setKind(ColorWheelKind kind)
{
    if (kind == kind_) return;
    kind_ = kind;
    // Before the first show there is no image to replace; showEvent() then samples whatever kind
    // is set by that time.
    if (!image_.isNull()) render();
    update();
}

void ColorWheelView::setHarmony(ColorHarmony harmony)
{
    harmony_ = harmony;
    update();
}

void ColorWheelView::render()
{
    image_ = toQImage(renderWheelImage(kind_));
    ++renders_;
}

void ColorWheelView::showEvent(QShowEvent* event)
{
    if (image_.isNull()) render();
    PickerSurface::showEvent(event);
}

std::vector<PickerPoint> ColorWheelView::markers() const
{
    // The points are in the widget's own coordinates, so paintEvent() draws them without scaling.
    return markerPoints(kind_, harmony_, binding_.get(), width(), height());
}

void ColorWheelView::dragTo(QPointF point)
{
    // Starts from the current channels, so those the drag does not touch are written back
    // unchanged.
    ColorChannels c = binding_.get();
    applyWheelDrag(kind_, c, point.x(), point.y(), width(), height());
    binding_.set(c);
    update();
}

void ColorWheelView::paintEvent(QPaintEvent*)
{
    const double w = width(), h = height();
    if (w <= 0 || h <= 0) return;
    // The spectrum fills the widget, but a disc takes a square of the shorter side at the top
    // left: 200 x 150 gives a 150-point disc with 50 points free on its right.
    const double s = std::min(w, h);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!image_.isNull()) {
        QPainterPath shape;
        if (kind_ == ColorWheelKind::spectrum) {
            shape.addRoundedRect(QRectF(0, 0, w, h), 3, 3);
            painter.save();
            painter.setClipPath(shape);
            painter.drawImage(QRectF(0, 0, w, h), image_);
            painter.restore();
        } else {
            shape.addEllipse(QRectF(0, 0, s, s));
            painter.save();
            painter.setClipPath(shape);
            painter.drawImage(QRectF(0, 0, s, s), image_);
            painter.restore();
            paintInnerBorder(painter, shape);
        }
    }
    const std::vector<PickerPoint> points = markers();
    painter.setBrush(Qt::NoBrush);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPointF centre(points[i].x, points[i].y);
        // The first point is the current colour's marker, drawn larger; the rest are guides.
        const bool current = i == 0;
        const double radius = current ? 5.5 : 4;
        painter.setPen(QPen(Qt::black, current ? 3.0 : 2.5));
        painter.drawEllipse(centre, radius, radius);
        painter.setPen(QPen(Qt::white, current ? 1.5 : 1.0));
        // The smaller radius puts the white along the inner edge of the black. For the current
        // marker black covers radius 4 to 7 and white 4 to 5.5, so a black rim of 1.5 points stays
        // outside.
        painter.drawEllipse(centre, radius - 0.75, radius - 0.75);
    }
}

WheelBrightnessBar::WheelBrightnessBar(ChannelBinding binding, QWidget* parent)
    : PickerSurface(parent)
    , binding_(std::move(binding))
{
    setMinimumSize(8, 16);
}

void WheelBrightnessBar::dragTo(QPointF point)
{
    ColorChannels c = binding_.get();
    // Only the brightness changes; hue and saturation go back as they were read.
    c.brightness = brightnessForBarPosition(point.y(), height());
    binding_.set(c);
    update();
}

void WheelBrightnessBar::paintEvent(QPaintEvent*)
{
    const double w = width(), h = height();
    if (w <= 0 || h <= 0) return;
    const ColorChannels c = binding_.get();
    // The channels hold hue as a fraction and hsbToRGB() takes degrees, so 0.5 becomes 180.
    // Brightness is fixed at 1: the bar's top shows the hue and saturation at their brightest,
    // however dark the current colour is.
    const RGBBytes top = hsbToRGB(c.hue * 360.0, clampUnit(c.saturation), 1);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, w, h), 3, 3);
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, QColor(top.r, top.g, top.b));
    fill.setColorAt(1, Qt::black);
    painter.fillPath(shape, fill);
    paintInnerBorder(painter, shape);
    // This offset is the thumb's top edge, not its middle, as the rect below starts there.
    const double y = brightnessBarThumbOffset(clampUnit(c.brightness), h);
    painter.setPen(QPen(Qt::black, 0.5));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(0, y, w, 2));
}

} // namespace ferno
