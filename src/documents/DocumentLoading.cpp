// Opening a file into a document state: the route by file name, pictures as
// new untitled artworks, document files with their saved history. What can
// be told from a file's size and first bytes is told before it is read; the
// reading and decoding can run on a worker, the finishing on the main thread.

#include "documents/DocumentState.h"

#include "base/AtomicFile.h"
#include "formats/ArtworkFileFormat.h"
#include "formats/ArtworkImageImport.h"
#include "formats/DocumentFileReading.h"
#include "formats/FileLimits.h"
#include "formats/ImageImporter.h"
#include "history/SavedHistory.h"
#include "platform/Digest.h"
#include "platform/image/ImageFormat.h"
#include "platform/image/ImageLimits.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <memory>

namespace ferno {

namespace {

// Enough for every header looked at: LZFSE's block magic, the older
// container's magic, a PNG's signature and IHDR chunk.
constexpr std::size_t headBytes = 32;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File openForReading(const std::filesystem::path& path)
{
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) throw DocumentReadError(path);
    return file;
}

std::uint64_t regularFileSize(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) throw DocumentReadError(path);
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) throw DocumentReadError(path);
    return size;
}

std::vector<std::uint8_t> readHead(const std::filesystem::path& path)
{
    const File file = openForReading(path);
    std::vector<std::uint8_t> head(headBytes);
    head.resize(std::fread(head.data(), 1, head.size(), file.get()));
    return head;
}

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view prefix)
{
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// An artwork file begins as an LZFSE stream does, the older container with
// its own magic; neither reader takes anything else.
bool mayBeDocumentFile(std::span<const std::uint8_t> head)
{
    return artworkFileFormat::beginsAsArtworkFile(head) || startsWith(head, "IDXT");
}

std::string pictureTooLargeMessage(std::int64_t width, std::int64_t height)
{
    return "The picture is too large to open: it is " + decimalText(width) + " × " + decimalText(height)
        + " pixels, more than the " + decimalText(maxImageDimension) + " pixels a side a picture may have.";
}

// A PNG tells its size in its first chunk; one beyond the limit is refused
// before its bytes are read.
void checkPictureHead(std::span<const std::uint8_t> head)
{
    if (sniffImageFormat(head) != ImageFormat::png || head.size() < 24
        || !std::equal(head.begin() + 12, head.begin() + 16, std::string_view("IHDR").begin()))
        return;
    const auto be32 = [&](std::size_t at) {
        return std::uint32_t(head[at]) << 24 | std::uint32_t(head[at + 1]) << 16 | std::uint32_t(head[at + 2]) << 8
            | std::uint32_t(head[at + 3]);
    };
    const std::uint32_t width = be32(16);
    const std::uint32_t height = be32(20);
    if (width > std::uint32_t(maxImageDimension) || height > std::uint32_t(maxImageDimension))
        throw FileReadTooLargeError(pictureTooLargeMessage(width, height));
}

// The file whole, read straight into the buffer it is decoded from: the
// first half of the progress.
std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path, const OpeningProgress& progress)

{
    try {
        return readFileBytes(path, [&](std::uint64_t done, std::uint64_t size) {
            if (progress.cancelled && progress.cancelled()) throw OpeningCancelled();
            if (progress.fraction) progress.fraction(0.5 * double(done) / double(std::max<std::uint64_t>(size, 1)));
        });
    } catch (const OpeningCancelled&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw FileReadTooLargeError(fileTooLargeMessage(regularFileSize(path)));
    } catch (const std::exception&) {
        throw DocumentReadError(path);
    }
}

// One frame per picture of the animation, each with its own cel of "Layer 1".
Artwork animationArtwork(ImportedAnimation animation)
{
    Artwork artwork = stillImageArtwork(RgbaImage(animation.width, animation.height, animation.frames.front().pixels));
    const Uuid layerId = artwork.layers.front().id;
    artwork.frames.clear();
    for (ImportedFrame& picture : animation.frames) {
        Trace cel;
        cel.image = PixelBuffer(animation.width, animation.height, picture.pixels);
        std::vector<std::uint8_t>().swap(picture.pixels);
        Frame frame;
        frame.duration = picture.durationMilliseconds;
        frame.traces.emplace(layerId, std::move(cel));
        artwork.frames.push_back(std::move(frame));
    }
    return artwork;
}

Artwork readPicture(std::span<const std::uint8_t> bytes, ImageOpenRoute route, std::ostream& log,
    const std::function<bool()>& cancelled)
{
    if (route == ImageOpenRoute::animatedImage) {
        if (auto animation = ImageImporter::decodeAnimatedFrames(bytes, cancelled);
            animation && !animation->frames.empty())
            return animationArtwork(std::move(*animation));
    }
    return stillImageArtwork(ImageImporter::decodeImageForOpening(bytes, log, cancelled), cancelled);
}

} // namespace

