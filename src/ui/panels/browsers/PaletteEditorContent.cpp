/*
 * Shows the colours of one palette as a grid of cells, with a name field above and buttons for
 * sorting and reversing below. Mouse and drag events in the grid are turned into cell indices and
 * handed to the shared PaletteEditor, which holds the drag state and makes the changes. The
 * content widget listens to the manager's palettes signal and answers with refresh(), which
 * recounts the colours, resizes the grid and then fits the scroll area to it. The grid's cell
 * count is a cached number, so refresh() has to run after a change in size before cells are
 * painted or hit.
 */
#include "ui/panels/browsers/PaletteEditorContent.h"

#include "libraries/PaletteManager.h"
#include "libraries/browse/PaletteBrowser.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/SharedCheckerboardView.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/panels/browsers/PaletteBrowserView.h"

#include <QApplication>
#include <QDrag>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace ferno {

PaletteEditorGrid::PaletteEditorGrid(PaletteEditor& editor, DropdownPresenter& menus, QWidget* parent)
    : QWidget(parent)
    , editor_(editor)
    , menus_(menus)
{
    setObjectName(QStringLiteral("paletteEditorGrid"));
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refresh();
}

// Without a palette the count is 0 and the add cell remains. Rows are rounded up: 25 colours make
// 26 cells, (26 + 9) / 10 = 3 rows, and 3 * 30 - 2 = 88 for the height, since the last row has no
// gap below.
void PaletteEditorGrid::refresh()
{
    const auto palette = editor_.palette();
    colors_ = palette ? int(palette->colors.size()) : 0;
    const int rows = (cellCount() + columns - 1) / columns;
    setFixedHeight(int(std::ceil(rows * (cellHeight + gap) - gap)));
    update();
}

void PaletteEditorGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}

// The gaps are taken off the width first and the rest is split evenly. At a width of 318 a cell is
// (318 - 18) / 10 = 30 wide, so cell 12 lies in column 2 of row 1, at x 64 and y 30.
QRectF PaletteEditorGrid::cellRect(int cell) const
{
    const double w = (width() - gap * (columns - 1)) / columns;
    return {(cell % columns) * (w + gap), (cell / columns) * (cellHeight + gap), w, cellHeight};
}

std::optional<int> PaletteEditorGrid::cellAt(QPointF point) const
{
    // The row comes from y alone, then its ten cells are tested by their real rectangles, so a
    // point in a gap finds nothing. The cell >= 0 test drops points more than a row above the
    // grid, and the upper bound drops the unused places after the add cell.
    for (int row = int(point.y() / (cellHeight + gap)), c = 0; c < columns; ++c) {
        const int cell = row * columns + c;
        if (cell >= 0 && cell < cellCount() && cellRect(cell).contains(point)) return cell;
    }
    return std::nullopt;
}

void PaletteEditorGrid::paintEvent(QPaintEvent* event)
{
    const auto palette = editor_.palette();
    if (!palette) return;
    const AppTheme theme = kitTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Rows outside the dirty rectangle are skipped: with a top of 65 and a bottom of 100, rows 65
    // / 30 = 2 to 100 / 30 = 3 are painted, which are cells 20 to 39 if there are that many.
    const int firstRow = std::max(0, int(event->rect().top() / (cellHeight + gap)));
    const int lastRow = int(event->rect().bottom() / (cellHeight + gap));
    QFont label = kitMonospacedFont();
    label.setPixelSize(7);
    for (int cell = firstRow * columns; cell < std::min(cellCount(), (lastRow + 1) * columns); ++cell) {
        const QRectF box = cellRect(cell);
        QPainterPath shape;
        shape.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        if (isAddCell(cell)) {
            QPen dashed(kitColor(this, theme.secondaryText, 0.5), 1);
            dashed.setDashPattern({3, 2});
            p.strokePath(shape, dashed);
            p.setPen(kitColor(this, theme.secondaryText));
            p.setFont(kitSystemFont(10));
            p.drawText(box, Qt::AlignCenter, QStringLiteral("+"));
            continue;
        }
        const PixelColor c = palette->colors[std::size_t(cell)];
        // The clip rounds the fill's corners. It is undone before the outline is stroked, or the
        // outer half of the line would be cut off.
        p.save();
        p.setClipPath(shape);
        if (c.a == 0) paintCheckerboard(p, box, 4, QColor(255, 255, 255), QColor(204, 204, 204));
        p.fillRect(box, QColor(c.r, c.g, c.b, c.a));
        p.restore();
        const bool target = editor_.dropTargetIndex == cell;
        p.strokePath(shape, QPen(target ? kitColor(this, theme.accent) : kitColor(this, theme.separator), target ? 2 : 0.5));
        p.setFont(label);
        const QString text = QString::fromStdString(PaletteEditor::cellLabel(*palette, cell));
        const QRectF labelBox(box.left() + 1, box.bottom() - 10, box.width() - 2, 9);
        const QString shown = QFontMetricsF(label).elidedText(text, Qt::ElideRight, labelBox.width());
        p.setPen(QColor(0, 0, 0, 200));
        p.drawText(labelBox.translated(0.5, 0.5), Qt::AlignHCenter | Qt::AlignBottom, shown);
        p.setPen(Qt::white);
        p.drawText(labelBox, Qt::AlignHCenter | Qt::AlignBottom, shown);
    }
}

