#pragma once

// The timelapse recorder of one editor: while enabled it turns history
// moves into pictures of the active frame, every captureInterval-th move.
// The pictures are the compositor's flattened frames, kept in memory.
// Main thread only.

#include "base/ObservableValue.h"
#include "export/TimelapseExport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ferno {

struct TimelapseFrame {
    std::int64_t historyIndex = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; // RGBA, row by row
    std::string actionName;
    std::string iconName;
};

struct HistoryEntry;

struct TimelapseCaption {
    std::string title;
    std::string iconName;
    bool operator==(const TimelapseCaption&) const = default;
};

// The caption of a history move for the recorder: an undo is "Undo " + the
// last step undone with the undo icon, a redo the last step redone with its
// own icon, "Original" when there is no such step.
TimelapseCaption timelapseCaption(const std::vector<HistoryEntry>& entries, std::int64_t from, std::int64_t to);

class TimelapseRecorder final : public TimelapseExport {
public:
    // Observers are told of every flip.
    ObservableValue<bool, NotifyOn::everyWrite> isEnabled {false};
    // Moves per picture; below 1 counts as 1.
    int captureInterval = 1;

    const std::vector<TimelapseFrame>& frames() const { return frames_; }
    // Captures the artwork's active frame now, enabled or not.
    void captureFrame(std::int64_t historyIndex, const Artwork& artwork, std::string actionName, std::string iconName);
    // One history move: while enabled, counted, and captured every
    // captureInterval-th call.
    void recordAction(std::int64_t historyIndex, const Artwork& artwork, std::string actionName, std::string iconName);
    void clear();

    bool hasFrames() const override { return !frames_.empty(); }
    void rebuildFromHistory(HistoryManager& history, std::function<Artwork()> currentArtwork) override;

private:
    std::vector<TimelapseFrame> frames_;
    std::int64_t actionCount_ = 0;
};

} // namespace ferno
