#include "platform/image/WebpCodec.h"

#include "platform/image/ExifOrientation.h"
#include "platform/image/FrameDelay.h"
#include "platform/image/ImageCodingError.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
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

// A picture through libwebp's incremental decoder, written into `out`
// (width x height, straight RGBA, `stride` bytes a row), fed the bytes in
// pieces of about pixelsAPiece pixels (guessed from the bytes the rows
// decoded so far took), so a cancel is heard while a large picture decodes.
// The bytes are a whole file or one frame's chunks.
void decodeInPieces(std::span<const std::uint8_t> bytes, int width, int height, std::uint8_t* out, std::size_t stride,
    std::size_t outSize, const ImageDecodeLimits& limits)
{
    // The incremental decoder waits for bytes the file lacks rather than
    // failing: a file shorter than its RIFF header says is refused here, as
    // a decoder of the whole file refuses it.
    if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0) {
        const std::uint64_t riffSize = std::uint64_t(bytes[4]) | std::uint64_t(bytes[5]) << 8
            | std::uint64_t(bytes[6]) << 16 | std::uint64_t(bytes[7]) << 24;
        if (riffSize + 8 > bytes.size()) failCorrupt("the data ends early");
    }
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) failCorrupt("the decoder cannot start");
    config.output.colorspace = MODE_RGBA; // straight alpha
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out;
    config.output.u.RGBA.stride = static_cast<int>(stride);
    config.output.u.RGBA.size = outSize;
    const std::unique_ptr<WebPIDecoder, decltype(&WebPIDelete)> decoder(WebPIDecode(nullptr, 0, &config), WebPIDelete);
    if (!decoder) failCorrupt("the decoder cannot start");
    const std::uint64_t rowsAPiece = std::max<std::uint64_t>(1, pixelsAPiece / std::uint64_t(width));
    constexpr std::size_t smallestPiece = 64;
    std::size_t piece
        = std::max<std::size_t>(smallestPiece, std::size_t(bytes.size() * rowsAPiece / std::uint64_t(height)));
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
    // A frame's picture must fill the rectangle its header gives.
    int decodedWidth = 0, decodedHeight = 0;
    if (!WebPIDecGetRGB(decoder.get(), nullptr, &decodedWidth, &decodedHeight, nullptr) || decodedWidth != width
        || decodedHeight != height)
        failCorrupt("a frame's size differs from its header");
}

RgbaImage decodeStill(
    std::span<const std::uint8_t> bytes, const WebPBitstreamFeatures& features, const ImageDecodeLimits& limits)
{
    RgbaImage image(features.width, features.height);
    decodeInPieces(
        bytes, features.width, features.height, image.pixels.data(), image.rowBytes(), image.pixels.size(), limits);
    return image;
}

