/*
 * Turns the pictures of a timelapse recording into a GIF in memory, a folder of PNG files or a
 * movie, and measures beforehand how many bytes such an export takes. The three exporters render
 * pictures one at a time through the same helper, ask the control for a cancel before each and
 * report progress after it. For the GIF and the movie the first picture fixes the size, later ones
 * are stretched to it, and a positive hold adds the last picture once more. The measurement runs
 * the same rendering and encoding on the whole recording or on a sample that poses as a recording.
 */
#include "export/TimelapseExporter.h"

#include "base/AtomicFile.h"
#include "base/Uuid.h"
#include "export/AnimationExport.h"
#include "export/ExportError.h"
#include "export/GifAnimationEncoder.h"
#include "export/MeasuredFile.h"
#include "export/SampledEstimate.h"
#include "export/TimelapseRecorder.h"
#include "platform/image/GifEncoder.h"
#include "platform/image/ImageCodingError.h"
#include "platform/image/PngCodec.h"
#include "platform/media/VideoEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ferno {

int timelapsePictureCount(std::size_t frames, TimelapseFormat format, double holdSeconds)
{
    // A PNG sequence has no timing, so a hold adds nothing to it: 12 frames with a 2 s hold make
    // 13 pictures as a GIF and 12 as a sequence.
    const bool held = format != TimelapseFormat::pngSequence && holdSeconds > 0 && frames > 0;
    // The cap at 2^30 keeps the conversion to int, and the one added after it, from overflowing.
    return int(std::min<std::size_t>(frames, 1u << 30)) + (held ? 1 : 0);
}

double timelapseGifDelaySeconds(double frameRate)
{
    // Written as a negation so that NaN also lands here, along with zero, negative and very slow
    // rates; the division below then never sees them.
    if (!(frameRate >= 0.1)) return 10.0;
    return std::max(1.0 / frameRate, minimumGifDelaySeconds);
}

std::string timelapseSequenceName(std::size_t index)
{
    // Room for the longest index: 10 characters of prefix, up to 20 digits, 4 of suffix and the
    // terminator make 35. Padding to four digits keeps the files in picture order when sorted by
    // name, up to index 9999.
    char name[40];
    std::snprintf(name, sizeof name, "timelapse_%04zu.png", index);
    return name;
}

namespace {

// A picture of the recording, or the reason it cannot be exported.
TimelapsePicture renderOrThrow(const TimelapseFrameSource& source, int index, const TimelapseExportSettings& s)
{
    // An empty result carries no reason, so the message is chosen from the record: a spilled
    // picture is reported as unreadable, one still in memory as too large. Messages count pictures
    // from 1, the index from 0.
    auto picture = renderTimelapseFrame(source, index, s.scale, s.background, s.overlay);
    if (picture) return std::move(*picture);
    if (source.frames()[std::size_t(index)].isSpilled())
        throw ExportError("Picture " + std::to_string(index + 1)
            + " of the timelapse cannot be read back: its temporary recording file is damaged or missing.");
    throw ExportError("Picture " + std::to_string(index + 1) + " of the timelapse is too large to export.");
}

// Nearest-neighbour stretch, for pictures captured at another canvas size.
std::vector<std::uint8_t> stretched(const TimelapsePicture& p, int width, int height)
{
    if (p.width == width && p.height == height) return p.pixels;
    std::vector<std::uint8_t> out(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        // Rounding down keeps the source row below p.height, since y stays below height. Two rows
        // stretched to three are read as 0, 0, 1. The 64-bit product keeps large sides from
        // overflowing.
        const int sy = int(std::int64_t(y) * p.height / height);
        for (int x = 0; x < width; ++x) {
            const int sx = int(std::int64_t(x) * p.width / width);
            const std::uint8_t* s = p.pixels.data() + (std::size_t(sy) * std::size_t(p.width) + std::size_t(sx)) * 4;
            std::copy(s, s + 4, out.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4);
        }
    }
    return out;
}

} // namespace

