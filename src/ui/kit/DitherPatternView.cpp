#include "ui/kit/DitherPatternView.h"

#include "kit/DitherPattern.h"
#include "ui/kit/KitStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace ferno {

DitherPatternView::DitherPatternView(int density, QWidget* parent) : QWidget(parent), density_(density) {}

void DitherPatternView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPainterPath cells;
    for (int y = 0; y < height(); ++y)
        for (int x = 0; x < width(); ++x)
            if (ditherCellFilled(density_, x, y)) cells.addRect(x, y, 1, 1);
    painter.fillPath(cells, kitColor(this, kitTheme().primaryText));
}

} // namespace ferno
