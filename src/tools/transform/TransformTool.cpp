/*
 * Lifts a piece out of a layer's cel, lets it be moved, scaled, mirrored and turned, and draws it
 * back as one history step. beginTransform copies the piece into source and keeps the whole cel in
 * preTransformPixels; drags and typed percentages then change just the scale, rotation,
 * translateOffset and pivot, so redraws start from the lifted pixels and losses do not add up.
 * transformedBounds runs that map forwards and rasterizeNearest runs it backwards, so the two have
 * to change together. The preview goes from updatePreview to a cached overlay or a direct nearest
 * drawing, while commitTransform resamples the full source again. Positions are in cel pixels;
 * adding tracePosition gives canvas pixels.
 */
#include "tools/transform/TransformTool.h"

#include "formats/FileLimits.h"
#include "history/HistoryManager.h"
#include "model/PaletteIndexPlanes.h"
#include "render/ParallelRows.h"
#include "tools/KeyCode.h"
#include "tools/SelectionGesture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>

namespace ferno {

// A buffer the resamplers write into: pixel (c, r) is cel pixel (c + ox, r + oy).
struct TransformTool::Dest {
    // Borrowed, not owned: the buffer must outlive the call and hold width * height * 4 bytes.
    std::uint8_t* px;
    int width;
    int height;
    // Negative when the buffer begins left of or above the cel. A cel padded by 3 columns on the
    // left is written with ox = -3, so cel column 0 is buffer column 0 - (-3) = 3.
    int ox = 0;
    int oy = 0;
};

namespace {

// Cuts towards zero (-1.7 gives -1, -0.5 gives 0). The clamp comes first because converting a
// double outside the range of int is undefined behaviour.
int truncInt(double v)
{
    // NaN is the one value unequal to itself; it would pass through the clamp, so it becomes 0
    // here.
    if (!(v == v)) return 0;
    return int(std::clamp(v, -2147483648.0, 2147483647.0));
}

// Reads the fourth byte in memory order rather than shifting the number, so the answer does not
// depend on the byte order of the machine.
std::uint8_t alphaOf(std::uint32_t v)
{
    std::uint8_t b[4];
    std::memcpy(b, &v, 4);
    return b[3];
}

// Does no bounds check: the caller has to clip x and y first. The index is built in size_t so that
// a large image does not overflow int.
void storeAt(std::uint8_t* px, int width, int x, int y, std::uint32_t v)
{
    std::memcpy(px + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4, &v, 4);
}

// Half away from zero, as the rotation steps want.
double roundAway(double v)
{
    // Negative values are rounded through their magnitude: -2.5 becomes -floor(3.0) = -3, where
    // floor(v + 0.5) alone would give -2. Turning left and right thus snap alike.
    return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
}

// Zero counts as positive and the result is never 0, so multiplying a magnitude by it cannot wipe
// that magnitude out.
int sign(double v)
{
    return v < 0 ? -1 : 1;
}

// How far from its centre the pivot's mark is drawn, view points.
constexpr double pivotMarkReach = 6;
// The farthest a handle takes a press from, view points: zoomed in, the
// pixels beside the box's corners and edges move the piece.
constexpr double handleReach = 8;

// Whether the handles' reach is bounded in view points at the zoom: it is
// then less than two pixels, and the handles are tested at the pointer
// itself rather than at its pixel.
bool handlesReachInViewPoints(double zoom)
{
    // True above zoom 4: at 4 the reach is 8 / 4 = 2 pixels, which still counts as pixel-sized,
    // and at 8 it is 1 pixel.
    return handleReach / zoom < 2;
}

// Writes the image and position of the transformed cel (made when missing)
// in one go: the cel of the layer and frame the transform began on,
// whichever frame is active. False, with nothing written, once that layer
// or frame is gone.
bool storeCel(Artwork& art, const HistoryManager::CelTarget& target, int width, int height,
    std::span<const std::uint8_t> pixels, std::optional<Point> position)
{
    // Works on a cel taken by value and hands it back with setActiveCel at the end; changing the
    // cel alone would not reach the artwork.
    return HistoryManager::editTargetCel(art, target, [&](Artwork& a, int index) {
        const Uuid id = a.layers[std::size_t(index)].id;
        Trace cel = a.activeCel(id);
        // At the same size the pixels are overwritten in place. The tiles are then rebuilt from
        // them and the full area is marked dirty, since the bytes were written behind the image's
        // own bookkeeping.
        if (cel.image.width() == width && cel.image.height() == height) {
            auto bytes = cel.image.mutablePixels();
            // The smaller of the two sizes bounds the copy, so a short input leaves the tail of
            // the cel as it was instead of reading past its end.
            std::memcpy(bytes.data(), pixels.data(), std::min(bytes.size(), pixels.size()));
            cel.image.remakeTilesFromPixels();
            cel.image.includeInDirtyRect(PixelRect {0, 0, std::max(width - 1, 0), std::max(height - 1, 0)});
            cel.image.markAllTilesDirty();
            cel.image.advanceGeneration();
        } else {
            // Another size needs a new buffer. The palette planes have to be carried over before
            // the move, while cel.image is still the old picture.
            PixelBuffer image(width, height, pixels);
            keepPaletteIndexPlanes(cel.image, image);
            cel.image = std::move(image);
        }
        // Lifting and cancelling pass no position, so the cel stays where it stands; a commit
        // passes one because padding can shift the cel's corner.
        if (position) cel.position = *position;
        a.setActiveCel(std::move(cel), id);
    });
}

} // namespace

// The pending refresh captures this, so it must not fire once the tool is destroyed.
TransformTool::~TransformTool()
{
    if (scheduler && trailingRefresh) scheduler->cancel(*trailingRefresh);
}

double TransformTool::now() const
{
    // Without a scheduler time stands still at 0. updatePreview looks for the scheduler itself and
    // then draws without any delay.
    return scheduler ? scheduler->clock().now() : 0;
}

void TransformTool::setActive(bool active)
{
    // The flag is set before the callback, so a listener that asks the tool already sees the new
    // state.
    isActive_ = active;
    if (onActiveChanged) onActiveChanged(active);
}

void TransformTool::changed()
{
    if (onTransformChanged) onTransformChanged();
}

// ---- Geometry ------------------------------------------------------------------

Rect TransformTool::shownBox() const
{
    // boundingBox keeps its unmoved origin and carries the sign of the scale in its size, so a
    // mirrored piece has a negative width or height. Here the move is added and the size made
    // positive. Rotation is left out: this is the box before it is turned.
    Rect r {{boundingBox.origin.x + translateOffset.x, boundingBox.origin.y + translateOffset.y}, boundingBox.size};
    return {{r.minX(), r.minY()}, {std::fabs(r.size.width), std::fabs(r.size.height)}};
}

TransformBoxGeometry TransformTool::canvasBox() const
{
    TransformBoxGeometry g;
    const Rect r = shownBox();
    // Only the origin shifts from cel to canvas pixels; the rotation is passed beside the
    // rectangle, which itself stays unturned.
    g.rect = {{r.origin.x + tracePosition.x, r.origin.y + tracePosition.y}, r.size};
    g.rotation = rotation;
    return g;
}

Rect TransformTool::transformedBounds() const
{
    // Takes the four corners of the original box through the map: scale about the box's top left,
    // turn about originalPivot, then move. With a 10 x 10 box at 0, its pivot at (5, 5) and a
    // quarter turn, corner (10, 0) has sx = 5 and sy = -5, and lands on (5 + 5, 5 + 5) = (10, 10),
    // which is clockwise on screen.
    const double c = std::cos(rotation), s = std::sin(rotation);
    const double x0 = originalBox.origin.x, y0 = originalBox.origin.y;
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const double px : {x0, x0 + std::fabs(originalBox.size.width)})
        for (const double py : {y0, y0 + std::fabs(originalBox.size.height)}) {
            const double sx = x0 + (px - x0) * scaleX - originalPivot.x;
            const double sy = y0 + (py - y0) * scaleY - originalPivot.y;
            const double qx = sx * c - sy * s + originalPivot.x + translateOffset.x;
            const double qy = sx * s + sy * c + originalPivot.y + translateOffset.y;
            minX = std::min(minX, qx);
            minY = std::min(minY, qy);
            maxX = std::max(maxX, qx);
            maxY = std::max(maxY, qy);
        }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

void TransformTool::updatePivotFromRelative()
{
    // Reads boundingBox and translateOffset through shownBox, so callers set both before calling.
    // The pivot is kept as a fraction of the shown box, which is how it follows the box when the
    // size changes.
    const Rect r = shownBox();
    pivotPoint = {r.origin.x + r.size.width * pivotRelativeX, r.origin.y + r.size.height * pivotRelativeY};
    // The map turns the piece before it moves it: its centre is the shown
    // pivot less the move, so that a moved box turns about its own pivot.
    originalPivot = {pivotPoint.x - translateOffset.x, pivotPoint.y - translateOffset.y};
}

double TransformTool::nearestSnapScale(double value)
{
    // The comparison is strict, so on a tie the value that comes first in the list stays. The list
    // must hold at least one value.
    double best = scaleSnapValues[0];
    for (const double v : scaleSnapValues)
        if (std::fabs(v - value) < std::fabs(best - value)) best = v;
    return best;
}

std::optional<BoundingHandle> TransformTool::hitTestHandle(double x, double y, double zoom) const
{
    // Here the pivot takes part with the full handle tolerance, and the point is tested as given,
    // without being cut to its pixel.
    return handleAt(x, y, zoom, true);
}

std::optional<BoundingHandle> TransformTool::handleUnderPointer(double x, double y, double zoom) const
{
    // Makes the same choice of point as pointerDown, exact pointer or its pixel, and the same
    // pivot test, so what is reported while hovering agrees with what a press would take.
    const bool atPointer = zoom > 0 && handlesReachInViewPoints(zoom);
    return handleAt(atPointer ? x : std::floor(x), atPointer ? y : std::floor(y), zoom, onPivotMark(x, y, zoom));
}

bool TransformTool::onPivotMark(double x, double y, double zoom) const
{
    // Written as a negation so that NaN is replaced as well as zero and negative zooms.
    if (!(zoom > 0)) zoom = 1;
    return std::hypot(x - tracePosition.x - pivotPoint.x, y - tracePosition.y - pivotPoint.y) < pivotMarkReach / zoom;
}

std::optional<BoundingHandle> TransformTool::handleAt(double x, double y, double zoom, bool pivot) const
{
    if (!(zoom > 0)) zoom = 1;
    Point p {x - tracePosition.x, y - tracePosition.y};
    // Three view points, but at least 2 pixels, and no more than handleReach view points. Zoom 1
    // gives min(3, 8) = 3 pixels, zoom 2 gives min(2, 4) = 2, and zoom 8 gives min(2, 1) = 1.
    const double tol = std::min(std::max(3 / zoom, 2.0), handleReach / zoom);
    const auto dist = [](Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); };
    // Tested before the point is turned back, because pivotPoint is stored where it is shown. It
    // also goes first, so that it wins over a corner or edge it has been dragged onto.
    if (pivot && dist(p, pivotPoint) < tol) return BoundingHandle::pivot;
    // A turned box is where the map puts it: turn the point back about the
    // map's centre and test it against the unturned box.
    if (rotation != 0) {
        // The centre is originalPivot plus the move, not pivotPoint: while the pivot is being
        // dragged the two differ, and the piece is still drawn about the old centre until
        // pointerUp.
        const double c = std::cos(rotation), s = std::sin(rotation);
        const double cx = originalPivot.x + translateOffset.x, cy = originalPivot.y + translateOffset.y;
        const double dx = p.x - cx, dy = p.y - cy;
        p = {cx + dx * c + dy * s, cy - dx * s + dy * c};
    }
    const Rect r = shownBox();
    const double minX = r.minX(), minY = r.minY(), maxX = r.maxX(), maxY = r.maxY();
    const double midX = (minX + maxX) / 2, midY = (minY + maxY) / 2;
    const struct {
        Point at;
        BoundingHandle scale, rotate;
    } corners[] = {
        {{minX, minY}, BoundingHandle::topLeft, BoundingHandle::rotateTopLeft},
        {{maxX, minY}, BoundingHandle::topRight, BoundingHandle::rotateTopRight},
        {{minX, maxY}, BoundingHandle::bottomLeft, BoundingHandle::rotateBottomLeft},
        {{maxX, maxY}, BoundingHandle::bottomRight, BoundingHandle::rotateBottomRight},
    };
    // Corners are asked before edge middles, so on a box so small that their reaches overlap a
    // press scales both axes.
    for (const auto& c : corners)
        if (dist(p, c.at) < tol) return c.scale;
    const struct {
        Point at;
        BoundingHandle handle;
    } edges[] = {
        {{midX, minY}, BoundingHandle::top},
        {{midX, maxY}, BoundingHandle::bottom},
        {{minX, midY}, BoundingHandle::left},
        {{maxX, midY}, BoundingHandle::right},
    };
    for (const auto& e : edges)
        if (dist(p, e.at) < tol) return e.handle;
    // Right and bottom are exclusive, as for pixels: a box from 0 to 10 holds 9.5 but not 10.
    const bool inside = p.x >= minX && p.x < maxX && p.y >= minY && p.y < maxY;
    // The rotate zone lies around the corners, outside the box. At zoom 1 the ring is 6 and tol is
    // 3, so it reaches out to just under 9 pixels; nearer than 3 the corner has already taken the
    // press for scaling.
    const double ring = std::max(6 / zoom, 3.0);
    for (const auto& c : corners) {
        const double d = dist(p, c.at);
        if (d >= tol * 0.5 && d < ring + tol && !inside) return c.rotate;
    }
    // The whole length of an edge also scales, not just its middle. This has to come before the
    // interior test, or a press just inside the edge would move the piece. At zoom 1 the band is 2
    // pixels to either side, at zoom 16 it is 8 / 16 = 0.5.
    const double e = std::min(std::max(2 / zoom, 1.5), handleReach / zoom);
    if (std::fabs(p.y - minY) < e && p.x >= minX && p.x <= maxX) return BoundingHandle::top;
    if (std::fabs(p.y - maxY) < e && p.x >= minX && p.x <= maxX) return BoundingHandle::bottom;
    if (std::fabs(p.x - minX) < e && p.y >= minY && p.y <= maxY) return BoundingHandle::left;
    if (std::fabs(p.x - maxX) < e && p.y >= minY && p.y <= maxY) return BoundingHandle::right;
    if (inside) return BoundingHandle::interior;
    return std::nullopt;
}

