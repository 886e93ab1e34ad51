// Opening a file into a document state: the route by file name, pictures as
// new untitled artworks, document files with their saved history.

#include "documents/DocumentState.h"

#include "base/AtomicFile.h"
#include "formats/ArtworkImageImport.h"
#include "formats/ImageImporter.h"
#include "history/SavedHistory.h"

#include <iostream>

namespace ferno {

namespace {

std::vector<std::uint8_t> readWholeFile(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) throw DocumentReadError(path);
    try {
        const std::string contents = readFile(path);
        return std::vector<std::uint8_t>(contents.begin(), contents.end());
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

std::optional<Artwork> readPicture(std::span<const std::uint8_t> bytes, ImageOpenRoute route, std::ostream& log)
{
    if (route == ImageOpenRoute::animatedImage) {
        if (auto animation = ImageImporter::decodeAnimatedFrames(bytes); animation && !animation->frames.empty())
            return animationArtwork(std::move(*animation));
    }
    auto image = ImageImporter::decodeImage(bytes, log);
    if (!image) return std::nullopt;
    return stillImageArtwork(std::move(*image));
}

} // namespace

void DocumentState::load(const std::filesystem::path& url)
{
    suppressDirty_ = true;
    const std::vector<std::uint8_t> bytes = readWholeFile(url);
    const ImageOpenRoute route = openRouteForFileName(url);
    if (route != ImageOpenRoute::document) {
        auto artwork = readPicture(bytes, route, environment_.log ? *environment_.log : std::cout);
        if (!artwork) throw FileReadCorruptFileError();
        finishPicture(std::move(*artwork), url);
        return;
    }
    DocumentServices services = documentServices();
    // Fonts resolved while reading changed the artwork: the document opens
    // with changes to save (there is no undo step for them).
    bool fontsChanged = false;
    if (services.checkMissingFonts)
        services.checkMissingFonts = [check = std::move(services.checkMissingFonts), &fontsChanged](Artwork& artwork) {
            fontsChanged = check(artwork) || fontsChanged;
            return fontsChanged;
        };
    FernoFileDocument document = FernoFileDocument::readDocumentFile(bytes, services);
    finishDocumentFile(std::move(document.artwork), url);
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
    setIsDirty(false);
    if (environment_.noteRecentDocument) environment_.noteRecentDocument(url);
    endLoadGraceLater();
}

void DocumentState::finishDocumentFile(Artwork artwork, const std::filesystem::path& url)
{
    beginLoad();
    setDocument(FernoFileDocument {std::move(artwork)});
    setFileURL(url);
    setHasDocument(true);
    setIsDirty(false);
    if (environment_.noteRecentDocument) environment_.noteRecentDocument(url);

    const HistoryManager::UpdateArtwork apply = [guard = guard()](Artwork restored) {
        const auto self = guard.lock();
        if (!self) return;
        DocumentState& state = **self;
        // Keeps the load's suppression as it was, so restoring never ends the
        // grace period early.
        const bool wasSuppressed = state.suppressDirty_;
        state.suppressDirty_ = true;
        state.document_.artwork = std::move(restored);
        state.changed(Property::document);
        state.suppressDirty_ = wasSuppressed;
    };
    const HistoryManager::GetArtwork current = [guard = guard()] {
        if (const auto self = guard.lock()) return (*self)->document_.artwork;
        return Artwork::make(64, 64);
    };
    SavedHistory::documentOpened(*historyManager_, url, settings_, environment_.history, apply, current);
    endLoadGraceLater();
}

void DocumentState::importHistory(const std::filesystem::path& file)
{
    const HistoryManager::UpdateArtwork apply = [guard = guard()](Artwork artwork) {
        const auto self = guard.lock();
        if (!self) return;
        DocumentState& state = **self;
        FernoFileDocument document = state.document_;
        document.artwork = std::move(artwork);
        state.setDocument(std::move(document));
        state.markDirty();
    };
    const HistoryManager::GetArtwork current = [guard = guard()] {
        if (const auto self = guard.lock()) return (*self)->document_.artwork;
        return Artwork();
    };
    SavedHistory::importHistory(*historyManager_, file, apply, current);
}

} // namespace ferno
