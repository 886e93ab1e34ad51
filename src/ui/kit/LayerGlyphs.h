#pragma once

// The small drawn glyphs of layer rows, shared by the layers panel and the
// timeline's layer column: a group's chevron or the row grip, the eye, the
// padlock, a group's folder and a layer thumbnail over the checkerboard.

#include "canvas/LayerThumbnails.h"

#include <QColor>
#include <QPointF>
#include <QRectF>

class QPainter;
class QWidget;

namespace ferno {

// A group's disclosure chevron (down when expanded), or for other layers
// the three-line grip, centred on `centre`, `size` points across.
void paintRowHandleGlyph(QPainter& painter, QPointF centre, double size, bool isGroup, bool expanded, const QColor& color);
// An eye, struck through when the layer is hidden.
void paintEyeGlyph(QPainter& painter, QPointF centre, double size, bool visible, const QColor& color);
// A padlock about 10 x 12 points, its shackle raised when unlocked.
void paintLockGlyph(QPainter& painter, QPointF centre, bool locked, const QColor& color);
// A folder filling most of the rectangle.
void paintFolderGlyph(QPainter& painter, const QRectF& rect, const QColor& color);
// The thumbnail fitted into the rectangle keeping its shape, each pixel a
// sharp square, over the checkerboard with a thin border; without pixels
// the rectangle is filled with `empty`.
void paintLayerThumbnail(QPainter& painter, const QWidget* widget, const QRectF& rect, const LayerThumbnail* thumbnail);

} // namespace ferno
