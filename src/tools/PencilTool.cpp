#include "tools/PencilTool.h"

#include "history/HistoryManager.h"
#include "tools/RandomSource.h"
#include "tools/SelectiveAntiAlias.h"
#include "tools/TileStamp.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace ferno {

namespace {

constexpr const char* lockedWarning = "Layer is locked.";

bool layerInRange(const Artwork& artwork, int layer)
{
    return layer >= 0 && std::size_t(layer) < artwork.layers.size();
}

} // namespace

const TipOffsets& PencilTool::stampOffsets()
{
    if (shape == BrushShape::custom) {
        if (customPixels && customWidth >= 1 && customHeight >= 1) {
            customTip_ = customStampOffsets(*customPixels, customWidth, customHeight, size);
            if (customTip_.empty()) customTip_ = {{0, 0}};
        } else {
            customTip_ = canvasAlignedSquare(std::max(size, 1));
        }
        return customTip_;
    }
    if (!cachedShapeOffsets_ || cachedShapeOffsets_->size != size || cachedShapeOffsets_->shape != shape)
        cachedShapeOffsets_ = CachedTip {size, shape, shapeTipOffsets(shape, size)};
    return cachedShapeOffsets_->offsets;
}

TipOffsets PencilTool::shapeOffsets(int s)
{
    if (s <= 1) return {{0, 0}};
    if (shape == BrushShape::custom) return stampOffsets();
    return shapeTipOffsets(shape, s);
}

std::uint32_t PencilTool::snapshotColor(int x, int y) const
{
    return snapshot_ ? snapshot_->pixel(x, y) : 0;
}

