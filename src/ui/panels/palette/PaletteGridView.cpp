/*
 * Shows the active palette as a scrolling grid of swatches with a header, rows and a toolbar
 * around it, and turns mouse input into calls on PaletteGridModel. Changes in the palette manager,
 * the model or the document lead to refresh(), which ends in relayout(), where the model learns
 * the viewport's width and visible range. The grid then paints the cells in that range and keeps
 * the picture while no drag runs. Cell numbers run one ahead of palette indices: cell n shows
 * colour n - 1, and cell 0 shows none. Menus and popovers open over the cells, and their callbacks
 * guard against the panel being gone.
 */
#include "ui/panels/palette/PaletteGridView.h"

#include "documents/DocumentNotifications.h"
#include "model/PaletteSwatchDrag.h"
#include "settings/AppSettings.h"
#include "ui/canvas/CanvasInputBridge.h"
#include "panels/palette/SwatchMenus.h"
#include "ui/kit/AnchoredPopupHost.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/panels/palette/PaletteGridRows.h"
#include "ui/panels/palette/PaletteToolbar.h"
#include "ui/panels/palette/SwatchPainting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace ferno {

namespace {

QString swatchMimeType()
{
    // The length goes along with the pointer, so no closing null is relied on.
    return QString::fromLatin1(paletteSwatchDrag::mimeType.data(), qsizetype(paletteSwatchDrag::mimeType.size()));
}

// The palette button over the grid: the active palette's name and an up-down
// chevron on a rounded control fill.
class PaletteHeaderButton : public QAbstractButton {
public:
    explicit PaletteHeaderButton(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("paletteHeaderButton"));
        setFont(kitSystemFont(11));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Text, a margin of 8 at each side, a gap of 4 and the 10-wide chevron: a text of 50 asks
        // for 50 + 16 + 4 + 10 = 80. paintEvent() uses the same numbers, so they have to change
        // together.
        return {metrics.horizontalAdvance(text()) + 8 * 2 + 4 + 10, metrics.height() + 4 * 2};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = kitTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-unit inset keeps the 1-wide outline inside the widget: a stroke centred on 0.5
        // covers 0 to 1.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 5, 5);
        painter.fillPath(shape, kitColor(this, theme.controlFill));
        painter.strokePath(shape, QPen(kitColor(this, theme.separator), 1));
        const QRectF chevron(width() - 8 - 10, (height() - 10) / 2.0, 10, 10);
        paintTintedIcon(painter, "chevron.up.chevron.down", chevron, kitColor(this, theme.secondaryText));
        painter.setPen(kitColor(this, theme.primaryText));
        // At a width of 80 the chevron starts at 62 and the label runs from 8 to 58, which is the
        // 50 that sizeHint() asked for. Anything longer is elided.
        const QRectF label(8, 0, chevron.left() - 4 - 8, height());
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(font()).elidedText(text(), Qt::ElideRight, int(label.width())));
    }
};

} // namespace

// The text is set for every payload, and acceptsDrag() tests for it; the swatch format is added
// only when the payload has one. The caller owns the result, and startSwatchDrag() passes it to
// QDrag, which takes it over.
QMimeData* swatchDragMimeData(const SwatchDragPayload& payload)
{
    auto* mime = new QMimeData;
    mime->setText(QString::fromStdString(payload.text));
    if (payload.swatches) mime->setData(swatchMimeType(), QByteArray::fromStdString(*payload.swatches));
    return mime;
}

// ---- The painted cells ------------------------------------------------------------

