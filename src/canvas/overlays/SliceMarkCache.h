#pragma once

// The slice marks of one canvas, kept between repaints. An artwork may hold
// a hundred thousand slices: the list is taken in only when it changes,
// indexed by where each slice lies, and a repaint makes marks only for the
// slices that reach into the view.

#include "canvas/overlays/ToolPreviewOverlays.h"
#include "model/SliceList.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ferno {

struct SliceMarkView {
    Rect canvasRect; // view points the whole artwork covers
    double zoom = 1;
    Rect visible; // the part of the view that is drawn, view points
    std::optional<Uuid> selectedSliceID;
    bool sliceToolCurrent = false;
    std::optional<Rect> drawnRect; // the rectangle the slice tool is drawing
    PixelColor drawnColor;
    // How far a name tag reaches above its slice, and the widest one byte of
    // a name can draw, in view points (from the tag font).
    double tagHeight = 16;
    double tagByteWidth = 12;
    friend bool operator==(const SliceMarkView&, const SliceMarkView&) = default;
};

class SliceMarkCache {
public:
    // The marks of the slices that reach into view.visible (outline, centre,
    // pivot, handles or name tag), in list order, then the rectangle being
    // drawn; the same as sliceMarks() gives, less what lies outside the
    // view. The slices are compared with those taken in last (the very
    // list shared is the same without a look); only a changed list is
    // indexed again, and an unchanged list and view give back the marks of
    // the last call.
    const std::vector<SliceMark>& marks(const SliceList& slices, const SliceMarkView& view);

    // Changes whenever marks() made its marks afresh.
    std::uint64_t revision() const { return revision_; }
    // How often the slice list was taken in (for tests).
    std::size_t rebuildCount() const { return rebuilds_; }

private:
    struct Entry {
        Rect extent; // canvas pixels: the bounds with the centre and pivot
        std::uint32_t index = 0; // in the slice list
        std::uint32_t nameBytes = 0;
    };
    void rebuild(const SliceList& slices);
    void collect(const Rect& query, std::vector<std::uint32_t>& out) const;

    SliceList slices_; // shared with the artwork it came from
    bool built_ = false;
    std::vector<Entry> entries_;
    // A grid of cells over the extents, each listing the entries it meets;
    // entries meeting many cells are kept aside and always looked at.
    Rect gridArea_;
    double cellWidth_ = 1, cellHeight_ = 1;
    int columns_ = 0, rows_ = 0;
    std::vector<std::uint32_t> cellStart_; // columns_ * rows_ + 1 offsets into cellEntries_
    std::vector<std::uint32_t> cellEntries_;
    std::vector<std::uint32_t> wide_;
    std::uint32_t longestName_ = 0;

    std::optional<SliceMarkView> lastView_;
    std::vector<SliceMark> marks_;
    std::uint64_t revision_ = 0;
    std::size_t rebuilds_ = 0;
};

} // namespace ferno
