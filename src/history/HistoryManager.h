#pragma once

// The undo history of one open document: a list of steps, each with an undo
// and a redo action, the position between applied steps and the redo tail,
// and a parallel list of storable twins for the steps that carry a payload.
// Main thread only. Recording stores a step; undo, redo and jumps only run
// the stored actions, one step at a time and in order.

#include "base/Scheduler.h"
#include "base/Signal.h"
#include "base/Uuid.h"
#include "history/BackgroundWorker.h"
#include "history/ChangedPixel.h"
#include "history/HistoryActionCategory.h"
#include "history/HistoryEntry.h"
#include "history/HistoryPayload.h"
#include "history/HistorySpillStore.h"
#include "history/SerializableHistoryEntry.h"
#include "history/TilemapMutationDelta.h"
#include "model/Artwork.h"
#include "model/PixelBuffer.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class AppSettings;

class HistoryManager {
public:
    using Action = HistoryEntry::Action;
    using TilemapMutationDelta = ferno::TilemapMutationDelta;
    // The document accessors every write-back goes through.
    using GetArtwork = std::function<Artwork()>;
    using UpdateArtwork = std::function<void(Artwork)>;

    // A remembered position of the history (a value of currentIndex).
    struct HistoryMark {
        std::int64_t index = 0;
    };

    // The observable properties, for willChange and changed.
    enum class Property {
        entryCount,
        currentIndex,
        revision,
        totalPrunedCount,
        actionsRecordedTotal,
        onActionRecorded,
        diskStore,
        baseSnapshotCounter,
        pendingStrokeRecordTail,
        leftOutSteps,
    };

    // Which layer and frame a step addressed by position, by id. A step whose
    // position no longer holds the remembered id changes nothing when undone
    // or redone (the layer was deleted or moved meanwhile). An absent id is
    // not checked.
    struct PositionCheck {
        std::optional<Uuid> layerId;
        std::optional<Uuid> frameId;

        static PositionCheck capture(
            const Artwork& artwork, std::int64_t layerIndex, std::optional<std::int64_t> frameIndex);
        bool holds(const Artwork& artwork, std::int64_t layerIndex, std::optional<std::int64_t> frameIndex) const;
    };

    // The one cel a live step edited: its layer and frame by position, with
    // the ids those positions held when the step was recorded. The step acts
    // on that cel whichever frame is active when it runs, and changes nothing
    // once either position holds something else (or is gone).
    struct CelTarget {
        std::int64_t layerIndex = -1;
        std::int64_t frameIndex = -1;
        std::optional<Uuid> layerId;
        std::optional<Uuid> frameId;

        static CelTarget capture(const Artwork& artwork, std::int64_t layerIndex, std::int64_t frameIndex);
        // The layer in the artwork's active frame.
        static CelTarget active(const Artwork& artwork, std::int64_t layerIndex);
        bool holds(const Artwork& artwork) const;
    };

    // The undo data of one stroke, prepared off the main thread.
    struct PreparedStrokePayload {
        struct BBox {
            BoundingBoxDelta undo;
            BoundingBoxDelta redo;
        };
        struct Tiled {
            std::vector<BoundingBoxDelta> undo;
            std::vector<BoundingBoxDelta> redo;
        };
        std::variant<BBox, Tiled> kind;
        std::int64_t layerIndex = 0;
        std::int64_t frameIndex = 0;
    };

    // A stroke recording waiting for its undo data; the most recent one is
    // the history's pendingStrokeRecordTail.
    class StrokeRecording {
    public:
        // The step was appended, or dropped (nothing to record).
        bool isFinished() const { return finished_; }

    private:
        friend class HistoryManager;
        bool finished_ = false;
    };

    // Where stroke undo data is prepared and how the result comes back to the
    // main thread. Without a worker the data is prepared at once; without a
    // scheduler prepared strokes land when the history is next flushed.
    struct StrokeServices {
        Scheduler* scheduler = nullptr;
        BackgroundWorker* worker = nullptr;
    };

    // Tile size of the tiled capture and its thresholds.
    static constexpr int captureTileSize = 64;
    static constexpr double sparseDensity = 0.1;
    static constexpr std::int64_t sparseArea = 4096;