// ---- Begin, cancel, reset ----------------------------------------------------------

void TransformTool::beginTransform(const ToolContext& context)
{
    // The checks up to the content test touch no member, so an early return leaves the tool as it
    // was. Only after them is the state filled in and the cel changed.
    const Artwork& art = context.artwork;
    const int index = context.activeLayerIndex;
    if (index < 0 || index >= int(art.layers.size())) return;
    const ArtworkLayer& layer = art.layers[std::size_t(index)];
    // A locked layer (or one in a locked group) takes no transform, as it
    // takes no other edit: nothing is lifted.
    if (art.isLayerEffectivelyLocked(index)) {
        context.warn("Layer is locked.");
        return;
    }
    if (layer.isTilemap) {
        if (onTilemapLayer) onTilemapLayer();
        return;
    }
    const std::optional<PixelBuffer> image = art.activeCelImage(index);
    // A frame without a cel image is treated as a fully transparent one of the layer's size. It
    // then fails the content test further down and ends in onEmptyLayer.
    const int cw = image ? image->width() : layer.width;
    const int ch = image ? image->height() : layer.height;
    if (cw < 1 || ch < 1) {
        if (onEmptyLayer) onEmptyLayer();
        return;
    }
    const Point trace = art.activeCelPosition(index);
    std::vector<std::uint8_t> pixels = image ? std::vector<std::uint8_t>(image->pixels().begin(), image->pixels().end())
                                             : std::vector<std::uint8_t>(std::size_t(cw) * std::size_t(ch) * 4, 0);
    const auto alphaAt
        = [&](int x, int y) { return pixels[(std::size_t(y) * std::size_t(cw) + std::size_t(x)) * 4 + 3]; };

    // The selection is in canvas pixels; the cel's pixel (x, y) lies on (x + tx, y + ty).
    const std::int64_t tx = truncInt(trace.x), ty = truncInt(trace.y);
    Rect box;
    std::vector<bool> mask;
    if (art.selection) {
        const Rect& b = art.selection->bounds;
        // The box keeps the full selection bounds, even where they reach beyond the cel, while the
        // loops below are cut to the cel. Scaling therefore works on the box the person drew.
        box = {{b.minX() - double(tx), b.minY() - double(ty)}, {b.maxX() - b.minX(), b.maxY() - b.minY()}};
        // A filled mask means a selection exists, even if no entry in it is true. An empty mask is
        // the sign for no selection, and extractSource, clearSourceArea and the content test
        // depend on that difference.
        mask.assign(std::size_t(cw) * std::size_t(ch), false);
        const int x0 = std::max(truncInt(box.minX()), 0), x1 = std::min(cw, truncInt(box.maxX()));
        const int y0 = std::max(truncInt(box.minY()), 0), y1 = std::min(ch, truncInt(box.maxY()));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (art.selection->contains(x + tx, y + ty))
                    mask[std::size_t(y) * std::size_t(cw) + std::size_t(x)] = true;
    } else {
        // The limits start inside out, so a cel without a visible pixel leaves maxX at -1 and the
        // box empty. Visible pixels in columns 3 to 5 give origin 3 and width 5 + 1 - 3 = 3.
        int minX = cw, minY = ch, maxX = -1, maxY = -1;
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x)
                if (alphaAt(x, y)) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        if (maxX >= 0) box = {{double(minX), double(minY)}, {double(maxX + 1 - minX), double(maxY + 1 - minY)}};
    }
    // The negated comparison also turns away a size that is NaN.
    if (!(box.size.width > 0) || !(box.size.height > 0)) {
        if (onEmptyLayer) onEmptyLayer();
        return;
    }
    const int x0 = std::max(truncInt(box.minX()), 0), x1 = std::min(cw, truncInt(box.maxX()));
    const int y0 = std::max(truncInt(box.minY()), 0), y1 = std::min(ch, truncInt(box.maxY()));
    // A selection can lie over transparent pixels alone, or beside the cel. Then there is nothing
    // to lift, and the search stops at the first visible pixel it finds.
    bool content = false;
    for (int y = y0; y < y1 && !content; ++y)
        for (int x = x0; x < x1 && !content; ++x)
            content = (mask.empty() || mask[std::size_t(y) * std::size_t(cw) + std::size_t(x)]) && alphaAt(x, y) != 0;
    if (!content) {
        if (onEmptyLayer) onEmptyLayer();
        return;
    }

    // A refresh still waiting from an earlier transform would otherwise draw in the middle of the
    // new one.
    if (scheduler && trailingRefresh) scheduler->cancel(*trailingRefresh);
    trailingRefresh.reset();
    layerIndex = index;
    // Remembers which layer and frame were lifted from. Indices can shift while the transform is
    // open, so followTarget finds them again before the cel is written back.
    celTarget_ = HistoryManager::CelTarget::active(art, index);
    canvasWidth = cw;
    canvasHeight = ch;
    artworkWidth = art.width;
    artworkHeight = art.height;
    tracePosition = trace;
    shouldResizeLayer = layer.isReference;
    originalSelection = art.selection;
    selectionMask = std::move(mask);
    boundingBox = box;
    originalBox = box;
    pivotRelativeX = pivotRelativeY = 0.5;
    pivotPoint = originalPivot = {box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
    rotation = 0;
    scaleX = scaleY = 1;
    translateOffset = {};
    preTransformPixels = std::move(pixels);
    // Needs originalBox, selectionMask, the cel size and preTransformPixels from the lines above;
    // the downsampled copy is then taken from the source this fills.
    extractSource();
    buildDownsampledSource();

    // Lift the piece: the cel keeps everything else. Lifting is no edit yet;
    // the commit is, when it changed something.
    std::vector<std::uint8_t> lifted = preTransformPixels;
    // The hole is cut into a copy. preTransformPixels has to stay complete, because cancelling
    // writes it back and the commit builds its result from it.
    clearSourceArea({lifted.data(), cw, ch});
    Artwork edited = context.artwork;
    storeCel(edited, celTarget_, cw, ch, lifted, std::nullopt);
    context.updateWorkingState(std::move(edited));

    // The cached overlay is keyed by rotation, scale and algorithms and not by the piece. Without
    // this reset a new piece with equal numbers would show the picture of the last one.
    overlayKey.reset();
    rasterizedOverlay.reset();
    rasterizedOverlayRect = {};
    lastRasterTime = -1;
    // The callbacks run last, when the piece and the lifted cel are both in place, so a listener
    // may ask for the preview at once.
    setActive(true);
    changed();
}

