#pragma once

// The lines that help the user place pixels: the pixel grid, the tile grid
// of a tilemap layer and the ruler guides, in view points. Grid lines are
// made only for the part of the canvas inside the view, so a large canvas at
// a high zoom costs no more than the lines on screen.

#include "base/Geometry.h"
#include "canvas/CanvasDisplayOptions.h"
#include "canvas/overlays/OverlayGeometry.h"

#include <optional>
#include <vector>

namespace ferno {

class Artwork;

// gridSize below 2 means every pixel.
int effectiveGridStep(int gridSize);
// The pixel grid shows from zoom max(4 / step, 1): every pixel from zoom 4,
// a grid of 4 or more from zoom 1.
bool isGridShown(bool showGrid, int gridSize, double zoom);
bool isTileGridShown(bool showTileGrid, double zoom);

// Grid lines every stepX columns and stepY rows of an artwork of the given
// size, only across the part of canvasRect inside viewBounds; the outer
// edges are lines too, also where the step does not divide the size.
// Vertical lines first, then horizontal ones.
std::vector<LineSegment> visibleGridLines(
    const Rect& canvasRect, const Rect& viewBounds, int artworkWidth, int artworkHeight, int stepX, int stepY);

// The pixel grid's colour: the default grey adapts to the checkerboard
// (white over a dark one, black over a light one); the alpha is gridOpacity,
// raised by up to 0.3 between zoom 4 and zoom 24, never above 1.
DisplayColor gridLineColor(const DisplayColor& gridColor, double gridOpacity, double zoom,
    const DisplayColor& checkerLight, const DisplayColor& checkerDark);

// HSB brightness: the largest component.
double colorBrightness(const DisplayColor& color);

inline constexpr DisplayColor tileGridColor {0.196, 0.678, 0.902, 0.35};
inline constexpr DisplayColor guideColor {0.0, 0.85, 0.95, 0.85};

// The tile size of the active layer when it is a tilemap with both tile sides set.
std::optional<IntPoint> activeTileGridSteps(const Artwork& artwork);

// One line per guide across the canvas rectangle, in list order; a guide
// beyond the canvas lies outside the rectangle.
std::vector<LineSegment> guideLines(const std::vector<CanvasGuide>& guides, const Rect& canvasRect, double zoom);

} // namespace ferno
