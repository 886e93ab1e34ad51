/*
 * Turns mouse input on a picker view into drags, and keeps the sampled pictures such views paint.
 * Presses and moves go through change(), which opens the drag and hands the point to dragTo();
 * release, hiding, losing the grab, window deactivation and destruction all meet in endDrag(). The
 * two image classes are used in the order prepare(), then draw(), which paints nothing while there
 * is no picture.
 */
#include "ui/panels/color/PickerSurface.h"

#include "ui/kit/RgbaPicture.h"
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cstring>

namespace ferno {

QImage toQImage(const PickerPicture& picture)
{
    return rgbaPicture(picture.rgba, picture.width, picture.height);
}

PickerSurface::PickerSurface(QWidget* parent) : QWidget(parent) {}

PickerSurface::~PickerSurface()
{
    // The derived part is already gone here, so dragEnded() runs this class's empty version.
    // onDragEnd is still called for a running drag, so whatever it captures must outlive the
    // widget.
    endDrag();
}

void PickerSurface::endDrag()
{
    // Cleared even when no drag runs: moves that arrive with the button still down after a hide or
    // a lost grab then cannot open a new drag.
    pressed_ = false;
    if (!phase_.end()) return;
    dragEnded();
    if (onDragEnd) onDragEnd();
}

void PickerSurface::change(QPointF point)
{
    if (phase_.change() && onDragStart) onDragStart();
    dragTo(point);
}

void PickerSurface::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    pressed_ = true;
    change(event->position());
}

void PickerSurface::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed_ && (event->buttons() & Qt::LeftButton)) change(event->position());
}

void PickerSurface::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) endDrag();
}

void PickerSurface::hideEvent(QHideEvent* event)
{
    endDrag();
    QWidget::hideEvent(event);
}

bool PickerSurface::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::UngrabMouse:
    case QEvent::WindowDeactivate:
    case QEvent::EnabledChange:
        endDrag();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void SquareGradientImage::prepare(
    const SquareGradientKey& key, int width, int height, const std::function<PickerPicture()>& render)
{
    if (width <= 0 || height <= 0) return;
    if (key_ && *key_ == key && !image_.isNull()) return;
    key_ = key;
    image_ = toQImage(render());
    ++renders_;
}

void SquareGradientImage::draw(QPainter& painter, const QRectF& rect) const
{
    if (image_.isNull()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, image_);
    painter.restore();
}

void SliderStripImage::prepare(const GradientCacheKey& key, int height, const std::function<RGBBytes(double)>& colorFn)
{
    if (height <= 0) return;
    if (key_ && *key_ == key && !image_.isNull()) return;
    key_ = key;
    image_ = toQImage(renderStrip(height, colorFn));
    ++renders_;
}

void SliderStripImage::draw(QPainter& painter, const QRectF& rect) const
{
    if (image_.isNull()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, image_);
    painter.restore();
}

} // namespace ferno
