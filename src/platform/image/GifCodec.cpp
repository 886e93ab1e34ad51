/*
 * Decodes a GIF held in memory into full-screen RGBA frames, using two passes over the same bytes.
 * outlineGif walks the records without decompressing pixels, and decodeGif uses its counts to
 * check the memory budget before it draws the first frame. The second pass composes each frame on
 * the screen left by the one before it, so the disposal, rectangle and saved screen of the
 * previous frame travel from one loop turn to the next. Each pass has its own reader and giflib
 * handle.
 */
#include "platform/image/GifCodec.h"

#include "platform/image/FrameDelay.h"
#include "platform/image/ImageCodingError.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// giflib reports errors by return codes, so no jumps are involved here.

namespace ferno {

namespace {

// A cursor over borrowed bytes. Keep position at or below size, since readFromMemory subtracts the
// two as unsigned values.
struct MemoryReader {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
};

// The read callback given to DGifOpen. At the end of the data it returns fewer bytes than asked
// for, which giflib treats as a read error.
int readFromMemory(GifFileType* gif, GifByteType* out, int length)
{
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    if (length <= 0) return 0;
    const std::size_t n = std::min(static_cast<std::size_t>(length), reader->size - reader->position);
    if (n > 0) std::memcpy(out, reader->data + reader->position, n);
    reader->position += n;
    return static_cast<int>(n);
}

// Closes the giflib handle on each way out, including the exceptions thrown in the middle of
// decoding. It cannot be copied, as two owners would close one handle twice. Declare the
// MemoryReader before it, so that the reader outlives the handle that points to it.
class GifOwner {
public:
    explicit GifOwner(GifFileType* gif)
        : gif_(gif)
    {
    }
    ~GifOwner()
    {
        int error = 0;
        if (gif_) DGifCloseFile(gif_, &error);
    }
    GifOwner(const GifOwner&) = delete;
    GifOwner& operator=(const GifOwner&) = delete;
    GifFileType* get() const { return gif_; }

private:
    GifFileType* gif_;
};

[[noreturn]] void failCorrupt(int errorCode)
{
    const char* text = GifErrorString(errorCode);
    // GifErrorString returns null for a code it does not know, and a std::string must not be built
    // from null.
    throw ImageCodingError(
        ImageCodingError::Kind::corrupt, std::string("The GIF image is damaged: ") + (text ? text : "unknown error"));
}

[[noreturn]] void failCorrupt(const char* text)
{
    throw ImageCodingError(ImageCodingError::Kind::corrupt, std::string("The GIF image is damaged: ") + text);
}

// A rectangle of the screen, already clipped to it.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0; // exclusive
    int bottom = 0;
};

// A frame may lie partly or wholly off the screen. On a screen 100 wide, left 90 and width 20 give
// 90...100, while left 120 gives 100...100, an empty range that the drawing loop skips.
ScreenRect clipToScreen(const GifImageDesc& desc, int screenWidth, int screenHeight)
{
    return {std::min(desc.Left, screenWidth), std::min(desc.Top, screenHeight),
        std::min(desc.Left + desc.Width, screenWidth), std::min(desc.Top + desc.Height, screenHeight)};
}

// Clears to transparent rather than to the background colour of the file.
void clearRect(RgbaImage& canvas, const ScreenRect& r)
{
    for (int y = r.top; y < r.bottom; ++y) {
        std::fill_n(canvas.pixel(r.left, y), static_cast<std::size_t>(r.right - r.left) * 4, std::uint8_t {0});
    }
}

// Row of the frame that the i-th stored line belongs to.
std::vector<int> lineOrder(int height, bool interlaced)
{
    std::vector<int> order(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int i = 0; i < height; ++i) order[i] = i;
        return order;
    }
    // Interlaced lines come in four passes. For height 10 the order is 0, 8, then 4, then 2, 6,
    // then 1, 3, 5, 7, 9, so each row appears exactly once.
    static constexpr int starts[] = {0, 4, 2, 1};
    static constexpr int steps[] = {8, 8, 4, 2};
    int i = 0;
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = starts[pass]; y < height; y += steps[pass]) order[i++] = y;
    }
    return order;
}

// What a first pass over the records learns without decoding any pixels: how
// many frames will be decoded, whether one of them keeps a copy of the screen
// for disposal 3, and how many stored pixels their lines hold.
struct GifOutline {
    int frames = 0;
    bool restoresPrevious = false;
    std::uint64_t storedPixels = 0;
};

// Skips the compressed lines of the current image.
bool skipImageData(GifFileType* gif)
{
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
    while (block) {
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
    }
    return true;
}

