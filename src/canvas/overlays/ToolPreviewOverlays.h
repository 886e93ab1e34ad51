#pragma once

// What the canvas draws over the artwork for slices, a brush tip taken from
// the artwork, and the tile a tilemap stamp will put down, in view points.

#include "base/Geometry.h"
#include "base/Uuid.h"
#include "model/Artwork.h"
#include "model/PixelBuffer.h"
#include "model/PixelColor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

struct BrushTipSource;

struct SliceMark {
    Rect outline; // on pixel edges
    std::optional<Rect> centre; // the nine-slice centre
    std::optional<Point> pivot;
    PixelColor color; // drawn opaque, whatever its alpha
    std::string name; // what the tag shows (sliceTagText)
    bool tinted = false; // the rectangle the slice tool is drawing: a tint, no tag
    // The eight resize handles, in the slice tool's handle order; only on
    // the selected slice while the slice tool is current.
    std::optional<std::array<Point, 8>> handles;
};

// What a slice's name tag shows: the name as far as the editor lets a name
// be typed, then an ellipsis when it goes on. A longer name read from a
// file stays whole in the artwork; only its tag is cut, so a name of
// millions of characters costs a repaint no more than a typed one.
std::string sliceTagText(std::string_view name);

// One slice's mark; none when its rectangle is not finite or lies far
// beyond any canvas.
std::optional<SliceMark> sliceMark(const Slice& slice, const std::optional<Uuid>& selectedSliceID,
    bool sliceToolCurrent, const Rect& canvasRect, double zoom);
// The tinted mark of the rectangle the slice tool is drawing.
std::optional<SliceMark> drawnSliceMark(
    const std::optional<Rect>& drawnRect, PixelColor color, const Rect& canvasRect, double zoom);
// What a slice's mark covers in canvas pixels besides its tag: the bounds
// with the centre and the pivot; none for a slice that is left out.
std::optional<Rect> sliceExtent(const Slice& slice);

// Slices in list order (later ones drawn on top), then the rectangle being
// drawn. Slices whose rectangles are not finite or lie far beyond any
// canvas are left out.
std::vector<SliceMark> sliceMarks(const std::vector<Slice>& slices, const std::optional<Uuid>& selectedSliceID,
    bool sliceToolCurrent, const std::optional<Rect>& drawnRect, PixelColor drawnColor, const Rect& canvasRect,
    double zoom);

struct BrushSourceFrame {
    Rect rect; // view points
    double alpha = 0.32; // 0.55 while the tip follows the artwork
};

// The frame around the rectangle a brush takes its tip from, while a
// painting tool is current: none when the source is not the artwork, its
// layer is hidden or missing, or the rectangle reaches past the layer.
std::optional<BrushSourceFrame> brushSourceFrame(
    const Artwork& artwork, const BrushTipSource& source, bool dynamicSource, const Rect& canvasRect, double zoom);

struct TilemapStampPreview {
    Rect cell; // view points
    PixelBuffer picture; // the tile as it will be stamped
    bool transposed = false; // the picture lies across the cell, turned about its centre
};

// The tile a stamp puts down in the cell under the pointer, flipped as the
// stamp flips it; none off the grid or without a usable tile.
std::optional<TilemapStampPreview> tilemapStampPreview(const Artwork& artwork, int activeLayerIndex,
    std::uint32_t selectedTileID, bool flipX, bool flipY, bool flipD, Point pointer, const Rect& canvasRect);

// A tile flipped top to bottom, then left to right, then transposed (across
// its top-left to bottom-right diagonal), each when asked.
PixelBuffer stampedTile(const PixelBuffer& tile, bool flipX, bool flipY, bool flipD);

} // namespace ferno
