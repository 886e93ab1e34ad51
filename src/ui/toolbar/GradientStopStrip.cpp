/*
 * Shows a gradient's stops as a row of cells and turns mouse and drag input into calls on a stop
 * source. The source holds the stops, the selection and the dragged stop; the strip itself
 * remembers just the pressed and the hovered cell, and repaints when the signals it watches fire.
 * A left press is only recorded: releasing on the same cell taps it, while moving far enough
 * starts a drag. A drag runs from beginStopDrag() through dragEntered() for the cells it crosses
 * to finishStopDrag(). Palette swatches dropped from elsewhere enter through the same drop path.
 */
#include "ui/toolbar/GradientStopStrip.h"

#include "model/PaletteSwatchDrag.h"
#include "tools/ToolManager.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/StyledContextMenu.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace ferno {

namespace {

QString swatchMimeType()
{
    return QString::fromLatin1(paletteSwatchDrag::mimeType.data(), qsizetype(paletteSwatchDrag::mimeType.size()));
}

} // namespace

// This strip creates and owns its editor and uses it as the source.
GradientStopStrip::GradientStopStrip(ToolManager& tools, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , ownEditor_(std::make_unique<GradientStopEditor>(tools))
    , source_(ownEditor_.get())
    , menu_(new DropdownPresenter(scheduler, this))
{
    setObjectName(QStringLiteral("gradientStopStrip"));
    setFixedSize(row_.size());
    setAcceptDrops(true);
    auto repaint = [this] { update(); };
    for (Signal<>* changed :
        {&tools.gradientTool.gradientColors.changed, &tools.gradientTool.selectedColorIndex.changed})
        watches_.emplace_back(*changed, changed->connect(repaint));
}

// Here the source is borrowed and has to outlive the strip; no editor of its own is made.
GradientStopStrip::GradientStopStrip(
    GradientStopSource& source, Signal<>& changed, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , source_(&source)
    , menu_(new DropdownPresenter(scheduler, this))
{
    setObjectName(QStringLiteral("gradientStopStrip"));
    // The smaller cells of the effect panel.
    row_.cellSize = 12;
    // Follows the change of cell size, because the row's size is worked out from it.
    setFixedSize(row_.size());
    setAcceptDrops(true);
    watches_.emplace_back(changed, changed.connect([this] { update(); }));
}

bool GradientStopStrip::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // The tooltip is chosen for the cell under the pointer just before the base class shows
        // it.
        const int cell = row_.cellAt(static_cast<QHelpEvent*>(event)->pos());
        const std::string tip = cell >= 0 ? source_->cellTooltip(cell) : std::string();
        setToolTip(QString::fromStdString(tip));
        // With nothing to say, the event is ignored so that Qt can offer it to the parent widget,
        // and the base class is not reached.
        if (tip.empty()) {
            event->ignore();
            return true;
        }
    }
    return QWidget::event(event);
}

GradientStopStrip::~GradientStopStrip()
{
    // Disconnects before the members that the callbacks rely on go away.
    watches_.clear();
}

QSize GradientStopStrip::sizeHint() const
{
    return row_.size();
}

void GradientStopStrip::paintEvent(QPaintEvent*)
{
    const auto& stops = source_->stops();
    // The row has a fixed number of cells; those past the last stop keep no colour and are painted
    // as empty.
    std::vector<ColorCell> cells(std::size_t(row_.count));
    for (int i = 0; i < row_.count; ++i) {
        ColorCell& cell = cells[std::size_t(i)];
        if (std::size_t(i) < stops.size()) cell.color = stops[std::size_t(i)];
        cell.selected = source_->selectedIndex() == i;
        cell.opacity = source_->draggedIndex() == i ? 0.3 : 1.0;
    }
    QPainter painter(this);
    paintColorCells(painter, *this, row_, cells);
}

void GradientStopStrip::mousePressEvent(QMouseEvent* event)
{
    const int cell = row_.cellAt(event->position());
    if (event->button() == Qt::RightButton) {
        if (cell < 0) return;
        // The menu is built for the cell under the pointer, which need not be the selected one.
        auto* frame = new StyledMenuFrame(menu_->thenDismiss({}));
        fillMenu(*frame, cell);
        menu_->showAtPointer(event->globalPosition().toPoint(), frame, this);
        return;
    }
    if (event->button() != Qt::LeftButton || cell < 0) return;
    pressedCell_ = cell;
    pressPosition_ = event->position().toPoint();
}

void GradientStopStrip::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressedCell_ || !(event->buttons() & Qt::LeftButton)) return;
    // Small movements still count as a click. With a start distance of 10, moving 6 across and 5
    // down adds up to 11 and begins a drag.
    if ((event->position().toPoint() - pressPosition_).manhattanLength() < QApplication::startDragDistance()) return;
    const int cell = *pressedCell_;
    // Cleared before the drag starts, so that no later release is taken for a tap on this cell.
    pressedCell_.reset();
    dragStop(cell);
}

void GradientStopStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressedCell_) return;
    const int cell = *pressedCell_;
    pressedCell_.reset();
    // Letting go over another cell, or outside the cells, cancels the tap.
    if (row_.cellAt(event->position()) != cell) return;
    source_->tapCell(cell, event->modifiers() & Qt::AltModifier);
}

