/*
 * Makes a canvas pane accept dragged panels, paints where the panel would land and performs the
 * drop. Qt's drag events and the engine's floatingDragPoint both feed position_ and targeted_, and
 * indicator() derives the painted shape from those two. During a panel drag the pane's frame is
 * kept in the engine's hit registry under paneKey_; hiding the overlay, changing its layout or
 * destroying it takes the entry out again. Until setDockingLayout() supplies a context, drags are
 * ignored.
 */
#include "ui/docking/CanvasDropOverlay.h"

#include "docking/DockedGroupRules.h"
#include "docking/DockingLayoutEngine.h"
#include "ui/docking/DockedGroupView.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/RectConversions.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace ferno {

namespace {

// Tells only that some panel is being dragged. The enter and move handlers also ask the engine's
// draggingPanel, so a panel drag this engine does not know of is refused.
bool isPanelDrag(const QMimeData* mime)
{
    return mime && mime->hasFormat(QString::fromLatin1(panelDragMimeType));
}

} // namespace

CanvasDropOverlay::CanvasDropOverlay(int paneKey, QWidget* parent)
    : QWidget(parent)
    , paneKey_(paneKey)
{
    setObjectName(QStringLiteral("canvasDropOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    // The overlay starts click-through; dragChanged() lifts this while a panel drag runs.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAcceptDrops(true);
}

CanvasDropOverlay::~CanvasDropOverlay()
{
    // Going through the setter cancels a waiting refocus, whose callback captures this, and
    // withdraws the pane from the registry. The context and its engine must therefore still be
    // alive here.
    setDockingLayout(nullptr);
}

void CanvasDropOverlay::setDockingLayout(const DockingViewContext* context)
{
    if (context == context_) return;
    // The old connections go first, so no signal of the old engine arrives while the state below
    // is half replaced.
    watches_.clear();
    // Has to happen before context_ is replaced, as the old registry is reached through it.
    if (context_) context_->engine.dragHitRegistry().forgetCanvasArea(paneKey_);
    if (refocus_ && refocusScheduler_) refocusScheduler_->cancel(*refocus_);
    refocus_.reset();
    refocusScheduler_ = nullptr;
    context_ = context;
    // With the flags cleared, the dragChanged() call below does not mistake the swap for a
    // released window and schedule a refocus.
    targeted_ = floatingTargeted_ = false;
    if (context_) {
        DockingLayoutEngine& engine = context_->engine;
        watches_.emplace_back(
            engine.draggingPanel.changed, engine.draggingPanel.changed.connect([this] { dragChanged(); }));
        watches_.emplace_back(engine.floatingDragPoint.changed,
            engine.floatingDragPoint.changed.connect([this] { followFloatingDrag(); }));
    }
    // A drag may already be running in the new layout, and signals report only later changes.
    dragChanged();
}

std::optional<DockingSide> CanvasDropOverlay::chosenSide() const
{
    if (!context_) return std::nullopt;
    // position_ keeps its last value after a drag, so the result means something only while the
    // overlay is targeted.
    return canvasDropSide(
        {position_.x(), position_.y()}, {double(width()), double(height())}, context_->engine.dragSourceSide.get());
}

CanvasDropIndicator CanvasDropOverlay::indicator() const
{
    return canvasDropIndicator(targeted_, chosenSide(), {double(width()), double(height())});
}

void CanvasDropOverlay::dragChanged()
{
    const bool dragging = context_ && context_->engine.draggingPanel.get().has_value();
    // Only a panel drag may stop the canvas from getting the pointer.
    setAttribute(Qt::WA_TransparentForMouseEvents, !dragging);
    if (dragging) {
        // Moves and resizes outside a drag record nothing, so the frame has to be taken when one
        // starts.
        reportFrame();
        return;
    }
    // A floating window released over this canvas: the keyboard goes back
    // to the canvas as after a drop.
    if (floatingTargeted_) scheduleRefocus();
    floatingTargeted_ = false;
    setTargeted(false);
}

void CanvasDropOverlay::followFloatingDrag()
{
    if (!context_) return;
    const auto& point = context_->engine.floatingDragPoint.get();
    QWidget* top = window();
    if (!point || !top || !isVisible()) {
        // Only a highlight set by this method is undone here; one that came from Qt's drag events
        // is left alone.
        if (floatingTargeted_) {
            floatingTargeted_ = false;
            setTargeted(false);
        }
        return;
    }
    // The drag point is in window coordinates. With the overlay at (300, 40) in the window, the
    // point (310, 100) becomes (10, 60).
    const QPointF local = mapFrom(top, QPointF(point->x, point->y));
    const bool inside = rect().contains(local.toPoint());
    floatingTargeted_ = inside;
    if (inside) position_ = local;
    setTargeted(inside);
    // setTargeted() repaints only when the flag flips, but the side can change while the pointer
    // stays inside.
    update();
}

void CanvasDropOverlay::setTargeted(bool targeted)
{
    if (targeted_ == targeted) return;
    targeted_ = targeted;
    update();
}

void CanvasDropOverlay::reportFrame()
{
    if (!context_) return;
    DockingHitRegistry& registry = context_->engine.dragHitRegistry();
    QWidget* top = window();
    // A hidden pane is withdrawn even when no drag is running, whereas recording a frame below
    // needs one.
    if (!isVisible() || !top) {
        registry.forgetCanvasArea(paneKey_);
        return;
    }
    if (!context_->engine.draggingPanel.get()) return;
    const QPoint origin = mapTo(top, QPoint(0, 0));
    registry.setCanvasArea(paneKey_, {{double(origin.x()), double(origin.y())}, {double(width()), double(height())}});
}

void CanvasDropOverlay::scheduleRefocus()
{
    if (!context_ || !refocusCanvas) return;
    // A second drop within the delay restarts the wait, so the canvas is focused once.
    if (refocus_ && refocusScheduler_) refocusScheduler_->cancel(*refocus_);
    // A task id means something only to the scheduler that issued it, so the two are stored
    // together.
    refocusScheduler_ = &context_->scheduler;
    refocus_ = refocusScheduler_->after(refocusDelay, [this] {
        // Cleared before calling out, so that nothing the callback triggers tries to cancel a task
        // that has already run.
        refocus_.reset();
        if (refocusCanvas) refocusCanvas();
    });
}

void CanvasDropOverlay::paintEvent(QPaintEvent*)
{
    const CanvasDropIndicator shown = indicator();
    if (shown.kind == CanvasDropIndicator::Kind::none) return;
    QPainter painter(this);
    const ThemeColor accent = kitTheme().accent;
    if (shown.kind == CanvasDropIndicator::Kind::band) {
        painter.fillRect(toQRectF(shown.band), kitColor(this, accent, 0.1));
        painter.fillRect(toQRectF(shown.line), kitColor(this, accent));
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(kitColor(this, accent, 0.3));
    pen.setWidthF(2);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double r = CanvasDropIndicator::outlineRadius;
    // The 2-px pen is centred on the path and covers 1 px on either side of it.
    painter.drawRoundedRect(toQRectF(shown.outline), r, r);
}

void CanvasDropOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    reportFrame();
}

void CanvasDropOverlay::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    reportFrame();
}

void CanvasDropOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    reportFrame();
}

