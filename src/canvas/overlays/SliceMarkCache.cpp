/*
 * Chooses which slice marks a repaint needs by querying a grid over the slices' extents. marks()
 * first has rebuild() index a changed list, then turns the visible rectangle into a canvas query,
 * lets collect() gather candidates, and tests each against the view before making its mark. The
 * grid is only a coarse filter and may return too much. The query and the later test must
 * therefore allow for the same margins and tags, or marks would vanish at the view's edge.
 */
#include "canvas/overlays/SliceMarkCache.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ferno {

namespace {

// Room around a slice's outline for its strokes, pivot cross and handles, view points.
constexpr double markMargin = 6.5;
// The tag box past its text: 4 points either side and its 1-point border.
constexpr double tagPadding = 10;
// Cells along the longer side of the grid at most, and cells one entry may
// be listed in before it is kept aside instead.
constexpr int maxGridSide = 256;
constexpr std::size_t maxCellsPerEntry = 64;

// Edges count as meeting, so a rectangle of zero width or height can still be found.
bool meets(const Rect& a, const Rect& b)
{
    return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

} // namespace

void SliceMarkCache::rebuild(const SliceList& slices)
{
    ++rebuilds_;
    // The list is kept because entries hold indices into it, which marks() looks up long after
    // this call.
    slices_ = slices;
    built_ = true;
    entries_.clear();
    cellStart_.clear();
    cellEntries_.clear();
    wide_.clear();
    longestName_ = 0;
    columns_ = rows_ = 0;
    // The bounds start inside out, so the first extent replaces all four.
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (std::size_t i = 0; i < slices.size() && i < std::numeric_limits<std::uint32_t>::max(); ++i) {
        const auto extent = sliceExtent(slices[i]);
        // Slices without an extent get no entry, so an entry's number can differ from its index in
        // the list.
        if (!extent) continue;
        // What its tag shows, not the name: one long name must not widen
        // every query to the whole list.
        const auto bytes = std::uint32_t(sliceTagText(slices[i].name).size());
        entries_.push_back({*extent, std::uint32_t(i), bytes});
        longestName_ = std::max(longestName_, bytes);
        x0 = std::min(x0, extent->minX());
        y0 = std::min(y0, extent->minY());
        x1 = std::max(x1, extent->maxX());
        y1 = std::max(y1, extent->maxY());
    }
    // Without entries the bounds are still infinite and no grid can be laid; collect() checks for
    // this before it reads the grid.
    if (entries_.empty()) return;
    gridArea_ = {{x0, y0}, {x1 - x0, y1 - y0}};
    // The square root aims at about one cell per entry: 10000 entries give 100 by 100 cells, and
    // the cap holds from 65536 entries on.
    const int side = std::clamp(int(std::sqrt(double(entries_.size()))), 1, maxGridSide);
    columns_ = rows_ = side;
    // The lower limit avoids a division by zero when all extents share one x or y.
    cellWidth_ = std::max(gridArea_.size.width / side, 1e-9);
    cellHeight_ = std::max(gridArea_.size.height / side, 1e-9);
    const auto column = [&](double x) { return std::clamp(int((x - x0) / cellWidth_), 0, columns_ - 1); };
    const auto row = [&](double y) { return std::clamp(int((y - y0) / cellHeight_), 0, rows_ - 1); };
    // Two passes: count each cell's entries, then place them.
    std::vector<std::uint32_t> counts(std::size_t(columns_) * std::size_t(rows_) + 1, 0);
    for (std::uint32_t e = 0; e < entries_.size(); ++e) {
        const Rect& r = entries_[e].extent;
        const int c0 = column(r.minX()), c1 = column(r.maxX()), r0 = row(r.minY()), r1 = row(r.maxY());
        // An entry over 8 by 8 cells is still listed in each of them; 9 by 8 makes 72 and goes to
        // wide_.
        if (std::size_t(c1 - c0 + 1) * std::size_t(r1 - r0 + 1) > maxCellsPerEntry) {
            wide_.push_back(e);
            continue;
        }
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x) ++counts[std::size_t(y) * std::size_t(columns_) + std::size_t(x) + 1];
    }
    // Counts were stored one place further on, so the running sum leaves each cell's start in its
    // own place. Cells with 2, 0 and 3 entries turn 0, 2, 0, 3 into 0, 2, 2, 5, and the last value
    // is the total.
    for (std::size_t i = 1; i < counts.size(); ++i) counts[i] += counts[i - 1];
    cellStart_ = counts;
    cellEntries_.resize(counts.back());
    // A write position for each cell, advanced as entries are placed, while cellStart_ keeps the
    // starts.
    std::vector<std::uint32_t> next(counts.begin(), counts.end() - 1);
    std::size_t w = 0;
    for (std::uint32_t e = 0; e < entries_.size(); ++e) {
        // wide_ was filled in ascending order, so one cursor is enough to skip the same entries as
        // in the first pass.
        if (w < wide_.size() && wide_[w] == e) {
            ++w;
            continue;
        }
        const Rect& r = entries_[e].extent;
        const int c0 = column(r.minX()), c1 = column(r.maxX()), r0 = row(r.minY()), r1 = row(r.maxY());
        for (int y = r0; y <= r1; ++y)
            for (int x = c0; x <= c1; ++x)
                cellEntries_[next[std::size_t(y) * std::size_t(columns_) + std::size_t(x)]++] = e;
    }
}

