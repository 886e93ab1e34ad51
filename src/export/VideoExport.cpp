/*
 * Turns an artwork into a movie file by way of encodeMP4; the other functions here do its
 * arithmetic and pixel work. Every frame's display time is worked out before encoding starts,
 * because the expected frame rate and the sound both depend on the whole list. One loop then takes
 * each picture through flattening, copying into an even-sized buffer and the writer, with the
 * sound following up to the same moment. The bytes go to a temporary file that replaces the
 * destination by a rename at the very end.
 */
#include "export/VideoExport.h"

#include "base/AtomicFile.h"
#include "base/Uuid.h"
#include "export/AudioMux.h"
#include "export/ExportError.h"
#include "platform/media/VideoEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

namespace ferno {

namespace {

// The encoder's largest side.
constexpr std::int64_t maxMovieSide = 8192;
constexpr std::int64_t maxDisplayTimeMs = 2147483647;

// Removes the temporary movie unless it was put in place.
struct TemporaryMovie {
    std::filesystem::path path;
    bool kept = false;
    ~TemporaryMovie()
    {
        if (kept) return;
        // The error_code form reports a failure instead of throwing, since an exception leaving a
        // destructor would end the program. A file that was never created is no error either.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

std::string lowerExtension(const std::filesystem::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

} // namespace

VideoFrameSize videoFrameSize(int canvasWidth, int canvasHeight, int scale)
{
    const int factor = effectiveExportScale(scale);
    VideoFrameSize size;
    // Callers check the sides against the export limits first; this keeps
    // the arithmetic in range whatever they pass.
    const auto side = [factor](int v) { return int(std::clamp<std::int64_t>(std::int64_t(v) * factor, 0, 1 << 30)); };
    size.width = side(canvasWidth);
    size.height = side(canvasHeight);
    // Adds one to an odd side: 99 is encoded as 100, while 100 stays. The clamp's upper end is
    // even and far below the int limit, so this cannot overflow.
    size.encodedWidth = size.width + (size.width & 1);
    size.encodedHeight = size.height + (size.height & 1);
    return size;
}

std::int64_t videoBitRate(int encodedWidth, int encodedHeight, double quality)
{
    if (!(quality >= 0)) quality = quality < 0 ? 0 : 1; // NaN: full quality
    quality = std::min(quality, 1.0);
    // Multiplied as doubles, so large sides cannot overflow an int. 1920 x 1080 at quality 0.5
    // gives 10,368,000.
    const double bits = double(encodedWidth) * double(encodedHeight) * 10.0 * quality;
    return std::max<std::int64_t>(std::int64_t(bits), 1000);
}

std::int64_t videoDisplayTimeMs(std::int64_t durationMs, double speedMultiplier, int holdMs, bool isLast)
{
    // Zero, negative, infinite and NaN speeds all fall back to 1, so the division below is always
    // defined.
    const double speed = speedMultiplier > 0 && std::isfinite(speedMultiplier) ? speedMultiplier : 1.0;
    const double d = double(durationMs) / speed;
    // The cap is tested before rounding, so an enormous quotient never reaches llround. 25 ms at
    // speed 2 is 12.5 and becomes 13.
    std::int64_t ms = d >= double(maxDisplayTimeMs) ? maxDisplayTimeMs : std::int64_t(std::llround(std::max(d, 0.0)));
    ms = std::max<std::int64_t>(ms, 1);
    // Added after the cap, so a held last frame can last longer than maxDisplayTimeMs.
    if (isLast && holdMs > 0) ms += holdMs;
    return ms;
}

void composeOverBackground(std::span<std::uint8_t> rgba, const std::vector<std::uint8_t>& backgroundColor)
{
    int base[3] = {0, 0, 0};
    if (backgroundColor.size() >= 4 && backgroundColor[3] > 0) {
        // A half-transparent background is itself laid over black first.
        for (int k = 0; k < 3; ++k) base[k] = (backgroundColor[std::size_t(k)] * backgroundColor[3] + 127) / 255;
    }
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const int a = rgba[i + 3];
        if (a == 255) continue;
        // Adding 127 rounds to the nearest value: 200 at alpha 128 over 50 is (25600 + 6350 + 127)
        // / 255 = 125. At alpha 0 only the base remains.
        for (std::size_t k = 0; k < 3; ++k)
            rgba[i + k] = std::uint8_t((rgba[i + k] * a + base[k] * (255 - a) + 127) / 255);
        rgba[i + 3] = 255;
    }
}

bool encodeMP4(const Artwork& artwork, const VideoExportOptions& options, const std::filesystem::path& destination,
    const ExportControl& control)
{
    if (artwork.frames.empty() || artwork.width < 1 || artwork.height < 1) return false;
    const ExportFrames frames(artwork, options.scale, maxMovieSide, "a movie");
    const VideoFrameSize size = videoFrameSize(artwork.width, artwork.height, options.scale);
    checkExportSize(size.encodedWidth, size.encodedHeight, maxMovieSide, "a movie");
    std::error_code ec;
    if (std::filesystem::exists(destination, ec) && !std::filesystem::is_regular_file(destination, ec))
        throw FileWriteError("“" + destination.filename().string() + "” is not a file that can be replaced.");
    if (control.cancelled()) return false;

    const int count = frames.count();
    std::vector<std::int64_t> times(std::size_t(count), 0);
    std::int64_t total = 0;
    for (int i = 0; i < count; ++i) {
        times[std::size_t(i)] = videoDisplayTimeMs(
            frames.durationMs(i), options.speedMultiplier, options.lastFrameHoldMs, i == count - 1);
        // The ceiling keeps the sum and the frame rate arithmetic below within 64 bits. Each time
        // is at least 1, so one frame is enough to make the total a valid divisor.
        total = std::min<std::int64_t>(total + times[std::size_t(i)], std::int64_t {1} << 50);
    }

    VideoEncoderSettings video;
    video.codec = VideoCodecKind::h264;
    video.width = size.encodedWidth;
    video.height = size.encodedHeight;
    video.bitRate = videoBitRate(size.encodedWidth, size.encodedHeight, options.quality);
    video.timeScale = 1000;
    video.keyFrameInterval = 0;
    // The average rate, rounded: 10 frames of 40 ms give (10000 + 200) / 400 = 25. One frame
    // lasting 5 s gives 0, which is raised to 1.
    video.expectedFrameRate = int(std::clamp<std::int64_t>((1000 * std::int64_t(count) + total / 2) / total, 1, 120));
    video.container = lowerExtension(destination) == ".mov" ? "mov" : "mp4";

    AudioMux audio;
    if (options.includeAudio) audio = AudioMux::prepare(artwork, times);
    // Must be settled before the writer is constructed, as the writer takes these settings then.
    video.withAudio = audio.hasSound();

    // Lives outside the try block, so the writer is destroyed before the file is renamed or
    // removed. Sharing the destination's folder keeps the rename within one file system, and the
    // random part keeps two exports from using the same name.
    TemporaryMovie temporary {destination.parent_path()
        / ("." + destination.filename().string() + "." + Uuid::random().toString().substr(0, 8) + ".part")};
    try {
        VideoFileWriter writer(temporary.path, video);
        const std::size_t rowBytes = std::size_t(size.width) * 4;
        const std::size_t encodedRowBytes = std::size_t(size.encodedWidth) * 4;
        // Zero-filled once and reused for every frame; the rows are copied singly because encoded
        // rows can be one pixel longer than the frame's.
        std::vector<std::uint8_t> picture(encodedRowBytes * std::size_t(size.encodedHeight));
        std::int64_t t = 0;
        for (int i = 0; i < count; ++i) {
            if (control.cancelled()) return false;
            std::vector<std::uint8_t> px = frames.frame(i);
            composeOverBackground(px, artwork.backgroundColor);
            // The even size's extra column and row stay black.
            for (int y = 0; y < size.height; ++y)
                std::memcpy(
                    picture.data() + std::size_t(y) * encodedRowBytes, px.data() + std::size_t(y) * rowBytes, rowBytes);
            writer.addFrame(picture, t, times[std::size_t(i)]);
            t += times[std::size_t(i)];
            // t has already moved to the end of this frame, so the sound is written up to there
            // before the next picture.
            audio.copyUntil(writer, t);
            control.report(double(i + 1) / double(count));
        }
        if (control.cancelled()) return false;
        writer.finish();
    } catch (const VideoEncodeError& e) {
        throw ExportError(std::string("The movie could not be written: ") + e.what());
    }
    // Last chance to cancel: finishing may take a while, and the rename after this replaces the
    // old file.
    if (control.cancelled()) return false;
    std::filesystem::rename(temporary.path, destination, ec);
    if (ec) throw FileWriteError("Could not put the movie in place: " + ec.message());
    // Set only once the rename has succeeded; on every earlier way out the destructor deletes the
    // partial movie.
    temporary.kept = true;
    if (!audio.notice().empty()) control.tell(audio.notice());
    return true;
}

} // namespace ferno
