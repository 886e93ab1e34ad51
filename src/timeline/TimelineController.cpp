/*
 * Turns clicks, drags and menu picks in the timeline into changes of the artwork, its selections
 * and the active frame and layer. Edits of frames, cels and layers are handed to free functions in
 * ferno, while selection changes are made on a copy of the artwork that is written back as working
 * state. A drag keeps its state in members from its first Changed call until its Ended call, which
 * carries out the move, shift, overwrite or link. Clicks, drags and followActiveCel share the two
 * selection anchors and selectionSourceIsFrame_, so a change in one can alter what the next click
 * spans. Grid positions are rows on screen, not layer indices; visibleLayerIndices and rowOf
 * translate between the two.
 */
#include "timeline/TimelineController.h"

#include "base/Scheduler.h"
#include "canvas/CanvasViewModel.h"
#include "commands/CelBlockCommands.h"
#include "commands/CelCommands.h"
#include "commands/FrameCommands.h"
#include "commands/FrameDurationCommands.h"
#include "commands/LayerRowCommands.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "model/TraceClipboard.h"
#include "timeline/TraceCellState.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ferno {

namespace {

// Drops indices outside the artwork and repeats, and gives the rest in ascending order: with 3
// frames, {2, 5, -1, 2} becomes {2}. deleteFrames relies on the order when it spares the first
// frame.
std::set<int> validFrames(const Artwork& artwork, const std::vector<int>& frames)
{
    std::set<int> valid;
    for (const int f : frames)
        if (f >= 0 && std::size_t(f) < artwork.frames.size()) valid.insert(f);
    return valid;
}

// The frame steps of the timeline announce "frames"; a reverse also
// empties the canvas caches, since the cels of a frame number changed.
FrameStepStyle framesStyle(std::optional<std::string> name = std::nullopt, bool dropCaches = false)
{
    // dropCaches is captured by value because the callback runs after this function has returned.
    return {std::move(name), [dropCaches](EditorSession& session) {
                CommandFrame(session).announce(aspect::frames);
                if (dropCaches) session.canvasViewModel().invalidateImageCaches();
            }};
}

} // namespace

// Starts following the active cel. A null clipboard falls back to the shared one.
TimelineController::TimelineController(EditorSession& session, TraceClipboard* clipboard)
    : session_(session)
    , clipboard_(clipboard ? *clipboard : TraceClipboard::shared())
{
    // The seen frame and layer are filled in before the handlers are connected, so a first signal
    // that leaves the cel where it is counts as no move.
    seenFrame_ = artwork().activeFrameIndex;
    seenLayer_ = session_.toolManager().activeLayerIndex();
    DocumentState& document = session_.document();
    // Both handlers capture this, so the connections are kept and dropped in the destructor. Of
    // the document's properties, just the document itself can bring a new active frame here.
    connections_.emplace_back(document.changed, document.changed.connect([this](DocumentState::Property p) {
        if (p == DocumentState::Property::document) activeCelMayHaveChanged();
    }));
    auto& activeLayer = session_.toolManager().activeLayerIndex.changed;
    connections_.emplace_back(activeLayer, activeLayer.connect([this] { activeCelMayHaveChanged(); }));
}

TimelineController::~TimelineController()
{
    // The signals go first, so that no handler can post another follow once the pending one is
    // cancelled. The posted task captures this and must not run after the controller is gone.
    connections_.clear();
    if (pendingFollow_) session_.services().scheduler->cancel(*pendingFollow_);
}

// Gathers changes of the active frame and layer into one follow. If the frame goes from 2 to 5 and
// the layer from 0 to 1 before the scheduler runs the task, followActiveCel runs once and selects
// layer 1, frame 5.
void TimelineController::activeCelMayHaveChanged()
{
    // The seen values are compared but not updated here; followActiveCel does that, since it has
    // to find out for itself which of the two moved.
    if (artwork().activeFrameIndex == seenFrame_ && session_.toolManager().activeLayerIndex() == seenLayer_) return;
    Scheduler* scheduler = session_.services().scheduler;
    // With no scheduler there is nothing to wait for, so the follow happens inside the signal.
    if (!scheduler) {
        followActiveCel();
        return;
    }
    if (!pendingFollow_) pendingFollow_ = scheduler->post([this] {
        // Cleared before the follow, so that a change raised during it can post a new task and the
        // destructor does not cancel one that has already run.
        pendingFollow_.reset();
        followActiveCel();
    });
}

// Makes the active cel the one selected cel after the frame or layer changed. It compares again
// with the seen values, because the cel may have moved away and back before the posted task ran.
void TimelineController::followActiveCel()
{
    const Artwork& art = artwork();
    const int frame = art.activeFrameIndex;
    const int layer = session_.toolManager().activeLayerIndex();
    // The exchange records the new values even when a return below leaves the selection alone, so
    // a skipped move is not made up for later.
    const bool frameMoved = std::exchange(seenFrame_, frame) != frame;
    const bool layerMoved = std::exchange(seenLayer_, layer) != layer;
    // A layer change ends the hold of the frame header on the selection, so the cels follow again
    // from here on.
    if (layerMoved) selectionSourceIsFrame_ = false;
    if (!frameMoved && !layerMoved) return;
    // A frame change leaves a selection made in the frame header alone;
    // two or more cels are the user's own choice either way.
    if (selectionSourceIsFrame_ || art.selectedTraceCoordinates.size() >= 2) return;
    // The active layer may lie outside the layers, and then there is no cel to select.
    if (layer < 0 || std::size_t(layer) >= art.layers.size()) return;
    const TraceCoordinate cel {layer, frame};
    // The anchor moves even if the cel is already selected, so that the next Shift click in the
    // grid spans from the active cel.
    traceSelectionAnchor_ = cel;
    // The timeline keeping up is no command: a Transform or Move still
    // pending stays so (one begun on a group works on the layer inside it,
    // which is what moved the cel here).
    if (art.selectedTraceCoordinates == std::set {cel}) return;
    Artwork followed = art;
    followed.selectedTraceCoordinates = {cel};
    CommandFrame::keepViewState(session_, std::move(followed));
}