void TransformTool::extractSource()
{
    // Copies the box into an image of its own size. Positions outside the cel or outside the
    // selection stay transparent, so the box keeps its shape and pixel (0, 0) of source is cel
    // pixel (sourceLeft, sourceTop).
    const int W = truncInt(std::fabs(originalBox.size.width));
    const int H = truncInt(std::fabs(originalBox.size.height));
    sourceLeft = truncInt(originalBox.origin.x);
    sourceTop = truncInt(originalBox.origin.y);
    source = {};
    if (W < 1 || H < 1) return;
    source.width = W;
    source.height = H;
    source.pixels.assign(std::size_t(W) * std::size_t(H) * 4, 0);
    for (int y = 0; y < H; ++y) {
        // Summed in 64 bits, since a box far from the cel could carry the sum past the range of
        // int.
        const std::int64_t ly = std::int64_t(sourceTop) + y;
        if (ly < 0 || ly >= canvasHeight) continue;
        for (int x = 0; x < W; ++x) {
            const std::int64_t lx = std::int64_t(sourceLeft) + x;
            if (lx < 0 || lx >= canvasWidth) continue;
            const std::size_t i = std::size_t(ly) * std::size_t(canvasWidth) + std::size_t(lx);
            if (!selectionMask.empty() && !selectionMask[i]) continue;
            std::memcpy(source.pixels.data() + (std::size_t(y) * std::size_t(W) + std::size_t(x)) * 4,
                preTransformPixels.data() + i * 4, 4);
        }
    }
}

void TransformTool::buildDownsampledSource()
{
    // Makes a smaller copy for the RotSprite preview when the piece exceeds previewPixelLimit,
    // using the smallest whole factor that fits. Leftover rows and columns are dropped: 1001 wide
    // at factor 2 gives 500. A piece so thin that a side becomes 0 leaves an empty copy, and the
    // preview then falls back to nearest sampling.
    const int W = source.width, H = source.height;
    downsampledSource = {};
    downsampleFactor = 1;
    if (std::int64_t(W) * H <= previewPixelLimit) return;
    int f = 2;
    while (std::int64_t(W / f) * (H / f) > previewPixelLimit) ++f;
    downsampleFactor = f;
    downsampledSource.width = W / f;
    downsampledSource.height = H / f;
    downsampledSource.pixels.assign(std::size_t(W / f) * std::size_t(H / f) * 4, 0);
    // Takes the top left pixel of each f x f block instead of an average, so no colour appears
    // that the piece does not have.
    for (int y = 0; y < H / f; ++y)
        for (int x = 0; x < W / f; ++x)
            std::memcpy(downsampledSource.pixels.data() + (std::size_t(y) * std::size_t(W / f) + std::size_t(x)) * 4,
                source.pixels.data() + (std::size_t(y) * f * std::size_t(W) + std::size_t(x) * f) * 4, 4);
}

void TransformTool::cancelTransform(const ToolContext& context)
{
    // Calling this without an open transform does nothing, which lets the Escape key and
    // commitTransform call it freely.
    if (!isActive_) return;
    // The cel and the selection as they were before the lift: the document
    // is as it was, so it is not told of an edit.
    if (context.getArtwork) {
        Artwork art = context.getArtwork();
        // Brings the stored indices up to date first. The result can be ignored because storeCel
        // writes nothing once the layer or frame is gone.
        followTarget(art);
        storeCel(art, celTarget_, canvasWidth, canvasHeight, preTransformPixels, std::nullopt);
        if (originalSelection) art.selection = originalSelection;
        context.updateWorkingState(std::move(art));
    }
    resetState();
}

bool TransformTool::followTarget(const Artwork& art)
{
    // Looks the layer and the frame up by id and refreshes the stored indices. If a layer was
    // inserted below while the piece was lifted, index 2 becomes 3 here. When either is gone the
    // target is left untouched and false is returned.
    if (!celTarget_.layerId || !celTarget_.frameId) return false;
    const auto layer = art.layerIndex(*celTarget_.layerId);
    const auto frame = std::find_if(
        art.frames.begin(), art.frames.end(), [&](const Frame& f) { return f.id == *celTarget_.frameId; });
    if (!layer || frame == art.frames.end()) return false;
    celTarget_.layerIndex = *layer;
    celTarget_.frameIndex = frame - art.frames.begin();
    layerIndex = int(*layer);
    return true;
}

bool TransformTool::changesNothing() const
{
    // Compared exactly. A rotate drag is rounded to tenths of a degree, so turning back to within
    // 0.04 degrees gives a true 0 and counts as no change.
    return scaleX == 1 && scaleY == 1 && rotation == 0 && translateOffset.x == 0 && translateOffset.y == 0;
}

void TransformTool::resetState()
{
    // Cancelled before the piece is dropped, so that no late refresh runs for a transform that has
    // ended.
    if (scheduler && trailingRefresh) scheduler->cancel(*trailingRefresh);
    trailingRefresh.reset();
    const bool wasActive = isActive_;
    boundingBox = originalBox = rasterizedOverlayRect = {};
    pivotPoint = originalPivot = translateOffset = tracePosition = {};
    pivotRelativeX = pivotRelativeY = 0.5;
    rotation = 0;
    scaleX = scaleY = 1;
    preTransformPixels = {};
    selectionMask = {};
    source = {};
    downsampledSource = {};
    downsampleFactor = 1;
    rasterizedOverlay.reset();
    overlayKey.reset();
    originalSelection.reset();
    activeHandle.reset();
    // Far in the past, so the next press on a pivot cannot pair up with one from this transform.
    lastPivotClickTime = -1e9;
    lastRasterTime = -1;
    shouldResizeLayer = false;
    canvasWidth = canvasHeight = 0;
    artworkWidth = artworkHeight = 0;
    isActive_ = false;
    celTarget_ = {};
    // Comes after the fields are cleared, so a listener sees a finished tool and may start
    // something new.
    if (onActiveChanged) onActiveChanged(false);
    (void)wasActive;
}

bool TransformTool::handleKeyDown(std::uint16_t keyCode, ModifierFlags, ToolContext context)
{
    // Escape and Return are reported as handled even without an open transform; the methods they
    // call return by themselves in that case.
    if (keyCode == keyCode::escape) {
        cancelTransform(context);
        return true;
    }
    if (keyCode == keyCode::returnKey) {
        commitTransform(context);
        return true;
    }
    return false;
}

// ---- Pointer -------------------------------------------------------------------------

