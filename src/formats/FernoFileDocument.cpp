/*
 * Turns file bytes into a document and a document back into bytes. The content of the bytes picks
 * the reader: pictures go to the image importers, the rest to the artwork codec, which is asked
 * for the current format first and for the older container second. The readers run inside
 * readWith, which applies the fix-ups a fresh artwork needs and reduces standard exceptions to
 * FileReadCorruptFileError, its subclasses and ReadingCancelled. Saving encodes a copy of the
 * artwork, so rendered text pictures do not enter the open document. The free functions at the end
 * edit the active palette and the active frame's cel effects.
 */
#include "formats/FernoFileDocument.h"
#include "formats/PictureFiles.h"

#include "base/AtomicFile.h"
#include "base/Base64.h"
#include "base/NotificationCenter.h"
#include "formats/ArtworkFileFormat.h"
#include "formats/ArtworkImageImport.h"
#include "formats/DocumentFileReading.h"
#include "formats/FileBoundError.h"
#include "formats/FileFormatError.h"
#include "formats/ImageExporter.h"
#include "formats/ImageImporter.h"
#include "model/ColorModeConverter.h"
#include "platform/image/ImageCodec.h"
#include "platform/image/ImageFormat.h"

#include <iostream>
#include <new>
#include <system_error>

namespace ferno {

FileReadCorruptFileError::FileReadCorruptFileError()
    : std::runtime_error("The file couldn’t be opened because it isn’t in the correct format.")
{
}

FileReadCorruptFileError::FileReadCorruptFileError(const std::string& message)
    : std::runtime_error(message)
{
}

// Derives from the corrupt-file error, so a handler for that type catches this one too, while a
// caller that wants to tell them apart can name it first.
FileReadTooLargeError::FileReadTooLargeError(const std::string& message)
    : FileReadCorruptFileError(message)
{
}

FileReadUnreadableKindError::FileReadUnreadableKindError(const std::string& message)
    : FileReadCorruptFileError(message)
{
}

FileReadTooLargeError notEnoughMemoryToOpen()
{
    return FileReadTooLargeError(FileFormatError::outOfMemory().what());
}

namespace {

// The damaged-file message with what passes which bound after it.
class FileReadPastBoundError : public FileReadCorruptFileError {
public:
    explicit FileReadPastBoundError(const FileBoundError& error)
        : FileReadCorruptFileError(told(error.reason()))
    {
    }

private:
    static std::string told(std::string reason)
    {
        // Only an ASCII lowercase first letter is raised, since the reason becomes a sentence of
        // its own: "too many frames" is appended as "Too many frames."
        if (!reason.empty() && reason[0] >= 'a' && reason[0] <= 'z') reason[0] = char(reason[0] - 'a' + 'A');
        return std::string(FileReadCorruptFileError().what()) + " " + reason + ".";
    }
};

const ArtworkFileCodec& codecOf(const DocumentServices& services)
{
    return services.codec ? *services.codec : ArtworkFileCodec::standard();
}

// The cel's own effect list in the active frame after the override, or null.
std::vector<LayerEffect>* activeCelEffects(Artwork& artwork, int layerIndex)
{
    if (layerIndex < 0 || static_cast<std::size_t>(layerIndex) >= artwork.layers.size()) return nullptr;
    if (artwork.activeFrameIndex < 0 || static_cast<std::size_t>(artwork.activeFrameIndex) >= artwork.frames.size())
        return nullptr;
    // Made before the lookup, since the cel's own list may not exist until then. The index checks
    // come first, so a bad index changes nothing; past them the override stays even if the caller
    // finds no effect to edit.
    artwork.makeCelEffectsOverride(layerIndex, artwork.activeFrameIndex);
    Trace* cel = artwork.frames[static_cast<std::size_t>(artwork.activeFrameIndex)].trace(
        artwork.layers[static_cast<std::size_t>(layerIndex)].id);
    // The pointer leads into the artwork's frames, so it must not be kept across changes to them.
    return cel && cel->effects ? &cel->effects->mutableList() : nullptr;
}

Artwork readArtworkFile(std::span<const std::uint8_t> bytes, const ArtworkFileCodec& codec,
    const std::function<bool()>& cancelled, std::vector<std::string>* unread = nullptr)
{
    try {
        // The program's own reader looks at the cancel as it goes, and says
        // what it left out.
        if (&codec == &ArtworkFileCodec::standard()) return artworkFileFormat::decode(bytes, {}, cancelled, unread);
        return codec.decode(bytes);
    } catch (const ReadingCancelled&) {
        // Handled ahead of the broad handler below, so a cancel ends the read rather than starting
        // a second attempt with the older container.
        throw;
    } catch (const FileBoundError& e) {
        throw FileReadPastBoundError(e);
    } catch (const FileFormatError& e) {
        // Any other format error leaves the handler without a throw and goes on to the older
        // container. Too large is final, because the file was recognised and another reader would
        // not help.
        if (e.isTooLarge()) throw FileReadTooLargeError(e.what());
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the format, so the older container is not
        // tried.
        throw notEnoughMemoryToOpen();
    } catch (const std::exception&) {
        // Not an artwork file: files of earlier versions use the older container.
    }
    try {
        // The last attempt: whatever fails here, apart from bounds, size and memory, ends as the
        // general damaged-file message, and the reader's own text is dropped.
        return codec.decodeOlderContainer(bytes);
    } catch (const FileBoundError& e) {
        throw FileReadPastBoundError(e);
    } catch (const FileFormatError& e) {
        if (e.isTooLarge()) throw FileReadTooLargeError(e.what());
        throw FileReadCorruptFileError();
    } catch (const std::bad_alloc&) {
        throw notEnoughMemoryToOpen();
    } catch (const std::exception&) {
        throw FileReadCorruptFileError();
    }
}

Artwork readArtwork(std::span<const std::uint8_t> bytes, const DocumentServices& services)
{
    // The route follows the bytes and not a file name, so a picture under a wrong extension still
    // reaches an image reader.
    switch (imageOpenRoute(sniffImageFormat(bytes))) {
    case ImageOpenRoute::animatedImage:
        // Formats that can be animated often hold one picture; those fall through to the still
        // reader, which makes the artwork from a single decoded image.
        if (mayHoldAnimation(bytes)) {
            auto artwork = importImageAsArtwork(bytes);
            if (!artwork) throw FileReadCorruptFileError();
            return std::move(*artwork);
        }
        [[fallthrough]];
    case ImageOpenRoute::stillImage: {
        auto image = ImageImporter::decodeImage(bytes, services.log ? *services.log : std::cout);
        if (!image) throw FileReadCorruptFileError();
        return stillImageArtwork(std::move(*image));
    }
    case ImageOpenRoute::document:
        break;
    }
    return readArtworkFile(bytes, codecOf(services), {});
}

// Runs a reader and the fix-ups after it; every failure is the one error.
template <class Reader> FernoFileDocument readWith(Reader reader, const DocumentServices& services)
{
    FernoFileDocument document;
    try {
        document.artwork = reader();
        // The fix-ups stay inside the try, so a failure in them is reported the same way as one in
        // the reader.
        document.migrateLayerEffectsToCels();
        // A file may hold planes that lag behind their pixels (written before
        // planes were kept in step): the pixels are what was drawn. A plane
        // made against another of the document's palettes is kept.
        ColorModeConverter::syncStoredIndexPlanes(document.artwork);
    } catch (const FileReadCorruptFileError&) {
        // A bare throw keeps the derived type and its message, such as too large or past a bound,
        // which the handlers below would replace.
        throw;
    } catch (const ReadingCancelled&) {
        throw;
    } catch (const std::bad_alloc&) {
        // Running out in the fix-ups after the read: the file is too large, not damaged.
        throw notEnoughMemoryToOpen();
    } catch (const std::exception&) {
        // Any other surprise of a reader: still a file we cannot open.
        throw FileReadCorruptFileError();
    }
    // Called after the try block, so an exception from this callback reaches the caller unchanged,
    // and only for a document that was read successfully.
    if (services.checkMissingFonts) services.checkMissingFonts(document.artwork);
    return document;
}

} // namespace

const std::vector<DocumentContentType>& FernoFileDocument::readableContentTypes()
{
    static const std::vector<DocumentContentType> types {
        {documentContentType, "application/x-ferno-document", "frn"},
        {"public.png", "image/png", "png"},
        {"public.jpeg", "image/jpeg", "jpg"},
        {"com.compuserve.gif", "image/gif", "gif"},
        {"org.webmproject.webp", "image/webp", "webp"},
    };
    return types;
}

const std::vector<DocumentContentType>& FernoFileDocument::writableContentTypes()
{
    // Takes the first readable type, so the artwork entry must stay at the head of that list.
    static const std::vector<DocumentContentType> types {readableContentTypes().front()};
    return types;
}

FernoFileDocument FernoFileDocument::read(std::span<const std::uint8_t> bytes, const DocumentServices& services)
{
    return readWith([&] { return readArtwork(bytes, services); }, services);
}

FernoFileDocument FernoFileDocument::readDocumentFile(
    std::span<const std::uint8_t> bytes, const DocumentServices& services)
{
    // No look for pictures here: the bytes go to the codec whatever they resemble.
    return readWith([&] { return readArtworkFile(bytes, codecOf(services), {}); }, services);
}

FernoFileDocument readDocumentFileUnlessCancelled(std::span<const std::uint8_t> bytes, const DocumentServices& services,
    const std::function<bool()>& cancelled, std::vector<std::string>* unread)
{
    // Collected apart and handed over only once the read has succeeded. The caller's list is then
    // replaced, not added to, so a read with nothing left out empties it; a failed read leaves it
    // alone.
    std::vector<std::string> notes;
    FernoFileDocument document
        = readWith([&] { return readArtworkFile(bytes, codecOf(services), cancelled, &notes); }, services);
    if (unread) *unread = std::move(notes);
    return document;
}

FernoFileDocument FernoFileDocument::open(const std::filesystem::path& path, const DocumentServices& services)
{
    return read(readBytes(path), services);
}

std::vector<std::uint8_t> FernoFileDocument::readBytes(const std::filesystem::path& path)
{
    std::error_code error;
    // The error_code overload returns false instead of throwing, so a path that does not exist and
    // a folder both end in the same error as an unreadable file.
    if (!std::filesystem::is_regular_file(path, error)) throw FileReadCorruptFileError();
    try {
        return readFileBytes(path);
    } catch (const std::exception&) {
        throw FileReadCorruptFileError();
    }
}

namespace {
// Lowercase and without the dot, as openRouteForFileName compares them. Both lists also feed
// pictureFileExtensions and, through the route, decide which names checkArtworkFileName refuses,
// so an extension added here can no longer be saved to.
const char* const animationExtensions[] = {"png", "gif", "webp"};
const char* const stillExtensions[] = {"jpg", "jpeg", "bmp", "tif", "tiff"};
} // namespace

ImageOpenRoute openRouteForFileName(const std::filesystem::path& path)
{
    // "Cat.PNG" gives ".PNG", then "PNG", then "png", and so the animated route. A file called
    // just ".png" has no extension for std::filesystem and counts as a document, as does a name
    // without a dot.
    std::string extension = path.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Every format the program writes animations in opens with its frames.
    for (const char* animation : animationExtensions)
        if (extension == animation) return ImageOpenRoute::animatedImage;
    for (const char* picture : stillExtensions)
        if (extension == picture) return ImageOpenRoute::stillImage;
    return ImageOpenRoute::document;
}

const std::vector<std::string>& pictureFileExtensions()
{
    static const std::vector<std::string> extensions = [] {
        std::vector<std::string> all;
        // In the order a user knows them best, PNG first.
        for (const char* e : animationExtensions) all.emplace_back(e);
        for (const char* e : stillExtensions) all.emplace_back(e);
        return all;
    }();
    return extensions;
}

std::vector<std::string> openableFileExtensions()
{
    std::vector<std::string> extensions {"frn"};
    extensions.insert(extensions.end(), pictureFileExtensions().begin(), pictureFileExtensions().end());
    return extensions;
}

bool isPictureFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    // The name is tried first, and the bytes are sniffed only when it is not a picture's.
    return openRouteForFileName(path) != ImageOpenRoute::document
        || imageOpenRoute(sniffImageFormat(bytes)) != ImageOpenRoute::document;
}

