/*
 * Draws the box of an active transform with its outline, handles, rotate arrows and pivot, and
 * nothing when the tool is inactive. One combined map turns the box about its original pivot,
 * shifts it and carries it into view points. Only positions go through that map; handles and
 * arrows are then drawn at fixed sizes, so zoom moves them without enlarging them.
 */
#include "ui/canvas/TransformOverlayPainter.h"

#include "tools/transform/TransformTool.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <array>
#include <cmath>
#include <numbers>

namespace ferno {

namespace {

// The calls take effect on a point in reverse order: with the canvas at x 100, zoom 4 and
// tracePosition.x 5, x 2 becomes 100 + 4 * (5 + 2) = 128.
QTransform celToView(const TransformTool& t, const QRectF& canvasRect, double zoom)
{
    QTransform m;
    m.translate(canvasRect.x(), canvasRect.y());
    m.scale(zoom, zoom);
    m.translate(t.tracePosition.x, t.tracePosition.y);
    return m;
}

} // namespace

void paintTransformBox(QPainter& painter, const TransformTool& tool, const QRectF& canvasRect, double zoom)
{
    if (!tool.isActive()) return;
    // The box's corners where the map puts them, in view points.
    const Rect b = tool.boundingBox;
    // A negative size is turned round, so topLeft and bottomRight below are what they say: origin
    // 10 with width -4 gives x 6 and width 4.
    const QRectF box(QPointF(std::min(b.origin.x, b.origin.x + b.size.width), std::min(b.origin.y, b.origin.y + b.size.height)),
        QSizeF(std::fabs(b.size.width), std::fabs(b.size.height)));
    const Point c = tool.originalPivot;
    // Read from the last call up: pivot to zero, turn, then back with the offset. With pivot (10,
    // 10), offset (5, 0) and a quarter turn, (12, 10) lands at (15, 12).
    QTransform map;
    map.translate(c.x + tool.translateOffset.x, c.y + tool.translateOffset.y);
    map.rotateRadians(tool.rotation);
    map.translate(-c.x, -c.y);
    // In Qt the left factor applies first, so the turn and offset happen in pixels before zooming.
    const QTransform toView = map * celToView(tool, canvasRect, zoom);
    const QPolygonF outline = toView.map(QPolygonF(box));

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, tool.rotation != 0);
    if (!tool.originalSelection) {
        // Widest first: each narrower line leaves an edge of the one beneath showing.
        painter.setPen(QPen(QColor(0, 0, 0, 102), 2.5));
        painter.drawPolygon(outline.translated(0, 1));
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawPolygon(outline);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawPolygon(outline);
    } else {
        // Marching dashes: 12 points a second, the pattern repeating every 2/3 s.
        const double seconds = double(QDateTime::currentMSecsSinceEpoch() % 100000) / 1000.0;
        // The phase runs from 0 to 8, one full pattern; half a second gives 6. The clock's wrap at
        // 100 s is exactly 150 repeats, so the dashes do not jump.
        const double phase = std::fmod(seconds, 2.0 / 3.0) * 12;
        QPen dark(Qt::black, 1);
        dark.setDashPattern({4, 4});
        dark.setDashOffset(phase);
        painter.setPen(dark);
        painter.drawPolygon(outline);
        QPen light(Qt::white, 1);
        light.setDashPattern({4, 4});
        // Half a pattern further on, the light dashes fill the gaps of the dark ones.
        light.setDashOffset(phase + 4);
        painter.setPen(light);
        painter.drawPolygon(outline);
    }

    // Handles: corners, then edge midpoints.
    const QPointF tl = box.topLeft(), br = box.bottomRight();
    const QPointF mid = box.center();
    const std::array<QPointF, 8> handles {tl, QPointF(br.x(), tl.y()), QPointF(tl.x(), br.y()), br,
        QPointF(mid.x(), tl.y()), QPointF(mid.x(), br.y()), QPointF(tl.x(), mid.y()), QPointF(br.x(), mid.y())};
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const QPointF& h : handles) {
        // Only the centre is mapped, so the squares stay upright and 6 points wide however the box
        // is turned.
        const QPointF v = toView.map(h);
        const QRectF square(v.x() - 3, v.y() - 3, 6, 6);
        painter.fillRect(square.translated(0, 1), QColor(0, 0, 0, 102));
        painter.fillRect(square, Qt::white);
        painter.setPen(QPen(Qt::black, 0.75));
        painter.drawRect(square);
    }

    // Rotate arrows: a quarter arc with a head, diagonally outside each corner.
    const double angle = tool.rotation;
    const std::array<std::pair<QPointF, double>, 4> corners {std::pair {QPointF(br.x(), tl.y()), 0.0},
        std::pair {br, std::numbers::pi / 2}, std::pair {QPointF(tl.x(), br.y()), std::numbers::pi},
        std::pair {tl, 3 * std::numbers::pi / 2}};
    for (const auto& [corner, turn] : corners) {
        painter.save();
        painter.translate(toView.map(corner));
        // The arrow is shaped for the top right corner and turned a quarter more for each next
        // one; adding the box's angle keeps it outside a turned box.
        painter.rotate((turn + angle) * 180 / std::numbers::pi);
        QPainterPath arrow;
        // The arc sweeps 110 degrees clockwise about (13, -13) with radius 9, ending at (13, -22),
        // where the head points right. Without the move, arcTo would first draw a line from the
        // corner.
        arrow.arcMoveTo(QRectF(4, -22, 18, 18), 200);
        arrow.arcTo(QRectF(4, -22, 18, 18), 200, -110);
        const QPointF end = arrow.currentPosition();
        arrow.moveTo(end + QPointF(-4, -3));
        arrow.lineTo(end);
        arrow.lineTo(end + QPointF(-4, 3));
        painter.setPen(QPen(QColor(0, 0, 0, 140), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(arrow);
        painter.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(arrow);
        painter.restore();
    }

    // The pivot: a ring with a cross, never turned.
    const QPointF pivot = celToView(tool, canvasRect, zoom).map(QPointF(tool.pivotPoint.x, tool.pivotPoint.y));
    // The pivot point skips the box's turn and offset and goes through the cel's map alone.
    painter.setPen(QPen(Qt::white, 1.5));
    painter.drawEllipse(pivot, 4, 4);
    painter.setPen(QPen(Qt::black, 0.5));
    painter.drawEllipse(pivot, 4, 4);
    // Both white arms go down before the black ones, or the second white arm would cut the first
    // black one at the centre.
    for (const QPen& pen : {QPen(Qt::white, 1.5), QPen(Qt::black, 0.5)}) {
        painter.setPen(pen);
        painter.drawLine(pivot - QPointF(6, 0), pivot + QPointF(6, 0));
        painter.drawLine(pivot - QPointF(0, 6), pivot + QPointF(0, 6));
    }
    painter.restore();
}

} // namespace ferno
