#pragma once

// The editor's own clipboard for pixel blocks: the last copied block of
// RGBA pixels with its size, shared by every window and document, so copy
// and paste inside the editor keep exact pixels (alpha included). Beside it
// sits the system clipboard: a paste first takes over an image another
// program put there since the editor last looked, told apart by the system
// clipboard's change count. Main thread only.

#include "base/ObservableValue.h"
#include "platform/image/RgbaImage.h"

#include "base/Geometry.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace ferno {

// The system clipboard as the clipboard rules need it.
class SystemPasteboard {
public:
    virtual ~SystemPasteboard() = default;
    // Changes whenever anything writes the system clipboard.
    virtual std::int64_t changeCount() const = 0;
    // The image on the system clipboard as RGBA pixels, if there is one.
    // An image whose header declares a size above maxPasteSide comes back
    // with that size and no pixels: it is never decoded.
    virtual std::optional<RgbaImage> readImage() const = 0;
    // The part of the clipboard's image that `part` picks from the image's
    // width and height, decoded alone: for an image of any size up to
    // maxPastePartSide a side, only that part is kept in memory. None
    // without an image; ImageCodingError saying why for one that does not
    // decode or is too large. This default crops what readImage() gives.
    virtual std::optional<RgbaImagePart> readImagePart(
        const std::function<PixelRect(int width, int height)>& part) const;
    // Replaces the clipboard by one image as PNG and TIFF (either may be
    // empty). False when nothing was written.
    virtual bool writeImage(std::vector<std::uint8_t> png, std::vector<std::uint8_t> tiff)
    {
        (void)png;
        (void)tiff;
        return false;
    }
};

// The largest width and height a paste takes (inclusive).
inline constexpr std::int64_t maxPasteSide = 4096;
// The largest width and height of an image a paste as a new layer reads a
// canvas-sized part of (inclusive); decoding time grows with the whole image.
inline constexpr int maxPastePartSide = 16384;

// The image of a clipboard that offers PNG and/or TIFF bytes: the PNG when
// it decodes, else the TIFF. A size above maxPasteSide, read from the
// header, gives the size alone without decoding. None when neither decodes.
std::optional<RgbaImage> imageFromPasteboardBytes(
    std::span<const std::uint8_t> png, std::span<const std::uint8_t> tiff);
// The part of such a clipboard's image (SystemPasteboard::readImagePart):
// the PNG decoded row by row, else the TIFF (up to 256 MiB of pixels)
// decoded and cut. None when the clipboard offers neither; when what it
// offers does not decode, the PNG's ImageCodingError (else the TIFF's).
std::optional<RgbaImagePart> imagePartFromPasteboardBytes(std::span<const std::uint8_t> png,
    std::span<const std::uint8_t> tiff, const std::function<PixelRect(int width, int height)>& part);
// The part of a whole image (clipped to it).
RgbaImagePart cutImagePart(const RgbaImage& image, PixelRect part);

// What a look at the system clipboard found.
struct PasteboardSync {
    // The in-app block was replaced by the clipboard's image.
    bool tookImage = false;
    // The system clipboard holds an image refused for its size (never
    // decoded); told at every look until the clipboard changes.
    std::optional<std::pair<std::int64_t, std::int64_t>> refusedSize;
};

class SelectionClipboard {
public:
    SelectionClipboard() = default;
    SelectionClipboard(const SelectionClipboard&) = delete;
    SelectionClipboard& operator=(const SelectionClipboard&) = delete;

    static SelectionClipboard& shared();

    // RGBA, 4 bytes a pixel, row by row; none until something was copied.
    ObservableValue<std::optional<std::vector<std::uint8_t>>> pixels;
    ObservableValue<std::int64_t> width {0};
    ObservableValue<std::int64_t> height {0};
    // The system clipboard's change count when the editor last wrote or
    // read it; -1 differs from every count, so the first paste looks.
    ObservableValue<std::int64_t> lastReadPasteboardChangeCount {-1};

    // Stores a block (pixels, then width, then height; each tells its
    // watchers only when it changes). A block whose byte count is not
    // width x height x 4 is refused and nothing changes.
    bool set(std::vector<std::uint8_t> blockPixels, std::int64_t blockWidth, std::int64_t blockHeight);

    // Whether a paste has something to paste (the Edit menu's paste items).
    bool hasPixels() const { return pixels.get().has_value(); }

    // After the editor wrote its copy to the system clipboard: that write
    // counts as already read.
    void noteOwnPasteboardWrite(const SystemPasteboard& pasteboard);
    // Before a paste: takes over a newer image from the system clipboard.
    // Without one the last in-editor copy stays. One too large to take
    // replaces it too: nothing is left to paste (an older block is never
    // pasted in its place) and the refusal is told again at every look
    // until the system clipboard changes or the editor copies. Our own
    // write is never read back: it set the count.
    PasteboardSync syncFromPasteboard(const SystemPasteboard& pasteboard);
    // The size of the refused image the system clipboard holds, if it does.
    const std::optional<std::pair<std::int64_t, std::int64_t>>& refusedImageSize() const { return refused_; }

private:
    std::optional<std::pair<std::int64_t, std::int64_t>> refused_;
};

} // namespace ferno