PaletteSwatchGrid::PaletteSwatchGrid(PaletteGridModel& model, PaletteGridView& view, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , view_(view)
{
    setObjectName(QStringLiteral("paletteSwatchGrid"));
    setAcceptDrops(true);
    // Move events then arrive only while a button is held, which is all that mouseMoveEvent() has
    // a use for.
    setMouseTracking(false);
}

QRectF PaletteSwatchGrid::cellRect(int n) const
{
    const int columns = model_.frame().columns;
    // The pitch is the step from one cell to the next, so the gap is the pitch less the swatch
    // size. With 8 columns, a pitch of 18 and swatches of 16, cell 10 is in column 2 of row 1, at
    // (36, 18).
    const double p = model_.pitch();
    return {(n % columns) * p, (n / columns) * p, model_.swatchSize(), model_.swatchSize()};
}

std::optional<int> PaletteSwatchGrid::cellAt(QPointF point) const
{
    const PaletteGridModel::Frame frame = model_.frame();
    // The last argument bounds the cell numbers. Here a point past the grid's last cell finds
    // nothing, while the drag handlers pass the largest int so that such a point still counts.
    return model_.cellAt(point.x(), point.y(), frame, model_.geometry().totalCells);
}

void PaletteSwatchGrid::paintEvent(QPaintEvent* event)
{
    ++paints_;
    const PaletteGridModel::Frame frame = model_.frame();
    if (!frame.palette) {
        // Gives up the old picture, so the next palette starts with a new one.
        rowCache_ = {};
        return;
    }
    const PaletteGridGeometry g = model_.geometry(frame);
    const SwatchPaintStyle style = SwatchPaintStyle::current(this);
    const double s = model_.swatchSize();
    const double p = g.pitch;
    QPainter painter(this);
    std::vector<PaletteGridCell> cells;
    // A negative difference would turn into a huge unsigned size, hence the floor of 0.
    cells.reserve(std::size_t(std::max(0, g.endCell - g.firstCell)));

    // While a drag runs the cells change look from move to move: draw the
    // ones under the exposed area straight, as they are.
    if (model_.isDragging() || model_.dragSourceIndex() || model_.selectionDragTarget() || model_.dragTargetIndex()) {
        // The dimmed source, the index labels and the insertion bars come from the model's drag
        // state, which the comparison further down does not ask about. The cache is therefore
        // dropped here and rebuilt by the first paint after the drag.
        rowCache_ = {};
        // Widened by 3 because marks reach out of their cells: a cell just outside the exposed
        // area can still draw into it.
        const QRectF dirty = QRectF(event->rect()).adjusted(-3, -3, 3, 3);
        for (int n = g.firstCell; n < g.endCell; ++n)
            if (QRectF((n % g.columns) * p, (n / g.columns) * p, s, s).intersects(dirty))
                cells.push_back(model_.cell(frame, n));
        paintCells(painter, frame, g, cells, style);
        return;
    }

    for (int n = g.firstCell; n < g.endCell; ++n) cells.push_back(model_.cell(frame, n));
    const qreal ratio = devicePixelRatioF();
    RowCache& cache = rowCache_;
    // The picture is reused only while the cells, style, sizes, width and pixel ratio are all the
    // same. Anything else that comes to affect the drawing has to join this comparison, or the
    // grid will show an old picture.
    if (cache.image.isNull() || cache.cells != cells || !(cache.style == style) || cache.swatchSize != s
        || cache.pitch != p || cache.width != width() || cache.pixelRatio != ratio) {
        // The marks reach a few points out of their cells.
        constexpr double reach = 4;
        // The image covers the rows in range, not the whole grid. With a pitch of 18, first row 5
        // and last row 9, top is 86 and bottom 184, so the image is 98 high, or 196 pixels at a
        // ratio of 2.
        const double top = std::floor(g.firstRow * p - reach);
        const double bottom = std::ceil((g.lastRow + 1) * p + reach);
        // A height of at least 1 keeps the image from being null.
        const QSize size(int(std::ceil(width() * ratio)), int(std::ceil(std::max(1.0, bottom - top) * ratio)));
        if (cache.image.size() != size) cache.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        // Set before painting starts, so the painter below works in widget units and not in device
        // pixels.
        cache.image.setDevicePixelRatio(ratio);
        // An image of the same size is kept and still holds the last picture.
        cache.image.fill(Qt::transparent);
        {
            // The block ends this painter before the image is drawn on the widget. Moving by -top
            // lets paintCells() use the grid's coordinates here just as it does on the widget
            // itself.
            QPainter into(&cache.image);
            into.translate(0, -top);
            paintCells(into, frame, g, cells, style);
        }
        cache.origin = QPointF(0, top);
        // The list is moved out here, so it must not be read after this.
        cache.cells = std::move(cells);
        cache.style = style;
        cache.swatchSize = s;
        cache.pitch = p;
        cache.width = width();
        cache.pixelRatio = ratio;
    }
    // The image may cover more than the area asked for; the clip limits the copy to that.
    painter.setClipRect(event->rect());
    painter.drawImage(cache.origin, cache.image);
}

// Draws the given cells in the grid's own coordinates, into the cached image or straight on the
// widget during a drag. The list may hold just some of the cells in range, so places are worked
// out from the cell numbers and not from positions in the list.
void PaletteSwatchGrid::paintCells(QPainter& painter, const PaletteGridModel::Frame& frame, const PaletteGridGeometry& g,
    const std::vector<PaletteGridCell>& cells, const SwatchPaintStyle& style)
{
    const int count = frame.count();
    const double s = model_.swatchSize();
    const double p = g.pitch;
    const auto rectOf = [&](int n) { return QRectF((n % g.columns) * p, (n / g.columns) * p, s, s); };
    const auto& source = model_.dragSourceIndex();
    const bool dragging = model_.isDragging();
    // Fills first, then the marks, which reach over the neighbours.
    for (const PaletteGridCell& cell : cells) {
        const QRectF r = rectOf(cell.cell);
        if (cell.kind == PaletteGridCell::Kind::add) {
            paintAddCell(painter, r, style);
            continue;
        }
        // The first test matters: two empty optionals compare equal, so without it a cell that has
        // no palette index would be dimmed whenever no drag runs.
        painter.setOpacity(cell.paletteIndex && source == cell.paletteIndex ? 0.35 : 1);
        paintSwatchFill(painter, r, cell, style);
    }
    for (const PaletteGridCell& cell : cells) {
        if (cell.kind == PaletteGridCell::Kind::add) continue;
        const QRectF r = rectOf(cell.cell);
        painter.setOpacity(cell.paletteIndex && source == cell.paletteIndex ? 0.35 : 1);
        paintSwatchMarks(painter, r, cell, style);
        // Back to full strength before the label, so the index stays readable on the dimmed source
        // too.
        painter.setOpacity(1);
        if (dragging && cell.paletteIndex) paintSwatchIndexLabel(painter, r, *cell.paletteIndex);
    }
    painter.setOpacity(1);
    // A block dragged past the end: ghost cells up to its start, and the bar
    // before the cell it would start at.
    if (const auto& t = model_.selectionDragTarget()) {
        // With 10 colours and a target of 13, ghosts for indices 10, 11 and 12 fill cells 11 to 13
        // and the bar stands before cell 14. A target within the palette draws the bar alone.
        for (int j = count; j < *t; ++j) paintGhostCell(painter, rectOf(j + 1), j, style);
        const int at = *t + 1;
        painter.fillRect(QRectF((at % g.columns) * p - 1, (at / g.columns) * p, 2, s), style.accent);
    }
    // The cell a reorder drag is over shows a bar at its leading edge.
    if (const auto& target = model_.dragTargetIndex(); target && source) {
        const QRectF r = rectOf(*target + 1);
        // The bar is 2 wide and centred on the cell's left edge, so half of it lies in the gap
        // before the cell.
        painter.fillRect(QRectF(r.left() - 1, r.top(), 2, s), style.accent);
    }
}

bool PaletteSwatchGrid::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const auto n = cellAt(help->pos());
    if (!n) {
        // Between cells the old tip goes away. True is returned all the same, so that QWidget's
        // own tooltip handling does not run.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const PaletteGridModel::Frame frame = model_.frame();
    const PaletteGridCell cell = model_.cell(frame, *n);
    QString text;
    switch (cell.kind) {
    case PaletteGridCell::Kind::erase: text = QString::fromLatin1(PaletteGridModel::eraseTooltip); break;
    case PaletteGridCell::Kind::add:
        text = QString::fromLatin1(frame.palette && PaletteGridModel::isForkOnEdit(*frame.palette)
                ? PaletteGridModel::addForksTooltip
                : PaletteGridModel::addTooltip);
        break;
    case PaletteGridCell::Kind::swatch:
        text = cell.isEmptySlot()
            ? QString::fromLatin1(PaletteGridModel::emptySlotTooltip)
            : QString::fromStdString(
                  swatchTooltip(cell.color, cell.paletteIndex, cell.colorName, cell.showsIndexInTooltip));
        break;
    }
    // The rectangle ties the tip to its cell: Qt hides it once the pointer leaves that area, and
    // the next cell can show its own.
    QToolTip::showText(help->globalPos(), text, this, cellRect(*n).toRect());
    return true;
}

// Runs on the press, whereas a left click waits for the release, since a left press may still
// become a drag.
void PaletteSwatchGrid::rightPress(int n, QMouseEvent* event)
{
    const PaletteGridModel::Frame frame = model_.frame();
    const PaletteGridCell cell = model_.cell(frame, n);
    const ModifierFlags modifiers = modifierFlagsFromQt(event->modifiers());
    switch (cell.kind) {
    case PaletteGridCell::Kind::erase: model_.rightClickErase(); break;
    case PaletteGridCell::Kind::add: break;
    // Both branches below read paletteIndex, so a cell of this kind must have one.
    case PaletteGridCell::Kind::swatch:
        // A bare right click picks the background colour; with Ctrl or
        // Meta held, and on an empty slot, the cell's menu opens.
        if (!cell.isEmptySlot() && !modifiers.hasCommand() && !modifiers.hasControl())
            model_.rightClickSwatch(*cell.paletteIndex);
        else
            view_.showCellMenu(*cell.paletteIndex, event->globalPosition().toPoint());
        break;
    }
}

void PaletteSwatchGrid::mousePressEvent(QMouseEvent* event)
{
    const auto n = cellAt(event->position());
    if (!n) return;
    if (event->button() == Qt::RightButton) {
        rightPress(*n, event);
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // A left press only notes where it began and with which modifiers; the move and release
    // handlers decide what it becomes. A set pressCell_ means that a press is still open.
    pressCell_ = n;
    pressPoint_ = event->position();
    pressModifiers_ = modifierFlagsFromQt(event->modifiers());
    blockDragging_ = false;
    const int count = model_.frame().count();
    // Cells 1 to count are the colours, so the model is asked with a valid index. The answer is
    // fixed at the press and holds for the whole gesture.
    pressMayBlockDrag_ = *n >= 1 && *n <= count && model_.startsSelectionDrag(*n - 1, pressModifiers_);
}

void PaletteSwatchGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressCell_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPointF delta = event->position() - pressPoint_;
    const double distance = std::hypot(delta.x(), delta.y());
    if (pressMayBlockDrag_) {
        // The threshold counts until the block drag has begun. After that a move back towards the
        // starting point still updates the target.
        if (!blockDragging_ && distance < PaletteGridModel::selectionDragThreshold) return;
        blockDragging_ = true;
        model_.updateSelectionDrag(event->position().x(), event->position().y(), model_.frame().columns);
        // A press that may drag the block does not go on to the system drag below.
        return;
    }
    const int count = model_.frame().count();
    // Cell 0 and the cells past the last colour have nothing to drag.
    if (distance < QApplication::startDragDistance() || *pressCell_ < 1 || *pressCell_ > count) return;
    const int index = *pressCell_ - 1;
    // Cleared before the drag starts its own event loop, so no later move or release can take this
    // press for a second drag or a click.
    pressCell_.reset();
    startSwatchDrag(index);
}

void PaletteSwatchGrid::startSwatchDrag(int index)
{
    // Starts the model's reorder state, which the drop handlers work with; endReorderDrag() below
    // is its counterpart.
    const SwatchDragPayload payload = model_.beginReorderDrag(index);
    auto* drag = new QDrag(this);
    drag->setMimeData(swatchDragMimeData(payload));
    const std::vector<PixelColor>& colors = payload.ghostColors;
    if (!colors.empty()) {
        const QPixmap ghost = swatchArrayGhost(colors, model_.swatchSize(), devicePixelRatioF());
        drag->setPixmap(ghost);
        // A pixmap's size is in device pixels and the hot spot in logical ones: a ghost 96 pixels
        // wide at a ratio of 2 is 48 wide, so the pointer holds it at 24, its middle.
        drag->setHotSpot(QPoint(int(ghost.width() / ghost.devicePixelRatio() / 2), int(ghost.height() / ghost.devicePixelRatio() / 2)));
    }
    systemDragging_ = true;
    update();
    // exec() returns when the drag is over. This grid's own enter, move and drop handlers run
    // inside the call, so the model's drag state must stay as it is until then.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    systemDragging_ = false;
    // However the drag ended, no later drop may move this source.
    model_.endReorderDrag();
    update();
}

void PaletteSwatchGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !pressCell_) return;
    const int n = *pressCell_;
    // The press is closed before the model is called, whichever way the release goes on.
    pressCell_.reset();
    if (blockDragging_) {
        blockDragging_ = false;
        model_.endSelectionDrag();
        // A release that ends a block drag is not a click as well.
        return;
    }
    // The click goes to the cell that was pressed, with the modifiers held at the press. Where the
    // pointer is at the release, or a key let go a moment earlier, makes no difference.
    const PaletteGridModel::Frame frame = model_.frame();
    const PaletteGridCell cell = model_.cell(frame, n);
    switch (cell.kind) {
    case PaletteGridCell::Kind::erase: model_.clickErase(); break;
    case PaletteGridCell::Kind::add: model_.clickAdd(); break;
    case PaletteGridCell::Kind::swatch:
        // An empty slot takes no click; it is a place to drop on.
        if (!cell.isEmptySlot()) model_.leftClickSwatch(frame, *cell.paletteIndex, pressModifiers_);
        break;
    }
}

