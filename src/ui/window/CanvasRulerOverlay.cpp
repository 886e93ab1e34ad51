/*
 * Draws rulers along the canvas area and turns drags out of them into guides. The overlay listens
 * to the view model, measures where the canvas view lies relative to each strip and hands both
 * strips a new scale, which they paint from. In the other direction a strip reports only a release
 * point, and the overlay converts it to an artwork position and adds the guide. Refresh and
 * release do nothing until document, model and canvas view are all set.
 */
#include "ui/window/CanvasRulerOverlay.h"

#include "canvas/CanvasViewModel.h"
#include "canvas/RulerTicks.h"
#include "documents/DocumentState.h"
#include "editor/SplitPanes.h"
#include "ui/kit/KitStyle.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace ferno {

RulerView::RulerView(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
    , orientation_(orientation)
{
    // The cursor shows the direction of the drag: down out of the top strip, sideways out of the
    // left one.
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

    RulerInput input {scale_.canvasExtent, scale_.zoom, scale_.pan, scale_.viewExtent, scale_.viewStart, length,
        scale_.percent ? RulerUnit::percent : RulerUnit::pixels};
    const RulerScale ruler = rulerScale(input);
    const QFont labelFont = kitFont(ThemeFont {9, ThemeFontWeight::regular, ThemeFontDesign::monospaced});
    painter.setFont(labelFont);
    const QFontMetricsF metrics(labelFont);
    const QColor tickColor = kitColor(this, theme.secondaryText);
    QColor dimmed = tickColor;
    // Ticks not marked inside keep 30% of the normal opacity, scaled from the theme colour's own
    // alpha.
    dimmed.setAlphaF(tickColor.alphaF() * 0.3);
    for (const RulerTick& tick : ruler.ticks) {
        const QColor color = tick.inside ? tickColor : dimmed;
        painter.setPen(QPen(color, 0.5, Qt::SolidLine, Qt::FlatCap));
        const double at = tick.position;
        // Ticks grow from the edge that faces the canvas back into the strip, so a longer tick
        // reaches nearer the outer edge.
        if (horizontal)
            painter.drawLine(QPointF(at, thickness - tick.length), QPointF(at, thickness));
        else
            painter.drawLine(QPointF(thickness - tick.length, at), QPointF(thickness, at));
        if (tick.label.empty()) continue;
        // The label's top-left corner two points past the tick; vertical
        // labels read across like the top ruler's.
        const QPointF topLeft = horizontal ? QPointF(at + 2, 2) : QPointF(2, at + 2);
        // drawText places the baseline, so the ascent is added to turn the top-left corner into
        // one.
        painter.drawText(topLeft + QPointF(0, metrics.ascent()), QString::fromStdString(tick.label));
    }
    QColor edge = kitColor(this, theme.accent);
    edge.setAlphaF(edge.alphaF() * 0.5);
    painter.setPen(QPen(edge, 0.5, Qt::SolidLine, Qt::FlatCap));
    // Each edge is optional, and a missing one draws no line.
    for (const std::optional<double>& at : {ruler.startEdge, ruler.endEdge}) {
        if (!at) continue;
        if (horizontal)
            painter.drawLine(QPointF(*at, 0), QPointF(*at, thickness));
        else
            painter.drawLine(QPointF(0, *at), QPointF(thickness, *at));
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
    // Once the threshold is passed the drag stays on, even if the pointer returns to where it was
    // pressed.
    if (!pressedAt_ || dragging_) return;
    const QPoint moved = event->position().toPoint() - *pressedAt_;
    // The distance is measured in a straight line: a move of (2, 2) is about 2.83 and falls short
    // of 3 points, while (3, 0) starts the drag.
    if (std::hypot(moved.x(), moved.y()) >= splitPane::guideDragMinimum) dragging_ = true;
}

void RulerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    // The outcome is kept in a local so that the state is already reset when the callback runs. A
    // plain click leaves it false and reports nothing.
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

// The strips are children of the area, which deletes them. They start hidden until setVisible is
// called.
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
    // The handler captures this object, so it must be disconnected before the object goes.
    watch_.reset();
    // The strips are the area's children; they may be gone already.
}

void CanvasRulerOverlay::setSource(const DocumentState* state, CanvasViewModel* model, QWidget* canvasView)
{
    // The signal is reconnected only for a different document or model. A new canvas view alone
    // needs just the refresh below.
    if (state != state_ || model != model_) {
        watch_.reset();
        state_ = state;
        // A model without a document is dropped, so no signal is watched for it.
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
    // The scales hold the canvas's offset from each strip, so moving the strips makes them stale.
    refresh();
}

void CanvasRulerOverlay::setVisible(bool visible)
{
    // The casts give the list one element type. The corner is raised last and ends up above both
    // strips.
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
    // The last offset is the canvas's start in strip coordinates. With the left strip at y 20 and
    // the canvas view at y 48, the vertical scale starts at 28.
    RulerView::Scale across {art.width, model_->displayZoomLevel(), model_->displayPanOffset().width,
        double(canvas_->width()), double(canvasAt.x() - top_->x()), percent};
    RulerView::Scale down {art.height, model_->displayZoomLevel(), model_->displayPanOffset().height,
        double(canvas_->height()), double(canvasAt.y() - left_->y()), percent};
    top_->setScale(across);
    left_->setScale(down);
}

// Reads the model's zoomLevel and panOffset, whereas refresh draws from the display values.
void CanvasRulerOverlay::release(RulerView& strip, QPoint at)
{
    if (!model_ || !state_ || !canvas_) return;
    const Artwork& art = state_->shownArtwork();
    // The canvas's start in the strip's coordinates: the guide lands under
    // the pointer even where a pane header or the ruler lies before it.
    const QPoint canvasAt = canvas_->mapTo(area_, QPoint(0, 0)) - strip.pos();
    CanvasGuide guide;
    // The top strip uses only the vertical release position and the left strip only the horizontal
    // one. With the top strip at y 0, the canvas view at y 20 and a pan of 10, the artwork offset
    // passed on is 30.
    if (strip.orientation() == Qt::Horizontal) {
        const auto position = guidePositionForRelease(double(at.y()), model_->panOffset.height + canvasAt.y(),
            double(canvas_->height()), model_->zoomLevel, double(art.height));
        // No position means that the release gives no guide, and the model stays unchanged.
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
