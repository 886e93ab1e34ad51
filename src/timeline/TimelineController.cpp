#include "timeline/TimelineController.h"

#include "canvas/CanvasViewModel.h"
#include "commands/CelBlockCommands.h"
#include "commands/CelCommands.h"
#include "commands/FrameCommands.h"
#include "commands/FrameDurationCommands.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "model/TraceClipboard.h"
#include "timeline/TraceCellState.h"

#include <algorithm>
#include <utility>

namespace ferno {

namespace {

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
    return {std::move(name), [dropCaches](EditorSession& session) {
                CommandFrame(session).announce(aspect::frames);
                if (dropCaches) session.canvasViewModel().invalidateImageCaches();
            }};
}

} // namespace

TimelineController::TimelineController(EditorSession& session, TraceClipboard* clipboard)
    : session_(session)
    , clipboard_(clipboard ? *clipboard : TraceClipboard::shared())
{
}

const Artwork& TimelineController::artwork() const
{
    return CommandFrame(session_).artwork();
}

void TimelineController::stop() const
{
    if (stopPlayback) stopPlayback();
}

// Selection is working state: written without marking the document edited.
void TimelineController::selectFrames(std::set<int> frames)
{
    Artwork art = artwork();
    if (art.selectedFrameIndices == frames) return;
    art.selectedFrameIndices = std::move(frames);
    DocumentState& state = session_.document();
    const bool suppressed = state.suppressDirty();
    state.setSuppressDirty(true);
    CommandFrame(session_).write(std::move(art));
    state.setSuppressDirty(suppressed);
}

void TimelineController::selectCels(std::set<TraceCoordinate> cels)
{
    Artwork art = artwork();
    if (art.selectedTraceCoordinates == cels) return;
    art.selectedTraceCoordinates = std::move(cels);
    DocumentState& state = session_.document();
    const bool suppressed = state.suppressDirty();
    state.setSuppressDirty(true);
    CommandFrame(session_).write(std::move(art));
    state.setSuppressDirty(suppressed);
}

// ---- Frames ----------------------------------------------------------------

void TimelineController::moveFrames(const std::vector<int>& frames, int target)
{
    // Every listed frame must exist; the header drag that calls this
    // already stopped playback.
    const std::set<int> valid = validFrames(artwork(), frames);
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
    if (frame < 0 || std::size_t(frame) >= art.frames.size()) return;
    ferno::addFrame(session_, frame + 1, art.frames[std::size_t(frame)].duration, framesStyle());
}

void TimelineController::reverseFrames(const std::vector<int>& frames)
{
    const std::set<int> valid = validFrames(artwork(), frames);
    if (valid.size() < 2) return;
    stop();
    ferno::reverseFrames(session_, valid, framesStyle(std::nullopt, true));
}

void TimelineController::deleteFrames(const std::vector<int>& frames)
{
    const Artwork& art = artwork();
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
    customDurationTargets_ = std::move(targets);
    const Artwork& art = artwork();
    if (customDurationTargets_.size() == 1 && customDurationTargets_[0] >= 0
        && std::size_t(customDurationTargets_[0]) < art.frames.size())
        customDurationInput = std::to_string(art.frames[std::size_t(customDurationTargets_[0])].duration);
    else
        customDurationInput = std::to_string(defaultFrameDuration);
    showCustomDurationAlert = true;
}

std::string TimelineController::customDurationMessage() const
{
    if (customDurationTargets_.size() < 2) return "Set duration in milliseconds (1\u201360000).";
    return "Set duration for " + std::to_string(customDurationTargets_.size()) + " frames (1\u201360000ms).";
}

void TimelineController::applyCustomDuration()
{
    const std::vector<int> targets = std::exchange(customDurationTargets_, {});
    showCustomDurationAlert = false;
    const std::optional<std::int64_t> milliseconds = parseCustomDuration(customDurationInput);
    if (!milliseconds || targets.empty()) return;
    ferno::setFrameDuration(session_, targets, *milliseconds);
}

void TimelineController::cancelCustomDuration()
{
    customDurationTargets_.clear();
    showCustomDurationAlert = false;
}

std::vector<StyledMenuRow> TimelineController::frameHeaderMenu(int frame)
{
    const Artwork& art = artwork();
    std::vector<std::int64_t> durations;
    durations.reserve(art.frames.size());
    for (const Frame& f : art.frames) durations.push_back(f.duration);
    FrameHeaderMenuActions actions;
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
    const Artwork& art = artwork();
    if (layerIndex < 0 || std::size_t(layerIndex) >= art.layers.size() || frameIndex < 0
        || std::size_t(frameIndex) >= art.frames.size()
        || !art.frames[std::size_t(frameIndex)].trace(art.layers[std::size_t(layerIndex)].id))
        return;
    stop();
    const auto result = ferno::duplicateTrace(session_, layerIndex, frameIndex);
    if (result && result->replaced && celHasSampledContent(&*result->replaced))
        CommandFrame(session_).warn("Trace content overwritten");
}

void TimelineController::linkSelectedTraces()
{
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

void TimelineController::overwriteFrames(int layerIndex, int sourceFrame, const std::vector<int>& targetFrames)
{
    ferno::overwriteFrames(session_, layerIndex, sourceFrame, targetFrames);
}

} // namespace ferno