QMimeData* GradientStopStrip::stopDragData(int cell)
{
    auto* data = new QMimeData;
    // Carrying text is what makes accepts() take the strip's own drags. The number isn't read back
    // on a drop, as the source already knows which stop is moving.
    data->setText(QString::number(cell));
    return data;
}

void GradientStopStrip::dragStop(int cell)
{
    // The source can refuse a cell, and then no drag begins.
    if (!source_->beginStopDrag(cell)) return;
    // Copied before exec(), during which the stops may be rearranged.
    const PixelColor c = source_->stops()[std::size_t(cell)];
    QPixmap picture(int(row_.cellSize), int(row_.cellSize));
    picture.fill(QColor(c.r, c.g, c.b, c.a));
    auto* drag = new QDrag(this);
    drag->setMimeData(stopDragData(cell));
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(int(row_.cellSize / 2), int(row_.cellSize / 2)));
    // Repaints so that the cell the source reports as dragged appears faded.
    update();
    // Blocks until the drop or cancellation while the drag handlers below keep running. After a
    // drop on the strip, takeDrop() has already called finishStopDrag(), so the call below is the
    // second one and the source must tolerate it.
    drag->exec(Qt::MoveAction);
    // A drag dropped outside the strip (or cancelled) keeps its live
    // arrangement as one step; a drop on the strip has already finished it.
    source_->finishStopDrag();
    hoveredCell_ = -1;
    update();
}

bool GradientStopStrip::accepts(const QMimeData* data) const
{
    return data && (data->hasFormat(swatchMimeType()) || data->hasText());
}

void GradientStopStrip::dragEnterEvent(QDragEnterEvent* event)
{
    if (!accepts(event->mimeData())) return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // Forgets the earlier cell so that the move handler treats the first one as newly entered.
    hoveredCell_ = -1;
    dragMoveEvent(event);
}

void GradientStopStrip::dragMoveEvent(QDragMoveEvent* event)
{
    if (!accepts(event->mimeData())) return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
    const int cell = row_.cellAt(event->position());
    // The source hears of a cell once on entering it, not for every movement within it.
    if (cell == hoveredCell_) return;
    hoveredCell_ = cell;
    // Only this strip's own stop drags rearrange live.
    if (cell >= 0 && event->source() == this) source_->dragEntered(cell, event->modifiers() & Qt::ShiftModifier);
}

void GradientStopStrip::dragLeaveEvent(QDragLeaveEvent*)
{
    // Coming back to the same cell then counts as entering it again.
    hoveredCell_ = -1;
}

void GradientStopStrip::dropEvent(QDropEvent* event)
{
    if (!accepts(event->mimeData())) return;
    takeDrop(*event->mimeData(), event->position());
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void GradientStopStrip::takeDrop(const QMimeData& data, QPointF position)
{
    hoveredCell_ = -1;
    const QString type = swatchMimeType();
    if (data.hasFormat(type)) {
        const QByteArray bytes = data.data(type);
        const int cell = row_.cellAt(position);
        // Swatches dropped beside the cells or larger than the payload limit are passed over
        // before decoding, and data that fails to decode applies nothing.
        if (cell >= 0 && std::size_t(bytes.size()) <= paletteSwatchDrag::maxPayloadBytes) {
            if (const auto colors
                = decodePaletteSwatches(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
                source_->applyDroppedSwatches(*colors, cell);
        }
    }
    // Runs for every accepted drop, with or without swatches, so a stop drag that ends here is
    // completed.
    source_->finishStopDrag();
    update();
}

void GradientStopStrip::fillMenu(StyledMenuFrame& frame, int cell)
{
    // The actions run after this function has returned, so they hold the source pointer and the
    // cell number by value.
    GradientStopSource* editor = source_;
    const auto item
        = [&](const char* title, const char* icon, bool disabled, bool destructive, std::function<void()> action) {
              StyledMenuItem::Options options;
              options.icon = QString::fromLatin1(icon);
              options.iconSize = 11;
              options.isDestructive = destructive;
              options.disabled = disabled;
              auto* row = new StyledMenuItem(QString::fromLatin1(title), std::move(action), options);
              row->setObjectName(QString::fromLatin1(title));
              frame.addRow(row);
          };
    // A cell without a stop keeps its menu items, but those that need its colour are disabled.
    const bool empty = !source_->holdsStop(cell);
    item("Duplicate Swatch", "plus.square.on.square", !source_->canDuplicate(cell), false,
        [editor, cell] { editor->duplicateStop(cell); });
    item("Set Foreground", "paintbrush", empty, false,
        [editor, cell] { editor->copyStopToToolColor(cell, false); });
    item("Set Background", "paintbrush.pointed", empty, false,
        [editor, cell] { editor->copyStopToToolColor(cell, true); });
    frame.addRow(new StyledMenuDivider);
    item("Delete Swatch", "trash", !source_->canRemove(cell), true, [editor, cell] { editor->removeStop(cell); });
}

} // namespace ferno
