/*
 * Turns pointer and key input into changes of the artwork's slice list. pointerDown() saves the
 * list and picks one of three drag modes, pointerDragged() works from the values stored in that
 * mode, and pointerUp() finishes the change and records it. A new slice stays in previewBounds
 * until release, while a move or resize is written into the artwork on each drag event. Undo and
 * redo therefore use the list saved at the press, not the one found at release.
 */
#include "tools/SliceTool.h"

#include "history/HistoryManager.h"
#include "tools/KeyCode.h"
#include "tools/SelectionGesture.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace ferno {

namespace {

Point handlePoint(const Rect& b, SliceTool::Handle h)
{
    using H = SliceTool::Handle;
    const double midX = (b.minX() + b.maxX()) / 2, midY = (b.minY() + b.maxY()) / 2;
    switch (h) {
    case H::topLeft:
        return {b.minX(), b.minY()};
    case H::top:
        return {midX, b.minY()};
    case H::topRight:
        return {b.maxX(), b.minY()};
    case H::left:
        return {b.minX(), midY};
    case H::right:
        return {b.maxX(), midY};
    case H::bottomLeft:
        return {b.minX(), b.maxY()};
    case H::bottom:
        return {midX, b.maxY()};
    case H::bottomRight:
        return {b.maxX(), b.maxY()};
    }
    return {};
}

const Slice* findSlice(const SliceList& slices, const Uuid& id)
{
    for (const Slice& s : slices)
        if (s.id == id) return &s;
    return nullptr;
}

// The slice to change, in a list made the document copy's own (the one copy
// of the list a change makes); none when it is gone.
Slice* sliceToChange(SliceList& slices, const Uuid& id)
{
    const auto found = std::ranges::find(slices, id, &Slice::id);
    if (found == slices.end()) return nullptr;
    // The place first: making the list its own moves the slices.
    const auto index = std::size_t(found - slices.begin());
    return &slices.mutableItems()[index];
}

// The right and bottom edges are left out: of two slices that meet at x = 10, a point at 10 hits
// just the one that starts there.
bool contains(const Rect& r, Point p)
{
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

} // namespace

// The result is the reach to each side of a handle, as handleAt() compares distances with it. Zoom
// 1 gives 6, zoom 2 gives 3, and zoom 4 would give 1.5 but is held at 3. At 0.5 the formula gives
// 12 as well, so the early return joins without a jump and also keeps a zoom of 0 out of the
// division.
double SliceTool::handleHitSize(double zoom)
{
    if (zoom <= 0.5) return 12;
    return std::max(6 / zoom, 3.0);
}

std::optional<SliceTool::Handle> SliceTool::handleAt(Point p, double zoom, const Slice& slice)
{
    const double r = handleHitSize(zoom);
    // Corners come before edges, so where the hit areas of a small slice overlap, the corner wins
    // and both sides can be resized.
    for (Handle h : {Handle::topLeft, Handle::topRight, Handle::bottomLeft, Handle::bottomRight, Handle::top,
             Handle::bottom, Handle::left, Handle::right}) {
        const Point at = handlePoint(slice.bounds, h);
        if (std::fabs(p.x - at.x) <= r && std::fabs(p.y - at.y) <= r) return h;
    }
    return std::nullopt;
}

Rect SliceTool::clampBounds(const Rect& rect, int canvasWidth, int canvasHeight)
{
    const Rect r = standardized(rect);
    const double W = canvasWidth, H = canvasHeight;
    // Replaces NaN and infinity first, because a NaN would come out of std::clamp unchanged. A
    // size that was not finite becomes 0 here and then 1 below.
    auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    const double x = std::clamp(finite(r.origin.x), -W, W);
    const double y = std::clamp(finite(r.origin.y), -H, H);
    // The minimum is applied last, so a slice keeps a size of 1 even if the canvas side is 0.
    const double w = std::max(std::min(finite(r.size.width), 2 * W), 1.0);
    const double h = std::max(std::min(finite(r.size.height), 2 * H), 1.0);
    return {{x, y}, {w, h}};
}

std::optional<Rect> SliceTool::spanRect(Point a, Point b)
{
    // Rounds outwards so that each pixel touched is covered: a drag from 2.3 to 5.1 spans 2 to 6,
    // a width of 4.
    const double x0 = std::floor(std::min(a.x, b.x)), y0 = std::floor(std::min(a.y, b.y));
    const double x1 = std::ceil(std::max(a.x, b.x)), y1 = std::ceil(std::max(a.y, b.y));
    // A click inside one pixel covers that pixel; one on a pixel corner covers none.
    const double w = x1 - x0, h = y1 - y0;
    // Written as negated comparisons so that NaN is turned down too. A drag exactly along a pixel
    // boundary has no height or width and gives no slice.
    if (!(w >= 1) || !(h >= 1) || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
    return Rect {{x0, y0}, {w, h}};
}

void SliceTool::recordSlices(const ToolContext& context, const std::string& name, SliceList before, SliceList after)
{
    HistoryManager* history = context.historyManager;
    if (!history || !context.getArtwork || !context.updateArtwork) return;
    // Copied because the undo and redo closures outlive this call and its context. They fetch the
    // artwork when they run, not now.
    auto get = context.getArtwork;
    auto update = context.updateArtwork;
    // Only the slices go back and forth: other edits made since stay.
    auto apply = [get, update](const SliceList& slices) {
        Artwork artwork = get();
        artwork.slices = slices;
        update(std::move(artwork));
    };
    history->record(
        name, iconName(), HistoryActionCategory::layerOperation, std::nullopt, std::nullopt,
        [apply, before = std::move(before)] { apply(before); }, [apply, after = std::move(after)] { apply(after); });
}

void SliceTool::pointerDown(ToolContext context, double x, double y)
{
    const Point p = canvasPointOf(context, x, y);
    const SliceList& slices = context.artwork.slices;
    slicesAtDragStart = slices;
    previewBounds.reset();
    // The handles of the selected slice are tried before any slice body, since their hit areas
    // reach beyond its bounds and may lie over another slice.
    if (selectedSliceID)
        for (const Slice& s : slices)
            if (s.id == *selectedSliceID)
                if (const auto handle = handleAt(p, context.zoomLevel, s)) {
                    dragMode = Resizing {s.id, *handle, s.bounds, p};
                    return;
                }
    // Searched from the back, so where slices overlap the one later in the list is taken; new
    // slices are appended and so win over older ones.
    for (auto it = slices.rbegin(); it != slices.rend(); ++it)
        if (contains(it->bounds, p)) {
            selectedSliceID = it->id;
            dragMode = Moving {it->id, it->bounds, p};
            return;
        }
    // A press on empty canvas deselects at once, even if the drag then draws nothing.
    selectedSliceID.reset();
    dragMode = Creating {p};
}

void SliceTool::pointerDragged(ToolContext context, double x, double y)
{
    if (!dragMode) return;
    const Point p = canvasPointOf(context, x, y);
    const int W = context.artwork.width, H = context.artwork.height;
    if (const auto* creating = std::get_if<Creating>(&*dragMode)) {
        const auto rect = spanRect(creating->originCanvas, p);
        previewBounds = rect ? std::optional(clampBounds(*rect, W, H)) : std::nullopt;
        return;
    }
    Artwork copy = context.artwork;
    if (const auto* moving = std::get_if<Moving>(&*dragMode)) {
        Slice* slice = sliceToChange(copy.slices, moving->sliceID);
        if (!slice) return;
        // The position is worked out from the bounds and pointer at the press, not from the
        // previous event, so clamping does not add up over a drag. A slice at x = 10 pressed at 12
        // and dragged to 20 lands at 18.
        const Rect& o = moving->originalBounds;
        slice->bounds = clampBounds({{o.minX() + p.x - moving->mouseStart.x, o.minY() + p.y - moving->mouseStart.y},
                                        {o.size.width, o.size.height}},
            W, H);
    } else if (const auto* resizing = std::get_if<Resizing>(&*dragMode)) {
        Slice* slice = sliceToChange(copy.slices, resizing->sliceID);
        if (!slice) return;
        const double dx = p.x - resizing->mouseStart.x, dy = p.y - resizing->mouseStart.y;
        const Rect& o = resizing->originalBounds;
        double x0 = o.origin.x, y0 = o.origin.y, w = o.size.width, h = o.size.height;
        // A left or top handle moves the origin and takes the same amount off the size, which
        // keeps the opposite edge still: x = 10, width 20 and dx = 3 give x = 13, width 17, with
        // the right edge still at 30.
        switch (resizing->handle) {
        case Handle::topLeft:
            x0 += dx, y0 += dy, w -= dx, h -= dy;
            break;
        case Handle::top:
            y0 += dy, h -= dy;
            break;
        case Handle::topRight:
            y0 += dy, w += dx, h -= dy;
            break;
        case Handle::left:
            x0 += dx, w -= dx;
            break;
        case Handle::right:
            w += dx;
            break;
        case Handle::bottomLeft:
            x0 += dx, w -= dx, h += dy;
            break;
        case Handle::bottom:
            h += dy;
            break;
        case Handle::bottomRight:
            w += dx, h += dy;
            break;
        }
        // Only sizes between -1 and 1 are replaced. A larger negative size means the handle has
        // crossed the opposite edge, and clampBounds() normalises it: a left handle moved by 25 on
        // x = 10, width 20 gives x = 35, width -5, which covers 30 to 35.
        if (std::fabs(w) < 1) w = 1;
        if (std::fabs(h) < 1) h = 1;
        slice->bounds = clampBounds({{x0, y0}, {w, h}}, W, H);
    }
    if (context.updateArtwork) context.updateArtwork(std::move(copy));
}

void SliceTool::pointerUp(ToolContext context, double x, double y)
{
    // deactivate() during a drag clears dragMode but leaves slicesAtDragStart, which is dropped
    // here when the release arrives.
    if (!dragMode) {
        slicesAtDragStart.reset();
        previewBounds.reset();
        return;
    }
    const Point p = canvasPointOf(context, x, y);
    Artwork copy = context.artwork;
    if (const auto* creating = std::get_if<Creating>(&*dragMode)) {
        // The final rectangle comes from the release point, not from previewBounds, so it does not
        // depend on a last drag event.
        if (const auto rect = spanRect(creating->originCanvas, p)) {
            Slice slice;
            slice.id = Uuid::random();
            // Counted before the new slice is added. With 6 slices present, the next is "Slice 7"
            // and takes colour 0 again.
            const std::size_t count = copy.slices.size();
            slice.name = "Slice " + std::to_string(count + 1);
            slice.color = sliceColors[count % sliceColors.size()];
            slice.bounds = clampBounds(*rect, copy.width, copy.height);
            selectedSliceID = slice.id;
            copy.slices.mutableItems().push_back(slice);
            // Taken before the update, which moves the copy away.
            SliceList after = copy.slices;
            if (context.updateArtwork) context.updateArtwork(std::move(copy));
            if (slicesAtDragStart) recordSlices(context, "Add Slice", *slicesAtDragStart, std::move(after));
        }
    } else {
        const bool moving = std::holds_alternative<Moving>(*dragMode);
        const Rect original = moving ? std::get<Moving>(*dragMode).originalBounds
                                     : std::get<Resizing>(*dragMode).originalBounds;
        const Slice* slice = selectedSliceID ? findSlice(copy.slices, *selectedSliceID) : nullptr;
        // The drag events have already moved the slice in the artwork, so its bounds are compared
        // with those at the press. A plain click that just selects leaves no undo step.
        if (slice && !(slice->bounds == original)) {
            SliceList after = copy.slices;
            if (context.updateArtwork) context.updateArtwork(std::move(copy));
            if (slicesAtDragStart)
                recordSlices(context, moving ? "Move Slice" : "Resize Slice", *slicesAtDragStart, std::move(after));
        }
    }
    // Cleared last, because `creating` points into dragMode.
    dragMode.reset();
    slicesAtDragStart.reset();
    previewBounds.reset();
}

// Returns whether the key was used. Delete without a slice to remove returns false, while Escape
// returns true even when nothing was selected.
bool SliceTool::handleKeyDown(std::uint16_t code, ModifierFlags, ToolContext context)
{
    if (code == keyCode::deleteBackward || code == keyCode::deleteForward) {
        if (!selectedSliceID) return false;
        SliceList before = context.artwork.slices;
        Artwork copy = context.artwork;
        const Uuid id = *selectedSliceID;
        // The selection can outlive its slice, for example after an undo; then nothing is written
        // or recorded.
        if (!findSlice(copy.slices, id)) return false;
        std::erase_if(copy.slices.mutableItems(), [&](const Slice& s) { return s.id == id; });
        selectedSliceID.reset();
        SliceList after = copy.slices;
        if (context.updateArtwork) context.updateArtwork(std::move(copy));
        recordSlices(context, "Delete Slice", std::move(before), std::move(after));
        return true;
    }
    if (code == keyCode::escape) {
        selectedSliceID.reset();
        return true;
    }
    return false;
}

void SliceTool::reset()
{
    selectedSliceID.reset();
    dragMode.reset();
    slicesAtDragStart.reset();
    previewBounds.reset();
}

void SliceTool::deactivate(ToolContext)
{
    previewBounds.reset();
    selectedSliceID.reset();
    dragMode.reset();
}

} // namespace ferno
