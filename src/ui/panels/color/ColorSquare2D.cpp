/*
 * Implements the two drag surfaces of the square pickers, a two-channel field and a one-channel
 * strip, with the painters for their outline, cursor and thumb. Neither stores the colour: a drag
 * step reads the channels through the binding, changes them as the mode demands, writes them back
 * and asks for a repaint. For the length of a drag the pointer's position is kept beside the
 * colour and used to place the marker; dragEnded() drops it, and the marker is again placed from
 * the channels.
 */
#include "ui/panels/color/ColorSquare2D.h"

#include "model/Palette.h"
#include "ui/kit/KitStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ferno {

void paintSurfaceOutline(QPainter& painter, const QWidget* widget, const QRectF& rect, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kitColor(widget, ThemeColor::adaptive(SystemColor::secondaryText), 0.2), 1));
    // A 1-point pen is centred on its path, so the half-point inset keeps the whole line inside: a
    // rect from 0 to 100 is stroked from 0.5 to 99.5.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

void paintClippedSurface(QPainter& painter, const QWidget* widget, const QRectF& rect, double radius,
    const std::function<void(QPainter&)>& drawPicture)
{
    QPainterPath clip;
    clip.addRoundedRect(rect, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(clip);
    drawPicture(painter);
    painter.restore();
    // Drawn after the restore, so the picture's clip does not cut into the line.
    paintSurfaceOutline(painter, widget, rect, radius);
}

void paintPickerCursor(QPainter& painter, QPointF centre)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The dark ring is 1 point wider than the white one on the same path, which leaves 0.5 points
    // of it on either side, so the cursor can be seen on light and dark colours.
    painter.setPen(QPen(QColor(0, 0, 0, 128), 2.5));
    painter.drawEllipse(centre, 4, 4);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(centre, 4, 4);
    painter.restore();
}

void paintStripThumb(QPainter& painter, double width, double height, double t)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Keeps the 3-point thumb inside the ends: at height 100, t = 0 gives y = 1.5 and a bar from 0
    // to 3, t = 1 gives 98.5 and a bar from 97 to 100. The max keeps the bounds in order when the
    // height is under 3.
    const double y = std::clamp(t * height, 1.5, std::max(1.5, height - 1.5));
    painter.setPen(QPen(QColor(0, 0, 0, 77), 0.5));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(-1, y - 1.5, width + 2, 3), 1, 1);
    painter.restore();
}

ColorSquare2D::ColorSquare2D(ChannelBinding binding, ColorPickerMode mode, QWidget* parent)
    : PickerSurface(parent)
    , binding_(std::move(binding))
    , mode_(mode)
{
    setMinimumSize(16, 16);
}

void ColorSquare2D::setMode(ColorPickerMode mode)
{
    // Setting the same mode again must not drop the point of a running drag.
    if (mode == mode_) return;
    mode_ = mode;
    dragCursorPos_.reset();
    syncTintShadeCursor(mode_, binding_.get(), tst_);
    update();
}

void ColorSquare2D::setPalette(std::optional<std::vector<PixelColor>> colors)
{
    palette_ = std::move(colors);
    update();
}

void ColorSquare2D::setSnapToPalette(bool snap)
{
    // No repaint: the switch affects only later drag steps, nothing that is painted.
    snap_ = snap;
}

PickerPoint ColorSquare2D::cursor() const
{
    return cursorPosition(mode_, binding_.get(), tst_, dragCursorPos_);
}

void ColorSquare2D::showEvent(QShowEvent* event)
{
    // Done at the first show only. Later shows leave tst_ as the drags and mode changes have set
    // it.
    if (!appeared_) {
        appeared_ = true;
        syncTintShadeCursor(mode_, binding_.get(), tst_);
    }
    PickerSurface::showEvent(event);
}