std::vector<std::uint8_t> FernoFileDocument::fileData(const DocumentServices& services)
{
    std::vector<std::uint8_t> bytes;
    writeFileData(
        [&](std::span<const std::uint8_t> piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); }, services);
    return bytes;
}

void FernoFileDocument::writeFileData(
    const std::function<void(std::span<const std::uint8_t>)>& write, const DocumentServices& services)
{
    NotificationCenter& center = services.notifications ? *services.notifications : NotificationCenter::shared();
    // Posted before the copy is made: what an observer changes in this artwork during the post is
    // still written, while after the copy it would miss the file.
    center.post(std::string(textToolAutoCommitNotification));
    const Artwork snapshot = makeSaveSnapshot(services);
    codecOf(services).encodeInPieces(snapshot, write);
}

void FernoFileDocument::migrateLayerEffectsToCels()
{
    // Layers without effects are skipped, so their cels get no override from here.
    for (std::size_t layer = 0; layer < artwork.layers.size(); ++layer)
        if (!artwork.layers[layer].effects.empty()) artwork.makeAllCelEffectsOverrides(static_cast<int>(layer));
}

Artwork FernoFileDocument::makeSaveSnapshot(const DocumentServices& services) const
{
    Artwork snapshot = artwork;
    // Without a renderer the copy keeps the text pictures it already has.
    if (!services.renderTextLayer) return snapshot;
    for (ArtworkLayer& layer : snapshot.layers) {
        if (!layer.isText || !layer.text) continue;
        std::optional<std::vector<std::uint8_t>> png;
        if (const auto picture = services.renderTextLayer(*layer.text))
            png = ImageExporter::pngData(picture->pixels, picture->width, picture->height);
        // Assigned even when nothing was rendered: the earlier picture is then cleared, so the
        // file does not carry one that may no longer match the text.
        layer.text->cachedRasterSnapshot = std::move(png);
    }
    return snapshot;
}

