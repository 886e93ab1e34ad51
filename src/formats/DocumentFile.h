#pragma once

// An open document with the file it belongs to and whether it has edits the
// file does not hold yet: the open and save paths the windows call.
//
// Opening never marks the document dirty; only an edit does. Saving writes
// the file whole (a temporary file beside it, then a rename), so a failed
// save leaves the old file as it was; the document then stays dirty and the
// failure is reported as a DocumentSaveError whose message is for the user.

#include "formats/FernoFileDocument.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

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
    bool isDirty_ = false;
};

} // namespace ferno