void SliceMarkCache::collect(const Rect& query, std::vector<std::uint32_t>& out) const
{
    out.clear();
    if (entries_.empty() || !meets(query, gridArea_)) {
        out = wide_;
        return;
    }
    // A query over the whole grid takes every entry directly, already in order and without
    // duplicates.
    if (query.minX() <= gridArea_.minX() && query.maxX() >= gridArea_.maxX() && query.minY() <= gridArea_.minY()
        && query.maxY() >= gridArea_.maxY()) {
        out.resize(entries_.size());
        for (std::uint32_t e = 0; e < out.size(); ++e) out[e] = e;
        return;
    }
    const auto column
        = [&](double x) { return std::clamp(int(std::floor((x - gridArea_.minX()) / cellWidth_)), 0, columns_ - 1); };
    const auto row
        = [&](double y) { return std::clamp(int(std::floor((y - gridArea_.minY()) / cellHeight_)), 0, rows_ - 1); };
    const int c0 = column(query.minX()), c1 = column(query.maxX()), r0 = row(query.minY()), r1 = row(query.maxY());
    for (int y = r0; y <= r1; ++y)
        for (int x = c0; x <= c1; ++x) {
            const std::size_t cell = std::size_t(y) * std::size_t(columns_) + std::size_t(x);
            out.insert(out.end(), cellEntries_.begin() + cellStart_[cell], cellEntries_.begin() + cellStart_[cell + 1]);
        }
    out.insert(out.end(), wide_.begin(), wide_.end());
    // Entries are in list order: sorted, the marks keep the drawing order.
    std::sort(out.begin(), out.end());
    // An entry that spans several queried cells was added once for each; unique() needs the sort
    // before it to bring the copies together.
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

const std::vector<SliceMark>& SliceMarkCache::marks(const SliceList& slices, const SliceMarkView& view)
{
    const bool changed = !built_ || !(slices == slices_);
    if (changed) rebuild(slices);
    // After a rebuild the old marks are stale even if the view is the same, so both must be
    // unchanged.
    if (!changed && lastView_ && *lastView_ == view) return marks_;
    lastView_ = view;
    ++revision_;
    marks_.clear();
    const double z = view.zoom;
    // Written as a negation so that NaN is refused too; the result is then an empty list.
    if (!(z > 0) || !std::isfinite(z)) return marks_;
    const Rect& cr = view.canvasRect;
    const Rect& vis = view.visible;
    // With 0.0 as the first argument, std::max turns NaN as well as negative sizes into 0.
    const double byteWidth = std::max(0.0, view.tagByteWidth), tagHeight = std::max(0.0, view.tagHeight);
    // The visible part in canvas pixels, grown by how far a mark reaches past
    // its slice: tags rise above it and run to the right of it.
    const double longestTag = tagPadding + double(longestName_) * byteWidth;
    // The query grows left by the longest tag and down by the tag height, since a slice left of or
    // below the view can still push its tag into it. With zoom 2, a canvas at 0, a view from x 100
    // to 300 and a longest tag of 70, it runs from 11.75 to 153.25.
    const Rect query {
        {(vis.minX() - cr.minX() - longestTag - markMargin) / z, (vis.minY() - cr.minY() - markMargin) / z},
        {(vis.maxX() - vis.minX() + longestTag + 2 * markMargin) / z,
            (vis.maxY() - vis.minY() + tagHeight + 2 * markMargin) / z}};
    std::vector<std::uint32_t> found;
    collect(query, found);
    for (const std::uint32_t e : found) {
        const Entry& entry = entries_[e];
        const Rect& x = entry.extent;
        const double left = cr.minX() + z * x.minX(), top = cr.minY() + z * x.minY();
        const double right = cr.minX() + z * x.maxX(), bottom = cr.minY() + z * x.maxY();
        // The exact test uses this entry's own tag width, dropping candidates that only the
        // longest tag let through.
        const Rect reach {{left - markMargin, top - tagHeight - markMargin},
            {right - left + 2 * markMargin + tagPadding + double(entry.nameBytes) * byteWidth,
                bottom - top + tagHeight + 2 * markMargin}};
        if (!meets(reach, vis)) continue;
        if (auto m = sliceMark(slices_[entry.index], view.selectedSliceID, view.sliceToolCurrent, cr, z))
            marks_.push_back(std::move(*m));
    }
    // The rectangle being drawn is in no index, so it skips the visibility test and comes last.
    if (auto m = drawnSliceMark(view.drawnRect, view.drawnColor, cr, z)) marks_.push_back(std::move(*m));
    return marks_;
}

} // namespace ferno