void TransformTool::pointerDown(ToolContext context, double x, double y)
{
    const PixelPoint p = context.pixelPoint(x, y);
    // The first press only lifts the piece. No handle is set, so dragging on from that press moves
    // nothing.
    if (!isActive_) {
        beginTransform(context);
        return;
    }
    // Cleared up front so that a press which hits nothing leaves pointerDragged without a handle
    // to act on.
    activeHandle.reset();
    const double zoom = context.zoomLevel > 0 ? context.zoomLevel : 1;
    // The pivot lies inside the piece: it takes a press only on its drawn
    // mark, so that zoomed in the piece around it still moves.
    const Point at = canvasPointOf(context, x, y);
    const Point probe = handlesReachInViewPoints(zoom) ? at : Point {double(p.x), double(p.y)};
    const std::optional<BoundingHandle> h = handleAt(probe.x, probe.y, zoom, onPivotMark(at.x, at.y, zoom));
    if (!h) return;
    const Point local {double(p.x) - tracePosition.x, double(p.y) - tracePosition.y};
    if (*h == BoundingHandle::pivot) {
        const double t = now();
        // Two presses on the pivot, close in time and place, send it back to the centre of the
        // box. The distance allowed is 6 view points but at least 4 pixels: 6 pixels at zoom 1, 4
        // at zoom 3.
        if (t - lastPivotClickTime < doubleClickInterval
            && std::hypot(local.x - lastPivotClickPoint.x, local.y - lastPivotClickPoint.y) < std::max(6 / zoom, 4.0)) {
            // Put far back so that a third press starts a new pair. The return leaves activeHandle
            // empty, so the pointer can move after the double click without dragging the pivot
            // away again.
            lastPivotClickTime = -1e9;
            pivotRelativeX = pivotRelativeY = 0.5;
            updatePivotFromRelative();
            updatePreview();
            changed();
            return;
        }
        lastPivotClickTime = t;
        lastPivotClickPoint = local;
    }
    // The drag keeps its starting values and each move is worked out from them, not from the
    // previous move. Bringing the pointer back to its start thus brings the numbers back, with no
    // rounding piled up.
    activeHandle = h;
    dragStartPoint = local;
    dragStartBox = boundingBox;
    dragStartPivot = pivotPoint;
    dragStartRotation = rotation;
    dragStartScaleX = scaleX;
    dragStartScaleY = scaleY;
    dragStartTranslate = translateOffset;
}

void TransformTool::pointerDragged(ToolContext context, double x, double y)
{
    if (!isActive_ || !activeHandle) return;
    const PixelPoint p = context.pixelPoint(x, y);
    const Point local {double(p.x) - tracePosition.x, double(p.y) - tracePosition.y};
    double dx = local.x - dragStartPoint.x, dy = local.y - dragStartPoint.y;
    const ModifierFlags m = context.modifierFlags;
    // One flag for two effects: equal scales on the resize handles and 45 degree steps on the
    // rotate handles.
    const bool constrain = m.hasShift() || proportionalScale;
    const BoundingHandle h = *activeHandle;
    switch (h) {
    case BoundingHandle::topLeft:
    case BoundingHandle::top:
    case BoundingHandle::topRight:
    case BoundingHandle::left:
    case BoundingHandle::right:
    case BoundingHandle::bottomLeft:
    case BoundingHandle::bottom:
    case BoundingHandle::bottomRight: {
        // The box is turned: measure the pointer along its own axes.
        if (rotation != 0) {
            // Turns the movement back by the rotation. With the box at a quarter turn, moving the
            // pointer 4 down (dx = 0, dy = 4) gives rx = 4 and ry = 0, so it changes the width.
            const double c = std::cos(rotation), s = std::sin(rotation);
            const double rx = dx * c + dy * s, ry = -dx * s + dy * c;
            dx = rx;
            dy = ry;
        }
        applyHandleDrag(h, constrain, m.hasOption(), scaleSnapEnabled || m.hasCommand(), dx, dy);
        updatePreview();
        break;
    }
    case BoundingHandle::rotateTopLeft:
    case BoundingHandle::rotateTopRight:
    case BoundingHandle::rotateBottomLeft:
    case BoundingHandle::rotateBottomRight: {
        // The piece turns by the angle the pointer has swept around the pivot since the press.
        // Pressing right of the pivot gives a0 = 0; the pointer straight below it gives 90
        // degrees, clockwise because y grows downwards.
        const double a0 = std::atan2(dragStartPoint.y - dragStartPivot.y, dragStartPoint.x - dragStartPivot.x);
        double a = std::atan2(local.y - dragStartPivot.y, local.x - dragStartPivot.x) - a0 + dragStartRotation;
        // Snaps the total angle, not the change in this drag: 50 degrees becomes 45, and 70
        // becomes 90 since 70 / 45 = 1.56 rounds to 2.
        if (constrain) a = roundAway(a / (std::numbers::pi / 4)) * (std::numbers::pi / 4);
        // Rounds to tenths of a degree: 30.27 becomes 303 / 10 = 30.3.
        a = roundAway(a * 180 / std::numbers::pi * 10) / 10 * std::numbers::pi / 180;
        rotation = a;
        updatePreview();
        break;
    }
    case BoundingHandle::pivot: {
        // Only the shown pivot moves. originalPivot, about which the piece is drawn, waits for
        // pointerUp, so the picture stays still and needs no refresh here.
        pivotPoint = local;
        const Rect r = shownBox();
        // Guards the division. The fractions may leave 0 to 1, since the pivot can be dragged
        // outside the box.
        if (r.size.width != 0 && r.size.height != 0) {
            pivotRelativeX = (local.x - r.origin.x) / r.size.width;
            pivotRelativeY = (local.y - r.origin.y) / r.size.height;
        }
        break;
    }
    case BoundingHandle::interior:
        // boundingBox stays as it is, because shownBox adds the offset. originalPivot needs no
        // change either: the offset and pivotPoint grow by the same amount, so their difference
        // stays.
        translateOffset = {dragStartTranslate.x + dx, dragStartTranslate.y + dy};
        // The pivot goes with the box.
        pivotPoint = {dragStartPivot.x + dx, dragStartPivot.y + dy};
        updatePreview();
        break;
    }
    changed();
}

void TransformTool::pointerUp(ToolContext, double, double)
{
    if (activeHandle) {
        // Rotating about a moved pivot is a move of the piece as well: keep
        // the piece where it is shown by folding the change into the offset.
        // The shown pivot is the map's centre plus the move: the piece turns
        // about the pivot where the box is.
        if (*activeHandle == BoundingHandle::pivot && rotation != 0) {
            // From centre S to S' with the same map: the move grows by
            // d - R^-1 d, d = S' - S.
            const double c = std::cos(rotation), s = std::sin(rotation);
            // Measured from the centre the map still uses to the place where the pivot was
            // dropped. At a quarter turn (c = 0, s = 1) with dx = 4 and dy = 0 the offset grows by
            // (4 - 0, 0 - (-4)) = (4, 4), and originalPivot then moves by (0, -4), which leaves
            // the picture where it was.
            const double dx = pivotPoint.x - (originalPivot.x + translateOffset.x);
            const double dy = pivotPoint.y - (originalPivot.y + translateOffset.y);
            translateOffset.x += dx - (c * dx + s * dy);
            translateOffset.y += dy - (-s * dx + c * dy);
        }
        // Restores the rule that pivotPoint is originalPivot plus translateOffset. It must follow
        // the correction above, as it uses the corrected offset.
        originalPivot = {pivotPoint.x - translateOffset.x, pivotPoint.y - translateOffset.y};
        if (*activeHandle == BoundingHandle::pivot) updatePreview();
    }
    activeHandle.reset();
    changed();
}

