#include "platform/image/WebpEncoder.h"

#include "platform/image/ImageCodingError.h"
#include "platform/image/ImageLimits.h"
#include "platform/image/RgbaImage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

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

void checkBytes(std::span<const std::uint8_t> pixels, int width, int height)
{
    const auto needed = checkedRgbaByteCount(width, height);
    if (!needed || pixels.size() < *needed)
        fail("Not enough pixel bytes for a " + decimalText(width) + "x" + decimalText(height) + " image");
}

WebPConfig configFor(WebpEncoding encoding)
{
    WebPConfig config;
    const double q = std::isfinite(encoding.quality) ? std::clamp(encoding.quality, 0.0, 1.0) : 1.0;
    if (!WebPConfigInit(&config)) fail("Could not start the WebP encoder");
    config.quality = static_cast<float>(q * 100.0);
    config.lossless = encoding.lossless ? 1 : 0;
    // Keep the colour of transparent pixels; a pixel-art picture is exact.
    config.exact = 1;
    return config;
}

// A WebPPicture that frees itself.
struct Picture {
    WebPPicture picture;
    Picture(std::span<const std::uint8_t> pixels, int width, int height, bool argb)
    {
        if (!WebPPictureInit(&picture)) fail("Could not start the WebP encoder");
        picture.width = width;
        picture.height = height;
        picture.use_argb = argb ? 1 : 0;
        if (!WebPPictureImportRGBA(&picture, pixels.data(), width * 4)) {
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
    picture.picture.custom_ptr = &writer;
    const bool ok = WebPEncode(&config, &picture.picture) != 0;
    std::vector<std::uint8_t> result;
    if (ok) result.assign(writer.mem, writer.mem + writer.size);
    WebPMemoryWriterClear(&writer);
    if (!ok)
        fail("Could not write the WebP image (error " + decimalText(picture.picture.error_code) + ")");
    return result;
}

struct WebpAnimationWriter::State {
    WebPAnimEncoder* encoder = nullptr;
    WebPConfig config;
    int width = 0;
    int height = 0;
    bool lossless = false;
    long long timestamp = 0;
    int frames = 0;
    bool finished = false;
};

WebpAnimationWriter::WebpAnimationWriter(int width, int height, int loopCount, WebpEncoding encoding)
    : state_(std::make_unique<State>())
{
    checkCanvas(width, height);
    state_->config = configFor(encoding);
    state_->width = width;
    state_->height = height;
    state_->lossless = encoding.lossless;
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) fail("Could not start the WebP encoder");
    options.anim_params.loop_count = std::clamp(loopCount, 0, 65535);
    options.anim_params.bgcolor = 0x00000000;
    // Every frame uses the one compression asked for, lossy or lossless.
    options.allow_mixed = 0;
    state_->encoder = WebPAnimEncoderNew(width, height, &options);
    if (!state_->encoder) fail("Could not start the WebP encoder");
}

WebpAnimationWriter::~WebpAnimationWriter()
{
    if (state_ && state_->encoder) WebPAnimEncoderDelete(state_->encoder);
}

void WebpAnimationWriter::addFrame(std::span<const std::uint8_t> pixels, int durationMs)
{
    State& s = *state_;
    if (s.finished) fail("The WebP animation is already finished");
    checkBytes(pixels, s.width, s.height);
    Picture picture(pixels, s.width, s.height, true);
    if (!WebPAnimEncoderAdd(s.encoder, &picture.picture, static_cast<int>(s.timestamp), &s.config))
        fail(std::string("Could not add a frame to the WebP animation: ") + WebPAnimEncoderGetError(s.encoder));
    s.timestamp += std::max(durationMs, 1);
    if (s.timestamp > INT_MAX) fail("The WebP animation is too long");
    ++s.frames;
}

std::vector<std::uint8_t> WebpAnimationWriter::finish()
{
    State& s = *state_;
    if (s.finished || s.frames == 0) fail("The WebP animation has no frames");
    s.finished = true;
    if (!WebPAnimEncoderAdd(s.encoder, nullptr, static_cast<int>(s.timestamp), nullptr))
        fail(std::string("Could not finish the WebP animation: ") + WebPAnimEncoderGetError(s.encoder));
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(s.encoder, &data))
        fail(std::string("Could not finish the WebP animation: ") + WebPAnimEncoderGetError(s.encoder));
    std::vector<std::uint8_t> result(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    return result;
}

} // namespace ferno
