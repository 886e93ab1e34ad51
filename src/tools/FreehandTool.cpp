/*
 * Turns press, drag and release events into dabs on the active layer and keeps enough state to
 * repair and undo them. An event that paints takes the working artwork from the context, changes
 * it and hands it back through updateArtwork. plotted_ holds the dab centres by symmetry copy,
 * recorded_ the cel pixels that may have changed, and snapshot_ the colours from before the
 * stroke. The clean-up passes and recordStroke read all three, so they must run before endStroke
 * clears them. Tilemap writes that bypass the dabs go to tilemapHelper_, which commits its own
 * step at release.
 */
#include "tools/FreehandTool.h"

#include "history/HistoryManager.h"
#include "tools/CelOrigin.h"
#include "tools/SelectiveAntiAlias.h"
#include "tools/TileStamp.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace ferno {

namespace {

constexpr const char* lockedWarning = "Layer is locked.";

} // namespace

// The size comes from the layer and the position from the cel's origin. Stroke indices are built
// on this layer width, so code that splits an index must use the same width.
std::optional<FreehandTool::CelFrame> FreehandTool::celFrame(const Artwork& artwork, int layerIndex)
{
    if (!hasLayer(artwork, layerIndex)) return std::nullopt;
    const ArtworkLayer& layer = artwork.layers[std::size_t(layerIndex)];
    const CelOrigin origin = CelOrigin::of(artwork, layerIndex);
    return CelFrame {layer.width, layer.height, origin.x, origin.y};
}

std::vector<PixelPoint> FreehandTool::primaryPath() const
{
    std::vector<PixelPoint> path;
    for (const Plotted& p : plotted_)
        if (p.copy == 0) path.push_back(p.point);
    return path;
}

std::vector<PixelPoint> FreehandTool::dragDabs(PixelPoint last, PixelPoint to, const ToolContext& context) const
{
    (void)context;
    std::vector<PixelPoint> line = strokeLinePixels(last, to);
    // The line starts with `last` itself, which the previous event painted; keeping it would
    // composite that dab twice.
    line.erase(line.begin());
    return line;
}

bool FreehandTool::dragReachesNextDab(PixelPoint last, PixelPoint to, const ToolContext& context) const
{
    (void)last;
    (void)to;
    (void)context;
    return true;
}

// The step is at most spacing x speedFactor, since the count is rounded up and the distance
// divided evenly. From (0, 0) to (10, 0) with a spacing of 4 and a factor of 1, ceil(2.5) gives 3
// steps, at x = 3, 7 and 10. Equal points still give one dab. The product must be above zero,
// because the distance is divided by it.
std::vector<PixelPoint> FreehandTool::spacedDabs(PixelPoint last, PixelPoint to, double spacing, double speedFactor)
{
    const double dx = double(to.x - last.x);
    const double dy = double(to.y - last.y);
    const auto n = std::max(std::int64_t(std::ceil(std::sqrt(dx * dx + dy * dy) / (spacing * speedFactor))), std::int64_t(1));
    std::vector<PixelPoint> dabs;
    dabs.reserve(std::size_t(n));
    for (std::int64_t i = 1; i <= n; ++i) {
        // At i = n, t is exactly 1, so the last dab lands on `to` and the next event can go on
        // from there without drift.
        const double t = double(i) / double(n);
        dabs.push_back({roundedHalfAway(t * dx + double(last.x)), roundedHalfAway(t * dy + double(last.y))});
    }
    return dabs;
}

void FreehandTool::tilemapWrite(PixelPoint p, Artwork& artwork, const ToolContext& context)
{
    if (context.tilemapStampMode)
        tilemapHelper_.stampCells(p.x, p.y, stampOffsets(), context.stampPackedTileID, artwork, context);
    else
        tilemapHelper_.drawPixels(p.x, p.y, stampOffsets(), artwork, context);
}

