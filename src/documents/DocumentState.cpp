#include "documents/DocumentState.h"

#include "docking/DockingLayoutEngine.h"
#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "formats/DocumentFile.h"
#include "history/HistoryDiskStore.h"
#include "history/SavedHistory.h"
#include "platform/Digest.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <utility>

namespace ferno {

DocumentReadError::DocumentReadError(const std::filesystem::path& path)
    : std::runtime_error("The file “" + path.filename().string() + "” couldn’t be opened because it couldn’t be read.")
{
}

namespace {

Scheduler& requiredScheduler(Scheduler* scheduler)
{
    if (!scheduler) throw std::logic_error("a document state needs a scheduler");
    return *scheduler;
}

} // namespace

DocumentState::DocumentState(DocumentEnvironment environment)
    : environment_(std::move(environment))
    , scheduler_(requiredScheduler(environment_.scheduler))
    , settings_(environment_.settings ? *environment_.settings : AppSettings::shared())
    , notifications_(environment_.notifications ? *environment_.notifications : NotificationCenter::shared())
    , alive_(std::make_shared<DocumentState*>(this))
    , document_ {Artwork::make(64, 64)}
    , historyManager_(std::make_unique<HistoryManager>(settings_, environment_.strokes))
    , dockingEngine_(std::make_unique<DockingLayoutEngine>(scheduler_))
{
    historyManager_->followDocument(historyGetter());
    mutationObserver_ = notifications_.addObserver(std::string(documentMutatedNotification),
        [this](const Notification& notification) { onDocumentMutated(notification); });
    historyManager_->moved.connect([this] { onHistoryMoved(); });
}

DocumentState::~DocumentState()
{
    notifications_.removeObserver(mutationObserver_);
    if (silentSyncTask_) scheduler_.cancel(*silentSyncTask_);
    // Tasks still queued find the guard gone and do nothing.
    alive_.reset();
}

template <class T> void DocumentState::setField(Property property, T& storage, T value)
{
    if (storage == value) return;
    storage = std::move(value);
    changed(property);
}

// ---- Observed fields ---------------------------------------------------------

void DocumentState::setDocument(FernoFileDocument document)
{
    document_ = std::move(document);
    ++contentRevision_;
    liveEditUntold_ = false; // told now
    ++documentWrites_;
    changed(Property::document);
    markDirty();
}

void DocumentState::setHasDocument(bool value)
{
    setField(Property::hasDocument, hasDocument_, value);
}
void DocumentState::setFileURL(std::optional<std::filesystem::path> url)
{
    setField(Property::fileURL, fileURL_, std::move(url));
}
void DocumentState::setIsDirty(bool value)
{
    if (value) cleanMark_.reset();
    setField(Property::isDirty, isDirty_, value);
}
void DocumentState::setDocumentName(std::optional<std::string> name)
{
    setField(Property::documentName, documentName_, std::move(name));
}
void DocumentState::setIsSaving(bool value)
{
    setField(Property::isSaving, isSaving_, value);
}
void DocumentState::setSaveProgress(double value)
{
    setField(Property::saveProgress, saveProgress_, value);
}
void DocumentState::setSaveError(std::optional<std::string> message)
{
    setField(Property::saveError, saveError_, std::move(message));
}
void DocumentState::clearSaveError()
{
    setSaveError(std::nullopt);
}

void DocumentState::setCurrentOperation(std::shared_ptr<ProgressOperation> operation)
{
    currentOperation_ = std::move(operation);
    changed(Property::currentOperation);
}

std::string DocumentState::displayName() const
{
    if (documentName_) return *documentName_;
    if (hasDocument_ && fileURL_) return fileURL_->stem().string();
    return "Untitled";
}

std::filesystem::path DocumentState::proposedSaveFile(std::string_view suffix) const
{
    const std::filesystem::path name = displayName() + std::string(suffix);
    if (fileURL_) return fileURL_->parent_path() / name;
    if (openedPicture_) return openedPicture_->parent_path() / name;
    return name;
}

void DocumentState::beginLoad()
{
    ++loadGeneration_;
    openedPicture_.reset();
}

// ---- Dirty marking -----------------------------------------------------------

void DocumentState::markDirty()
{
    noteEdit(historyManager_->isMoving());
}

void DocumentState::noteEdit(bool byHistoryMove, std::optional<std::uint64_t> counted)
{
    if (suppressDirty_ || holdsReplayCopy_ || !hasDocument_) return;
    hasHadUserEdit_ = true;
    if (!counted)
        ++editGeneration_;
    else if (!byHistoryMove && cleanGeneration_ >= *counted)
        return; // the edit was in the document its file now holds
    if (!byHistoryMove) {
        setField(Property::isDirty, isDirty_, true);
        return;
    }
    // A step run by a move that is still under way: onHistoryMoved settles
    // it once the history stands where the move leaves it.
    if (historyManager_->isMoving()) {
        movedDocument_ = true;
        return;
    }
    setField(Property::isDirty, isDirty_, !(cleanMark_ && historyManager_->isAt(*cleanMark_)));
}

void DocumentState::onHistoryMoved()
{
    // Steps that change no document (view settings) leave the mark alone.
    const bool edited = std::exchange(movedDocument_, false);
    if (holdsReplayCopy_ || !hasDocument_) return;
    if (cleanMark_ && historyManager_->isAt(*cleanMark_))
        setField(Property::isDirty, isDirty_, false);
    else if (edited)
        setField(Property::isDirty, isDirty_, true);
}

void DocumentState::takeBackEditsSince(std::uint64_t generation)
{
    // An edit counted since the last clean mark, before `generation`, stands.
    if (cleanGeneration_ != generation) return;
    markClean(cleanMark_);
}

void DocumentState::markClean(std::shared_ptr<const HistoryManager::PositionMark> mark)
{
    cleanMark_ = std::move(mark);
    cleanGeneration_ = editGeneration_;
    setField(Property::isDirty, isDirty_, false);
}

void DocumentState::onDocumentMutated(const Notification& notification)
{
    if (!concernsDocument(notification, id_)) return;
    // A display setting (checker colours, canvas border) redraws the canvas
    // but is no edit of the document.
    if (mutatedAspect(notification) == aspect::settings) return;
    // Nor is showing another frame (a click, the transport, playback).
    if (mutatedAspect(notification) == aspect::activeFrame) return;
    // A post made while marking is suppressed (a replay lending the steps
    // the document) is no edit, even though the mark would land after the
    // suppression ended.
    if (suppressDirty_ || holdsReplayCopy_) return;
    // Marked after the poster's turn, so a post made while loading is still
    // covered by the load's suppression. Counted now: a save begun before
    // the mark runs already holds the edit, and its clean mark stands.
    const std::uint64_t counted = ++editGeneration_;
    scheduler_.post([guard = guard(), byHistoryMove = historyManager_->isMoving(), counted] {
        if (const auto self = guard.lock()) (*self)->noteEdit(byHistoryMove, counted);
    });
}

// ---- Live edits --------------------------------------------------------------

FernoFileDocument DocumentState::artwork() const
{
    FernoFileDocument shown = document_;
    if (silentArtwork_) shown.artwork = *silentArtwork_;
    return shown;
}

void DocumentState::clearSilentArtwork(FernoFileDocument document)
{
    if (silentSyncTask_) scheduler_.cancel(*silentSyncTask_);
    silentSyncTask_.reset();
    silentArtwork_.reset();
    setDocument(std::move(document));
}

void DocumentState::commitArtworkSilently(Artwork artwork, bool edited)
{
    silentArtwork_ = std::move(artwork);
    ++contentRevision_;
    canvas_.bump();
    // The gesture's steps are recorded as it ends, before the canvas hands
    // its pixels over: the history judges the next step against the
    // document with them, or that step would take the gesture for its own.
    if (edited) historyManager_->followDocument(historyGetter());
    if (edited) markDirty();
    notifications_.post(std::string(command::canvasArtworkCommitted), nullptr, {{std::string(infoKey::object), id_}});
    scheduleSilentSync();
}

void DocumentState::scheduleSilentSync()
{
    if (silentSyncTask_) scheduler_.cancel(*silentSyncTask_);
    silentSyncTask_ = scheduler_.after(silentFoldDelay, [guard = guard()] {
        if (const auto self = guard.lock()) (*self)->foldSilentArtwork();
    });
}

void DocumentState::takeInLiveEdit()
{
    if (!silentArtwork_) return;
    document_.artwork = std::move(*silentArtwork_);
    silentArtwork_.reset();
    ++contentRevision_;
    liveEditUntold_ = true;
}

void DocumentState::foldSilentArtwork()
{
    silentSyncTask_.reset();
    takeInLiveEdit();
    if (!liveEditUntold_) return;
    liveEditUntold_ = false;
    // The commit already marked the edit; the fold itself is none.
    const bool wasSuppressed = suppressDirty_;
    suppressDirty_ = true;
    ++documentWrites_;
    changed(Property::document);
    suppressDirty_ = wasSuppressed;
}

// ---- Opening -----------------------------------------------------------------

void DocumentState::endLoadGraceLater()
{
    scheduler_.after(loadGracePeriod, [guard = guard()] {
        if (const auto self = guard.lock()) (*self)->suppressDirty_ = false;
    });
}

void DocumentState::loadNewArtwork(Artwork artwork, std::optional<std::string> name)
{
    suppressDirty_ = true;
    beginLoad();
    setDocument(FernoFileDocument {std::move(artwork)});
    setDocumentName(std::move(name));
    setFileURL(std::nullopt);
    setHasDocument(true);
    // The next step is judged against the document as opened.
    historyManager_->followDocument(historyGetter());
    markClean(historyManager_->markPosition());
    hasHadUserEdit_ = false;
    endLoadGraceLater();
}

DocumentServices DocumentState::documentServices() const
{
    DocumentServices services = environment_.document;
    if (!services.notifications) services.notifications = &notifications_;
    if (!services.log) services.log = environment_.log;
    return services;
}

// ---- Saving ------------------------------------------------------------------

namespace {

// The artwork's file written beside path as it is encoded, with the digest
// of its bytes; DocumentSaveError on failure.
AtomicFileWriter writeSaveFile(
    const std::filesystem::path& path, const ArtworkFileCodec& codec, const Artwork& snapshot, std::string& digest)
{
    return writeDocumentPieces(path, [&](const DocumentBytesWriter& write) {
        digest::Sha256 sha;
        codec.encodeInPieces(snapshot, [&](std::span<const std::uint8_t> bytes) {
            sha.update(bytes);
            write(bytes);
        });
        digest = sha.hex();
    });
}

} // namespace

Artwork DocumentState::prepareSaveSnapshot()
{
    notifications_.post(
        std::string(textToolAutoCommitNotification), nullptr, {{std::string(infoKey::documentStateID), id_}});
    FernoFileDocument shown = artwork();
    return shown.makeSaveSnapshot(documentServices());
}

void DocumentState::didWrite(const std::filesystem::path& url, const Artwork& saved, std::uint64_t generation,
    std::shared_ptr<const HistoryManager::PositionMark> savedAt, std::optional<std::string> fileDigest,
    const HistoryContentDigests* digests)
{
    fileStamp_ = regularFileStamp(url);
    if (fileURL_ != url) {
        setFileURL(url);
        // The document now belongs to its artwork file: its name comes from it.
        setDocumentName(std::nullopt);
    }
    // An edit made while the bytes were being made is not in the file; an
    // undo back to where the snapshot was taken gives the file's document.
    cleanMark_ = std::move(savedAt);
    if (editGeneration_ == generation) markClean(cleanMark_);
    clearSaveError();
    if (environment_.noteRecentDocument) environment_.noteRecentDocument(url);
    // A document saved for the first time gets the spill store it would have
    // had if it had been opened from this file.
    if (!historyManager_->diskStore())
        HistoryDiskStore::attach(*historyManager_,
            std::make_shared<HistoryDiskStore>(
                HistoryDiskStore::documentIDForFile(url), settings_, environment_.history));
    SavedHistory::documentSaved(
        *historyManager_, saved, url, settings_, std::move(fileDigest), digests, cleanMark_.get());
}

void DocumentState::write()
{
    if (fileURL_) writeAs(*fileURL_);
}

void DocumentState::writeAs(const std::filesystem::path& path)
{
    checkArtworkFileName(path);
    if (commitPendingEdits) commitPendingEdits();
    const std::uint64_t generation = editGeneration_;
    const Artwork snapshot = prepareSaveSnapshot();
    const auto savedAt = historyManager_->markPosition();
    const ArtworkFileCodec& codec
        = environment_.document.codec ? *environment_.document.codec : ArtworkFileCodec::standard();
    std::string digest;
    AtomicFileWriter file = writeSaveFile(path, codec, snapshot, digest);
    commitDocumentFile(path, file);
    didWrite(path, snapshot, generation, savedAt, std::move(digest));
}

void DocumentState::save()
{
    if (!fileURL_) {
        requestSaveAs();
        return;
    }
    saveTo(*fileURL_);
}

void DocumentState::saveTo(const std::filesystem::path& url)
{
    if (commitPendingEdits) commitPendingEdits();
    setIsSaving(true);
    setSaveProgress(0);
    const double start = scheduler_.clock().now();

    auto timer = std::make_shared<Scheduler::TaskId>(0);
    Scheduler* scheduler = &scheduler_;
    *timer = scheduler_.every(saveProgressInterval, [guard = guard(), timer, scheduler] {
        const auto self = guard.lock();
        if (!self || !(*self)->isSaving_) {
            scheduler->cancel(*timer);
            return;
        }
        DocumentState& state = **self;
        if (state.saveProgress_ < saveProgressCeiling)
            state.setSaveProgress(state.saveProgress_ + (saveProgressCeiling - state.saveProgress_) * 0.08);
    });

    const std::uint64_t generation = editGeneration_;
    const std::uint64_t loaded = loadGeneration_;
    auto snapshot = std::make_shared<const Artwork>(prepareSaveSnapshot());
    const auto savedAt = historyManager_->markPosition();
    const ArtworkFileCodec* codec
        = environment_.document.codec ? environment_.document.codec : &ArtworkFileCodec::standard();

    // A history saved beside the file is checked against the snapshot's
    // digests: taken on the worker too, as the file is written from it.
    const bool takeDigests = settings_.persistSessionHistory() && historyManager_->entryCount() > 0;

    auto finish = [guard = guard(), scheduler, timer, url, snapshot, generation, savedAt, loaded, start](
                      std::shared_ptr<AtomicFileWriter> file, std::optional<std::string> digest,
                      std::optional<HistoryContentDigests> digests, std::optional<std::string> failure) {
        scheduler->cancel(*timer);
        const auto self = guard.lock();
        if (!self) return;
        DocumentState& state = **self;
        if (file) {
            try {
                commitDocumentFile(url, *file);
                if (state.loadGeneration_ == loaded)
                    state.didWrite(
                        url, *snapshot, generation, savedAt, std::move(digest), digests ? &*digests : nullptr);
            } catch (const DocumentSaveError& e) {
                failure = e.what();
            }
        }
        if (failure) state.setSaveError(std::move(failure));
        state.setSaveProgress(1.0);
        const double wait = std::max(0.0, minimumSavingDisplay - (scheduler->clock().now() - start));
        scheduler->after(wait, [guard] {
            if (const auto again = guard.lock()) {
                (*again)->setIsSaving(false);
                (*again)->setSaveProgress(0);
            }
        });
    };

    // The file is written on the worker as it is encoded; the main thread
    // puts it in place.
    auto encode = [scheduler, codec, url, snapshot, takeDigests, finish = std::move(finish)] {
        std::shared_ptr<AtomicFileWriter> file;
        std::optional<std::string> digest;
        std::optional<HistoryContentDigests> digests;
        std::optional<std::string> failure;
        try {
            std::string written;
            file = std::make_shared<AtomicFileWriter>(writeSaveFile(url, *codec, *snapshot, written));
            digest = std::move(written);
        } catch (const DocumentSaveError& e) {
            failure = e.what();
        }
        // Left to the history's save when they cannot be taken here.
        if (file && takeDigests) {
            try {
                digests = SavedHistory::contentDigests(*snapshot);
            } catch (const std::exception&) {
            }
        }
        scheduler->post([finish, file = std::move(file), digest = std::move(digest), digests = std::move(digests),
                            failure = std::move(failure)]() mutable {
            finish(std::move(file), std::move(digest), std::move(digests), std::move(failure));
        });
    };
    if (environment_.saveWorker)
        environment_.saveWorker->submit(std::move(encode));
    else
        encode();
}

void DocumentState::keepOrDropSavedHistory()
{
    if (!fileURL_) return;
    // Another program (or another editor) wrote the file since this one read
    // or saved it: the saved history beside it is that writer's, or stale,
    // and not this editor's to replace or drop. Told by one look at the
    // path, never by reading it: a close must not wait on a pipe put in the
    // file's place or on a large file on a slow mount.
    if (fileStamp_ && regularFileStamp(*fileURL_) != fileStamp_) return;
    // Changes thrown away leave the file as it was saved, and with it the
    // history saved beside it.
    if (isDirty_) {
        if (!settings_.persistSessionHistory())
            HistoryDiskStore::deleteHistoryFile(HistoryDiskStore::documentIDForFile(*fileURL_));
    } else {
        SavedHistory::documentClosedUnchanged(*historyManager_, shownArtwork(), *fileURL_, settings_);
    }
}

void DocumentState::requestSaveAs()
{
    setField(
        Property::saveAsRequest, saveAsRequest_, std::optional<SaveAsRequest>(SaveAsRequest {displayName() + ".frn"}));
}

bool DocumentState::answerSaveAs(std::optional<std::filesystem::path> chosen)
{
    if (!chosen) {
        setField(Property::saveAsRequest, saveAsRequest_, std::optional<SaveAsRequest>());
        return false;
    }
    try {
        checkArtworkFileName(*chosen);
    } catch (const DocumentSaveError& e) {
        setSaveError(e.what());
        return false;
    }
    setField(Property::saveAsRequest, saveAsRequest_, std::optional<SaveAsRequest>());
    saveTo(*chosen);
    return true;
}

} // namespace ferno
