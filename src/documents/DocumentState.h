#pragma once

// One open document: the document value, the file it belongs to, its name
// and dirty flag, its undo history, the four revision slices views watch, the
// live-edit copy of the artwork a canvas stroke leaves, and the state of a
// running save and of a running long operation. Every tab holds one; the
// registry finds every one by id. Main thread only.
//
// What holders use:
//   - Show the document through artwork() / shownArtwork() (the document with
//     a pending live edit folded in); write an edit back with
//     clearSilentArtwork(); a canvas ends a stroke with commitArtworkSilently().
//   - Watch `changed` for the observed fields and the slices for redraws.
//   - Open with load() or loadNewArtwork(); save with save() (background,
//     with progress) or write() (synchronous, for close and quit).
//   - A document without a file (new, pasted, or opened from a picture)
//     cannot be saved in place: save() raises a save-as request that the UI
//     answers with answerSaveAs(). A picture's own file is never written.
//
// Dirty rules: nothing marks the state dirty while suppressDirty() is set or
// before it holds a document. Assigning the document marks it, and so does
// every "Ferno.documentMutated" post that names this document or no
// document, except one with the aspect "settings" (a display setting
// changed, not the document). Loading and creating suppress marking for 0.2 s, so the
// notifications that follow a load never make a fresh document dirty.

#include "base/FileStamp.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "base/Signal.h"
#include "base/Uuid.h"
#include "documents/ProgressOperation.h"
#include "documents/RevisionSlice.h"
#include "formats/FernoFileDocument.h"
#include "history/BackgroundWorker.h"
#include "history/HistoryDiskStore.h"
#include "history/HistoryManager.h"
#include "model/Artwork.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class AppSettings;
class DockingLayoutEngine;

// The file could not be read at all (missing, a folder, no permission).
class DocumentReadError : public std::runtime_error {
public:
    explicit DocumentReadError(const std::filesystem::path& path);
};

// A file read for opening, on any thread, for finishOpening to take in.
struct OpenedFile {
    Artwork artwork;
    // Opens untitled, with the file's base name.
    bool isPicture = false;
    // SHA-256 of a document file's bytes, as read: its saved history must
    // have been recorded against these.
    std::optional<std::string> fileDigest;
    // The file as it was just before it was read.
    std::optional<FileStamp> fileStamp;
    // What of the file could not be read and opens without (a damaged
    // slice), a line each naming it.
    std::vector<std::string> leftOut;
};

// What the user is told once a file opened without part of it: a headline
// naming the file and, under it, what was left out and what a save does.
struct OpeningNote {
    std::string message;
    std::string informative;
    friend bool operator==(const OpeningNote&, const OpeningNote&) = default;
};
// None when nothing was left out.
std::optional<OpeningNote> openingNote(const std::filesystem::path& file, const std::vector<std::string>& leftOut);

// What reading a file for opening tells and asks as it goes, from the
// thread it runs on.
struct OpeningProgress {
    // The share done, 0 to 1.
    std::function<void(double)> fraction;
    // True stops the reading with OpeningCancelled.
    std::function<bool()> cancelled;
};

class OpeningCancelled : public std::runtime_error {
public:
    OpeningCancelled();
};

// The largest file opened as a document: what an artwork file's content may
// be, or half of this machine's memory when that is less.
std::uint64_t documentFileBudget();
// "The file is too large to open: it is 5.4 GB, more than the 4.3 GB a
// document file may be."
std::string fileTooLargeMessage(std::uint64_t bytes);
// What can be told from a file's size and first bytes alone, before it is
// read: DocumentReadError for a missing file or one that is not a regular
// file; FileReadTooLargeError for one past documentFileBudget, or a picture
// whose header declares more than the picture limit on a side;
// FileReadCorruptFileError for a document file that begins as neither an
// artwork file nor the older container does.
void checkFileBeforeOpening(const std::filesystem::path& url);
// The check above, then the file read whole (once, into the buffer it is
// decoded from) and decoded as load() chooses, on any thread. Throws what
// load() throws, or OpeningCancelled.
OpenedFile readFileForOpening(
    const std::filesystem::path& url, const DocumentServices& services, const OpeningProgress& progress = {});

