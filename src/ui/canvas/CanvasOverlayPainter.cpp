/*
 * Paints the canvas overlay in one pass from the inputs, the view options and the artwork, and
 * changes none of them. The pass places the canvas in the view, then draws from back to front:
 * grids, selection, tool shapes and handles, symmetry axes, guides, slices, the brush outline and
 * the labels. Geometry comes from helper functions in canvas or view coordinates, and mirroring is
 * done by the painter's transform, so the drawing code itself does not flip anything. Three
 * results are kept between paints, each with the key it was built from: the selection's tint, its
 * border path in view points, and a picture of the slice marks. The helpers expect the caller's
 * painter to have antialiasing off and turn it on where they need it.
 */
#include "ui/canvas/CanvasOverlayPainter.h"

#include "canvas/overlays/GradientHandles.h"
#include "canvas/overlays/GridOverlay.h"
#include "canvas/overlays/MeasurementLabels.h"
#include "canvas/overlays/SliceMarkCache.h"
#include "canvas/overlays/SymmetryAxes.h"
#include "canvas/overlays/ToolPreviewOverlays.h"
#include "model/Artwork.h"
#include "ui/canvas/EffectHandlesPainter.h"
#include "ui/canvas/ReadableMarks.h"
#include "ui/canvas/TextOverlayPainter.h"
#include "ui/canvas/TransformOverlayPainter.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/RectConversions.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ferno {

