/*
 * Lets the user pick from a limited set of colours: palette zones in a square, palette bands in a
 * strip, grey steps in columns, or a grid of swatches. In the first three, dragTo turns a point
 * into a value and writes it through a callback, and paintEvent works out the picture again from
 * the callbacks and the palette. Drag and paint use the same zone, band and step helpers, so what
 * is hit agrees with what is drawn. The square alone keeps a cursor of its own, which has to be
 * brought up to date before it is used. The swatch grid instead keeps a copy of the active palette
 * and reloads it when the manager signals a change.
 */
#include "ui/panels/color/IndexedPickerViews.h"

#include "kit/Checkerboard.h"
#include "libraries/PaletteManager.h"
#include "settings/AppSettings.h"
#include "ui/kit/ColorCellRow.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/SharedCheckerboardView.h"
#include "ui/panels/color/ColorSquare2D.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

// Alpha is dropped on purpose of the picture: zones and bands are drawn solid even for a
// translucent palette entry.
QColor opaque(PixelColor c)
{
    return QColor(c.r, c.g, c.b);
}

} // namespace

IndexedColorSquare2D::IndexedColorSquare2D(
    ChannelBinding binding, std::function<PixelColor()> selectedColor, ColorPickerMode mode, QWidget* parent)
    : PickerSurface(parent)
    , binding_(std::move(binding))
    , selectedColor_(std::move(selectedColor))
    , mode_(mode)
{
    setMinimumSize(16, 16);
}

// Drawing, dragging and cursor syncing all come through here, so they see the map for the present
// mode, channels and palette. Ask again after changing one of these instead of holding on to the
// reference.
const IndexedZoneMap& IndexedColorSquare2D::zoneMap()
{
    return cache_.map(mode_, binding_.get(), palette_, indexedSquareResolution);
}

void IndexedColorSquare2D::setMode(ColorPickerMode mode)
{
    if (mode == mode_) return;
    mode_ = mode;
    // Forgetting the slice makes the next followSlice count as a first look, which moves the
    // cursor to the selected colour's zone instead of the zone nearest its old place.
    seenSlice_.reset();
    update();
}

void IndexedColorSquare2D::setPalette(std::vector<PixelColor> colors)
{
    // Setting an equal list must leave the cursor alone; without this return, it would jump back
    // to the selected colour.
    if (colors == palette_) return;
    palette_ = std::move(colors);
    syncCursorToSelection(zoneMap(), palette_, selectedColor_(), cursor_);
    // Recording the slice together with the sync keeps the next paint from treating it as a move
    // and snapping the cursor again.
    seenSlice_ = squareSlice(mode_, binding_.get());
    update();
}

void IndexedColorSquare2D::showEvent(QShowEvent* event)
{
    // The selection may have changed while the view was hidden, so every show starts again from
    // the selected colour.
    syncCursorToSelection(zoneMap(), palette_, selectedColor_(), cursor_);
    seenSlice_ = squareSlice(mode_, binding_.get());
    PickerSurface::showEvent(event);
}

void IndexedColorSquare2D::followSlice()
{
    // The binding is polled here at each drag and paint. An unchanged slice does nothing, a
    // missing one syncs to the selection, and a different one, say 0.3 after 0.2, snaps the cursor
    // to the nearest centre.
    const double slice = squareSlice(mode_, binding_.get());
    if (seenSlice_ && *seenSlice_ == slice) return;
    const bool first = !seenSlice_;
    seenSlice_ = slice;
    if (first)
        syncCursorToSelection(zoneMap(), palette_, selectedColor_(), cursor_);
    else
        snapCursorToNearestZone(zoneMap(), cursor_);
}

void IndexedColorSquare2D::dragTo(QPointF point)
{
    // This has to come before pickZone, which works with the cursor and would otherwise be given
    // one left over from another slice.
    followSlice();
    const PickerPoint p = unitPoint(point.x(), point.y(), width(), height());
    // A working copy: the binding is written only when pickZone reports a pick.
    ColorChannels c = binding_.get();
    if (pickZone(zoneMap(), mode_, c, cursor_, p.x, p.y)) binding_.set(c);
    update();
}