void TransformTool::applyHandleDrag(
    BoundingHandle handle, bool constrain, bool fromCentre, bool snap, double dx, double dy)
{
    // Works in a fixed order: new signed size, kept pixel, lock, snap, size limit, then the offset
    // that holds the opposite side still. The limit comes after lock and snap because both can
    // enlarge an axis.
    const double W = std::fabs(originalBox.size.width), H = std::fabs(originalBox.size.height);
    if (!(W > 0) || !(H > 0)) return;
    const double s0x = dragStartScaleX, s0y = dragStartScaleY;
    const double startW = W * s0x, startH = H * s0y;
    // When scaling from the centre both sides move, so the size changes by twice the pointer's
    // way.
    const double k = fromCentre ? 2 : 1;
    using B = BoundingHandle;
    B role = handle;
    if (!fromCentre) {
        // On a mirrored axis the handle seen at the left holds the right edge of the original box.
        // With W = 20 and scale -1, pulling it 5 outwards (dx = -5) gives -20 + (-5) = -25:
        // larger, and still mirrored.
        if (s0x < 0) {
            if (role == B::topLeft)
                role = B::topRight;
            else if (role == B::topRight)
                role = B::topLeft;
            else if (role == B::left)
                role = B::right;
            else if (role == B::right)
                role = B::left;
            else if (role == B::bottomLeft)
                role = B::bottomRight;
            else if (role == B::bottomRight)
                role = B::bottomLeft;
        }
        // Works on the role already swapped above, so on a piece mirrored both ways topLeft goes
        // to topRight and then to bottomRight.
        if (s0y < 0) {
            if (role == B::topLeft)
                role = B::bottomLeft;
            else if (role == B::bottomLeft)
                role = B::topLeft;
            else if (role == B::top)
                role = B::bottom;
            else if (role == B::bottom)
                role = B::top;
            else if (role == B::topRight)
                role = B::bottomRight;
            else if (role == B::bottomRight)
                role = B::topRight;
        }
    }
    // For an edge handle neither flag of the other axis is set, and that axis keeps its starting
    // size.
    const bool leftSide = role == B::topLeft || role == B::left || role == B::bottomLeft;
    const bool rightSide = role == B::topRight || role == B::right || role == B::bottomRight;
    const bool topSide = role == B::topLeft || role == B::top || role == B::topRight;
    const bool bottomSide = role == B::bottomLeft || role == B::bottom || role == B::bottomRight;
    // A side taken onto the opposite one keeps a pixel of the piece, on the
    // side it started; past it the piece turns over, as large as the
    // distance. A side already under a pixel (typed so) is left as asked.
    const auto keepPixel = [](double size, double start) {
        // Starting from 10, a size of 0.4 or 0 becomes 1 and -0.4 becomes -1, while -3 passes
        // unchanged as a piece turned over and 3 wide.
        if (std::fabs(size) >= 1 || std::fabs(start) < 1) return size;
        return double(size == 0 ? sign(start) : sign(size));
    };
    // The size is signed, with the sign holding the mirroring. From 20, dragging the right side by
    // 5 gives 25, or 30 from the centre; dragging the left side by 5 gives 15.
    const double width = keepPixel(leftSide ? startW - k * dx : rightSide ? startW + k * dx : startW, startW);
    const double height = keepPixel(topSide ? startH - k * dy : bottomSide ? startH + k * dy : startH, startH);
    double sx = width / W, sy = height / H;
    // Never zero, so the map keeps an inverse; the size limit is held below,
    // after the lock, so that it can say which side held.
    const auto nonZero = [](double s) { return std::fabs(s) < 0.001 ? 0.001 * sign(s) : s; };
    // Very small scales still arrive here: one kept pixel of a piece 2000 wide is 0.0005, which is
    // raised to 0.001, and a side that began under a pixel may have reached 0.
    sx = nonZero(sx);
    sy = nonZero(sy);
    if (constrain) {
        // Both axes get the same magnitude and keep their own signs, so the lock holds the
        // proportions of the original box and not those at the start of the drag. A corner follows
        // the axis that changed more: from 1 and 1 to 1.5 and 1.2, both become 1.5.
        const int gx = sign(sx), gy = sign(sy);
        if (handle == B::left || handle == B::right)
            sy = std::fabs(sx) * gy;
        else if (handle == B::top || handle == B::bottom)
            sx = std::fabs(sy) * gx;
        else if (std::fabs(std::fabs(sy) - std::fabs(s0y)) > std::fabs(std::fabs(sx) - std::fabs(s0x)))
            sx = std::fabs(sy) * gx;
        else
            sy = std::fabs(sx) * gy;
    }
    // Snapping after the lock keeps the lock intact, since equal magnitudes snap to equal values.
    // The sign is put back because the list is searched by magnitude.
    if (snap) {
        sx = sign(sx) * nearestSnapScale(std::fabs(sx));
        sy = sign(sy) * nearestSnapScale(std::fabs(sy));
    }
    // The largest side holds the last word: with the lock both axes take
    // the tighter of the two limits, so the proportions stay.
    const double capX = maxTransformedSide / W, capY = maxTransformedSide / H;
    dragNote_.clear();
    if (constrain) {
        const bool byWidth = capX <= capY;
        const double cap = std::min(capX, capY);
        if (std::fabs(sx) > cap || std::fabs(sy) > cap) {
            sx = cap * sign(sx);
            sy = cap * sign(sy);
            // The side the drag asked for, as the lock above chose it.
            const bool heightLeads
                = std::fabs(std::fabs(height / H) - std::fabs(s0y)) > std::fabs(std::fabs(width / W) - std::fabs(s0x));
            const bool dragsWidth
                = handle == B::left || handle == B::right || (handle != B::top && handle != B::bottom && !heightLeads);
            // Says when the limit came from the side that was not dragged. Pulling the bottom edge
            // of a 400 x 100 piece with the lock on stops at the width, so the note names the
            // width and mentions the proportions.
            dragNote_ = heldScaleNote(byWidth, byWidth != dragsWidth);
        }
    } else {
        // Tests the size the pointer asked for, before snapping, so the note appears even if the
        // snap already brought the scale under the limit. With both sides held, the note names the
        // width.
        const bool heldX = std::fabs(width) / W > capX, heldY = std::fabs(height) / H > capY;
        if (std::fabs(sx) > capX) sx = capX * sign(sx);
        if (std::fabs(sy) > capY) sy = capY * sign(sy);
        if (heldX || heldY) dragNote_ = heldScaleNote(heldX, false);
    }
    // Ties the note to these exact scales; see dragScaleNote.
    dragNotedScales_ = {sx, sy};
    // The fixed point, measured from the top left of the original box: its middle when scaling
    // from the centre, otherwise the side opposite the dragged one.
    double ax = W / 2, ay = H / 2;
    if (!fromCentre) {
        ax = leftSide ? W : rightSide ? 0 : W / 2;
        ay = topSide ? H : bottomSide ? 0 : H / 2;
    }
    // A point ax into the box is shown at ax * scale + offset, so the offset takes up whatever the
    // scale changes there. With W = 20 and the left side pulled in by 5, sx = 0.75 and ax = 20,
    // and the offset grows by 0.25 * 20 = 5: in the unturned box the right edge stays.
    translateOffset = {(s0x - sx) * ax + dragStartTranslate.x, (s0y - sy) * ay + dragStartTranslate.y};
    scaleX = sx;
    scaleY = sy;
    // Keeps the unmoved origin and a signed size. The pivot update has to follow, since it reads
    // this box and the new offset.
    boundingBox = {originalBox.origin, {W * sx, H * sy}};
    updatePivotFromRelative();
}

std::string heldScaleNote(bool byWidth, bool carriedByLock)
{
    return "At most " + std::to_string(int(maxTransformedSide)) + " px " + (byWidth ? "wide" : "high")
        + (carriedByLock ? " (proportions locked)" : "");
}

std::string TransformTool::dragScaleNote() const
{
    // The note lives as long as the scales are the ones the drag left. A typed percentage that
    // changes either scale makes the pair differ, and the note disappears without being cleared.
    return isActive_ && dragNotedScales_ == std::pair {scaleX, scaleY} ? dragNote_ : std::string();
}

void TransformTool::setScaleXPercent(double percent)
{
    const double f = percent / 100;
    // Zero would leave the map without an inverse; zero, infinite and NaN input is ignored and the
    // scale stays. A negative percentage mirrors.
    if (f == 0 || !std::isfinite(f)) return;
    const double W = std::fabs(originalBox.size.width);
    double m = std::fabs(f);
    if (W > 0) m = std::min(m, 4096 / W);
    const double s = m * sign(f);
    // Uses the old scaleX, so it must stand before the assignment. The box grows about its centre:
    // W = 20 from 100 to 200 percent adds 20 * 0.5 * (1 - 2) = -10, which puts 10 of the 20 new
    // pixels on either side.
    translateOffset.x += W * 0.5 * (scaleX - s);
    scaleX = s;
    boundingBox = {originalBox.origin, {W * scaleX, std::fabs(originalBox.size.height) * scaleY}};
    updatePivotFromRelative();
    updatePreview();
    changed();
}

void TransformTool::setScaleYPercent(double percent)
{
    // The height's counterpart of setScaleXPercent, with the same limit and fixed centre. Neither
    // setter touches the other axis.
    const double f = percent / 100;
    if (f == 0 || !std::isfinite(f)) return;
    const double H = std::fabs(originalBox.size.height);
    double m = std::fabs(f);
    if (H > 0) m = std::min(m, 4096 / H);
    const double s = m * sign(f);
    translateOffset.y += H * 0.5 * (scaleY - s);
    scaleY = s;
    boundingBox = {originalBox.origin, {std::fabs(originalBox.size.width) * scaleX, H * scaleY}};
    updatePivotFromRelative();
    updatePreview();
    changed();
}

void TransformTool::applyScaleToBoundingBox()
{
    // Rebuilds the box from scaleX and scaleY as they stand. The offset is left alone, so unlike
    // the percentage setters this does not hold the centre: with positive scales the top left of
    // the unturned box stays.
    if (!isActive_) return;
    boundingBox = {
        originalBox.origin, {std::fabs(originalBox.size.width) * scaleX, std::fabs(originalBox.size.height) * scaleY}};
    updatePivotFromRelative();
    updatePreview();
    changed();
}

// ---- Preview ---------------------------------------------------------------------------

void TransformTool::updatePreview()
{
    if (!isActive_ || canvasWidth < 1 || canvasHeight < 1) {
        rasterizedOverlay.reset();
        return;
    }
    if (scheduler) {
        const double t = now();
        // The time still to wait before the next drawing. With an interval of 0.03 and the last
        // drawing 0.01 ago it is 0.02. A lastRasterTime below zero means nothing was drawn yet,
        // and the drawing goes ahead.
        const double wait = lastRasterTime < 0 ? 0 : previewInterval - (t - lastRasterTime);
        if (wait >= 0 && lastRasterTime >= 0) {
            // Too soon: one trailing refresh shows the last change.
            if (!trailingRefresh)
                trailingRefresh = scheduler->after(wait + 0.001, [this] {
                    // Cleared first, so that the call below can plan another refresh. The 0.001
                    // added to the wait lets this run after the interval is over. A refresh
                    // already waiting is not pushed back, so a steady drag still gets its
                    // drawings.
                    trailingRefresh.reset();
                    updatePreview();
                    changed();
                });
            return;
        }
        lastRasterTime = t;
    }
    refreshPreview();
}

void TransformTool::refreshPreview()
{
    // Everything the overlay's pixels depend on, apart from the piece itself. The offset is
    // missing on purpose: a plain move keeps the image and only places it anew.
    const std::array<double, 5> key {
        rotation, scaleX, scaleY, double(int(rotationAlgorithm)), double(int(scalingAlgorithm))};
    if (overlayKey != key) {
        overlayKey = key;
        buildOverlay();
    }
    placeOverlay();
}

