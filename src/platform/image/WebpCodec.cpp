#include "platform/image/WebpCodec.h"

#include "platform/image/ExifOrientation.h"
#include "platform/image/FrameDelay.h"
#include "platform/image/ImageCodingError.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace ferno {

namespace {

[[noreturn]] void failCorrupt(const std::string& what)
{
    throw ImageCodingError(ImageCodingError::Kind::corrupt, "The WebP image is damaged: " + what);
}

WebPBitstreamFeatures readFeatures(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits)
{
    WebPBitstreamFeatures features {};
    const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
    if (status == VP8_STATUS_NOT_ENOUGH_DATA) failCorrupt("the data ends early");
    if (status != VP8_STATUS_OK) failCorrupt("the header is invalid");
    // For an animation these are the canvas's sizes.
    checkImageSize(features.width, features.height, limits);
    return features;
}

int webpOrientation(std::span<const std::uint8_t> bytes)
{
    const WebPData data {bytes.data(), bytes.size()};
    const std::unique_ptr<WebPDemuxer, decltype(&WebPDemuxDelete)> demux(WebPDemux(&data), WebPDemuxDelete);
    if (!demux || !(WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG)) return 1;
    WebPChunkIterator chunk;
    if (!WebPDemuxGetChunk(demux.get(), "EXIF", 1, &chunk)) return 1;
    const int orientation = exifOrientation(std::span<const std::uint8_t>(chunk.chunk.bytes, chunk.chunk.size));
    WebPDemuxReleaseChunkIterator(&chunk);
    return orientation;
}

// About this many pixels are decoded between two looks at the cancel.
constexpr std::uint64_t pixelsAPiece = std::uint64_t(1) << 18;

// A still picture through libwebp's incremental decoder, fed the file in
// pieces of about pixelsAPiece pixels (guessed from the bytes the rows
// decoded so far took), so a cancel is heard while a large picture decodes.
RgbaImage decodeStill(
    std::span<const std::uint8_t> bytes, const WebPBitstreamFeatures& features, const ImageDecodeLimits& limits)
{
    // The incremental decoder waits for bytes the file lacks rather than
    // failing: a file shorter than its RIFF header says is refused here, as
    // a decoder of the whole file refuses it.
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        const std::uint64_t riffSize = std::uint64_t(bytes[4]) | std::uint64_t(bytes[5]) << 8
            | std::uint64_t(bytes[6]) << 16 | std::uint64_t(bytes[7]) << 24;
        if (riffSize + 8 > bytes.size()) failCorrupt("the data ends early");
    }
    RgbaImage image(features.width, features.height);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) failCorrupt("the decoder cannot start");
    config.output.colorspace = MODE_RGBA; // straight alpha
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.pixels.data();
    config.output.u.RGBA.stride = static_cast<int>(image.rowBytes());
    config.output.u.RGBA.size = image.pixels.size();
    const std::unique_ptr<WebPIDecoder, decltype(&WebPIDelete)> decoder(WebPIDecode(nullptr, 0, &config), WebPIDelete);
    if (!decoder) failCorrupt("the decoder cannot start");
    const std::uint64_t rowsAPiece = std::max<std::uint64_t>(1, pixelsAPiece / std::uint64_t(features.width));
    constexpr std::size_t smallestPiece = 64;
    std::size_t piece
        = std::max<std::size_t>(smallestPiece, std::size_t(bytes.size() * rowsAPiece / std::uint64_t(features.height)));
    std::size_t given = 0;
    while (true) {
        throwIfCancelled(limits);
        given = std::min(bytes.size(), given + piece);
        const VP8StatusCode status = WebPIUpdate(decoder.get(), bytes.data(), given);
        if (status == VP8_STATUS_OK) break;
        if (status != VP8_STATUS_SUSPENDED || given == bytes.size())
            failCorrupt("the image data is truncated or invalid");
        int rows = 0;
        if (WebPIDecGetRGB(decoder.get(), &rows, nullptr, nullptr, nullptr) && rows > 0)
            piece = std::max<std::size_t>(smallestPiece, std::size_t(given * rowsAPiece / std::uint64_t(rows)));
    }
    return image;
}

} // namespace

