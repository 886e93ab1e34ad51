/*
 * Draws the marks over the canvas with the caller's QPainter, at positions worked out beforehand.
 * The paint functions save the painter before they change it and restore it at the end, so they
 * can follow one another in any order. Contrast on any artwork comes from layering: a wider stroke
 * or shape goes down first and a narrower one in the contrasting colour on top, so the order of
 * the draw calls matters. Slices take two passes, one that measures the names and finds the marks
 * buried under later tags, and one that paints the rest in list order.
 */
#include "ui/canvas/EffectHandlesPainter.h"

#include "ui/canvas/ReadableMarks.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/RectConversions.h"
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

// Drops the colour's alpha, so a half-transparent band or slice colour still gives a solid mark.
// hiddenSliceMarks depends on this, as it treats the tags as opaque.
QColor opaque(PixelColor c)
{
    return QColor(c.r, c.g, c.b);
}

// Line caps and joins as drawn: square caps on the light's lines.
QPen pen(const QColor& color, double width, Qt::PenCapStyle cap = Qt::FlatCap)
{
    return QPen(color, width, Qt::SolidLine, cap, Qt::MiterJoin);
}

// A white disc 10 across with a black outline, and a coloured disc 6 across inside it. The outline
// is centred on the edge, so it covers 0.75 inwards and leaves a white ring 1.25 wide between
// black and colour. The painter is left without a pen and with the inner colour as its brush;
// whatever is drawn next must set both.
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
    // The largest layer goes first, so each smaller one leaves a rim of it in view: at size 18 the
    // boxes are 23.4, 20.7 and 18 wide. The caller's box function gets the scaled size and so
    // decides which point stays fixed as the icon grows.
    const struct {
        QColor color;
        double scale;
    } layers[] = {{Qt::white, 1.3}, {Qt::black, 1.15}, {color, 1.0}};
    for (const auto& layer : layers) paintTintedIcon(painter, name, box(size * layer.scale), layer.color);
}

void coneIcon(QPainter& painter, QPointF at, double angle, double size, const QColor& color)
{
    // The translation and rotation would carry over to the label painted afterwards, so they are
    // kept inside this pair of save and restore.
    painter.save();
    painter.translate(at);
    // The cone's apex at the light, its base towards the crosshair.
    painter.rotate((angle - std::numbers::pi / 2) * 180 / std::numbers::pi);
    // The box hangs from y = 0 in the turned axes, so the top edge of all three layers stays at
    // the light and they grow sideways and towards the base. The quarter turn taken off above
    // makes the local y axis point along the angle: at angle 0 the cone opens to the right.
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
    // An empty band list counts like a missing one; back() on it would be undefined.
    if (e.dlBands && !e.dlBands->empty()) return opaque(e.dlBands->back());
    return Qt::white;
}

QColor sunIconColor(const LayerEffect& e)
{
    // The light's own colour wins over the bands, unlike in coneIconColor, which does not look at
    // it.
    if (e.dlColor) return opaque(*e.dlColor);
    if (e.dlBands && !e.dlBands->empty()) return opaque(e.dlBands->back());
    return QColor::fromRgbF(1.0f, 0.96f, 0.84f);
}

void paintGradientLine(QPainter& painter, Point start, Point end, const QColor& startColor, const QColor& endColor)
{
    // The discs come after both lines and hide their ends. With start and end at the same point,
    // only the end's disc is seen.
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
    QFont font = kitMonospacedFont();
    font.setPixelSize(10);
    font.setWeight(QFont::Medium);
    const QFontMetricsF metrics(font);
    const QString label = QString::fromStdString(text);
    const double w = metrics.horizontalAdvance(label), h = metrics.height();
    // Starts 10 to the right of the point and is centred on its height, with 4 of padding on each
    // side. A text 30 wide and 12 high at (100, 50) gives a box from (110, 40), 38 wide and 20
    // high.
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
    // Font and pen are set beforehand, as the callback only draws. drawText takes the baseline,
    // which lies the font's descent above the bottom padding.
    paintReadableAt(painter, box.center(),
        [&] { painter.drawText(QPointF(box.left() + 4, box.bottom() - 4 - metrics.descent()), label); });
    painter.restore();
}

