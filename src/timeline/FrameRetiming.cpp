/*
 * Computes the new frame durations for three header drags and writes them to the document as the
 * pointer moves. The first event of a drag stores the starting durations, and every later event
 * recalculates from them, so dragging back restores the original values without drift. The
 * non-empty start container is itself the mark of a running drag. Each end call clears it and
 * passes the starting values to onCommit_ through finish().
 */
#include "timeline/FrameRetiming.h"

#include "editor/CommandFrame.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ferno {

namespace {

// Whole milliseconds of a travel in points, truncated toward zero and kept
// far from overflow.
std::int64_t wholeMilliseconds(double dx)
{
    // Converting NaN or an out-of-range double to an integer is undefined, so both are dealt with
    // before the cast.
    if (!std::isfinite(dx)) return 0;
    return std::int64_t(std::clamp(dx, -1e9, 1e9));
}

} // namespace

// From 100 ms, a dx of 7.9 gives 107, and -0.9 truncates to no change. A start outside the bounds
// survives zero travel but is pulled inside by the first whole millisecond.
std::int64_t shiftedDuration(std::int64_t start, double dx)
{
    const std::int64_t delta = wholeMilliseconds(dx);
    if (delta == 0) return start;
    return std::clamp(start + delta, retimeMinDuration, retimeMaxDuration);
}

double draggedFrameRate(double startFPS, double dx)
{
    if (dx == 0 || !std::isfinite(dx)) return startFPS;
    // Two points of travel make 1 fps: from 10 fps, a dx of 20 gives 20 fps. From 0.5 fps, a dx of
    // -10 gives -4.5, raised to 1 and then held at the start's 0.5.
    const double rate = startFPS + 0.5 * dx;
    // The bounds stop a drag; they never move a rate already beyond one
    // against the drag (long frames read below 1 fps).
    if (dx < 0) return std::min(startFPS, std::max(rate, retimeMinFPS));
    return std::max(startFPS, std::min(rate, retimeMaxFPS));
}

std::int64_t rescaledDuration(std::int64_t start, double startFPS, double newFPS)
{
    // Returning early leaves a duration outside the bounds alone when the drag is back at its
    // start.
    if (newFPS == startFPS) return start;
    // A duration scales inversely with the rate: 100 ms at 10 fps becomes 50 ms at 20 fps. A new
    // rate of zero or less keeps the start instead of dividing by it.
    const double scaled = newFPS > 0 ? double(start) * (startFPS / newFPS) : double(start);
    // The ceiling keeps a slow drag within the same bounds as the others.
    const double kept = std::isfinite(scaled) ? std::clamp(scaled, 0.0, 1e9) : double(start);
    // A 70000 ms frame slowed down is bounded to 60000 here, then the last line gives back its
    // 70000.
    const std::int64_t bounded = std::clamp(std::int64_t(kept), retimeMinDuration, retimeMaxDuration);
    // A slower rate never shortens a frame, whatever the ceiling says.
    return newFPS < startFPS ? std::max(bounded, start) : bounded;
}

std::string frameRateText(double fps)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, fps, std::chars_format::fixed, 0);
    return std::string(buffer, result.ptr) + "fps";
}

FrameRetiming::FrameRetiming(EditorSession& session, std::function<void(const FrameDurationMap&)> onCommit)
    : session_(session)
    , onCommit_(std::move(onCommit))
{
}

std::vector<int> FrameRetiming::targetIndices() const
{
    const Artwork& art = CommandFrame::read(session_);
    const int count = int(art.frames.size());
    std::vector<int> out;
    // A selection whose indices all name missing frames yields an empty list; it does not fall
    // back to the active frame.
    if (!art.selectedFrameIndices.empty()) {
        for (const int f : art.selectedFrameIndices)
            if (f >= 0 && f < count) out.push_back(f);
        return out;
    }
    if (art.activeFrameIndex >= 0 && art.activeFrameIndex < count) out.push_back(art.activeFrameIndex);
    return out;
}

std::string FrameRetiming::frameText() const
{
    const Artwork& art = CommandFrame::read(session_);
    return "F" + std::to_string(art.activeFrameIndex + 1) + "/" + std::to_string(art.frames.size());
}

