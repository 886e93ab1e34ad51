#pragma once

// Frame durations set from the timeline: one duration for a list of frames,
// and the record of a drag that retimed frames live. Each is one undo step
// whose undo and redo find the frames by position and check their ids.

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace ferno {

class EditorSession;

inline constexpr std::int64_t defaultFrameDuration = 100;
inline constexpr std::int64_t maxFrameDuration = 60000;

// Sets the duration (milliseconds) on the listed frames that exist;
// nothing when every one of them already lasts that long. "Set Frame
// Duration" for one frame, else "Set Duration (N frames)".
bool setFrameDuration(EditorSession& session, const std::vector<int>& frameIndices, std::int64_t duration);

// Records a retiming the document already shows: `startDurations` holds
// each frame's duration from before the drag. Nothing is written.
// "Adjust Frame Duration" for one changed frame, else "Adjust Frame Durations".
bool commitFrameDurations(EditorSession& session, const std::map<int, std::int64_t>& startDurations);

// The typed text of the custom duration field as milliseconds: a whole
// decimal number (optional sign, digits only) of at least 1, capped at
// 60000; none for anything else.
std::optional<std::int64_t> parseCustomDuration(std::string_view text);

} // namespace ferno
