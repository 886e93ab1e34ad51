#include "export/TimelapseExporter.h"

#include "base/AtomicFile.h"
#include "export/AnimationExport.h"
#include "export/ExportError.h"
#include "export/TimelapseRecorder.h"
#include "platform/image/GifEncoder.h"
#include "platform/image/ImageCodingError.h"
#include "platform/image/PngCodec.h"

#include <algorithm>
#include <cstdio>

namespace ferno {

int timelapsePictureCount(std::size_t frames, TimelapseFormat format, double holdSeconds)
{
    const bool held = format != TimelapseFormat::pngSequence && holdSeconds > 0 && frames > 0;
    return int(std::min<std::size_t>(frames, 1u << 30)) + (held ? 1 : 0);
}

double timelapseGifDelaySeconds(double frameRate)
{
    if (!(frameRate >= 0.1)) return 10.0;
    return std::max(1.0 / frameRate, minimumGifDelaySeconds);
}

std::string timelapseSequenceName(std::size_t index)
{
    char name[40];
    std::snprintf(name, sizeof name, "timelapse_%04zu.png", index);
    return name;
}

namespace {

// A picture of the recording, or the reason it cannot be exported.
TimelapsePicture renderOrThrow(const TimelapseFrameSource& source, int index, const TimelapseExportSettings& s)
{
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
    if (frames == 0) return std::nullopt;
    const int total = timelapsePictureCount(std::size_t(frames), TimelapseFormat::gif, settings.holdSeconds);
    const int delay = gifDelayCentiseconds(timelapseGifDelaySeconds(settings.frameRate));
    std::optional<GifAnimationWriter> writer;
    int width = 0, height = 0, done = 0;
    const auto add = [&](const TimelapsePicture& picture, int centiseconds) {
        if (!writer) {
            width = picture.width;
            height = picture.height;
            checkExportSize(width, height, maxGifDimension, "GIF");
            writer.emplace(width, height, 0);
        }
        const std::vector<std::uint8_t> rgba = stretched(picture, width, height);
        const IndexedFrame indexed = indexFrameForGif(rgba, width, height);
        writer->addFrame(indexed.indices, indexed.palette, indexed.transparentIndex, centiseconds);
    };
    try {
        for (int i = 0; i < frames; ++i) {
            if (control.cancelled()) return std::nullopt;
            add(renderOrThrow(source, i, settings), delay);
            control.report(double(++done) / total);
        }
        if (settings.holdSeconds > 0) {
            if (control.cancelled()) return std::nullopt;
            add(renderOrThrow(source, frames - 1, settings), gifDelayCentiseconds(settings.holdSeconds));
            control.report(double(++done) / total);
        }
        return writer->finish();
    } catch (const ImageCodingError& e) {
        throw ExportError(std::string("The timelapse GIF could not be encoded: ") + e.what());
    }
}

bool exportTimelapsePngSequence(const TimelapseFrameSource& source, const std::filesystem::path& folder,
    const TimelapseExportSettings& settings, const ExportControl& control)
{
    const int frames = int(source.frames().size());
    std::error_code error;
    if (frames > 0) std::filesystem::create_directories(folder, error);
    for (int i = 0; i < frames; ++i) {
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

} // namespace ferno