// Copy numbers follow the order in which the mirrors are returned. removeLiveCorner and
// antiJagPass join dabs into paths by that number, so a mirror has to keep its place in the order
// throughout the stroke.
void FreehandTool::paintWithMirrors(PixelPoint p, Artwork& artwork, const ToolContext& context)
{
    stampDab(p.x, p.y, artwork, context, 0);
    if (!context.symmetryState.isActive()) return;
    int copy = 1;
    for (const IntPoint& m : context.symmetryState.mirroredPoints(int(p.x), int(p.y), artwork.width, artwork.height))
        stampDab(m.x, m.y, artwork, context, copy++);
}

// Call this before the new dab joins plotted_, as the last two entries of the copy are taken for
// the dabs preceding it. With a = (4, 4), b = (5, 4) and a new dab at (5, 5), b is the corner and
// goes. With the new dab at (6, 4) the run is straight, the x distance from a is 2, and nothing
// changes.
void FreehandTool::removeLiveCorner(std::int64_t x, std::int64_t y, int copy, Artwork& artwork, int layerIndex)
{
    const auto frame = celFrame(artwork, layerIndex);
    if (!frame) return;
    const Plotted* b = nullptr;
    const Plotted* a = nullptr;
    // Mirror dabs lie between those of one copy, so the search runs backwards by copy number: b is
    // the newest dab, a the one before it.
    for (auto it = plotted_.rbegin(); it != plotted_.rend() && !a; ++it) {
        if (it->copy != copy) continue;
        if (!b) b = &*it;
        else a = &*it;
    }
    if (!a || !b || std::llabs(x - a->point.x) != 1 || std::llabs(y - a->point.y) != 1) return;
    if (b->point != PixelPoint {a->point.x, y} && b->point != PixelPoint {x, a->point.y}) return;
    const std::int64_t bx = b->point.x - frame->x;
    const std::int64_t by = b->point.y - frame->y;
    // A corner outside the layer's frame has no pixel to restore, but it still leaves the path
    // below.
    if (frame->contains(bx, by)) {
        if (snapshot_) artwork.writePixel(layerIndex, int(bx), int(by), PixelColor::fromPacked(snapshotColor(int(bx), int(by))));
        const std::int64_t index = by * frame->width + bx;
        recorded_.erase(index);
        strokeColors_.erase(index);
    }
    // b points into plotted_, so the erase comes last; it invalidates that pointer.
    plotted_.erase(plotted_.begin() + (b - plotted_.data()));
}

// The caller must have checked the layer index and that stampSourceTilesetID holds a value, since
// both are used here without a test.
void FreehandTool::placeTile(PixelPoint p, Artwork& artwork, const ToolContext& context)
{
    const int layerIndex = context.activeLayerIndex;
    const int lw = artwork.layers[std::size_t(layerIndex)].width;
    // The placed pixels join the stroke's record, so the stroke's undo step takes them.
    for (const ChangedPixel& c :
        stampTileOntoLayer(p.x, p.y, context.stampPackedTileID, *context.stampSourceTilesetID, artwork, layerIndex))
        recorded_.insert(std::int64_t(c.y) * lw + c.x);
}

