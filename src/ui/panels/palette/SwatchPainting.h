#pragma once

#include "panels/palette/PaletteGridModel.h"

#include <QColor>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>

#include <vector>

class QPainter;
class QWidget;

namespace ferno {

// The corner marks of the foreground (bottom-trailing) and background
// (top-leading) colours.
enum class CornerNotchCorner { topLeading, bottomTrailing };

// The right triangle filling the corner, its hypotenuse between the other two.
QPainterPath cornerNotchPath(const QRectF& rect, CornerNotchCorner corner);
// The line just outside the hypotenuse, between the notch and the colour.
QPainterPath notchDiagonalAccentPath(const QRectF& rect, CornerNotchCorner corner);

// The colours and checkerboard of the theme in force for one painting.
struct SwatchPaintStyle {
    QColor separator;
    QColor controlFill;
    QColor accent;
    QColor secondaryText;
    QColor checkerLight;
    QColor checkerDark;
    static SwatchPaintStyle current(const QWidget* widget);
    friend bool operator==(const SwatchPaintStyle&, const SwatchPaintStyle&) = default;
};

// A swatch cell in two passes: the fill (clipped to its rounded square) and
// the marks over it (selection and ramp outlines, notches), which reach out
// of the cell and so go over every neighbour's fill.
void paintSwatchFill(QPainter& painter, const QRectF& rect, const PaletteGridCell& cell, const SwatchPaintStyle& style);
void paintSwatchMarks(QPainter& painter, const QRectF& rect, const PaletteGridCell& cell, const SwatchPaintStyle& style);
void paintAddCell(QPainter& painter, const QRectF& rect, const SwatchPaintStyle& style);
// A cell past the palette's end while a block is dragged there.
void paintGhostCell(QPainter& painter, const QRectF& rect, int index, const SwatchPaintStyle& style);
// The index in white bold digits outlined in black, centred in the rect.
void paintSwatchIndexLabel(QPainter& painter, const QRectF& rect, int index);
// The outline of a ramp block: bars only on the sides without a ramp
// neighbour, from 2 points outside to 2 inside.
void paintRampOutline(QPainter& painter, const QRectF& rect, const PaletteGridCell& cell, const QColor& color,
    double band = 2);

// The drag image of dragged swatches: a grid of ceil(sqrt(n)) columns (at
// most 6) on a dark rounded plate.
QPixmap swatchArrayGhost(const std::vector<PixelColor>& colors, double swatchSize, qreal pixelRatio);

} // namespace ferno
