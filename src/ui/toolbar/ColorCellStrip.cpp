/*
 * Paints single colour cells and their selection mark, restoring the painter's pen, brush and
 * hints after each outline.
 */
#include "ui/toolbar/ColorCellStrip.h"

#include <QPainter>

namespace ferno {

void paintSwatchSelectionOutline(QPainter& painter, const QRectF& cell)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    // Insetting by half the pen width keeps the line inside the cell: white covers 0 to 1 point
    // from the edge, black 1 to 2.
    painter.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(cell.adjusted(1.5, 1.5, -1.5, -1.5));
    painter.restore();
}

void paintColorCell(
    QPainter& painter, const QRectF& cell, const std::optional<PixelColor>& color, bool selected, const QColor& border)
{
    painter.fillRect(cell, color ? QColor(color->r, color->g, color->b) : emptyColorCellGrey);
    if (selected) {
        paintSwatchSelectionOutline(painter, cell);
        // The selection mark replaces the thin border.
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(border, 0.5));
    painter.drawRect(cell.adjusted(0.25, 0.25, -0.25, -0.25));
    painter.restore();
}

} // namespace ferno