const Artwork& TimelineController::artwork() const
{
    return CommandFrame::read(session_);
}

void TimelineController::stop() const
{
    // stopPlayback is an optional callback; with none set, there is nothing to stop.
    if (stopPlayback) stopPlayback();
}

// Selection is working state: written without marking the document edited.
void TimelineController::selectFrames(std::set<int> frames)
{
    const CommandFrame frame(session_);
    Artwork art = frame.artwork();
    // An equal set returns before the write, so nothing is written for a selection that did not
    // change.
    if (art.selectedFrameIndices == frames) return;
    art.selectedFrameIndices = std::move(frames);
    frame.writeWorkingState(std::move(art));
}

void TimelineController::selectCels(std::set<TraceCoordinate> cels)
{
    // Works as selectFrames does, on the cels; neither touches the other's selection.
    const CommandFrame frame(session_);
    Artwork art = frame.artwork();
    if (art.selectedTraceCoordinates == cels) return;
    art.selectedTraceCoordinates = std::move(cels);
    frame.writeWorkingState(std::move(art));
}

// ---- Frames ----------------------------------------------------------------

void TimelineController::moveFrames(const std::vector<int>& frames, int target)
{
    // Every listed frame must exist; the header drag that calls this
    // already stopped playback.
    const std::set<int> valid = validFrames(artwork(), frames);
    // One bad index refuses the whole move. The list is turned into a set before the sizes are
    // compared, so a repeat does not count as bad: with 4 frames, {1, 1, 3} passes as two frames,
    // while {1, 7} leaves one valid frame of two and is refused.
    if (valid.empty() || valid.size() != std::set<int>(frames.begin(), frames.end()).size()) return;
    ferno::moveFrames(session_, valid, target, framesStyle());
}

void TimelineController::duplicateFrame(int frame)
{
    stop();
    ferno::duplicateFrame(session_, frame, framesStyle());
}

void TimelineController::addFrame(int frame)
{
    stop();
    const Artwork& art = artwork();
    // The check guards the read of the duration below. The new frame goes in at frame + 1 with the
    // clicked frame's duration, so a click on frame 2 of 100 ms asks for a 100 ms frame at index
    // 3.
    if (frame < 0 || std::size_t(frame) >= art.frames.size()) return;
    ferno::addFrame(session_, frame + 1, art.frames[std::size_t(frame)].duration, framesStyle());
}

void TimelineController::reverseFrames(const std::vector<int>& frames)
{
    const std::set<int> valid = validFrames(artwork(), frames);
    // One frame has no order to reverse. This is tested before stop, so a call that does nothing
    // leaves playback running. Bad indices are dropped here, where moveFrames refuses the whole
    // list.
    if (valid.size() < 2) return;
    stop();
    ferno::reverseFrames(session_, valid, framesStyle(std::nullopt, true));
}

void TimelineController::deleteFrames(const std::vector<int>& frames)
{
    const Artwork& art = artwork();
    // The last frame cannot be deleted; the call ends before it stops playback or empties a
    // selection.
    if (art.frames.size() < 2) return;
    std::set<int> valid = validFrames(art, frames);
    if (valid.empty()) return;
    // One frame always stays: the first of them when all are listed.
    if (valid.size() >= art.frames.size()) valid.erase(valid.begin());
    stop();
    // The delete empties both selections; they are working state, set
    // before the step so that its announcement shows them empty.
    selectFrames({});
    selectCels({});
    // The count is taken after the spared frame is out: listing all 3 of 3 frames deletes frames 1
    // and 2 and is named "Delete 2 Frames".
    const std::string name
        = valid.size() == 1 ? std::string("Delete Frame") : "Delete " + std::to_string(valid.size()) + " Frames";
    ferno::deleteFrames(session_, valid, framesStyle(name));
}

// ---- Durations -------------------------------------------------------------

void TimelineController::setFrameDuration(const std::vector<int>& frames, std::int64_t milliseconds)
{
    ferno::setFrameDuration(session_, frames, milliseconds);
}

void TimelineController::commitFrameDurations(const std::map<int, std::int64_t>& startDurations)
{
    ferno::commitFrameDurations(session_, startDurations);
}

void TimelineController::openCustomDurationDialog(std::vector<int> targets)
{
    // The targets stay here while the dialog is up, until applyCustomDuration takes them or
    // cancelCustomDuration clears them. A single existing frame shows its own duration as the
    // starting text; several frames, none or a bad index show the default.
    customDurationTargets_ = std::move(targets);
    const Artwork& art = artwork();
    if (customDurationTargets_.size() == 1 && customDurationTargets_[0] >= 0
        && std::size_t(customDurationTargets_[0]) < art.frames.size())
        customDurationInput = std::to_string(art.frames[std::size_t(customDurationTargets_[0])].duration);
    else
        customDurationInput = std::to_string(defaultFrameDuration);
    // Raised last, when the targets and the text are in place.
    showCustomDurationAlert = true;
}