std::optional<std::vector<std::uint8_t>> exportTimelapseGif(
    const TimelapseFrameSource& source, const TimelapseExportSettings& settings, const ExportControl& control)
{
    const int frames = int(source.frames().size());
    // Without this return the encoder would never be created, and finish() below relies on it
    // being there.
    if (frames == 0) return std::nullopt;
    const int total = timelapsePictureCount(std::size_t(frames), TimelapseFormat::gif, settings.holdSeconds);
    const int delay = gifDelayCentiseconds(timelapseGifDelaySeconds(settings.frameRate));
    std::optional<GifAnimationEncoder> writer;
    int width = 0, height = 0, done = 0;
    // The encoder is created on the first picture because the canvas size is known only after
    // rendering. The size check comes first, so an oversized GIF fails before any encoding.
    const auto add = [&](const TimelapsePicture& picture, int centiseconds) {
        if (!writer) {
            width = picture.width;
            height = picture.height;
            checkExportSize(width, height, maxGifDimension, "GIF");
            writer.emplace(width, height, 0);
        }
        const std::vector<std::uint8_t> rgba = stretched(picture, width, height);
        writer->addFrame(rgba, centiseconds);
    };
    try {
        for (int i = 0; i < frames; ++i) {
            // A cancel gives the same empty result as a recording without frames; failures are
            // thrown instead.
            if (control.cancelled()) return std::nullopt;
            add(renderOrThrow(source, i, settings), delay);
            control.report(double(++done) / total);
        }
        if (settings.holdSeconds > 0) {
            if (control.cancelled()) return std::nullopt;
            // The hold is an extra picture with its own delay, so the last image stays up for its
            // normal delay plus the hold.
            add(renderOrThrow(source, frames - 1, settings), gifDelayCentiseconds(settings.holdSeconds));
            control.report(double(++done) / total);
        }
        return writer->finish();
    } catch (const ImageCodingError& e) {
        // Only encoder errors are reworded here; an ExportError from rendering or from the size
        // check passes through with its own message.
        throw ExportError(std::string("The timelapse GIF could not be encoded: ") + e.what());
    }
}

bool exportTimelapsePngSequence(const TimelapseFrameSource& source, const std::filesystem::path& folder,
    const TimelapseExportSettings& settings, const ExportControl& control)
{
    const int frames = int(source.frames().size());
    std::error_code error;
    // An empty recording creates no folder and still counts as a success.
    if (frames > 0) std::filesystem::create_directories(folder, error);
    for (int i = 0; i < frames; ++i) {
        // Files written before a cancel stay in the folder.
        if (control.cancelled()) return false;
        const TimelapsePicture picture = renderOrThrow(source, i, settings);
        std::vector<std::uint8_t> png;
        try {
            png = encodePng(picture.pixels, picture.width, picture.height);
        } catch (const ImageCodingError& e) {
            throw ExportError(std::string("A timelapse picture could not be encoded: ") + e.what());
        }
        writeFileAtomically(folder / timelapseSequenceName(std::size_t(i)), png);
        control.report(double(i + 1) / frames);
    }
    return true;
}

int timelapseVideoSide(int side)
{
    // Video codecs that store colour at half resolution need even sides. A side of 101 becomes
    // 102, and the stretch fills the gap by repeating the first row or column.
    return side + (side & 1);
}

std::int64_t timelapseVideoBitRate(int width, int height)
{
    // 24 bits a second for each pixel, with a floor for small pictures: 512 x 512 gives 6,291,456,
    // while 256 x 256 would give 1,572,864 and is raised to 2,000,000.
    return std::max<std::int64_t>(std::int64_t(width) * height * 24, 2'000'000);
}

std::int64_t timelapseFrameDuration(double frameRate)
{
    // Zero, negative and NaN rates fall back to one second a picture.
    if (!(frameRate > 0)) return videoTimeScale;
    // Slow rates give long pictures; the 1/600 s scale holds them whole.
    const double units = std::min(double(videoTimeScale) / frameRate, double(std::int64_t {1} << 40));
    // At 12 frames a second a picture lasts 600 / 12 = 50 units; at 7 it is 85.7, rounded to 86.
    // The cap above keeps tiny rates within what llround can return, and the floor of 1 keeps
    // rates above 1200 from giving a picture no duration.
    return std::max<std::int64_t>(std::llround(units), 1);
}

const char* timelapseVideoContainer(TimelapseVideoCodec codec)
{
    return codec == TimelapseVideoCodec::proRes422 ? "mov" : "mp4";
}