void FreehandTool::pointerDown(ToolContext context, double x, double y)
{
    const int layerIndex = context.activeLayerIndex;
    // A refused press returns before any stroke state is set, so with no stroke open the drag and
    // release that follow return at once.
    if (!hasLayer(context.artwork, layerIndex) || context.artwork.isLayerEffectivelyLocked(layerIndex)) {
        context.warn(lockedWarning);
        return;
    }
    const PixelPoint p = context.wrapForTileMode(context.pixelPoint(x, y));
    // Drops whatever a stroke without a release left behind. It has to precede the assignments
    // below, which it would otherwise undo; lastClickPoint_ survives for the shift-click line.
    endStroke();
    lastPoint_ = p;
    dragAnchor_ = p;
    shiftAtDown_ = context.modifierFlags.hasShift();
    isDrawing_ = true;
    recorded_.reserve(256);
    strokeColors_.reserve(256);

    const bool tilemap = context.artwork.layers[std::size_t(layerIndex)].isTilemap;
    Artwork work = context.takeWorkingArtwork();
    if (tilemap) {
        tilemapHelper_.beginStroke(work, layerIndex);
        // These strokes return before a snapshot is taken. Tilemap strokes that use dabs carry on
        // below like ordinary ones, but are still committed by the helper at release.
        if (context.tilemapStampMode || !tilemapStrokesUseDabs()) {
            tilemapWrite(p, work, context);
            context.updateArtwork(std::move(work));
            return;
        }
    }
    // The cel exists before the snapshot is taken, so the first stroke into a
    // new cel has its old colours (all transparent) and can be undone.
    const bool linked = work.prepareActiveCel(layerIndex);
    if (const auto image = work.activeCelImage(layerIndex)) snapshot_ = StrokeSnapshot::of(*image);

    if (!tilemap && context.tilemapStampMode && context.stampSourceTilesetID && placesTilesOnOrdinaryLayers()) {
        placeTile(p, work, context);
    } else if (shiftAtDown_ && lastClickPoint_) {
        // The end point is taken in the tile-mode wrapping near the last click, so the line can
        // run across a canvas edge; each of its pixels is then wrapped back.
        const PixelPoint q = context.wrapForTileModeNear(p, *lastClickPoint_);
        for (const PixelPoint& linePoint : strokeLinePixels(*lastClickPoint_, q))
            paintWithMirrors(context.wrapForTileMode(linePoint), work, context);
    } else {
        paintWithMirrors(p, work, context);
    }
    work.commitActiveCelChange(layerIndex, linked);
    context.updateArtwork(std::move(work));
}

void FreehandTool::pointerDragged(ToolContext context, double x, double y)
{
    if (!isDrawing_ || !lastPoint_) return;
    const int layerIndex = context.activeLayerIndex;
    if (!hasLayer(context.artwork, layerIndex)) return;
    PixelPoint p = context.pixelPoint(x, y);
    // Shift already held at the press means a shift-click line, so the 45-degree snap applies only
    // when shift is pressed later in the stroke.
    if (constrainsShiftDrag() && context.modifierFlags.hasShift() && !shiftAtDown_ && dragAnchor_)
        p = snapToAngle45(*dragAnchor_, p);
    const PixelPoint q = context.wrapForTileModeNear(p, *lastPoint_);
    if (q == *lastPoint_) return;

    const bool tilemap = context.artwork.layers[std::size_t(layerIndex)].isTilemap;
    const bool stampMode = context.tilemapStampMode;
    // Returning here leaves lastPoint_ alone, so short movements add up until a dab is due.
    // Tilemap and stamp-mode drags skip this test.
    if (!tilemap && !stampMode && !dragReachesNextDab(*lastPoint_, q, context)) return;

    Artwork work = context.takeWorkingArtwork();
    if (tilemap && (stampMode || !tilemapStrokesUseDabs())) {
        const std::vector<PixelPoint> line = strokeLinePixels(*lastPoint_, q);
        for (std::size_t i = 1; i < line.size(); ++i) tilemapWrite(line[i], work, context);
    } else if (!tilemap && stampMode && context.stampSourceTilesetID && placesTilesOnOrdinaryLayers()
        && tilesetWithId(work, *context.stampSourceTilesetID)) {
        const Tileset& tileset = *tilesetWithId(work, *context.stampSourceTilesetID);
        // The sizes are copied before placeTile changes `work`, and the lower limit of 1 keeps
        // floorDiv from dividing by zero.
        const std::int64_t tw = std::max(tileset.tileWidth, 1);
        const std::int64_t th = std::max(tileset.tileHeight, 1);
        // One placement per cell and event.
        std::set<std::pair<std::int64_t, std::int64_t>> cells;
        const std::vector<PixelPoint> line = strokeLinePixels(*lastPoint_, q);
        // floorDiv rounds down, so with 8-pixel tiles x = -1 falls in cell -1 and x = 0 in cell 0;
        // plain division would merge the two.
        for (std::size_t i = 1; i < line.size(); ++i)
            if (cells.insert({floorDiv(line[i].x, tw), floorDiv(line[i].y, th)}).second) placeTile(line[i], work, context);
    } else {
        const bool linked = work.prepareActiveCel(layerIndex);
        for (const PixelPoint& dab : dragDabs(*lastPoint_, q, context))
            paintWithMirrors(context.wrapForTileMode(dab), work, context);
        work.commitActiveCelChange(layerIndex, linked);
    }
    lastPoint_ = context.wrapForTileMode(q);
    context.updateArtwork(std::move(work));
}