// An empty target list gets the wording for one frame. The range is only text here; what is
// accepted is decided by parseCustomDuration when the dialog is applied.
std::string TimelineController::customDurationMessage() const
{
    if (customDurationTargets_.size() < 2) return "Set duration in milliseconds (1\u201360000).";
    return "Set duration for " + std::to_string(customDurationTargets_.size()) + " frames (1\u201360000ms).";
}

void TimelineController::applyCustomDuration()
{
    // The targets are taken out and the dialog closed before the text is parsed, so text that does
    // not parse also ends the dialog, with no duration changed.
    const std::vector<int> targets = std::exchange(customDurationTargets_, {});
    showCustomDurationAlert = false;
    const std::optional<std::int64_t> milliseconds = parseCustomDuration(customDurationInput);
    if (!milliseconds || targets.empty()) return;
    ferno::setFrameDuration(session_, targets, *milliseconds);
}

void TimelineController::cancelCustomDuration()
{
    // The typed text may stay, since openCustomDurationDialog writes it anew each time.
    customDurationTargets_.clear();
    showCustomDurationAlert = false;
}

std::vector<StyledMenuRow> TimelineController::frameHeaderMenu(int frame)
{
    const Artwork& art = artwork();
    // One entry per frame in frame order, so a position in this list is a frame index.
    std::vector<std::int64_t> durations;
    durations.reserve(art.frames.size());
    for (const Frame& f : art.frames) durations.push_back(f.duration);
    FrameHeaderMenuActions actions;
    // The actions capture this and run when a row is picked, so the rows must not be used after
    // the controller is gone. They lead back to the methods above, which check the frames again
    // where they need to.
    actions.duplicateFrame = [this](int f) { duplicateFrame(f); };
    actions.insertFrameAfter = [this](int f) { addFrame(f); };
    actions.reverseFrames = [this](const std::vector<int>& fs) { reverseFrames(fs); };
    actions.deleteFrames = [this](const std::vector<int>& fs) { deleteFrames(fs); };
    actions.setDuration = [this](const std::vector<int>& fs, std::int64_t ms) { setFrameDuration(fs, ms); };
    actions.openCustomDuration = [this](const std::vector<int>& fs) { openCustomDurationDialog(fs); };
    return ferno::frameHeaderMenu(frame, durations, art.selectedFrameIndices, actions);
}

// ---- Cels ------------------------------------------------------------------

void TimelineController::duplicateTrace(int layerIndex, int frameIndex)
{
    // A cel without a trace has nothing to duplicate. It is looked up by the layer's id, since the
    // frames key their traces by id and not by position, and the test comes before stop so that
    // playback goes on.
    const Artwork& art = artwork();
    if (layerIndex < 0 || std::size_t(layerIndex) >= art.layers.size() || frameIndex < 0
        || std::size_t(frameIndex) >= art.frames.size()
        || !art.frames[std::size_t(frameIndex)].trace(art.layers[std::size_t(layerIndex)].id))
        return;
    stop();
    const auto result = ferno::duplicateTrace(session_, layerIndex, frameIndex);
    // The warning is for lost content: a trace that was replaced but had nothing in it goes
    // without one.
    if (result && result->replaced && celHasContent(&*result->replaced))
        CommandFrame(session_).warn("Trace content overwritten");
}

void TimelineController::linkSelectedTraces()
{
    // Links cels within a layer, never across layers, so the selection is split by layer first.
    // Cels (0, 3), (0, 1) and (2, 4), written as layer and frame, become 0: {1, 3} and 2: {4}, and
    // then groups too small to link are filtered out. If none remain, no command runs.
    const Artwork& art = artwork();
    if (art.selectedTraceCoordinates.size() < 2) return;
    std::map<int, std::vector<int>> groups;
    for (const auto& [layer, cells] : groupTraceCoordinatesByLayer(art.selectedTraceCoordinates)) {
        std::vector<int>& frames = groups[layer];
        for (const TraceCoordinate& cell : cells) frames.push_back(cell.frameIndex);
        std::sort(frames.begin(), frames.end());
    }
    groups = groupsWithAtLeastTwoTraces(groups);
    if (groups.empty()) return;
    ferno::linkTraces(session_, groups);
}

void TimelineController::unlinkTrace(int layerIndex, int frameIndex)
{
    ferno::unlinkTrace(session_, layerIndex, frameIndex);
}

// Copy, cut, paste and clipboardHasContent all work on the clipboard chosen in the constructor.
void TimelineController::copyCells()
{
    ferno::copyCells(session_, clipboard_);
}

void TimelineController::cutCells()
{
    ferno::cutCells(session_, clipboard_);
}

void TimelineController::clearSelectedCells()
{
    ferno::clearSelectedCells(session_);
}

void TimelineController::pasteCells(int layerIndex, int frameIndex)
{
    ferno::pasteCells(session_, clipboard_, layerIndex, frameIndex);
}

bool TimelineController::clipboardHasContent() const
{
    return !clipboard_.cels().empty();
}

void TimelineController::shiftSelectedCells(int delta)
{
    ferno::shiftSelectedCells(session_, delta);
}

// gridDragEnded passes a target range that includes sourceFrame itself.
void TimelineController::overwriteFrames(int layerIndex, int sourceFrame, const std::vector<int>& targetFrames)
{
    ferno::overwriteFrames(session_, layerIndex, sourceFrame, targetFrames);
}

} // namespace ferno

