#pragma once

// The timelapse recorder of one editor, as the export request sees it: the
// pictures captured after history steps, which the request can make from
// the undo history when recording was off.

#include "model/Artwork.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ferno {

struct TimelapseFrame {
    std::int64_t historyIndex = 0;
    int width = 0;
    int height = 0;
    // RGBA, row by row, straight alpha; empty once the picture is spilled.
    std::vector<std::uint8_t> pixels;
    std::string actionName;
    std::string iconName;
    // Where the picture's PNG lies in the spill file, once spilled.
    std::optional<std::uint64_t> spillOffset;
    std::optional<std::uint32_t> spillLength;

    bool isSpilled() const { return spillOffset.has_value() && spillLength.has_value(); }
};

// The artwork at one position of the history, with the caption of the
// step that led there.
struct TimelapseHistoryPosition {
    std::int64_t historyIndex = 0;
    std::string actionName;
    std::string iconName;
    Artwork artwork;
};

// The picture of the artwork's active frame, composited with its effects,
// as a capture takes it; none for an artwork without frames. Reads nothing
// but the artwork, so any thread may make it.
std::optional<TimelapseFrame> timelapsePicture(
    std::int64_t historyIndex, const Artwork& artwork, std::string actionName, std::string iconName);

class TimelapseExport {
public:
    virtual ~TimelapseExport() = default;
    // Whether any picture has been captured.
    virtual bool hasFrames() const = 0;
    // Drops every picture (and the spill file).
    virtual void reset() = 0;
    // Appends a picture made elsewhere, keeping the memory window.
    virtual void addFrame(TimelapseFrame frame) = 0;
    // How many of the newest pictures of this many bytes each the memory
    // window keeps; the older ones go to the spill file.
    virtual std::size_t picturesInMemory(std::size_t) const { return SIZE_MAX; }
    // Appends a picture that will leave the memory window anyway, with its
    // PNG for the spill file made elsewhere (the slow part, off the main
    // thread): it goes straight to the file. As addFrame where that cannot
    // be done.
    virtual void addSpilledFrame(TimelapseFrame frame, std::vector<std::uint8_t>) { addFrame(std::move(frame)); }
};

} // namespace ferno