// Works in three steps: collect the dab centres that survive the corner filter, put back recorded
// pixels outside that set, then paint the survivors that have no record. The set holds centres
// alone, so pixels a wider tip recorded around them are put back too.
void FreehandTool::antiJagPass(Artwork& artwork, const ToolContext& context, double inkOpacity, bool overSnapshot)
{
    const int layerIndex = context.activeLayerIndex;
    const auto frame = celFrame(artwork, layerIndex);
    if (plotted_.size() <= 2 || !frame) return;
    const int w = frame->width;

    // Each symmetry copy is its own path: filtering the interleaved list
    // would take a mirror's pixels for corners and erase them.
    std::map<int, std::vector<PixelPoint>> paths;
    for (const Plotted& p : plotted_) paths[p.copy].push_back(p.point);
    std::unordered_set<std::int64_t> keep;
    for (const auto& [copy, path] : paths)
        for (const PixelPoint& p : filterLCorners(path)) {
            const std::int64_t cx = p.x - frame->x;
            const std::int64_t cy = p.y - frame->y;
            if (!frame->contains(cx, cy)) continue;
            // The selection is tested in canvas coordinates, while the index stored below is in
            // cel coordinates.
            if (artwork.selection && !artwork.selection->contains(p.x, p.y)) continue;
            keep.insert(cy * w + cx);
        }

    if (snapshot_) {
        for (auto it = recorded_.begin(); it != recorded_.end();) {
            if (keep.contains(*it)) {
                ++it;
                continue;
            }
            // Splits the index again: with a layer width of 32, index 70 is x = 6, y = 2.
            const int cx = int(*it % w);
            const int cy = int(*it / w);
            artwork.setPixel(layerIndex, cx, cy, PixelColor::fromPacked(snapshotColor(cx, cy)));
            rampShifted_.erase(*it);
            strokeColors_.erase(*it);
            it = recorded_.erase(it);
        }
    }
    const PixelColor source = context.effectiveForegroundColor();
    InkContext ink = context.inkContext();
    ink.opacity = inkOpacity;
    const bool ramp = context.inkType == InkType::rampShading;
    for (const std::int64_t index : keep) {
        if (recorded_.contains(index)) continue;
        const int cx = int(index % w);
        const int cy = int(index / w);
        // In smart mode a pixel moves along the ramp once per stroke, so one already shifted is
        // left alone.
        if (ramp && context.rampSmartMode && rampShifted_.contains(index)) continue;
        const PixelColor current = artwork.pixel(artwork.layers[std::size_t(layerIndex)].id, cx, cy);
        const PixelColor under = overSnapshot && snapshot_ ? PixelColor::fromPacked(snapshotColor(cx, cy)) : current;
        const auto result = context.activeInk().composite(source, under, ink);
        // A pixel the ink leaves as it was gets no record.
        if (!result || *result == current) continue;
        artwork.setPixel(layerIndex, cx, cy, *result);
        if (ramp) rampShifted_.insert(index);
        if (overSnapshot) strokeColors_[index] = *result;
        recorded_.insert(index);
    }
}