void TransformTool::buildOverlay()
{
    // Leaving the overlay empty is a valid result: previewPiece then draws the piece with nearest
    // sampling.
    rasterizedOverlay.reset();
    if (isEmptyImage(source)) return;
    if (rotation != 0 && rotationAlgorithm == RotationAlgorithm::rotSprite) {
        // The reduced copy is scaled up by its factor in the same call: at factor 2 and scale 1 it
        // is drawn at scale 2, so the preview has about the size of the final piece.
        RgbaImage out = downsampleFactor < 2
            ? rotSpriteTransform(source.pixels, source.width, source.height, rotation, scaleX, scaleY)
            : rotSpriteTransform(downsampledSource.pixels, downsampledSource.width, downsampledSource.height, rotation,
                scaleX * downsampleFactor, scaleY * downsampleFactor);
        if (!isEmptyImage(out)) rasterizedOverlay = std::move(out);
        return;
    }
    // Plain mirroring has a magnitude of 1 and is left to nearest sampling, which copies the
    // pixels one to one. commitTransform decides with the same condition, so a change here belongs
    // there too.
    if (rotation == 0 && scalingAlgorithm == ScalingAlgorithm::scale2x
        && (std::fabs(scaleX) != 1 || std::fabs(scaleY) != 1)) {
        const Rect r = shownBox();
        // rasterizeScale2x and commitTransform work out the size with this same formula; if one
        // differed, the piece would be cut or its extent would be wrong.
        const int w = std::max(truncInt(std::fabs(scaleX) * std::fabs(originalBox.size.width)), 1);
        const int h = std::max(truncInt(std::fabs(scaleY) * std::fabs(originalBox.size.height)), 1);
        // Beyond this the canvas draws the piece itself (nearest).
        if (std::int64_t(w) * h > 16 * 1024 * 1024) return;
        RgbaImage out;
        out.width = w;
        out.height = h;
        out.pixels.assign(std::size_t(w) * std::size_t(h) * 4, 0);
        const int left = int(std::floor(r.minX())), top = int(std::floor(r.minY()));
        // The buffer begins at the piece's own corner, so the whole result fits and clipping to
        // the canvas is left to previewPiece.
        rasterizeScale2x({out.pixels.data(), w, h, left, top});
        rasterizedOverlay = std::move(out);
    }
}

void TransformTool::placeOverlay()
{
    if (!rasterizedOverlay) {
        rasterizedOverlayRect = {};
        return;
    }
    const Rect r = shownBox();
    const double w = rasterizedOverlay->width, h = rasterizedOverlay->height;
    // A turned result has a size of its own and is centred on the shown box. commitTransform finds
    // the corner with the same formula.
    if (rotation != 0) {
        const double cx = r.origin.x + r.size.width / 2, cy = r.origin.y + r.size.height / 2;
        rasterizedOverlayRect = {{std::floor(cx - w * 0.5), std::floor(cy - h * 0.5)}, {w, h}};
    } else {
        rasterizedOverlayRect = {{std::floor(r.minX()), std::floor(r.minY())}, {w, h}};
    }
}

// ---- Resamplers ---------------------------------------------------------------------------

std::uint32_t TransformTool::sourceAt(std::int64_t celX, std::int64_t celY) const
{
    // Takes cel positions and answers 0, transparent, for anything outside the lifted box, so the
    // resamplers may ask beyond its edges.
    const std::int64_t x = celX - sourceLeft, y = celY - sourceTop;
    if (x < 0 || y < 0 || x >= source.width || y >= source.height) return 0;
    std::uint32_t v;
    std::memcpy(&v, source.pixels.data() + (std::size_t(y) * std::size_t(source.width) + std::size_t(x)) * 4, 4);
    return v;
}

void TransformTool::clearSourceArea(Dest d) const
{
    const int x0 = std::max(truncInt(originalBox.minX()), 0), x1 = std::min(canvasWidth, truncInt(originalBox.maxX()));
    const int y0 = std::max(truncInt(originalBox.minY()), 0), y1 = std::min(canvasHeight, truncInt(originalBox.maxY()));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(canvasWidth) + std::size_t(x);
            // Has to match what extractSource took. With a selection the selected pixels are
            // cleared; without one it is the visible pixels in the box.
            const bool lifted = selectionMask.empty() ? preTransformPixels[i * 4 + 3] != 0 : bool(selectionMask[i]);
            if (!lifted) continue;
            // Maps the cel pixel into the buffer, which may be padded; what falls outside it is
            // skipped.
            const int c = x - d.ox, r = y - d.oy;
            if (c >= 0 && r >= 0 && c < d.width && r < d.height) storeAt(d.px, d.width, c, r, 0);
        }
}

std::int64_t TransformTool::rasterizeNearest(Dest d, bool wholeBuffer) const
{
    // Walks over the destination and asks, for each pixel's centre, which source pixel lies there.
    // This leaves no holes when enlarging. The number of pixels written is returned, and the
    // commit uses 0 to see that nothing landed.
    if (d.width < 1 || d.height < 1 || isEmptyImage(source)) return 0;
    int cx0 = 0, cx1 = d.width - 1, cy0 = 0, cy1 = d.height - 1;
    // An unturned piece can only touch the pixels around its shown box, so the rest is skipped,
    // with a margin of one pixel for rounding. Callers whose buffer is already cut to the piece
    // pass wholeBuffer.
    if (rotation == 0 && !wholeBuffer) {
        const Rect r = shownBox();
        cx0 = std::max(int(std::floor(r.minX())) - 1 - d.ox, 0);
        cx1 = std::min(int(std::ceil(r.maxX())) + 1 - d.ox, d.width - 1);
        cy0 = std::max(int(std::floor(r.minY())) - 1 - d.oy, 0);
        cy1 = std::min(int(std::ceil(r.maxY())) + 1 - d.oy, d.height - 1);
        if (cx0 > cx1 || cy0 > cy1) return 0;
    }
    const double p = originalPivot.x, q = originalPivot.y;
    const double tx = translateOffset.x, ty = translateOffset.y;
    const double bx = originalBox.origin.x, by = originalBox.origin.y;
    const double c = std::cos(rotation), s = std::sin(rotation);
    const double ix = scaleX == 0 ? 0 : 1 / scaleX, iy = scaleY == 0 ? 0 : 1 / scaleY;
    // The bands may run on several threads. Each counts on its own and adds once at the end; they
    // write different rows, so the pixels need no lock.
    std::atomic<std::int64_t> stored = 0;
    parallelRows(cy1 - cy0 + 1, 32, [&](int begin, int end) {
        std::int64_t band = 0;
        for (int row = cy0 + begin; row < cy0 + end; ++row) {
            // The half pixel samples at the centre. With scale 2, the box at 0 and no move, column
            // 3 gives 3.5 / 2 = 1.75 and so source column 1, and column 4 gives 2.25 and so column
            // 2.
            const double v = row + d.oy + 0.5 - ty - q;
            for (int col = cx0; col <= cx1; ++col) {
                const double u = col + d.ox + 0.5 - tx - p;
                // Undoes transformedBounds step by step: offset and pivot off, turned back by the
                // angle, then divided by the scale about the box's corner.
                const double ru = c * u + s * v, rv = -s * u + c * v;
                const double sx = std::floor(bx + ix * (p + ru - bx));
                const double sy = std::floor(by + iy * (q + rv - by));
                // Stops NaN and huge values before the conversion to an integer, which would be
                // undefined for them.
                if (!(std::fabs(sx) < 1e9 && std::fabs(sy) < 1e9)) continue;
                const std::uint32_t px = sourceAt(std::int64_t(sx), std::int64_t(sy));
                // Transparent pixels are not written, so what the cel holds under the piece's
                // empty parts stays visible.
                if (alphaOf(px) == 0) continue;
                storeAt(d.px, d.width, col, row, px);
                ++band;
            }
        }
        stored += band;
    });
    return stored;
}

std::int64_t TransformTool::rasterizeScale2x(Dest d) const
{
    if (isEmptyImage(source)) return 0;
    std::int64_t stored = 0;
    // Samples the doubled image at the wanted scale. It ignores rotation, so callers use it only
    // when rotation is 0.
    const RgbaImage doubled = scale2xImage(source.pixels, source.width, source.height);
    const double ax = std::fabs(scaleX), ay = std::fabs(scaleY);
    const int outW = std::max(truncInt(ax * std::fabs(originalBox.size.width)), 1);
    const int outH = std::max(truncInt(ay * std::fabs(originalBox.size.height)), 1);
    const Rect r = shownBox();
    const int originX = int(std::floor(r.minX())), originY = int(std::floor(r.minY()));
    for (int row = 0; row < outH; ++row) {
        const int dr = originY + row - d.oy;
        if (dr < 0 || dr >= d.height) continue;
        // A mirrored axis reads from the far end: with outH = 4, row 0 takes source row 3.
        const int rr = scaleY < 0 ? outH - 1 - row : row;
        // Steps through the doubled image. At scale 2 this is rr itself, a plain copy; at scale 3
        // rows 0 to 5 read 0, 0, 1, 2, 2, 3.
        const int sy = truncInt(2 * rr / ay);
        if (sy < 0 || sy >= doubled.height) continue;
        for (int col = 0; col < outW; ++col) {
            const int dc = originX + col - d.ox;
            if (dc < 0 || dc >= d.width) continue;
            const int cc = scaleX < 0 ? outW - 1 - col : col;
            const int sx = truncInt(2 * cc / ax);
            if (sx < 0 || sx >= doubled.width) continue;
            std::uint32_t v;
            std::memcpy(
                &v, doubled.pixels.data() + (std::size_t(sy) * std::size_t(doubled.width) + std::size_t(sx)) * 4, 4);
            if (alphaOf(v) == 0) continue;
            storeAt(d.px, d.width, dc, dr, v);
            ++stored;
        }
    }
    return stored;
}

