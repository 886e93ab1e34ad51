/*
 * Moves pixels and palettes between artworks, the clipboard and files. Clipboard bitmaps are
 * checked and turned into straight alpha, frames are flattened and cropped or written out as PNGs,
 * and picked files are size-checked before they are read and decoded. Clipboard and crop functions
 * answer unusable input with no value, and the import functions throw with a message meant for the
 * user. The frame export collects its encoding and writing errors in its result, so one bad frame
 * does not stop the others.
 */
#include "shell/FileTransfers.h"

#include "base/AtomicFile.h"
#include "base/Json.h"
#include "export/ExportRequest.h"
#include "formats/FileLimits.h"
#include "formats/ImageExporter.h"
#include "formats/ImageImporter.h"
#include "render/FlattenFrame.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace ferno {

// Input that does not fit is refused, not repaired: each side must lie between 1 and the limit,
// and the byte count must match exactly. A 2 by 3 bitmap needs 24 bytes.
std::optional<RgbaImage> straightClipboardImage(const ClipboardBitmap& bitmap)
{
    const std::int64_t w = bitmap.width, h = bitmap.height;
    if (w < 1 || h < 1 || w > maxClipboardImageSide || h > maxClipboardImageSide) return std::nullopt;
    // Both sides are at most 8192, so the product cannot overflow.
    if (bitmap.premultiplied.size() != static_cast<std::size_t>(w * h * 4)) return std::nullopt;
    RgbaImage image(static_cast<int>(w), static_cast<int>(h), bitmap.premultiplied);
    // Converts the new image in place; the caller's bitmap is const and keeps its premultiplied
    // bytes.
    unpremultiplyTruncating(image.pixels);
    return image;
}

std::optional<RgbaImage> mergedImageOfActiveFrame(const Artwork& artwork)
{
    const auto flattened = flattenFrame(artwork.activeFrameIndex, artwork);
    // With no selection this is the whole canvas, and the clipboard side limit below is not
    // applied.
    if (!artwork.selection) return cropToSelection(artwork, flattened);
    const std::int64_t W = artwork.width, H = artwork.height;
    if (W < 1 || H < 1 || flattened.size() < static_cast<std::size_t>(W * H * 4)) return std::nullopt;
    // The whole bounds, also where they leave the canvas: Paste centres the
    // copy on the selection, so a cut-down copy would land shifted.
    const Selection& selection = *artwork.selection;
    const std::int64_t w = selection.integerWidth(), h = selection.integerHeight();
    if (w < 1 || h < 1 || w > maxClipboardImageSide || h > maxClipboardImageSide) return std::nullopt;
    const std::int64_t left = selection.left(), top = selection.top();
    // Source columns are clamped to the canvas, but the output keeps the full width. With W = 32,
    // left = -4 and w = 10, x runs from 0 to 5 and lands in output columns 4 to 9; columns 0 to 3
    // are not written.
    const std::int64_t x0 = std::max<std::int64_t>(left, 0), x1 = std::min(left + w, W);
    const std::int64_t y0 = std::max<std::int64_t>(top, 0), y1 = std::min(top + h, H);
    if (x1 <= x0 || y1 <= y0) return std::nullopt; // nothing of it on the canvas
    RgbaImage out(static_cast<int>(w), static_cast<int>(h));
    for (std::int64_t y = y0; y < y1; ++y)
        for (std::int64_t x = x0; x < x1; ++x)
            if (selection.contains(x, y))
                std::memcpy(out.pixel(static_cast<int>(x - left), static_cast<int>(y - top)),
                    flattened.data() + (y * W + x) * 4, 4);
    return out;
}

// Unlike mergedImageOfActiveFrame, the result shrinks to the part on the canvas. The buffer may be
// longer than width x height x 4 bytes, but a shorter one is refused because the copies below
// index into it by canvas position.
std::optional<RgbaImage> cropToSelection(const Artwork& artwork, std::span<const std::uint8_t> flattened)
{
    const std::int64_t W = artwork.width, H = artwork.height;
    if (W < 1 || H < 1 || flattened.size() < static_cast<std::size_t>(W * H * 4)) return std::nullopt;
    if (!artwork.selection) {
        return RgbaImage(static_cast<int>(W), static_cast<int>(H),
            std::vector<std::uint8_t>(flattened.begin(), flattened.begin() + W * H * 4));
    }
    const Selection& selection = *artwork.selection;
    // Only the part of the bounds on the canvas is kept, also for bounds
    // that begin left of or above it.
    const std::int64_t left = std::max<std::int64_t>(selection.left(), 0);
    const std::int64_t top = std::max<std::int64_t>(selection.top(), 0);
    // Uses the selection's own left edge, not the clamped one. For left = -4 and width 10 the
    // right edge is 6; adding the width to the clamped 0 would give 10 and take in four columns
    // outside the bounds.
    const std::int64_t right = std::min(selection.left() + selection.integerWidth(), W);
    const std::int64_t bottom = std::min(selection.top() + selection.integerHeight(), H);
    if (right - left < 1 || bottom - top < 1) return std::nullopt;
    RgbaImage out(static_cast<int>(right - left), static_cast<int>(bottom - top));
    for (std::int64_t y = top; y < bottom; ++y) {
        for (std::int64_t x = left; x < right; ++x) {
            // The bounds can hold pixels that are not selected; those are skipped and keep the
            // value the new image started with.
            if (!selection.contains(x, y)) continue;
            std::memcpy(out.pixel(static_cast<int>(x - left), static_cast<int>(y - top)),
                flattened.data() + (y * W + x) * 4, 4);
        }
    }
    return out;
}