// What a document state uses around it. The scheduler is required; the
// other members fall back to the program's shared objects.
struct DocumentEnvironment {
    Scheduler* scheduler = nullptr;
    AppSettings* settings = nullptr; // AppSettings::shared()
    NotificationCenter* notifications = nullptr; // NotificationCenter::shared()
    // Where save() encodes. Without one it encodes at once on the main thread.
    BackgroundWorker* saveWorker = nullptr;
    // The file codec and the text-layer hooks of reading and writing.
    DocumentServices document;
    HistoryDiskStore::Services history;
    HistoryManager::StrokeServices strokes;
    // Where a saved history is read when a document opens, so the document
    // shows before its history is in. Without one it is read at once.
    BackgroundWorker* historyReader = nullptr;
    // Told of each file opened or saved (the recent-documents list).
    std::function<void(const std::filesystem::path&)> noteRecentDocument;
    std::ostream* log = nullptr; // the image importer's failure lines
};

// The UI's task when a document without a file is saved: ask for an
// artwork file name (a save panel for ".frn", proposing proposedFileName).
struct SaveAsRequest {
    std::string proposedFileName;
    friend bool operator==(const SaveAsRequest&, const SaveAsRequest&) = default;
};

class DocumentState {
public:
    enum class Property {
        document,
        hasDocument,
        fileURL,
        isDirty,
        documentName,
        isSaving,
        saveProgress,
        currentOperation,
        saveAsRequest,
        saveError,
    };

    static constexpr double silentFoldDelay = 0.25;
    static constexpr double loadGracePeriod = 0.2;
    static constexpr double saveProgressInterval = 0.03;
    static constexpr double saveProgressCeiling = 0.8;
    static constexpr double minimumSavingDisplay = 1.0;

    // No document yet (hasDocument false): a blank 64 x 64 artwork stands in.
    explicit DocumentState(DocumentEnvironment environment);
    ~DocumentState();
    DocumentState(const DocumentState&) = delete;
    DocumentState& operator=(const DocumentState&) = delete;

    // ---- Identity and observed fields ---------------------------------------
    const Uuid& id() const { return id_; }

    const FernoFileDocument& document() const { return document_; }
    // Notifies on every assignment, then marks dirty (under the guards).
    void setDocument(FernoFileDocument document);

    bool hasDocument() const { return hasDocument_; }
    void setHasDocument(bool value);
    // None for an untitled document and for a picture opened as a document.
    const std::optional<std::filesystem::path>& fileURL() const { return fileURL_; }
    // The picture this untitled document was opened from, if any.
    const std::optional<std::filesystem::path>& openedPicture() const { return openedPicture_; }
    void setFileURL(std::optional<std::filesystem::path> url);
    // Dirty whenever the document is not what its file holds: an edit marks
    // it; an undo, redo or jump makes it clean exactly when the history stands
    // where the document was last saved or opened.
    bool isDirty() const { return isDirty_; }
    // Set from outside the history (an unsaved import, fonts resolved on
    // opening): no undo makes a document set dirty this way clean again.
    void setIsDirty(bool value);
    // Edits taken back whole (an edit refused for memory, given back by its
    // checkpoint): a document that stood clean at `generation`, with no mark
    // still to land, is clean again, and the marks its announced edits
    // posted since are void (editGeneration below).
    void takeBackEditsSince(std::uint64_t generation);
    const std::optional<std::string>& documentName() const { return documentName_; }
    void setDocumentName(std::optional<std::string> name);
    // documentName when set; else the file's base name when a document is
    // loaded from a file; else "Untitled".
    std::string displayName() const;
    // Where a save panel proposes to write the document: the display name
    // with the suffix (".frn", " Copy.frn"), in the folder of its file or of
    // the picture it was opened from; a bare file name for a new document.
    std::filesystem::path proposedSaveFile(std::string_view suffix) const;