std::int64_t TransformTool::placeImage(Dest d, const RgbaImage& image, int left, int top) const
{
    // Copies an already resampled image one to one, cut to the buffer. Like the other two
    // rasterizers it skips transparent pixels and counts the written ones, so that landed means
    // the same in all three cases.
    std::int64_t stored = 0;
    for (int row = 0; row < image.height; ++row) {
        const int dr = top + row - d.oy;
        if (dr < 0 || dr >= d.height) continue;
        for (int col = 0; col < image.width; ++col) {
            const int dc = left + col - d.ox;
            if (dc < 0 || dc >= d.width) continue;
            std::uint32_t v;
            std::memcpy(
                &v, image.pixels.data() + (std::size_t(row) * std::size_t(image.width) + std::size_t(col)) * 4, 4);
            if (alphaOf(v) == 0) continue;
            storeAt(d.px, d.width, dc, dr, v);
            ++stored;
        }
    }
    return stored;
}

std::optional<TransformTool::PreviewPiece> TransformTool::previewPiece() const
{
    if (!isActive_) return std::nullopt;
    // Only what can land on the canvas: the trace position is where the cel lies on it.
    const int celX = truncInt(tracePosition.x), celY = truncInt(tracePosition.y);
    // The canvas's size, not the cel's: a cel smaller than the canvas or
    // away from its corner (a pasted layer) shows its whole piece.
    const double shownW = artworkWidth > 0 ? artworkWidth : canvasWidth;
    const double shownH = artworkHeight > 0 ? artworkHeight : canvasHeight;
    // The canvas range in cel pixels. For a canvas 100 wide and a cel at 30 it runs from -30 to
    // 70. The clamp is done in double, before the conversion, so far away edges cannot overflow
    // int.
    const auto clipX = [&](double v) { return int(std::clamp<double>(v, -double(celX), shownW - celX)); };
    const auto clipY = [&](double v) { return int(std::clamp<double>(v, -double(celY), shownH - celY)); };
    PreviewPiece piece;
    if (rasterizedOverlay && !isEmptyImage(*rasterizedOverlay)) {
        const Rect& r = rasterizedOverlayRect;
        const int fullLeft = int(std::floor(r.minX())), fullTop = int(std::floor(r.minY()));
        const int fullW = std::max(truncInt(std::round(r.size.width)), 1),
                  fullH = std::max(truncInt(std::round(r.size.height)), 1);
        piece.left = clipX(fullLeft);
        piece.top = clipY(fullTop);
        const int right = clipX(double(fullLeft) + fullW), bottom = clipY(double(fullTop) + fullH);
        // The clamped edges meet when the piece lies wholly beside the canvas; there is nothing to
        // show then.
        if (right <= piece.left || bottom <= piece.top) return std::nullopt;
        piece.image = RgbaImage(right - piece.left, bottom - piece.top);
        // The preview image is drawn stretched over its rectangle.
        const RgbaImage& src = *rasterizedOverlay;
        for (int row = 0; row < piece.image.height; ++row) {
            // piece.top - fullTop is the number of rows cut off above the canvas, so the visible
            // part starts that far into the image. The product is formed in 64 bits because two
            // large sides can exceed int.
            const int sy = int(std::int64_t(row + piece.top - fullTop) * src.height / fullH);
            for (int col = 0; col < piece.image.width; ++col) {
                const int sx = int(std::int64_t(col + piece.left - fullLeft) * src.width / fullW);
                std::memcpy(piece.image.pixels.data()
                        + (std::size_t(row) * std::size_t(piece.image.width) + std::size_t(col)) * 4,
                    src.pixels.data() + (std::size_t(sy) * std::size_t(src.width) + std::size_t(sx)) * 4, 4);
            }
        }
        return piece;
    }
    if (isEmptyImage(source)) return std::nullopt;
    const Rect b = transformedBounds();
    piece.left = clipX(std::floor(b.minX()));
    piece.top = clipY(std::floor(b.minY()));
    const int right = clipX(std::ceil(b.maxX())), bottom = clipY(std::ceil(b.maxY()));
    if (right <= piece.left || bottom <= piece.top) return std::nullopt;
    piece.image = RgbaImage(right - piece.left, bottom - piece.top);
    // Without an overlay the piece is drawn straight into its clipped bounds. The buffer holds
    // nothing else, so the search over the whole of it is already narrow.
    rasterizeNearest({piece.image.pixels.data(), piece.image.width, piece.image.height, piece.left, piece.top}, true);
    return piece;
}

// ---- Commit ----------------------------------------------------------------------------------

namespace {

// Whether a cel of w x h can be saved: the commit grows no cel past that.
bool fitsPictureSides(double width, double height)
{
    // Takes doubles so that sums too large for int are compared at their true value.
    return width <= double(fileLimits::maxPictureSide) && height <= double(fileLimits::maxPictureSide);
}

const std::string tooLargeWarning = "A layer can be at most " + std::to_string(fileLimits::maxPictureSide)
    + " pixels on a side: the transform is kept within it.";

} // namespace