bool PaletteSwatchGrid::acceptsDrag(const QDropEvent& event) const
{
    // Reorders come from this grid only: a drag from elsewhere (another
    // window's grid, another program's text) is no source here.
    return event.source() == this && event.mimeData() && event.mimeData()->hasText();
}

void PaletteSwatchGrid::dragEnterEvent(QDragEnterEvent* event)
{
    if (!acceptsDrag(*event)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The first position is treated like a move, so the target shows at once; over cell 0 this
    // takes back the acceptance just given.
    dragMoveEvent(event);
}

void PaletteSwatchGrid::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDrag(*event)) {
        event->ignore();
        return;
    }
    // Cells past the grid's last one count too: they mean the end.
    const auto cell = model_.cellAt(
        event->position().x(), event->position().y(), model_.frame(), std::numeric_limits<int>::max());
    const int count = model_.frame().count();
    if (!cell || *cell == 0) {
        model_.setDragTarget(std::nullopt);
        // The empty rectangle makes Qt keep sending moves, so the answer is worked out again at
        // the next one.
        event->ignore(QRect());
        update();
        return;
    }
    // Anywhere past the last swatch means the end, as the add cell does.
    const int n = std::min(*cell, count + 1);
    // With 10 colours a pointer over cell 25 is brought back to cell 11, which gives the target
    // 10, the place after the last colour.
    model_.setDragTarget(n - 1);
    event->setDropAction(Qt::MoveAction);
    // The answer holds for this cell, so Qt may leave out further moves within it.
    event->accept(cellRect(n).toRect());
    update();
}

