#pragma once

// The text tool's marks over the canvas: the frame of the open text with its
// selection and blinking caret, the caret or box of a pending placement, the
// box of a new-box drag, and the "Done" and cancel buttons beside the open
// text, whose view rectangles it writes back into the tool (zero when none
// are shown). Under a mirrored view the painter comes mirrored and the
// rectangles stay in the unmirrored view points canvas input hands the tool.

#include "base/Geometry.h"

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

namespace ferno {

struct Artwork;
class TextTool;

// canvasRect: the canvas in view points; zoom: view points per pixel;
// pointer: the mouse in view points as canvas input sees it, for a box
// being dragged; viewBounds: the view, which the buttons stay inside;
// accent: the theme's accent.
void paintTextToolOverlay(QPainter& painter, TextTool& tool, const Artwork& artwork, const QRectF& canvasRect,
    double zoom, std::optional<Point> pointer, const QRectF& viewBounds, const QColor& accent);

} // namespace ferno
