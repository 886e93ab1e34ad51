/*
 * Moves what the active layer offers: a reference cel, a text box, the cels of all layers, of a
 * group or of several frames, one whole cel, or the selected pixels within it. A press picks one
 * of these cases and captures the starting positions or pixels. A drag recomputes the result from
 * that capture and the total offset and hands an edited artwork to updateArtwork; the release then
 * records the undo step. Arrow keys do the same kinds of move in a single call. Lifted selection
 * pixels outlive the gesture, so a following drag can carry them on and uncover what they lay
 * over.
 */
#include "tools/transform/MoveTool.h"
#include "model/GroupChains.h"

#include "history/HistoryManager.h"
#include "tools/KeyCode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <span>

namespace ferno {

namespace {

constexpr const char* icon = "arrow.up.and.down.and.arrow.left.and.right";

struct CelPixels {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
};

bool validLayer(const Artwork& a, int i)
{
    return i >= 0 && i < int(a.layers.size());
}

// The active cel's pixels at the cel's own size, or the layer's size of blank.
CelPixels celPixelsOrBlank(const Artwork& a, int i)
{
    if (const std::optional<PixelBuffer> img = a.activeCelImage(i))
        return {{img->pixels().begin(), img->pixels().end()}, img->width(), img->height()};
    const ArtworkLayer& l = a.layers[std::size_t(i)];
    const int w = std::max(l.width, 0), h = std::max(l.height, 0);
    return {std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4, 0), w, h};
}

Selection movedSelection(Selection s, IntPoint d)
{
    s.bounds.origin.x += d.x;
    s.bounds.origin.y += d.y;
    return s;
}

// A layer with no cel in the active frame has nothing there to move: no cel
// is made for it.
void setCelPosition(Artwork& a, int i, Point p)
{
    const Uuid id = a.layers[std::size_t(i)].id;
    std::optional<Trace> cel = a.activeCelIfExists(id);
    if (!cel) return;
    cel->position = p;
    a.setActiveCel(std::move(*cel), id);
}

bool anyActiveCel(const Artwork& a, const std::vector<int>& indices)
{
    // An index that names no layer counts as having no cel, and an empty list gives false. Callers
    // use this to stop before a move that would shift nothing and still record a step.
    return std::any_of(indices.begin(), indices.end(),
        [&](int i) { return validLayer(a, i) && a.activeCelIfExists(a.layers[std::size_t(i)].id).has_value(); });
}

// Whether the selection covers a visible pixel of the layer's active cel.
bool selectionHoldsPixels(const Artwork& a, const ArtworkLayer& l, const Selection& sel)
{
    const std::optional<Trace> cel = a.activeCelIfExists(l.id);
    if (!cel) return false;
    // Positions are cut toward zero, the same way the move itself does it, so this test and the
    // move agree on which pixel lies where. The 64-bit sums leave room for positions far off the
    // canvas.
    const std::int64_t cx = std::int64_t(std::trunc(cel->position.x));
    const std::int64_t cy = std::int64_t(std::trunc(cel->position.y));
    const int w = cel->image.width(), h = cel->image.height();
    const auto px = cel->image.pixels();
    // Only the overlap of selection and cel is scanned, ends excluded: a selection from 10 with
    // width 8 over a cel at 12 with width 32 gives x from 12 up to but not including 18.
    const std::int64_t x0 = std::max<std::int64_t>(sel.left(), cx),
                       x1 = std::min<std::int64_t>(sel.left() + sel.integerWidth(), cx + w);
    const std::int64_t y0 = std::max<std::int64_t>(sel.top(), cy),
                       y1 = std::min<std::int64_t>(sel.top() + sel.integerHeight(), cy + h);
    for (std::int64_t yy = y0; yy < y1; ++yy)
        for (std::int64_t xx = x0; xx < x1; ++xx)
            if (sel.contains(xx, yy)
                && px[((std::size_t(yy - cy) * std::size_t(w)) + std::size_t(xx - cx)) * 4 + 3] != 0)
                return true;
    return false;
}

using CelTarget = HistoryManager::CelTarget;

// Undo and redo of a move of several layers' cels: each cel in the frame it
// was moved in, and only while its layer and frame are still where they were.
void applyPositions(const HistoryManager::GetArtwork& get, const std::vector<CelTarget>& targets,
    const std::vector<Point>& positions, const HistoryManager::UpdateArtwork& update)
{
    Artwork a = get();
    bool changed = false;
    // The compound assignment runs the edit for every target even after one has succeeded, where a
    // short-circuiting or would stop at the first. The document is written only if at least one
    // edit reported success.
    for (std::size_t k = 0; k < targets.size() && k < positions.size(); ++k)
        changed |= HistoryManager::editTargetCel(
            a, targets[k], [&](Artwork& x, int layer) { setCelPosition(x, layer, positions[k]); });
    if (changed) update(std::move(a));
}

std::vector<CelTarget> activeTargets(const Artwork& a, const std::vector<int>& indices)
{
    std::vector<CelTarget> out;
    out.reserve(indices.size());
    for (const int i : indices) out.push_back(CelTarget::active(a, i));
    return out;
}

// frameIds, when given, holds the id of each target's frame: a target whose
// position now holds another frame is left alone.
void applyFramePositions(const HistoryManager::GetArtwork& get, const Uuid& layerId,
    const std::vector<FrameTarget>& targets, IntPoint d, const HistoryManager::UpdateArtwork& update,
    const std::vector<Uuid>* frameIds = nullptr)
{
    Artwork a = get();
    for (std::size_t k = 0; k < targets.size(); ++k) {
        const FrameTarget& t = targets[k];
        if (t.frameIndex < 0 || t.frameIndex >= int(a.frames.size())) continue;
        Frame& f = a.frames[std::size_t(t.frameIndex)];
        // Frame ids are checked for undo and redo, since frames may have been inserted or moved in
        // the meantime; a drag step passes none.
        if (frameIds && (k >= frameIds->size() || f.id != (*frameIds)[k])) continue;
        auto it = f.traces.find(layerId);
        if (it == f.traces.end()) continue;
        // The offset is added to the recorded position, not the current one, so drag steps do not
        // pile up and a zero offset restores the start: a target recorded at (3, 4) goes to (8, 4)
        // with (5, 0) and back to (3, 4) with (0, 0).
        it->second.position = {t.position.x + d.x, t.position.y + d.y};
    }
    // Runs even when no target matched. Callers that preview a move give their artwork away in get
    // and take it back here, so skipping the call would leave them holding a moved-from artwork.
    update(std::move(a));
}

// The selected pixels of a cel-sized buffer moved by d: the source cleared
// (unless copying) and the pixels placed; pixels pushed off the cel are lost.
std::vector<std::uint8_t> moveSelected(const std::vector<std::uint8_t>& src, int w, int h, Point celPosition,
    const Selection& sel, IntPoint d, bool duplicate, bool moveAlpha)
{
    std::vector<std::uint8_t> out = src;
    const std::int64_t cx = std::int64_t(std::trunc(celPosition.x)), cy = std::int64_t(std::trunc(celPosition.y));
    // Only the selection's rectangle can hold selected pixels.
    const int x0 = std::max<std::int64_t>(sel.left() - cx, 0),
              x1 = std::min<std::int64_t>(sel.left() + sel.integerWidth() - cx, w);
    const int y0 = std::max<std::int64_t>(sel.top() - cy, 0),
              y1 = std::min<std::int64_t>(sel.top() + sel.integerHeight() - cy, h);
    const auto at = [&](int x, int y) { return (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4; };
    // Clearing must finish before placing starts. In a row A B _ _ with A and B selected and moved
    // by one, the first pass empties both places and the second gives _ A B _. In a single pass,
    // clearing B's place would wipe the A just put there.
    if (!duplicate)
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (sel.contains(x + cx, y + cy) && (moveAlpha || src[at(x, y) + 3] != 0))
                    std::memset(out.data() + at(x, y), 0, 4);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (!sel.contains(x + cx, y + cy)) continue;
            const bool opaque = src[at(x, y) + 3] != 0;
            // A transparent pixel is placed only in a plain move with moveAlpha on, where it
            // erases what it lands on; a duplicate lays down visible pixels alone.
            if (!opaque && (duplicate || !moveAlpha)) continue;
            const int nx = x + d.x, ny = y + d.y;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            std::memcpy(out.data() + at(nx, ny), src.data() + at(x, y), 4);
        }
    return out;
}

// The pixels of one rectangle of the cel (inclusive, cel coordinates) as
// moveSelected would leave them, written in place: a drag step rewrites only
// where the selection was lifted from, where it lay and where it lands.
void writeMovedSelected(std::span<std::uint8_t> out, const std::vector<std::uint8_t>& src, int w, int h,
    std::int64_t cx, std::int64_t cy, const Selection& sel, IntPoint d, bool duplicate, bool moveAlpha,
    const PixelRect& rect)
{
    const auto at = [&](int x, int y) { return (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4; };
    for (int y = rect.minY; y <= rect.maxY; ++y)
        for (int x = rect.minX; x <= rect.maxX; ++x) {
            const std::size_t o = at(x, y);
            // Works backwards from the target: the pixel landing at x came from x - d.x. In a row
            // A B _ _ with A and B selected and moved by one, x = 1 takes A, x = 0 has no source
            // and is cleared, and x = 3 gets its original back.
            const int sx = x - d.x, sy = y - d.y;
            if (sx >= 0 && sy >= 0 && sx < w && sy < h && sel.contains(sx + cx, sy + cy)) {
                const std::size_t s = at(sx, sy);
                // A landing pixel wins over clearing and over the original, the precedence
                // moveSelected gets by placing last. The condition is the reverse of its skip
                // rule, so both routes leave the same bytes.
                if (src[s + 3] != 0 || (moveAlpha && !duplicate)) {
                    std::memcpy(out.data() + o, src.data() + s, 4);
                    continue;
                }
            }
            // What no moved pixel covers is either the emptied source or the untouched original.
            // Writing the original back is what removes the selected pixels from where the
            // previous drag step had drawn them.
            if (!duplicate && sel.contains(x + cx, y + cy) && (moveAlpha || src[o + 3] != 0))
                std::memset(out.data() + o, 0, 4);
            else
                std::memcpy(out.data() + o, src.data() + o, 4);
        }
}

// A move of selected pixels: the cel's pixels and the selection, which
// moved with them, on both sides.
void recordFullBuffer(ToolContext& c, const char* name, int i, std::vector<std::uint8_t> before,
    std::vector<std::uint8_t> after, std::optional<Selection> selectionBefore, std::optional<Selection> selectionAfter)
{
    if (!c.historyManager || !c.getArtwork || !c.updateArtwork) return;
    auto get = c.getArtwork;
    auto update = c.updateArtwork;
    const CelTarget cel = CelTarget::active(c.artwork, i);
    const auto apply
        = [get, update, cel](const std::vector<std::uint8_t>& pixels, const std::optional<Selection>& sel) {
              Artwork a = get();
              // When the cel cannot be edited any more, the return leaves the selection alone too,
              // so pixels and selection change together or not at all.
              if (!HistoryManager::editTargetCel(
                      a, cel, [&](Artwork& x, int layer) { x.replaceActiveCelPixels(layer, pixels); }))
                  return;
              a.selection = sel;
              update(std::move(a));
          };
    // The payload takes its own copies here, because the two closures below move the same buffers
    // and selections out of the parameters.
    HistoryPayload::FullBuffer change {i, before, after, cel.frameIndex};
    change.selection = HistoryPayload::SelectionChange {selectionBefore, selectionAfter};
    HistoryPayload payload(std::move(change));
    c.historyManager->record(
        name, icon, HistoryActionCategory::general, std::nullopt, std::move(payload),
        [apply, before = std::move(before), sel = std::move(selectionBefore)] { apply(before, sel); },
        [apply, after = std::move(after), sel = std::move(selectionAfter)] { apply(after, sel); });
}

void recordOffset(ToolContext& c, int i, Point from, Point to)
{
    if (!c.historyManager || !c.getArtwork || !c.updateArtwork) return;
    auto get = c.getArtwork;
    auto update = c.updateArtwork;
    const CelTarget cel = CelTarget::active(c.artwork, i);
    c.historyManager->record(
        "Move", icon, HistoryActionCategory::general, std::nullopt,
        HistoryPayload(HistoryPayload::Offset {i, from, to, cel.frameIndex}),
        [get, update, cel, from] { HistoryManager::applyOffset(get, cel, update, from.x, from.y); },
        [get, update, cel, to] { HistoryManager::applyOffset(get, cel, update, to.x, to.y); });
}

// indices and before run in parallel. The end positions are worked out as before plus d instead of
// being read from the document, so the caller's context may still hold the artwork from before the
// move, as it does for the arrow keys.
void recordPositions(ToolContext& c, const char* name, std::vector<int> indices, std::vector<Point> before, IntPoint d)
{
    if (!c.historyManager || !c.getArtwork || !c.updateArtwork) return;
    std::vector<Point> after = before;
    for (Point& p : after) p = {p.x + d.x, p.y + d.y};
    auto get = c.getArtwork;
    auto update = c.updateArtwork;
    const std::vector<CelTarget> cels = activeTargets(c.artwork, indices);
    c.historyManager->record(
        name, icon, HistoryActionCategory::general, std::nullopt, std::nullopt,
        [get, update, cels, before] { applyPositions(get, cels, before, update); },
        [get, update, cels, after] { applyPositions(get, cels, after, update); });
}

void recordFrameMove(ToolContext& c, const std::vector<FrameTarget>& targets, IntPoint d)
{
    if (!c.historyManager || !c.getArtwork || !c.updateArtwork || !validLayer(c.artwork, c.activeLayerIndex)) return;
    const Uuid id = c.artwork.layers[std::size_t(c.activeLayerIndex)].id;
    std::vector<Uuid> frameIds;
    // An index out of range still adds an empty id, so that frameIds stays in step with targets;
    // applyFramePositions pairs the two by their place in the list.
    for (const FrameTarget& t : targets)
        frameIds.push_back(t.frameIndex >= 0 && t.frameIndex < int(c.artwork.frames.size())
                ? c.artwork.frames[std::size_t(t.frameIndex)].id
                : Uuid {});
    auto get = c.getArtwork;
    auto update = c.updateArtwork;
    c.historyManager->record(
        "Move Frames", icon, HistoryActionCategory::general, std::nullopt, std::nullopt,
        [get, update, id, targets, frameIds] { applyFramePositions(get, id, targets, {}, update, &frameIds); },
        [get, update, id, targets, frameIds, d] { applyFramePositions(get, id, targets, d, update, &frameIds); });
}

// Undo and redo of a text box move: the text of the layer with that id,
// wherever the layer is now; nothing when it is gone.
void applyTextContent(const HistoryManager::GetArtwork& get, const Uuid& layerId, const TextContent& text,
    const HistoryManager::UpdateArtwork& update, const std::function<void(const Uuid&)>& invalidate)
{
    Artwork a = get();
    const auto it
        = std::find_if(a.layers.begin(), a.layers.end(), [&](const ArtworkLayer& l) { return l.id == layerId; });
    if (it == a.layers.end() || !it->isText) return;
    it->text = text;
    update(std::move(a));
    if (invalidate) invalidate(layerId);
}

void recordTextMove(ToolContext& c, const Uuid& layerId, TextContent before, TextContent after)
{
    if (!c.historyManager || !c.getArtwork || !c.updateArtwork) return;
    auto get = c.getArtwork;
    auto update = c.updateArtwork;
    auto invalidate = c.invalidateTextRaster;
    c.historyManager->record(
        "Move text", icon, HistoryActionCategory::general, std::nullopt, std::nullopt,
        [get, update, invalidate, layerId, before = std::move(before)] {
            applyTextContent(get, layerId, before, update, invalidate);
        },
        [get, update, invalidate, layerId, after = std::move(after)] {
            applyTextContent(get, layerId, after, update, invalidate);
        });
}

// The layer's text box with its origin at `origin`, written back; false when
// the layer holds no text. A drag step shows through the written copy alone:
// a raster refresh would draw the document as it was before the drag.
bool placeTextBox(ToolContext& c, Artwork a, int i, IntPoint origin, bool refreshRaster)
{
    if (!validLayer(a, i) || !a.layers[std::size_t(i)].text) return false;
    ArtworkLayer& l = a.layers[std::size_t(i)];
    // A box keeps its size; only where it sits changes.
    l.text->boxMode.origin = origin;
    // Copied now because l refers into a, which is given away on the next line.
    const Uuid id = l.id;
    if (c.updateArtwork) c.updateArtwork(std::move(a));
    if (refreshRaster && c.invalidateTextRaster) c.invalidateTextRaster(id);
    return true;
}

std::vector<int> allIndices(const Artwork& a)
{
    std::vector<int> out(a.layers.size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = int(i);
    return out;
}

} // namespace

// Rounds to a multiple by looking at the remainder, going away from zero once it reaches step / 2:
// with a step of 8, 11 gives 8 and 12 gives 16, and -11 and -12 mirror them as -8 and -16. A step
// below 1 returns v unchanged, which also keeps the remainder from dividing by zero.
int roundToMultiple(int v, int step)
{
    if (step < 1) return v;
    const int r = v % step;
    if (r == 0) return v;
    const int half = step / 2;
    if (v >= 0) return v - r + (r >= half ? step : 0);
    // The remainder of a negative v is negative, so it is negated for the comparison: -12 % 8 is
    // -4, v - r is -8, and one more step gives -16.
    return v - r - (-r >= half ? step : 0);
}

// Lists the cels a move of this layer takes along: those in the active frame, in the frames where
// this layer's cel is selected, and in the selected frames. Two or more results make the press and
// the arrow keys move several frames at once; fewer leave the move to the active cel.
std::vector<FrameTarget> MoveTool::frameTargets(int layerIndex, const Artwork& a)
{
    if (!validLayer(a, layerIndex)) return {};
    const int frames = int(a.frames.size());
    std::set<int> wanted {a.activeFrameIndex};
    for (const TraceCoordinate& t : a.selectedTraceCoordinates)
        if (t.layerIndex == layerIndex) wanted.insert(t.frameIndex);
    wanted.insert(a.selectedFrameIndices.begin(), a.selectedFrameIndices.end());
    const Uuid id = a.layers[std::size_t(layerIndex)].id;
    // Frames holding a cel with the same id yield one entry, at the lowest frame index because
    // wanted is an ordered set. That keeps one cel from being counted as several.
    std::set<Uuid> seen;
    std::vector<FrameTarget> out;
    for (const int f : wanted) {
        if (f < 0 || f >= frames) continue;
        const auto& traces = a.frames[std::size_t(f)].traces;
        const auto it = traces.find(id);
        if (it == traces.end() || !seen.insert(it->second.id).second) continue;
        out.push_back({f, it->second.position});
    }
    return out;
}

IntPoint MoveTool::snapOffsetToCanvas(IntPoint d, const ToolContext& c) const
{
    if (!snapEnabled || !snapEnabled()) return d;
    const int threshold = snapThreshold ? snapThreshold() : 4;
    if (!validLayer(c.artwork, c.activeLayerIndex)) return d;
    // Measured from the press, so every step of a drag snaps alike.
    Point base = c.artwork.activeCelPosition(c.activeLayerIndex);
    if (originalTracePosition)
        base = *originalTracePosition;
    else if (multiFrameOriginalPositions && !multiFrameOriginalPositions->empty())
        base = multiFrameOriginalPositions->front().position;
    const ArtworkLayer& l = c.artwork.layers[std::size_t(c.activeLayerIndex)];
    // Tries the near edge, the far edge and then the centre; the first within the threshold wins.
    // For a layer of 16 starting at 10 on a canvas of 64 with a threshold of 4, an offset of -7
    // becomes -10 (near edge at 0), 35 becomes 38 (far edge at 64) and 12 becomes 14 (centre at
    // 32).
    const auto snapAxis = [threshold](int offset, int start, int size, int canvas) {
        const int lo = start + offset;
        if (std::abs(lo) <= threshold) return offset - lo;
        if (std::abs(canvas - (lo + size)) <= threshold) return offset + canvas - (lo + size);
        const int centre = canvas / 2 - (lo + size / 2);
        if (std::abs(centre) <= threshold) return offset + centre;
        return offset;
    };
    return {snapAxis(d.x, int(std::trunc(base.x)), l.width, c.artwork.width),
        snapAxis(d.y, int(std::trunc(base.y)), l.height, c.artwork.height)};
}

// ---- Press ----------------------------------------------------------------------------

std::optional<int> MoveTool::autoSelectedLayer(const Artwork& artwork, IntPoint p, const std::string& target)
{
    const bool tiles = target == "Tile";
    const std::vector<bool> visible = effectiveVisibility(artwork);
    // Runs from the last layer down, so of several layers hit at the point the one with the
    // highest index is picked.
    for (int k = int(artwork.layers.size()) - 1; k >= 0; --k) {
        const ArtworkLayer& layer = artwork.layers[std::size_t(k)];
        if (layer.isGroup || layer.isMask || !visible[std::size_t(k)] || artwork.isLayerEffectivelyLocked(k)) continue;
        if (tiles && !layer.isTilemap) continue;
        const std::optional<Trace> cel = artwork.activeCelIfExists(layer.id);
        if (!cel) continue;
        const int lx = p.x - int(std::trunc(cel->position.x)), ly = p.y - int(std::trunc(cel->position.y));
        bool hit = false;
        if (tiles) {
            const int tw = layer.tileWidth.value_or(0), th = layer.tileHeight.value_or(0);
            // The checks have to come before the divisions. A tile size of zero would divide by
            // zero, and a point 3 pixels left of a cel with 16-pixel tiles would give -3 / 16 = 0
            // and be taken for column 0.
            hit = tw > 0 && th > 0 && lx >= 0 && ly >= 0
                && tilemapCell::tileIndex(cel->tilemapCell(lx / tw, ly / th)) != 0;
        } else {
            // The bounds are tested first, so pixelFromTiles is asked only for pixels inside the
            // cel. The top byte of its result is the alpha; a transparent pixel lets the scan go
            // on to the next layer down.
            hit = lx >= 0 && ly >= 0 && lx < cel->image.width() && ly < cel->image.height()
                && cel->image.pixelFromTiles(lx, ly) >> 24 != 0;
        }
        if (!hit) continue;
        // The layer's direct parent is returned, not an outer group. A layer without a parent, or
        // whose parent is not found, is returned itself.
        if (target == "Group" && layer.parentGroupId)
            if (const auto group = artwork.layerIndex(*layer.parentGroupId)) return int(*group);
        return k;
    }
    return std::nullopt;
}

// Returning before isMoving is set refuses the whole gesture, since drag and release both check
// it; returning later without a capture leaves an open gesture that moves nothing. The first case
// that fits decides, in this order: reference, text, all layers, group, several frames, then a
// single cel or its selected pixels.
void MoveTool::pointerDown(ToolContext c, double x, double y)
{
    const PixelPoint pp = c.pixelPoint(x, y);
    const IntPoint p {int(pp.x), int(pp.y)};
    const Artwork& a = c.artwork;
    if (autoSelect && !a.selection)
        if (const std::optional<int> picked = autoSelectedLayer(a, p, autoSelectTarget);
            picked && *picked != c.activeLayerIndex) {
            // c is this call's own copy, so the new index goes into it for the rest of the press
            // as well as out through the callback.
            c.activeLayerIndex = *picked;
            if (c.setActiveLayerIndex) c.setActiveLayerIndex(*picked);
        }
    const int i = c.activeLayerIndex;
    const std::optional<Selection>& sel = a.selection;
    if (sel) {
        if (!sel->contains(p.x, p.y)) return;
        if (validLayer(a, i)) {
            const ArtworkLayer& l = a.layers[std::size_t(i)];
            if (l.isText) {
                if (onTextLayerSelectionMove) onTextLayerSelectionMove();
                return;
            }
            if (l.isTilemap) {
                if (onTilemapSelectionMove) onTilemapSelectionMove();
                return;
            }
            // Nothing to move: warned, and the selection is kept (dropping it
            // here would lose it with no step to undo).
            if (!selectionHoldsPixels(a, l, *sel)) {
                if (onEmptySelectionMove) onEmptySelectionMove();
                return;
            }
        }
    }
    startPoint = p;
    isMoving = true;
    moveOffset = {};
    // A text move cut short by a reset is not this gesture's.
    textLayerIndex.reset();
    textOriginalOrigin.reset();
    textOriginalContent.reset();
    // A right-button drag copies too: desktops often take Alt-drag for themselves.
    isDuplicating = c.modifierFlags.hasOption() || c.isRightClick;
    if (!validLayer(a, i)) return;
    const ArtworkLayer& l = a.layers[std::size_t(i)];
    if (l.isReference) {
        refLayerIndex = i;
        // The raw view point is kept instead of the pixel, because a reference layer can move by
        // fractions of a pixel.
        refStartScreenPoint = Point {x, y};
        refOriginalTracePosition = a.activeCelPosition(i);
        return;
    }
    if (l.isText && l.text) {
        textLayerIndex = i;
        textOriginalOrigin = l.text->boxMode.origin;
        textOriginalContent = *l.text;
        return;
    }
    if (moveAllLayers) {
        // With no cel to move nothing is captured, so the drag finds nothing to apply and the
        // release records no step.
        if (!anyActiveCel(a, allIndices(a))) return;
        std::vector<Point> positions;
        // Layers without a cel get an entry too, so that entry k stays layer k; setCelPosition
        // passes over them later.
        for (int k = 0; k < int(a.layers.size()); ++k) positions.push_back(a.activeCelPosition(k));
        allOriginalPositions = std::move(positions);
        return;
    }
    if (l.isGroup) {
        std::vector<int> members = a.descendantIndices(l.id);
        if (!anyActiveCel(a, members)) return;
        groupDescendantIndices = std::move(members);
        std::vector<Point> positions;
        for (const int k : *groupDescendantIndices) positions.push_back(a.activeCelPosition(k));
        groupOriginalPositions = std::move(positions);
        return;
    }
    std::vector<FrameTarget> targets = frameTargets(i, a);
    if (targets.size() >= 2) {
        multiFrameOriginalPositions = std::move(targets);
        clearFloat();
        return;
    }
    if (!sel && !a.activeCelIfExists(l.id)) {
        clearFloat();
        return;
    }
    CelPixels now = celPixelsOrBlank(a, i);
    // Two buffers are kept: pressPixels is the cel as this press found it, for undo, and
    // originalPixels is what the drag is drawn from. They differ when an earlier lift is resumed
    // below.
    pressPixels = now.pixels;
    originalWidth = now.width;
    originalHeight = now.height;
    // Resume the floating selection where the last drag left it, unless the
    // cel changed since (then lift it again from what the cel holds now).
    if (floatLiftedPixels && floatLiftedSelection && sel && floatLiftedLayerIndex == i && floatLastDropBounds
        && std::fabs(sel->bounds.origin.x - floatLastDropBounds->origin.x) < 0.5
        && std::fabs(sel->bounds.origin.y - floatLastDropBounds->origin.y) < 0.5 && !isDuplicating
        && floatLastPixels == now.pixels && floatLiftedPixels->size() == now.pixels.size()) {
        // The pixels lifted before the earlier drag are the source again, so what the selection
        // covered at its last stop comes back when it moves on. appliedOffset starts at the
        // earlier offset, which makes the first drag step clean up that stop.
        originalPixels = floatLiftedPixels;
        originalSelection = floatLiftedSelection;
        appliedOffset = floatDropOffset;
        return;
    }
    originalTracePosition = a.activeCelPosition(i);
    originalPixels = std::move(now.pixels);
    originalSelection = sel;
    appliedOffset = IntPoint {};
    // A whole-cel move has no lifted pixels. Clearing them also keeps an old floatDropOffset out
    // of the drag, which adds it while a lift exists.
    if (!sel) {
        clearFloat();
        return;
    }
    // A new lift: the pixels and selection as they are now become the source for this drag and for
    // those that resume it. floatLastPixels stays empty until the release fills it, and a press
    // cannot resume the lift without it.
    floatLiftedPixels = originalPixels;
    floatLiftedSelection = sel;
    floatLiftedLayerIndex = i;
    floatDropOffset = {};
    floatLastDropBounds = sel->bounds;
    floatLastPixels.reset();
}

// ---- Drag ---------------------------------------------------------------------------------

void MoveTool::pointerDragged(ToolContext c, double x, double y)
{
    if (!isMoving || !startPoint) return;
    Artwork a = c.artwork;
    const int i = c.activeLayerIndex;
    if (refLayerIndex && refStartScreenPoint && refOriginalTracePosition) {
        // Screen distance is divided by the zoom: 10 points at zoom 4 move the layer by 2.5
        // pixels. The lower bound keeps a zoom of zero from being divided by.
        const double z = c.zoomLevel > 0.0001 ? c.zoomLevel : 0.0001;
        if (!validLayer(a, *refLayerIndex)) return;
        setCelPosition(a, *refLayerIndex,
            {refOriginalTracePosition->x + (x - refStartScreenPoint->x) / z,
                refOriginalTracePosition->y + (y - refStartScreenPoint->y) / z});
        if (c.updateArtwork) c.updateArtwork(std::move(a));
        return;
    }
    const PixelPoint pp = c.pixelPoint(x, y);
    // The offset counts from the press, not from the previous event, so a step replaces the last
    // one instead of adding to it.
    IntPoint d {int(pp.x) - startPoint->x, int(pp.y) - startPoint->y};
    if (textLayerIndex && textOriginalOrigin) {
        if (d == moveOffset) return;
        moveOffset = d;
        placeTextBox(
            c, std::move(a), *textLayerIndex, {textOriginalOrigin->x + d.x, textOriginalOrigin->y + d.y}, false);
        return;
    }
    const bool all = moveAllLayers && allOriginalPositions;
    const bool group = !moveAllLayers && groupOriginalPositions;
    if (!all && !group && !multiFrameOriginalPositions && !originalPixels) return;
    // Snapping is left to moves of the active layer's cels without a selection. On a tilemap the
    // tile rounding comes after the canvas snap and has the last word: with 16-pixel tiles, an
    // offset of 21 left by the snap becomes 16 and 24 becomes 32.
    if (!moveAllLayers && !groupOriginalPositions && !originalSelection) {
        d = snapOffsetToCanvas(d, c);
        if (const auto tile = c.activeLayerTileSize(); tile && validLayer(a, i) && a.layers[std::size_t(i)].isTilemap)
            d = {roundToMultiple(d.x, tile->first), roundToMultiple(d.y, tile->second)};
    }
    // Pointer motion that stays within a pixel, or that snapping absorbs, gives the same offset
    // and ends here without another write of the document.
    if (d == moveOffset) return;
    moveOffset = d;
    if (all) {
        for (int k = 0; k < int(a.layers.size()) && k < int(allOriginalPositions->size()); ++k)
            setCelPosition(a, k,
                {(*allOriginalPositions)[std::size_t(k)].x + d.x, (*allOriginalPositions)[std::size_t(k)].y + d.y});
    } else if (group && groupDescendantIndices) {
        for (std::size_t k = 0; k < groupDescendantIndices->size() && k < groupOriginalPositions->size(); ++k)
            if (validLayer(a, (*groupDescendantIndices)[k]))
                setCelPosition(a, (*groupDescendantIndices)[k],
                    {(*groupOriginalPositions)[k].x + d.x, (*groupOriginalPositions)[k].y + d.y});
    } else if (multiFrameOriginalPositions) {
        if (!validLayer(a, i)) return;
        applyFramePositions([&] { return std::move(a); }, a.layers[std::size_t(i)].id, *multiFrameOriginalPositions, d,
            [&](Artwork done) { a = std::move(done); });
    } else {
        // With a lift, the offset counts from where the pixels were first taken: after a finished
        // drag of 5, a new drag of 3 draws them at 8.
        applyCelMove(floatLiftedPixels ? IntPoint {d.x + floatDropOffset.x, d.y + floatDropOffset.y} : d, c);
        return;
    }
    if (c.updateArtwork) c.updateArtwork(std::move(a));
}

// Without a selection only the cel's position changes. With one, the cel stays where it is and
// pixels move inside it, drawn from originalPixels; d is then the whole distance from the lift,
// not just this drag's.
void MoveTool::applyCelMove(IntPoint d, ToolContext& c)
{
    const int i = c.activeLayerIndex;
    if (!validLayer(c.artwork, i)) return;
    Artwork a = c.artwork;
    if (!originalSelection) {
        if (originalTracePosition)
            setCelPosition(a, i, {originalTracePosition->x + d.x, originalTracePosition->y + d.y});
    } else {
        const Uuid id = a.layers[std::size_t(i)].id;
        std::optional<Trace> cel = a.activeCelIfExists(id);
        // The in-place route relies on the cel still having the captured size and on knowing where
        // the last step drew. Otherwise moveSelected builds the whole buffer afresh.
        if (cel && cel->image.width() == originalWidth && cel->image.height() == originalHeight && appliedOffset) {
            const Point pos = a.activeCelPosition(i);
            const std::int64_t cx = std::int64_t(std::trunc(pos.x)), cy = std::int64_t(std::trunc(pos.y));
            const Selection& sel = *originalSelection;
            // The selection's rectangle at an offset, in cel pixels, held inside the cel.
            const auto selectionAt = [&](IntPoint o) {
                // The corners are inclusive: a selection from 10 with width 8, a cel at 4 and an
                // offset of 3 cover x from 9 to 16. Where nothing of it lies on the cel, the
                // maximum falls below the minimum, which the isEmpty test below is there to catch.
                const std::int64_t x0 = sel.left() - cx + o.x, y0 = sel.top() - cy + o.y;
                return PixelRect {int(std::max<std::int64_t>(x0, 0)), int(std::max<std::int64_t>(y0, 0)),
                    int(std::min<std::int64_t>(x0 + sel.integerWidth(), originalWidth) - 1),
                    int(std::min<std::int64_t>(y0 + sel.integerHeight(), originalHeight) - 1)};
            };
            PixelBuffer& image = cel->image;
            const std::span<std::uint8_t> out = image.mutablePixels();
            // Three places can differ from the last step: where the pixels were lifted, where they
            // were last drawn and where they land now. Without the second, a trail would stay
            // behind. Overlapping rectangles do no harm, because each pixel is computed from
            // originalPixels and not from what is already in the cel.
            for (const PixelRect& r : {selectionAt({}), selectionAt(*appliedOffset), selectionAt(d)}) {
                if (r.isEmpty()) continue;
                writeMovedSelected(
                    out, *originalPixels, originalWidth, originalHeight, cx, cy, sel, d, isDuplicating, moveAlpha, r);
                image.syncTilesFromPixels(r);
                image.includeInDirtyRect(r);
            }
            image.advanceGeneration();
            a.setActiveCel(std::move(*cel), id);
        } else {
            const std::vector<std::uint8_t> out = moveSelected(*originalPixels, originalWidth, originalHeight,
                a.activeCelPosition(i), *originalSelection, d, isDuplicating, moveAlpha);
            a.replaceActiveCelPixels(i, out);
        }
        // The next step cleans up at this offset. The selection is likewise placed from the
        // original by the full distance, so it stays on the pixels it carries.
        appliedOffset = d;
        a.selection = movedSelection(*originalSelection, d);
    }
    if (c.updateArtwork) c.updateArtwork(std::move(a));
}

// ---- Release --------------------------------------------------------------------------------

void MoveTool::pointerUp(ToolContext c, double, double)
{
    if (!isMoving) return;
    const Artwork& a = c.artwork;
    const int i = c.activeLayerIndex;
    if (refLayerIndex && refOriginalTracePosition) {
        if (validLayer(a, *refLayerIndex)) {
            const Point now = a.activeCelPosition(*refLayerIndex);
            if (!(now == *refOriginalTracePosition) && c.historyManager && c.getArtwork && c.updateArtwork) {
                auto get = c.getArtwork;
                auto update = c.updateArtwork;
                const CelTarget r = CelTarget::active(a, *refLayerIndex);
                const Point from = *refOriginalTracePosition;
                c.historyManager->record(
                    "Move Reference Layer", icon, HistoryActionCategory::general, std::nullopt,
                    HistoryPayload(HistoryPayload::Offset {*refLayerIndex, from, now, r.frameIndex}),
                    [get, update, r, from] { HistoryManager::applyOffset(get, r, update, from.x, from.y); },
                    [get, update, r, now] { HistoryManager::applyOffset(get, r, update, now.x, now.y); });
            }
        }
        refLayerIndex.reset();
        refStartScreenPoint.reset();
        refOriginalTracePosition.reset();
        startPoint.reset();
        isMoving = false;
        return;
    }
    if (textLayerIndex && textOriginalContent) {
        const int t = *textLayerIndex;
        if (!(moveOffset == IntPoint {}) && validLayer(a, t) && a.layers[std::size_t(t)].text)
            recordTextMove(c, a.layers[std::size_t(t)].id, *textOriginalContent, *a.layers[std::size_t(t)].text);
        textLayerIndex.reset();
        textOriginalOrigin.reset();
        textOriginalContent.reset();
        endGesture();
        return;
    }
    const bool lifted = floatLiftedPixels && originalSelection;
    if (lifted) {
        // Adds this drag to the distance from the lift and notes where the selection now lies. The
        // next press resumes the lift only if the selection is still there, within half a pixel on
        // each axis.
        floatDropOffset = {floatDropOffset.x + moveOffset.x, floatDropOffset.y + moveOffset.y};
        floatLastDropBounds = a.selection ? std::optional<Rect>(a.selection->bounds) : std::nullopt;
    }
    if (!(moveOffset == IntPoint {})) {
        const IntPoint d = moveOffset;
        if (originalSelection && originalPixels && pressPixels && validLayer(a, i)) {
            // Each drag of selected pixels is its own step, from the cel as the
            // drag found it, so undo never takes back paint made between drags.
            CelPixels now = celPixelsOrBlank(a, i);
            // The drag carried the selection by its offset: the press's is
            // the one now, carried back.
            const std::optional<Selection> pressSelection
                = a.selection ? std::optional(movedSelection(*a.selection, {-d.x, -d.y})) : std::nullopt;
            recordFullBuffer(
                c, isDuplicating ? "Duplicate" : "Move", i, *pressPixels, now.pixels, pressSelection, a.selection);
        } else if (moveAllLayers && allOriginalPositions) {
            recordPositions(c, "Move Group", allIndices(a), *allOriginalPositions, d);
        } else if (groupDescendantIndices && groupOriginalPositions) {
            recordPositions(c, "Move Group", *groupDescendantIndices, *groupOriginalPositions, d);
        } else if (multiFrameOriginalPositions) {
            recordFrameMove(c, *multiFrameOriginalPositions, d);
        } else if (originalTracePosition && originalPixels) {
            const Point from = *originalTracePosition;
            const Point to {from.x + d.x, from.y + d.y};
            const ArtworkLayer* l = validLayer(a, i) ? &a.layers[std::size_t(i)] : nullptr;
            // Growing is for plain layers at least as large as the canvas: a 64 by 64 layer on a
            // 64 by 64 canvas grows, while a 32 by 32 one just records its new position. The null
            // test comes first, so l is read only when it exists.
            if (!l || l->width < a.width || l->height < a.height || l->isReference || l->isText || l->isTilemap
                || l->isGroup) {
                recordOffset(c, i, from, to);
            } else {
                // Keep what was pushed past the canvas edge: the cel grows to hold it.
                Artwork grown = c.getArtwork ? c.getArtwork() : a;
                // The layer's size is kept apart from the cel's own, since the two may differ; the
                // history step stores both for either side.
                const int oldW = grown.layers[std::size_t(i)].width, oldH = grown.layers[std::size_t(i)].height;
                grown.expandActiveCelToCanvas(i);
                const int newW = grown.layers[std::size_t(i)].width, newH = grown.layers[std::size_t(i)].height;
                const CelPixels after = celPixelsOrBlank(grown, i);
                const Point newPos = grown.activeCelPosition(i);
                if (c.updateArtwork) c.updateArtwork(grown);
                if (c.historyManager && c.getArtwork && c.updateArtwork) {
                    auto get = c.getArtwork;
                    auto update = c.updateArtwork;
                    const CelTarget target = CelTarget::active(grown, i);
                    // The cel with its size and place: what a saved history replays.
                    const HistoryPayload payload(HistoryPayload::FullBuffer {i, *originalPixels, after.pixels,
                        target.frameIndex, CelGeometry {from.x, from.y, originalWidth, originalHeight, oldW, oldH},
                        CelGeometry {newPos.x, newPos.y, after.width, after.height, newW, newH}});
                    const auto* cel = payload.get<HistoryPayload::FullBuffer>();
                    c.historyManager->record(
                        "Move", icon, HistoryActionCategory::general, std::nullopt, payload,
                        [get, update, target, payload, cel] {
                            HistoryManager::applyFullBuffer(get, target, cel->oldPixels, update, &*cel->oldGeometry);
                        },
                        [get, update, target, payload, cel] {
                            HistoryManager::applyFullBuffer(get, target, cel->newPixels, update, &*cel->newGeometry);
                        });
                }
            }
        }
    }
    // The next press compares this with the cel to tell whether its pixels have changed since the
    // drop. The document is asked through getArtwork first, with the context's artwork as the
    // fallback.
    if (lifted && validLayer(a, i)) floatLastPixels = celPixelsOrBlank(c.getArtwork ? c.getArtwork() : a, i).pixels;
    endGesture();
}

// Drops what one gesture captured but leaves the lifted pixels and their offset, which the next
// press may resume.
void MoveTool::endGesture()
{
    startPoint.reset();
    isMoving = false;
    originalPixels.reset();
    pressPixels.reset();
    originalSelection.reset();
    appliedOffset.reset();
    originalTracePosition.reset();
    multiFrameOriginalPositions.reset();
    allOriginalPositions.reset();
    groupDescendantIndices.reset();
    groupOriginalPositions.reset();
    isDuplicating = false;
    moveOffset = {};
}

void MoveTool::clearFloat()
{
    floatLiftedPixels.reset();
    floatLiftedSelection.reset();
    floatLiftedLayerIndex.reset();
    floatLastDropBounds.reset();
    floatLastPixels.reset();
    floatDropOffset = {};
}

// Only the tool's own state goes; the document keeps what the last drag step wrote.
void MoveTool::reset()
{
    endGesture();
    clearFloat();
}

// Nothing is left to write, because the drag steps have already changed the document. Committing
// only ends the chance to resume the lift, so the arguments go unused.
void MoveTool::commitFloatingMove(
    HistoryManager*, int, bool, const std::function<Artwork()>&, const std::function<void(Artwork)>&)
{
    clearFloat();
}

// ---- Keys ------------------------------------------------------------------------------------

bool MoveTool::handleKeyDown(std::uint16_t keyCode, ModifierFlags modifiers, ToolContext c)
{
    // Arrow keys step by 1, or by 8 with Shift. They return true even when nothing moves, so a
    // refused nudge still counts as handled; other keys return false.
    const int s = modifiers.hasShift() ? 8 : 1;
    IntPoint d;
    switch (keyCode) {
    case keyCode::leftArrow:
        d = {-s, 0};
        break;
    case keyCode::rightArrow:
        d = {s, 0};
        break;
    case keyCode::downArrow:
        d = {0, s};
        break;
    case keyCode::upArrow:
        d = {0, -s};
        break;
    default:
        return false;
    }
    // An arrow key during a drag is swallowed: it would change the document under a drag that
    // draws from the originals taken at the press.
    if (isMoving) return true;
    const int i = c.activeLayerIndex;
    const Artwork& a = c.artwork;
    if (!validLayer(a, i)) return true;
    const ArtworkLayer& l = a.layers[std::size_t(i)];
    // The refusals of the pointer path: nothing is moved or recorded.
    if (!moveAllLayers && a.isLayerEffectivelyLocked(i)) {
        c.warn("Layer is locked.");
        return true;
    }
    if (l.isText && l.text) {
        // The box moves even while a selection is there; the selection stays.
        nudgeText(d, c);
        return true;
    }
    // Reference layers, groups and the all-layers mode pass this by: they move whole cels even
    // while a selection is there, and the selection stays put.
    if (a.selection && !moveAllLayers && !l.isReference && !l.isGroup) {
        if (l.isTilemap) {
            if (onTilemapSelectionMove) onTilemapSelectionMove();
            return true;
        }
        // The nudge rewrites the cel, so pixels lifted by an earlier drag would no longer match
        // it.
        clearFloat();
        if (!selectionHoldsPixels(a, l, *a.selection)) {
            if (onEmptySelectionMove) onEmptySelectionMove();
            return true;
        }
        nudgeSelectedPixels(d, modifiers.hasOption(), c);
        return true;
    }
    // The changes go into edited while a stays as it was, so start positions and frame ids for the
    // history come from the state before the nudge.
    Artwork edited = a;
    if (moveAllLayers) {
        if (!anyActiveCel(a, allIndices(a))) return true;
        std::vector<Point> before;
        for (int k = 0; k < int(a.layers.size()); ++k) before.push_back(a.activeCelPosition(k));
        for (int k = 0; k < int(a.layers.size()); ++k)
            setCelPosition(edited, k, {before[std::size_t(k)].x + d.x, before[std::size_t(k)].y + d.y});
        if (c.updateArtwork) c.updateArtwork(std::move(edited));
        recordPositions(c, "Move All", allIndices(a), before, d);
        return true;
    }
    if (l.isGroup) {
        const std::vector<int> kids = a.descendantIndices(l.id);
        if (!anyActiveCel(a, kids)) return true;
        std::vector<Point> before;
        for (const int k : kids) before.push_back(a.activeCelPosition(k));
        for (std::size_t k = 0; k < kids.size(); ++k)
            setCelPosition(edited, kids[k], {before[k].x + d.x, before[k].y + d.y});
        if (c.updateArtwork) c.updateArtwork(std::move(edited));
        recordPositions(c, "Move Group", kids, before, d);
        return true;
    }
    // One key press moves a tilemap by a whole tile, and with Shift by eight: 128 pixels for
    // 16-pixel tiles.
    if (l.isTilemap)
        if (const auto tile = c.activeLayerTileSize()) d = {d.x * tile->first, d.y * tile->second};
    const std::vector<FrameTarget> targets = frameTargets(i, a);
    if (targets.size() >= 2) {
        applyFramePositions(
            [&] { return std::move(edited); }, l.id, targets, d, [&](Artwork x) { edited = std::move(x); });
        if (c.updateArtwork) c.updateArtwork(std::move(edited));
        recordFrameMove(c, targets, d);
        return true;
    }
    if (!a.activeCelIfExists(l.id)) return true;
    const Point from = a.activeCelPosition(i);
    const Point to {from.x + d.x, from.y + d.y};
    setCelPosition(edited, i, to);
    if (c.updateArtwork) c.updateArtwork(std::move(edited));
    recordOffset(c, i, from, to);
    return true;
}

// The caller has checked that the layer exists and holds text. This one call is the whole move, so
// the raster is refreshed at once, unlike in a drag step.
void MoveTool::nudgeText(IntPoint d, ToolContext& c)
{
    const int i = c.activeLayerIndex;
    const ArtworkLayer& l = c.artwork.layers[std::size_t(i)];
    const Uuid id = l.id;
    const TextContent before = *l.text;
    const IntPoint o = before.boxMode.origin;
    if (!placeTextBox(c, c.artwork, i, {o.x + d.x, o.y + d.y}, true)) return;
    TextContent after = before;
    after.boxMode.origin = {o.x + d.x, o.y + d.y};
    recordTextMove(c, id, before, std::move(after));
}

// Needs a valid active layer and a selection. A plain nudge carries transparent pixels along
// whatever the tool's moveAlpha says. Nothing stays lifted either: the next nudge reads the cel as
// this one left it, so pixels pushed off the cel or covered on the way come back only by undo.
void MoveTool::nudgeSelectedPixels(IntPoint d, bool duplicate, ToolContext& c)
{
    const int i = c.activeLayerIndex;
    Artwork a = c.artwork;
    const CelPixels before = celPixelsOrBlank(a, i);
    const std::optional<Selection> selectionBefore = a.selection;
    const std::vector<std::uint8_t> after = moveSelected(
        before.pixels, before.width, before.height, a.activeCelPosition(i), *a.selection, d, duplicate, !duplicate);
    a.replaceActiveCelPixels(i, after);
    a.selection = movedSelection(*a.selection, d);
    const std::optional<Selection> selectionAfter = a.selection;
    if (c.updateArtwork) c.updateArtwork(std::move(a));
    recordFullBuffer(c, duplicate ? "Duplicate" : "Move", i, before.pixels, after, selectionBefore, selectionAfter);
}

} // namespace ferno
