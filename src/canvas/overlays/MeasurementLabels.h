#pragma once

// Text feedback over the canvas, as geometry and texts: the small label
// beside the pointer (size of a selection drag, offset of a move) and the
// move tool's distances from the active layer to the four canvas edges.
// The widget measures the texts and draws.

#include "base/Geometry.h"
#include "canvas/overlays/OverlayGeometry.h"

#include <optional>
#include <string>
#include <vector>

namespace ferno {

class Artwork;

// "W : 12 px" and "H : 3 px" (sizes truncated toward zero).
std::vector<std::string> selectionSizeLabel(const Rect& previewRect);
// "↔ : +0 px" and "↕ : -2 px": a plus sign for 0 and more.
std::vector<std::string> moveOffsetLabel(int x, int y);

// The pointer label's box: widest line + 8 wide, 13 per line plus 1 between
// lines plus 6 high; below right of the anchor, flipped to the other side
// where it would come within 4 points of the view's right or bottom edge.
Rect infoLabelBox(Point anchor, double widestLine, int lineCount, Size viewSize);
// Where line i of the label starts (its top-left).
Point infoLabelLineOrigin(const Rect& box, int line);

struct EdgeDistance {
    LineSegment line; // dashed, from the canvas edge to the layer
    int gap = 0; // whole pixels
    std::string text; // "12px"
};

// Left, right, top, bottom, each only where its gap is 1 or more; the line
// ends are held inside the canvas rectangle. None without a usable active
// layer or for a group.
std::vector<EdgeDistance> moveEdgeDistances(
    const Artwork& artwork, std::optional<int> activeLayerIndex, const Rect& canvasRect, double zoom);
// Where the layer a move drags stands, in artwork pixels: its cel's place and
// the layer's size. None without a usable layer or for a group.
std::optional<Rect> moveLayerFrame(const Artwork& artwork, std::optional<int> layerIndex);
// The same distances for a layer frame on a canvas of the given size.
std::vector<EdgeDistance> moveEdgeDistances(
    int artworkWidth, int artworkHeight, const Rect& layerFrame, const Rect& canvasRect, double zoom);

// An edge-distance label of the given size centred on the line's midpoint,
// then held 2 points inside the canvas rectangle (the left and top edges win
// on a canvas narrower than the label).
Rect edgeDistanceLabelBox(const LineSegment& line, Size labelSize, const Rect& canvasRect);

} // namespace ferno