// One straight-alpha pixel over another, as the animation's blending
// defines it: alpha a = sa + da (1 - sa), colour (sc sa + dc da (1 - sa)) / a,
// in the integer steps libwebp's own animation decoder takes, so pictures
// match it byte for byte.
void blendOver(const std::uint8_t* src, std::uint8_t* dst)
{
    const std::uint32_t sa = src[3];
    if (sa == 0) return;
    const std::uint32_t dstFactor = (std::uint32_t(dst[3]) * (256 - sa)) >> 8;
    const std::uint32_t a = sa + dstFactor;
    const std::uint32_t scale = (std::uint32_t(1) << 24) / a;
    for (int c = 0; c < 3; ++c)
        dst[c] = std::uint8_t(((std::uint32_t(src[c]) * sa + std::uint32_t(dst[c]) * dstFactor) * scale) >> 24);
    dst[3] = std::uint8_t(a);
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

    // Each frame's data goes through the decoder that hears the cancel as
    // it decodes (libwebp's animation decoder decodes a frame whole), then
    // onto the canvas: it starts transparent, a frame replaces or is blended
    // over its rectangle, and one disposed to the background leaves its
    // rectangle transparent for the next.
    const WebPData data {bytes.data(), bytes.size()};
    const std::unique_ptr<WebPDemuxer, decltype(&WebPDemuxDelete)> demux(WebPDemux(&data), WebPDemuxDelete);
    if (!demux) failCorrupt("the animation is invalid");
    if (static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH)) != features.width
        || static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT)) != features.height) {
        failCorrupt("the canvas size is inconsistent");
    }
    const std::uint32_t frameCount = WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT);
    if (frameCount > static_cast<std::uint32_t>(limits.maxFrames)) {
        throw ImageCodingError(ImageCodingError::Kind::tooLarge,
            "The WebP animation has more than " + decimalText(limits.maxFrames) + " frames");
    }
    // The frame count is known, so the whole budget is checked once, before any
    // frame is decoded: the frames kept, plus the two screens decoding takes
    // (the canvas and the frame being decoded).
    const std::size_t frameBytes = static_cast<std::size_t>(features.width) * features.height * 4;
    const std::uint64_t framesKept
        = std::min<std::uint64_t>(frameCount, static_cast<std::uint64_t>(std::max(maxFrames, 0)));
    if (frameBytes * (framesKept + 2) > limits.maxTotalBytes) {
        throw ImageCodingError(ImageCodingError::Kind::tooLarge,
            "The WebP animation is too large to open (" + decimalText(frameCount) + " frames of "
                + decimalText(features.width) + "x" + decimalText(features.height) + ")");
    }
    RgbaImage canvas(features.width, features.height);
    std::vector<std::uint8_t> piece;
    WebPIterator iter;
    if (frameCount > 0 && maxFrames >= 1 && !WebPDemuxGetFrame(demux.get(), 1, &iter))
        failCorrupt("a frame is truncated or invalid");
    struct Release {
        WebPIterator* iter;
        bool held;
        ~Release()
        {
            if (held) WebPDemuxReleaseIterator(iter);
        }
    } release {&iter, frameCount > 0 && maxFrames >= 1};
    // The frame before: its rectangle, whether it was disposed to the
    // background, whether it started from a cleared canvas.
    struct Previous {
        int x = 0, y = 0, width = 0, height = 0;
        bool disposed = false;
        bool key = false;
    };
    std::optional<Previous> previous;
    const auto wholeCanvas = [&](int w, int h) { return w == features.width && h == features.height; };
    while (release.held && static_cast<int>(result.frames.size()) < maxFrames) {
        throwIfCancelled(limits);
        const int fx = iter.x_offset, fy = iter.y_offset, fw = iter.width, fh = iter.height;
        if (fw < 1 || fh < 1 || fx < 0 || fy < 0 || fx > features.width - fw || fy > features.height - fh)
            failCorrupt("a frame lies outside the canvas");
        if (previous && previous->disposed)
            for (int y = previous->y; y < previous->y + previous->height; ++y)
                std::memset(canvas.pixel(previous->x, y), 0, std::size_t(previous->width) * 4);
        const bool blends = iter.blend_method == WEBP_MUX_BLEND;
        // A frame that owes nothing to the ones before starts from a clear
        // canvas and is not blended.
        const bool key = !previous || ((!iter.has_alpha || !blends) && wholeCanvas(fw, fh))
            || (previous->disposed && (wholeCanvas(previous->width, previous->height) || previous->key));
        if (key) std::fill(canvas.pixels.begin(), canvas.pixels.end(), std::uint8_t(0));
        const std::span<const std::uint8_t> frameData(iter.fragment.bytes, iter.fragment.size);
        if (key || !blends) {
            // Straight into its rectangle of the canvas.
            const std::size_t stride = canvas.rowBytes();
            decodeInPieces(frameData, fw, fh, canvas.pixel(fx, fy), stride,
                stride * std::size_t(fh - 1) + std::size_t(fw) * 4, limits);
        } else {
            piece.assign(std::size_t(fw) * std::size_t(fh) * 4, 0);
            decodeInPieces(frameData, fw, fh, piece.data(), std::size_t(fw) * 4, piece.size(), limits);
            // Pixels the frame before left cleared take the frame's own.
            const auto cleared = [&](int x, int y) {
                return previous->disposed && x >= previous->x && x < previous->x + previous->width && y >= previous->y
                    && y < previous->y + previous->height;
            };
            for (int y = 0; y < fh; ++y)
                for (int x = 0; x < fw; ++x) {
                    const std::uint8_t* src = &piece[(std::size_t(y) * std::size_t(fw) + std::size_t(x)) * 4];
                    std::uint8_t* dst = canvas.pixel(fx + x, fy + y);
                    if (src[3] == 255 || cleared(fx + x, fy + y))
                        std::memcpy(dst, src, 4);
                    else
                        blendOver(src, dst);
                }
        }
        AnimatedFrame frame;
        frame.image = canvas;
        frame.delaySeconds = frameDelaySeconds(iter.duration / 1000.0, std::nullopt);
        result.frames.push_back(std::move(frame));
        previous = Previous {fx, fy, fw, fh, iter.dispose_method == WEBP_MUX_DISPOSE_BACKGROUND, key};
        if (!WebPDemuxNextFrame(&iter)) break;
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
