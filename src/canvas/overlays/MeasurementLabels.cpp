/*
 * Turns drag amounts, pointer positions and layer placement into short texts and geometry for a
 * widget to draw. For the pointer label, the caller measures the texts, passes the widest width to
 * infoLabelBox, then asks infoLabelLineOrigin where each line starts in that box. For edge
 * distances, moveLayerFrame finds the dragged layer in artwork pixels and moveEdgeDistances turns
 * its gaps into lines in view coordinates. Each returned text can then be placed on its line with
 * edgeDistanceLabelBox. Nothing is kept between calls.
 */
#include "canvas/overlays/MeasurementLabels.h"

#include "base/DecimalText.h"
#include "model/Artwork.h"

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

std::int64_t truncated(double v)
{
    // NaN and infinity have no integer value, so they count as 0. The clamp then keeps the cast
    // within std::int64_t, since converting an out-of-range double is undefined.
    if (!std::isfinite(v)) return 0;
    return std::int64_t(std::trunc(std::clamp(v, -1e15, 1e15)));
}

std::string signedDecimal(int v)
{
    return (v >= 0 ? "+" : "") + decimalText(v);
}

} // namespace

std::vector<std::string> selectionSizeLabel(const Rect& r)
{
    return {"W : " + decimalText(truncated(r.size.width)) + " px", "H : " + decimalText(truncated(r.size.height)) + " px"};
}

std::vector<std::string> moveOffsetLabel(int x, int y)
{
    return {"\u2194 : " + signedDecimal(x) + " px", "\u2195 : " + signedDecimal(y) + " px"};
}

Rect infoLabelBox(Point p, double widestLine, int lineCount, Size view)
{
    const int n = std::max(lineCount, 0);
    const double width = (n > 0 ? widestLine : 0) + 8;
    const double height = n > 0 ? n * 13 + (n - 1) + 6 : 6;
    // With p.x = 100 and a widest line of 60, width is 68 and the right side reaches 180, so a
    // view 184 wide keeps it; at 183 the box flips to x = 26.
    const double x = p.x + 12 + width <= view.width - 4 ? p.x + 12 : p.x - width - 6;
    const double y = p.y + 12 + height <= view.height - 4 ? p.y + 12 : p.y - height - 6;
    return {{x, y}, {width, height}};
}

Point infoLabelLineOrigin(const Rect& box, int line)
{
    return {box.minX() + 4, box.minY() + 3 + 14.0 * line};
}

std::optional<Rect> moveLayerFrame(const Artwork& art, std::optional<int> index)
{
    if (!index || *index < 0 || std::size_t(*index) >= art.layers.size()) return std::nullopt;
    const ArtworkLayer& layer = art.layers[std::size_t(*index)];
    if (layer.isGroup) return std::nullopt;
    return Rect {art.activeCelPosition(*index), {double(layer.width), double(layer.height)}};
}

std::vector<EdgeDistance> moveEdgeDistances(
    const Artwork& art, std::optional<int> index, const Rect& r, double zoom)
{
    const std::optional<Rect> frame = moveLayerFrame(art, index);
    if (!frame) return {};
    return moveEdgeDistances(art.width, art.height, *frame, r, zoom);
}

std::vector<EdgeDistance> moveEdgeDistances(
    int artworkWidth, int artworkHeight, const Rect& frame, const Rect& r, double zoom)
{
    std::vector<EdgeDistance> out;
    const Point pos = frame.origin;
    const Size layer = frame.size;
    const std::int64_t left = truncated(pos.x);
    const std::int64_t right = truncated(double(artworkWidth) - (pos.x + layer.width));
    const std::int64_t top = truncated(pos.y);
    const std::int64_t bottom = truncated(double(artworkHeight) - (pos.y + layer.height));

    auto clampX = [&](double x) { return std::min(std::max(x, r.minX()), r.maxX()); };
    auto clampY = [&](double y) { return std::min(std::max(y, r.minY()), r.maxY()); };
    const double lx = clampX(r.minX() + zoom * pos.x), rx = clampX(r.minX() + zoom * (pos.x + layer.width));
    const double ty = clampY(r.minY() + zoom * pos.y), by = clampY(r.minY() + zoom * (pos.y + layer.height));
    // Clamped like the ends, so a layer partly off the canvas still gets its lines inside r.
    const double midX = clampX((r.minX() + zoom * pos.x + r.minX() + zoom * (pos.x + layer.width)) / 2);
    const double midY = clampY((r.minY() + zoom * pos.y + r.minY() + zoom * (pos.y + layer.height)) / 2);

    // A layer that touches or overhangs an edge has a gap of 0 or less there and gets no line. The
    // number is capped to fit an int, while the text keeps the full gap.
    auto add = [&](std::int64_t gap, LineSegment line) {
        if (gap < 1) return;
        out.push_back({line, int(std::min<std::int64_t>(gap, 1 << 30)), decimalText(gap) + "px"});
    };
    add(left, {{r.minX(), midY}, {lx, midY}});
    add(right, {{rx, midY}, {r.maxX(), midY}});
    add(top, {{midX, r.minY()}, {midX, ty}});
    add(bottom, {{midX, by}, {midX, r.maxY()}});
    return out;
}

Rect edgeDistanceLabelBox(const LineSegment& line, Size size, const Rect& r)
{
    double cx = (line.from.x + line.to.x) / 2, cy = (line.from.y + line.to.y) / 2;
    cx = std::max(std::min(cx, r.maxX() - size.width / 2 - 2), r.minX() + size.width / 2 + 2);
    cy = std::max(std::min(cy, r.maxY() - size.height / 2 - 2), r.minY() + size.height / 2 + 2);
    return {{cx - size.width / 2, cy - size.height / 2}, size};
}

} // namespace ferno