AnimatedImage decodeWebpAnimation(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits, int maxFrames)
{
    const WebPBitstreamFeatures features = readFeatures(bytes, limits);
    AnimatedImage result;
    result.width = features.width;
    result.height = features.height;
    if (!features.has_animation) {
        if (maxFrames >= 1)
            result.frames.push_back({decodeStill(bytes, features, limits), defaultFrameDelaySeconds, {}});
        return result;
    }

    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) failCorrupt("the decoder cannot start");
    options.color_mode = MODE_RGBA; // straight alpha
    options.use_threads = 0;
    const WebPData data {bytes.data(), bytes.size()};
    const std::unique_ptr<WebPAnimDecoder, decltype(&WebPAnimDecoderDelete)> decoder(
        WebPAnimDecoderNew(&data, &options), WebPAnimDecoderDelete);
    if (!decoder) failCorrupt("the animation is invalid");
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) failCorrupt("the animation is invalid");
    if (static_cast<int>(info.canvas_width) != features.width
        || static_cast<int>(info.canvas_height) != features.height) {
        failCorrupt("the canvas size is inconsistent");
    }
    if (info.frame_count > static_cast<std::uint32_t>(limits.maxFrames)) {
        throw ImageCodingError(ImageCodingError::Kind::tooLarge,
            "The WebP animation has more than " + decimalText(limits.maxFrames) + " frames");
    }
    // The frame count is known, so the whole budget is checked once, before any
    // frame is decoded: the frames kept, plus the decoder's own two screens (the
    // one it draws into and the one it keeps for disposal).
    const std::size_t frameBytes = static_cast<std::size_t>(features.width) * features.height * 4;
    const std::uint64_t framesKept = std::min<std::uint64_t>(info.frame_count, static_cast<std::uint64_t>(std::max(maxFrames, 0)));
    if (frameBytes * (framesKept + 2) > limits.maxTotalBytes) {
        throw ImageCodingError(ImageCodingError::Kind::tooLarge,
            "The WebP animation is too large to open (" + decimalText(info.frame_count) + " frames of "
                + decimalText(features.width) + "x" + decimalText(features.height) + ")");
    }
    int previousTimestamp = 0;
    while (static_cast<int>(result.frames.size()) < maxFrames && WebPAnimDecoderHasMoreFrames(decoder.get())) {
        throwIfCancelled(limits);
        std::uint8_t* pixels = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(decoder.get(), &pixels, &timestamp) || !pixels) {
            failCorrupt("a frame is truncated or invalid");
        }
        AnimatedFrame frame;
        frame.image
            = RgbaImage(features.width, features.height, std::vector<std::uint8_t>(pixels, pixels + frameBytes));
        const int duration = timestamp - previousTimestamp;
        previousTimestamp = timestamp;
        frame.delaySeconds = frameDelaySeconds(duration / 1000.0, std::nullopt);
        result.frames.push_back(std::move(frame));
    }
    if (result.frames.empty() && maxFrames >= 1) failCorrupt("the animation holds no frame");
    return result;
}

bool isAnimatedWebp(std::span<const std::uint8_t> bytes)
{
    WebPBitstreamFeatures features {};
    return WebPGetFeatures(bytes.data(), bytes.size(), &features) == VP8_STATUS_OK && features.has_animation;
}

RgbaImage decodeWebp(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits)
{
    const WebPBitstreamFeatures features = readFeatures(bytes, limits);
    RgbaImage image = features.has_animation ? std::move(decodeWebpAnimation(bytes, limits, 1).frames.at(0).image)
                                             : decodeStill(bytes, features, limits);
    return applyExifOrientation(std::move(image), webpOrientation(bytes));
}

} // namespace ferno
