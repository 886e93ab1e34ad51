#pragma once

// The timeline's commands for one document, without a window: frame
// commands over its frame selection, durations (with the custom duration
// alert's state), the frame header menu, and the cel commands over its cel
// selection. Each edit is one undo step on the document's history and is
// announced with the document's id. The view calls these and draws from
// the document. The session outlives its controller (the timeline of the
// session's window owns it). Main thread only.

#include "base/Signal.h"
#include "kit/MenuModels.h"
#include "model/Artwork.h"
#include "tools/ModifierFlags.h"

#include <cstdint>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class EditorSession;
class TraceClipboard;

// What is selected in the timeline: the document's frame and cel
// selections with the anchors the ranges start from, and whether the last
// selection came from the frame header (then the grid outlines columns).
struct TimelineSelection {
    std::set<int> frames;
    std::set<TraceCoordinate> cels;
    std::optional<int> frameAnchor;
    std::optional<TraceCoordinate> celAnchor;
    bool selectionSourceIsFrame = false;
};

// A click on a frame header: Shift ranges, else Command toggles, else
// Option removes.
enum class FrameClickKind { plain, range, toggle, remove };
FrameClickKind frameClickKind(ModifierFlags modifiers);

enum class FrameDragMode { select, reorder };

// A point in the grid content: x = 0 at frame 0's left edge, y = 0 at the
// top of the first row.
struct GridPoint {
    double x = 0;
    double y = 0;
};

// The eight colour tags of the layer header menu; the last clears the tag.
inline const std::array<std::optional<TagColor>, 8> layerColorPresets = [] {
    std::array<std::optional<TagColor>, 8> presets {};
    for (std::size_t i = 0; i < tagColorPresets.size(); ++i) presets[i] = tagColorPresets[i];
    return presets;
}();

// The layer header menu: the rows above the colour row, the colour row,
// and the rows below it (the effects item, when there is one).
struct LayerHeaderMenu {
    std::vector<StyledMenuRow> rows;
    std::optional<TagColor> selectedColor; // the marked swatch; none: "none"
    std::function<void(std::optional<TagColor>)> pickColor;
    std::vector<StyledMenuRow> trailingRows;
};

class TimelineController {
public:
    // The clipboard defaults to the process-wide one.
    explicit TimelineController(EditorSession& session, TraceClipboard* clipboard = nullptr);
    ~TimelineController();
    TimelineController(const TimelineController&) = delete;
    TimelineController& operator=(const TimelineController&) = delete;

    // Stops playback before the edits that must not run under it; empty
    // until the timeline has a playback clock.
    std::function<void()> stopPlayback;

    const Artwork& artwork() const;

    // ---- Selection (working state: no undo step) ----
    void selectFrames(std::set<int> frames);
    void selectCels(std::set<TraceCoordinate> cels);
    TimelineSelection selection() const;

    // The side of a row and of a column in points; the view sets it.
    double cellSize = 32;

    // ---- Rows ----
    // The displayed layers, top row first. Cached until the layer count,
    // a group's expansion or the change token moves.
    const std::vector<int>& visibleLayerIndices();
    // A change notice for this document: every aspect but the drawing
    // ones renews the rows.
    void documentMutated(std::string_view aspect);
    // Reordering by a row's grip; `dy` is the drag's vertical travel in
    // points, downwards positive.
    void layerRowDragChanged(int layerIndex, double dy);
    void layerRowDragEnded(int layerIndex, double dy);
    std::optional<int> rowDragFromIndex;
    double rowDragOffset = 0;

    // ---- Frame header ----
    void handleFrameHeaderClick(int frame, ModifierFlags modifiers);
    void selectFrame(int frame, FrameClickKind kind);
    // A header drag from startX, now at currentX (points in the header).
    void frameHeaderDragChanged(double startX, double currentX, ModifierFlags modifiers);
    void frameHeaderDragEnded();
    bool isDraggingFrames = false;
    FrameDragMode frameDragMode = FrameDragMode::select;
    std::vector<int> frameDragMovingIndices;
    std::optional<int> frameDragDropTarget;