    explicit HistoryManager(AppSettings& settings);
    HistoryManager(AppSettings& settings, StrokeServices services);
    ~HistoryManager();
    HistoryManager(const HistoryManager&) = delete;
    HistoryManager& operator=(const HistoryManager&) = delete;

    // ---- Recording ---------------------------------------------------------
    // Stores one step for a change the caller already made. Steps with the
    // same coalescing key merge into one (first undo, latest redo). Stroke
    // steps still being prepared land first, so steps keep the order of the
    // edits.
    // `keeping` says what a saved history makes of the step (StepKeeping.h).
    void record(std::string actionName, std::string iconName, HistoryActionCategory category,
        std::optional<std::string> coalescingKey, std::optional<HistoryPayload> payload, Action undo, Action redo,
        StepKeeping keeping = StepKeeping::byPayload);
    // Runs the undo of a change `record` failed to store (it threw, memory
    // having run out, before it changed anything): the caller's change is
    // taken back as an undo takes it back, recording nothing while it runs.
    void takeBackUnrecorded(const Action& undo);
    // The document the steps change, read after each step, undo and redo:
    // a step recorded without a payload is then judged by what it changed
    // (history/StepRule.h), which gives it the payload that replays it or
    // passes it over.
    void followDocument(GetArtwork document);
    // The document as the history's position leaves it, for the next
    // judgement: taken again after each step, undo and redo, and by an edit
    // rolled back, whose document it had taken on the way.
    void settleDocument();
    // Asked of every step where it is recorded, from a command or a tool,
    // with the document as the step leaves it: a step it refuses is not
    // recorded, and its own undo gives the document back. The editor asks
    // the file's bounds.
    using StepAdmission = std::function<bool(const Artwork& after)>;
    void setStepAdmission(StepAdmission admission) { admission_ = std::move(admission); }
    // The caller already removed `old`: one "Deselect" step brings it back.
    void recordDeselect(Selection old, GetArtwork getArtwork, UpdateArtwork updateArtwork);
    bool isRecordingEnabled(HistoryActionCategory category) const;
    // The most steps the history holds (maxHistoryActions, at least 1).
    std::int64_t stepLimit() const;
    // Ends merging into the last step (the tool changed): the next call with
    // the same key starts a new step.
    void closeCoalescing();
    // A cel grown just now so that the gesture about to run can draw past
    // its old edge: the next step recorded (a stroke, a shape, a fill)
    // carries the growth, so that its undo gives the cel back its old place
    // and size and its redo grows it again. A no-op step drops it.
    // `pictureBefore`, the cel's picture before it grew (shared, not copied),
    // lets takeBackHeldCelGrowth give it back without taking memory.
    void holdCelGrowth(CelGrowth growth, GetArtwork getArtwork, UpdateArtwork updateArtwork,
        std::optional<PixelBuffer> pictureBefore = std::nullopt);
    // Drops a growth no step took (the gesture recorded nothing).
    void dropHeldCelGrowth() { heldGrowth_.reset(); }
    // A growth no step took goes from `artwork`, the document the gesture
    // drew in: the cel gets back its place, size and picture (or goes, when
    // the gesture made it), and the growth is dropped.
    void takeBackHeldCelGrowth(Artwork& artwork);
    bool holdsCelGrowth() const { return heldGrowth_.has_value(); }
    std::optional<CelGrowth> heldCelGrowth() const
    {
        return heldGrowth_ ? std::optional(heldGrowth_->growth) : std::nullopt;
    }

    // ---- Moving ------------------------------------------------------------
    // Each first lands the stroke steps still being prepared.
    void undo();
    void redo();
    // Applies exactly target steps afterwards (clamped into 0...count).
    void jump(std::int64_t target);
    // Removes the steps from index on without running them.
    void discardEntries(std::int64_t index);
    void clear();
    // Replaces the whole history with restored steps (oldest first), each
    // with its storable twin, and `index` of them applied (clamped into
    // 0...count). No action runs, nothing merges or is pruned, and the
    // category switches do not apply; the spill store is reset and charged
    // with every restored payload, and the budget is enforced once at the end.
    void replaceEntries(std::vector<std::pair<HistoryEntry, SerializableHistoryEntry>> steps, std::int64_t index);