void paintDynamicLightHandles(QPainter& painter, const DynamicLightHandleGeometry& g, const LayerEffect& effect,
    const Rect& r, double z, std::optional<DynamicLightHandleDragTarget> held)
{
    // Canvas coordinates name whole pixels, and the added half moves to the pixel's centre. With
    // the canvas at x = 100 and zoom 8, pixel 3 lands at 100 + 8 * 3.5 = 128.
    const auto view = [&](Point c) { return Point {r.minX() + z * (c.x + 0.5), r.minY() + z * (c.y + 0.5)}; };
    const QPointF O = qp(view(g.origin));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The rings below are drawn with this empty brush so that the artwork shows through them. Each
    // filled dot sets a brush of its own and clears it again.
    painter.setBrush(Qt::NoBrush);
    if (!g.diffuse) {
        const QPointF I = qp(view(g.intensityDot)), C = qp(view(g.crosshair));
        // Square caps reach half the pen's width past the ends: 1.5 for black and 1 for white, so
        // the black rim also closes the line's ends.
        painter.setPen(pen(Qt::black, 3, Qt::SquareCap));
        painter.drawLine(O, C);
        painter.setPen(pen(Qt::white, 2, Qt::SquareCap));
        painter.drawLine(O, C);
        const QRectF ring(C.x() - 5, C.y() - 5, 10, 10);
        painter.setPen(pen(Qt::black, 2.5, Qt::SquareCap));
        painter.drawEllipse(ring);
        painter.setPen(pen(Qt::white, 1.5, Qt::SquareCap));
        painter.drawEllipse(ring);
        // Each tick runs from 4 to 8 out from the centre, across the ring's radius of 5, and
        // leaves the middle of the crosshair open.
        const QLineF ticks[] = {{C + QPointF(4, 0), C + QPointF(8, 0)}, {C - QPointF(4, 0), C - QPointF(8, 0)},
            {C + QPointF(0, 4), C + QPointF(0, 8)}, {C - QPointF(0, 4), C - QPointF(0, 8)}};
        for (const QLineF& t : ticks) {
            painter.setPen(pen(Qt::black, 2.5, Qt::SquareCap));
            painter.drawLine(t);
            painter.setPen(pen(Qt::white, 1.5, Qt::SquareCap));
            painter.drawLine(t);
        }
        // The dot is painted after the line so that it lies on top of it, and the cone comes last,
        // over the line's start.
        painter.setBrush(Qt::white);
        painter.setPen(pen(Qt::black, 1.5));
        painter.drawEllipse(QRectF(I.x() - 4.5, I.y() - 4.5, 9, 9));
        painter.setBrush(Qt::NoBrush);
        coneIcon(painter, O, g.angleRadians, 18, coneIconColor(effect));
    } else {
        // The radius is in canvas pixels and grows with the zoom, while the dots and icons keep
        // their size in view points.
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
        // Any target other than these three, the light itself included, puts the label at the
        // origin. The label is painted last, over the handles.
        const Point at = *held == T::intensityDot ? g.intensityDot
            : *held == T::crosshair               ? g.crosshair
            : *held == T::ring                    ? g.ringAnchor
                                                  : g.origin;
        paintHandleValueLabel(painter, dynamicLightValueLabel(effect, g, *held), view(at));
    }
    painter.restore();
}

namespace {

// Used both for measuring in sliceTagReach and for painting in paintSliceMarks; the reach is right
// only while the two share one font.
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
    // The height follows the offsets in tagBox and has to change with them: a text height of 11
    // gives a reach of 16.
    const QFontMetricsF metrics(sliceTagFont());
    // The tag box rises h + 4 above the slice, and its border one more.
    return {metrics.height() + 5, std::max(metrics.maxWidth(), metrics.height())};
}

