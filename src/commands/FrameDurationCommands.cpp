/*
 * Frame retimings become undoable steps here, either by writing one duration to a list of frames
 * or by recording durations the document already holds. Both routes build a list of index, id, old
 * and new duration, which the undo and redo closures share and replay through the same check. Only
 * the first route writes and announces at once; the second just records. The text parser stands
 * apart and touches no session.
 */
#include "commands/FrameDurationCommands.h"

#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <utility>

namespace ferno {

namespace {

struct TimedFrame {
    int index;
    Uuid id;
    std::int64_t before;
    std::int64_t after;
};

// Applies one side of the step when every frame still stands where it did.
void applyDurations(EditorSession& session, const std::vector<TimedFrame>& frames, bool undo)
{
    CommandFrame frame(session);
    // Edits go to a local copy, so the early return below leaves the document as it was.
    Artwork artwork = frame.artwork();
    // Every frame is checked before any is changed: a single mismatch drops the whole step rather
    // than applying part of it.
    for (const TimedFrame& f : frames)
        if (f.index < 0 || std::size_t(f.index) >= artwork.frames.size()
            || artwork.frames[std::size_t(f.index)].id != f.id)
            return;
    for (const TimedFrame& f : frames) artwork.frames[std::size_t(f.index)].duration = undo ? f.before : f.after;
    frame.write(std::move(artwork));
    frame.announce(aspect::frames);
}

void recordDurations(EditorSession& session, std::string name, std::vector<TimedFrame> frames)
{
    // Both closures hold the same immutable list, so undo and redo can't drift apart.
    auto kept = std::make_shared<const std::vector<TimedFrame>>(std::move(frames));
    CommandFrame(session).record(
        {std::move(name), "timer"}, [kept](EditorSession& s) { applyDurations(s, *kept, true); },
        [kept](EditorSession& s) { applyDurations(s, *kept, false); });
}

} // namespace

bool setFrameDuration(EditorSession& session, const std::vector<int>& frameIndices, std::int64_t duration)
{
    CommandFrame frame(session);
    Artwork artwork = frame.artwork();
    std::vector<TimedFrame> frames;
    std::vector<int> seen;
    for (const int index : frameIndices) {
        if (index < 0 || std::size_t(index) >= artwork.frames.size()) continue;
        // A repeated index would undo to the duration it was just given.
        if (std::find(seen.begin(), seen.end(), index) != seen.end()) continue;
        seen.push_back(index);
        const Frame& f = artwork.frames[std::size_t(index)];
        frames.push_back({index, f.id, f.duration, duration});
    }
    if (frames.empty()) return false;
    // One differing frame is enough to go on, and then the whole list is recorded: 100 and 200 set
    // to 100 gives a step named for 2 frames.
    if (std::all_of(frames.begin(), frames.end(), [&](const TimedFrame& f) { return f.before == duration; }))
        return false;
    for (const TimedFrame& f : frames) artwork.frames[std::size_t(f.index)].duration = duration;
    frame.write(std::move(artwork));
    // The count has to be read before the list is moved into the record.
    const std::string name = frames.size() == 1 ? std::string("Set Frame Duration")
                                                : "Set Duration (" + std::to_string(frames.size()) + " frames)";
    recordDurations(session, name, std::move(frames));
    frame.announce(aspect::frames);
    return true;
}

bool commitFrameDurations(EditorSession& session, const std::map<int, std::int64_t>& startDurations)
{
    const Artwork& artwork = CommandFrame(session).artwork();
    std::vector<TimedFrame> changed;
    for (const auto& [index, start] : startDurations) {
        if (index < 0 || std::size_t(index) >= artwork.frames.size()) continue;
        const Frame& f = artwork.frames[std::size_t(index)];
        // The document holds the new value: start 100 and now 250 means undo writes 100 and redo
        // 250.
        if (f.duration != start) changed.push_back({index, f.id, start, f.duration});
    }
    if (changed.empty()) return false;
    std::string name = changed.size() == 1 ? "Adjust Frame Duration" : "Adjust Frame Durations";
    recordDurations(session, std::move(name), std::move(changed));
    return true;
}

std::optional<std::int64_t> parseCustomDuration(std::string_view text)
{
    // from_chars accepts no leading plus, so "+250" is parsed as "250".
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // from_chars takes a leading minus itself; digits must follow the sign.
    const std::string_view digits = !text.empty() && text.front() == '-' ? text.substr(1) : text;
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Overflow and trailing characters, as in "12ms", give none; only a value that fits 64 bits
    // reaches the cap, so 90000 becomes 60000.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < 1) return std::nullopt;
    return std::min(value, maxFrameDuration);
}

} // namespace ferno
