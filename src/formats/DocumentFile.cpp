/*
 * Opens a document and saves it in steps that each finish or throw. A save checks the name,
 * encodes into a temporary file, commits that file, and only then changes the stored path, name
 * and dirty flag, so a throw at an earlier step leaves them as they were. Standard exceptions from
 * encoding and from committing come out as a DocumentSaveError naming the file.
 */
#include "formats/DocumentFile.h"

#include <new>

namespace ferno {

std::string documentSaveFailure(const std::filesystem::path& path, const std::string& reason)
{
    return "The document “" + path.filename().string() + "” could not be saved. " + reason;
}

void checkArtworkFileName(const std::filesystem::path& path)
{
    if (openRouteForFileName(path) != ImageOpenRoute::document)
        throw DocumentSaveError(
            documentSaveFailure(path, "Artwork is saved as a .frn file, never under a picture’s name."));
}

AtomicFileWriter writeDocumentPieces(
    const std::filesystem::path& path, const std::function<void(const DocumentBytesWriter&)>& encode)
{
    try {
        AtomicFileWriter file(path);
        encode([&](std::span<const std::uint8_t> bytes) { file.write(bytes); });
        return file;
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base, because its own what() text would tell a user
        // nothing.
        throw DocumentSaveError(documentSaveFailure(path, "There is not enough memory to encode it."));
    } catch (const std::exception& e) {
        throw DocumentSaveError(documentSaveFailure(path, e.what()));
    }
}

void commitDocumentFile(const std::filesystem::path& path, AtomicFileWriter& file)
{
    try {
        file.commit();
    } catch (const std::exception& e) {
        throw DocumentSaveError(documentSaveFailure(path, e.what()));
    }
}

DocumentFile::DocumentFile(FernoFileDocument document)
    : document_(std::move(document))
{
}

DocumentFile DocumentFile::open(const std::filesystem::path& path, const DocumentServices& services)
{
    const std::vector<std::uint8_t> bytes = FernoFileDocument::readBytes(path);
    DocumentFile file(FernoFileDocument::read(bytes, services));
    // Name or content is enough: PNG bytes in cat.frn open untitled under the name cat, and save
    // throws until saveAs has set a path.
    if (isPictureFile(path, bytes))
        file.name_ = path.stem().string();
    else
        file.path_ = path;
    return file;
}

void DocumentFile::updateArtwork(Artwork artwork)
{
    document_.artwork = std::move(artwork);
    isDirty_ = true;
}

void DocumentFile::save(const DocumentServices& services)
{
    // An untitled document, a picture's included, has no file to write over.
    if (!path_) throw DocumentSaveError("The document has no file yet; choose where to save it.");
    saveAs(*path_, services);
}

void DocumentFile::saveAs(const std::filesystem::path& path, const DocumentServices& services)
{
    checkArtworkFileName(path);
    AtomicFileWriter file = writeDocumentPieces(
        path, [&](const DocumentBytesWriter& write) { document_.writeFileData(write, services); });
    commitDocumentFile(path, file);
    // When save is the caller, path refers to path_ itself, and the self-assignment leaves the
    // value as it is.
    path_ = path;
    name_.reset();
    isDirty_ = false;
}

} // namespace ferno
