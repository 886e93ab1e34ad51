#pragma once

// The animation as an H.264 movie in an MPEG-4 file: every frame from the
// compositor, enlarged by a whole factor, laid over the background and
// shown for its own time in milliseconds, with the sound of one audio
// track when asked.

#include "export/ExportFrames.h"
#include "model/Artwork.h"

#include <cstdint>
#include <filesystem>

namespace ferno {

struct VideoExportOptions {
    int scale = 1; // below 2 means 1
    int lastFrameHoldMs = 0; // added to the last frame when above 0, not divided by the speed
    bool includeAudio = true;
    double speedMultiplier = 1.0; // durations are divided by it; not above 0 counts as 1
    double quality = 1.0; // scales the bit rate; held within 0 and 1
};

// The movie's sides: the canvas times the scale, each made even.
struct VideoFrameSize {
    int width = 0; // of the enlarged frame
    int height = 0;
    int encodedWidth = 0; // one more when odd
    int encodedHeight = 0;
};
VideoFrameSize videoFrameSize(int canvasWidth, int canvasHeight, int scale);

// Bits a second: encoded width x height x 10 x quality, truncated; at least
// 1,000, the least the encoder takes.
std::int64_t videoBitRate(int encodedWidth, int encodedHeight, double quality);

// A frame's time on screen in milliseconds: duration / speed rounded half
// away from zero, at least 1 (at most 2^31 - 1); the last frame then gets
// the hold when it is above 0.
std::int64_t videoDisplayTimeMs(std::int64_t durationMs, double speedMultiplier, int holdMs, bool isLast);

// Straight-alpha pixels laid over the background colour, or over black when
// that colour is transparent, so hidden colour never shows in the movie.
void composeOverBackground(std::span<std::uint8_t> rgba, const std::vector<std::uint8_t>& backgroundColor);

// Writes the movie to `destination` whole (a temporary file beside it, then
// a rename); a ".mov" destination gets a QuickTime file, any other MPEG-4.
// False when there is nothing to write (no frames, no pixels) or the user
// cancelled: the old file is then untouched and no partial file is left.
// Throws ExportError for sizes beyond the encoder and encoder failures,
// FileWriteError when the file cannot be put in place. A sound file refused
// for what it declares reaches control.notice.
bool encodeMP4(const Artwork& artwork, const VideoExportOptions& options, const std::filesystem::path& destination,
    const ExportControl& control = {});

} // namespace ferno