namespace ferno {

// When several keys are held the first match wins: Shift before Command before Option. Shift with
// Command is therefore a range.
FrameClickKind frameClickKind(ModifierFlags modifiers)
{
    if (modifiers.hasShift()) return FrameClickKind::range;
    if (modifiers.hasCommand()) return FrameClickKind::toggle;
    if (modifiers.hasOption()) return FrameClickKind::remove;
    return FrameClickKind::plain;
}

// The two sets come from the artwork, while the anchors and the source flag exist only in this
// controller.
TimelineSelection TimelineController::selection() const
{
    const Artwork& art = artwork();
    return {art.selectedFrameIndices, art.selectedTraceCoordinates, frameSelectionAnchor_, traceSelectionAnchor_,
        selectionSourceIsFrame_};
}

void TimelineController::writeWorkingState(const std::function<void(Artwork&)>& change)
{
    // The frame first: what it lands is in the artwork changed here.
    const CommandFrame frame(session_);
    Artwork art = frame.artwork();
    // Kept from before the change, because the callback may set the active frame along with the
    // selection.
    const int activeBefore = art.activeFrameIndex;
    change(art);
    frame.writeWorkingState(std::move(art));
    // The artwork is read again after the write, so the announcement goes by what was stored. A
    // change of the selection alone announces no active frame.
    if (artwork().activeFrameIndex != activeBefore) frame.announce(aspect::activeFrame);
}

// The active layer is set through the command frame and also in the artwork's own
// activeLayerIndex. They are two values, and setting just one would let them disagree.
void TimelineController::makeLayerActive(int layerIndex)
{
    CommandFrame(session_).setActiveLayerIndex(layerIndex);
    writeWorkingState([layerIndex](Artwork& art) { art.activeLayerIndex = layerIndex; });
}

// ---- Rows ------------------------------------------------------------------

const std::vector<int>& TimelineController::visibleLayerIndices()
{
    // Gives the layer index of each row, top row first. The result refers to the cache, which a
    // later call may rebuild, so callers that go on to call rowOf or write to the artwork take a
    // copy.
    const Artwork& art = artwork();
    std::vector<bool> expanded;
    expanded.reserve(art.layers.size());
    // A plain layer counts as expanded, so that this list changes with the state of groups and not
    // with a flag that means nothing on other layers.
    for (const ArtworkLayer& layer : art.layers) expanded.push_back(!layer.isGroup || layer.isExpanded);
    // The rows are kept until the layer count, the mutation token or a group's expanded state
    // differs. The expanded flags are compared directly, so opening a group is noticed even if
    // documentMutated was not called for it.
    if (!rowCache_.indices || rowCache_.layerCount != art.layers.size() || rowCache_.token != mutationToken_
        || rowCache_.expanded != expanded) {
        // The order is turned round for the screen: displayed indices 0, 1, 2 give rows 2, 1, 0.
        std::vector<int> rows = art.displayedLayerIndices();
        std::reverse(rows.begin(), rows.end());
        rowCache_ = {std::move(rows), art.layers.size(), mutationToken_, std::move(expanded)};
    }
    return *rowCache_.indices;
}

void TimelineController::documentMutated(std::string_view aspectName)
{
    // These three leave the layer rows as they are, so frequent ones such as drawing keep the row
    // cache. Other aspects raise the token, and the next visibleLayerIndices rebuilds the rows.
    if (aspectName == aspect::drawing || aspectName == aspect::effects || aspectName == "selection") return;
    ++mutationToken_;
}

// The reverse of indexing visibleLayerIndices: with rows 2, 1, 0, layer 2 is in row 0. A layer
// with no row gives -1, which callers must test or clamp before using it as an index.
int TimelineController::rowOf(int layerIndex)
{
    const std::vector<int>& rows = visibleLayerIndices();
    const auto it = std::find(rows.begin(), rows.end(), layerIndex);
    return it == rows.end() ? -1 : int(it - rows.begin());
}

void TimelineController::layerRowDragChanged(int layerIndex, double dy)
{
    const Artwork& art = artwork();
    if (layerIndex < 0 || std::size_t(layerIndex) >= art.layers.size()) return;
    // A locked layer cannot be picked up, so no drag state is set for it.
    if (art.layers[std::size_t(layerIndex)].isLocked) return;
    rowDragFromIndex = layerIndex;
    rowDragOffset = dy;
}

void TimelineController::layerRowDragEnded(int layerIndex, double dy)
{
    const Artwork& art = artwork();
    if (layerIndex < 0 || std::size_t(layerIndex) >= art.layers.size()) return;
    if (art.layers[std::size_t(layerIndex)].isLocked) return;
    // Copied, since rowOf asks for the rows again.
    const std::vector<int> rows = visibleLayerIndices();
    const int pos = rowOf(layerIndex);
    // Rounded to the nearest row, with halves away from zero: 30 points at a cell size of 20 is
    // 1.5, so two rows. An unset cell size gives no move rather than a division by zero.
    const int delta = cellSize > 0 ? int(std::round(dy / cellSize)) : 0;
    if (pos >= 0 && delta != 0) {
        // The drop row is held inside the list and then turned into a layer index. With rows 2, 1,
        // 0, dragging layer 2 down by five rows clamps to row 2, which is layer 0.
        const int target = rows[std::size_t(std::clamp(pos + delta, 0, int(rows.size()) - 1))];
        if (target != layerIndex) ferno::moveLayer(session_, layerIndex, target);
    }
    rowDragFromIndex.reset();
    rowDragOffset = 0;
}

// ---- Frame header ----------------------------------------------------------

void TimelineController::handleFrameHeaderClick(int frame, ModifierFlags modifiers)
{
    selectFrame(frame, frameClickKind(modifiers));
}

void TimelineController::selectFrame(int frame, FrameClickKind kind)
{
    stop();
    // Set before the active frame is written, because that write can lead to followActiveCel,
    // which must see the flag to leave the cels alone.
    selectionSourceIsFrame_ = true;
    if (frame < 0 || std::size_t(frame) >= artwork().frames.size()) return;
    switch (kind) {
    case FrameClickKind::plain:
        writeWorkingState([frame](Artwork& art) {
            // An empty set with an active frame stands for that one frame; the toggle below and
            // the drag in the header both read it so.
            art.selectedFrameIndices.clear();
            art.activeFrameIndex = frame;
        });
        frameSelectionAnchor_ = frame;
        break;
    // Neither the anchor nor the active frame moves, so repeated Shift clicks turn about the same
    // frame. With the anchor at 4, a click on 2 selects 2, 3, 4, and then one on 6 selects 4, 5,
    // 6.
    case FrameClickKind::range: {
        const int anchor = frameSelectionAnchor_.value_or(artwork().activeFrameIndex);
        writeWorkingState([&](Artwork& art) {
            art.selectedFrameIndices.clear();
            for (int f = std::min(anchor, frame); f <= std::max(anchor, frame); ++f) art.selectedFrameIndices.insert(f);
        });
        break;
    }
    case FrameClickKind::toggle:
        writeWorkingState([frame](Artwork& art) {
            std::set<int>& selected = art.selectedFrameIndices;
            // The lit frame joins first, as it looked selected to the user: with frame 3 active
            // and nothing selected, a click on 5 gives {3, 5}. A click on 3 itself inserts it and
            // takes it out again, leaving the set empty.
            if (selected.empty()) selected.insert(art.activeFrameIndex);
            if (!selected.erase(frame)) selected.insert(frame);
            art.activeFrameIndex = frame;
        });
        frameSelectionAnchor_ = frame;
        break;
    case FrameClickKind::remove:
        // Just takes the frame out; the active frame and the anchor stay.
        writeWorkingState([frame](Artwork& art) { art.selectedFrameIndices.erase(frame); });
        break;
    }
}

// The first call of a drag decides whether it moves frames or selects them, and later calls keep
// to that choice. A move is only tracked here and carried out by frameHeaderDragEnded.
void TimelineController::frameHeaderDragChanged(double startX, double currentX, ModifierFlags modifiers)
{
    const int n = int(artwork().frames.size());
    // Points outside the header fall on the nearest end column. With 5 frames and a cell size of
    // 20, x = 65 is column 3, x = -8 is column 0 and x = 300 is column 4. An unset cell size
    // counts as 1 to avoid dividing by zero.
    const auto column = [&](double x) {
        const double w = cellSize > 0 ? cellSize : 1;
        return std::max(std::min(int(std::trunc(x / w)), n - 1), 0);
    };
    const int s = column(startX);
    const int c = column(currentX);
    if (!isDraggingFrames) {
        isDraggingFrames = true;
        dragFrameAnchor_ = s;
        stop();
        selectionSourceIsFrame_ = true;
        const std::set<int>& selected = artwork().selectedFrameIndices;
        // A plain click lights one frame without selecting it: a drag from
        // that frame moves it, as one from a selected frame moves them all.
        const bool lit = selected.empty() && s == artwork().activeFrameIndex;
        // Shift and Command ask for a selection, so they rule out a move even from a selected
        // frame.
        if (!modifiers.hasShift() && !modifiers.hasCommand() && (selected.count(s) || lit)) {
            frameDragMode = FrameDragMode::reorder;
            if (lit)
                frameDragMovingIndices = {s};
            else
                frameDragMovingIndices.assign(selected.begin(), selected.end());
            frameDragDropTarget = s;
        } else {
            frameDragMode = FrameDragMode::select;
            if (!modifiers.hasShift() && !modifiers.hasCommand()) selectFrames({});
        }
    }
    if (frameDragMode == FrameDragMode::reorder) {
        frameDragDropTarget = c;
        return;
    }
    const int a = dragFrameAnchor_.value_or(s);
    int lo = std::min(a, c);
    int hi = std::max(a, c);
    // Shift stretches the range to take in the anchor of the last click or drag: dragging from 5
    // to 7 with the anchor at 3 selects 3 to 7.
    if (modifiers.hasShift()) {
        const int b = frameSelectionAnchor_.value_or(artwork().activeFrameIndex);
        lo = std::min(lo, b);
        hi = std::max(hi, b);
    }
    // The set is rebuilt from the range each time, so dragging back towards the start takes frames
    // out again. The active frame stays under the pointer.
    writeWorkingState([&](Artwork& art) {
        art.selectedFrameIndices.clear();
        for (int f = lo; f <= hi; ++f) art.selectedFrameIndices.insert(f);
        art.activeFrameIndex = c;
    });
}

void TimelineController::frameHeaderDragEnded()
{
    // The move comes before the resets below, which clear the very list and target it uses.
    if (frameDragMode == FrameDragMode::reorder && frameDragDropTarget && !frameDragMovingIndices.empty())
        moveFrames(frameDragMovingIndices, *frameDragDropTarget);
    isDraggingFrames = false;
    // The frame where the drag began becomes the anchor for the next Shift click.
    if (dragFrameAnchor_) frameSelectionAnchor_ = dragFrameAnchor_;
    dragFrameAnchor_.reset();
    frameDragMode = FrameDragMode::select;
    frameDragMovingIndices.clear();
    frameDragDropTarget.reset();
}

// ---- Grid ------------------------------------------------------------------

void TimelineController::activateFrame(int frame)
{
    // Changes just the active frame; the selections and playback are left alone.
    if (frame < 0 || std::size_t(frame) >= artwork().frames.size()) return;
    writeWorkingState([frame](Artwork& art) { art.activeFrameIndex = frame; });
}

// Gives nothing only when there are no frames or no rows. Points outside are clamped to the
// nearest cel, so a drag that leaves the grid still has one. With a cell size of 20 and rows 2, 1,
// 0, the point (45, 10) is layer 2, frame 2.
std::optional<TraceCoordinate> TimelineController::celAt(GridPoint point)
{
    const int n = int(artwork().frames.size());
    const std::vector<int>& rows = visibleLayerIndices();
    if (n == 0 || rows.empty()) return std::nullopt;
    const double w = cellSize > 0 ? cellSize : 1;
    const int frame = std::max(std::min(int(std::trunc(point.x / w)), n - 1), 0);
    const int row = std::max(std::min(int(std::trunc(point.y / w)), int(rows.size()) - 1), 0);
    return TraceCoordinate {rows[std::size_t(row)], frame};
}

void TimelineController::selectTraceCell(int layerIndex, int frameIndex, ModifierFlags modifiers)
{
    // From here on the selection belongs to the grid, and followActiveCel may move it again.
    selectionSourceIsFrame_ = false;
    stop();
    const TraceCoordinate cel {layerIndex, frameIndex};
    if (modifiers.hasShift()) {
        if (traceSelectionAnchor_) {
            const TraceCoordinate anchor = *traceSelectionAnchor_;
            // The block spans rows, not layer indices, so layers without a row are left out. With
            // rows 4, 2, 0, an anchor at layer 4, frame 1 and a click on layer 0, frame 2 give six
            // cels, none on layers 1 or 3. The anchor stays, so the next Shift click spans from it
            // too.
            const std::vector<int> rows = visibleLayerIndices();
            const int r0 = std::max(rowOf(anchor.layerIndex), 0);
            const int r1 = std::max(rowOf(layerIndex), 0);
            std::set<TraceCoordinate> block;
            for (int r = std::min(r0, r1); r <= std::max(r0, r1) && std::size_t(r) < rows.size(); ++r)
                for (int f = std::min(anchor.frameIndex, frameIndex); f <= std::max(anchor.frameIndex, frameIndex); ++f)
                    block.insert({rows[std::size_t(r)], f});
            selectCels(std::move(block));
        } else {
            selectCels({cel});
            traceSelectionAnchor_ = cel;
        }
    } else if (modifiers.hasCommand()) {
        // The active frame moves to the clicked cel even when the click takes it out of the
        // selection; the active layer stays.
        writeWorkingState([&](Artwork& art) {
            if (!art.selectedTraceCoordinates.erase(cel)) art.selectedTraceCoordinates.insert(cel);
            if (frameIndex >= 0 && std::size_t(frameIndex) < art.frames.size()) art.activeFrameIndex = frameIndex;
        });
        traceSelectionAnchor_ = cel;
    } else if (modifiers.hasOption()) {
        writeWorkingState([&](Artwork& art) { art.selectedTraceCoordinates.erase(cel); });
    } else {
        // A plain click on a cel drops a choice of several layer rows, so that one layer is left
        // to work on.
        session_.toolManager().selectedLayerIndices.set({});
        CommandFrame(session_).setActiveLayerIndex(layerIndex);
        // Layer, frame and both selections change in one write, so no state in between is stored,
        // such as the new frame with the old cels.
        writeWorkingState([&](Artwork& art) {
            art.activeLayerIndex = layerIndex;
            if (frameIndex >= 0 && std::size_t(frameIndex) < art.frames.size()) art.activeFrameIndex = frameIndex;
            art.selectedFrameIndices.clear();
            art.selectedTraceCoordinates = {cel};
        });
        traceSelectionAnchor_ = cel;
    }
}

// Has the effect of a plain click in selectTraceCell but does not set the trace anchor. The
// arguments are frame first and then layer, the other way round from selectTraceCell.
void TimelineController::selectSingleTrace(int frameIndex, int layerIndex)
{
    stop();
    session_.toolManager().selectedLayerIndices.set({});
    CommandFrame(session_).setActiveLayerIndex(layerIndex);
    writeWorkingState([&](Artwork& art) {
        art.activeLayerIndex = layerIndex;
        if (frameIndex >= 0 && std::size_t(frameIndex) < art.frames.size()) art.activeFrameIndex = frameIndex;
        art.selectedFrameIndices.clear();
        art.selectedTraceCoordinates = {TraceCoordinate {layerIndex, frameIndex}};
    });
    selectionSourceIsFrame_ = false;
}

// Either moves the selected cels sideways or selects a block, and the choice of moving holds until
// gridDragEnded. A move is only measured here.
void TimelineController::gridDragChanged(GridPoint start, GridPoint current, ModifierFlags modifiers)
{
    const std::optional<TraceCoordinate> from = celAt(start);
    const std::optional<TraceCoordinate> to = celAt(current);
    if (!from || !to) return;
    const std::vector<int> rows = visibleLayerIndices();
    const double w = cellSize > 0 ? cellSize : 1;
    // celAt gives layers, so the row numbers are worked out again with the same clamping.
    const int startRow = std::max(std::min(int(std::trunc(start.y / w)), int(rows.size()) - 1), 0);
    const int currentRow = std::max(std::min(int(std::trunc(current.y / w)), int(rows.size()) - 1), 0);
    const int n = int(artwork().frames.size());

    // A drag from a selected cel with no keys held, after a drag has ended
    // (no anchor left by a click), moves the selection sideways.
    if (!isTraceDragMoving && !traceSelectionAnchor_ && !modifiers.hasShift() && !modifiers.hasOption()
        && !modifiers.hasCommand() && artwork().selectedTraceCoordinates.count(*from)) {
        isTraceDragMoving = true;
        stop();
    }
    if (isTraceDragMoving) {
        const std::set<TraceCoordinate>& cels = artwork().selectedTraceCoordinates;
        int minF = 0;
        int maxF = 0;
        if (!cels.empty()) {
            minF = maxF = cels.begin()->frameIndex;
            for (const TraceCoordinate& c : cels) {
                minF = std::min(minF, c.frameIndex);
                maxF = std::max(maxF, c.frameIndex);
            }
        }
        // The step is limited so that the outermost selected cels stay within the frames. With 10
        // frames and cels in frames 3 to 6, a pull of 5 to the right becomes 3, and one of 5 to
        // the left becomes -3. Rows do not count.
        int delta = to->frameIndex - from->frameIndex;
        delta = std::min(delta, (n - 1) - maxF);
        delta = std::max(delta, -minF);
        traceDragDelta = delta;
        return;
    }

    if (!traceSelectionAnchor_) {
        stop();
        selectionSourceIsFrame_ = false;
        if (!modifiers.hasShift() && !modifiers.hasCommand()) {
            // Option takes cels out of the selection, so there must be some left to take from; the
            // frame selection is cleared all the same. Shift and Command skip the clearing
            // altogether.
            const bool keepCels = modifiers.hasOption();
            writeWorkingState([keepCels](Artwork& art) {
                art.selectedFrameIndices.clear();
                if (!keepCels) art.selectedTraceCoordinates.clear();
            });
        }
        traceSelectionAnchor_ = *from;
    }
    const TraceCoordinate anchor = *traceSelectionAnchor_;
    const int anchorRowAt = rowOf(anchor.layerIndex);
    // If the anchor's layer has no row now, the row where the drag began stands in for it.
    const int anchorRow = anchorRowAt < 0 ? startRow : anchorRowAt;
    const int f0 = std::min(to->frameIndex, anchor.frameIndex);
    const int f1 = std::max(to->frameIndex, anchor.frameIndex);
    std::set<TraceCoordinate> block;
    for (int r = std::min(currentRow, anchorRow); r <= std::max(currentRow, anchorRow); ++r)
        for (int f = f0; f <= f1; ++f) block.insert({rows[std::size_t(r)], f});

    writeWorkingState([&](Artwork& art) {
        std::set<TraceCoordinate>& selected = art.selectedTraceCoordinates;
        // With both keys held the preview is one row, since gridDragEnded then overwrites frames
        // of a single layer. It has to be tested before the branches for one key.
        if (modifiers.hasShift() && modifiers.hasOption()) {
            selected.clear();
            for (int f = f0; f <= f1; ++f) selected.insert({rows[std::size_t(startRow)], f});
        } else if (modifiers.hasCommand()) {
            // The block is added to what is there, so cels the pointer has passed stay selected
            // when it goes back. Option likewise does not give back cels it took out; a drag
            // without keys replaces the set and can shrink.
            selected.insert(block.begin(), block.end());
        } else if (modifiers.hasOption()) {
            for (const TraceCoordinate& c : block) selected.erase(c);
        } else {
            selected = block;
        }
        art.activeFrameIndex = to->frameIndex;
    });
}

void TimelineController::gridDragEnded(GridPoint start, GridPoint current, ModifierFlags modifiers)
{
    if (isTraceDragMoving) {
        // The drag state is cleared before the shift, so it is already at rest when the command
        // changes the artwork. With the anchor gone, another drag from a selected cel can move
        // again.
        const int delta = std::exchange(traceDragDelta, 0);
        isTraceDragMoving = false;
        traceSelectionAnchor_.reset();
        if (delta != 0) shiftSelectedCells(delta);
        return;
    }
    const std::optional<TraceCoordinate> from = celAt(start);
    const std::optional<TraceCoordinate> to = celAt(current);
    if (from && to) {
        const int f0 = std::min(from->frameIndex, to->frameIndex);
        const int f1 = std::max(from->frameIndex, to->frameIndex);
        if (modifiers.hasShift() && modifiers.hasOption()) {
            // The source is the cel where the drag began, whichever way it went: from frame 5 back
            // to 2, the source is 5 and the targets are 2, 3, 4, 5.
            std::vector<int> targets;
            for (int f = f0; f <= f1; ++f) targets.push_back(f);
            overwriteFrames(from->layerIndex, from->frameIndex, targets);
        } else if (modifiers.hasOption() && modifiers.hasCommand()) {
            const std::vector<int> rows = visibleLayerIndices();
            const int r0 = std::max(rowOf(from->layerIndex), 0);
            const int r1 = std::max(rowOf(to->layerIndex), 0);
            std::set<TraceCoordinate> block;
            for (int r = std::min(r0, r1); r <= std::max(r0, r1); ++r)
                for (int f = f0; f <= f1; ++f) block.insert({rows[std::size_t(r)], f});
            if (block.size() >= 2) {
                // linkSelectedTraces works from the selection, so the block is selected for the
                // call and the user's own cels are put back afterwards. They are copied because
                // selectCels replaces them.
                const std::set<TraceCoordinate> kept = artwork().selectedTraceCoordinates;
                selectCels(block);
                linkSelectedTraces();
                selectCels(kept);
            }
        }
    }
    // Clearing the anchor lets the next drag start from its own first cel.
    traceSelectionAnchor_.reset();
}

// ---- Layer rows ------------------------------------------------------------

void TimelineController::selectLayerRow(int layerIndex, ModifierFlags modifiers)
{
    selectionSourceIsFrame_ = false;
    ToolManager& tools = session_.toolManager();
    std::set<int> selected = tools.selectedLayerIndices();
    if (modifiers.hasCommand()) {
        if (!selected.empty()) {
            if (selected.erase(layerIndex)) {
                // Taking a layer out of a pair ends the multiple selection: {1, 3} without 3
                // leaves {1}, which is emptied.
                if (selected.size() == 1) selected.clear();
            } else {
                selected.insert(layerIndex);
            }
        } else {
            // With nothing selected the active layer counts as the first pick: layer 2 active and
            // a click on 4 give {2, 4}.
            selected = {tools.activeLayerIndex(), layerIndex};
        }
        tools.selectedLayerIndices.set(std::move(selected));
        makeLayerActive(layerIndex);
    } else if (modifiers.hasShift()) {
        // The range runs over layer indices, so it takes in layers that have no row at the moment.
        // The active layer stays and is the fixed end: with 1 active, a click on 4 gives {1, 2, 3,
        // 4}.
        const int active = tools.activeLayerIndex();
        selected.clear();
        for (int i = std::min(active, layerIndex); i <= std::max(active, layerIndex); ++i) selected.insert(i);
        tools.selectedLayerIndices.set(std::move(selected));
    } else if (modifiers.hasOption()) {
        selected.erase(layerIndex);
        const bool none = selected.empty();
        tools.selectedLayerIndices.set(std::move(selected));
        // While other layers remain selected, the active layer is left as it is.
        if (none) makeLayerActive(layerIndex);
    } else {
        tools.selectedLayerIndices.set({});
        makeLayerActive(layerIndex);
    }
}

void TimelineController::toggleLayerVisibility(int layerIndex)
{
    ferno::toggleLayerVisibility(session_, layerIndex);
}

void TimelineController::toggleLayerLock(int layerIndex)
{
    ferno::toggleLayerLock(session_, layerIndex);
}

void TimelineController::toggleGroupExpanded(int layerIndex)
{
    ferno::toggleGroupExpanded(session_, layerIndex);
}

void TimelineController::toggleLinkFromRow(int layerIndex)
{
    ferno::toggleLinkFromRow(session_, layerIndex);
}

void TimelineController::toggleLayerLink(int layerIndex)
{
    ferno::toggleLayerLink(session_, layerIndex);
}

void TimelineController::toggleAutoLink(int layerIndex)
{
    ferno::toggleAutoLink(session_, layerIndex);
}

void TimelineController::setLayerColor(int layerIndex, std::optional<TagColor> color)
{
    ferno::setLayerColor(session_, layerIndex, color);
}

void TimelineController::toggleAllCelEffects(int layerIndex)
{
    ferno::toggleAllCelEffects(session_, layerIndex);
}

LayerHeaderMenu TimelineController::layerHeaderMenu(int layerIndex)
{
    LayerHeaderMenu menu;
    const Artwork& art = artwork();
    // An index outside the layers gives an empty menu with no colour action set.
    if (layerIndex < 0 || std::size_t(layerIndex) >= art.layers.size()) return menu;
    const ArtworkLayer& layer = art.layers[std::size_t(layerIndex)];
    const auto item = [](std::string title, std::string icon, std::function<void()> action) {
        return styledMenuItem(std::move(title), std::move(icon), std::move(action));
    };
    const auto caption = styledMenuCaption;
    const StyledMenuRow divider = styledMenuDivider();
    // The actions hold this index and not the layer, so the menu fits the layer order at the time
    // it was built.
    const int i = layerIndex;
    menu.rows.push_back(caption(layer.name));
    menu.rows.push_back(divider);
    menu.rows.push_back(layer.isVisible ? item("Hide Layer", "eye.slash", [this, i] { toggleLayerVisibility(i); })
                                        : item("Show Layer", "eye", [this, i] { toggleLayerVisibility(i); }));
    menu.rows.push_back(layer.isLocked ? item("Unlock Layer", "lock.open", [this, i] { toggleLayerLock(i); })
                                       : item("Lock Layer", "lock", [this, i] { toggleLayerLock(i); }));
    menu.rows.push_back(divider);
    menu.rows.push_back(item(layer.isLinked ? "Unlink Layer" : "Link Layer (all frames)", "link",
        [this, i] { toggleLayerLink(i); }));
    menu.rows.push_back(item(layer.isAutoLink ? "Disable Auto-Link" : "Auto-Link (from active frame onward)",
        "auto.link", [this, i] { toggleAutoLink(i); }));
    menu.rows.push_back(divider);
    menu.rows.push_back(caption("Background Color"));
    // A layer without a colour of its own leaves selectedColor as the menu was made with it.
    if (layer.userColor) menu.selectedColor = TagColor {layer.userColor->red, layer.userColor->green, layer.userColor->blue};
    menu.pickColor = [this, i](std::optional<TagColor> color) { setLayerColor(i, color); };
    const int f = art.activeFrameIndex;
    // The effects row depends on the active frame, because effects are looked up per cel; with no
    // such frame or no effects there, it is left out.
    if (f >= 0 && std::size_t(f) < art.frames.size()) {
        const std::vector<LayerEffect> effects = art.effectiveEffects(layerIndex, f);
        if (!effects.empty()) {
            // One visible effect is enough to offer hiding: with one of three visible the row
            // reads "Hide All Effects", and "Show All Effects" appears when all are hidden.
            const bool anyVisible
                = std::any_of(effects.begin(), effects.end(), [](const LayerEffect& e) { return e.isVisible; });
            menu.trailingRows.push_back(divider);
            menu.trailingRows.push_back(item(anyVisible ? "Hide All Effects" : "Show All Effects",
                anyVisible ? "f.cursive.slash" : "f.cursive", [this, i] { toggleAllCelEffects(i); }));
        }
    }
    return menu;
}

} // namespace ferno
