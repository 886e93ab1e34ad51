#include "formats/DocumentFile.h"

#include "base/AtomicFile.h"

#include <new>

namespace ferno {

namespace {

std::string saveFailure(const std::filesystem::path& path, const std::string& reason)
{
    return "The document “" + path.filename().string() + "” could not be saved. " + reason;
}

} // namespace

DocumentFile::DocumentFile(FernoFileDocument document)
    : document_(std::move(document))
{
}

DocumentFile DocumentFile::open(const std::filesystem::path& path, const DocumentServices& services)
{
    DocumentFile file(FernoFileDocument::open(path, services));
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
    if (!path_) throw DocumentSaveError("The document has no file yet; choose where to save it.");
    saveAs(*path_, services);
}

void DocumentFile::saveAs(const std::filesystem::path& path, const DocumentServices& services)
{
    std::vector<std::uint8_t> bytes;
    try {
        bytes = document_.fileData(services);
    } catch (const std::bad_alloc&) {
        throw DocumentSaveError(saveFailure(path, "There is not enough memory to encode it."));
    } catch (const std::exception& e) {
        throw DocumentSaveError(saveFailure(path, e.what()));
    }
    try {
        writeFileAtomically(path, bytes);
    } catch (const std::exception& e) {
        throw DocumentSaveError(saveFailure(path, e.what()));
    }
    path_ = path;
    isDirty_ = false;
}

} // namespace ferno
