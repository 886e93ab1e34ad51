#include "ui/window/CanvasRulerOverlay.h"

#include "canvas/CanvasViewModel.h"
#include "documents/DocumentState.h"
#include "editor/SplitPanes.h"
#include "ui/kit/KitStyle.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <iterator>

namespace ferno {

namespace {

// The smallest step of artwork pixels whose labels stand at least this far
// apart on screen.
double labelStep(double zoom, double minimumSpacing)
{
    static constexpr double steps[] = {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 2500, 5000, 10000};
    for (double step : steps)
        if (step * zoom >= minimumSpacing) return step;
    return steps[std::size(steps) - 1];
}

} // namespace

RulerView::RulerView(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , orientation_(orientation)
{
    setCursor(orientation == Qt::Horizontal ? Qt::SplitVCursor : Qt::SplitHCursor);
}

void RulerView::setScale(const Scale& scale)
{
    scale_ = scale;
    update();
}

void RulerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppTheme theme = kitTheme();
    painter.fillRect(rect(), kitColor(this, theme.rulerBackground));
    const bool horizontal = orientation_ == Qt::Horizontal;
    const double length = horizontal ? width() : height();
    const double thickness = horizontal ? height() : width();
    painter.setPen(kitColor(this, theme.separator));
    if (horizontal)
        painter.drawLine(QPointF(0, thickness - 0.5), QPointF(length, thickness - 0.5));
    else
        painter.drawLine(QPointF(thickness - 0.5, 0), QPointF(thickness - 0.5, length));
    if (scale_.canvasExtent <= 0 || !(scale_.zoom > 0)) return;

    // The artwork's origin in strip coordinates, as the canvas places it.
    const double origin = scale_.viewStart
        + std::floor((scale_.viewExtent - scale_.canvasExtent * scale_.zoom) / 2 + scale_.pan);
    const double step = labelStep(scale_.zoom, 48);
    const double minor = step >= 5 && step / 5 * scale_.zoom >= 6 ? step / 5 : step;
    const QColor tick = kitColor(this, theme.secondaryText);
    painter.setFont(kitFont(theme.captionFont));
    const double first = std::floor(-origin / scale_.zoom / minor) * minor;
    const double last = (length - origin) / scale_.zoom;
    for (double value = first; value <= last; value += minor) {
        const double at = std::round(origin + value * scale_.zoom) + 0.5;
        const bool major = std::fmod(std::abs(value), step) < 1e-9;
        const double tickLength = major ? thickness * 0.6 : thickness * 0.25;
        painter.setPen(tick);
        if (horizontal)
            painter.drawLine(QPointF(at, thickness - tickLength), QPointF(at, thickness));
        else
            painter.drawLine(QPointF(thickness - tickLength, at), QPointF(thickness, at));
        if (!major) continue;
        const QString label = scale_.percent
            ? QString::number(std::lround(value / scale_.canvasExtent * 100)) + QLatin1Char('%')
            : QString::number(std::lround(value));
        if (horizontal) {
            painter.drawText(QPointF(at + 2, thickness * 0.45), label);
        } else {
            painter.save();
            painter.translate(thickness * 0.45, at - 2);
            painter.rotate(-90);
            painter.drawText(QPointF(0, 0), label);
            painter.restore();
        }
    }
}

void RulerView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressedAt_ = event->position().toPoint();
    dragging_ = false;
}

void RulerView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressedAt_ || dragging_) return;
    const QPoint moved = event->position().toPoint() - *pressedAt_;
    if (std::hypot(moved.x(), moved.y()) >= splitPane::guideDragMinimum) dragging_ = true;
}

void RulerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const bool released = dragging_;
    pressedAt_.reset();
    dragging_ = false;
    if (released && onGuideReleased) onGuideReleased(event->position().toPoint());
}

void RulerCornerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppTheme theme = kitTheme();
    painter.fillRect(rect(), kitColor(this, theme.rulerBackground));
    painter.setPen(kitColor(this, theme.separator));
    painter.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));
    painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

CanvasRulerOverlay::CanvasRulerOverlay(QWidget* area)
    : area_(area)
    , top_(new RulerView(Qt::Horizontal, area))
    , left_(new RulerView(Qt::Vertical, area))
    , corner_(new RulerCornerView(area))
{
    top_->onGuideReleased = [this](QPoint at) { release(*top_, at); };
    left_->onGuideReleased = [this](QPoint at) { release(*left_, at); };
    setVisible(false);
}

CanvasRulerOverlay::~CanvasRulerOverlay()
{
    watch_.reset();
    // The strips are the area's children; they may be gone already.
}

void CanvasRulerOverlay::setSource(const DocumentState* state, CanvasViewModel* model, QWidget* canvasView)
{
    if (state != state_ || model != model_) {
        watch_.reset();
        state_ = state;
        model_ = state ? model : nullptr;
        if (model_)
            watch_ = ScopedConnection(model_->changed, model_->changed.connect([this](CanvasViewModel::Property p) {
                using P = CanvasViewModel::Property;
                if (p == P::displayZoomLevel || p == P::displayPanOffset || p == P::rulerUnit) refresh();
            }));
    }
    canvas_ = canvasView;
    refresh();
}

void CanvasRulerOverlay::place(int rulerSize, int canvasWidth, int canvasHeight)
{
    top_->setGeometry(rulerSize, 0, canvasWidth, rulerSize);
    left_->setGeometry(0, rulerSize, rulerSize, canvasHeight);
    corner_->setGeometry(0, 0, rulerSize, rulerSize);
    refresh();
}

void CanvasRulerOverlay::setVisible(bool visible)
{
    for (QWidget* w : {static_cast<QWidget*>(top_), static_cast<QWidget*>(left_), static_cast<QWidget*>(corner_)}) {
        w->setVisible(visible);
        if (visible) w->raise();
    }
}

void CanvasRulerOverlay::refresh()
{
    if (!model_ || !state_ || !canvas_) return;
    const Artwork& art = state_->shownArtwork();
    const bool percent = model_->rulerUnit() == RulerUnit::percent;
    const QPoint canvasAt = canvas_->mapTo(area_, QPoint(0, 0));
    RulerView::Scale across {art.width, model_->displayZoomLevel(), model_->displayPanOffset().width,
        double(canvas_->width()), double(canvasAt.x() - top_->x()), percent};
    RulerView::Scale down {art.height, model_->displayZoomLevel(), model_->displayPanOffset().height,
        double(canvas_->height()), double(canvasAt.y() - left_->y()), percent};
    top_->setScale(across);
    left_->setScale(down);
}

void CanvasRulerOverlay::release(RulerView& strip, QPoint at)
{
    if (!model_ || !state_ || !canvas_) return;
    const Artwork& art = state_->shownArtwork();
    // The canvas's start in the strip's coordinates: the guide lands under
    // the pointer even where a pane header or the ruler lies before it.
    const QPoint canvasAt = canvas_->mapTo(area_, QPoint(0, 0)) - strip.pos();
    CanvasGuide guide;
    if (strip.orientation() == Qt::Horizontal) {
        const auto position = guidePositionForRelease(double(at.y()), model_->panOffset.height + canvasAt.y(),
            double(canvas_->height()), model_->zoomLevel, double(art.height));
        if (!position) return;
        guide.orientation = GuideOrientation::horizontal;
        guide.position = *position;
    } else {
        const auto position = guidePositionForRelease(double(at.x()), model_->panOffset.width + canvasAt.x(),
            double(canvas_->width()), model_->zoomLevel, double(art.width));
        if (!position) return;
        guide.orientation = GuideOrientation::vertical;
        guide.position = *position;
    }
    model_->addGuide(guide);
}

} // namespace ferno