void IndexedColorSquare2D::paintEvent(QPaintEvent*)
{
    const double w = width(), h = height();
    if (w <= 0 || h <= 0) return;
    // Painting may therefore move cursor_, but it does not write to the binding. It must run
    // before the cursor is drawn.
    followSlice();
    const IndexedZoneMap& map = zoneMap();
    QPainter painter(this);
    const QRectF area(0, 0, w, h);
    // The cells as one picture scaled without smoothing: the zones keep
    // their hard edges and no seams show.
    QImage cells(map.width, map.height, QImage::Format_ARGB32);
    cells.fill(Qt::transparent);
    for (int j = 0; j < map.height; ++j)
        for (int i = 0; i < map.width; ++i) {
            // Cells are stored row by row: in a map 4 wide, i = 1 and j = 2 give cell 2 * 4 + 1 =
            // 9.
            const int k = map.cells[std::size_t(j) * std::size_t(map.width) + std::size_t(i)];
            // Cells with a negative index, an index past the palette or an empty slot keep the
            // transparent fill.
            if (k < 0 || std::size_t(k) >= palette_.size() || Palette::isEmptySlot(palette_[std::size_t(k)])) continue;
            cells.setPixelColor(i, j, opaque(palette_[std::size_t(k)]));
        }
    paintClippedSurface(painter, this, area, 4, [&](QPainter& p) { p.drawImage(area, cells); });

    painter.setRenderHint(QPainter::Antialiasing);
    const PixelColor selected = selectedColor_();
    // This is the nearest entry, not necessarily an equal one, and there may be none. Its zone
    // gets no dot.
    const auto selectedIndex = nearestPickerPaletteIndex(selected.r, selected.g, selected.b, palette_);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 128));
    for (std::size_t k = 0; k < map.zoneCenters.size(); ++k) {
        // An entry without a centre is skipped. Centres are fractions of the view, so 0.25 in a
        // view 200 wide is drawn at x = 50.
        if (!map.zoneCenters[k] || (selectedIndex && std::size_t(*selectedIndex) == k)) continue;
        painter.drawEllipse(QPointF(map.zoneCenters[k]->first * w, map.zoneCenters[k]->second * h), 2, 2);
    }
    paintPickerCursor(painter, QPointF(cursor_.x * w, cursor_.y * h));
}

IndexedColorSlider1D::IndexedColorSlider1D(ChannelBinding binding, ColorPickerMode mode, QWidget* parent)
    : PickerSurface(parent)
    , binding_(std::move(binding))
    , mode_(mode)
{
    setMinimumSize(8, 16);
}

void IndexedColorSlider1D::setMode(ColorPickerMode mode)
{
    // The strip keeps no cursor: the thumb is worked out from the binding whenever it is needed,
    // so a new mode or palette needs nothing but a repaint.
    mode_ = mode;
    update();
}

void IndexedColorSlider1D::setPalette(std::vector<PixelColor> colors)
{
    palette_ = std::move(colors);
    update();
}

double IndexedColorSlider1D::thumbPosition() const
{
    return bandThumbPosition(indexedBands(palette_, mode_), mode_, binding_.get());
}

void IndexedColorSlider1D::dragTo(QPointF point)
{
    // A view without height would divide by zero, so it counts as the top. Otherwise y = 50 in a
    // height of 200 gives 0.25, and points dragged outside are clamped.
    const double t = height() > 0 ? clampUnit(point.y() / height()) : 0.0;
    ColorChannels c = binding_.get();
    if (pickBand(indexedBands(palette_, mode_), mode_, c, t)) binding_.set(c);
    update();
}

void IndexedColorSlider1D::paintEvent(QPaintEvent*)
{
    const double w = width(), h = height();
    if (w <= 0 || h <= 0) return;
    const auto bands = indexedBands(palette_, mode_);
    QPainter painter(this);
    const QRectF area(0, 0, w, h);
    // An empty palette can make this 0, but the division by n sits inside the loop, which then
    // does not run.
    const double n = double(bands.size());
    paintClippedSurface(painter, this, area, 3, [&](QPainter& p) {
        // Each band reaches half a point into the next, which is painted over it. This hides seams
        // where edges fall between pixels, as with 3 bands in a height of 200.
        for (std::size_t k = 0; k < bands.size(); ++k)
            p.fillRect(QRectF(0, double(k) * h / n, w, h / n + 0.5), opaque(bands[k].displayColor));
    });
    paintStripThumb(painter, w, h, bandThumbPosition(bands, mode_, binding_.get()));
}