    // ---- Memory ------------------------------------------------------------
    // Spills the oldest applied payloads while the memory count (the spill
    // store's, with the base snapshots) is above the RAM budget.
    void enforceMemoryBudget();
    // Counts a recorded step; every baseSnapshotFrequency steps the history
    // takes a base snapshot of the document as the step left it.
    void countTowardBaseSnapshot();
    // Drops the oldest steps while the history's payloads and snapshots
    // need more disk than the disk budget leaves them (what passes the RAM
    // budget goes to disk); the newest step always stays.
    void enforceDiskBudget();
    // Every payload and snapshot the history holds, spilled or not.
    std::int64_t payloadBytes() const;
    bool isEntrySpilled(std::int64_t index) const;
    std::string memoryUsageText() const;

    // ---- Stroke and shape recording ----------------------------------------
    // What a stroke tool calls when its stroke ends: records no step for a
    // stroke that changed no pixel, else prepares the undo data in the
    // background from value copies and appends the step in stroke order.
    // Without a worker the step is recorded at once: one that finds no
    // memory throws with the history as it was.
    void recordStroke(std::string actionName, std::string iconName, std::vector<ChangedPixel> changedPixels,
        std::int64_t layerIndex, PixelBuffer image, std::int64_t frameIndex, GetArtwork getArtwork,
        UpdateArtwork updateArtwork);
    // A sparse shape or fill over a large area, recorded at once as tiles.
    void recordShapePixelChange(std::string actionName, std::string iconName,
        const std::vector<ChangedPixel>& changedPixels, std::int64_t layerIndex, const PixelBuffer& image,
        std::int64_t frameIndex, GetArtwork getArtwork, UpdateArtwork updateArtwork);
    // What a shape or fill tool calls when it commits: no step for no
    // change, tiles when the change is sparse over a large area, else one
    // rectangle.
    void recordShape(std::string actionName, std::string iconName, const std::vector<ChangedPixel>& changedPixels,
        std::int64_t layerIndex, const PixelBuffer& image, std::int64_t frameIndex, GetArtwork getArtwork,
        UpdateArtwork updateArtwork);
    // Waits for every stroke step still being prepared and appends them in
    // stroke order. Undo, redo, jump, recording, saving and export call it.
    void flushPendingStrokes();
    std::size_t pendingStrokeCount() const { return pendingStrokes_.size(); }
    const std::shared_ptr<StrokeRecording>& pendingStrokeRecordTail() const { return pendingStrokeRecordTail_; }

    // ---- Capture and write-back (use no state of the manager) --------------
    // Whether a change is captured as tiles: sparse over a large area, or a
    // box too large to measure. Only the records' bounds are looked at.
    static bool isSparseChange(const std::vector<ChangedPixel>& changedPixels);
    static std::optional<PreparedStrokePayload> prepareStrokePayload(const std::vector<ChangedPixel>& changedPixels,
        std::int64_t layerIndex, const PixelBuffer& image, std::int64_t frameIndex);
    // The tiled capture used for shapes: always tiles, never absent.
    static HistoryPayload::TiledDeltas captureShapeTiles(const std::vector<ChangedPixel>& changedPixels,
        std::int64_t layerIndex, const PixelBuffer& image, std::int64_t frameIndex);
    // Writes one delta into an image; false when nothing was written because
    // the pixel count does not match (generation untouched).
    static bool writeDelta(PixelBuffer& image, const BoundingBoxDelta& delta);