    // Told of every observed change, with the field that changed.
    Signal<Property> changed;

    // ---- Managers and change signals ----------------------------------------
    HistoryManager& historyManager() { return *historyManager_; }
    // The document's panel layout: made with the state, kept while it is
    // open, never saved.
    DockingLayoutEngine& dockingEngine() { return *dockingEngine_; }
    CanvasSlice& canvas() { return canvas_; }
    LayersSlice& layers() { return layers_; }
    FramesSlice& frames() { return frames_; }
    MetaSlice& meta() { return meta_; }

    // ---- Dirty marking ------------------------------------------------------
    bool suppressDirty() const { return suppressDirty_; }
    void setSuppressDirty(bool value) { suppressDirty_ = value; }
    // Set while `document` holds a copy lent to a replay of the history:
    // nothing it does is an edit, not even a step that counts as one
    // within a load's grace period.
    bool holdsReplayCopy() const { return holdsReplayCopy_; }
    void setHoldsReplayCopy(bool value) { holdsReplayCopy_ = value; }
    bool hasHadUserEdit() const { return hasHadUserEdit_; }
    // Marks the state dirty unless suppressed or without a document.
    void markDirty();
    // Counts every edit that marked the state dirty. A job that started from
    // an earlier count knows the document was edited meanwhile (a save then
    // leaves it dirty; a long command discards its result).
    std::uint64_t editGeneration() const { return editGeneration_; }
    // Counts the writes of the document, each counted before its observers
    // are told: one that watches for writes learns of a write it has not
    // been told of yet.
    std::uint64_t documentWrites() const { return documentWrites_; }

    // ---- Live edits ---------------------------------------------------------
    // The document to show: a copy of `document` whose artwork is the
    // pending silent artwork when there is one.
    FernoFileDocument artwork() const;
    // The same artwork without a copy.
    const Artwork& shownArtwork() const { return silentArtwork_ ? *silentArtwork_ : document_.artwork; }
    const std::optional<Artwork>& silentArtwork() const { return silentArtwork_; }
    // The write side of the document views edit: cancels a pending fold,
    // drops the silent artwork and assigns the document (marks dirty).
    void clearSilentArtwork(FernoFileDocument document);
    // A finished canvas edit: shown at once (silent artwork, canvas revision
    // bumped, dirty), folded into `document` 0.25 s after the last such commit.
    // A gesture that edited nothing is handed back the same way, unmarked.
    void commitArtworkSilently(Artwork artwork, bool edited = true);
    // Restarts the 0.25 s fold timer.
    void scheduleSilentSync();
    // A command arrives while a stroke waits for its fold: the stroke
    // becomes part of `document` now, so the command edits the picture with
    // the stroke in it and the fold can no longer overwrite what the command
    // writes. Nobody is told here (a view may be reading as it paints); the
    // pending fold still tells the document's observers once, when it is due.
    void takeInLiveEdit();

    // ---- Opening ------------------------------------------------------------
    // Makes the state a new untitled, clean document holding the artwork.
    // The history, the managers and a pending silent artwork stay.
    void loadNewArtwork(Artwork artwork, std::optional<std::string> name);
    // Opens a file, chosen by its lower-cased extension: "gif" as an
    // animation (a one-image GIF as a still picture); "png", "jpg", "jpeg",
    // "bmp", "webp" as a still picture, opened untitled with the file's base
    // name and no file URL; anything else as an artwork file or the older
    // flat container, with its spill store and (with persistSessionHistory)
    // its saved history. Throws DocumentReadError when the file cannot be
    // read, FileReadTooLargeError (naming the size) for a file past the file
    // budget or a picture past its limit, FileReadCorruptFileError when no
    // reader accepts it; the state then
    // keeps what it had (marking stays suppressed).
    void load(const std::filesystem::path& url);
    // The services readFileForOpening uses for this state on a worker: the
    // font check is left to finishOpening.
    DocumentServices readingServices() const;
    // The second half of load(), on the main thread, for a file read by
    // readFileForOpening: the fonts are checked, then the state holds the
    // document as load() leaves it.
    void finishOpening(OpenedFile file, const std::filesystem::path& url);