void CanvasDropOverlay::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (context_) context_->engine.dragHitRegistry().forgetCanvasArea(paneKey_);
    // Without this, a window released after the pane was hidden would still pull the keyboard back
    // to its canvas.
    floatingTargeted_ = false;
    setTargeted(false);
}

void CanvasDropOverlay::dragEnterEvent(QDragEnterEvent* event)
{
    if (!context_ || !isPanelDrag(event->mimeData()) || !context_->engine.draggingPanel.get()) {
        event->ignore();
        return;
    }
    setTargeted(true);
    event->acceptProposedAction();
}

void CanvasDropOverlay::dragMoveEvent(QDragMoveEvent* event)
{
    if (!context_ || !isPanelDrag(event->mimeData()) || !context_->engine.draggingPanel.get()) {
        event->ignore();
        return;
    }
    position_ = event->position();
    setTargeted(true);
    update();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CanvasDropOverlay::dragLeaveEvent(QDragLeaveEvent* event)
{
    setTargeted(false);
    event->accept();
}

void CanvasDropOverlay::dropEvent(QDropEvent* event)
{
    // Comes before the checks so that a refused drop clears the highlight too.
    setTargeted(false);
    if (!context_ || !isPanelDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    const QPointF at = event->position();
    // Where the pointer is on the desktop: a floated panel opens there.
    const QPointF pointer = mapToGlobal(at);
    DockingLayoutEngine& engine = context_->engine;
    // The drop uses the event's own position, not position_. A false result leaves the event
    // ignored and the keyboard where it was.
    if (!canvasDropPerformed(engine, {at.x(), at.y()}, {double(width()), double(height())},
            {double(pointer.x()), double(pointer.y())})) {
        event->ignore();
        return;
    }
    scheduleRefocus();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

} // namespace ferno
