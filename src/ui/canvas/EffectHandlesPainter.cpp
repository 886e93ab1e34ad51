#include "ui/canvas/EffectHandlesPainter.h"

#include "ui/canvas/ReadableMarks.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/RgbaPicture.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace ferno {

namespace {

QPointF qp(Point p)
{
    return {p.x, p.y};
}

QColor opaque(PixelColor c)
{
    return QColor(c.r, c.g, c.b);
}

// Line caps and joins as drawn: square caps on the light's lines.
QPen pen(const QColor& color, double width, Qt::PenCapStyle cap = Qt::FlatCap)
{
    return QPen(color, width, Qt::SolidLine, cap, Qt::MiterJoin);
}

void handleDisc(QPainter& painter, QPointF p, const QColor& inner)
{
    const QRectF square(p.x() - 5, p.y() - 5, 10, 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(square);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen(Qt::black, 1.5));
    painter.drawEllipse(square);
    painter.setPen(Qt::NoPen);
    painter.setBrush(inner);
    painter.drawEllipse(square.adjusted(2, 2, -2, -2));
}

// The icon's silhouette three times: white at 1.3, black at 1.15, then the
// colour, so it reads on any artwork.
void iconLayers(
    QPainter& painter, const char* name, double size, const QColor& color, const std::function<QRectF(double)>& box)
{
    const struct {
        QColor color;
        double scale;
    } layers[] = {{Qt::white, 1.3}, {Qt::black, 1.15}, {color, 1.0}};
    for (const auto& layer : layers) paintTintedIcon(painter, name, box(size * layer.scale), layer.color);
}

void coneIcon(QPainter& painter, QPointF at, double angle, double size, const QColor& color)
{
    painter.save();
    painter.translate(at);
    // The cone's apex at the light, its base towards the crosshair.
    painter.rotate((angle - std::numbers::pi / 2) * 180 / std::numbers::pi);
    iconLayers(painter, "cone.fill", size, color, [](double s) { return QRectF(-s / 2, 0, s, s); });
    painter.restore();
}

void sunIcon(QPainter& painter, QPointF at, double size, const QColor& color)
{
    iconLayers(
        painter, "sun.max.fill", size, color, [at](double s) { return QRectF(at.x() - s / 2, at.y() - s / 2, s, s); });
}

} // namespace

QColor coneIconColor(const LayerEffect& e)
{
    if (e.dlBands && !e.dlBands->empty()) return opaque(e.dlBands->back());
    return Qt::white;
}

QColor sunIconColor(const LayerEffect& e)
{
    if (e.dlColor) return opaque(*e.dlColor);
    if (e.dlBands && !e.dlBands->empty()) return opaque(e.dlBands->back());
    return QColor::fromRgbF(1.0f, 0.96f, 0.84f);
}

void paintGradientLine(QPainter& painter, Point start, Point end, const QColor& startColor, const QColor& endColor)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(pen(Qt::white, 2));
    painter.drawLine(qp(start), qp(end));
    painter.setPen(pen(Qt::black, 1));
    painter.drawLine(qp(start), qp(end));
    handleDisc(painter, qp(start), startColor);
    handleDisc(painter, qp(end), endColor);
    painter.restore();
}

void paintHandleValueLabel(QPainter& painter, const std::string& text, Point p)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(10);
    font.setWeight(QFont::Medium);
    const QFontMetricsF metrics(font);
    const QString label = QString::fromStdString(text);
    const double w = metrics.horizontalAdvance(label), h = metrics.height();
    const QRectF box(p.x + 10, p.y - h / 2 - 4, w + 8, h + 8);
    QPainterPath path;
    path.addRoundedRect(box, 3, 3);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path, QColor::fromRgbF(0.137f, 0.137f, 0.137f, 0.94f));
    painter.setPen(pen(QColor::fromRgbF(0.302f, 0.631f, 1.0f), 1));
    painter.drawPath(path);
    painter.setFont(font);
    painter.setPen(Qt::white);
    paintReadableAt(painter, box.center(),
        [&] { painter.drawText(QPointF(box.left() + 4, box.bottom() - 4 - metrics.descent()), label); });
    painter.restore();
}

void paintDynamicLightHandles(QPainter& painter, const DynamicLightHandleGeometry& g, const LayerEffect& effect,
    const Rect& r, double z, std::optional<DynamicLightHandleDragTarget> held)
{
    const auto view = [&](Point c) { return Point {r.minX() + z * (c.x + 0.5), r.minY() + z * (c.y + 0.5)}; };
    const QPointF O = qp(view(g.origin));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setBrush(Qt::NoBrush);
    if (!g.diffuse) {
        const QPointF I = qp(view(g.intensityDot)), C = qp(view(g.crosshair));
        painter.setPen(pen(Qt::black, 3, Qt::SquareCap));
        painter.drawLine(O, C);
        painter.setPen(pen(Qt::white, 2, Qt::SquareCap));
        painter.drawLine(O, C);
        const QRectF ring(C.x() - 5, C.y() - 5, 10, 10);
        painter.setPen(pen(Qt::black, 2.5, Qt::SquareCap));
        painter.drawEllipse(ring);
        painter.setPen(pen(Qt::white, 1.5, Qt::SquareCap));
        painter.drawEllipse(ring);
        const QLineF ticks[] = {{C + QPointF(4, 0), C + QPointF(8, 0)}, {C - QPointF(4, 0), C - QPointF(8, 0)},
            {C + QPointF(0, 4), C + QPointF(0, 8)}, {C - QPointF(0, 4), C - QPointF(0, 8)}};
        for (const QLineF& t : ticks) {
            painter.setPen(pen(Qt::black, 2.5, Qt::SquareCap));
            painter.drawLine(t);
            painter.setPen(pen(Qt::white, 1.5, Qt::SquareCap));
            painter.drawLine(t);
        }
        painter.setBrush(Qt::white);
        painter.setPen(pen(Qt::black, 1.5));
        painter.drawEllipse(QRectF(I.x() - 4.5, I.y() - 4.5, 9, 9));
        painter.setBrush(Qt::NoBrush);
        coneIcon(painter, O, g.angleRadians, 18, coneIconColor(effect));
    } else {
        const double radius = g.ringRadius * z;
        const QRectF ring(O.x() - radius, O.y() - radius, 2 * radius, 2 * radius);
        painter.setPen(pen(Qt::black, 3, Qt::SquareCap));
        painter.drawEllipse(ring);
        painter.setPen(pen(Qt::white, 2, Qt::SquareCap));
        painter.drawEllipse(ring);
        const QPointF A = qp(view(g.ringAnchor));
        painter.setBrush(Qt::white);
        painter.setPen(pen(Qt::black, 1.5));
        painter.drawEllipse(QRectF(A.x() - 5, A.y() - 5, 10, 10));
        painter.setBrush(Qt::NoBrush);
        sunIcon(painter, O, 20, sunIconColor(effect));
    }
    if (held) {
        using T = DynamicLightHandleDragTarget;
        const Point at = *held == T::intensityDot ? g.intensityDot
            : *held == T::crosshair               ? g.crosshair
            : *held == T::ring                    ? g.ringAnchor
                                                  : g.origin;
        paintHandleValueLabel(painter, dynamicLightValueLabel(effect, g, *held), view(at));
    }
    painter.restore();
}