    // ---- Grid ----
    // A click on a cel makes its frame active before the click rules run
    // (working state; an index without a frame changes nothing).
    void activateFrame(int frame);
    // The cel at a point, clamped to the grid; none for an empty grid.
    std::optional<TraceCoordinate> celAt(GridPoint point);
    // A click on a cel (the view has made its frame active already).
    void selectTraceCell(int layerIndex, int frameIndex, ModifierFlags modifiers);
    // A click on a linked-cel band: one cel, whatever the modifiers.
    void selectSingleTrace(int frameIndex, int layerIndex);
    void gridDragChanged(GridPoint start, GridPoint current, ModifierFlags modifiers);
    // `modifiers` are the keys held at release: Shift+Option overwrites the
    // start row's frames from the start cel, Option+Command links the cels
    // the drag spanned.
    void gridDragEnded(GridPoint start, GridPoint current, ModifierFlags modifiers);
    bool isTraceDragMoving = false;
    int traceDragDelta = 0;

    // ---- Layer rows ----
    // A click on a layer row: Command toggles, Shift ranges from the active
    // layer, Option removes; Ctrl-click is Command, so a selected row can be
    // dropped without Alt.
    void selectLayerRow(int layerIndex, ModifierFlags modifiers);
    void toggleLayerVisibility(int layerIndex);
    void toggleLayerLock(int layerIndex);
    void toggleGroupExpanded(int layerIndex);
    void toggleLinkFromRow(int layerIndex);
    void toggleLayerLink(int layerIndex);
    void toggleAutoLink(int layerIndex);
    void setLayerColor(int layerIndex, std::optional<TagColor> color);
    void toggleAllCelEffects(int layerIndex);
    LayerHeaderMenu layerHeaderMenu(int layerIndex);

    // ---- Frames ----
    void moveFrames(const std::vector<int>& frames, int target);
    void duplicateFrame(int frame);
    void addFrame(int frame); // "Insert Frame After"
    void reverseFrames(const std::vector<int>& frames);
    // Always keeps one frame: when every frame is listed, the first stays.
    void deleteFrames(const std::vector<int>& frames);

    // ---- Durations ----
    void setFrameDuration(const std::vector<int>& frames, std::int64_t milliseconds);
    void commitFrameDurations(const std::map<int, std::int64_t>& startDurations);
    void openCustomDurationDialog(std::vector<int> targets);
    std::string customDurationMessage() const;
    void applyCustomDuration(); // "OK"
    void cancelCustomDuration(); // "Cancel"
    std::string customDurationInput = "100";
    bool showCustomDurationAlert = false;
    const std::vector<int>& customDurationTargets() const { return customDurationTargets_; }

    // ---- The frame header menu of a frame ----
    std::vector<StyledMenuRow> frameHeaderMenu(int frame);

    // ---- Cels ----
    void duplicateTrace(int layerIndex, int frameIndex);
    void linkSelectedTraces();
    void unlinkTrace(int layerIndex, int frameIndex);
    void copyCells();
    void cutCells();
    void clearSelectedCells();
    void pasteCells(int layerIndex, int frameIndex);
    bool clipboardHasContent() const;
    void shiftSelectedCells(int delta);
    void overwriteFrames(int layerIndex, int sourceFrame, const std::vector<int>& targetFrames);

private:
    void stop() const;
    // A single selected cel follows the active frame and layer, however
    // they moved (frame steps, playback, the layers panel, a click here),
    // once the change that moved them is over: the follow-up runs on the
    // next turn of the main loop, as the click rules have had their say.
    void activeCelMayHaveChanged();
    void followActiveCel();
    // Writes working state (no step, no dirty mark); a new active frame is
    // announced.
    void writeWorkingState(const std::function<void(Artwork&)>& change);
    void makeLayerActive(int layerIndex);
    int rowOf(int layerIndex);

    EditorSession& session_;
    TraceClipboard& clipboard_;
    std::vector<int> customDurationTargets_;

    std::optional<int> frameSelectionAnchor_;
    std::optional<int> dragFrameAnchor_;
    std::optional<TraceCoordinate> traceSelectionAnchor_;
    bool selectionSourceIsFrame_ = false;

    // The active frame and layer the follow-up saw last.
    int seenFrame_ = 0;
    int seenLayer_ = 0;
    std::optional<std::uint64_t> pendingFollow_;
    std::vector<ScopedConnection> connections_;

    std::uint64_t mutationToken_ = 0;
    struct RowCache {
        std::optional<std::vector<int>> indices;
        std::size_t layerCount = 0;
        std::uint64_t token = 0;
        std::vector<bool> expanded;
    } rowCache_;
};

} // namespace ferno