// Stops quietly at the first damage: the decoding pass reports it.
GifOutline outlineGif(std::span<const std::uint8_t> bytes, int maxFrames)
{
    GifOutline outline;
    MemoryReader reader {bytes.data(), bytes.size(), 0};
    int openError = 0;
    GifOwner owner(DGifOpen(&reader, readFromMemory, &openError));
    GifFileType* gif = owner.get();
    if (!gif) return outline;
    int disposal = DISPOSAL_UNSPECIFIED;
    while (outline.frames < maxFrames) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR || record == TERMINATE_RECORD_TYPE) break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) break;
            GraphicsControlBlock gcb {};
            // The first byte of a block is its length and the data follows, hence block + 1. A
            // graphics control block needs 4 data bytes.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4
                && DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
                disposal = gcb.DisposalMode;
            }
            bool ok = true;
            while (ok && block) ok = DGifGetExtensionNext(gif, &block) != GIF_ERROR;
            if (!ok) break;
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) == GIF_ERROR) break;
        // Counted before the image data is read, so that a frame with damaged data is still
        // reached by the decoding pass, which then reports the damage.
        ++outline.frames;
        if (disposal == DISPOSE_PREVIOUS) outline.restoresPrevious = true;
        // A control block applies to one image only; without this reset, a later image with no
        // control block would inherit the disposal.
        disposal = DISPOSAL_UNSPECIFIED;
        outline.storedPixels += static_cast<std::uint64_t>(std::max(gif->Image.Width, 0))
            * static_cast<std::uint64_t>(std::max(gif->Image.Height, 0));
        if (!skipImageData(gif)) break;
    }
    return outline;
}

} // namespace