namespace {

// The picture laid on an opaque colour and stretched to the movie's size.
std::vector<std::uint8_t> moviePicture(
    const TimelapsePicture& picture, TimelapseBackground background, int width, int height)
{
    std::vector<std::uint8_t> px = stretched(picture, width, height);
    // Anything but white is laid on black, transparent included, as the finished picture is fully
    // opaque.
    const int base = background == TimelapseBackground::white ? 255 : 0;
    for (std::size_t i = 0; i < px.size(); i += 4) {
        const int a = px[i + 3];
        // Straight-alpha blending, where 127 makes the division round to the nearest value. A
        // channel of 200 at alpha 128 becomes 227 on white and 100 on black.
        for (std::size_t k = 0; k < 3; ++k) px[i + k] = std::uint8_t((px[i + k] * a + base * (255 - a) + 127) / 255);
        px[i + 3] = 255;
    }
    return px;
}

// Removes the temporary movie unless it was put in place.
struct TemporaryFile {
    // Covers each way out of the movie export, by return or by exception, so a cancelled or failed
    // run leaves no partial file. Removal errors are ignored because a destructor must not throw.
    std::filesystem::path path;
    bool kept = false;
    ~TemporaryFile()
    {
        if (kept) return;
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

} // namespace

bool exportTimelapseVideo(const TimelapseFrameSource& source, const std::filesystem::path& destination,
    const TimelapseExportSettings& settings, const ExportControl& control)
{
    const int frames = int(source.frames().size());
    if (frames == 0) return false;
    // Also rejects NaN and infinity. The GIF export needs no such test, as its delay function has
    // a fallback.
    if (!(settings.frameRate > 0) || !std::isfinite(settings.frameRate))
        throw ExportError("The movie's frame rate must be above 0 frames a second.");
    const int total = timelapsePictureCount(std::size_t(frames), TimelapseFormat::video, settings.holdSeconds);
    if (control.cancelled()) return false;
    // Rendered ahead of the loop because the writer needs the size up front; the loop reuses it
    // for index 0 instead of rendering it twice.
    const TimelapsePicture first = renderOrThrow(source, 0, settings);
    const int width = timelapseVideoSide(first.width), height = timelapseVideoSide(first.height);
    checkExportSize(width, height, 8192, "movie");

    VideoEncoderSettings video;
    video.codec = settings.codec == TimelapseVideoCodec::h264 ? VideoCodecKind::h264
        : settings.codec == TimelapseVideoCodec::hevc         ? VideoCodecKind::hevc
                                                              : VideoCodecKind::proRes422;
    video.width = width;
    video.height = height;
    video.bitRate = timelapseVideoBitRate(width, height);
    // Only a hint to the encoder; a rate below 1 is still one a second.
    video.expectedFrameRate = int(std::clamp<long>(std::lround(settings.frameRate), 1, 1000));
    const std::int64_t duration = timelapseFrameDuration(settings.frameRate);

    // Placed beside the destination so the final rename stays on one volume; the random part keeps
    // two exports to the same name apart. It is declared before the writer, which is therefore
    // destroyed first, before any removal.
    TemporaryFile temporary {destination.parent_path()
        / ("." + destination.filename().string() + "." + Uuid::random().toString().substr(0, 8) + ".part")};
    try {
        VideoFileWriter writer(temporary.path, video);
        // Start time of the next picture, in the same units as the durations. Twelve pictures at
        // 12 a second end at 600, and a 2 s hold adds 1200, for a movie of 3 s.
        std::int64_t t = 0;
        int done = 0;
        for (int i = 0; i < frames; ++i) {
            if (control.cancelled()) return false;
            const TimelapsePicture picture = i == 0 ? first : renderOrThrow(source, i, settings);
            writer.addFrame(moviePicture(picture, settings.background, width, height), t, duration);
            t += duration;
            control.report(double(++done) / total);
        }
        if (settings.holdSeconds > 0) {
            if (control.cancelled()) return false;
            const TimelapsePicture last = renderOrThrow(source, frames - 1, settings);
            const std::int64_t hold = std::max<std::int64_t>(std::llround(settings.holdSeconds * videoTimeScale), 1);
            writer.addFrame(moviePicture(last, settings.background, width, height), t, hold);
            control.report(double(++done) / total);
        }
        // The last chance to cancel: from here the movie is finished and moved into place.
        if (control.cancelled()) return false;
        writer.finish();
    } catch (const VideoEncodeError& e) {
        throw ExportError(std::string("The movie could not be written: ") + e.what());
    }
    std::error_code error;
    // An existing file at the destination is replaced only now, once the new movie is complete. If
    // the rename fails, the temporary file is still removed on the way out.
    std::filesystem::rename(temporary.path, destination, error);
    if (error) throw FileWriteError("Could not put the movie in place: " + error.message());
    temporary.kept = true;
    return true;
}

namespace {

// Some pictures of a recording, in order, read through the recording itself.
class SomePictures final : public TimelapseFrameSource {
public:
    SomePictures(const TimelapseFrameSource& source, std::vector<std::size_t> indices)
        : source_(source)
        , indices_(std::move(indices))
    {
        const auto& all = source.frames();
        // Dropping indices past the end first keeps indices_ and frames_ the same length, so a
        // position means the same picture in both.
        std::erase_if(indices_, [&](std::size_t i) { return i >= all.size(); });
        // Only the records: the pictures are read through the source.
        for (const std::size_t i : indices_) {
            const TimelapseFrame& from = all[i];
            // The pixels stay empty to avoid copying the recording. The spill fields are kept so
            // that a failed read is still reported as one.
            frames_.push_back({from.historyIndex, from.width, from.height, {}, from.actionName, from.iconName,
                from.spillOffset, from.spillLength});
        }
    }
    const std::vector<TimelapseFrame>& frames() const override { return frames_; }
    std::vector<std::uint8_t> framePixels(int index) const override
    {
        // Translates a position in the sample to one in the recording: with indices 0, 5, 9,
        // position 1 reads picture 5. A position outside the sample gives no pixels.
        return index >= 0 && std::size_t(index) < indices_.size()
            ? source_.framePixels(int(indices_[std::size_t(index)]))
            : std::vector<std::uint8_t> {};
    }

private:
    // Held by reference, so the recording must outlive this object.
    const TimelapseFrameSource& source_;
    std::vector<std::size_t> indices_;
    std::vector<TimelapseFrame> frames_;
};

std::optional<std::uint64_t> encodedBytes(
    const TimelapseFrameSource& source, TimelapseFormat format, const TimelapseExportSettings& settings)
{
    switch (format) {
    case TimelapseFormat::gif: {
        const auto gif = exportTimelapseGif(source, settings);
        return gif ? std::optional<std::uint64_t>(gif->size()) : std::nullopt;
    }
    case TimelapseFormat::pngSequence: {
        std::uint64_t total = 0;
        // Encoded in memory and summed one picture at a time, so measuring a sequence writes no
        // files.
        for (int i = 0; i < int(source.frames().size()); ++i) {
            const TimelapsePicture picture = renderOrThrow(source, i, settings);
            total += encodePng(picture.pixels, picture.width, picture.height).size();
        }
        return total;
    }
    case TimelapseFormat::video: {
        // The movie writer works on a path, so the movie is measured through a real file with the
        // container's extension.
        return bytesWrittenThrough(timelapseVideoContainer(settings.codec),
            [&](const std::filesystem::path& file) { return exportTimelapseVideo(source, file, settings); });
    }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::uint64_t> measureTimelapseBytes(
    const TimelapseFrameSource& source, TimelapseFormat format, const TimelapseExportSettings& settings)
{
    const auto& frames = source.frames();
    if (frames.empty()) return std::nullopt;
    EstimatedExport estimated;
    // Sides are raised to at least 1 so that an empty first frame does not give a pixel count of
    // zero.
    estimated.framePixels = std::int64_t(std::max(frames.front().width, 1)) * std::max(frames.front().height, 1);
    estimated.frames = std::int64_t(frames.size());
    estimated.scale = std::max(settings.scale, 1);
    // Each picture of a sequence is its own file, as a drawing grows; a GIF
    // or a movie codes each against the one before.
    estimated.separateFiles = format == TimelapseFormat::pngSequence;
    if (format == TimelapseFormat::video) {
        estimated.sampleFrames = 2 * exportEstimateSampleFrames;
        estimated.risingCost = true;
    }
    try {
        return estimateExportedBytes(
            estimated, [&](const std::vector<std::int64_t>& positions, std::int64_t scale) -> std::optional<double> {
                // The estimator chooses the positions and the scale of each trial; all other
                // options stay as the user set them, hold included, so a sampled GIF or movie also
                // carries the extra last picture.
                TimelapseExportSettings at = settings;
                at.scale = int(scale);
                std::vector<std::size_t> indices(positions.begin(), positions.end());
                // When every picture is asked for, the recording is used directly. Otherwise the
                // temporary sample lives until the encoding call returns, which is as long as it
                // is needed.
                const auto bytes = std::int64_t(indices.size()) == estimated.frames
                    ? encodedBytes(source, format, at)
                    : encodedBytes(SomePictures(source, std::move(indices)), format, at);
                return bytes ? std::optional<double>(double(*bytes)) : std::nullopt;
            });
    } catch (const std::exception&) {
        // A failed trial gives no estimate instead of an error, leaving the caller to fall back on
        // a rougher figure; the export itself reports the cause when it is run.
        return std::nullopt;
    }
}

} // namespace ferno
