#pragma once

// A row of square colour cells, as the tool options' stop and swatch strips
// draw them: each cell holding a colour shows it over a 4-point
// checkerboard, an empty cell a faint dark square; a selected cell carries
// the swatch selection outline, the others a thin separator border.

#include "model/PixelColor.h"

#include <QColor>
#include <QRectF>
#include <QSize>

#include <optional>
#include <vector>

class QPainter;
class QWidget;

namespace ferno {

struct ColorCell {
    std::optional<PixelColor> color; // none: an empty slot
    bool selected = false;
    double opacity = 1;
};

// The cells' places: `count` cells of `cellSize` points, `gap` apart.
struct ColorCellRow {
    double cellSize = 16;
    double gap = 1;
    int count = 16;

    QSize size() const;
    QRectF cellRect(int index) const;
    // The cell under a point of the row (a gap counts for the cell before
    // it), or -1 outside the row.
    int cellAt(QPointF point) const;
};

// The mark of a selected swatch cell: a white 1-point border along the
// cell's edge and a black one just inside it.
void paintSwatchSelectionOutline(QPainter& painter, const QRectF& cell);

// The grey of an opaque cell without a colour.
inline const QColor emptyColorCellGrey = QColor::fromRgbF(0.2f, 0.2f, 0.2f);

// One opaque cell, as the swatch strip draws it: the colour's red, green and
// blue at full opacity (alpha is not shown), then the selection outline or a
// 0.5-point border on the inside of the edge in `border`.
void paintColorCell(
    QPainter& painter, const QRectF& cell, const std::optional<PixelColor>& color, bool selected, const QColor& border);

// Draws `cells` (one per place, extra places left blank) in `widget`'s
// theme and checkerboard colours.
void paintColorCells(
    QPainter& painter, const QWidget& widget, const ColorCellRow& row, const std::vector<ColorCell>& cells);

} // namespace ferno