void PencilTool::stampDab(std::int64_t x, std::int64_t y, Artwork& artwork, const ToolContext& context, int copy)
{
    const int layerIndex = context.activeLayerIndex;
    if (layerIndex < 0) return;
    if (const ArtworkLayer* layer = context.activeLayer(); layer && layer->isTilemap) {
        tilemapHelper_.drawPixels(x, y, stampOffsets(), artwork, context);
        return;
    }
    if (!layerInRange(artwork, layerIndex)) return;
    const ArtworkLayer& layer = artwork.layers[std::size_t(layerIndex)];
    const int lw = layer.width;
    const int lh = layer.height;
    const Point position = artwork.activeCelPosition(layerIndex);
    const auto ox = std::int64_t(position.x);
    const auto oy = std::int64_t(position.y);

    // Live pixel-perfect: a corner between the copy's last two stamps and
    // this one returns to its colour from before the stroke.
    if (pixelPerfectMode && size == 1) {
        const Plotted* b = nullptr;
        const Plotted* a = nullptr;
        for (auto it = plotted_.rbegin(); it != plotted_.rend() && !a; ++it) {
            if (it->copy != copy) continue;
            if (!b) b = &*it;
            else a = &*it;
        }
        if (a && b && std::llabs(x - a->point.x) == 1 && std::llabs(y - a->point.y) == 1
            && (b->point == PixelPoint {a->point.x, y} || b->point == PixelPoint {x, a->point.y})) {
            const std::int64_t bx = b->point.x - ox;
            const std::int64_t by = b->point.y - oy;
            if (snapshot_ && bx >= 0 && by >= 0 && bx < lw && by < lh)
                artwork.writePixel(layerIndex, int(bx), int(by), PixelColor::fromPacked(snapshotColor(int(bx), int(by))));
            recorded_.erase(by * lw + bx);
            plotted_.erase(plotted_.begin() + (b - plotted_.data()));
        }
    }

    const PixelColor foreground = context.effectiveForegroundColor();
    const InkContext ink = context.inkContext();
    const InkCompositor& compositor = context.activeInk();
    RandomSource& random = context.random();

    const std::optional<float> pressure = dabPressureFactor(context);
    const double flow = std::clamp(context.brushFlow, 0.0, 1.0);
    const double alphaFactor = (pressure ? double(*pressure) : 1.0) * flow;
    const bool partialFlow = alphaFactor < 1;

    std::int64_t centreX = x;
    std::int64_t centreY = y;
    const double jitter = context.brushJitter;
    if (jitter > 0 && lastPoint_) {
        const auto k = std::int64_t(jitter * 2);
        const std::int64_t rx = k >= 1 ? random.nextInRange(-k, k) : 0;
        const std::int64_t ry = k >= 1 ? random.nextInRange(-k, k) : 0;
        centreX = roundedHalfAway((1 - jitter) * double(x) + jitter * double(lastPoint_->x)) + rx;
        centreY = roundedHalfAway((1 - jitter) * double(y) + jitter * double(lastPoint_->y)) + ry;
    }
    const std::int64_t cx = centreX - ox;
    const std::int64_t cy = centreY - oy;

    TipOffsets tip = pressure && *pressure < 1 && size >= 2
        ? shapeOffsets(std::max(int(std::round(*pressure * float(size))), 1))
        : stampOffsets();

    std::optional<double> angle;
    if (context.brushRotationMin != 0 || context.brushRotationMax != 0) {
        const int lo = std::min(context.brushRotationMin, context.brushRotationMax);
        const int hi = std::max(context.brushRotationMin, context.brushRotationMax);
        angle = lo == hi ? lo : double(lo + random.nextInRange(0, hi - lo));
    } else if (context.isTabletInput && (std::fabs(context.tabletTiltX) > 0.05f || std::fabs(context.tabletTiltY) > 0.05f)) {
        angle = double(std::atan2(context.tabletTiltY, context.tabletTiltX) * 180.0f / 3.14159265f);
    }
    if (angle) tip = rotatedOffsets(tip, *angle);

    const int tipW = customWidth;
    const int tipH = customHeight;
    const bool hasCustomSize = shape == BrushShape::custom && tipW >= 1 && tipH >= 1;
    const bool colourTip = hasCustomSize && customColorPixels;
    const int kc = hasCustomSize ? customTipScale(tipW, tipH, size) : 1;
    const int hw = tipW * kc / 2;
    const int hh = tipH * kc / 2;
    const bool anchored = context.tipIsCanvasAligned && hasCustomSize && customPixels;
    if (anchored) tip = canvasAlignedSquare(size);

    const bool ramp = context.inkType == InkType::rampShading;
    const bool smart = ramp && context.rampSmartMode;
    const std::optional<std::string> pattern = dabDitherPattern(context, pressure);
    const double threshold = pressure ? double(*pressure) : (pattern ? 0.5 : 1.0);

    if (layerInRange(artwork, layerIndex) && artwork.activeFrameIndex >= 0
        && std::size_t(artwork.activeFrameIndex) < artwork.frames.size()) {
        if (Trace* cel = artwork.frames[std::size_t(artwork.activeFrameIndex)].trace(layer.id)) {
            PixelBuffer& image = cel->image;
            for (const IntPoint& o : tip) {
                const std::int64_t px = cx + o.x;
                const std::int64_t py = cy + o.y;
                if (px < 0 || py < 0 || px >= lw || py >= lh) continue;
                const std::int64_t gx = px + ox;
                const std::int64_t gy = py + oy;
                if (artwork.selection && !artwork.selection->contains(gx, gy)) continue;
                std::int64_t mx = 0;
                std::int64_t my = 0;
                if (anchored) {
                    mx = ((gx % tipW) + tipW) % tipW;
                    my = ((gy % tipH) + tipH) % tipH;
                    const std::size_t m = std::size_t(my * tipW + mx);
                    if (m >= customPixels->size() || (*customPixels)[m] == 0) continue;
                }
                const std::int64_t index = py * lw + px;
                if (partialFlow && random.nextUnit() > alphaFactor) continue;
                if (pattern && !passesDabDither(*pattern, gx, gy, threshold, random)) continue;
                const PixelColor current = image.pixelColor(int(px), int(py));
                if (smart && rampShifted_.contains(index)) continue;
                PixelColor source = foreground;
                if (colourTip) {
                    const std::int64_t tx = anchored ? mx : (o.x + hw) / kc;
                    const std::int64_t ty = anchored ? my : (o.y + hh) / kc;
                    if (tx >= 0 && ty >= 0 && tx < tipW && ty < tipH) {
                        const std::size_t q = std::size_t(ty * tipW + tx) * 4;
                        if (q + 3 >= customColorPixels->size() || (*customColorPixels)[q + 3] == 0) continue;
                        const auto& c = *customColorPixels;
                        source = {c[q], c[q + 1], c[q + 2], c[q + 3]};
                    }
                }
                const auto result = compositor.composite(source, current, ink);
                if (!result || *result == current) continue;
                image.writePixel(int(px), int(py), *result);
                if (ramp) rampShifted_.insert(index);
                recorded_.insert(index);
            }
            image.advanceGeneration();
        }
    }
    plotted_.push_back({{x, y}, copy});
}

