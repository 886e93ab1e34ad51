/*
 * Turns a drag's start and end into the pixels of a thick line by placing a square stamp on each
 * pixel of a thin one. Canvas drawing gets a finished pixel list, with mirrored lines added for
 * the final shape, while tilemap drawing passes the thin line's pixels and the stamp on
 * separately.
 */
#include "tools/LineTool.h"

namespace ferno {

PixelPoint LineTool::pressPixel(const ToolContext& context, double x, double y) const
{
    return context.wrapForTileMode(context.pixelPoint(x, y));
}

PixelPoint LineTool::endPixel(const ToolContext& context, PixelPoint start, double x, double y) const
{
    PixelPoint e = context.pixelPoint(x, y);
    // Snapping comes before wrapping because the angle has to be measured to where the pointer
    // really is, not to a wrapped copy.
    if (context.modifierFlags.hasShift() && snapToAngle) e = snapToAngle45(start, e);
    // The copy nearest the start, so a line may leave one edge and come in at the other.
    return context.wrapForTileModeNear(e, start);
}

std::vector<IntPoint> LineTool::stampOffsets() const
{
    // Widths below 1 count as 1. Width 3 gives h = 1 and nine offsets, from (-1, -1) to (1, 1).
    const int h = std::max(lineWidth, 1) / 2;
    std::vector<IntPoint> offsets;
    for (int oy = -h; oy <= h; ++oy)
        for (int ox = -h; ox <= h; ++ox) offsets.push_back({ox, oy});
    return offsets;
}

// Neighbouring stamps overlap, so the list holds duplicates, and near an edge it can hold pixels
// outside the canvas.
std::vector<PixelPoint> LineTool::linePixels(PixelPoint a, PixelPoint b) const
{
    const std::vector<IntPoint> stamp = stampOffsets();
    std::vector<PixelPoint> pixels;
    for (const PixelPoint& p : strokeLinePixels(a, b))
        for (const IntPoint& o : stamp) pixels.push_back({p.x + o.x, p.y + o.y});
    return pixels;
}

std::vector<PixelPoint> LineTool::shapePoints(
    PixelPoint start, PixelPoint end, const ToolContext& context, const Artwork& artwork, bool final) const
{
    std::vector<PixelPoint> points = linePixels(start, end);
    // The preview shows the line alone; the release adds its mirrored copies.
    if (!final || !context.symmetryState.isActive()) return points;
    const auto ms = context.symmetryState.mirroredPoints(int(start.x), int(start.y), artwork.width, artwork.height);
    const auto me = context.symmetryState.mirroredPoints(int(end.x), int(end.y), artwork.width, artwork.height);
    // Only the ends are mirrored, then joined by a new line. Entry k of both lists must come from
    // the same mirroring, or the copy would join unrelated ends.
    for (std::size_t k = 0; k < std::min(ms.size(), me.size()); ++k) {
        const std::vector<PixelPoint> copy = linePixels({ms[k].x, ms[k].y}, {me[k].x, me[k].y});
        points.insert(points.end(), copy.begin(), copy.end());
    }
    return points;
}

void LineTool::drawOnTilemap(PixelPoint start, PixelPoint end, Artwork& artwork, const ToolContext& context)
{
    const std::vector<IntPoint> stamp = stampOffsets();
    for (const PixelPoint& p : strokeLinePixels(start, end)) tilemapHelper_.drawPixels(p.x, p.y, stamp, artwork, context);
}

} // namespace ferno