OpeningCancelled::OpeningCancelled()
    : std::runtime_error("Opening the file was cancelled.")
{
}

std::uint64_t documentFileBudget()
{
    return std::min<std::uint64_t>(fileLimits::maxArtworkStreamBytes(), fileLimits::pixelMemoryBudget());
}

std::string fileTooLargeMessage(std::uint64_t bytes)
{
    return "The file is too large to open: it is " + fileLimits::byteSizeText(bytes) + ", more than the "
        + fileLimits::byteSizeText(documentFileBudget()) + " a document file may be.";
}

void checkFileBeforeOpening(const std::filesystem::path& url)
{
    const std::uint64_t size = regularFileSize(url);
    if (size > documentFileBudget()) throw FileReadTooLargeError(fileTooLargeMessage(size));
    const std::vector<std::uint8_t> head = readHead(url);
    if (openRouteForFileName(url) == ImageOpenRoute::document) {
        if (!mayBeDocumentFile(head)) throw FileReadCorruptFileError();
        return;
    }
    checkPictureHead(head);
}

namespace {

OpenedFile readFileWhole(
    const std::filesystem::path& url, const DocumentServices& services, const OpeningProgress& progress)
{
    checkFileBeforeOpening(url);
    // Taken before the bytes: a file changed while read does not match it.
    const std::optional<FileStamp> stamp = regularFileStamp(url);
    const std::vector<std::uint8_t> bytes = readWholeFile(url, progress);
    const ImageOpenRoute route = openRouteForFileName(url);
    OpenedFile opened;
    // The decoders look at the cancel as they go, not only once they are done.
    if (route != ImageOpenRoute::document) {
        try {
            opened.artwork = readPicture(bytes, route, services.log ? *services.log : std::cout, progress.cancelled);
        } catch (const ReadingCancelled&) {
            throw OpeningCancelled();
        }
        opened.isPicture = true;
    } else {
        try {
            opened.artwork
                = readDocumentFileUnlessCancelled(bytes, services, progress.cancelled, &opened.leftOut).artwork;
        } catch (const ReadingCancelled&) {
            throw OpeningCancelled();
        }
        if (progress.cancelled && progress.cancelled()) throw OpeningCancelled();
        opened.fileDigest = digest::sha256Hex(bytes);
        opened.fileStamp = stamp;
    }
    // Cancelled while the bytes were decoded: what was decoded is dropped.
    if (progress.cancelled && progress.cancelled()) throw OpeningCancelled();
    if (progress.fraction) progress.fraction(1.0);
    return opened;
}

} // namespace

std::optional<OpeningNote> openingNote(const std::filesystem::path& file, const std::vector<std::string>& leftOut)
{
    if (leftOut.empty()) return std::nullopt;
    // A file of many damaged slices names the first of them.
    constexpr std::size_t named = 8;
    OpeningNote note;
    note.message = "The document “" + file.filename().string() + "” opened without part of it.";
    for (std::size_t i = 0; i < leftOut.size() && i < named; ++i) note.informative += leftOut[i] + "\n";
    if (leftOut.size() > named)
        note.informative += "And " + std::to_string(leftOut.size() - named) + " more couldn’t be read.\n";
    note.informative += "Saving the document writes it without what was left out.";
    return note;
}

OpenedFile readFileForOpening(
    const std::filesystem::path& url, const DocumentServices& services, const OpeningProgress& progress)
{
    // However far it got: a file is never half opened, and memory running
    // out is told as the file being too large.
    try {
        return readFileWhole(url, services, progress);
    } catch (const std::bad_alloc&) {
        throw notEnoughMemoryToOpen();
    } catch (const std::length_error&) {
        throw notEnoughMemoryToOpen();
    }
}

DocumentServices DocumentState::readingServices() const
{
    DocumentServices services = documentServices();
    // Fonts are looked up on the main thread, when the document is finished.
    services.checkMissingFonts = nullptr;
    // The shared notification centre belongs to the main thread too; reading posts nothing.
    services.notifications = nullptr;
    return services;
}

void DocumentState::load(const std::filesystem::path& url)
{
    suppressDirty_ = true;
    finishOpening(readFileForOpening(url, readingServices()), url);
}

void DocumentState::finishOpening(OpenedFile file, const std::filesystem::path& url)
{
    suppressDirty_ = true;
    if (file.isPicture) {
        finishPicture(std::move(file.artwork), url);
        return;
    }
    // Fonts resolved while opening changed the artwork: the document opens
    // with changes to save (there is no undo step for them).
    const DocumentServices services = documentServices();
    const bool fontsChanged = services.checkMissingFonts && services.checkMissingFonts(file.artwork);
    finishDocumentFile(std::move(file.artwork), url, std::move(file.fileDigest), file.fileStamp);
    if (fontsChanged) setIsDirty(true);
}

