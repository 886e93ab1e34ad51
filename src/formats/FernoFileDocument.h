#pragma once

// The open document as a value: one artwork, read from and written to the
// bytes of a file.
//
// Reading chooses its reader by the content of the bytes, whatever the file
// is called: PNG, JPEG and WebP open as a new one-layer, one-frame artwork of
// their picture; GIF opens as an animation with one frame per picture;
// anything else is read as an artwork file and, when that fails, as the older
// flat container. Every failure is the one FileReadCorruptFileError; the
// readers' own errors are dropped, but for a document too large for this
// machine's memory or for the pixel limit of a document
// (FileReadTooLargeError, which says how much it needs).
//
// Writing posts "FernoTextToolAutoCommit" first, so that a text edit in
// progress lands in the artwork, then encodes a copy of the artwork as an
// artwork file.

#include "formats/ArtworkFileCodec.h"
#include "model/Artwork.h"
#include "platform/image/ImageFormat.h"
#include "platform/image/RgbaImage.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace ferno {

class NotificationCenter;

// The name of the notification posted before a document is written.
inline constexpr std::string_view textToolAutoCommitNotification = "FernoTextToolAutoCommit";

// The one error of every failed read: the file is missing, not a regular
// file, or holds nothing any reader accepts.
class FileReadCorruptFileError : public std::runtime_error {
public:
    FileReadCorruptFileError();

protected:
    explicit FileReadCorruptFileError(const std::string& message);
};

// A file that cannot open because its pictures need more memory than a
// document may take, or hold more pixels than it may; the message names how
// much.
class FileReadTooLargeError : public FileReadCorruptFileError {
public:
    explicit FileReadTooLargeError(const std::string& message);
};

// A valid picture of a kind its decoder does not read (a TIFF of
// floating-point samples): the message is the decoder's reason.
class FileReadUnreadableKindError : public FileReadCorruptFileError {
public:
    explicit FileReadUnreadableKindError(const std::string& message);
};

// Memory ran out while a file was read or made into a document: it is too
// large for the memory there is.
FileReadTooLargeError notEnoughMemoryToOpen();

// A kind of file the document opens or saves.
struct DocumentContentType {
    std::string_view identifier;
    std::string_view mimeType;
    std::string_view extension;
};

// What reading and writing call beyond the file formats. Absent members use
// the program's own: the standard codec, the shared notification centre,
// standard output for the image importer's failure lines. Without a font
// check, fonts are not checked; without a text renderer, text layers keep
// the picture they were read with.
struct DocumentServices {
    const ArtworkFileCodec* codec = nullptr;
    NotificationCenter* notifications = nullptr;
    std::ostream* log = nullptr;
    // Looks up the fonts of the artwork's text layers and resolves those the
    // library lacks; may change the artwork, and says whether it did.
    std::function<bool(Artwork&)> checkMissingFonts;
    // Renders a text layer's text; nothing when it cannot.
    std::function<std::optional<RgbaImage>(const TextContent&)> renderTextLayer;
};

struct FernoFileDocument {
    Artwork artwork;

    static constexpr std::string_view documentContentType = "com.ferno.document";
    // The document type, PNG, JPEG, GIF and WebP, in this order.
    static const std::vector<DocumentContentType>& readableContentTypes();
    // The document type alone.
    static const std::vector<DocumentContentType>& writableContentTypes();

    // Builds the document from a file's bytes. Throws FileReadCorruptFileError.
    static FernoFileDocument read(std::span<const std::uint8_t> bytes, const DocumentServices& services = {});
    // Reads the regular file at path; a folder, a missing or unreadable file
    // fails like bad content. Throws FileReadCorruptFileError.
    static FernoFileDocument open(const std::filesystem::path& path, const DocumentServices& services = {});
    // The bytes of the regular file at path. Throws FileReadCorruptFileError.
    static std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);
    // Reads the bytes as an artwork file and, when that fails, as the older
    // flat container, never as a picture, with the same fix-ups as read().
    // Throws FileReadCorruptFileError.
    static FernoFileDocument readDocumentFile(
        std::span<const std::uint8_t> bytes, const DocumentServices& services = {});

    // The bytes of an artwork file of this document, after the text tool's
    // auto-commit. The encoder's errors pass through. The artwork itself is
    // not changed by this call (only by what observers of the notification do).
    std::vector<std::uint8_t> fileData(const DocumentServices& services = {});
    // The same bytes handed to `write` a piece at a time as they are made.
    void writeFileData(
        const std::function<void(std::span<const std::uint8_t>)>& write, const DocumentServices& services = {});

    // Gives every cel without an effect list of its own a copy of its layer's
    // effects, for each layer that has effects.
    void migrateLayerEffectsToCels();

    // A copy of the artwork in which every text layer carries a fresh PNG
    // picture of its text (or none when rendering or encoding fails).
    Artwork makeSaveSnapshot(const DocumentServices& services) const;
};

// How a file is opened by its name: the lower-cased extensions "gif", "png"
// and "webp" as an animation (a still picture when the file holds fewer than
// two frames); "jpg", "jpeg" and "bmp" as a still picture; anything else (no
// extension included) as a document file.
ImageOpenRoute openRouteForFileName(const std::filesystem::path& path);
// A file whose name or bytes make it a picture. A picture opens as an
// untitled document: artwork bytes are never written over it.
bool isPictureFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Model edits the panels call. Each does nothing where its indices are out
// of range.

// Nothing clears the active index and keeps every palette; a palette
// replaces the active one, or becomes the first, or is appended and made
// active when none is active.
void setActivePalette(Artwork& artwork, std::optional<Palette> palette);
// Gives the layer's cel in the active frame its own copy of the layer's
// effects when it has none, then inverts the visibility of the cel's effect
// with this id.
void toggleCelEffectVisibility(Artwork& artwork, int layerIndex, const Uuid& effectId);
// As above, then replaces the cel's effect at effectIndex.
void updateCelEffect(Artwork& artwork, int layerIndex, int effectIndex, const LayerEffect& effect);

} // namespace ferno
