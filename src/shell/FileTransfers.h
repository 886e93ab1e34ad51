#pragma once

// The work behind the File menu's imports, exports and clipboard items,
// apart from the panels that choose the files: reading the clipboard's
// image, cropping a frame to the selection, writing every frame as PNG
// files, and reading palette files.

#include "model/Artwork.h"
#include "model/Palette.h"
#include "platform/image/RgbaImage.h"
#include "shell/FilePorts.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

// The largest clipboard image side that becomes an artwork.
inline constexpr std::int64_t maxClipboardImageSide = 8192;
// Files read by an import are at most this large.
inline constexpr std::uintmax_t maxImportFileBytes = std::uintmax_t(256) << 20;

// The clipboard's bitmap as straight-alpha RGBA: pixels with alpha 1 to 254
// are divided by their alpha (0 and 255 stay as drawn). None for a side
// below 1 or above 8192, or bytes that do not match the size.
std::optional<RgbaImage> straightClipboardImage(const ClipboardBitmap& bitmap);

// The selection's part of a flattened frame (width x height x 4 bytes of the
// artwork): its bounds clipped to the canvas, with pixels the selection does
// not contain left transparent. None when nothing of the bounds lies on the
// canvas, or the frame's bytes are too few. Without a selection, the frame.
std::optional<RgbaImage> cropToSelection(const Artwork& artwork, std::span<const std::uint8_t> flattened);

// "Copy Merged": the active frame as the compositor draws it, cut to the
// selection's whole bounds (selected pixels off the canvas stay
// transparent, so the copy keeps its place); without a selection, the frame.
// None for empty bounds, bounds wholly off the canvas or bounds wider or
// taller than the clipboard takes.
std::optional<RgbaImage> mergedImageOfActiveFrame(const Artwork& artwork);

// The folder panel's message: "Choose a folder to save 3 frame(s)".
std::string exportAllFramesMessage(std::size_t frameCount);

struct FrameExportResult {
    std::size_t written = 0;
    // One line per frame that could not be written.
    std::vector<std::string> failures;
    bool cancelled = false;
};
// Writes every frame of the artwork, flattened, into the folder as
// exportedSequenceName names it (frame_0001.png on), each file whole; a
// frame that fails is reported and the rest go on.
// A cancel is seen between frames (the frames written stay); progress goes
// from 0 to 1 by frames. Safe on a worker: it reads only the artwork given.
FrameExportResult exportAllFrames(const Artwork& artwork, const std::filesystem::path& folder,
    const std::function<bool()>& isCancelled = {}, const std::function<void(double)>& report = {});

// A palette file that could not be imported; the message is for the user.
class PaletteImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A palette from the JSON of one palette, checked by the strict reader; it
// gets a new id so it never shares one with the palette it was saved from.
// Throws PaletteImportError.
Palette paletteFromJson(std::string_view text);

// Reads a palette saved in its keyed JSON form; files above
// Palette::maxFileBytes are refused unread. Throws PaletteImportError.
Palette readJsonPaletteFile(const std::filesystem::path& file);

// Reads a file for an import, refusing one above maxImportFileBytes.
// Throws std::runtime_error with a message for the user.
std::vector<std::uint8_t> readImportFile(const std::filesystem::path& file);

// Reads and decodes a picture file: files above maxImportFileBytes are not
// read, and a picture above 8192 pixels a side is refused from its header,
// before its pixels are made. Throws std::runtime_error with a message for
// the user.
RgbaImage readPictureFile(const std::filesystem::path& file);

struct ChosenPicture {
    std::filesystem::path file;
    RgbaImage image; // at least 1 x 1
};
// Asks for a picture through the panel and decodes it. None when the panel
// is cancelled. Throws std::runtime_error with a message for the user when
// the file cannot be read or holds no picture that decodes.
std::optional<ChosenPicture> choosePicture(FilePanel& panel, const FilePanelRequest& request);

} // namespace ferno