void DocumentState::finishPicture(Artwork artwork, const std::filesystem::path& url)
{
    beginLoad();
    openedPicture_ = url;
    setDocument(FernoFileDocument {std::move(artwork)});
    setDocumentName(url.stem().string());
    // No file: saving asks for an artwork file and never writes the picture.
    setFileURL(std::nullopt);
    setHasDocument(true);
    // The next step is judged against the document as opened.
    historyManager_->followDocument(historyGetter());
    markClean(historyManager_->markPosition());
    if (environment_.noteRecentDocument) environment_.noteRecentDocument(url);
    endLoadGraceLater();
}
void DocumentState::finishDocumentFile(Artwork artwork, const std::filesystem::path& url,
    std::optional<std::string> fileDigest, std::optional<FileStamp> fileStamp)
{
    beginLoad();
    fileStamp_ = fileStamp;
    setDocument(FernoFileDocument {std::move(artwork)});
    setFileURL(url);
    setHasDocument(true);
    // The next step is judged against the document as opened.
    historyManager_->followDocument(historyGetter());
    markClean(historyManager_->markPosition());
    if (environment_.noteRecentDocument) environment_.noteRecentDocument(url);

    SavedHistory::attachStore(*historyManager_, url, settings_, environment_.history, std::move(fileDigest));
    if (settings_.persistSessionHistory()) restoreSavedHistory();
    endLoadGraceLater();
}

HistoryManager::UpdateArtwork DocumentState::historyUpdater() const
{
    return [guard = guard()](Artwork artwork) {
        const auto self = guard.lock();
        if (!self) return;
        DocumentState& state = **self;
        FernoFileDocument document = state.artwork();
        document.artwork = std::move(artwork);
        // Running a step is an edit even within a load's grace period: only
        // the notifications that follow a load are passed over.
        const bool wasSuppressed = state.suppressDirty_;
        state.suppressDirty_ = false;
        state.clearSilentArtwork(std::move(document));
        state.suppressDirty_ = wasSuppressed;
    };
}

HistoryManager::GetArtwork DocumentState::historyGetter() const
{
    return [guard = guard()] {
        if (const auto self = guard.lock()) return (*self)->shownArtwork();
        return Artwork::make(64, 64);
    };
}

void DocumentState::restoreSavedHistory()
{
    const HistoryFileFormat::ReadLimits limits
        = SavedHistory::readLimits(shownArtwork(), settings_.maxHistoryActions(), fileLimits::pixelMemoryBudget());
    if (!environment_.historyReader) {
        SavedHistory::restoreHistory(*historyManager_, historyUpdater(), historyGetter(), limits);
        return;
    }
    const auto store = std::dynamic_pointer_cast<HistoryDiskStore>(historyManager_->diskStore());
    std::error_code error;
    if (!store || !std::filesystem::exists(store->historyFilePath(), error)) return;
    // Installed only onto the history as it is now: an edit, undo or another
    // load before the file is in leaves the file where it is.
    const std::int64_t revision = historyManager_->revision();
    const std::uint64_t generation = loadGeneration_;
    const std::uint64_t edits = editGeneration_;
    // The document's digests are taken on the reader too, of the document as
    // it is now (a copy shares its pixels); they are used only while nothing
    // it holds has changed since, an edit in the load's grace period included.
    const std::uint64_t content = contentRevision_;
    environment_.historyReader->submit([file = store->historyFilePath(), limits, scheduler = &scheduler_,
                                           guard = guard(), store = std::weak_ptr(store), revision, generation, edits,
                                           content, artwork = shownArtwork()] {
        // Unreadable, or beyond what the history can hold: it stays on disk,
        // and the note says no step came back.
        auto read = std::make_shared<SavedHistory::ReadHistory>(SavedHistory::readHistoryFile(file, limits, artwork));
        scheduler->post([guard, store, revision, generation, edits, content, read] {
            const auto self = guard.lock();
            if (!self) return;
            DocumentState& state = **self;
            HistoryManager& history = *state.historyManager_;
            if (state.loadGeneration_ != generation || state.editGeneration_ != edits || history.revision() != revision
                || history.entryCount() != 0 || history.diskStore() != store.lock())
                return;
            if (!read->decoded) {
                SavedHistory::noteUnread(history);
                return;
            }
            const bool unchanged = state.contentRevision_ == content && read->digests;
            SavedHistory::installHistory(history, *read->decoded, state.historyUpdater(), state.historyGetter(),
                unchanged ? &*read->digests : nullptr);
        });
    });
}

void DocumentState::importHistory(const std::filesystem::path& file)
{
    SavedHistory::importHistory(*historyManager_, file, historyUpdater(), historyGetter());
}

} // namespace ferno
