#pragma once

// The canvas marks of the tools and of the effects edited on the canvas:
// the gradient line with its end discs, a light's handles and the value
// being dragged, slices with their tags, a brush tip's source frame and the
// tilemap stamp's preview. Positions come from the Qt-free overlay code;
// this only paints them, in view points.

#include "base/Geometry.h"
#include "canvas/overlays/DynamicLightHandles.h"
#include "canvas/overlays/ToolPreviewOverlays.h"
#include "model/LayerEffect.h"

#include <QColor>

#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace ferno {

// The drag line of the gradient tool or effect: a white line under a black
// one, with a disc at each end filled with the end's colour.
void paintGradientLine(QPainter& painter, Point start, Point end, const QColor& startColor, const QColor& endColor);

// A light's handles; with a handle held, its value beside it.
void paintDynamicLightHandles(QPainter& painter, const DynamicLightHandleGeometry& geometry, const LayerEffect& effect,
    const Rect& canvasRect, double zoom, std::optional<DynamicLightHandleDragTarget> held);

// A value in a small dark box to the right of a view point.
void paintHandleValueLabel(QPainter& painter, const std::string& text, Point at);

void paintSliceMarks(QPainter& painter, const std::vector<SliceMark>& marks);
// How far a slice's name tag rises above it, and the widest one byte of its
// name can draw, in view points.
struct SliceTagReach {
    double height = 0;
    double byteWidth = 0;
};
SliceTagReach sliceTagReach();
void paintBrushSourceFrame(QPainter& painter, const BrushSourceFrame& frame);
void paintTilemapStampPreview(QPainter& painter, const TilemapStampPreview& preview);

// The colours of a light's icons: the cone in the last band's colour (else
// white), the sun in the light's colour, else the last band's, else a warm white.
QColor coneIconColor(const LayerEffect& effect);
QColor sunIconColor(const LayerEffect& effect);

} // namespace ferno
