#pragma once

// The drags of the audio lanes and the options popover's state: each drag
// writes the document live while it runs and records one step when it ends
// (none when it came back to where it began). Main thread only.

#include "base/Uuid.h"
#include "model/AudioTrack.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ferno {

class EditorSession;

class AudioTrackGestures {
public:
    explicit AudioTrackGestures(EditorSession& session) : session_(session) {}

    // Move: dx points since the drag began, cw the column width, fps the
    // timeline's frame rate.
    void dragTrack(std::size_t index, const AudioTrack& track, double dx, double cw, double fps);
    void endTrackDrag();
    // Trims: dx points since the drag began over a clip clipWidth wide.
    void dragTrimStart(std::size_t index, const AudioTrack& track, double clipWidth, double dx);
    void endTrimStart();
    void dragTrimEnd(std::size_t index, const AudioTrack& track, double clipWidth, double dx);
    void endTrimEnd();
    // Reorder: dy points since the press, in the coordinates the lane had
    // then; the lane follows the pointer row by row.
    void reorder(const Uuid& trackID, double dy);
    void endReorder();

    // The one open options popover, and the track it edits.
    const std::optional<Uuid>& optionsTrackID() const { return optionsTrackID_; }
    void openOptions(const Uuid& trackID) { optionsTrackID_ = trackID; }
    void closeOptions() { optionsTrackID_.reset(); }

    bool isDragging() const { return move_ || trim_ || reorder_; }

private:
    struct Move {
        Uuid trackID;
        std::int64_t origFrame = 0;
    };
    struct Trim {
        Uuid trackID;
        double trimStart = 0;
        double trimEnd = 0;
    };
    struct Reorder {
        Uuid trackID;
        std::size_t origIndex = 0;
        std::vector<Uuid> before;
    };

    EditorSession& session_;
    std::optional<Move> move_;
    std::optional<Trim> trim_;
    std::optional<Reorder> reorder_;
    std::optional<Uuid> optionsTrackID_;
};

} // namespace ferno