namespace {

// The width of the marching ants, in points.
constexpr double selectionAntsLineWidth = 2;

QPointF qp(Point p)
{
    return {p.x, p.y};
}

QPainterPath segmentsPath(const std::vector<LineSegment>& segments)
{
    // Each segment starts its own subpath, so separate lines go to the painter in a single draw
    // call without being joined to one another.
    QPainterPath path;
    for (const LineSegment& s : segments) {
        path.moveTo(qp(s.from));
        path.lineTo(qp(s.to));
    }
    return path;
}

// A half-point line: one device pixel (half a point on a doubled display).
// A pen of width 0.5 would be drawn a full pixel wide at half strength.
QPen hairline(const QColor& color)
{
    QPen pen(color, 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    return pen;
}

// Reads on any artwork: a wide light stroke under a narrow dark one.
void strokeTwoTone(QPainter& painter, const QPainterPath& path)
{
    // drawPath also fills with the current brush, so the brush is cleared first. The dark line
    // must come second, or the 1.5-point white one would cover it. Pen and brush stay changed
    // afterwards; the caller saves and restores the painter.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawPath(path);
    painter.setPen(hairline(Qt::black));
    painter.drawPath(path);
}

QFont monospaced(int pixelSize, QFont::Weight weight)
{
    QFont font = kitMonospacedFont();
    // A pixel size rather than a point size keeps the text in view units, which the label boxes
    // are measured in, whatever the screen's font resolution.
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

void paintBrushOutline(QPainter& painter, const BrushOutline& o, const QRectF& canvasRect, const QColor& accent)
{
    if (o.isEmpty()) return;
    painter.save();
    // The clip is set before the translation because the canvas rectangle is in view points, while
    // the outline's box, cells and edges are relative to its offset. Swapping the two lines would
    // shift the clip along with the brush.
    painter.setClipRect(canvasRect, Qt::IntersectClip);
    painter.translate(o.offset.x, o.offset.y);
    // A default QColor is invalid, and the path fill after the switch takes that to mean an
    // outline without a fill. Only the eraser and pick styles give it a colour.
    QColor fill;
    if (o.fill == BrushOutline::Fill::eraser) fill = QColor::fromRgbF(1.0f, 0.231f, 0.188f, 0.15f);
    if (o.fill == BrushOutline::Fill::pick) {
        fill = accent;
        fill.setAlphaF(0.35f);
    }
    QPainterPath path;
    const QRectF box = toQRectF(o.box);
    switch (o.shape) {
    case BrushOutline::Shape::rectangle:
        path.addRect(box);
        break;
    case BrushOutline::Shape::ellipse:
        // Curved and slanted outlines are smoothed; rectangles and pixel edges run along the axes
        // and stay crisp without it.
        painter.setRenderHint(QPainter::Antialiasing, true);
        path.addEllipse(box);
        break;
    case BrushOutline::Shape::diamond:
        painter.setRenderHint(QPainter::Antialiasing, true);
        path.moveTo(box.center().x(), box.top());
        path.lineTo(box.right(), box.center().y());
        path.lineTo(box.center().x(), box.bottom());
        path.lineTo(box.left(), box.center().y());
        path.closeSubpath();
        break;
    case BrushOutline::Shape::pixelEdges:
        for (const Rect& cell : o.cells) painter.fillRect(toQRectF(cell), fill);
        path = segmentsPath(o.edges);
        break;
    case BrushOutline::Shape::none:
        break;
    }
    // Pixel edges are left out because their cells were filled one by one above: their path is
    // made of loose segments and encloses no area to fill. The two-tone line goes on last so that
    // the fill does not dull it.
    if (fill.isValid() && o.shape != BrushOutline::Shape::pixelEdges) painter.fillPath(path, fill);
    strokeTwoTone(painter, path);
    painter.restore();
}

void paintSymmetry(QPainter& painter, const SymmetryAxesGeometry& g, bool showHandle)
{
    painter.save();
    QPen pen(QColor::fromRgbF(0.2f, 0.6f, 1.0f, 0.85f), 1);
    // Qt counts dashes in line widths, so at width 1 these are 4 points drawn and 3 left open.
    pen.setDashPattern({4, 3});
    pen.setDashOffset(0);
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    for (const LineSegment& axis : g.axes) painter.drawLine(qp(axis.from), qp(axis.to));
    painter.restore();
    if (!showHandle) return;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double r = g.handleRadius;
    const QPointF c = qp(g.handleCentre);
    // A soft shadow one point down, then the disc and its rim.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.2f));
    painter.drawEllipse(c + QPointF(0, 1), r + 1.5, r + 1.5);
    // Where this disc lies over the wider one the shade builds up to 0.52 (0.4 + 0.6 × 0.2), while
    // the outer ring of 1.5 points stays at 0.2. That step is what makes the shadow's edge look
    // soft.
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.4f));
    painter.drawEllipse(c + QPointF(0, 1), r, r);
    painter.setBrush(QColor::fromRgbF(0.2f, 0.6f, 1.0f, 0.9f));
    painter.setPen(QPen(Qt::black, 0.75));
    painter.drawEllipse(c, r, r);
    painter.restore();
}

void paintInfoLabel(QPainter& painter, Point anchor, const std::vector<std::string>& lines, QSize view, bool dark)
{
    // The lines are measured with the same font they are drawn in, since the widest one sets the
    // width of the box. The box is laid out from the anchor and the view size, both in unmirrored
    // view points, so this must run without the mirror transform.
    const QFont font = monospaced(11, QFont::Normal);
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (const std::string& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(line)));
    const Rect box = infoLabelBox(anchor, widest, int(lines.size()), {double(view.width()), double(view.height())});
    // The dark theme uses a fixed grey. The light one takes the palette's window colour, and the
    // lambda is there only to lower its alpha within a const initialiser.
    const QColor fill = dark ? QColor::fromRgbF(0.114f, 0.114f, 0.118f, 0.94f) : [] {
        QColor c = QPalette().color(QPalette::Window);
        c.setAlphaF(0.94f);
        return c;
    }();
    const QColor border = dark ? QColor::fromRgbF(1, 1, 1, 0.14f) : QColor::fromRgbF(0, 0, 0, 0.14f);
    const QColor text = dark ? QColor(Qt::white) : QPalette().color(QPalette::WindowText);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    path.addRoundedRect(toQRectF(box), 3, 3);
    painter.fillPath(path, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
    painter.setFont(font);
    painter.setPen(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Point o = infoLabelLineOrigin(box, int(i));
        // drawText clips to its rectangle, so 2 spare points keep the end of the longest line from
        // being cut by rounding.
        painter.drawText(
            QRectF(o.x, o.y, widest + 2, 14), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(lines[i]));
    }
    painter.restore();
}

void paintEdgeDistances(QPainter& painter, const std::vector<EdgeDistance>& distances, const QRectF& canvasRect)
{
    if (distances.empty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(canvasRect, Qt::IntersectClip);
    QPen pen(QColor::fromRgbF(0.2f, 0.7f, 0.9f, 0.7f), 1);
    pen.setDashPattern({3, 2});
    const QFont font = monospaced(10, QFont::Medium);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    for (const EdgeDistance& d : distances) {
        // The pen is set again for each distance because the label at the end of the previous turn
        // left it white.
        painter.setPen(pen);
        painter.drawLine(qp(d.line.from), qp(d.line.to));
        const QString text = QString::fromStdString(d.text);
        // The box adds 4 points of padding at each side and 2 above and below: text 20 wide and 12
        // high gives a box of 28 by 16. The text rectangle below is inset by the same 4 and 2, so
        // the two sets of numbers must change together.
        const Size size {metrics.horizontalAdvance(text) + 8, metrics.height() + 4};
        const QRectF box = toQRectF(edgeDistanceLabelBox(d.line, size, toRect(canvasRect)));
        QPainterPath path;
        path.addRoundedRect(box, 3, 3);
        painter.fillPath(path, QColor::fromRgbF(0.15f, 0.55f, 0.7f, 0.85f));
        painter.setPen(Qt::white);
        // The text is drawn through a helper that keeps it readable about the centre of its box,
        // because the painter may be mirrored here and plain text would come out reversed.
        paintReadableAt(painter, box.center(),
            [&] { painter.drawText(box.adjusted(4, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text); });
    }
    painter.restore();
}

} // namespace

bool CanvasOverlayPainter::concerns(CanvasViewModel::Property p)
{
    using P = CanvasViewModel::Property;
    switch (p) {
    case P::showGrid:
    case P::gridSize:
    case P::gridColor:
    case P::gridOpacity:
    case P::showTileGrid:
    case P::cursorSnapToGrid:
    case P::guides:
    case P::showGuides:
        return true;
    // An option that is not in the list is reported as making no difference to the overlay.
    default:
        return false;
    }
}

void CanvasOverlayPainter::paintSelection(QPainter& painter, const QRectF& rect, double zoom, const Artwork& artwork)
{
    // Draws nothing without a selection, or while a transform is active. Otherwise it paints
    // either the tint or the ants. The outline's generation, read after the border was asked for,
    // stands for the selection's shape in the keys of both caches, so neither has to compare
    // shapes.
    if (!artwork.selection || inputs_.transformActive) return;
    const SelectionBorder* border = selectionOutline_.border(artwork);
    if (!border) return;
    const Selection& selection = *artwork.selection;
    if (inputs_.selectionAsColorOverlay) {
        const int w = artwork.width, h = artwork.height;
        if (w <= 0 || h <= 0) return;
        // Folds everything the tint depends on into one number, in a fixed order. Zoom and
        // position are left out because the image is built in canvas pixels and only stretched
        // when drawn, so zooming and scrolling reuse it.
        auto mix = [](std::uint64_t key, std::uint64_t v) { return (key ^ v) * 0x100000001B3ULL; };
        std::uint64_t key = 0xCBF29CE484222325ULL;
        key = mix(key, selectionOutline_.generation());
        // Width and height take separate halves of the value, so a canvas of 64 by 32 does not
        // give the same input as one of 32 by 64.
        key = mix(key, std::uint64_t(w) << 32 | std::uint64_t(h));
        // Colour parts are rounded to millionths before they enter the key: an opacity of 0.4
        // becomes 400000, and a change too small to alter that integer does not rebuild the tint.
        for (double v : {inputs_.overlayRed, inputs_.overlayGreen, inputs_.overlayBlue, inputs_.overlayOpacity})
            key = mix(key, std::uint64_t(std::llround(v * 1e6)));
        if (selectionTint_.isNull() || key != selectionTintKey_) {
            // The tint covers every canvas pixel the selection does not hold.
            const QColor tint = QColor::fromRgbF(float(inputs_.overlayRed), float(inputs_.overlayGreen),
                float(inputs_.overlayBlue), float(std::clamp(inputs_.overlayOpacity, 0.0, 1.0)));
            // The whole canvas is filled first and the selected pixels are then cleared. This
            // visits a lot of pixels on a large canvas, which is why the result is kept.
            selectionTint_ = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
            selectionTint_.fill(tint);
            // A selection may reach past the canvas, so its box is cut to the image before rows
            // are addressed. With left -5, width 20 and a canvas 10 wide, x runs from 0 up to but
            // not including 10. A selection wholly outside gives an empty range and the tint stays
            // complete.
            const std::int64_t x0 = std::max<std::int64_t>(selection.left(), 0);
            const std::int64_t y0 = std::max<std::int64_t>(selection.top(), 0);
            const std::int64_t x1 = std::min<std::int64_t>(selection.left() + selection.integerWidth(), w);
            const std::int64_t y1 = std::min<std::int64_t>(selection.top() + selection.integerHeight(), h);
            for (std::int64_t y = y0; y < y1; ++y) {
                // The image has 32 bits per pixel, so a row can be indexed as QRgb, and 0 is fully
                // transparent in the premultiplied format. Another image format would need this
                // loop changed.
                auto* line = reinterpret_cast<QRgb*>(selectionTint_.scanLine(int(y)));
                for (std::int64_t x = x0; x < x1; ++x)
                    if (selection.contains(x, y)) line[x] = 0;
            }
            selectionTintKey_ = key;
        }
        painter.save();
        // Without smoothing, the enlarged tint keeps hard edges on the canvas's pixel boundaries.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(rect, selectionTint_);
        painter.restore();
        return;
    }
    const QPointF origin = rect.topLeft();
    // The border is converted to view points once and reused until the selection, zoom or origin
    // changes. The ants' phase is not part of the test, so the crawl redraws the same path with
    // another dash offset. With zoom 8 and origin (100, 50), a border point at (3, 2) lands at
    // (124, 66).
    if (selectionScreenGeneration_ != selectionOutline_.generation() || selectionScreenZoom_ != zoom
        || selectionScreenOrigin_ != origin) {
        QPainterPath path;
        for (const auto& line : border->loops) {
            if (line.empty()) continue;
            path.moveTo(origin.x() + zoom * line[0].x, origin.y() + zoom * line[0].y);
            for (std::size_t i = 1; i < line.size(); ++i)
                path.lineTo(origin.x() + zoom * line[i].x, origin.y() + zoom * line[i].y);
        }
        selectionScreenPath_ = std::move(path);
        selectionScreenGeneration_ = selectionOutline_.generation();
        selectionScreenZoom_ = zoom;
        selectionScreenOrigin_ = origin;
    }
    // Black and white dashes of 6 points alternate; the phase makes them
    // crawl. The line is 2 points wide, so it straddles the border: one
    // point on the selected side, one outside. Qt counts dashes in line
    // widths, hence 3 for 6 points.
    painter.save();
    painter.setBrush(Qt::NoBrush);
    QPen pen(Qt::black, selectionAntsLineWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setDashPattern({6 / selectionAntsLineWidth, 6 / selectionAntsLineWidth});
    pen.setDashOffset(inputs_.antsPhase / selectionAntsLineWidth);
    painter.setPen(pen);
    painter.drawPath(selectionScreenPath_);
    pen.setColor(Qt::white);
    // Moving the pattern on by one dash length puts the white dashes exactly in the black gaps: at
    // phase 0, black covers points 0 to 6 along the line and white 6 to 12.
    pen.setDashOffset((inputs_.antsPhase + 6) / selectionAntsLineWidth);
    painter.setPen(pen);
    painter.drawPath(selectionScreenPath_);
    painter.restore();
}

void CanvasOverlayPainter::paintSelectionPreviews(QPainter& painter, const QRectF& rect, double zoom)
{
    // Maps canvas coordinates to view points without regard to the mirrored view, because paint
    // has already put the mirror into the painter's transform.
    auto view = [&](Point p) { return QPointF(rect.left() + zoom * p.x, rect.top() + zoom * p.y); };
    // The white pass starts one dash later than the black one. It fills the gaps exactly only when
    // dash and gap are equal, as in the call below with 4 and 4.
    auto dashedTwoTone = [&](const QPainterPath& path, double dash, double gap) {
        QPen pen(Qt::black, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setDashPattern({dash, gap});
        painter.setPen(pen);
        painter.drawPath(path);
        pen.setColor(Qt::white);
        pen.setDashOffset(dash);
        painter.setPen(pen);
        painter.drawPath(path);
    };
    painter.save();
    painter.setBrush(Qt::NoBrush);
    for (const std::optional<Rect>* box : {&inputs_.marqueeRect}) {
        // A marquee that is unset or has no area yet draws nothing.
        if (!*box || (*box)->size.width <= 0 || (*box)->size.height <= 0) continue;
        const Rect& b = **box;
        const QRectF r(view(b.origin), QSizeF(zoom * b.size.width, zoom * b.size.height));
        QPainterPath path;
        if (inputs_.marqueeIsEllipse && box == &inputs_.marqueeRect) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            path.addEllipse(r);
        } else {
            path.addRect(r);
        }
        dashedTwoTone(path, 4, 4);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    const auto& vertices = inputs_.polygonVertices;
    if (!vertices.empty()) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        if (vertices.size() >= 2) {
            QPainterPath path(view(vertices[0]));
            for (std::size_t i = 1; i < vertices.size(); ++i) path.lineTo(view(vertices[i]));
            // The outline is closed only from three vertices on; with two, the closing line would
            // just run back over the first.
            if (vertices.size() > 2) path.lineTo(view(vertices[0]));
            painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.6f), 1));
            painter.drawPath(path);
        }
        // With no vertex picked, the last one placed is highlighted: index 3 of four. A negative
        // index turns into a huge unsigned value, matches no vertex, and leaves them all white.
        const std::size_t highlighted = std::size_t(inputs_.polygonSelectedVertex.value_or(int(vertices.size()) - 1));
        const QColor accent = QPalette().color(QPalette::Highlight);
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const QPointF c = view(vertices[i]);
            // A vertex whose view position is infinite or not a number gets no dot.
            if (!std::isfinite(c.x()) || !std::isfinite(c.y())) continue;
            const QRectF dot(c.x() - 3.5, c.y() - 3.5, 7, 7);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.4f));
            painter.drawEllipse(dot.translated(0, 1));
            painter.setBrush(i == highlighted ? accent : QColor(Qt::white));
            painter.setPen(QPen(Qt::black, 0.75));
            painter.drawEllipse(dot);
        }
        painter.setBrush(Qt::NoBrush);
    }
    const auto& points = inputs_.lassoPoints;
    if (points.size() >= 2) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath path(view(points[0]));
        for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(view(points[i]));
        painter.setPen(QPen(Qt::white, 2.5));
        painter.drawPath(path);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawPath(path);
        // While the lasso is open, a dashed line shows how it would close. If the last point
        // equals the first, there is no gap to bridge and the line is left out.
        if (!(points.back() == points.front())) {
            QPen closing(Qt::white, 2, Qt::CustomDashLine);
            closing.setDashPattern({2, 1.5}); // 4 and 3 points at width 2
            painter.setPen(closing);
            painter.drawLine(view(points.back()), view(points.front()));
            closing.setColor(Qt::black);
            closing.setWidthF(1);
            // Dashes are counted in line widths, so the pattern is restated for width 1. It again
            // comes to 4 and 3 points, which keeps the black dashes on top of the white ones.
            closing.setDashPattern({4, 3});
            painter.setPen(closing);
            painter.drawLine(view(points.back()), view(points.front()));
        }
        // The start disc is drawn last so that the lasso's own lines do not cross it.
        const QPointF start = view(points[0]);
        painter.setBrush(Qt::white);
        painter.setPen(QPen(Qt::black, 1.2));
        painter.drawEllipse(QRectF(start.x() - 4, start.y() - 4, 8, 8));
    }
    painter.restore();
}