namespace {

QFont sliceTagFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(9);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

SliceTagReach sliceTagReach()
{
    const QFontMetricsF metrics(sliceTagFont());
    // The tag box rises h + 4 above the slice, and its border one more.
    return {metrics.height() + 5, std::max(metrics.maxWidth(), metrics.height())};
}

void paintSliceMarks(QPainter& painter, const std::vector<SliceMark>& marks)
{
    if (marks.empty()) return;
    const QColor dark = QColor::fromRgbF(0, 0, 0, 0.85f);
    const QFont font = sliceTagFont();
    const QFontMetricsF metrics(font);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    for (const SliceMark& m : marks) {
        const QColor color = opaque(m.color);
        const QRectF R(m.outline.minX(), m.outline.minY(), m.outline.size.width, m.outline.size.height);
        painter.setPen(pen(dark, 3));
        painter.drawRect(R);
        painter.setPen(pen(color, 1));
        painter.drawRect(R);
        if (m.tinted) {
            QColor tint = color;
            tint.setAlphaF(0.18f);
            painter.fillRect(R, tint);
        }
        if (m.centre) {
            const QRectF C(m.centre->minX(), m.centre->minY(), m.centre->size.width, m.centre->size.height);
            painter.setPen(pen(QColor::fromRgbF(0, 0, 0, 0.55f), 2));
            painter.drawRect(C);
            QColor c = color;
            c.setAlphaF(0.7f);
            painter.setPen(pen(c, 1));
            painter.drawRect(C);
        }
        if (m.pivot) {
            const QPointF P = qp(*m.pivot);
            for (const auto& [width, c] : {std::pair {3.0, dark}, std::pair {1.0, color}}) {
                painter.setPen(pen(c, width));
                painter.drawLine(P - QPointF(5, 0), P + QPointF(5, 0));
                painter.drawLine(P - QPointF(0, 5), P + QPointF(0, 5));
            }
        }
        if (m.handles)
            for (const Point& h : *m.handles) {
                painter.fillRect(QRectF(h.x - 4, h.y - 4, 8, 8), dark);
                painter.fillRect(QRectF(h.x - 3, h.y - 3, 6, 6), color);
            }
        if (!m.tinted) {
            const QString name = QString::fromStdString(m.name);
            const double w = metrics.horizontalAdvance(name), h = metrics.height();
            const QRectF tag(R.left(), R.top() - h - 4, w + 8, h + 2);
            painter.fillRect(tag.adjusted(-1, -1, 1, 1), dark);
            painter.fillRect(tag, color);
            painter.setFont(font);
            painter.setPen(Qt::white);
            paintReadableAt(painter, tag.center(),
                [&] { painter.drawText(QPointF(tag.left() + 4, tag.top() + 1 + metrics.ascent()), name); });
            painter.setBrush(Qt::NoBrush);
        }
    }
    painter.restore();
}

void paintBrushSourceFrame(QPainter& painter, const BrushSourceFrame& f)
{
    painter.save();
    QPen dashed(QColor::fromRgbF(0.2f, 0.6f, 1.0f, float(f.alpha)), 1, Qt::CustomDashLine, Qt::FlatCap);
    dashed.setDashPattern({3, 2});
    dashed.setDashOffset(0);
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(f.rect.minX(), f.rect.minY(), f.rect.size.width, f.rect.size.height));
    painter.restore();
}

void paintTilemapStampPreview(QPainter& painter, const TilemapStampPreview& p)
{
    const PixelBuffer& picture = p.picture;
    if (picture.width() < 1 || picture.height() < 1) return;
    const auto bytes = picture.pixels();
    const QImage image = rgbaPicture(bytes, picture.width(), picture.height());
    const QRectF cell(p.cell.minX(), p.cell.minY(), p.cell.size.width, p.cell.size.height);
    // A transposed tile turns the cell about its centre.
    const QSizeF size = p.transposed ? QSizeF(cell.height(), cell.width()) : cell.size();
    const QRectF target(cell.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setOpacity(0.5);
    painter.drawImage(target, image);
    painter.setOpacity(1);
    painter.setPen(pen(QColor::fromRgbF(1, 1, 1, 0.6f), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

} // namespace ferno
