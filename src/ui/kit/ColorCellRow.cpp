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
    const double width = count * cellSize + std::max(0, count - 1) * gap;
    return {int(std::ceil(width)), int(std::ceil(cellSize))};
}

QRectF ColorCellRow::cellRect(int index) const
{
    return {index * (cellSize + gap), 0, cellSize, cellSize};
}

int ColorCellRow::cellAt(QPointF point) const
{
    if (point.x() < 0 || point.y() < 0 || point.y() >= cellSize) return -1;
    const int index = int(point.x() / (cellSize + gap));
    return index < count ? index : -1;
}

void paintSwatchSelectionOutline(QPainter& painter, const QRectF& cell)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(cell.adjusted(1.5, 1.5, -1.5, -1.5));
    painter.restore();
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
        painter.setOpacity(cell.opacity);
        if (cell.color) {
            paintCheckerboard(painter, r, 4, light, dark);
            const PixelColor c = *cell.color;
            painter.fillRect(r, QColor(c.r, c.g, c.b, c.a));
        } else {
            painter.fillRect(r, QColor(0, 0, 0, 51));
        }
        if (cell.selected) {
            paintSwatchSelectionOutline(painter, r);
        } else {
            painter.setPen(QPen(separator, 0.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r.adjusted(0.25, 0.25, -0.25, -0.25));
        }
    }
    painter.restore();
}

} // namespace ferno