// A step count below 2 is raised to 2, so the division by steps_ in paintEvent and the step
// helpers can rely on at least two.
GrayscaleBandView::GrayscaleBandView(
    std::function<double()> brightness, std::function<void(double)> setBrightness, int steps, QWidget* parent)
    : PickerSurface(parent)
    , brightness_(std::move(brightness))
    , setBrightness_(std::move(setBrightness))
    , steps_(std::max(steps, 2))
{
    setMinimumSize(6, 16);
}

GreyStepMarker GrayscaleBandView::marker() const
{
    return greyStepMarker(brightness_(), steps_);
}

void GrayscaleBandView::dragTo(QPointF point)
{
    setBrightness_(greyLevelForDrag(point.y(), height(), steps_));
}

void GrayscaleBandView::paintEvent(QPaintEvent*)
{
    const double w = width(), h = height();
    if (w <= 0 || h <= 0) return;
    QPainter painter(this);
    const double step = h / steps_;
    for (int i = 0; i < steps_; ++i) {
        // Adding 0.5 rounds to the nearest byte: a level of 0.5 gives 127.5 and ends as 128.
        const int v = int(saturatingByte(greyStepLevel(i, steps_) * 255.0 + 0.5));
        painter.fillRect(QRectF(0, i * step, w, step + 0.5), QColor(v, v, v));
    }
    const GreyStepMarker m = marker();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    // Columns with different step counts share one brightness, so a level chosen in one can fall
    // between the steps of another; the bar is then drawn hollow.
    painter.setBrush(m.onStep ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
    // The bar is centred on its row: height 100, 5 steps and row 2 give 20 * 2 + 10 = 50. The
    // clamp keeps its 3 points inside the view, and the inner max keeps the upper bound from
    // dropping below 1.5 in a very low view, which std::clamp does not allow.
    const double y = std::clamp(step * m.row + step * 0.5, 1.5, std::max(1.5, h - 1.5));
    // The bar starts left of the view and ends right of it, so its side edges are cut off.
    painter.drawRoundedRect(QRectF(-1, y - 1.5, w + 2, 3), 1, 1);
}

namespace {

// The rounded outline laid over the grey columns.
class RoundedOutline : public QWidget {
public:
    explicit RoundedOutline(QWidget* parent)
        : QWidget(parent)
    {
        // The overlay covers all the columns and would otherwise take the presses meant for them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintSurfaceOutline(painter, this, QRectF(rect()), 6);
    }
};

} // namespace

GrayscalePanel::GrayscalePanel(std::function<double()> brightness, std::function<void(double)> setBrightness,
    std::span<const int> bands, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int steps : bands) {
        // The callbacks are copied, not moved, because each column needs its own.
        auto* column = new GrayscaleBandView(brightness, setBrightness, steps, this);
        columns_.push_back(column);
        row->addWidget(column, 1);
    }
    // The outline is not in the layout; resizeEvent gives it its size.
    outline_ = new RoundedOutline(this);
    outline_->raise();
}

void GrayscalePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    // The mask cuts the columns' square corners and has to be rebuilt for each size. A mask has no
    // soft edge, so the outline is laid on top of the cut.
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
    outline_->setGeometry(rect());
    outline_->raise();
}

CompactPalettePicker::CompactPalettePicker(PaletteManager& manager, std::function<PixelColor()> selectedColor,
    std::function<void(PixelColor)> setSelectedColor, double swatchSide, QWidget* parent)
    : QWidget(parent)
    , manager_(manager)
    , selectedColor_(std::move(selectedColor))
    , setSelectedColor_(std::move(setSelectedColor))
    , side_(std::max(1.0, swatchSide))
{
    // A changed palette list, active index or document palette can each change which palette is
    // active, so all three run the same reload.
    auto follow = [this] { reload(); };
    palettesConnection_ = ScopedConnection(manager_.palettes.changed, manager_.palettes.changed.connect(follow));
    indexConnection_
        = ScopedConnection(manager_.activePaletteIndex.changed, manager_.activePaletteIndex.changed.connect(follow));
    documentConnection_
        = ScopedConnection(manager_.documentPalette.changed, manager_.documentPalette.changed.connect(follow));
    reload();
}

