#pragma once

// Drawing of the square colour cells of the settings rows' strips: a cell
// shows its colour opaque (or grey when empty) under a thin border, or under
// the selected-cell outline.

#include "model/PixelColor.h"

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

namespace ferno {

// The grey of a cell without a colour.
inline const QColor emptyColorCellGrey = QColor::fromRgbF(0.2f, 0.2f, 0.2f);

// The mark of a selected cell, fitted to it: a white 1-point border along
// its edge and a black 1-point border 1 point inside.
void paintSwatchSelectionOutline(QPainter& painter, const QRectF& cell);

// One cell: the colour's red, green and blue at full opacity (alpha is not
// shown), then the selection outline or a 0.5-point border on the inside of
// the edge in `border`.
void paintColorCell(
    QPainter& painter, const QRectF& cell, const std::optional<PixelColor>& color, bool selected, const QColor& border);

} // namespace ferno
