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

RgbaImage decodeStill(std::span<const std::uint8_t> bytes, const WebPBitstreamFeatures& features)
{
    RgbaImage image(features.width, features.height);
    if (!WebPDecodeRGBAInto(
            bytes.data(), bytes.size(), image.pixels.data(), image.pixels.size(), static_cast<int>(image.rowBytes()))) {
        failCorrupt("the image data is truncated or invalid");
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
        if (maxFrames >= 1) result.frames.push_back({decodeStill(bytes, features), defaultFrameDelaySeconds, {}});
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
                                             : decodeStill(bytes, features);
    return applyExifOrientation(std::move(image), webpOrientation(bytes));
}

} // namespace ferno
