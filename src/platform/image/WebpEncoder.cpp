/*
 * Codes straight RGBA pixels as a still WebP through libwebp, and joins such stills into an
 * animation through its mux library. encodeWebp checks the size and the byte count before libwebp
 * sees the pixels, then encodes into a growing memory buffer and copies that out. An animation is
 * built in order: the constructor fixes the canvas, addFrame checks a coded still against it and
 * stores it, and finish writes the loop count and canvas size and assembles the file, once.
 * Refused input and libwebp failures alike are thrown through fail.
 */
#include "platform/image/WebpEncoder.h"

#include "platform/image/ImageCodingError.h"
#include "platform/image/ImageLimits.h"
#include "platform/image/RgbaImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <webp/decode.h>
#include <webp/encode.h>
#include <webp/mux.h>

namespace ferno {

namespace {

[[noreturn]] void fail(const std::string& message)
{
    throw ImageCodingError(ImageCodingError::Kind::invalidInput, message);
}

void checkCanvas(int width, int height)
{
    if (width < 1 || height < 1 || width > maxWebpDimension || height > maxWebpDimension) {
        fail("Cannot write a WebP image of size " + decimalText(width) + "x" + decimalText(height) + " (at most "
            + decimalText(maxWebpDimension) + " pixels a side)");
    }
}

// The import in Picture reads height rows of width * 4 bytes and is told no buffer length, so a
// short span must be stopped here. Bytes beyond the needed count are ignored.
void checkBytes(std::span<const std::uint8_t> pixels, int width, int height)
{
    const auto needed = checkedRgbaByteCount(width, height);
    if (!needed || pixels.size() < *needed)
        fail("Not enough pixel bytes for a " + decimalText(width) + "x" + decimalText(height) + " image");
}

WebPConfig configFor(WebpEncoding encoding)
{
    WebPConfig config;
    // NaN would pass through clamp unchanged, so a quality that is not finite becomes 1.0 first.
    // 0.8 gives libwebp 80, and 1.7 is held to 100.
    const double q = std::isfinite(encoding.quality) ? std::clamp(encoding.quality, 0.0, 1.0) : 1.0;
    if (!WebPConfigInit(&config)) fail("Could not start the WebP encoder");
    config.quality = static_cast<float>(q * 100.0);
    config.lossless = encoding.lossless ? 1 : 0;
    // Keep the colour of transparent pixels; a pixel-art picture is exact.
    config.exact = 1;
    // Alpha is coded losslessly in lossy pictures too: animation frames rely
    // on transparent pixels staying transparent and opaque ones opaque.
    config.alpha_compression = 1;
    config.alpha_quality = 100;
    return config;
}

// A WebPPicture that frees itself.
struct Picture {
    WebPPicture picture;
    // With argb false the import converts to YUV, which already loses colour; lossless coding
    // therefore needs argb true.
    Picture(std::span<const std::uint8_t> pixels, int width, int height, bool argb)
    {
        if (!WebPPictureInit(&picture)) fail("Could not start the WebP encoder");
        picture.width = width;
        picture.height = height;
        picture.use_argb = argb ? 1 : 0;
        if (!WebPPictureImportRGBA(&picture, pixels.data(), width * 4)) {
            // A constructor that throws gets no destructor call, so the picture is freed by hand
            // here.
            WebPPictureFree(&picture);
            fail("Not enough memory for the WebP picture");
        }
    }
    ~Picture() { WebPPictureFree(&picture); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

} // namespace

std::vector<std::uint8_t> encodeWebp(std::span<const std::uint8_t> pixels, int width, int height, WebpEncoding encoding)
{
    checkCanvas(width, height);
    checkBytes(pixels, width, height);
    WebPConfig config = configFor(encoding);
    Picture picture(pixels, width, height, encoding.lossless);
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.picture.writer = WebPMemoryWrite;
    // The encoder hands its output to WebPMemoryWrite, which finds the buffer through this
    // pointer, so writer must live until WebPEncode returns.
    picture.picture.custom_ptr = &writer;
    const bool ok = WebPEncode(&config, &picture.picture) != 0;
    std::vector<std::uint8_t> result;
    if (ok) result.assign(writer.mem, writer.mem + writer.size);
    // The writer has no destructor: its memory is released after the copy and before fail can
    // throw.
    WebPMemoryWriterClear(&writer);
    if (!ok)
        fail("Could not write the WebP image (error " + decimalText(picture.picture.error_code) + ")");
    return result;
}

struct WebpAnimationMux::State {
    WebPMux* mux = nullptr;
    int width = 0;
    int height = 0;
    int loopCount = 0;
    int frames = 0;
    bool finished = false;
};

WebpAnimationMux::WebpAnimationMux(int width, int height, int loopCount)
    : state_(std::make_unique<State>())
{
    checkCanvas(width, height);
    state_->width = width;
    state_->height = height;
    // The file stores the count in 16 bits. 70000 becomes 65535, and -1 becomes 0, which repeats
    // forever.
    state_->loopCount = std::clamp(loopCount, 0, 65535);
    state_->mux = WebPMuxNew();
    if (!state_->mux) fail("Could not start the WebP encoder");
}

WebpAnimationMux::~WebpAnimationMux()
{
    if (state_ && state_->mux) WebPMuxDelete(state_->mux);
}

void WebpAnimationMux::addFrame(std::span<const std::uint8_t> coded, const WebpFrameInfo& info)
{
    State& s = *state_;
    if (s.finished) fail("The WebP animation is already finished");
    WebPData data {coded.data(), coded.size()};
    int width = 0, height = 0;
    if (!WebPGetInfo(coded.data(), coded.size(), &width, &height)) fail("A WebP animation frame is not a WebP image");
    // The format stores offsets halved, hence the even rule. Subtracting from the canvas avoids
    // the overflow that x + width could give: on a canvas 100 wide, a frame 60 wide fits at x 40
    // and is refused at 42.
    if (info.x < 0 || info.y < 0 || info.x % 2 != 0 || info.y % 2 != 0 || width > s.width - info.x
        || height > s.height - info.y)
        fail("A WebP animation frame lies outside the canvas or at an odd offset");
    WebPMuxFrameInfo frame;
    std::memset(&frame, 0, sizeof frame);
    frame.bitstream = data;
    frame.x_offset = info.x;
    frame.y_offset = info.y;
    // A duration of 0 is raised to 1 ms; decodeWebpAnimation would read 0 back as 0.1 s.
    frame.duration = std::clamp(info.durationMs, 1, maxWebpFrameDurationMs);
    frame.id = WEBP_CHUNK_ANMF;
    frame.dispose_method = info.clearAfter ? WEBP_MUX_DISPOSE_BACKGROUND : WEBP_MUX_DISPOSE_NONE;
    frame.blend_method = info.blendOver ? WEBP_MUX_BLEND : WEBP_MUX_NO_BLEND;
    // The last argument makes the mux copy the bytes, so the caller may drop coded after this
    // call.
    const WebPMuxError error = WebPMuxPushFrame(s.mux, &frame, 1);
    if (error != WEBP_MUX_OK) fail("Could not add a frame to the WebP animation (error " + decimalText(int(error)) + ")");
    ++s.frames;
}

std::vector<std::uint8_t> WebpAnimationMux::finish()
{
    State& s = *state_;
    if (s.finished || s.frames == 0) fail("The WebP animation has no frames");
    // Set before the assembly, so an animation whose assembly failed takes no more frames and
    // cannot be finished again.
    s.finished = true;
    // The background is transparent, as viewers clear to it.
    const WebPMuxAnimParams params {0x00000000, s.loopCount};
    // Without a canvas size of its own, the mux would work one out from the frames' rectangles.
    if (WebPMuxSetAnimationParams(s.mux, &params) != WEBP_MUX_OK || WebPMuxSetCanvasSize(s.mux, s.width, s.height) != WEBP_MUX_OK)
        fail("Could not finish the WebP animation");
    WebPData data;
    WebPDataInit(&data);
    const WebPMuxError error = WebPMuxAssemble(s.mux, &data);
    if (error != WEBP_MUX_OK) {
        WebPDataClear(&data);
        fail("Could not finish the WebP animation (error " + decimalText(int(error)) + ")");
    }
    std::vector<std::uint8_t> result(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    return result;
}

} // namespace ferno
