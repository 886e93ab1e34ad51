/*
 * Finds a label, frame or layer by text and shows the hit in the session. findInTimeline() only
 * reads the artwork and returns the first match in list order; performTimelineSearch() acts on
 * that result, moving the active frame or layer first and then posting the notification that
 * points at it. The slider functions at the end stand apart from the search.
 */
#include "timeline/TimelineSearch.h"

#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ferno {

namespace {

// Changes ASCII letters only and leaves other bytes alone, so UTF-8 text stays intact but accented
// letters match only in the same case.
std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Only the name is lowered here; the query must arrive in lower case.
bool contains(std::string_view name, const std::string& query)
{
    return lowered(name).find(query) != std::string::npos;
}

} // namespace

std::optional<std::int64_t> parseTimelineFrameNumber(std::string_view text)
{
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        // The sign is taken off because std::from_chars rejects a plus; only a minus is put back.
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    for (const char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    // Parsed with its sign so the most negative value still fits.
    const std::string whole = (negative ? "-" : "") + std::string(digits);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), value);
    if (error != std::errc() || end != whole.data() + whole.size()) return std::nullopt;
    return value;
}

std::optional<TimelineSearchHit> findInTimeline(const Artwork& artwork, TimelineSearchMode mode, std::string_view text)
{
    const std::string query = lowered(trimmed(text));
    if (query.empty()) return std::nullopt;
    using Kind = TimelineSearchHit::Kind;
    switch (mode) {
    case TimelineSearchMode::label:
        for (const Cycle& cycle : artwork.cycles)
            if (contains(cycle.name, query)) {
                // A band may reach past an edited frame list.
                if (artwork.frames.empty()) return std::nullopt;
                // A band that starts at frame 12 of a document with 10 frames gives index 9.
                const int first = int(std::clamp<std::int64_t>(
                    cycle.frameRange.lower, 0, std::int64_t(artwork.frames.size()) - 1));
                return TimelineSearchHit {Kind::frame, first};
            }
        return std::nullopt;
    case TimelineSearchMode::frame: {
        const auto n = parseTimelineFrameNumber(query);
        // Numbers count from 1, so "5" gives index 4. A number outside the frames falls through to
        // the names: "12" in a document of 10 frames can still find one called "shot 12".
        if (n && *n >= 1 && *n <= std::int64_t(artwork.frames.size())) return TimelineSearchHit {Kind::frame, int(*n - 1)};
        for (std::size_t i = 0; i < artwork.frames.size(); ++i)
            if (contains(artwork.frames[i].name.value_or(std::string()), query))
                return TimelineSearchHit {Kind::frame, int(i)};
        return std::nullopt;
    }
    case TimelineSearchMode::layer:
        for (std::size_t i = 0; i < artwork.layers.size(); ++i)
            if (contains(artwork.layers[i].name, query)) return TimelineSearchHit {Kind::layer, int(i)};
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<TimelineSearchHit> performTimelineSearch(
    EditorSession& session, TimelineSearchMode mode, std::string_view query)
{
    CommandFrame frame(session);
    const auto hit = findInTimeline(frame.artwork(), mode, query);
    // Leaves before anything is written or posted.
    if (!hit) return hit;
    NotificationCenter& center = session.notifications();
    const auto post = [&](std::string_view name, int index) {
        center.post(std::string(name), nullptr,
            {{std::string(infoKey::object), index}, {std::string(infoKey::documentStateID), session.id()}});
    };
    if (hit->kind == TimelineSearchHit::Kind::frame) {
        // A hit on the frame already active skips the write but still flashes.
        if (frame.artwork().activeFrameIndex != hit->index) {
            // Showing another frame is no edit: the document stays clean.
            Artwork art = frame.artwork();
            art.activeFrameIndex = hit->index;
            frame.writeWorkingState(std::move(art));
            frame.announce(aspect::activeFrame);
        }
        post(timelineFlashStepNotification, hit->index);
    } else {
        session.toolManager().activeLayerIndex.set(hit->index);
        post(timelineScrollToLayerNotification, hit->index);
    }
    frame.announce(aspect::timeline);
    return hit;
}

double thumbnailSliderFraction(double size)
{
    return (size - 16) / 48;
}

// Moves in steps of 2: fraction 0.3 is 7.2 steps, rounded to 7, which gives 30. Fractions outside
// 0...1 end at 16 or 64.
double thumbnailSizeForFraction(double fraction)
{
    return std::clamp(2 * std::round(fraction * 48 * 0.5) + 16, 16.0, 64.0);
}

} // namespace ferno