namespace {

// The one place where a tag's box is worked out, for painting as well as for the hiding test. The
// box ends 2 above the slice: with an outline at y = 100 and text 11 high it runs from 85 to 98.
// The text has 4 of room on either side and 1 above and below.
QRectF tagBox(const Rect& outline, double textWidth, double textHeight)
{
    return {outline.minX(), outline.minY() - textHeight - 4, textWidth + 8, textHeight + 2};
}

// Which marks lie wholly under the opaque tags of marks drawn after them:
// with thousands of slices in view most tags are covered by later ones, and
// leaving those out changes no pixel. Coverage is kept on a grid of 4-point
// cells; a cell counts as covered only when a tag's box holds all of it.
std::vector<bool> hiddenSliceMarks(const std::vector<SliceMark>& marks, const std::vector<double>& widths, double h)
{
    std::vector<bool> hidden(marks.size(), false);
    // Everything a mark may touch: strokes, handles, pivot cross, its tag (and a glyph's overhang).
    const auto reach = [&](std::size_t i) {
        // This rectangle may be too large, which only paints a mark needlessly, but never too
        // small, which would drop visible pixels. The margins exceed the strokes: the pivot's arms
        // reach 5 plus 1.5 for the dark pen, within the 7 allowed.
        const SliceMark& m = marks[i];
        QRectF r = toQRectF(m.outline).normalized().adjusted(-4, -4, 4, 4);
        if (m.centre) r = r.united(toQRectF(*m.centre).normalized().adjusted(-2, -2, 2, 2));
        if (m.pivot) r = r.united(QRectF(m.pivot->x - 7, m.pivot->y - 7, 14, 14));
        if (!m.tinted) r = r.united(tagBox(m.outline, widths[i], h).adjusted(-3, -3, 3, 3));
        return r;
    };
    QRectF area;
    for (std::size_t i = 0; i < marks.size(); ++i) area = area.united(reach(i));
    constexpr double cell = 4;
    // The extra cell takes edges that fall exactly on the last boundary: a width of 400 gives 101
    // columns.
    const double columns = std::ceil(area.width() / cell) + 1, rows = std::ceil(area.height() / cell) + 1;
    // The comparison is negated so that a NaN size also ends here, before the casts to int.
    if (!(columns * rows <= 4.0e6)) return hidden; // a view far larger than any screen: draw everything
    const int cw = int(columns), ch = int(rows);
    std::vector<std::uint8_t> covered(std::size_t(cw) * std::size_t(ch), 0);
    const auto cellOf = [&](double v, double origin, int limit) {
        return std::clamp(int(std::floor((v - origin) / cell)), 0, limit - 1);
    };
    // Marks are painted in list order, so walking backwards means that the grid holds only tags
    // painted over the current mark when it is tested.
    for (std::size_t i = marks.size(); i-- > 0;) {
        const QRectF r = reach(i);
        const int x0 = cellOf(r.left(), area.left(), cw), x1 = cellOf(r.right(), area.left(), cw);
        const int y0 = cellOf(r.top(), area.top(), ch), y1 = cellOf(r.bottom(), area.top(), ch);
        // Every cell the mark touches, even in part, must be covered; the first bare cell ends the
        // search.
        bool under = true;
        for (int y = y0; y <= y1 && under; ++y)
            for (int x = x0; x <= x1 && under; ++x) under = covered[std::size_t(y) * std::size_t(cw) + std::size_t(x)];
        // A hidden mark need not add its own tag to the grid: the tag is part of its reach, so
        // those cells are covered already.
        if (under) {
            hidden[i] = true;
            continue;
        }
        // Tinted marks have no tag, and their translucent fill covers nothing.
        if (marks[i].tinted) continue;
        // The cells the tag's opaque box holds whole.
        const QRectF t = tagBox(marks[i].outline, widths[i], h);
        // Rounds inwards, the opposite of cellOf's use above. A tag from 5 to 19 holds cells 2 and
        // 3 whole, that is 8 to 16. A tag too small to hold a whole cell gives an end before its
        // start, and the loops below do not run.
        const int tx0 = int(std::ceil((t.left() - area.left()) / cell)),
                  tx1 = int(std::floor((t.right() - area.left()) / cell)) - 1;
        const int ty0 = int(std::ceil((t.top() - area.top()) / cell)),
                  ty1 = int(std::floor((t.bottom() - area.top()) / cell)) - 1;
        for (int y = std::max(ty0, 0); y <= std::min(ty1, ch - 1); ++y)
            for (int x = std::max(tx0, 0); x <= std::min(tx1, cw - 1); ++x)
                covered[std::size_t(y) * std::size_t(cw) + std::size_t(x)] = 1;
    }
    return hidden;
}

} // namespace

