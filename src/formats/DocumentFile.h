#pragma once

// An open document with the file it belongs to and whether it has edits the
// file does not hold yet: the open and save paths the windows call.
//
// Opening never marks the document dirty; only an edit does. A picture
// (PNG, JPEG, GIF, WebP, BMP by name or by content) opens untitled: it keeps
// the picture's base name but no file, so its first save needs a new
// artwork file name (saveAs) and never writes artwork bytes into the picture. Saving writes
// the file whole (a temporary file beside it, then a rename), so a failed
// save leaves the old file as it was; the document then stays dirty and the
// failure is reported as a DocumentSaveError whose message is for the user.

#include "base/AtomicFile.h"
#include "formats/FernoFileDocument.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace ferno {

class DocumentSaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DocumentFile {
public:
    // A new, untitled document that nothing has edited yet.
    explicit DocumentFile(FernoFileDocument document);

    // Throws FileReadCorruptFileError.
    static DocumentFile open(const std::filesystem::path& path, const DocumentServices& services = {});

    const FernoFileDocument& document() const { return document_; }
    const Artwork& artwork() const { return document_.artwork; }
    const std::optional<std::filesystem::path>& path() const { return path_; }
    // The picture's base name for a document opened from a picture.
    const std::optional<std::string>& name() const { return name_; }
    bool isDirty() const { return isDirty_; }

    // An edit: stores the changed artwork and marks the document dirty.
    void updateArtwork(Artwork artwork);

    // Writes the document to its own file; an untitled document fails.
    void save(const DocumentServices& services = {});
    // Writes the document to path, which becomes its file on success.
    // Throws DocumentSaveError; the document then keeps its file and stays dirty.
    void saveAs(const std::filesystem::path& path, const DocumentServices& services = {});

private:
    FernoFileDocument document_;
    std::optional<std::filesystem::path> path_;
    std::optional<std::string> name_;
    bool isDirty_ = false;
};

// The message of a save of path that failed for the reason given.
std::string documentSaveFailure(const std::filesystem::path& path, const std::string& reason);
// Refuses (DocumentSaveError) a name that opens as a picture: an artwork
// file written there would destroy the picture and open as nothing.
void checkArtworkFileName(const std::filesystem::path& path);
// The bytes of a save of path, written as they are made (on any thread):
// `encode` hands them to the function it is given, a piece at a time, and
// each goes straight to a temporary file beside path, so the file is never
// held whole. The writer returned puts the file in place with
// commitDocumentFile; dropped, it removes the temporary file. Any failure
// (the encoder's, the disk's) becomes a DocumentSaveError naming the file,
// the old file intact.
using DocumentBytesWriter = std::function<void(std::span<const std::uint8_t>)>;
AtomicFileWriter writeDocumentPieces(
    const std::filesystem::path& path, const std::function<void(const DocumentBytesWriter&)>& encode);
// Puts a file written by writeDocumentPieces in place of path's;
// DocumentSaveError on failure, the old file intact.
void commitDocumentFile(const std::filesystem::path& path, AtomicFileWriter& file);

} // namespace ferno