void CanvasOverlayPainter::paintToolMarks(QPainter& painter, const Rect& r, double zoom, const Artwork& artwork)
{
    // Adds half a pixel so that a mark sits in the middle of its canvas pixel, not on its corner:
    // with the canvas at x 100 and zoom 10, pixel 3 maps to 135.
    const auto view = [&](double x, double y) {
        return Point {r.minX() + (x + 0.5) * zoom, r.minY() + (y + 0.5) * zoom};
    };
    const auto color = [](PixelColor c) { return QColor(c.r, c.g, c.b, c.a); };
    if (const auto& line = inputs_.gradientToolLine)
        paintGradientLine(painter, view(line->start.x, line->start.y), view(line->end.x, line->end.y),
            color(line->startColor), color(line->endColor));
    if (const auto& ref = inputs_.gradientEffect)
        if (const auto ends = gradientHandlePoints(artwork, ref->layerIndex, ref->effectID)) {
            const std::optional<LayerEffect> effect = effectOnCanvas(artwork, ref->layerIndex, ref->effectID);
            const bool colours = effect && effect->gradientColors && !effect->gradientColors->empty();
            paintGradientLine(painter, view(ends->start.x, ends->start.y), view(ends->end.x, ends->end.y),
                colours ? color(effect->gradientColors->front()) : inputs_.accent,
                colours ? color(effect->gradientColors->back()) : QColor(Qt::white));
        }
    if (const auto& ref = inputs_.dynamicLightEffect)
        if (const std::optional<LayerEffect> effect = effectOnCanvas(artwork, ref->layerIndex, ref->effectID))
            paintDynamicLightHandles(painter, dynamicLightHandleGeometry(*effect, artwork, ref->layerIndex), *effect, r,
                zoom, inputs_.dynamicLightHeld);
}

