#include "platform/image/GifEncoder.h"

#include "platform/image/ImageCodingError.h"
#include "platform/image/ImageLimits.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <gif_lib.h>

namespace ferno {

namespace {

[[noreturn]] void fail(const std::string& message)
{
    throw ImageCodingError(ImageCodingError::Kind::invalidInput, message);
}

int writeToMemory(GifFileType* gif, const GifByteType* bytes, int count)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

std::string errorText(int code)
{
    const char* text = GifErrorString(code);
    return text ? text : "error " + decimalText(code);
}

} // namespace

struct GifAnimationWriter::State {
    std::vector<std::uint8_t> output;
    GifFileType* gif = nullptr;
    int width = 0;
    int height = 0;
    int frames = 0;
    bool finished = false;

    void check(int result, const char* what)
    {
        if (result == GIF_ERROR) fail(std::string("Could not write the GIF ") + what + ": " + errorText(gif->Error));
    }
};

GifAnimationWriter::GifAnimationWriter(int width, int height, std::optional<int> loopCount)
    : state_(std::make_unique<State>())
{
    if (width < 1 || height < 1 || width > maxGifDimension || height > maxGifDimension) {
        fail("Cannot write a GIF image of size " + decimalText(width) + "x" + decimalText(height) + " (at most "
            + decimalText(maxGifDimension) + " pixels a side)");
    }
    State& s = *state_;
    s.width = width;
    s.height = height;
    int error = 0;
    s.gif = EGifOpen(&s.output, writeToMemory, &error);
    if (!s.gif) fail("Could not start the GIF encoder: " + errorText(error));
    EGifSetGifVersion(s.gif, true);
    s.check(EGifPutScreenDesc(s.gif, width, height, 8, 0, nullptr), "header");
    if (loopCount) {
        const int count = std::clamp(*loopCount, 0, 65535);
        const GifByteType loop[3] = {1, GifByteType(count & 0xff), GifByteType(count >> 8)};
        s.check(EGifPutExtensionLeader(s.gif, APPLICATION_EXT_FUNC_CODE), "loop block");
        s.check(EGifPutExtensionBlock(s.gif, 11, "NETSCAPE2.0"), "loop block");
        s.check(EGifPutExtensionBlock(s.gif, 3, loop), "loop block");
        s.check(EGifPutExtensionTrailer(s.gif), "loop block");
    }
}

GifAnimationWriter::~GifAnimationWriter()
{
    if (state_ && state_->gif) EGifCloseFile(state_->gif, nullptr);
}

void GifAnimationWriter::addFrame(std::span<const std::uint8_t> indices, std::span<const GifColor> palette,
    std::optional<int> transparentIndex, int delayCentiseconds)
{
    State& s = *state_;
    if (s.finished) fail("The GIF animation is already finished");
    const std::size_t count = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height);
    if (indices.size() < count) fail("Not enough palette indices for a GIF frame");
    if (palette.empty() || palette.size() > 256) fail("A GIF frame needs 1 to 256 colours");
    if (transparentIndex && (*transparentIndex < 0 || std::size_t(*transparentIndex) >= palette.size()))
        fail("The transparent index of a GIF frame lies outside its colours");
    if (std::any_of(indices.begin(), indices.begin() + std::ptrdiff_t(count),
            [&](std::uint8_t i) { return i >= palette.size(); }))
        fail("A GIF frame uses a colour index outside its colours");

    // Colour tables come in powers of two, at least 2 entries.
    int tableSize = 2;
    while (std::size_t(tableSize) < palette.size()) tableSize *= 2;
    std::vector<GifColorType> colours(std::size_t(tableSize), GifColorType {0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i) colours[i] = {palette[i][0], palette[i][1], palette[i][2]};
    ColorMapObject* map = GifMakeMapObject(tableSize, colours.data());
    if (!map) fail("Not enough memory for a GIF colour table");

    GraphicsControlBlock control;
    control.DisposalMode = DISPOSE_BACKGROUND;
    control.UserInputFlag = false;
    control.DelayTime = std::clamp(delayCentiseconds, 0, 65535);
    control.TransparentColor = transparentIndex ? *transparentIndex : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    int result = EGifPutExtension(s.gif, GRAPHICS_EXT_FUNC_CODE, 4, extension);
    if (result != GIF_ERROR) result = EGifPutImageDesc(s.gif, 0, 0, s.width, s.height, false, map);
    GifFreeMapObject(map);
    s.check(result, "frame");
    std::vector<GifPixelType> line(static_cast<std::size_t>(s.width));
    for (int y = 0; y < s.height; ++y) {
        std::memcpy(line.data(), indices.data() + std::size_t(y) * std::size_t(s.width), line.size());
        s.check(EGifPutLine(s.gif, line.data(), s.width), "frame");
    }
    ++s.frames;
}

std::vector<std::uint8_t> GifAnimationWriter::finish()
{
    State& s = *state_;
    if (s.finished || s.frames == 0) fail("The GIF animation has no frames");
    s.finished = true;
    int error = 0;
    GifFileType* gif = s.gif;
    s.gif = nullptr;
    if (EGifCloseFile(gif, &error) == GIF_ERROR) fail("Could not finish the GIF image: " + errorText(error));
    return std::move(s.output);
}

} // namespace ferno