    static void applyBoundingBoxDelta(const GetArtwork& getArtwork, const BoundingBoxDelta& delta,
        const UpdateArtwork& updateArtwork, const PositionCheck* check = nullptr);
    static void applyBoundingBoxDelta(const BoundingBoxDelta& delta, Artwork& artwork);
    static void applyStrokeTiles(const GetArtwork& getArtwork, std::int64_t layerIndex, std::int64_t frameIndex,
        const std::vector<BoundingBoxDelta>& deltas, const UpdateArtwork& updateArtwork,
        const PositionCheck* check = nullptr);
    // With `checks` (one per delta), a delta whose check fails is skipped.
    static void applyTiledDeltas(const GetArtwork& getArtwork, const std::vector<BoundingBoxDelta>& deltas,
        const UpdateArtwork& updateArtwork, const std::vector<PositionCheck>* checks = nullptr);
    static void applyFullBuffer(const GetArtwork& getArtwork, std::int64_t layerIndex,
        const std::vector<std::uint8_t>& pixels, const UpdateArtwork& updateArtwork,
        const PositionCheck* check = nullptr);
    static void applySelection(
        const GetArtwork& getArtwork, const std::optional<Selection>& selection, const UpdateArtwork& updateArtwork);
    static void applyOffset(const GetArtwork& getArtwork, std::int64_t layerIndex, const UpdateArtwork& updateArtwork,
        double x, double y, const PositionCheck* check = nullptr);
    static void applyTilemapDelta(const GetArtwork& getArtwork, const TilemapMutationDelta& delta,
        const UpdateArtwork& updateArtwork, const PositionCheck* check = nullptr);
    // Runs an edit of the active cel of the target's layer in the target's
    // frame (standing in for the active one, which is given back after), so
    // that linked cels follow as for any edit. False, with nothing run, when
    // the target no longer holds.
    static bool editTargetCel(
        Artwork& artwork, const CelTarget& target, const std::function<void(Artwork&, int)>& edit);
    // The place and size of a layer's cel in a frame and of the layer; none
    // without that cel.
    static std::optional<CelGeometry> celGeometry(
        const Artwork& artwork, std::int64_t layerIndex, std::int64_t frameIndex);
    // Gives the target's cel the place and size `to`, its picture staying
    // where it is on the canvas (cut or padded), and the layer its size;
    // false, with nothing changed, when the target no longer holds or the
    // cel has that geometry already. The cels linked with it follow. The
    // cel need not have a step's geometry "before" exactly: a document read
    // back from its file has its layers placed over the canvas.
    // `picture`, when given and of that size, is the picture the cel gets.
    static bool reshapeCel(
        Artwork& artwork, const CelTarget& target, const CelGeometry& to, const PixelBuffer* picture = nullptr);
    // A step's actions with its cel's growth: the undo runs, then shrinks
    // the cel back; the redo grows the cel, then runs. Both act on the cel
    // the target names only.
    static std::pair<Action, Action> withCelGrowth(Action undo, Action redo, const CelGrowth& growth,
        const CelTarget& target, GetArtwork getArtwork, UpdateArtwork updateArtwork);
    // applyFullBuffer and applyOffset on the target's cel; the artwork is
    // written back only when the target holds.
    // With geometry, the cel takes its size and place (and its layer its
    // size) with the pixels.
    // With index planes too, the cel takes those (when they fit its size).
    static void applyFullBuffer(const GetArtwork& getArtwork, const CelTarget& target,
        const std::vector<std::uint8_t>& pixels, const UpdateArtwork& updateArtwork,
        const CelGeometry* geometry = nullptr, const HistoryPayload::IndexPlanes* planes = nullptr);
    // The index planes of the target's cel, as a whole-cel step keeps them.
    static std::optional<HistoryPayload::IndexPlanes> indexPlanes(const Artwork& artwork, const CelTarget& target);
    static void setIndexPlanes(PixelBuffer& image, const HistoryPayload::IndexPlanes& planes);
    static void applyOffset(
        const GetArtwork& getArtwork, const CelTarget& target, const UpdateArtwork& updateArtwork, double x, double y);