void PencilTool::stampWithMirrors(PixelPoint p, Artwork& artwork, const ToolContext& context)
{
    stampDab(p.x, p.y, artwork, context, 0);
    if (!context.symmetryState.isActive()) return;
    int copy = 1;
    for (const IntPoint& m : context.symmetryState.mirroredPoints(int(p.x), int(p.y), artwork.width, artwork.height))
        stampDab(m.x, m.y, artwork, context, copy++);
}

void PencilTool::stampTile(PixelPoint p, Artwork& artwork, const ToolContext& context)
{
    const int layerIndex = context.activeLayerIndex;
    const int lw = artwork.layers[std::size_t(layerIndex)].width;
    // The placed pixels join the stroke's record, so the stroke's undo step takes them.
    for (const ChangedPixel& c :
        stampTileOntoLayer(p.x, p.y, context.stampPackedTileID, *context.stampSourceTilesetID, artwork, layerIndex))
        recorded_.insert(std::int64_t(c.y) * lw + c.x);
}

void PencilTool::pointerDown(ToolContext context, double x, double y)
{
    const int layerIndex = context.activeLayerIndex;
    if (!layerInRange(context.artwork, layerIndex) || context.artwork.isLayerEffectivelyLocked(layerIndex)) {
        context.warn(lockedWarning);
        return;
    }
    const PixelPoint p = context.wrapForTileMode(context.pixelPoint(x, y));
    endStroke();
    lastPoint_ = p;
    dragAnchor_ = p;
    shiftAtDown_ = context.modifierFlags.hasShift();
    isDrawing_ = true;

    const bool tilemap = context.artwork.layers[std::size_t(layerIndex)].isTilemap;
    Artwork work = context.takeWorkingArtwork();
    if (tilemap) {
        tilemapHelper_.beginStroke(work, layerIndex);
        if (context.tilemapStampMode) {
            tilemapHelper_.stampCells(p.x, p.y, stampOffsets(), context.stampPackedTileID, work, context);
            context.updateArtwork(std::move(work));
            return;
        }
    }
    // The cel exists before the snapshot is taken, so the first stroke into a
    // new cel has its old colours (all transparent) and can be undone.
    const bool linked = work.prepareActiveCel(layerIndex);
    if (const auto image = work.activeCelImage(layerIndex)) snapshot_ = StrokeSnapshot::of(*image);

    if (!tilemap && context.tilemapStampMode && context.stampSourceTilesetID) {
        stampTile(p, work, context);
    } else if (shiftAtDown_ && lastClickPoint_) {
        const PixelPoint q = context.wrapForTileModeNear(p, *lastClickPoint_);
        for (const PixelPoint& linePoint : strokeLinePixels(*lastClickPoint_, q))
            stampWithMirrors(context.wrapForTileMode(linePoint), work, context);
    } else {
        stampWithMirrors(p, work, context);
    }
    work.commitActiveCelChange(layerIndex, linked);
    context.updateArtwork(std::move(work));
}