void CompactPalettePicker::reload()
{
    // palette_ is a copy and cells_ holds indices into it, so the two must be replaced together:
    // painting and clicking index the colours without a bounds check.
    palette_ = manager_.activePalette().value_or(Palette {});
    cells_ = compactPaletteCells(palette_);
    setFixedSize(sizeHint());
    update();
}

QSize CompactPalettePicker::sizeHint() const
{
    if (cells_.empty()) return QSize(200, 32);
    // Rounds up to whole rows: with 10 columns, 23 cells give (23 + 9) / 10 = 3. At side 18 the
    // height is 3 * 19 - 1 = 56, as no gap follows the last row.
    const int rows = int((cells_.size() + compactPaletteColumns - 1) / compactPaletteColumns);
    return QSize(200, int(std::ceil(rows * (side_ + 1) - 1)));
}

QRectF CompactPalettePicker::cellRect(int position) const
{
    // The position counts cells, not palette indices. With 10 columns of side 18 the grid is 189
    // wide and starts at 5.5, so position 12 lands in column 2, row 1, at x = 43.5 and y = 19.
    const double gridWidth = compactPaletteColumns * (side_ + 1) - 1;
    const double left = (200 - gridWidth) / 2;
    const int column = position % compactPaletteColumns, row = position / compactPaletteColumns;
    return QRectF(left + column * (side_ + 1), row * (side_ + 1), side_, side_);
}

std::optional<int> CompactPalettePicker::indexAt(QPointF point) const
{
    // Tests the same rectangles that are painted. A point in the gap between swatches finds
    // nothing, and a hit returns the palette index stored in the cell.
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (cellRect(int(i)).contains(point)) return cells_[i];
    return std::nullopt;
}

std::vector<int> CompactPalettePicker::outlinedIndices() const
{
    const PixelColor selected = selectedColor_();
    std::vector<int> out;
    for (int index : cells_)
        if (palette_.colors[std::size_t(index)] == selected) out.push_back(index);
    return out;
}

void CompactPalettePicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (cells_.empty()) {
        painter.setFont(kitFont(kitTheme().captionFont));
        painter.setPen(kitColor(this, ThemeColor::adaptive(SystemColor::secondaryText)));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No palette loaded"));
        return;
    }
    const CheckerboardColors board = checkerboardColors(AppSettings::shared(), kitTheme());
    const QColor light = kitColor(this, board.light), dark = kitColor(this, board.dark);
    const QColor separator = kitColor(this, kitTheme().separator);
    const std::vector<int> outlined = outlinedIndices();
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        const QRectF cell = cellRect(int(i));
        const PixelColor c = palette_.colors[std::size_t(cells_[i])];
        // An opaque colour would cover the board completely, so it is painted for translucent ones
        // alone.
        if (c.a < 255) paintCheckerboard(painter, cell, 3, light, dark);
        painter.fillRect(cell, QColor(c.r, c.g, c.b, c.a));
        if (std::find(outlined.begin(), outlined.end(), cells_[i]) != outlined.end()) {
            paintSwatchSelectionOutline(painter, cell);
        } else {
            painter.setPen(QPen(separator, 0.5));
            painter.setBrush(Qt::NoBrush);
            // The quarter-point inset keeps the half-point line inside the cell, clear of its
            // neighbours.
            painter.drawRect(cell.adjusted(0.25, 0.25, -0.25, -0.25));
        }
    }
}

void CompactPalettePicker::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    if (const auto index = indexAt(event->position())) {
        // The colour is passed by value, so the callback may lead to a reload that replaces
        // palette_.
        setSelectedColor_(palette_.colors[std::size_t(*index)]);
        update();
    }
}

bool CompactPalettePicker::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const auto index = indexAt(help->pos()))
            QToolTip::showText(help->globalPos(), toQString(compactSwatchTooltip(palette_, *index)), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

} // namespace ferno