    // ---- Saving -------------------------------------------------------------
    // Writes the shown artwork to fileURL now, whole. Without a fileURL it
    // does nothing. Throws DocumentSaveError; the old file stays intact and
    // the state stays dirty.
    void write();
    // Writes the shown artwork to path now, whole; on success path becomes
    // the fileURL (the close flows save an untitled document this way).
    // Throws DocumentSaveError, leaving fileURL and the dirty flag as they
    // were; a picture's name is refused.
    void writeAs(const std::filesystem::path& path);
    // Saves in the background: isSaving with an eased saveProgress, the file
    // written whole on the main thread, the indicator kept up at least 1 s.
    // Without a fileURL it raises a save-as request instead. A failed save
    // leaves the document's file, name and dirty flag as they were and sets
    // saveError; an edit made while the save ran leaves it dirty too.
    void save();
    // Run before the document is written: an edit held outside the history
    // (a lifted transform) is committed first, so no file keeps it half done.
    std::function<void()> commitPendingEdits;
    bool isSaving() const { return isSaving_; }
    double saveProgress() const { return saveProgress_; }
    // The user-facing message of the last failed save; cleared by a
    // successful one (and by clearSaveError once shown).
    const std::optional<std::string>& saveError() const { return saveError_; }
    void clearSaveError();

    // The pending request for an artwork file name, if any.
    const std::optional<SaveAsRequest>& saveAsRequest() const { return saveAsRequest_; }
    // Asks for a file name (Save As), proposing the display name with ".frn".
    void requestSaveAs();
    // The UI's answer: none cancels (the document stays as it was); with a
    // path the document is saved there in the background, and the path
    // becomes the fileURL once the file is written (a failed save changes
    // nothing but saveError). A path with a picture's extension is refused
    // (false, saveError set, the request stays open): artwork bytes never go
    // into a picture file.
    bool answerSaveAs(std::optional<std::filesystem::path> chosen);

    // Replaces the undo history by the steps of a history file (the user's
    // import). The file must belong to this document (canvas size, layer ids,
    // frame count); else, or when it does not read, the reader's
    // HistoryFileError is thrown and the history stays. Nothing is applied
    // now: an imported step, when undone or redone, stores its artwork here
    // and marks the document dirty; once this state is gone it does nothing.
    void importHistory(const std::filesystem::path& file);

    // What closing does to the saved history: with the document clean and
    // persistSessionHistory on, the history is written beside its file; with
    // edits discarded the file stays as saved and so does its saved history;
    // with the setting off the saved history is deleted. Nothing without a
    // file.
    void keepOrDropSavedHistory();

    // ---- Long operations ----------------------------------------------------
    const std::shared_ptr<ProgressOperation>& currentOperation() const { return currentOperation_; }
    // Notifies on every assignment.
    void setCurrentOperation(std::shared_ptr<ProgressOperation> operation);

private:
    using Guard = std::weak_ptr<DocumentState*>;

