#include "ui/canvas/ReadableMarks.h"

#include <QPainter>
#include <QPointF>
#include <QTransform>

namespace ferno {

void paintReadableAt(QPainter& painter, const QPointF& anchor, const std::function<void()>& body)
{
    if (painter.worldTransform().determinant() >= 0) {
        body();
        return;
    }
    painter.save();
    // A second flip about the anchor undoes the first one around it.
    painter.translate(anchor);
    painter.scale(-1, 1);
    painter.translate(-anchor);
    body();
    painter.restore();
}

} // namespace ferno
