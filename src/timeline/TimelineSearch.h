#pragma once

// The find box of the timeline settings: a label, a frame (by number or
// name) or a layer (by name), matched case-blind as a substring of the
// trimmed query. Also the mapping of the layer thumbnail slider.

#include "model/Artwork.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ferno {

class EditorSession;

enum class TimelineSearchMode { label, frame, layer };

struct TimelineSearchHit {
    enum class Kind { frame, layer };
    Kind kind = Kind::frame;
    int index = 0;
    friend bool operator==(const TimelineSearchHit&, const TimelineSearchHit&) = default;
};

// Whole ASCII digits with an optional sign, within 64 bits; else none.
std::optional<std::int64_t> parseTimelineFrameNumber(std::string_view text);

// What the query finds: a label's first frame, a frame (a number 1...count
// picks that frame, anything else searches the names) or a layer. None for
// a blank query or no match.
std::optional<TimelineSearchHit> findInTimeline(const Artwork& artwork, TimelineSearchMode mode, std::string_view query);

// Runs the search on the session's document: a frame hit becomes the
// active frame (working state: the document stays clean) and flashes; a
// layer hit becomes the tool manager's active layer and asks the timeline
// to bring its row into view. Only a hit is announced ("timeline"): a
// search that finds nothing leaves no trace.
std::optional<TimelineSearchHit> performTimelineSearch(
    EditorSession& session, TimelineSearchMode mode, std::string_view query);

// The thumbnail slider: f = (size - 16) / 48; a fraction gives the even
// size 2 * round(f * 24) + 16 (halves away from zero).
double thumbnailSliderFraction(double size);
double thumbnailSizeForFraction(double fraction);

} // namespace ferno