void setActivePalette(Artwork& artwork, std::optional<Palette> palette)
{
    if (!palette) {
        // Only the choice is cleared; the palettes stay in the artwork.
        artwork.activePaletteIndex.reset();
    } else if (artwork.palettes.empty()) {
        artwork.palettes = {std::move(*palette)};
        artwork.activePaletteIndex = 0;
    } else if (artwork.activePaletteIndex && *artwork.activePaletteIndex >= 0
        && static_cast<std::size_t>(*artwork.activePaletteIndex) < artwork.palettes.size()) {
        // Replaces in place, so the number of palettes and the other indexes do not change.
        artwork.palettes[static_cast<std::size_t>(*artwork.activePaletteIndex)] = std::move(*palette);
    } else {
        // No active palette (or an index the model should never hold): append.
        artwork.palettes.push_back(std::move(*palette));
        // With three palettes and none active, the new one lands at index 3 and becomes the active
        // one.
        artwork.activePaletteIndex = static_cast<int>(artwork.palettes.size() - 1);
    }
}

void toggleCelEffectVisibility(Artwork& artwork, int layerIndex, const Uuid& effectId)
{
    // Flips the first effect with this id and stops. An unknown id flips nothing, though the cel
    // may have been given its own list by then.
    auto* effects = activeCelEffects(artwork, layerIndex);
    if (!effects) return;
    for (LayerEffect& effect : *effects) {
        if (effect.id == effectId) {
            effect.isVisible = !effect.isVisible;
            return;
        }
    }
}

void updateCelEffect(Artwork& artwork, int layerIndex, int effectIndex, const LayerEffect& effect)
{
    // A negative index is refused before activeCelEffects can change the artwork. The upper bound
    // has to wait, because the list it is measured against exists only after that call.
    if (effectIndex < 0) return;
    auto* effects = activeCelEffects(artwork, layerIndex);
    if (!effects || static_cast<std::size_t>(effectIndex) >= effects->size()) return;
    (*effects)[static_cast<std::size_t>(effectIndex)] = effect;
}

} // namespace ferno
