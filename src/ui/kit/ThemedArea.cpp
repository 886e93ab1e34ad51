/*
 * Fills a widget with one theme colour looked up at each paint, and builds thin divider lines from
 * it.
 */
#include "ui/kit/ThemedArea.h"

#include "ui/kit/KitStyle.h"

#include <QPainter>

namespace ferno {

void ThemedArea::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), kitColor(this, kitTheme().*color_)); }

QWidget* makeThemedDivider(Qt::Orientation along, QWidget* parent)
{
    auto* divider = new ThemedArea(&AppTheme::separator, parent);
    // Only the thickness is fixed; the length is left to the layout.
    if (along == Qt::Vertical)
        divider->setFixedWidth(1);
    else
        divider->setFixedHeight(1);
    return divider;
}

} // namespace ferno
