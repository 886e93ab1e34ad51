/*
 * Paints a ramp's cells and turns mouse and drop events into callbacks, working on its own copies
 * of the ramp and palette. A left press records a cell; movement past the threshold makes it a
 * drag, which updateDrag tracks and endDrag reports, while a release without a drag can count as a
 * click. displayOrder gives the painter either the stored order or the reordered preview. Since
 * ramp_ is not altered here, a finished gesture becomes visible when the owner builds a new strip.
 */
#include "ui/panels/ramps/RampStripView.h"

#include "panels/ramps/RampsPanelRules.h"
#include "ui/kit/ColorCellRow.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/StyledContextMenu.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferno {

namespace {

using namespace ramps::strip;

// The first cut counts UTF-16 units and spares converting a huge text; the second counts bytes,
// since one unit can become up to three. With a limit of 10, ten euro signs pass the first cut but
// make 30 bytes.
QByteArray droppedText(const QMimeData* mime)
{
    if (!mime || !mime->hasText()) return {};
    // Read no more than the parser looks at.
    return mime->text().left(int(maxDropBytes)).toUtf8().left(int(maxDropBytes));
}

} // namespace

RampStripView::RampStripView(
    ColorRamp ramp, Palette palette, bool isActive, Callbacks callbacks, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , ramp_(std::move(ramp))
    , palette_(std::move(palette))
    , isActive_(isActive)
    , callbacks_(std::move(callbacks))
{
    setObjectName(QStringLiteral("rampStrip"));
    setMouseTracking(true);
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    installStyledContextMenu(this, scheduler, [this](StyledMenuFrame& frame) {
        const QPoint at = mapFromGlobal(QCursor::pos());
        const auto offset = offsetAt(at);
        // In a gap or on the padding no cell is hit and no rows are added.
        if (!offset) return;
        // The colour actions need the palette index, removal the position: in a ramp 4, 7, 4 the
        // last cell gives index 4 but position 2, which tells the two equal colours apart.
        const int index = ramp_.indices[std::size_t(*offset)];
        const int where = *offset;
        addStyledMenuRows(frame,
            cellMenu([this, index] { if (callbacks_.onSetFG) callbacks_.onSetFG(index); },
                [this, index] { if (callbacks_.onSetBG) callbacks_.onSetBG(index); },
                [this, where] { if (callbacks_.onRemoveIndex) callbacks_.onRemoveIndex(where); }, count() > 1));
    });
}

std::vector<int> RampStripView::displayOrder() const
{
    // With the drag outside, the stored order is shown, so the cell about to be removed stays at
    // its own position.
    if (dragFrom_ && dragCurrent_ && !dragOutside_) return moved(ramp_.indices, *dragFrom_, *dragCurrent_);
    return ramp_.indices;
}

QRectF RampStripView::cellRect(int offset) const
{
    // With cells 16 wide and 1 apart, offset 3 starts 51 to the right of the padding.
    return {padding + offset * (cellSize + gap), padding, cellSize, cellSize};
}

QSize RampStripView::sizeHint() const
{
    // An empty ramp keeps the width of one cell, which leaves somewhere to drop colours.
    const int n = std::max(count(), 1);
    return {int(2 * padding + n * cellSize + (n - 1) * gap), int(2 * padding + cellSize)};
}

std::optional<int> RampStripView::offsetAt(QPointF at) const
{
    for (int k = 0; k < count(); ++k)
        if (cellRect(k).contains(at)) return k;
    return std::nullopt;
}

void RampStripView::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.fillPath(frame, kitColor(this, theme.controlFill));
    p.save();
    p.setClipPath(frame);
    const std::vector<int> order = displayOrder();
    const auto n = int(palette_.colors.size());
    for (int k = 0; k < int(order.size()); ++k) {
        const QRectF cell = cellRect(k);
        const int index = order[std::size_t(k)];
        // An index outside the palette is drawn in this dark grey instead of reading past the
        // colours.
        QColor fill(50, 50, 50);
        if (index >= 0 && index < n) {
            const PixelColor& c = palette_.colors[std::size_t(index)];
            fill = QColor(c.r, c.g, c.b);
        }
        p.setOpacity(dragFrom_ == k && dragOutside_ ? 0.3 : 1);
        p.fillRect(cell, fill);
        p.setOpacity(1);
        if (hovered_ == k && !dragFrom_) {
            paintSwatchSelectionOutline(p, cell);
        } else {
            p.setPen(QPen(kitColor(this, theme.separator), 0.5));
            p.setBrush(Qt::NoBrush);
            p.drawRect(cell.adjusted(0.25, 0.25, -0.25, -0.25));
        }
    }
    p.restore();
    // The clip is lifted before the border is stroked; otherwise the outer half of its line would
    // be cut away.
    if (isActive_)
        p.setPen(QPen(kitColor(this, theme.accent, 0.5), 1.5));
    else
        p.setPen(QPen(kitColor(this, theme.separator), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(frame);
}

void RampStripView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // A press in a gap leaves this empty, and then neither a drag nor a click follows.
    pressed_ = offsetAt(event->position());
    pressAt_ = event->position();
    event->accept();
}

void RampStripView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    if (pressed_ && (event->buttons() & Qt::LeftButton)) {
        // Once a drag has begun the threshold no longer counts, so moving back to the start does
        // not end it.
        if (dragFrom_ || QLineF(at, pressAt_).length() >= dragThreshold) updateDrag(at);
        return;
    }
    const auto offset = offsetAt(at);
    if (offset != hovered_) {
        hovered_ = offset;
        update();
    }
}