    // ---- Base snapshots ----------------------------------------------------
    // The whole document at a position of the history (history/BaseSnapshot.h),
    // from which a restored history rebuilds states whose steps cannot be
    // read. A snapshot follows its position as a mark does (PositionMark)
    // and goes when its position does.
    struct BaseSnapshot {
        std::int64_t index = 0;
        HistoryPayload payload;
    };
    // The snapshots held, by position, ascending.
    std::vector<BaseSnapshot> baseSnapshots() const;
    // Puts back the snapshots of a restored history (after replaceEntries).
    void restoreBaseSnapshots(std::vector<BaseSnapshot> snapshots);
    std::int64_t baseSnapshotBytes() const;
    // Marks that `count` steps before the first one are gone for good, as
    // pruning does (a restored history whose oldest steps could not be read).
    void markPrunedStart(std::int64_t count);

    // ---- Marked positions --------------------------------------------------
    // A position of the history (the document as saved or opened there),
    // followed as the history changes: a step pruned before it moves it
    // down; a step merged into, folded away or dropped at it, or a change
    // without a step, leaves it at no position undo or redo can reach again.
    class PositionMark {
    public:
        std::optional<std::int64_t> index() const { return index_; }

    private:
        friend class HistoryManager;
        std::optional<std::int64_t> index_;
    };
    // A mark of where the history stands, with the strokes still being
    // prepared landed first.
    std::shared_ptr<const PositionMark> markPosition();
    // Whether the history stands at the mark, with no stroke step to come.
    bool isAt(const PositionMark& mark) const
    {
        return mark.index_ && *mark.index_ == currentIndex_ && pendingStrokes_.empty();
    }
    // True while an undo, a redo or a jump runs its steps.
    bool isMoving() const { return moving_; }
    // The document as the last step, undo or redo left it (none until the
    // history follows one): what the next step is made from.
    const std::optional<Artwork>& settledDocument() const { return settledDocument_; }
    // Told once an undo, a redo or a jump has run its steps.
    Signal<> moved;

    // ---- State -------------------------------------------------------------
    const std::vector<HistoryEntry>& entries() const { return entries_; }
    const std::vector<std::optional<SerializableHistoryEntry>>& serializablePayloads() const
    {
        return serializablePayloads_;
    }
    std::int64_t entryCount() const { return entryCount_; }
    std::int64_t currentIndex() const { return currentIndex_; }
    std::int64_t revision() const { return revision_; }
    std::int64_t totalPrunedCount() const { return totalPrunedCount_; }
    std::int64_t actionsRecordedTotal() const { return actionsRecordedTotal_; }
    // Counts the steps the step admission refused.
    std::int64_t stepsRefusedTotal() const { return stepsRefusedTotal_; }
    // Counts every edit handed to the history: a step recorded or merged, a
    // stroke being prepared, or one of a category not recorded. No-op steps
    // (a gesture that changed nothing) do not count, so a gesture that
    // leaves the count as it was edited nothing.
    std::int64_t editCount() const { return editCount_; }
    std::int64_t baseSnapshotCounter() const { return baseSnapshotCounter_; }
    bool canUndo() const { return currentIndex_ > 0 || !pendingStrokes_.empty(); }
    bool canRedo() const { return currentIndex_ < entryCount_; }

    // Where the document changed without a step (an edit of a kind the
    // settings do not record, or a step pruned from between others):
    // positions of the history (values of currentIndex), ascending. A saved
    // history cannot replay across them.
    const std::vector<std::int64_t>& changesWithoutStep() const { return changesWithoutStep_; }
    // What the saved history this one was restored from did not keep (the
    // names of the steps left out, where undo and redo stop). Saved again
    // with the history, so it stays with the file; cleared with the history.
    const std::vector<std::string>& leftOutSteps() const { return leftOutSteps_; }
    // Whether those names go into the next saved history: a refused
    // history's note tells this run only.
    bool leftOutStepsKeptWithFile() const { return leftOutKeptWithFile_; }
    void setLeftOutSteps(std::vector<std::string> names, bool keptWithFile = true);

    const std::function<void(std::int64_t)>& onActionRecorded() const { return onActionRecorded_; }
    void setOnActionRecorded(std::function<void(std::int64_t)> callback);
    const std::shared_ptr<HistorySpillStore>& diskStore() const { return diskStore_; }
    void setDiskStore(std::shared_ptr<HistorySpillStore> store);

    Signal<Property> willChange;
    Signal<Property> changed;

