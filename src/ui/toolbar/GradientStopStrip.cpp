#include "ui/toolbar/GradientStopStrip.h"

#include "model/PaletteSwatchDrag.h"
#include "tools/ToolManager.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/StyledContextMenu.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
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

GradientStopStrip::GradientStopStrip(ToolManager& tools, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , editor_(tools)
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

GradientStopStrip::~GradientStopStrip()
{
    watches_.clear();
}

QSize GradientStopStrip::sizeHint() const
{
    return row_.size();
}

void GradientStopStrip::paintEvent(QPaintEvent*)
{
    const auto& stops = editor_.stops();
    std::vector<ColorCell> cells(std::size_t(row_.count));
    for (int i = 0; i < row_.count; ++i) {
        ColorCell& cell = cells[std::size_t(i)];
        if (std::size_t(i) < stops.size()) cell.color = stops[std::size_t(i)];
        cell.selected = editor_.selectedIndex() == i;
        cell.opacity = editor_.draggedIndex() == i ? 0.3 : 1.0;
    }
    QPainter painter(this);
    paintColorCells(painter, *this, row_, cells);
}

void GradientStopStrip::mousePressEvent(QMouseEvent* event)
{
    const int cell = row_.cellAt(event->position());
    if (event->button() == Qt::RightButton) {
        if (cell < 0) return;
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
    if ((event->position().toPoint() - pressPosition_).manhattanLength() < QApplication::startDragDistance()) return;
    const int cell = *pressedCell_;
    pressedCell_.reset();
    dragStop(cell);
}

void GradientStopStrip::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressedCell_) return;
    const int cell = *pressedCell_;
    pressedCell_.reset();
    if (row_.cellAt(event->position()) != cell) return;
    editor_.tapCell(cell, event->modifiers() & Qt::AltModifier);
}

QMimeData* GradientStopStrip::stopDragData(int cell)
{
    auto* data = new QMimeData;
    data->setText(QString::number(cell));
    return data;
}

void GradientStopStrip::dragStop(int cell)
{
    if (!editor_.beginStopDrag(cell)) return;
    const PixelColor c = editor_.stops()[std::size_t(cell)];
    QPixmap picture(int(row_.cellSize), int(row_.cellSize));
    picture.fill(QColor(c.r, c.g, c.b, c.a));
    auto* drag = new QDrag(this);
    drag->setMimeData(stopDragData(cell));
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(int(row_.cellSize / 2), int(row_.cellSize / 2)));
    update();
    drag->exec(Qt::MoveAction);
    // A drag dropped outside the strip (or cancelled) keeps its live
    // arrangement as one step; a drop on the strip has already finished it.
    editor_.finishStopDrag();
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
    hoveredCell_ = -1;
    dragMoveEvent(event);
}

void GradientStopStrip::dragMoveEvent(QDragMoveEvent* event)
{
    if (!accepts(event->mimeData())) return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
    const int cell = row_.cellAt(event->position());
    if (cell == hoveredCell_) return;
    hoveredCell_ = cell;
    // Only this strip's own stop drags rearrange live.
    if (cell >= 0 && event->source() == this) editor_.dragEntered(cell, event->modifiers() & Qt::ShiftModifier);
}

void GradientStopStrip::dragLeaveEvent(QDragLeaveEvent*)
{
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
        if (cell >= 0 && std::size_t(bytes.size()) <= paletteSwatchDrag::maxPayloadBytes) {
            if (const auto colors
                = decodePaletteSwatches(std::string_view(bytes.constData(), std::size_t(bytes.size()))))
                editor_.applyDroppedSwatches(*colors, cell);
        }
    }
    editor_.finishStopDrag();
    update();
}

void GradientStopStrip::fillMenu(StyledMenuFrame& frame, int cell)
{
    GradientStopEditor* editor = &editor_;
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
    const bool empty = !editor_.holdsStop(cell);
    using Target = GradientStopEditor::ToolColor;
    item("Duplicate Swatch", "plus.square.on.square", !editor_.canDuplicate(cell), false,
        [editor, cell] { editor->duplicateStop(cell); });
    item("Set Foreground", "paintbrush", empty, false,
        [editor, cell] { editor->copyStopToToolColor(cell, Target::foreground); });
    item("Set Background", "paintbrush.pointed", empty, false,
        [editor, cell] { editor->copyStopToToolColor(cell, Target::background); });
    frame.addRow(new StyledMenuDivider);
    item("Delete Swatch", "trash", !editor_.canRemove(cell), true, [editor, cell] { editor->removeStop(cell); });
}

} // namespace ferno