AnimatedImage decodeGif(std::span<const std::uint8_t> bytes, const ImageDecodeLimits& limits, int maxFrames)
{
    MemoryReader reader {bytes.data(), bytes.size(), 0};
    int openError = 0;
    GifOwner owner(DGifOpen(&reader, readFromMemory, &openError));
    GifFileType* gif = owner.get();
    if (!gif) failCorrupt(openError);

    // The whole budget is checked from this first pass before any frame is decoded.
    const GifOutline outline = outlineGif(bytes, std::min(maxFrames, limits.maxFrames + 1));

    AnimatedImage result;
    int screenWidth = gif->SWidth;
    int screenHeight = gif->SHeight;
    std::optional<RgbaImage> beforeLastFrame; // for disposal 3
    int lastDisposal = DISPOSAL_UNSPECIFIED;
    ScreenRect lastRect;
    // The control block of the next image; its defaults mean "none given".
    const GraphicsControlBlock noControl {DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    GraphicsControlBlock control = noControl;
    bool haveControl = false;
    std::vector<GifPixelType> line;

    for (;;) {
        if (static_cast<int>(result.frames.size()) >= maxFrames) break;
        throwIfCancelled(limits);
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            // Files without a trailer, or with junk after it, are common: keep the complete frames.
            if (!result.frames.empty()) break;
            failCorrupt(gif->Error);
        }
        if (record == TERMINATE_RECORD_TYPE) break;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            // Damage inside an extension or an image fails the whole decode, even after complete
            // frames; a record that cannot be started is what ends the loop quietly.
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) failCorrupt(gif->Error);
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock gcb {};
                if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
                    control = gcb;
                    haveControl = true;
                }
            }
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) failCorrupt(gif->Error);
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) failCorrupt("unknown record");
        if (DGifGetImageDesc(gif) == GIF_ERROR) failCorrupt(gif->Error);
        // This is a shallow copy: its ColorMap still belongs to the giflib handle.
        const GifImageDesc desc = gif->Image;

        // Tested before the frame-count break further down, so that too many frames raise an error
        // instead of shortening the animation.
        if (static_cast<int>(result.frames.size()) >= limits.maxFrames) {
            throw ImageCodingError(
                ImageCodingError::Kind::tooLarge, "The GIF has more than " + decimalText(limits.maxFrames) + " frames");
        }
        // A frame may be larger than the screen, so checking the screen alone would not bound the
        // line buffer and row order allocated below.
        if (desc.Width > limits.maxDimension || desc.Height > limits.maxDimension) {
            throw ImageCodingError(ImageCodingError::Kind::tooLarge,
                "A GIF frame is too large (" + decimalText(desc.Width) + "x" + decimalText(desc.Height)
                    + "). Maximum dimension is " + decimalText(limits.maxDimension));
        }
        if (result.frames.empty()) {
            // Without a screen size the extent of the first image serves: left 10 and width 50
            // give a screen 60 wide.
            if (screenWidth <= 0 || screenHeight <= 0) {
                screenWidth = desc.Left + desc.Width;
                screenHeight = desc.Top + desc.Height;
            }
            checkImageSize(screenWidth, screenHeight, limits);
            result.width = screenWidth;
            result.height = screenHeight;
            // Every frame is kept at the full screen size, and disposal 3 keeps one
            // more screen; the stored lines are decoded even where they fall off
            // the screen. Both are bounded before the first frame is decoded.
            const std::uint64_t screenBytes
                = static_cast<std::uint64_t>(screenWidth) * static_cast<std::uint64_t>(screenHeight) * 4;
            const std::uint64_t screens
                = static_cast<std::uint64_t>(std::max(outline.frames, 1)) + (outline.restoresPrevious ? 1 : 0);
            // Ten frames on a 1000x500 screen, one of them with disposal 3, count as 11 screens of
            // 2,000,000 bytes, or 22,000,000 in all. The stored pixels are held to the same
            // figure, because a tiny screen can still come with huge frames.
            if (screenBytes * screens > limits.maxTotalBytes || outline.storedPixels > limits.maxTotalBytes) {
                throw ImageCodingError(ImageCodingError::Kind::tooLarge,
                    "The GIF animation is too large to open (" + decimalText(outline.frames) + " frames of "
                        + decimalText(screenWidth) + "x" + decimalText(screenHeight) + ")");
            }
        }
        // The budget holds only for the frames the first pass counted.
        if (static_cast<int>(result.frames.size()) >= std::max(outline.frames, 1)) break;
        // A frame's own colour table takes precedence over the one shared by the file.
        const ColorMapObject* colors = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!colors || !colors->Colors || colors->ColorCount <= 0) failCorrupt("a frame has no colour table");

        // The screen as the previous frame left it, after its disposal; the frame
        // is drawn straight into what will be stored, so no working screen is kept.
        RgbaImage canvas;
        if (lastDisposal == DISPOSE_PREVIOUS && beforeLastFrame) {
            canvas = std::move(*beforeLastFrame);
        } else if (result.frames.empty()) {
            canvas = RgbaImage(screenWidth, screenHeight);
        } else {
            canvas = result.frames.back().image;
            // Works on the copy, so the previous frame stays as it was shown.
            if (lastDisposal == DISPOSE_BACKGROUND) clearRect(canvas, lastRect);
        }
        // Moving out of an optional leaves it engaged, so it must be reset before the next
        // decision.
        beforeLastFrame.reset();
        const int disposal = control.DisposalMode;
        // Must be taken before drawing starts. If frame B has disposal 3, frame C begins from the
        // screen that B was drawn on, without B.
        if (disposal == DISPOSE_PREVIOUS) beforeLastFrame = canvas;
        const int transparent = control.TransparentColor;

        const ScreenRect rect = clipToScreen(desc, screenWidth, screenHeight);
        if (desc.Width > 0 && desc.Height > 0) {
            line.resize(static_cast<std::size_t>(desc.Width));
            const std::vector<int> order = lineOrder(desc.Height, desc.Interlace);
            for (int i = 0; i < desc.Height; ++i) {
                // Lines outside the screen must be decoded too, since the compressed data is one
                // continuous stream; the row test comes after the read for this reason.
                if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) failCorrupt(gif->Error);
                const int y = desc.Top + order[i];
                if (y >= rect.bottom) continue;
                std::uint8_t* out = canvas.pixel(rect.left, y);
                for (int x = rect.left; x < rect.right; ++x, out += 4) {
                    const int index = line[static_cast<std::size_t>(x - desc.Left)];
                    // Skipped pixels keep what the canvas already shows. The same goes for an
                    // index beyond the colour table, which would otherwise read past its end.
                    if (index == transparent || index >= colors->ColorCount) continue;
                    const GifColorType c = colors->Colors[index];
                    out[0] = c.Red;
                    out[1] = c.Green;
                    out[2] = c.Blue;
                    out[3] = 255;
                }
            }
        } else {
            // An empty frame still carries its image data blocks.
            int codeSize = 0;
            GifByteType* block = nullptr;
            if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) failCorrupt(gif->Error);
            while (block) {
                if (DGifGetCodeNext(gif, &block) == GIF_ERROR) failCorrupt(gif->Error);
            }
        }

        AnimatedFrame frame;
        frame.image = std::move(canvas);
        // The raw field is kept apart from the usable delay: a stored 0 remains 0 here, while
        // delaySeconds becomes 0.1.
        if (haveControl) frame.gifDelayCentiseconds = control.DelayTime;
        frame.delaySeconds = gifFrameDelaySeconds(frame.gifDelayCentiseconds);
        result.frames.push_back(std::move(frame));
        // Hands this frame's disposal and area to the next turn, then drops the control block, as
        // it covered this image alone.
        lastDisposal = disposal;
        lastRect = rect;
        control = noControl;
        haveControl = false;
    }
    // Reached when the trailer comes before any image.
    if (result.frames.empty()) failCorrupt("the file holds no image");
    return result;
}

} // namespace ferno
