/*
 * Places, hit-tests and paints a row of square colour cells. Placement and hit-testing share one
 * pitch, cellSize + gap, so a press lands on the cell that was painted there. paintColorCells()
 * draws a row whose cells may be translucent, paintColorCell() a single opaque cell; both finish
 * in paintCellEdge(), which draws either the selection outline or the thin border.
 */
#include "ui/kit/ColorCellRow.h"

#include "settings/AppSettings.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/SharedCheckerboardView.h"

#include <QPainter>
#include <QWidget>

#include <cmath>

namespace ferno {

QSize ColorCellRow::size() const
{
    // Gaps lie only between cells: 16 cells of 16 with a gap of 1 make 256 + 15 = 271. The max
    // keeps a row of no cells at 0 instead of -1.
    const double width = count * cellSize + std::max(0, count - 1) * gap;
    return {int(std::ceil(width)), int(std::ceil(cellSize))};
}

QRectF ColorCellRow::cellRect(int index) const
{
    return {index * (cellSize + gap), 0, cellSize, cellSize};
}

int ColorCellRow::cellAt(QPointF point) const
{
    // A negative x must go here: the cast below truncates toward zero and would turn -5 into cell
    // 0.
    if (point.x() < 0 || point.y() < 0 || point.y() >= cellSize) return -1;
    // With the default pitch of 17, x = 16.5 gives 0.97 and so cell 0, while x = 17 starts cell 1.
    const int index = int(point.x() / (cellSize + gap));
    return index < count ? index : -1;
}

void paintSwatchSelectionOutline(QPainter& painter, const QRectF& cell)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    // The half-point insets centre each pen inside the cell: white covers 0 to 1 from the edge,
    // black 1 to 2.
    painter.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(cell.adjusted(1.5, 1.5, -1.5, -1.5));
    painter.restore();
}

namespace {

// A selected cell's outline, or else the thin border on the inside of its edge.
void paintCellEdge(QPainter& painter, const QRectF& cell, bool selected, const QColor& border)
{
    if (selected) {
        paintSwatchSelectionOutline(painter, cell);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(border, 0.5));
    // Centred 0.25 in, the 0.5-point pen covers 0 to 0.5 from the edge.
    painter.drawRect(cell.adjusted(0.25, 0.25, -0.25, -0.25));
    painter.restore();
}

} // namespace

void paintColorCell(
    QPainter& painter, const QRectF& cell, const std::optional<PixelColor>& color, bool selected, const QColor& border)
{
    painter.fillRect(cell, color ? QColor(color->r, color->g, color->b) : emptyColorCellGrey);
    paintCellEdge(painter, cell, selected, border);
}

void paintColorCells(
    QPainter& painter, const QWidget& widget, const ColorCellRow& row, const std::vector<ColorCell>& cells)
{
    const AppTheme theme = kitTheme();
    const CheckerboardColors board = checkerboardColors(AppSettings::shared(), theme);
    const QColor light = kitColor(&widget, board.light);
    const QColor dark = kitColor(&widget, board.dark);
    const QColor separator = kitColor(&widget, theme.separator);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < row.count && std::size_t(i) < cells.size(); ++i) {
        const ColorCell& cell = cells[std::size_t(i)];
        const QRectF r = row.cellRect(i);
        // This replaces the previous cell's opacity, it does not multiply it, and it holds for the
        // edge too.
        painter.setOpacity(cell.opacity);
        if (cell.color) {
            paintCheckerboard(painter, r, 4, light, dark);
            const PixelColor c = *cell.color;
            painter.fillRect(r, QColor(c.r, c.g, c.b, c.a));
        } else {
            painter.fillRect(r, QColor(0, 0, 0, 51));
        }
        paintCellEdge(painter, r, cell.selected, separator);
    }
    painter.restore();
}

} // namespace ferno