void TransformTool::commitTransform(const ToolContext& context, bool keepIfRefused)
{
    // The commit's own step lands pending edits first, this one included.
    if (!isActive_ || committing_) return;
    // Without a way to read and write the document nothing is done, and the transform stays open.
    if (!context.getArtwork || !context.updateArtwork) return;
    committing_ = true;
    // Clears committing_ on every way out, including the exception rethrown at the end of this
    // method; otherwise later commits would be ignored.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done {committing_};
    // A piece put back where it was is no edit: no step, nothing marked.
    if (changesNothing()) {
        cancelTransform(context);
        return;
    }

    // Which resampler, and where its result lands (cel pixels).
    enum class Kind { nearest, scale2x, rotSprite } kind = Kind::nearest;
    // RotSprite runs before the extent is worked out, because the size of its result is known only
    // afterwards.
    RgbaImage turned;
    if (!shouldResizeLayer && rotation != 0 && rotationAlgorithm == RotationAlgorithm::rotSprite) {
        if (rotSpriteFits(source.width, source.height)) {
            turned = rotSpriteTransform(source.pixels, source.width, source.height, rotation, scaleX, scaleY);
            kind = Kind::rotSprite;
        } else {
            context.warn("Too large for RotSprite: rotated with Nearest Neighbor.");
        }
    } else if (!shouldResizeLayer && rotation == 0 && scalingAlgorithm == ScalingAlgorithm::scale2x
        && (std::fabs(scaleX) != 1 || std::fabs(scaleY) != 1)) {
        kind = Kind::scale2x;
    }
    const Rect shown = shownBox();
    int left, top, right, bottom; // the result's extent, right and bottom exclusive
    if (kind == Kind::rotSprite) {
        const double cx = shown.origin.x + shown.size.width / 2, cy = shown.origin.y + shown.size.height / 2;
        left = int(std::floor(cx - turned.width * 0.5));
        top = int(std::floor(cy - turned.height * 0.5));
        right = left + turned.width;
        bottom = top + turned.height;
    } else if (kind == Kind::scale2x) {
        left = int(std::floor(shown.minX()));
        top = int(std::floor(shown.minY()));
        right = left + std::max(truncInt(std::fabs(scaleX) * std::fabs(originalBox.size.width)), 1);
        bottom = top + std::max(truncInt(std::fabs(scaleY) * std::fabs(originalBox.size.height)), 1);
    } else {
        const Rect b = transformedBounds();
        left = int(std::floor(b.minX()));
        top = int(std::floor(b.minY()));
        right = int(std::ceil(b.maxX()));
        bottom = int(std::ceil(b.maxY()));
    }

    Artwork art = context.getArtwork();
    // The piece lands on the cel it was lifted from, wherever its layer and
    // frame stand now; with that layer or frame gone there is nothing to
    // land on, and nothing left to put back.
    if (!followTarget(art)) {
        resetState();
        return;
    }
    // Taken after followTarget, which has just refreshed layerIndex. The reference points into art
    // and ends its use before art is moved away below.
    ArtworkLayer& layer = art.layers[std::size_t(layerIndex)];
    const int oldLayerW = layer.width, oldLayerH = layer.height;
    const std::optional<CelGeometry> liftedFrom = HistoryManager::celGeometry(art, layerIndex, celTarget_.frameIndex);
    // The place of the cel as the document has it now, which undo writes back; tracePosition
    // stands in if no geometry is found.
    const Point oldPosition = liftedFrom ? Point {liftedFrom->x, liftedFrom->y} : tracePosition;
    Point newPosition = oldPosition;
    int newW = canvasWidth, newH = canvasHeight;
    std::vector<std::uint8_t> pixels;
    // The piece's pixels the result holds; the piece as it was counts as landed.
    std::int64_t landed = 1;

    if (shouldResizeLayer) {
        // A reference layer moves and resizes instead of painting into itself.
        const Point moved = translateOffset;
        bool identity = scaleX == 1 && scaleY == 1 && rotation == 0;
        // The piece is drawn without its move, and the move goes into the cel's position instead,
        // fractions included.
        translateOffset = {};
        const Rect r = shownBox();
        // A picture no file can hold is not made: the reference only moves.
        if (!identity
            && !fitsPictureSides(
                std::ceil(r.maxX()) - std::floor(r.minX()), std::ceil(r.maxY()) - std::floor(r.minY()))) {
            context.warn(tooLargeWarning);
            identity = true;
        }
        if (identity) {
            pixels = preTransformPixels;
        } else {
            const int ox = int(std::floor(r.minX())), oy = int(std::floor(r.minY()));
            newW = std::max(int(std::ceil(r.maxX())) - ox, 1);
            newH = std::max(int(std::ceil(r.maxY())) - oy, 1);
            pixels.assign(std::size_t(newW) * std::size_t(newH) * 4, 0);
            landed = rasterizeNearest({pixels.data(), newW, newH, ox, oy}, true);
            newPosition = {oldPosition.x + ox, oldPosition.y + oy};
        }
        newPosition = {newPosition.x + moved.x, newPosition.y + moved.y};
        // Put back because the transform may stay open when the step is refused, and the piece
        // must then still be where it was shown.
        translateOffset = moved;
    } else {
        // Grow the cel to hold the result, unless clipping.
        int padLeft = 0, padTop = 0;
        if (!clipAtCanvasBounds && (left < 0 || top < 0 || right > canvasWidth || bottom > canvasHeight)) {
            // For a cel 32 wide and a result from -3 to 40, padLeft is 3 and the new width is
            // max(32, 40) + 3 = 43.
            padLeft = std::max(-left, 0);
            padTop = std::max(-top, 0);
            const double grownW = double(std::max(canvasWidth, right)) + padLeft;
            const double grownH = double(std::max(canvasHeight, bottom)) + padTop;
            if (fitsPictureSides(grownW, grownH)) {
                newW = int(grownW);
                newH = int(grownH);
            } else {
                // Beyond what a file holds: clipped at the cel instead.
                context.warn(tooLargeWarning);
                padLeft = padTop = 0;
                newW = canvasWidth;
                newH = canvasHeight;
            }
        }
        pixels.assign(std::size_t(newW) * std::size_t(newH) * 4, 0);
        for (int y = 0; y < canvasHeight; ++y)
            std::memcpy(pixels.data() + (std::size_t(y + padTop) * std::size_t(newW) + std::size_t(padLeft)) * 4,
                preTransformPixels.data() + std::size_t(y) * std::size_t(canvasWidth) * 4,
                std::size_t(canvasWidth) * 4);
        const Dest d {pixels.data(), newW, newH, -padLeft, -padTop};
        // The order counts: first the whole old cel is copied in, then the lifted area is cleared,
        // then the piece is drawn. Clearing later would erase the piece where it overlaps its old
        // place.
        clearSourceArea(d);
        if (kind == Kind::rotSprite)
            landed = placeImage(d, turned, left, top);
        else if (kind == Kind::scale2x)
            landed = rasterizeScale2x(d);
        else
            landed = rasterizeNearest(d, false);
        // Moves the cel's corner back by the padding, so the old pixels stay put on the canvas:
        // position 10 with padLeft 3 becomes 7, and old column 0, now column 3, is still at 10.
        newPosition = {oldPosition.x - padLeft, oldPosition.y - padTop};
    }
    // A piece of which no pixel lands (too thin to cover a pixel's centre,
    // or clipped away) would only delete what it lifted: it goes back as
    // it was instead, recording nothing.
    if (landed == 0) {
        context.warn(std::string(transformLandsNothingWarning));
        cancelTransform(context);
        return;
    }

    const bool resized = newW != canvasWidth || newH != canvasHeight;
    // The layer follows its cel when they were the same size; else it only grows.
    int newLayerW = oldLayerW, newLayerH = oldLayerH;
    if (resized) {
        // A 32 x 32 layer with a cel of that size grows to 43 along with it, while a 64 wide layer
        // around the same cel stays 64.
        const bool layerSized = oldLayerW == canvasWidth && oldLayerH == canvasHeight;
        newLayerW = layerSized ? newW : std::max(oldLayerW, newW);
        newLayerH = layerSized ? newH : std::max(oldLayerH, newH);
    }
    // Kept apart because resetState clears originalSelection, while the history actions still need
    // it.
    const std::optional<Selection> startSelection = originalSelection;
    // Undo and redo write the cel the step was made on and nothing else,
    // wherever the playhead and the active layer are by then.
    const auto apply = [getArtwork = context.getArtwork, updateArtwork = context.updateArtwork,
                           post = onDocumentMutated, id = context.documentStateID, target = celTarget_](int layerW,
                           int layerH, int celW, int celH, const std::vector<std::uint8_t>& px, Point position,
                           const std::optional<HistoryPayload::IndexPlanes>& planes, bool touchSelection,
                           const std::optional<Selection>& selection) {
        // Fetches the document anew on each call. The lambda holds copies of the callbacks and the
        // target and not the tool itself, so it still works after the transform has ended.
        Artwork a = getArtwork();
        if (!target.holds(a)) return;
        a.layers[std::size_t(target.layerIndex)].width = layerW;
        a.layers[std::size_t(target.layerIndex)].height = layerH;
        // Has to precede the planes: at another size it puts in a new image, and planes set
        // earlier would sit on the old one.
        storeCel(a, target, celW, celH, px, position);
        if (planes)
            HistoryManager::editTargetCel(a, target, [&](Artwork& edited, int index) {
                if (Trace* cel = edited.frames[std::size_t(edited.activeFrameIndex)].trace(
                        edited.layers[std::size_t(index)].id))
                    HistoryManager::setIndexPlanes(cel->image, *planes);
            });
        // A transform that began without a selection leaves the current one alone on undo and
        // redo. Otherwise undo restores the old selection and redo, with an empty optional, clears
        // it.
        if (touchSelection) a.selection = selection;
        updateArtwork(std::move(a));
        if (post) post(id);
    };

    const std::int64_t frameIndex = celTarget_.frameIndex;
    // Read before storeCel replaces the cel and again after it, so that the step can tell whether
    // the planes changed.
    auto planesBefore = HistoryManager::indexPlanes(art, celTarget_);
    layer.width = newLayerW;
    layer.height = newLayerH;
    storeCel(art, celTarget_, newW, newH, pixels, newPosition);
    auto planesAfter = HistoryManager::indexPlanes(art, celTarget_);
    if (startSelection) art.selection.reset();
    context.updateArtwork(std::move(art));

    if (context.historyManager) {
        // Copied for the actions, since resetState sets the members to 0 as soon as the commit is
        // done.
        const int cw = canvasWidth, ch = canvasHeight;
        // The cel before and after with its frame, size and place, which a
        // saved history replays; the step's own actions share its pixels.
        HistoryPayload::FullBuffer change {layerIndex, std::move(preTransformPixels), std::move(pixels), frameIndex,
            CelGeometry {oldPosition.x, oldPosition.y, cw, ch, oldLayerW, oldLayerH},
            CelGeometry {newPosition.x, newPosition.y, newW, newH, newLayerW, newLayerH}};
        // A cel reshaped in an Indexed document: its planes before and after.
        if (planesBefore != planesAfter) {
            change.oldIndices = std::move(planesBefore);
            change.newIndices = std::move(planesAfter);
        }
        const bool touch = startSelection.has_value();
        // A transform of selected pixels takes the selection away with it.
        if (touch) change.selection = HistoryPayload::SelectionChange {startSelection, std::nullopt};
        const HistoryPayload payload(std::move(change));
        // Points into payload. The actions capture payload next to it to keep those pixels alive,
        // so copies of a payload must go on sharing their contents.
        const auto* cel = payload.get<HistoryPayload::FullBuffer>();
        // record can refuse a step without throwing; comparing this count afterwards is how the
        // refusal is noticed.
        const std::int64_t refused = context.historyManager->stepsRefusedTotal();
        try {
            context.historyManager->record(
                "Transform", iconName(), HistoryActionCategory::general, std::nullopt, payload,
                [apply, payload, cel, oldLayerW, oldLayerH, cw, ch, oldPosition, touch, startSelection] {
                    apply(oldLayerW, oldLayerH, cw, ch, cel->oldPixels, oldPosition, cel->oldIndices, touch, startSelection);
                },
                [apply, payload, cel, newLayerW, newLayerH, newW, newH, newPosition, touch] {
                    apply(newLayerW, newLayerH, newW, newH, cel->newPixels, newPosition, cel->newIndices, touch,
                        std::nullopt);
                });
        } catch (...) {
            // Not recorded (short of memory): as a refused step, the cel is
            // given back as it was lifted and the piece stays where the
            // person put it, for a later landing to start from again; with
            // no room even for that, the piece goes.
            try {
                // This copy needs memory as well, at a moment when memory may be short, hence the
                // inner catch, which gives up the piece. The exception is passed on in both cases.
                preTransformPixels = cel->oldPixels;
                apply(oldLayerW, oldLayerH, cw, ch, cel->oldPixels, oldPosition, cel->oldIndices, touch,
                    startSelection);
            } catch (...) {
                resetState();
            }
            throw;
        }
        // Refused, its undo gave the cel back as it was lifted: the piece
        // stays where the person put it, for the command that asked to
        // refuse too.
        if (keepIfRefused && context.historyManager->stepsRefusedTotal() != refused) {
            // Returns before resetState, so the transform stays open with its numbers, and the
            // refilled pixels let a later commit or cancel work as before.
            preTransformPixels = cel->oldPixels;
            return;
        }
    }
    // The tool is reset before the document is reported as changed, so a listener finds no
    // transform open.
    resetState();
    if (onDocumentMutated) onDocumentMutated(context.documentStateID);
}

} // namespace ferno
