#pragma once

// The label and cycle bands above the timeline's frame columns, without a
// window: the packing of the bands into rows, where each band sits, the
// state of the strip (hover, inline rename, the edit popover's fields, the
// drags) and what its menu, gestures and play buttons do. A drag writes the
// document on every event and records one step when it ends. Main thread
// only.

#include "commands/CycleCommands.h"
#include "kit/MenuModels.h"
#include "model/Cycle.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class EditorSession;
class TimelinePlayback;

inline constexpr double bandRowPitch = 18;
inline constexpr double bandHeight = 16;
inline constexpr double bandHandleWidth = 6;
// The vertical travel a move must pass before it reorders the list.
inline constexpr double bandReorderThreshold = 10;
// The travel before a press on a band becomes a move.
inline constexpr double bandMoveStartDistance = 3;


// Row index -> the list positions of the bands in that row, in list order.
// Each band takes the first of rows 0...99 that holds nothing it overlaps
// (sharing a frame counts); a band that fits none of them gets a new row
// after the highest in use.
using BandRows = std::map<int, std::vector<std::size_t>>;
BandRows bandRows(const std::vector<Cycle>& cycles);
// The row of each band, by list position.
std::vector<int> bandRowOfEach(const std::vector<Cycle>& cycles);
// The strip's height: 18 points a row, at least one row.
double bandStripHeight(const std::vector<Cycle>& cycles);

// A band's rectangle in strip coordinates (x = 0 at frame 0's left edge):
// one column per frame (at least one), 16 high, 1 below its row's top.
struct BandRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool contains(double px, double py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};
BandRect bandRect(const FrameRange& range, int row, double traceWidth);

// A horizontal travel in whole columns: halves away from zero.
std::int64_t snapToColumns(double dx, double traceWidth);
// A band moved by tx: same length, kept on frames 0...frameCount - 1 when
// it fits (a longer one starts at 0).
FrameRange movedBandRange(const FrameRange& start, double tx, double traceWidth, std::int64_t frameCount);
// The lower bound dragged from startLower by tx: never past the upper
// bound, never before 0.
std::int64_t resizedLowerBound(std::int64_t startLower, std::int64_t upper, double tx, double traceWidth);
// The upper bound dragged from startUpper by tx: never past the last frame,
// never before the lower bound.
std::int64_t resizedUpperBound(
    std::int64_t startUpper, std::int64_t lower, double tx, double traceWidth, std::int64_t frameCount);

// "Forward", "Reverse", "Ping-Pong", "Once".
std::string loopModeLabel(LoopMode mode);

// The band menu: the rows above the colour row, the colour row's choice and
// pick, and the rows below it.
struct BandMenu {
    std::vector<StyledMenuRow> rows;
    TagColor selectedColor {};
    std::function<void(std::optional<TagColor>)> pickColor;
    std::vector<StyledMenuRow> trailingRows;
    bool empty() const { return rows.empty(); }
};

class LabelBandsController {
public:
    // The playback may be null (a strip without a clock): the clicks and
    // play buttons then only edit nothing.
    LabelBandsController(EditorSession& session, TimelinePlayback* playback);

    const std::vector<Cycle>& cycles() const;
    std::int64_t frameCount() const;
    double traceWidth = 32;

    // ---- State of the strip ----
    std::optional<std::vector<Cycle>> cycleDragSnapshot;
    std::optional<Uuid> editingCycleId;
    std::string editName;
    std::int64_t editFrom = 0;
    std::int64_t editTo = 0;
    LoopMode editLoopMode = LoopMode::forward;
    std::optional<Uuid> inlineEditingCycleId;
    std::string inlineEditName;
    std::string inlineEditOriginalName;
    std::size_t knownCycleCount = 0;
    std::uint64_t mutationToken = 0;
    std::optional<Uuid> dragHandleCycleId;
    bool dragHandleSide = false; // false: the left edge
    std::int64_t dragStartBound = 0;
    double dragAccumX = 0;
    std::optional<Uuid> moveCycleId;
    std::optional<FrameRange> moveStartRange;
    double moveAccumX = 0;
    double moveAccumY = 0;
    std::optional<Uuid> hoveredCycleId;

    // ---- Following the document ----
    // A change notice: every aspect but drawing, effects and selection
    // renews the token; true when it did.
    bool documentMutated(std::string_view aspect);
    // The list's length seen now. When it grew, the last band is the one to
    // rename in place: returned for the view to start after the current
    // update.
    std::optional<Uuid> cycleCountChanged(std::size_t newCount);

    // ---- Inline rename ----
    void beginInlineRename(const std::string& name, const Uuid& id);
    // Return, Escape and losing focus: records the typed name when it
    // differs, then ends the rename.
    void commitInlineRename(const Uuid& id);

    // ---- Menu ----
    BandMenu bandContextMenu();
    void openEditPopover(const Uuid& id);
    void closeEditPopover() { editingCycleId.reset(); }
    // "Apply": writes the fields as one step (none when nothing changes)
    // and closes the popover.
    void applyCycleEdit();

    // ---- Gestures ----
    void setHoveredBand(const Uuid& id, bool hovering);
    // A single click on a band stops playback.
    void bandClicked();
    void moveBandChanged(const Uuid& id, double tx, double ty);
    void moveBandEnded();
    void resizeLeftChanged(const Uuid& id, double tx);
    void resizeRightChanged(const Uuid& id, double tx);
    void resizeEnded();
    void captureCycleDragSnapshot();
    void commitCycleDrag(const std::string& actionName);

    // ---- Play buttons ----
    // Whether this band's range is the one playing.
    bool isCyclePlaying(const Cycle& cycle) const;
    void togglePlayCycle(const Uuid& id);

private:
    // Sets the band's range and writes the document (no step).
    void writeRange(const Uuid& id, const std::function<FrameRange(const FrameRange&)>& change);

    EditorSession& session_;
    TimelinePlayback* playback_;
};

} // namespace ferno