void CanvasOverlayPainter::paintSlices(
    QPainter& painter, QSize viewSize, const Rect& canvasRect, double zoom, const Artwork& artwork)
{
    // Recorded before the early return, so that a paint without slices also replaces the list from
    // the paint before.
    drawnSlices_ = artwork.slices;
    if (artwork.slices.empty() && !inputs_.slicePreview) return;
    // The reach of the tags is worked out on the first paint that needs it and kept for the
    // painter's lifetime.
    if (!sliceTags_) sliceTags_ = sliceTagReach();
    SliceMarkView view;
    view.canvasRect = canvasRect;
    view.zoom = zoom;
    // The view in the coordinates the marks are drawn in (mirrored or not).
    const QTransform toDevice = painter.worldTransform();
    view.visible = toRect(toDevice.inverted().mapRect(QRectF(0, 0, viewSize.width(), viewSize.height())));
    view.selectedSliceID = inputs_.selectedSliceID;
    view.sliceToolCurrent = inputs_.sliceToolCurrent;
    view.drawnRect = inputs_.slicePreview;
    view.drawnColor = inputs_.slicePreviewColor;
    view.tagHeight = sliceTags_->height;
    view.tagByteWidth = sliceTags_->byteWidth;
    // Must come before the cache's revision is read below, as the revision is what ties the kept
    // picture to these marks.
    const std::vector<SliceMark>& marks = sliceMarks_.marks(artwork.slices, view);
    // A few marks draw at once; many are drawn once into a picture that the
    // repaints of a stroke only copy, until the slices or the view change.
    constexpr std::size_t drawnDirectly = 64;
    if (marks.size() <= drawnDirectly) {
        // Dropping the picture frees its memory and also forces a fresh one when the number of
        // marks next exceeds the limit.
        sliceImage_ = QImage();
        paintSliceMarks(painter, marks);
        return;
    }
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The picture is made in device pixels so that it stays sharp on scaled displays, rounded up
    // to cover the whole view: 801 points at a ratio of 1.5 need 1202 pixels. The minimum of 1
    // avoids a null image for an empty view.
    const QSize pixels(
        std::max(1, int(std::ceil(viewSize.width() * dpr))), std::max(1, int(std::ceil(viewSize.height() * dpr))));
    if (sliceImage_.isNull() || sliceImageRevision_ != sliceMarks_.revision() || sliceImage_.size() != pixels
        || sliceImage_.devicePixelRatio() != dpr || sliceImageTransform_ != toDevice) {
        sliceImage_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        sliceImage_.setDevicePixelRatio(dpr);
        sliceImage_.fill(Qt::transparent);
        QPainter into(&sliceImage_);
        // The marks are drawn with the painter's current transform, mirror included, so that
        // transform is part of the test for reuse.
        into.setWorldTransform(toDevice);
        paintSliceMarks(into, marks);
        into.end();
        sliceImageRevision_ = sliceMarks_.revision();
        sliceImageTransform_ = toDevice;
    }
    painter.save();
    // The mirror is already in the picture; copying it with the transform still set would apply it
    // twice.
    painter.resetTransform();
    painter.drawImage(QPointF(0, 0), sliceImage_);
    painter.restore();
}