void PaletteSwatchGrid::dragLeaveEvent(QDragLeaveEvent*)
{
    // Otherwise the bar would stay behind at the last cell the drag passed.
    model_.setDragTarget(std::nullopt);
    update();
}

void PaletteSwatchGrid::dropEvent(QDropEvent* event)
{
    if (!acceptsDrag(*event)) {
        event->ignore();
        return;
    }
    const PaletteGridModel::Frame frame = model_.frame();
    const auto n = model_.cellAt(event->position().x(), event->position().y(), frame, std::numeric_limits<int>::max());
    const int count = frame.count();
    // The cell is worked out again from the drop position. On a colour the model gets its index;
    // past the last colour the drop goes to the add cell if the frame has one; anywhere else only
    // the target is cleared.
    bool taken = false;
    if (n && *n >= 1 && *n <= count)
        taken = model_.dropOnSwatch(*n - 1);
    else if (n && *n > count && frame.hasAddCell())
        taken = model_.dropOnAddCell();
    else
        model_.setDragTarget(std::nullopt);
    if (taken) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    update();
}

// ---- The panel --------------------------------------------------------------------------

PaletteGridView::PaletteGridView(std::unique_ptr<PaletteGridModel> model, Services services, QWidget* parent)
    : QWidget(parent)
    , model_(std::move(model))
    , services_(std::move(services))
{
    setObjectName(QStringLiteral("paletteGridView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* padded = new QWidget(this);
    column_ = new QVBoxLayout(padded);
    column_->setContentsMargins(8, 4, 8, 4);
    column_->setSpacing(6);
    outer->addWidget(padded, 1);

    header_ = new PaletteHeaderButton(padded);
    connect(header_, &QAbstractButton::clicked, this, [this] { openBrowser(); });
    column_->addWidget(header_);

    scroll_ = new QScrollArea(padded);
    scroll_->setObjectName(QStringLiteral("paletteGridScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setContentsMargins(0, 1, 0, 0);
    // The grid has no parent yet; setWidget() below makes the scroll area its owner.
    grid_ = new PaletteSwatchGrid(*model_, *this);
    scroll_->setWidget(grid_);
    // The viewport can change size while this widget does not, for instance when the scroll bar
    // appears.
    scroll_->viewport()->installEventFilter(this);
    // The model gives out cells for the visible range, so scrolling has to tell it the new one,
    // not just repaint.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { relayout(); });
    column_->addWidget(scroll_, 1);

    // Without a scheduler there are no menus, popovers or rows, and the methods that use them test
    // for null.
    if (services_.scheduler) {
        menus_ = new DropdownPresenter(*services_.scheduler, this);
        popovers_ = new AnchoredPopupHost(*services_.scheduler, this);
        rows_ = new PaletteGridRows(*model_, *services_.scheduler, padded);
        column_->addWidget(rows_);
    }
    // The divider spans the panel's padding; the toolbar stands under it.
    outer->addWidget(kitSeparatorLine(this));
    toolbar_ = new PaletteToolbar(*model_, this);
    outer->addWidget(toolbar_);

    if (services_.settings) {
        model_->setSwatchSize(double(services_.settings->paletteSwatchSize()));
        connections_.emplace_back(services_.settings->changed,
            services_.settings->changed.connect([this](AppSettings::Property p) {
                // Other settings do not concern the grid. A new swatch size changes the geometry
                // alone, so relayout() will do.
                if (p != AppSettings::Property::paletteSwatchSize) return;
                model_->setSwatchSize(double(services_.settings->paletteSwatchSize()));
                relayout();
            }));
    }
    if (services_.notifications)
        connections_.push_back(services_.notifications->observe(std::string(documentMutatedNotification),
            [this](const Notification& n) { documentChanged(n); }));
    PaletteManager& m = model_->manager();
    // Each watched signal leads to the same scheduled refresh. The handlers capture this, which is
    // why the destructor drops the connections before anything else.
    const auto watch = [this](Signal<>& signal) {
        connections_.emplace_back(signal, signal.connect([this] { scheduleRefresh(); }));
    };
    watch(m.palettes.changed);
    watch(m.activePaletteIndex.changed);
    watch(m.selectedColorIndex.changed);
    watch(m.selectedIndices.changed);
    watch(m.highlightedSwatchIndex.changed);
    watch(m.documentPalette.changed);
    watch(m.activeSortOrder.changed);
    watch(model_->dragStateChanged);
    for (Signal<>* signal : services_.colorSignals)
        if (signal) watch(*signal);
    // Called directly rather than scheduled, so the panel is filled when the constructor returns.
    refresh();
}

PaletteGridView::~PaletteGridView()
{
    connections_.clear();
    // The grid reads the model; it goes first.
    delete grid_;
    if (menus_) menus_->dismiss();
}

void PaletteGridView::documentChanged(const Notification& notification)
{
    // Only this document's changes, and none while the animation plays.
    if (!concernsDocument(notification, services_.documentID)) return;
    if (services_.isPlaying && services_.isPlaying()) return;
    // Counts the refreshes that a document change caused; those set off by signals do not pass
    // here.
    ++refreshes_;
    refresh();
}

void PaletteGridView::scheduleRefresh()
{
    // Several observable changes of one operation make one refresh.
    if (!services_.scheduler) {
        refresh();
        return;
    }
    // One task at a time is enough: refresh() reads the state when it runs, so it takes in the
    // changes made while it was waiting.
    if (refreshPending_) return;
    refreshPending_ = true;
    // The task may run after the panel is gone. alive_ goes with the panel, so the weak pointer
    // then gives nothing and this is not touched.
    services_.scheduler->post([this, alive = std::weak_ptr<bool>(alive_)] {
        if (!alive.lock()) return;
        // Cleared before refresh(), so a change signalled during it can post another.
        refreshPending_ = false;
        refresh();
    });
}

void PaletteGridView::refresh()
{
    const PaletteGridModel::Frame frame = model_->frame();
    const auto& palette = frame.palette;
    header_->setText(palette ? QString::fromStdString(palette->name) : QStringLiteral("None"));
    scroll_->setVisible(palette.has_value());
    // A swatch's popover state lasts while its palette stays.
    const std::optional<Uuid> id = palette ? std::optional(palette->id) : std::nullopt;
    // The states are kept by index alone, so under another palette they would belong to the wrong
    // colours. An edit that forks the palette updates statesPaletteID_ itself and so passes this
    // test.
    if (id != statesPaletteID_) {
        statesPaletteID_ = id;
        // Cleared before the popovers close: the edit's close handler then finds no start colour
        // and records nothing, where it would otherwise record a step with another palette active.
        swatchStates_.clear();
        for (const char* popover : {"swatch.edit", "swatch.rename", "swatch.bulkInsert"}) closePopover(popover);
    }
    if (rows_) rows_->refresh(frame);
    toolbar_->refresh();
    // Also asks the grid to repaint, which is needed even when its size stays the same.
    relayout();
}

void PaletteGridView::relayout()
{
    QWidget* viewport = scroll_->viewport();
    const double width = viewport->width();
    const double top = scroll_->verticalScrollBar()->value();
    // The width and the visible range go in first, so that the geometry read next is the one for
    // the present viewport.
    model_->setContainerWidth(width);
    model_->setVisibleRange(top, top + viewport->height());
    const PaletteGridGeometry g = model_->geometry();
    // The height is rounded up with 2 to spare, so a content height of 90.5 gives 93. The width is
    // held at 1 or more.
    const QSize size(std::max(1, int(width)), int(std::ceil(g.contentHeight())) + 2);
    // A new height can bring or remove the scroll bar, which resizes the viewport and leads back
    // here. Setting the size only when it differs lets that come to rest.
    if (grid_->size() != size) grid_->setFixedSize(size);
    grid_->update();
}

void PaletteGridView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

bool PaletteGridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) relayout();
    return QWidget::eventFilter(watched, event);
}

void PaletteGridView::openBrowser()
{
    if (browser_ && popovers_) {
        // The browser keeps the callback and may call it after this panel is gone; the QPointer is
        // null by then.
        QPointer<PaletteGridView> self(this);
        if (QWidget* browser = browser_([self] {
                if (self) self->closePopover(browserPopoverID);
            })) {
            popovers_->showPopup(browserPopoverID, header_, browser, {}, browserWidth, browserHeight);
            // Its search field takes typing.
            popovers_->takeKeyboard(browserPopoverID);
            return;
        }
    }
    // Reached when there is no browser to make, no popover host, or when the call gave no widget.
    QToolTip::showText(header_->mapToGlobal(QPoint(0, header_->height())), QStringLiteral("Not available yet"), header_);
}

void PaletteGridView::showCellMenu(int index, QPoint globalPointer)
{
    if (!menus_) return;
    const PaletteGridModel::Frame frame = model_->frame();
    if (index < 0 || index >= frame.count()) return;
    // Palette index to cell number, hence the + 1.
    const PaletteGridCell cell = model_->cell(frame, index + 1);
    SwatchCallbacks callbacks = model_->callbacks(frame, index);
    // Without a colour picker there is nothing to edit with.
    if (!pickerFactory_) callbacks.onEditColor = nullptr;
    SwatchMenuActions actions;
    // Copied out, because the menu's action runs after this function has returned and the cell is
    // gone.
    const PixelColor color = cell.color;
    actions.copyHex = [color] {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(QString::fromStdString(swatchHex(color)));
    };
    QPointer<PaletteGridView> self(this);
    actions.beginRename = [self, index] {
        if (self) self->openRenamePopover(index);
    };
    actions.beginEdit = [self, index] {
        if (self) self->openEditPopover(index);
    };
    actions.showBulkInsert = [self, index] {
        if (self) self->openBulkInsertPopover(index);
    };
    const std::vector<StyledMenuRow> rows
        = cell.isEmptySlot() ? emptySlotMenuRows(cell, callbacks, actions) : swatchMenuRows(cell, callbacks, actions);
    // An empty list opens no menu, and this is settled before a frame is allocated.
    if (rows.empty()) return;
    auto* frameWidget = new StyledMenuFrame(menus_->thenDismiss({}));
    addStyledMenuRows(*frameWidget, rows);
    menus_->showAtPointer(globalPointer, frameWidget, this);
}

PaletteGridView::SwatchState& PaletteGridView::swatchState(int index)
{
    // The first use of an index makes an entry with default values. The callbacks look the entry
    // up again each time and do not hold the reference, as refresh() may have cleared the states
    // in between.
    return swatchStates_[index];
}

QWidget* PaletteGridView::anchorOn(int index)
{
    if (!anchor_) {
        anchor_ = new QWidget(grid_);
        anchor_->setObjectName(QStringLiteral("swatchPopoverAnchor"));
        // The anchor lies over the swatch, so clicks have to pass through it to the grid.
        anchor_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // One anchor serves whichever swatch is asked for and is moved over it here. As a child of the
    // grid it scrolls along with the cells.
    anchor_->setGeometry(grid_->cellRect(index + 1).toRect());
    anchor_->show();
    return anchor_;
}

void PaletteGridView::showPopover(
    const char* id, int index, QWidget* content, std::function<void()> onClose, bool typing)
{
    if (!popovers_) {
        delete content;
        return;
    }
    // The larger of the two in each direction: a hint of 200 by 80 and a minimum of 220 by 60 give
    // 220 by 80.
    const QSize size = content->sizeHint().expandedTo(content->minimumSizeHint());
    popovers_->showPopup(id, anchorOn(index), content, std::move(onClose), size.width(), size.height());
    // The pane shows without activating; a text field in it still takes typing.
    if (typing) popovers_->takeKeyboard(id);
}

QWidget* PaletteGridView::popover(const char* id) const
{
    if (!popovers_) return nullptr;
    QWidget* panel = popovers_->popup(id);
    if (!panel) return nullptr;
    // The host wraps the content in a pane of its own; the content is taken to be the pane's first
    // direct child.
    const auto children = panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return children.isEmpty() ? nullptr : children.front();
}

void PaletteGridView::closePopover(const char* id)
{
    if (popovers_) popovers_->closePopup(id);
}

void PaletteGridView::openEditPopover(int index)
{
    const auto palette = model_->manager().activePalette();
    if (!palette || index < 0 || std::size_t(index) >= palette->colors.size()) return;
    // An edit still open is closed first, so its handler can record that edit before the start
    // colour is overwritten below.
    closePopover("swatch.edit");
    SwatchState& state = swatchState(index);
    state.editStartColor = palette->colors[std::size_t(index)];
    PaletteManager* manager = &model_->manager();
    QPointer<PaletteGridView> self(this);
    SwatchPickerBinding binding;
    binding.color = [manager, index] {
        // Read anew on each call, since the palette can change or shrink while the popover is
        // open. An index past the end gives the all-zero colour.
        const auto p = manager->activePalette();
        return p && std::size_t(index) < p->colors.size() ? p->colors[std::size_t(index)] : PixelColor {0, 0, 0, 0};
    };
    binding.setColor = [manager, index, self](PixelColor c) {
        manager->setSwatchColor(c, index);
        // The first edit of a built-in palette forks its custom copy, which
        // becomes active: the edit (and its popover) carries on there.
        const auto active = manager->activePalette();
        // The refresh for this change is only scheduled at this point. When it runs it finds the
        // same ID, so it neither clears the states nor closes the popover.
        if (self && active) self->statesPaletteID_ = active->id;
    };
    binding.colorMode = [self, index] { return self ? self->swatchState(index).editColorMode : ColorMode::rgba; };
    binding.setColorMode = [self, index](ColorMode mode) {
        if (self) self->swatchState(index).editColorMode = mode;
    };
    auto* content = new SwatchEditPopover(pickerFactory_, std::move(binding));
    // However the popover closes, the edit becomes one step (none when
    // the colour came back to where it started).
    showPopover("swatch.edit", index, content, [self, manager, index] {
        if (!self) return;
        SwatchState& s = self->swatchState(index);
        if (const auto start = s.editStartColor) {
            // Reset before recording, so a second close would find no start colour and add no
            // second step.
            s.editStartColor.reset();
            manager->recordSwatchEdit(index, *start);
        }
    }, true);
}

void PaletteGridView::openRenamePopover(int index)
{
    const PaletteGridModel::Frame frame = model_->frame();
    if (index < 0 || index >= frame.count()) return;
    const PaletteGridCell cell = model_->cell(frame, index + 1);
    const SwatchCallbacks callbacks = model_->callbacks(frame, index);
    QPointer<PaletteGridView> self(this);
    // May be empty, so it is tested when the name is confirmed, which can be long after this
    // function has returned.
    auto onRename = callbacks.onRename;
    // A swatch without a name starts with an empty field.
    auto* content = new SwatchRenamePopover(cell.color, QString::fromStdString(cell.colorName.value_or("")),
        [self, onRename](const QString& text) {
            if (onRename) onRename(text.toStdString());
            // The name is stored first and the popover closed after it, as closing may take down
            // the widget whose handler is running.
            if (self) self->closePopover("swatch.rename");
        },
        [self] {
            if (self) self->closePopover("swatch.rename");
        });
    showPopover("swatch.rename", index, content, {}, true);
    content->field()->setFocus();
    content->field()->selectAll();
}

void PaletteGridView::openBulkInsertPopover(int index)
{
    const PaletteGridModel::Frame frame = model_->frame();
    if (index < 0 || index >= frame.count()) return;
    const SwatchCallbacks callbacks = model_->callbacks(frame, index);
    QPointer<PaletteGridView> self(this);
    // Stays empty when the model offers no bulk insert for this swatch, and is passed to the
    // popover that way.
    std::function<void(int)> insert;
    if (auto bulk = callbacks.onInsertEmptySlotsBulk)
        insert = [self, bulk](int count) {
            bulk(count);
            if (self) self->closePopover("swatch.bulkInsert");
        };
    // The count starts from the swatch's state and is written back as it changes, so opening the
    // popover again on this swatch shows the last count for as long as the palette stays.
    auto* content = new SwatchBulkInsertPopover(swatchState(index).bulkInsertCount,
        [self, index](int count) {
            if (self) self->swatchState(index).bulkInsertCount = count;
        },
        std::move(insert),
        [self] {
            if (self) self->closePopover("swatch.bulkInsert");
        });
    showPopover("swatch.bulkInsert", index, content, {}, true);
}

} // namespace ferno
