/*
 * Paints a themed rounded box from its Look, fetching the theme in every paintEvent instead of
 * storing colours.
 */
#include "ui/kit/RoundedBox.h"

#include "ui/kit/KitStyle.h"

#include <QPainter>

namespace ferno {

RoundedBox::RoundedBox(Look look, QWidget* parent)
    : QWidget(parent)
    , look_(look)
{
}

void RoundedBox::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(kitColor(this, theme.*look_.fill, look_.fillOpacity));
    QRectF box(rect());
    if (look_.stroke) {
        p.setPen(QPen(kitColor(this, theme.**look_.stroke, look_.strokeOpacity), 1));
        // The pen is centred on its path: at width 100 the path runs from 0.5 to 99.5, so the line
        // covers 0 to 1 and 99 to 100.
        box.adjust(0.5, 0.5, -0.5, -0.5); // the line inside the widget
    } else {
        p.setPen(Qt::NoPen);
    }
    p.drawRoundedRect(box, look_.cornerRadius, look_.cornerRadius);
}

} // namespace ferno