    template <class T> void setField(Property property, T& storage, T value);
    void setSaveProgress(double value);
    void setIsSaving(bool value);
    void setSaveError(std::optional<std::string> message);
    void onDocumentMutated(const Notification& notification);
    // An edit (or a step of the history run) reached the document; counted
    // is the generation a mark posted by a notification already took.
    void noteEdit(bool byHistoryMove, std::optional<std::uint64_t> counted = std::nullopt);
    void onHistoryMoved();
    // The document now is what its file holds, at this position of the history.
    void markClean(std::shared_ptr<const HistoryManager::PositionMark> mark);
    void foldSilentArtwork();
    void endLoadGraceLater();
    void finishPicture(Artwork artwork, const std::filesystem::path& url);
    void finishDocumentFile(Artwork artwork, const std::filesystem::path& url, std::optional<std::string> fileDigest,
        std::optional<FileStamp> fileStamp);
    // The saved history of the document just opened, read on the history
    // reader and installed back on the main thread while nothing has been
    // recorded or loaded meanwhile.
    void restoreSavedHistory();
    // How history steps restored or imported reach the document: as a live
    // step's would, through the shown artwork, each one an edit.
    HistoryManager::UpdateArtwork historyUpdater() const;
    HistoryManager::GetArtwork historyGetter() const;
    // Posts the text tool's auto-commit, then takes the shown artwork as it
    // will be stored.
    Artwork prepareSaveSnapshot();
    // The background save to url (the fileURL, or a Save As target).
    void saveTo(const std::filesystem::path& url);
    // A written file: it becomes the document's (name and all).
    // `digests`, when given, are those of `saved`, taken as it was written.
    void didWrite(const std::filesystem::path& url, const Artwork& saved, std::uint64_t generation,
        std::shared_ptr<const HistoryManager::PositionMark> savedAt, std::optional<std::string> fileDigest,
        const HistoryContentDigests* digests = nullptr);
    // A new document comes in: a save still running was for the old one.
    void beginLoad();
    DocumentServices documentServices() const;
    Guard guard() const { return alive_; }

    DocumentEnvironment environment_;
    Scheduler& scheduler_;
    AppSettings& settings_;
    NotificationCenter& notifications_;
    std::shared_ptr<DocumentState*> alive_;

    Uuid id_ = Uuid::random();
    FernoFileDocument document_;
    bool hasDocument_ = false;
    std::optional<std::filesystem::path> fileURL_;
    bool isDirty_ = false;
    std::optional<std::string> documentName_;
    // The picture the document was opened from (it has no file of its own).
    std::optional<std::filesystem::path> openedPicture_;
    // The document file as this state last read or wrote it.
    std::optional<FileStamp> fileStamp_;
    // Counts the documents this state held; a save finishing later writes
    // nothing back into another one.
    std::uint64_t loadGeneration_ = 0;
    std::unique_ptr<HistoryManager> historyManager_;
    std::unique_ptr<DockingLayoutEngine> dockingEngine_;
    CanvasSlice canvas_;
    LayersSlice layers_;
    FramesSlice frames_;
    MetaSlice meta_;
    std::optional<Artwork> silentArtwork_;
    std::optional<Scheduler::TaskId> silentSyncTask_;
    // A live edit taken into `document` that its observers have not heard of.
    bool liveEditUntold_ = false;
    bool suppressDirty_ = false;
    bool holdsReplayCopy_ = false;
    bool hasHadUserEdit_ = false;
    std::uint64_t editGeneration_ = 0;
    // Moved by every change of what the document holds, within a load's
    // grace period and in a replay too (where editGeneration_ stays): work
    // done on a copy taken at one count still holds for the document at it.
    std::uint64_t contentRevision_ = 0;
    // Writes of the document told to its observers (a fold of the canvas's
    // live edit among them): what an edit's checkpoint holds the document to.
    std::uint64_t documentWrites_ = 0;
    // The generation the document last stood at when marked clean.
    std::uint64_t cleanGeneration_ = 0;
    NotificationCenter::ObserverId mutationObserver_ = 0;
    // Where the history stood when the document was what its file holds.
    std::shared_ptr<const HistoryManager::PositionMark> cleanMark_;
    // A step run by the move under way reached the document.
    bool movedDocument_ = false;
    bool isSaving_ = false;
    double saveProgress_ = 0;
    std::optional<std::string> saveError_;
    std::optional<SaveAsRequest> saveAsRequest_;
    std::shared_ptr<ProgressOperation> currentOperation_;
};

} // namespace ferno
