#pragma once

// The active transform on the canvas: the floating piece (the tool's own
// preview image, or the lifted pixels drawn through the transform's map),
// then the box with its eight handles, the rotate arrows and the pivot.

#include <QRectF>

class QPainter;

namespace ferno {

class TransformTool;

// canvasRect: the canvas in view points; zoom: view points per pixel.
void paintTransformContent(QPainter& painter, const TransformTool& tool, const QRectF& canvasRect, double zoom);
void paintTransformBox(QPainter& painter, const TransformTool& tool, const QRectF& canvasRect, double zoom);

} // namespace ferno
