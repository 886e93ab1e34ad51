/*
 * Paints the parts of a palette cell with QPainter: its fill, the marks over it, the add and ghost
 * cells, the index label and the pixmap shown under a drag. Nothing is stored between calls; the
 * theme colours are resolved once into a style that the caller passes to the cell painters. Fills
 * and marks are separate because a ramp outline reaches outside its cell, so the fills of
 * neighbouring cells have to be down before any marks. The cell painters restore the painter's
 * state before they return.
 */
#include "ui/panels/palette/SwatchPainting.h"

#include "kit/Checkerboard.h"
#include "settings/AppSettings.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/SharedCheckerboardView.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

QColor sRGB(PixelColor c)
{
    return QColor(c.r, c.g, c.b, c.a);
}

// Qt's default pen has square caps and bevel joins. Flat caps end a line exactly at its points,
// and the miter limit of 10 leaves room for the sharp 45-degree tips of a notch.
QPen linePen(const QColor& color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

QPainterPath rounded(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// Draws a white triangle with a black outline, 7 units a side, in one corner. For a cell spanning
// 10 to 30 on both axes the bottom trailing box starts at (23, 23). The white accent is the
// diagonal moved 0.6 towards the cell's centre on both axes, so the black edge still shows against
// a dark swatch.
void paintNotch(QPainter& painter, const QRectF& cellRect, CornerNotchCorner corner)
{
    constexpr double side = 7;
    const QRectF box = corner == CornerNotchCorner::topLeading
        ? QRectF(cellRect.topLeft(), QSizeF(side, side))
        : QRectF(cellRect.right() - side, cellRect.bottom() - side, side, side);
    const QPainterPath notch = cornerNotchPath(box, corner);
    painter.fillPath(notch, Qt::white);
    painter.strokePath(notch, linePen(Qt::black, 1));
    const double shift = corner == CornerNotchCorner::topLeading ? 0.6 : -0.6;
    painter.strokePath(notchDiagonalAccentPath(box.translated(shift, shift), corner), linePen(Qt::white, 1));
}

// Bars of one colour on the open sides of a frame.
void edgeBars(QPainter& painter, const QRectF& frame, double thickness, const QColor& color, const PaletteGridCell& c)
{
    // A side shared with a neighbour of the same ramp gets no bar. Of two cells side by side, the
    // left one skips its right bar and the right one its left, so both read as one frame.
    if (!c.rampAdjacentTop) painter.fillRect(QRectF(frame.left(), frame.top(), frame.width(), thickness), color);
    if (!c.rampAdjacentBottom)
        painter.fillRect(QRectF(frame.left(), frame.bottom() - thickness, frame.width(), thickness), color);
    if (!c.rampAdjacentLeft) painter.fillRect(QRectF(frame.left(), frame.top(), thickness, frame.height()), color);
    if (!c.rampAdjacentRight)
        painter.fillRect(QRectF(frame.right() - thickness, frame.top(), thickness, frame.height()), color);
}

} // namespace

QPainterPath cornerNotchPath(const QRectF& r, CornerNotchCorner corner)
{
    QPainterPath path;
    if (corner == CornerNotchCorner::topLeading) {
        path.moveTo(r.left(), r.top());
        path.lineTo(r.right(), r.top());
        path.lineTo(r.left(), r.bottom());
    } else {
        path.moveTo(r.right(), r.bottom());
        path.lineTo(r.left(), r.bottom());
        path.lineTo(r.right(), r.top());
    }
    path.closeSubpath();
    return path;
}

// The slanted edge of the notch alone, left open for stroking, with its ends pulled in by 0.15.
// Both corners give the same segment, drawn in opposite directions.
QPainterPath notchDiagonalAccentPath(const QRectF& r, CornerNotchCorner corner)
{
    QPainterPath path;
    if (corner == CornerNotchCorner::topLeading) {
        path.moveTo(r.right() - 0.15, r.top() + 0.15);
        path.lineTo(r.left() + 0.15, r.bottom() - 0.15);
    } else {
        path.moveTo(r.left() + 0.15, r.bottom() - 0.15);
        path.lineTo(r.right() - 0.15, r.top() + 0.15);
    }
    return path;
}

SwatchPaintStyle SwatchPaintStyle::current(const QWidget* widget)
{
    const AppTheme theme = kitTheme();
    const CheckerboardColors board = checkerboardColors(AppSettings::shared(), theme);
    // The values are matched by position, so they must stay in the order of the struct's fields.
    // They are plain colours by now: a theme change needs a new style.
    return {kitColor(widget, theme.separator), kitColor(widget, theme.controlFill), kitColor(widget, theme.accent),
        kitColor(widget, theme.secondaryText), kitColor(widget, board.light), kitColor(widget, board.dark)};
}

void paintSwatchFill(QPainter& painter, const QRectF& rect, const PaletteGridCell& cell, const SwatchPaintStyle& style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (cell.isEmptySlot()) {
        // A dashed rounded square on a faint fill: a place without a colour.
        const QPainterPath shape = rounded(rect, 1);
        QColor fill = style.controlFill;
        // Scales the theme's own alpha instead of replacing it: 0.8 becomes 0.2.
        fill.setAlphaF(fill.alphaF() * 0.25f);
        painter.fillPath(shape, fill);
        QPen dash = linePen(style.separator, 1);
        // Dash lengths count in pen widths, so at width 1 this is 2 units on and 2 off.
        dash.setDashPattern({2, 2});
        dash.setDashOffset(0);
        // A stroke is centred on its path; the inset of half its width keeps the whole line inside
        // the cell.
        painter.strokePath(rounded(rect.adjusted(0.5, 0.5, -0.5, -0.5), 1), dash);
        painter.restore();
        return;
    }
    // The colour fills its rounded square; only a translucent one needs a
    // clip, for the checkerboard under it.
    const QPainterPath shape = rounded(rect, cell.isEmphasised() ? 3 : 1);
    // The inner save and restore drop the clip again before the colour is filled. At alpha 0 the
    // checkerboard is left showing alone.
    if (cell.color.a < 255) {
        painter.save();
        painter.setClipPath(shape, Qt::IntersectClip);
        paintCheckerboard(painter, rect, 4, style.checkerLight, style.checkerDark);
        painter.restore();
    }
    if (cell.color.a > 0) painter.fillPath(shape, sRGB(cell.color));
    if (cell.isCustom) {
        QColor dot(255, 255, 255);
        dot.setAlphaF(0.9f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        // A dot 3 units wide, 1.5 in from the top and right edges: with the right edge at 20 it
        // spans 15.5 to 18.5.
        painter.drawEllipse(QRectF(rect.right() - 4.5, rect.top() + 1.5, 3, 3));
    }
    painter.restore();
}

// Three nested frames: black, colour, black. With a band of 2 on an edge at 0 they cover -2 to -1,
// -1 to 1 and 1 to 2, so they meet without a gap. Antialiasing is off to keep the thin bars crisp.
void paintRampOutline(QPainter& painter, const QRectF& rect, const PaletteGridCell& cell, const QColor& color, double band)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    edgeBars(painter, rect.adjusted(-band, -band, band, band), 1, Qt::black, cell);
    edgeBars(painter, rect.adjusted(-1, -1, 1, 1), band, color, cell);
    edgeBars(painter, rect.adjusted(1, 1, -1, -1), 1, Qt::black, cell);
    painter.restore();
}

void paintSwatchMarks(QPainter& painter, const QRectF& rect, const PaletteGridCell& cell, const SwatchPaintStyle& style)
{
    if (cell.isEmptySlot()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (cell.isEmphasised()) {
        painter.strokePath(rounded(rect.adjusted(0.5, 0.5, -0.5, -0.5), 3), linePen(Qt::black, 0.5));
        painter.strokePath(rounded(rect.adjusted(1, 1, -1, -1), 3), linePen(Qt::white, 1));
    } else if (cell.isRampEnd) {
        paintRampOutline(painter, rect, cell, style.accent);
    }
    // Foreground and background use opposite corners, so a cell that is both shows two notches.
    if (cell.isForeground) paintNotch(painter, rect, CornerNotchCorner::bottomTrailing);
    if (cell.isBackground) paintNotch(painter, rect, CornerNotchCorner::topLeading);
    // An emphasised ramp end gets its outline last, over its frame and notches; a plain one got it
    // above, beneath the notches.
    if (cell.isRampEnd && cell.isEmphasised()) paintRampOutline(painter, rect, cell, style.accent);
    painter.restore();
}

void paintAddCell(QPainter& painter, const QRectF& rect, const SwatchPaintStyle& style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = rounded(rect, 2);
    painter.fillPath(shape, style.controlFill);
    paintTintedIcon(painter, "plus", QRectF(rect.center() - QPointF(5, 5), QSizeF(10, 10)), style.secondaryText);
    QColor edge = style.separator;
    edge.setAlphaF(edge.alphaF() * 0.5f);
    painter.strokePath(rounded(rect.adjusted(0.25, 0.25, -0.25, -0.25), 2), linePen(edge, 0.5));
    painter.restore();
}

void paintGhostCell(QPainter& painter, const QRectF& rect, int index, const SwatchPaintStyle& style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = style.controlFill;
    fill.setAlphaF(fill.alphaF() * 0.15f);
    painter.fillPath(rounded(rect, 1), fill);
    painter.strokePath(rounded(rect.adjusted(0.5, 0.5, -0.5, -0.5), 1), linePen(style.separator, 1));
    painter.restore();
    // Called after the restore, since the label saves and restores the painter itself.
    paintSwatchIndexLabel(painter, rect, index);
}

void paintSwatchIndexLabel(QPainter& painter, const QRectF& rect, int index)
{
    painter.save();
    QFont font = kitSystemFont(8, QFont::Bold);
    font.setStyleHint(QFont::Monospace);
    font.setFamily(kitMonospacedFamily());
    painter.setFont(font);
    const QString text = QString::number(index);
    painter.setPen(Qt::black);
    // Four black copies, each one unit off, form an outline that keeps the white number readable
    // on a light or dark swatch.
    for (const QPointF shift : {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)})
        painter.drawText(rect.translated(shift), Qt::AlignCenter, text);
    painter.setPen(Qt::white);
    painter.drawText(rect, Qt::AlignCenter, text);
    painter.restore();
}

QPixmap swatchArrayGhost(const std::vector<PixelColor>& colors, double swatchSize, qreal pixelRatio)
{
    // An empty list counts as one, so the plate keeps the size of a single cell and the loop below
    // draws nothing on it.
    const std::size_t n = std::max<std::size_t>(1, colors.size());
    const int columns = swatchGhostColumns(n);
    // Rounds up: 7 colours in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = int((n + std::size_t(columns) - 1) / std::size_t(columns));
    constexpr double padding = 3;
    constexpr double shadow = 4;
    // Neighbouring cells are 1 unit apart, so 3 columns of 16 take 48 + 2 = 50. Padding makes the
    // plate 56 wide and the shadow margin makes the whole 64; the height gets 2 more because the
    // shadow is shifted down by 2.
    const double gridW = columns * swatchSize + (columns - 1);
    const double gridH = rows * swatchSize + (rows - 1);
    const QSizeF plate(gridW + 2 * padding, gridH + 2 * padding);
    const QSizeF whole(plate.width() + 2 * shadow, plate.height() + 2 * shadow + 2);
    // Allocated in device pixels; once the ratio is set, the painter works in logical units.
    QPixmap pixmap((whole * pixelRatio).toSize());
    pixmap.setDevicePixelRatio(pixelRatio);
    // A new pixmap's contents are undefined, so it is cleared before the translucent layers go on.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plateRect(QPointF(shadow, shadow), plate);
    paintSoftShadow(painter, plateRect.translated(0, 2), 4, shadow, 0.4);
    painter.fillPath(rounded(plateRect, 4), QColor(0, 0, 0, 89));
    painter.strokePath(rounded(plateRect.adjusted(0.5, 0.5, -0.5, -0.5), 4), linePen(QColor(255, 255, 255, 128), 1));
    for (std::size_t k = 0; k < colors.size(); ++k) {
        // Fills row by row: with 3 columns, k = 4 lands in column 1 of row 1.
        const int col = int(k % std::size_t(columns));
        const int row = int(k / std::size_t(columns));
        const QRectF cell(plateRect.left() + padding + col * (swatchSize + 1),
            plateRect.top() + padding + row * (swatchSize + 1), swatchSize, swatchSize);
        painter.fillRect(cell, sRGB(colors[k]));
        painter.strokePath(rounded(cell, 0), linePen(QColor(0, 0, 0, 64), 0.5));
    }
    return pixmap;
}

} // namespace ferno
