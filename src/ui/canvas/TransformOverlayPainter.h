#pragma once

// The active transform's box on the canvas: its eight handles, the rotate
// arrows and the pivot. The floating piece is in the picture itself,
// composited right after its layer.

#include <QRectF>

class QPainter;

namespace ferno {

class TransformTool;

// canvasRect: the canvas in view points; zoom: view points per pixel.
void paintTransformBox(QPainter& painter, const TransformTool& tool, const QRectF& canvasRect, double zoom);

} // namespace ferno