void PaletteEditorGrid::mousePressEvent(QMouseEvent* event)
{
    const auto cell = cellAt(event->position());
    if (event->button() == Qt::RightButton) {
        if (cell && !isAddCell(*cell)) showCellMenu(*cell, event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    pressCell_ = cell;
    pressAt_ = event->position();
}

void PaletteEditorGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressCell_ || isAddCell(*pressCell_) || !(event->buttons() & Qt::LeftButton)) return;
    if ((event->position() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    const int cell = *pressCell_;
    // The press is forgotten before the drag starts, because the drag runs its own event loop and
    // the release that ends it must not count as a click.
    pressCell_.reset();
    startDrag(cell);
}

void PaletteEditorGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const auto pressed = pressCell_;
    pressCell_.reset();
    if (event->button() != Qt::LeftButton || !pressed) return;
    // A click counts if press and release both fall on the add cell; sliding off it cancels.
    if (isAddCell(*pressed) && cellAt(event->position()) == pressed) editor_.addBlank();
}

void PaletteEditorGrid::startDrag(int cell)
{
    editor_.draggedColorIndex = cell;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(browserRowMimeType), QByteArray::number(cell));
    drag->setMimeData(data);
    // exec() blocks in a nested event loop, in which the grid may be destroyed. The guard stops
    // the code from touching the grid or its editor reference afterwards.
    QPointer<PaletteEditorGrid> self(this);
    drag->exec(Qt::MoveAction);
    if (!self) return;
    // Dropped or not, the drag is over: a later outside drop moves nothing.
    editor_.dragEnded();
    update();
}

bool PaletteEditorGrid::acceptsDrag(const QDropEvent& event) const
{
    // The source test limits drags to cells of this same grid, as the index in the editor means
    // nothing for another palette or list.
    return event.source() == this && event.mimeData()->hasFormat(QString::fromLatin1(browserRowMimeType));
}

void PaletteEditorGrid::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsDrag(*event)) return;
    event->acceptProposedAction();
}

void PaletteEditorGrid::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDrag(*event)) return;
    const auto cell = cellAt(event->position());
    if (cell && !isAddCell(*cell)) {
        if (editor_.dropTargetIndex != cell) {
            editor_.dragEntered(*cell);
            update();
        }
    } else if (editor_.dropTargetIndex) {
        editor_.dragLeft(*editor_.dropTargetIndex);
        update();
    }
    // Accepted over gaps and the add cell too, so the drag keeps going across them; dropEvent()
    // refuses a drop there.
    event->acceptProposedAction();
}

void PaletteEditorGrid::dragLeaveEvent(QDragLeaveEvent*)
{
    if (editor_.dropTargetIndex) editor_.dragLeft(*editor_.dropTargetIndex);
    update();
}

void PaletteEditorGrid::dropEvent(QDropEvent* event)
{
    if (!acceptsDrag(*event)) return;
    const auto cell = cellAt(event->position());
    if (cell && !isAddCell(*cell) && editor_.drop(*cell))
        event->acceptProposedAction();
    else
        event->ignore();
    update();
}

