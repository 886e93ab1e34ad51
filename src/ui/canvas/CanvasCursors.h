#pragma once

// The canvas's cursors as Qt cursors: the system's own shapes where the
// canvas uses them, else the canvas's cursor images, each turned into a
// QCursor once and kept.

#include "canvas/input/CanvasInputHost.h"
#include "canvas/input/CursorImages.h"

#include <QCursor>
#include <QImage>

namespace ferno {

// The image as Qt holds it (premultiplied RGBA, its point size as the
// device pixel ratio's logical size).
QImage qImageFromCursorImage(const CursorImage& image);
// The cursor at a device pixel ratio: the image scaled to its point size
// times the ratio, the hot spot in points.
QCursor qCursorFromShape(const CursorShape& shape, qreal devicePixelRatio);
QCursor qCursorFor(CanvasCursor cursor, qreal devicePixelRatio = 1);

} // namespace ferno
