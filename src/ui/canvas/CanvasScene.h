#pragma once

// What a canvas presenter draws, apart from the artwork's pixels: zoom, pan,
// mirror, the tile-mode preview and the colours around the artwork, and the
// geometry both presenters share so that they show the same picture.
//
// The artwork's rectangle is placed on whole view pixels (centred, shifted
// by the pan, rounded down), so that at whole zoom levels every canvas pixel
// covers exactly zoom x zoom view pixels in either presenter.

#include "base/Geometry.h"
#include "canvas/CanvasDisplayOptions.h"

#include <QColor>
#include <QRectF>
#include <QSize>

#include <optional>
#include <string>

class QImage;
class QPainter;

namespace ferno {

class CanvasViewModel;
class AppSettings;

struct CanvasSceneState {
    int canvasWidth = 0;
    int canvasHeight = 0;
    double zoom = 1.0;
    Size pan {0, 0};
    bool mirror = false;
    TileMode tileMode = TileMode::off;
    int tileOpacity = 255; // 0...255
    int tileRepeatLimit = 1;
    bool tileCheckerboard = true; // else the copies sit on the outside colour
    // In tile mode, a ring around the canvas among its copies: one white
    // view pixel next to the canvas, one black pixel outside that.
    bool tileShowCanvasBounds = false;
    QColor checkerLight {230, 230, 230};
    QColor checkerDark {179, 179, 179};
    QColor outside {51, 51, 51};
    // One view pixel around the canvas's outside, on the edges that no tile
    // copy touches: all four with tile mode off, the top and bottom with
    // horizontal tiles, the left and right with vertical ones, none with both.
    QColor border {128, 128, 128};
    friend bool operator==(const CanvasSceneState&, const CanvasSceneState&) = default;
};

// The view state of a canvas, read from its model and the settings.
CanvasSceneState sceneStateFrom(const CanvasViewModel& model, const AppSettings& settings, int canvasWidth,
    int canvasHeight);

QColor toQColor(const DisplayColor& color);

// The artwork's rectangle in (unmirrored) view pixels.
QRectF canvasRectInView(const CanvasSceneState& state, QSize viewSize);

// The side of one check in view pixels: a check spans a whole number of
// canvas pixels and is at least 8 view pixels wide (8 pixels at zoom 1,
// 3 at zoom 3, one from zoom 8 upwards).
int checkSizeInView(double zoom);

// Tile copies shown around the canvas, as (column, row) offsets; the canvas
// itself (0, 0) excluded; rows outer, columns inner.
struct TileOffset {
    int dx = 0;
    int dy = 0;
};
std::vector<TileOffset> tileCopyOffsets(TileMode mode, int repeatLimit);

// The whole canvas picture without overlays: the outside colour, the
// checkerboard, the artwork (nearest neighbour), the tile copies and the
// border, mirrored when asked. `picture` holds straight-alpha RGBA of the
// canvas size.
void paintCanvasScene(QPainter& painter, QSize viewSize, const QImage& picture, const CanvasSceneState& state);

// The canvas warning banner: a rounded amber box with a warning sign and one
// line of text at the top centre of the view; never mirrored.
void paintCanvasWarning(QPainter& painter, QSize viewSize, const std::string& text, bool darkTheme);

} // namespace ferno