void PaletteEditorGrid::showCellMenu(int cell, QPoint globalPointer)
{
    const auto palette = editor_.palette();
    if (!palette || cell < 0 || std::size_t(cell) >= palette->colors.size()) return;
    auto* frame = new StyledMenuFrame(menus_.thenDismiss({}));
    QPointer<PaletteEditorGrid> self(this);
    for (const auto& entry : PaletteEditor::cellMenu(palette->colors[std::size_t(cell)])) {
        StyledMenuItem::Options o;
        o.icon = QString::fromStdString(entry.icon);
        o.iconSize = 11;
        o.isDestructive = entry.destructive;
        frame->addRow(new StyledMenuItem(QString::fromStdString(entry.title), [self, cell] {
            if (self) self->editor_.deleteColor(cell);
        }, o));
    }
    menus_.showAtPointer(globalPointer, frame, this);
}

// ---- The editor ------------------------------------------------------------------

PaletteEditorContent::PaletteEditorContent(PaletteManager& manager, const Uuid& paletteId, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , editor_(manager, paletteId)
    , menus_(new DropdownPresenter(scheduler, this))
    , name_(new QLineEdit(this))
    , scroll_(new QScrollArea(this))
    , count_(kitCaptionLabel(QString(), this))
    , hue_(new QPushButton(QStringLiteral("Hue"), this))
    , lightness_(new QPushButton(QStringLiteral("Lightness"), this))
    , reverse_(new QPushButton(QStringLiteral("Reverse"), this))
{
    setObjectName(QStringLiteral("paletteEditor"));
    setMinimumWidth(300);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel(QStringLiteral("Name:"), this);
    nameLabel->setFont(kitSystemFont(11));
    nameRow->addWidget(nameLabel);
    name_->setPlaceholderText(QStringLiteral("Palette name"));
    name_->setObjectName(QStringLiteral("paletteNameField"));
    nameRow->addWidget(name_, 1);
    column->addLayout(nameRow);
    column->addWidget(kitSeparatorLine(this));

    // Made without a parent: setWidget() below hands the grid to the scroll area, which owns it
    // from then on.
    grid_ = new PaletteEditorGrid(editor_, *menus_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(grid_);
    column->addWidget(scroll_);
    column->addWidget(count_, 0, Qt::AlignHCenter);
    column->addWidget(kitSeparatorLine(this));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    hue_->setToolTip(QStringLiteral("Sort by hue"));
    lightness_->setToolTip(QStringLiteral("Sort by lightness"));
    reverse_->setToolTip(QStringLiteral("Reverse color order"));
    for (QPushButton* b : {hue_, lightness_, reverse_}) {
        // In a dialog, an auto-default button could be pressed by the Return that applies the
        // name.
        b->setAutoDefault(false);
        actions->addWidget(b);
    }
    actions->addStretch(1);
    column->addLayout(actions);

    // The name is filled in here and not in refresh(), so a change to the palettes does not
    // overwrite what is being typed.
    if (const auto palette = editor_.palette()) name_->setText(QString::fromStdString(palette->name));
    connect(name_, &QLineEdit::returnPressed, this, [this] { editor_.rename(name_->text().toStdString()); });
    connect(hue_, &QPushButton::clicked, this, [this] { editor_.sortByHue(); });
    connect(lightness_, &QPushButton::clicked, this, [this] { editor_.sortByLightness(); });
    connect(reverse_, &QPushButton::clicked, this, [this] { editor_.reverse(); });
    watch_ = ScopedConnection(manager.palettes.changed, manager.palettes.changed.connect([this] { refresh(); }));
    refresh();
}

// The subscription is cut first, so no change can call refresh() while the members are being
// destroyed.
PaletteEditorContent::~PaletteEditorContent() { watch_.reset(); }

void PaletteEditorContent::refresh()
{
    const auto palette = editor_.palette();
    scroll_->setVisible(palette.has_value());
    count_->setVisible(palette.has_value());
    if (!palette) return;
    // The grid goes first, as its new height is read next: a grid of 88 gives an area of 90, while
    // one of 598 is held to 400 and scrolls.
    grid_->refresh();
    scroll_->setFixedHeight(std::min(400, grid_->height() + 2));
    count_->setText(QString::fromStdString(colorCountText(palette->colors.size())));
}

} // namespace ferno
