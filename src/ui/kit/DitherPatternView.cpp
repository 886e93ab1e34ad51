/*
 * Paints an ordered dither pattern by asking ditherCellFilled() about each point of an area, then
 * filling the chosen points in one call.
 */
#include "ui/kit/DitherPatternView.h"

#include "kit/DitherPattern.h"
#include "ui/kit/KitStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace ferno {

DitherPatternView::DitherPatternView(int density, QWidget* parent) : QWidget(parent), density_(density) {}

void paintDitherPattern(QPainter& painter, const QRect& area, int density, const QColor& color)
{
    QPainterPath cells;
    // x and y count from the area's own corner, so the pattern moves with the area; an empty area
    // draws nothing.
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (ditherCellFilled(density, x, y)) cells.addRect(area.left() + x, area.top() + y, 1, 1);
    painter.fillPath(cells, color);
}

void DitherPatternView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintDitherPattern(painter, rect(), density_, kitColor(this, kitTheme().primaryText));
}

} // namespace ferno