// Run this after antiJagPass, which would take the pixels added here for strays off the path and
// restore them, and before recordStroke, which reads only recorded_.
void FreehandTool::selectiveAntiAliasPass(Artwork& artwork, const ToolContext& context)
{
    const int layerIndex = context.activeLayerIndex;
    const CelOrigin origin = CelOrigin::of(artwork, layerIndex);
    std::vector<PixelPoint> path;
    path.reserve(plotted_.size());
    for (const Plotted& p : plotted_) path.push_back(p.point);
    const int w = artwork.layers[std::size_t(layerIndex)].width;
    for (const ColoredPixel& c : selectiveAntiAliasPixels(path, context.effectiveBackgroundColor(), artwork, layerIndex,
             origin.x, origin.y, recorded_, context.brushSelectiveAAFactor))
        recorded_.insert(std::int64_t(c.y) * w + c.x);
}

// Compares the snapshot with the final image at the recorded indices only. A pixel written during
// the stroke without joining recorded_ would therefore be missing from the undo step.
void FreehandTool::recordStroke(const Artwork& artwork, const ToolContext& context)
{
    const int layerIndex = context.activeLayerIndex;
    HistoryManager* history = context.historyManager;
    const auto image = artwork.activeCelImage(layerIndex);
    if (!image || !history) return;
    std::vector<ChangedPixel> pixels;
    if (snapshot_ && hasLayer(artwork, layerIndex)) {
        const int w = artwork.layers[std::size_t(layerIndex)].width;
        pixels.reserve(recorded_.size());
        for (const std::int64_t index : recorded_) {
            const int x = int(index % w);
            const int y = int(index / w);
            // Indices come from the layer's size, so each position is checked against the image
            // before it is read.
            if (x < 0 || y < 0 || x >= image->width() || y >= image->height()) continue;
            const PixelColor old = PixelColor::fromPacked(snapshotColor(x, y));
            const PixelColor now = image->pixelColor(x, y);
            // A pixel changed and changed back drops out.
            if (old != now) pixels.push_back({x, y, old, now});
        }
    }
    history->recordStroke(strokeActionName(), iconName(), std::move(pixels), layerIndex, *image,
        artwork.activeFrameIndex, context.getArtwork, context.updateArtwork);
}

void FreehandTool::pointerUp(ToolContext context, double x, double y)
{
    if (!isDrawing_) return;
    const int layerIndex = context.activeLayerIndex;
    const bool tilemap = hasLayer(context.artwork, layerIndex) && context.artwork.layers[std::size_t(layerIndex)].isTilemap;
    // Stored for tilemap strokes as well, and taken from the release point, which is where the
    // next shift-click line starts.
    lastClickPoint_ = context.wrapForTileMode(context.pixelPoint(x, y));
    if (tilemap) {
        tilemapHelper_.commitStroke(context, tilemapActionName(context.tilemapStampMode), iconName());
        endStroke();
        return;
    }
    {
        Artwork work = context.takeWorkingArtwork();
        releasePasses(work, context);
        context.updateArtwork(std::move(work));
    }
    // The undo data is prepared in the background from a value copy of the
    // document's cel, taken after the document has the final pixels back.
    if (context.getArtwork) recordStroke(context.getArtwork(), context);
    endStroke();
}

// Leaves dragAnchor_, which the next accepted press overwrites, and lastClickPoint_, which that
// press may need.
void FreehandTool::endStroke()
{
    lastPoint_.reset();
    isDrawing_ = false;
    shiftAtDown_ = false;
    plotted_.clear();
    recorded_.clear();
    rampShifted_.clear();
    strokeColors_.clear();
    snapshot_.reset();
}

void FreehandTool::reset()
{
    endStroke();
    dragAnchor_.reset();
    tilemapHelper_.reset();
}

} // namespace ferno