std::string exportAllFramesMessage(std::size_t frameCount)
{
    return "Choose a folder to save " + std::to_string(frameCount) + " frame(s)";
}

FrameExportResult exportAllFrames(const Artwork& artwork, const fs::path& folder,
    const std::function<bool()>& isCancelled, const std::function<void(double)>& report)
{
    FrameExportResult result;
    for (std::size_t i = 0; i < artwork.frames.size(); ++i) {
        // Asked once before each frame. Files already written stay in the folder and remain
        // counted in written.
        if (isCancelled && isCancelled()) {
            result.cancelled = true;
            return result;
        }
        // Reports the share finished before this frame: four frames give 0, 0.25, 0.5 and 0.75,
        // and the 1.0 after the loop. A cancelled run never reports 1.0.
        if (report) report(double(i) / double(artwork.frames.size()));
        const std::string name = exportedSequenceName(i);
        const auto pixels = flattenFrame(static_cast<int>(i), artwork);
        const auto png = ImageExporter::pngData(pixels, artwork.width, artwork.height);
        if (!png) {
            result.failures.push_back(name + ": the frame could not be encoded.");
            continue;
        }
        // A failed write is noted under the file's name and the loop goes on. If the second of
        // three frames fails, written is 2 and failures has one entry.
        try {
            writeFileAtomically(folder / name, std::span<const std::uint8_t>(*png));
            ++result.written;
        } catch (const std::exception& e) {
            result.failures.push_back(name + ": " + e.what());
        }
    }
    if (report) report(1.0);
    return result;
}

Palette paletteFromJson(std::string_view text)
{
    Palette palette;
    try {
        // Checked before parsing, so an oversized text costs no parsing work.
        if (text.size() > Palette::maxFileBytes)
            throw JsonError("", "more than " + std::to_string(Palette::maxFileBytes) + " bytes of text");
        palette = readJson<Palette>(parseJson(text, Palette::jsonLimits));
    } catch (const std::exception& e) {
        throw PaletteImportError(std::string("The file is not a palette: ") + e.what());
    }
    if (palette.colors.empty()) throw PaletteImportError("The palette has no colours.");
    // Replaces whatever id the text carried, so importing one file twice gives two palettes with
    // separate ids.
    palette.id = Uuid::random();
    return palette;
}

namespace {

std::uintmax_t importFileSize(const fs::path& file)
{
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    // The first ec is tested before is_regular_file overwrites it. Folders and devices are refused
    // here, even where the system reports a size for them.
    if (ec || !fs::is_regular_file(file, ec)) throw std::runtime_error("The file could not be read.");
    return size;
}

} // namespace

std::vector<std::uint8_t> readImportFile(const fs::path& file)
{
    const auto size = importFileSize(file);
    // Must come before the buffer is made, because the buffer takes its length from the file's
    // size.
    if (size > maxImportFileBytes) throw std::runtime_error("The file is too large to import.");
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A file that became shorter since it was measured makes the read fail and throws. An empty
    // file passes and gives an empty vector.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        throw std::runtime_error("The file could not be read.");
    return bytes;
}

RgbaImage readPictureFile(const fs::path& file)
{
    // Takes the decoder's messages and is then dropped; the caller sees only the one sentence
    // thrown below.
    std::ostringstream log;
    std::optional<RgbaImage> image = ImageImporter::decodeImage(readImportFile(file), log);
    if (!image || image->width < 1 || image->height < 1)
        throw std::runtime_error("The file is not a picture that can be read, or it is larger than 8192 pixels on a side.");
    return std::move(*image);
}

// Cancelling gives no value, but a chosen file that cannot be read or decoded throws, so callers
// have to handle both.
std::optional<ChosenPicture> choosePicture(FilePanel& panel, const FilePanelRequest& request)
{
    const auto file = panel.run(request);
    if (!file) return std::nullopt;
    return ChosenPicture {*file, readPictureFile(*file)};
}

Palette readJsonPaletteFile(const fs::path& file)
{
    std::vector<std::uint8_t> bytes;
    try {
        // A palette holds at most Palette::maxColors colours; a file far
        // larger than they take is not read at all.
        if (const auto size = importFileSize(file); size > Palette::maxFileBytes)
            throw PaletteImportError("The file is too large for a palette: " + fileLimits::byteSizeText(size)
                + ", more than the " + fileLimits::byteSizeText(Palette::maxFileBytes) + " a palette file may take.");
        bytes = readImportFile(file);
    } catch (const PaletteImportError&) {
        // Passes the size message on unchanged; the handler below turns the other reading errors
        // into the same type, so callers can catch one.
        throw;
    } catch (const std::exception& e) {
        throw PaletteImportError(e.what());
    }
    // The view points into bytes, which stays alive until the parsing has returned.
    return paletteFromJson(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace ferno