void CanvasOverlayPainter::paint(QPainter& painter, QSize viewSize, const CanvasSceneState& scene,
    const Artwork& artwork, bool suppressExpensive, bool darkTheme)
{
    // A canvas without area has nothing to place marks on, so the pass ends before any geometry is
    // computed.
    if (scene.canvasWidth <= 0 || scene.canvasHeight <= 0) return;
    const QRectF rect = canvasRectInView(scene, viewSize);
    const Rect canvasRect = toRect(rect);
    const Rect bounds {{0, 0}, {double(viewSize.width()), double(viewSize.height())}};
    const double zoom = scene.zoom;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);

    // ---- Mirrored with the picture ----
    // Canvas input takes presses where the mirrored picture shows them:
    // whatever stands for a place on the canvas is drawn mirrored with it.
    const auto mirror = [&] {
        // Sends x to the view width minus x: in a view 800 wide, 200 lands at 600. It adds to the
        // current transform, so a second call without a restore in between would cancel the first;
        // each use therefore sits in its own save and restore.
        if (!scene.mirror) return;
        painter.translate(viewSize.width(), 0);
        painter.scale(-1, 1);
    };
    // The pointer as canvas input sees it, for what is drawn mirrored.
    std::optional<Point> pointer = inputs_.mousePosition;
    // Flipped in advance so that the mirror transform brings it back under the real pointer: 200
    // in a view 800 wide becomes 600, which is then drawn at 200.
    if (pointer && scene.mirror) pointer->x = viewSize.width() - pointer->x;
    painter.save();
    mirror();
    // A row size of zero or less means square cells, with the column size used for both. The
    // smaller of the two sizes decides whether the grid shows at this zoom.
    const int gridRows = model_.gridRowSize() > 0 ? model_.gridRowSize() : model_.gridSize();
    if (isGridShown(model_.showGrid(), std::min(model_.gridSize(), gridRows), zoom)) {
        const int step = effectiveGridStep(model_.gridSize()), rowStep = effectiveGridStep(gridRows);
        const DisplayColor c = gridLineColor(model_.gridColor(), model_.gridOpacity(), zoom,
            model_.checkerboardLightColor(), model_.checkerboardDarkColor());
        painter.setPen(hairline(toQColor(c)));
        painter.drawPath(
            segmentsPath(visibleGridLines(canvasRect, bounds, scene.canvasWidth, scene.canvasHeight, step, rowStep)));
    }
    if (isTileGridShown(model_.showTileGrid(), zoom))
        if (const auto steps = activeTileGridSteps(artwork)) {
            painter.setPen(QPen(toQColor(tileGridColor), 1));
            painter.drawPath(segmentsPath(
                visibleGridLines(canvasRect, bounds, scene.canvasWidth, scene.canvasHeight, steps->x, steps->y)));
        }
    // The working copy takes the artwork's place where it is set, here and for the brush source,
    // tool marks and slices. The text tool, symmetry axes, stamp and edge distances read the
    // artwork passed in.
    paintSelection(painter, rect, zoom, inputs_.workingArtwork ? *inputs_.workingArtwork : artwork);
    paintSelectionPreviews(painter, rect, zoom);
    if (!suppressExpensive && inputs_.brushSource)
        if (const auto frame = brushSourceFrame(inputs_.workingArtwork ? *inputs_.workingArtwork : artwork,
                *inputs_.brushSource, inputs_.brushSourceIsDynamic, canvasRect, zoom))
            paintBrushSourceFrame(painter, *frame);
    // The piece itself is in the picture, after its layer: only the box is drawn here.
    if (inputs_.transform) paintTransformBox(painter, *inputs_.transform, rect, zoom);
    if (inputs_.textTool)
        paintTextToolOverlay(painter, *inputs_.textTool, artwork, rect, zoom, pointer,
            QRectF(0, 0, viewSize.width(), viewSize.height()), inputs_.accent);
    if (!suppressExpensive)
        paintToolMarks(painter, canvasRect, zoom, inputs_.workingArtwork ? *inputs_.workingArtwork : artwork);
    painter.restore();

    // From here the mirror is switched on for each group separately, because the guides are drawn
    // between two mirrored groups and must stay unmirrored.
    if (!suppressExpensive) {
        const SymmetryState& symmetry = inputs_.symmetry ? *inputs_.symmetry : artwork.symmetry;
        if (symmetry.isActive()) {
            painter.save();
            mirror();
            paintSymmetry(painter, symmetryAxesGeometry(symmetry, artwork.width, artwork.height, canvasRect, zoom),
                inputs_.symmetryHandleVisible || inputs_.symmetryHandleDragging);
            painter.restore();
        }
        // Guides never mirror.
        if (model_.showGuides() && !model_.guides().empty()) {
            painter.save();
            painter.setPen(QPen(toQColor(guideColor), 1));
            for (const LineSegment& g : guideLines(model_.guides(), canvasRect, zoom))
                painter.drawLine(qp(g.from), qp(g.to));
            painter.restore();
        }
        painter.save();
        mirror();
        paintSlices(painter, viewSize, canvasRect, zoom, inputs_.workingArtwork ? *inputs_.workingArtwork : artwork);
        // The stamp preview is for hovering only: it goes away while the button is down or the
        // pointer is off the canvas.
        if (inputs_.tilemapStampMode && inputs_.isMouseInCanvas && !inputs_.isMousePressed && pointer)
            if (const auto stamp = tilemapStampPreview(artwork, inputs_.activeLayerIndex, inputs_.selectedTileID,
                    inputs_.stampFlipX, inputs_.stampFlipY, inputs_.stampFlipD, *pointer, canvasRect))
                paintTilemapStampPreview(painter, *stamp);
        if (inputs_.isMouseInCanvas && pointer) {
            OutlineView view;
            view.pointer = *pointer;
            view.canvasRect = canvasRect;
            view.zoom = zoom;
            view.snapToGrid = model_.cursorSnapToGrid();
            // Either source is enough, so the key counts as held even when only one of them
            // reports it.
            view.optionHeld = inputs_.optionHeld || (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
            view.editingEffectOnCanvas = inputs_.editingEffectOnCanvas;
            paintBrushOutline(
                painter, brushOutline(inputs_.outlineTool, view), rect, QPalette().color(QPalette::Highlight));
        }
        painter.restore();
    }
    // ---- Never mirrored: beside the pointer ----
    if (inputs_.mousePosition && !inputs_.pointerLabel.empty())
        paintInfoLabel(painter, *inputs_.mousePosition, inputs_.pointerLabel, viewSize, darkTheme);
    // These distances are measured on the canvas, so they do mirror, unlike the label above. They
    // are also drawn while the viewport moves.
    if (inputs_.showMoveEdgeDistances && inputs_.moveLayerFrame) {
        painter.save();
        mirror();
        paintEdgeDistances(
            painter, moveEdgeDistances(artwork.width, artwork.height, *inputs_.moveLayerFrame, canvasRect, zoom), rect);
        painter.restore();
    }
    painter.restore();
}

} // namespace ferno
