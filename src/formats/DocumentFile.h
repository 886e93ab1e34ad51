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
// Runs an encoder for a save of path (on any thread); its failure becomes a
// DocumentSaveError naming the file.
std::vector<std::uint8_t> encodeForSave(
    const std::filesystem::path& path, const std::function<std::vector<std::uint8_t>()>& encode);
// Writes a document's bytes whole; DocumentSaveError on failure, the old
// file intact.
void writeDocumentBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

} // namespace ferno