void RampStripView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const auto pressed = pressed_;
    pressed_.reset();
    if (dragFrom_) {
        // The release point decides the outcome, even if no move event reported it.
        updateDrag(event->position());
        endDrag();
        return;
    }
    if (!pressed || offsetAt(event->position()) != pressed) return;
    const int index = ramp_.indices[std::size_t(*pressed)];
    if (index >= 0 && index < int(palette_.colors.size()) && callbacks_.onClickColor) callbacks_.onClickColor(index);
}

void RampStripView::leaveEvent(QEvent* event)
{
    hovered_.reset();
    update();
    QWidget::leaveEvent(event);
}

void RampStripView::updateDrag(QPointF at)
{
    // Set by the first call and kept until endDrag. mouseReleaseEvent clears pressed_ before
    // calling, but by then dragFrom_ already holds the cell.
    if (!dragFrom_) dragFrom_ = pressed_.value_or(0);
    // From the first cell's corner.
    const double x = at.x() - padding;
    const double y = at.y() - padding;
    if (isInside(x, y, count())) {
        dragOutside_ = false;
        dragCurrent_ = dragTarget(x, count());
    } else {
        dragOutside_ = true;
        dragCurrent_.reset();
    }
    update();
}

void RampStripView::endDrag()
{
    const auto from = dragFrom_;
    const auto to = dragCurrent_;
    const bool outside = dragOutside_;
    dragFrom_.reset();
    dragCurrent_.reset();
    dragOutside_ = false;
    update();
    // The callbacks may rebuild the row this strip lies in.
    if (outside && from) {
        if (callbacks_.onRemoveIndex) callbacks_.onRemoveIndex(*from);
    } else if (from && to && *from != *to && *from >= 0 && *from < count() && *to < count()) {
        // The owner gets the complete new order rather than the two positions; a drop on the
        // starting cell reports nothing.
        if (callbacks_.onReorder) callbacks_.onReorder(moved(ramp_.indices, *from, *to));
    }
}

void RampStripView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasText()) event->acceptProposedAction();
}

void RampStripView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasText()) event->acceptProposedAction();
}

void RampStripView::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    const QByteArray text = droppedText(event->mimeData());
    const int position = dropPosition(event->position().x(), count());
    std::vector<int> indices
        = parseDroppedIndices(std::string_view(text.constData(), std::size_t(text.size())), int(palette_.colors.size()));
    if (indices.empty() || !callbacks_.onInsertAt) return;
    callbacks_.onInsertAt(position, std::move(indices));
}

} // namespace ferno