void PencilTool::pointerDragged(ToolContext context, double x, double y)
{
    if (!isDrawing_ || !lastPoint_) return;
    const int layerIndex = context.activeLayerIndex;
    if (!layerInRange(context.artwork, layerIndex)) return;
    PixelPoint p = context.pixelPoint(x, y);
    if (context.modifierFlags.hasShift() && !shiftAtDown_ && dragAnchor_) p = snapToAngle45(*dragAnchor_, p);
    const PixelPoint q = context.wrapForTileModeNear(p, *lastPoint_);
    if (q == *lastPoint_) return;

    const bool tilemap = context.artwork.layers[std::size_t(layerIndex)].isTilemap;
    Artwork work = context.takeWorkingArtwork();
    const std::vector<PixelPoint> line = strokeLinePixels(*lastPoint_, q);
    if (context.tilemapStampMode && tilemap) {
        for (std::size_t i = 1; i < line.size(); ++i)
            tilemapHelper_.stampCells(line[i].x, line[i].y, stampOffsets(), context.stampPackedTileID, work, context);
    } else if (context.tilemapStampMode && context.stampSourceTilesetID
        && tilesetWithId(work, *context.stampSourceTilesetID)) {
        const Tileset& tileset = *tilesetWithId(work, *context.stampSourceTilesetID);
        const std::int64_t tw = std::max(tileset.tileWidth, 1);
        const std::int64_t th = std::max(tileset.tileHeight, 1);
        // One placement per cell and event.
        std::set<std::pair<std::int64_t, std::int64_t>> cells;
        for (std::size_t i = 1; i < line.size(); ++i)
            if (cells.insert({floorDiv(line[i].x, tw), floorDiv(line[i].y, th)}).second) stampTile(line[i], work, context);
    } else {
        const bool linked = work.prepareActiveCel(layerIndex);
        for (std::size_t i = 1; i < line.size(); ++i) stampWithMirrors(context.wrapForTileMode(line[i]), work, context);
        work.commitActiveCelChange(layerIndex, linked);
    }
    lastPoint_ = context.wrapForTileMode(q);
    context.updateArtwork(std::move(work));
}

void PencilTool::antiJagPass(Artwork& artwork, const ToolContext& context)
{
    const int layerIndex = context.activeLayerIndex;
    if (plotted_.size() <= 2 || !layerInRange(artwork, layerIndex)) return;
    const ArtworkLayer& layer = artwork.layers[std::size_t(layerIndex)];
    const int w = layer.width;
    const int h = layer.height;
    const Point position = artwork.activeCelPosition(layerIndex);
    const auto ox = std::int64_t(position.x);
    const auto oy = std::int64_t(position.y);

    // Each symmetry copy is its own path: filtering the interleaved list
    // would take a mirror's pixels for corners and erase them.
    std::map<int, std::vector<PixelPoint>> paths;
    for (const Plotted& p : plotted_) paths[p.copy].push_back(p.point);
    std::unordered_set<std::int64_t> keep;
    for (const auto& [copy, path] : paths)
        for (const PixelPoint& p : filterLCorners(path)) {
            const std::int64_t cx = p.x - ox;
            const std::int64_t cy = p.y - oy;
            if (cx < 0 || cy < 0 || cx >= w || cy >= h) continue;
            if (artwork.selection && !artwork.selection->contains(p.x, p.y)) continue;
            keep.insert(cy * w + cx);
        }

    if (snapshot_) {
        for (auto it = recorded_.begin(); it != recorded_.end();) {
            if (keep.contains(*it)) {
                ++it;
                continue;
            }
            const int cx = int(*it % w);
            const int cy = int(*it / w);
            artwork.setPixel(layerIndex, cx, cy, PixelColor::fromPacked(snapshotColor(cx, cy)));
            rampShifted_.erase(*it);
            it = recorded_.erase(it);
        }
    }
    const PixelColor source = context.effectiveForegroundColor();
    const InkContext ink = context.inkContext();
    const bool ramp = context.inkType == InkType::rampShading;
    for (const std::int64_t index : keep) {
        if (recorded_.contains(index)) continue;
        const int cx = int(index % w);
        const int cy = int(index / w);
        if (ramp && context.rampSmartMode && rampShifted_.contains(index)) continue;
        const PixelColor current = artwork.pixel(layer.id, cx, cy);
        const auto result = context.activeInk().composite(source, current, ink);
        if (!result || *result == current) continue;
        artwork.setPixel(layerIndex, cx, cy, *result);
        if (ramp) rampShifted_.insert(index);
        recorded_.insert(index);
    }
}