    // Where the owners of held steps listen (history/HeldSteps.h). Shared, so
    // a settle under way outlives a holder that leaves during it.
    const std::shared_ptr<Signal<>>& heldStepHolders() const { return heldStepHolders_; }

private:
    struct PendingStroke;
    struct Alive {
        HistoryManager* manager;
    };

    // False when the step admission refused it.
    bool recordStep(std::string actionName, std::string iconName, HistoryActionCategory category,
        std::optional<std::string> coalescingKey, std::optional<HistoryPayload> payload, Action undo, Action redo,
        StepKeeping keeping = StepKeeping::byPayload, bool judgedMerge = false);
    // Whether a step with the key and category merges into the last applied one.
    bool mergesIntoLast(const std::string& coalescingKey, HistoryActionCategory category) const;
    void recordPrepared(PendingStroke& stroke);
    void drainReadyStrokes();
    void dropTail(std::int64_t from);
    // Removes the oldest step, or folds a low-priority one into the step
    // before it, until the history holds its limit.
    void pruneToLimit();
    void removeEntryAt(std::int64_t position);
    void setInt(Property property, std::int64_t& storage, std::int64_t value);
    void setEntryCount() { setInt(Property::entryCount, entryCount_, static_cast<std::int64_t>(entries_.size())); }
    void noteChangeWithoutStep(std::int64_t position);
    // Applies `moveTo` (old index to new index, or none) to every live mark.
    void moveMarks(const std::function<std::optional<std::int64_t>(std::int64_t)>& moveTo);
    void endMove();
    void takeBaseSnapshot();
    void pruneOldest();

    AppSettings& settings_;
    StrokeServices services_;
    std::shared_ptr<Alive> alive_;
    std::shared_ptr<Signal<>> heldStepHolders_ = std::make_shared<Signal<>>();

    std::vector<HistoryEntry> entries_;
    std::int64_t entryCount_ = 0;
    std::int64_t currentIndex_ = 0;
    std::int64_t revision_ = 0;
    std::int64_t totalPrunedCount_ = 0;
    std::int64_t actionsRecordedTotal_ = 0;
    std::int64_t stepsRefusedTotal_ = 0;
    std::int64_t editCount_ = 0;
    std::function<void(std::int64_t)> onActionRecorded_;
    std::vector<std::optional<SerializableHistoryEntry>> serializablePayloads_;
    std::vector<std::int64_t> changesWithoutStep_;
    std::vector<std::string> leftOutSteps_;
    bool leftOutKeptWithFile_ = true;
    std::shared_ptr<HistorySpillStore> diskStore_;
    GetArtwork document_;
    StepAdmission admission_;
    std::optional<Artwork> settledDocument_;
    // While a step that changes nothing is recorded inside another
    // command's edit: the document as the steps leave it, without the
    // edit's change, which is its own step's (a fold and a base snapshot
    // taken at that step start from it).
    const Artwork* stepLeaves_ = nullptr;
    std::int64_t baseSnapshotCounter_ = 0;
    struct HeldSnapshot {
        std::shared_ptr<PositionMark> at;
        HistoryPayload payload;
    };
    std::vector<HeldSnapshot> snapshots_;
    std::shared_ptr<StrokeRecording> pendingStrokeRecordTail_;
    std::deque<std::shared_ptr<PendingStroke>> pendingStrokes_;
    struct HeldGrowth {
        CelGrowth growth;
        CelTarget target;
        GetArtwork getArtwork;
        UpdateArtwork updateArtwork;
        std::optional<PixelBuffer> pictureBefore;
    };
    std::optional<HeldGrowth> heldGrowth_;
    // The last step takes no more merges (closeCoalescing, or a call that
    // the settings switched off).
    bool coalescingClosed_ = false;
    // The document before the newest step that takes merges was first
    // recorded, for judging it again as merges come.
    struct CoalescingBase {
        Uuid entry;
        Artwork before;
    };
    std::optional<CoalescingBase> coalescingBase_;
    std::vector<std::weak_ptr<PositionMark>> marks_;
    bool moving_ = false;
};

} // namespace ferno