void ColorSquare2D::dragTo(QPointF point)
{
    const PickerPoint p = unitPoint(point.x(), point.y(), width(), height());
    dragCursorPos_ = p;
    ColorChannels c = binding_.get();
    // The span borrows the storage of palette_, so it is good only within this call. Without a
    // palette it is empty and snapping is off, whatever the switch says.
    const std::span<const PixelColor> colors
        = palette_ ? std::span<const PixelColor>(*palette_) : std::span<const PixelColor>();
    applySquarePoint(mode_, c, tst_, p.x, p.y, colors, snap_ && palette_.has_value());
    binding_.set(c);
    update();
}

void ColorSquare2D::dragEnded()
{
    dragCursorPos_.reset();
    update();
}

void ColorSquare2D::paintEvent(QPaintEvent*)
{
    const int w = width(), h = height();
    if (w <= 0 || h <= 0) return;
    // Read once, so that the picture, the palette marks and the cursor of one paint belong to the
    // same colour.
    const ColorChannels c = binding_.get();
    const ColorPickerMode mode = mode_;
    picture_.prepare(squareKey(mode, c), w, h, [&] { return renderSquarePicture(mode, c, w, h); });

    QPainter painter(this);
    const QRectF area(0, 0, w, h);
    paintClippedSurface(painter, this, area, 4, [&](QPainter& p) { picture_.draw(p, area); });

    painter.setRenderHint(QPainter::Antialiasing);
    if (palette_) {
        painter.setPen(QPen(QColor(255, 255, 255, 128), 0.5));
        painter.setBrush(QColor(0, 0, 0, 102));
        for (const PixelColor& color : *palette_) {
            // Only colours close to the slice on show get a mark; the others would sit at a place
            // where the picture has a different colour.
            if (Palette::isEmptySlot(color) || !isNearSlice(mode, c, color, paletteMarkerTolerance)) continue;
            const PickerPoint m = markerPosition(mode, color);
            painter.drawEllipse(QPointF(m.x * w, m.y * h), 2, 2);
        }
    }
    const PickerPoint at = cursorPosition(mode, c, tst_, dragCursorPos_);
    paintPickerCursor(painter, QPointF(at.x * w, at.y * h));
}

ColorSlider1D::ColorSlider1D(ChannelBinding binding, ColorPickerMode mode, QWidget* parent)
    : PickerSurface(parent)
    , binding_(std::move(binding))
    , mode_(mode)
{
    setMinimumSize(8, 16);
}

void ColorSlider1D::setMode(ColorPickerMode mode)
{
    if (mode == mode_) return;
    mode_ = mode;
    update();
}

double ColorSlider1D::thumbPosition() const
{
    // During a drag the thumb stays with the pointer, whatever position the stored channels would
    // give.
    return dragSliderPos_ ? *dragSliderPos_ : sliderPosition(mode_, binding_.get());
}

void ColorSlider1D::dragTo(QPointF point)
{
    // Runs from 0 at the top to 1 at the bottom: y = 50 on a 200-point strip gives 0.25. The
    // height test avoids a division by zero.
    const double t = height() > 0 ? clampUnit(point.y() / height()) : 0.0;
    dragSliderPos_ = t;
    ColorChannels c = binding_.get();
    applySliderPosition(mode_, c, t);
    binding_.set(c);
    update();
}

void ColorSlider1D::dragEnded()
{
    dragSliderPos_.reset();
    update();
}

void ColorSlider1D::paintEvent(QPaintEvent*)
{
    const int w = width(), h = height();
    if (w <= 0 || h <= 0) return;
    const ColorChannels c = binding_.get();
    const ColorPickerMode mode = mode_;
    // The colour varies only along t, so the strip's picture needs the height but not the width.
    picture_.prepare(stripKey(mode, c), h, [&](double t) { return stripColor(mode, c, t); });

    QPainter painter(this);
    const QRectF area(0, 0, w, h);
    paintClippedSurface(painter, this, area, 3, [&](QPainter& p) { picture_.draw(p, area); });

    paintStripThumb(painter, w, h, thumbPosition());
}

} // namespace ferno