std::string FrameRetiming::durationText() const
{
    const Artwork& art = CommandFrame::read(session_);
    const int active = art.activeFrameIndex;
    // An active index that names no frame shows the first frame's duration.
    const std::int64_t d = art.frames.empty() ? 0
        : art.frames[std::size_t(std::clamp(active, 0, int(art.frames.size()) - 1))].duration;
    const std::size_t n = targetIndices().size();
    std::string text = std::to_string(d) + "ms";
    if (n >= 2) text += " \u00d7 " + std::to_string(n);
    return text;
}

std::string FrameRetiming::durationHelp() const
{
    const std::size_t n = targetIndices().size();
    if (n >= 2) return "Drag to retime all " + std::to_string(n) + " selected frames";
    return "Drag to retime this frame";
}

std::vector<std::int64_t> FrameRetiming::currentDurations() const
{
    std::vector<std::int64_t> out;
    for (const Frame& f : CommandFrame::read(session_).frames) out.push_back(f.duration);
    return out;
}

// Asks the callback for each frame's duration on a copy of the artwork, and writes that copy once,
// only if some duration changed. An event that moves nothing therefore leaves the document
// untouched.
void FrameRetiming::write(const std::function<std::int64_t(int, std::int64_t)>& duration) const
{
    CommandFrame frame(session_);
    Artwork artwork = frame.artwork();
    bool changed = false;
    for (std::size_t i = 0; i < artwork.frames.size(); ++i) {
        const std::int64_t d = duration(int(i), artwork.frames[i].duration);
        if (d == artwork.frames[i].duration) continue;
        artwork.frames[i].duration = d;
        changed = true;
    }
    if (changed) frame.write(std::move(artwork));
}

void FrameRetiming::finish(FrameDurationMap starts)
{
    // Empty starts mean no drag was running, so an end call without a change event commits
    // nothing.
    if (!starts.empty() && onCommit_) onCommit_(starts);
}

void FrameRetiming::gripChanged(double startX, double x)
{
    // Only the first event's startX counts; later ones are ignored until gripEnded clears the
    // start.
    if (gripStart_.empty()) {
        gripStart_ = currentDurations();
        gripStartX_ = startX;
    }
    const double dx = x - gripStartX_;
    write([&](int i, std::int64_t now) {
        // A frame beyond those present at the drag's start has no starting value and keeps its
        // present duration.
        return std::size_t(i) < gripStart_.size() ? shiftedDuration(gripStart_[std::size_t(i)], dx) : now;
    });
}

void FrameRetiming::gripEnded()
{
    FrameDurationMap starts;
    for (std::size_t i = 0; i < gripStart_.size(); ++i) starts[int(i)] = gripStart_[i];
    // Cleared before finish(), so the callback already sees isDragging() false.
    gripStart_.clear();
    gripStartX_ = 0;
    finish(std::move(starts));
}

void FrameRetiming::rateChanged(double fps, double dx)
{
    if (rateStart_.empty()) {
        rateStart_ = currentDurations();
        // The document's rate changes as this drag writes, so the fps of later events is not used;
        // scaling from it would compound.
        rateStartFPS_ = fps;
    }
    const double rate = draggedFrameRate(rateStartFPS_, dx);
    write([&](int i, std::int64_t now) {
        return std::size_t(i) < rateStart_.size() ? rescaledDuration(rateStart_[std::size_t(i)], rateStartFPS_, rate)
                                                  : now;
    });
}

void FrameRetiming::rateEnded()
{
    FrameDurationMap starts;
    for (std::size_t i = 0; i < rateStart_.size(); ++i) starts[int(i)] = rateStart_[i];
    rateStart_.clear();
    rateStartFPS_ = 0;
    finish(std::move(starts));
}

void FrameRetiming::durationChanged(double dx)
{
    // The targets are fixed by the first event, so a selection change during the drag does not
    // alter which frames move. targetIndices() returns only existing frames, which keeps the
    // lookup in range.
    if (durationStart_.empty()) {
        const auto durations = currentDurations();
        for (const int i : targetIndices()) durationStart_[i] = durations[std::size_t(i)];
    }
    // Still empty when there was no target frame; nothing is written and isDragging() stays false
    // for this drag.
    if (durationStart_.empty()) return;
    write([&](int i, std::int64_t now) {
        const auto it = durationStart_.find(i);
        return it == durationStart_.end() ? now : shiftedDuration(it->second, dx);
    });
}

void FrameRetiming::durationEnded()
{
    FrameDurationMap starts = std::move(durationStart_);
    // A moved-from map is valid but not guaranteed empty, and isDragging() relies on it being
    // empty.
    durationStart_.clear();
    finish(std::move(starts));
}

} // namespace ferno
