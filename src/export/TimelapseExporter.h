#pragma once

// Writing a timelapse recording out: an animated GIF, a folder of numbered
// PNG pictures or a movie. Every picture goes through the timelapse
// renderer with the same settings; each export reports progress after
// every picture and stops at the next picture once cancelled. Safe to run
// on a worker thread over a snapshot of the recording.

#include "export/ExportFrames.h"
#include "export/TimelapseRender.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class TimelapseFrameSource;

enum class TimelapseFormat { gif, video, pngSequence };
enum class TimelapseVideoCodec { h264, hevc, proRes422 };

struct TimelapseExportSettings {
    double frameRate = 12.0; // frames a second
    double holdSeconds = 2.0; // the last picture once more, this long; 0 = none
    int scale = 4;
    TimelapseBackground background = TimelapseBackground::transparent;
    TimelapseOverlay overlay {false, TimelapseOverlayPosition::below, TimelapseOverlayMode::perFrame,
        TimelapseOverlayTheme::dark, true};
    TimelapseVideoCodec codec = TimelapseVideoCodec::h264;
};

// The number of pictures an export writes: one a frame, and the held last
// picture for GIF and video when the hold is above 0.
int timelapsePictureCount(std::size_t frames, TimelapseFormat format, double holdSeconds);
// A GIF picture's display time: 1 / rate, at least 0.02 s; 10 s for rates
// below 0.1.
double timelapseGifDelaySeconds(double frameRate);
// The name of picture index in a PNG sequence, "timelapse_0000.png" on.
std::string timelapseSequenceName(std::size_t index);

// The GIF's bytes; none without frames or when cancelled. Throws
// ExportError when a picture cannot be read back (a damaged spill file) or
// is too large for the format.
std::optional<std::vector<std::uint8_t>> exportTimelapseGif(
    const TimelapseFrameSource& source, const TimelapseExportSettings& settings, const ExportControl& control = {});

// Writes timelapse_NNNN.png into the folder, each file whole, replacing a
// file of that name. False when cancelled (files written so far stay);
// true when every frame was handled, also with no frames. Throws
// ExportError for a picture that cannot be read back and FileWriteError for
// a failed write.
bool exportTimelapsePngSequence(const TimelapseFrameSource& source, const std::filesystem::path& folder,
    const TimelapseExportSettings& settings, const ExportControl& control = {});

// The movie's size for a picture: each side rounded up to even.
int timelapseVideoSide(int side);
// Average bits a second of an H.264 or HEVC movie: 24 a pixel a second, at
// least 2,000,000.
std::int64_t timelapseVideoBitRate(int width, int height);
// A picture's length in 1/600 s at a frame rate above 0 (one second for
// a rate that is not), at least one unit.
std::int64_t timelapseFrameDuration(double frameRate);
// The container a codec is written in: "mov" for ProRes 422, else "mp4".
const char* timelapseVideoContainer(TimelapseVideoCodec codec);

// Writes the movie whole: into a temporary file beside the destination,
// renamed over it only once complete, so an existing file survives failure
// and cancel. Pictures are laid on opaque black (also for a transparent
// background) or white and stretched to the even size of the first one.
// False without frames or when cancelled; throws ExportError for a frame
// rate that is not above 0, an encoder failure or a picture that cannot be read back,
// and FileWriteError when the file cannot be put in place.
bool exportTimelapseVideo(const TimelapseFrameSource& source, const std::filesystem::path& destination,
    const TimelapseExportSettings& settings, const ExportControl& control = {});

// How many bytes an export of the recording would write, measured by
// encoding as the export does, as the Export dialog measures its own
// (estimateExportedBytes): the whole recording while it fits the pixel
// budget, else a sample grown to the whole (a movie's later pictures
// rising in cost as its rate control spends more).
// None when nothing could be encoded (no frames, a picture that cannot be
// read, an encoder failure).
std::optional<std::uint64_t> measureTimelapseBytes(
    const TimelapseFrameSource& source, TimelapseFormat format, const TimelapseExportSettings& settings);

} // namespace ferno