void PencilTool::recordStroke(const Artwork& artwork, const ToolContext& context)
{
    const int layerIndex = context.activeLayerIndex;
    HistoryManager* history = context.historyManager;
    const auto image = artwork.activeCelImage(layerIndex);
    if (!image || !history) return;
    std::vector<ChangedPixel> pixels;
    if (snapshot_ && layerInRange(artwork, layerIndex)) {
        const int w = artwork.layers[std::size_t(layerIndex)].width;
        pixels.reserve(recorded_.size());
        for (const std::int64_t index : recorded_) {
            const int x = int(index % w);
            const int y = int(index / w);
            if (x < 0 || y < 0 || x >= image->width() || y >= image->height()) continue;
            const PixelColor old = PixelColor::fromPacked(snapshotColor(x, y));
            const PixelColor now = image->pixelColor(x, y);
            if (old != now) pixels.push_back({x, y, old, now});
        }
    }
    history->recordStroke("Pencil Stroke", iconName(), std::move(pixels), layerIndex, *image,
        artwork.activeFrameIndex, context.getArtwork, context.updateArtwork);
}

void PencilTool::pointerUp(ToolContext context, double x, double y)
{
    if (!isDrawing_) return;
    const int layerIndex = context.activeLayerIndex;
    const bool tilemap = layerInRange(context.artwork, layerIndex) && context.artwork.layers[std::size_t(layerIndex)].isTilemap;
    lastClickPoint_ = context.wrapForTileMode(context.pixelPoint(x, y));
    if (tilemap) {
        tilemapHelper_.commitStroke(
            context, context.tilemapStampMode ? "Stamp Tile" : "Pencil Stroke (Tilemap)", iconName());
        endStroke();
        return;
    }
    Artwork work = context.takeWorkingArtwork();
    if (antiJagMode && size == 1 && plotted_.size() > 2) antiJagPass(work, context);
    if (context.brushSelectiveAAEnabled && !plotted_.empty() && layerInRange(work, layerIndex)) {
        const Point position = work.activeCelPosition(layerIndex);
        std::vector<PixelPoint> path;
        for (const Plotted& p : plotted_) path.push_back(p.point);
        const int w = work.layers[std::size_t(layerIndex)].width;
        for (const ColoredPixel& c : selectiveAntiAliasPixels(path, context.effectiveBackgroundColor(), work,
                 layerIndex, std::int64_t(position.x), std::int64_t(position.y), recorded_,
                 context.brushSelectiveAAFactor))
            recorded_.insert(std::int64_t(c.y) * w + c.x);
    }
    context.updateArtwork(std::move(work));
    // The undo data is prepared in the background from a value copy of the
    // document's cel, taken after the document has the final pixels back.
    if (context.getArtwork) recordStroke(context.getArtwork(), context);
    endStroke();
}

void PencilTool::endStroke()
{
    lastPoint_.reset();
    isDrawing_ = false;
    plotted_.clear();
    recorded_.clear();
    rampShifted_.clear();
    snapshot_.reset();
}

void PencilTool::reset()
{
    endStroke();
    dragAnchor_.reset();
    shiftAtDown_ = false;
    tilemapHelper_.reset();
}

} // namespace ferno