void paintSliceMarks(QPainter& painter, const std::vector<SliceMark>& marks)
{
    if (marks.empty()) return;
    const QColor dark = QColor::fromRgbF(0, 0, 0, 0.85f);
    const QFont font = sliceTagFont();
    const QFontMetricsF metrics(font);
    const double h = metrics.height();
    // Both lists share the marks' indices; tinted marks keep an empty name and width 0. The widths
    // must be known before the hiding test, which needs the tag boxes.
    std::vector<QString> names(marks.size());
    std::vector<double> widths(marks.size(), 0);
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (!marks[i].tinted) {
            names[i] = QString::fromStdString(marks[i].name);
            widths[i] = metrics.horizontalAdvance(names[i]);
        }
    const std::vector<bool> hidden = hiddenSliceMarks(marks, widths, h);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (hidden[i]) continue;
        const SliceMark& m = marks[i];
        const QColor color = opaque(m.color);
        const QRectF R(m.outline.minX(), m.outline.minY(), m.outline.size.width, m.outline.size.height);
        // The dark pen is 3 wide and the coloured one 1, which leaves a dark line on both sides of
        // the colour.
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
            // Both arms are drawn dark before either is drawn in colour; otherwise the second
            // arm's dark stroke would cut through the first arm's colour.
            for (const auto& [width, c] : {std::pair {3.0, dark}, std::pair {1.0, color}}) {
                painter.setPen(pen(c, width));
                painter.drawLine(P - QPointF(5, 0), P + QPointF(5, 0));
                painter.drawLine(P - QPointF(0, 5), P + QPointF(0, 5));
            }
        }
        // Within this loop h is a handle's point and hides the text height h, which the tag below
        // uses again.
        if (m.handles)
            for (const Point& h : *m.handles) {
                painter.fillRect(QRectF(h.x - 4, h.y - 4, 8, 8), dark);
                painter.fillRect(QRectF(h.x - 3, h.y - 3, 6, 6), color);
            }
        if (!m.tinted) {
            const QString& name = names[i];
            const QRectF tag = tagBox(m.outline, widths[i], h);
            // The tag comes last within its mark. Its fill has to stay opaque, or marks left out
            // by hiddenSliceMarks would be missed underneath.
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
    // Dash lengths count in pen widths; at width 1 this is 3 points drawn and 2 left open.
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
    // Swaps the sides but keeps the centre: a cell 32 by 16 at the origin gives a target 16 by 32
    // from (8, -8).
    const QRectF target(cell.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter.save();
    // Without smoothing, enlarged pixels keep hard edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setOpacity(0.5);
    painter.drawImage(target, image);
    // The painter's opacity multiplies the pen's alpha, so leaving it at 0.5 would weaken the
    // outline from 0.6 to 0.3.
    painter.setOpacity(1);
    painter.setPen(pen(QColor::fromRgbF(1, 1, 1, 0.6f), 1));
    painter.setBrush(Qt::NoBrush);
    // Moved in by half the pen's width, so that the outline stays inside the cell.
    painter.drawRect(cell.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.restore();
}

} // namespace ferno
