#include "formats/DocumentFile.h"

#include "base/AtomicFile.h"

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

std::vector<std::uint8_t> encodeForSave(
    const std::filesystem::path& path, const std::function<std::vector<std::uint8_t>()>& encode)
{
    try {
        return encode();
    } catch (const std::bad_alloc&) {
        throw DocumentSaveError(documentSaveFailure(path, "There is not enough memory to encode it."));
    } catch (const std::exception& e) {
        throw DocumentSaveError(documentSaveFailure(path, e.what()));
    }
}

void writeDocumentBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    try {
        writeFileAtomically(path, bytes);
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
    const std::vector<std::uint8_t> bytes = encodeForSave(path, [&] { return document_.fileData(services); });
    writeDocumentBytes(path, bytes);
    path_ = path;
    name_.reset();
    isDirty_ = false;
}

} // namespace ferno
