#include "history/HistoryManager.h"

#include "history/ArtworkDiff.h"
#include "history/BaseSnapshot.h"
#include "history/HeldWorkingCopy.h"
#include "history/HistoryRestore.h"
#include "history/StepRule.h"

#include <algorithm>
#include <new>
#include <tuple>
#include <utility>

#include "settings/AppSettings.h"

#include <charconv>
#include <cstdio>

namespace ferno {

HistoryManager::HistoryManager(AppSettings& settings)
    : HistoryManager(settings, StrokeServices {})
{
}

HistoryManager::HistoryManager(AppSettings& settings, StrokeServices services)
    : settings_(settings)
    , services_(services)
    , alive_(std::make_shared<Alive>(Alive {this}))
{
}

HistoryManager::~HistoryManager()
{
    // Stroke results that arrive later find the history gone and drop their steps.
    alive_->manager = nullptr;
}

void HistoryManager::setInt(Property property, std::int64_t& storage, std::int64_t value)
{
    if (storage == value) return;
    willChange(property);
    storage = value;
    changed(property);
}

void HistoryManager::setOnActionRecorded(std::function<void(std::int64_t)> callback)
{
    willChange(Property::onActionRecorded);
    onActionRecorded_ = std::move(callback);
    changed(Property::onActionRecorded);
}

void HistoryManager::setDiskStore(std::shared_ptr<HistorySpillStore> store)
{
    willChange(Property::diskStore);
    diskStore_ = std::move(store);
    changed(Property::diskStore);
}

void HistoryManager::setLeftOutSteps(std::vector<std::string> names, bool keptWithFile)
{
    leftOutKeptWithFile_ = keptWithFile;
    if (names == leftOutSteps_) return;
    willChange(Property::leftOutSteps);
    leftOutSteps_ = std::move(names);
    changed(Property::leftOutSteps);
}

void HistoryManager::moveMarks(const std::function<std::optional<std::int64_t>(std::int64_t)>& moveTo)
{
    std::erase_if(marks_, [](const std::weak_ptr<PositionMark>& m) { return m.expired(); });
    for (const auto& weak : marks_)
        if (const auto mark = weak.lock(); mark && mark->index_) mark->index_ = moveTo(*mark->index_);
}

std::shared_ptr<const HistoryManager::PositionMark> HistoryManager::markPosition()
{
    flushPendingStrokes();
    auto mark = std::make_shared<PositionMark>();
    mark->index_ = currentIndex_;
    std::erase_if(marks_, [](const std::weak_ptr<PositionMark>& m) { return m.expired(); });
    marks_.push_back(mark);
    return mark;
}

void HistoryManager::endMove()
{
    moving_ = false;
    moved();
}

void HistoryManager::noteChangeWithoutStep(std::int64_t position)
{
    // The document no longer is what any position held.
    moveMarks([](std::int64_t) { return std::nullopt; });
    const auto at = std::lower_bound(changesWithoutStep_.begin(), changesWithoutStep_.end(), position);
    if (at == changesWithoutStep_.end() || *at != position) changesWithoutStep_.insert(at, position);
}

bool HistoryManager::isRecordingEnabled(HistoryActionCategory category) const
{
    switch (category) {
    case HistoryActionCategory::pixelChange:
        return settings_.historyRecordPixelChanges();
    case HistoryActionCategory::selection:
        return settings_.historyRecordSelections();
    case HistoryActionCategory::layerOperation:
        return settings_.historyRecordLayerOps();
    case HistoryActionCategory::transform:
        return settings_.historyRecordTransforms();
    case HistoryActionCategory::colorMode:
        return settings_.historyRecordColorMode();
    case HistoryActionCategory::swatch:
        return settings_.historyRecordSwatches();
    case HistoryActionCategory::general:
        return true;
    }
    return true;
}

std::int64_t HistoryManager::stepLimit() const
{
    return std::max<std::int64_t>(1, settings_.maxHistoryActions());
}

void HistoryManager::closeCoalescing()
{
    coalescingClosed_ = true;
    coalescingBase_.reset();
}

namespace {

// The document as shown: a canvas gesture's working copy, else the document.
Artwork documentNow(const HistoryManager& history, const HistoryManager::GetArtwork& document)
{
    if (std::optional<Artwork> held = heldWorkingCopy(history)) return std::move(*held);
    return document();
}

} // namespace

void HistoryManager::followDocument(GetArtwork document)
{
    document_ = std::move(document);
    settleDocument();
}

void HistoryManager::settleDocument()
{
    if (stepLeaves_)
        settledDocument_ = *stepLeaves_;
    else if (document_)
        settledDocument_ = documentNow(*this, document_);
}

void HistoryManager::record(std::string actionName, std::string iconName, HistoryActionCategory category,
    std::optional<std::string> coalescingKey, std::optional<HistoryPayload> payload, Action undo, Action redo,
    StepKeeping keeping)
{
    // An undo or redo gives a document back; what follows it while it runs
    // (the tool colours that a colour mode it gives back turns grey) is part
    // of that state, not a step: recorded, it would cut away the steps to
    // redo, the running one among them.
    if (moving_) return;
    // A stroke that ended before this edit must be undone after it.
    const std::int64_t recordedBefore = actionsRecordedTotal_;
    const bool pending = !pendingStrokes_.empty();
    flushPendingStrokes();
    // What the step changed is known only when nothing landed before it
    // since the document last settled. A gesture that says of itself that it changes nothing of the document
    // (a colour drag) keeps what it says: it may run inside another
    // command's edit, which is that command's to record.
    const bool judgeable = !payload && settledDocument_ && document_ && !pending
        && actionsRecordedTotal_ == recordedBefore && !(coalescingKey && keeping == StepKeeping::passedOver);
    // A step that merges into the last one is judged with it, from the
    // document before the first step of their run: the merged step is kept
    // by what the whole gesture changed, as an unmerged one would be.
    bool merges = coalescingKey && mergesIntoLast(*coalescingKey, category);
    const bool runStartKnown
        = merges && coalescingBase_ && coalescingBase_->entry == entries_[std::size_t(currentIndex_ - 1)].id;
    // A run whose start is not known (a restored step, one undone past)
    // cannot be judged whole: this step starts a run of its own (the run
    // is closed once the step is judged: a judgement that runs out of
    // memory leaves the history as it was).
    const bool closesRun = merges && judgeable && !runStartKnown;
    if (closesRun) merges = false;
    const Artwork* judgedFrom = !judgeable ? nullptr : merges ? &coalescingBase_->before : &*settledDocument_;
    const bool judged = judgedFrom != nullptr;
    // The run's start, for the merges to come.
    struct RunStart {
        std::string key;
        Artwork before;
    };
    std::optional<RunStart> startsRun;
    if (judged && coalescingKey && !merges) startsRun = RunStart {*coalescingKey, *settledDocument_};
    // A step that says of itself that it changes nothing of the document (a
    // colour pick) leaves what changed before it to the next step: recorded
    // inside another command's edit (the colours a colour-mode conversion
    // turns grey), it would take that edit for its own, and the command's
    // step would be judged to change nothing.
    std::optional<Artwork> settledBefore
        = !judged && keeping == StepKeeping::passedOver ? settledDocument_ : std::nullopt;
    if (judged) {
        const Artwork now = documentNow(*this, document_);
        StepJudgement judgement = judgeStep(*judgedFrom, now);
        using Change = StepJudgement::Change;
        if (judgement.change == Change::nothing) {
            keeping = StepKeeping::passedOver;
        } else if (judgement.payload) {
            payload = std::move(judgement.payload);
        } else {
            // Whatever else it changed (the structure, texts, names, labels,
            // effects) is replayed from the records that differ.
            const auto form = settings_.structuralOpGranularity() == StructuralOpGranularity::surgicalDelta
                ? artworkdiff::Form::changedFields
                : artworkdiff::Form::wholeRecords;
            payload = artworkdiff::payloadOf(*judgedFrom, now, form);
            // Only what is shown changed (the selection, the slices).
            keeping = payload ? StepKeeping::byPayload : StepKeeping::passedOver;
        }
    }
    const bool noOp = payload && payload->is<HistoryPayload::NoOp>();
    if (!noOp) ++editCount_;
    // A no-op step leaves a held growth to the gesture, which takes it back.
    // A step refused leaves it held, as it found it.
    std::optional<HeldGrowth> held;
    if (heldGrowth_ && !noOp) {
        held = std::exchange(heldGrowth_, std::nullopt);
        // The step's deltas address the grown cel: its undo shrinks it back.
        if (payload
            && (payload->is<HistoryPayload::BoundingBox>() || payload->is<HistoryPayload::TiledDeltas>()
                || payload->is<HistoryPayload::Tilemap>()))
            payload = payload->withCelGrowth(held->growth);
        std::tie(undo, redo) = withCelGrowth(
            std::move(undo), std::move(redo), held->growth, held->target, held->getArtwork, held->updateArtwork);
    }
    const std::int64_t recordedTotal = actionsRecordedTotal_;
    stepLeaves_ = settledBefore ? &*settledBefore : nullptr;
    struct Leaves {
        const Artwork*& at;
        ~Leaves() { at = nullptr; }
    } leaves {stepLeaves_};
    if (closesRun) coalescingClosed_ = true;
    try {
        if (!recordStep(std::move(actionName), std::move(iconName), category, std::move(coalescingKey),
                std::move(payload), std::move(undo), std::move(redo), keeping, judged && merges)) {
            // Refused for the file's bounds, and taken back by its own undo
            // (a held growth with it): the run and the count of edits stay.
            if (closesRun) coalescingClosed_ = false;
            if (!noOp) --editCount_;
            return;
        }
    } catch (...) {
        // Refused before it changed anything: the run, the count of edits
        // and a held growth stay as they were.
        if (closesRun) coalescingClosed_ = false;
        if (!noOp) --editCount_;
        if (held) heldGrowth_ = std::move(held);
        throw;
    }
    // Appended as the newest step, and not folded into the one before it.
    if (startsRun && actionsRecordedTotal_ != recordedTotal && !entries_.empty() && entries_.back().coalescingKey
        && *entries_.back().coalescingKey == startsRun->key) {
        coalescingBase_ = CoalescingBase {entries_.back().id, std::move(startsRun->before)};
    }
    if (settledBefore) settledDocument_ = std::move(settledBefore);
}

void HistoryManager::takeBackUnrecorded(const Action& undo)
{
    const bool was = std::exchange(moving_, true);
    struct Back {
        bool& moving;
        bool was;
        ~Back() { moving = was; }
    } back {moving_, was};
    if (undo) undo();
}

bool HistoryManager::mergesIntoLast(const std::string& coalescingKey, HistoryActionCategory category) const
{
    if (!isRecordingEnabled(category) || currentIndex_ < 1 || coalescingClosed_) return false;
    const auto& last = entries_[static_cast<std::size_t>(currentIndex_ - 1)].coalescingKey;
    return last && *last == coalescingKey;
}

void HistoryManager::holdCelGrowth(
    CelGrowth growth, GetArtwork getArtwork, UpdateArtwork updateArtwork, std::optional<PixelBuffer> pictureBefore)
{
    const CelTarget target = CelTarget::capture(getArtwork(), growth.layerIndex, growth.frameIndex);
    heldGrowth_
        = HeldGrowth {growth, target, std::move(getArtwork), std::move(updateArtwork), std::move(pictureBefore)};
}

void HistoryManager::takeBackHeldCelGrowth(Artwork& artwork)
{
    if (!heldGrowth_) return;
    const HeldGrowth held = std::move(*heldGrowth_);
    heldGrowth_.reset();
    const CelTarget target = CelTarget::capture(artwork, held.growth.layerIndex, held.growth.frameIndex);
    reshapeCel(artwork, target, held.growth.before, held.pictureBefore ? &*held.pictureBefore : nullptr);
}

void HistoryManager::dropTail(std::int64_t from)
{
    const auto count = static_cast<std::int64_t>(entries_.size());
    if (from < 0 || from >= count) return;
    moveMarks([from](std::int64_t at) { return at > from ? std::nullopt : std::optional(at); });
    if (diskStore_)
        for (std::int64_t i = from; i < count; ++i) diskStore_->removeEntry(i);
    entries_.erase(entries_.begin() + from, entries_.end());
    setEntryCount();
    std::erase_if(changesWithoutStep_, [from](std::int64_t p) { return p > from; });
    if (from < static_cast<std::int64_t>(serializablePayloads_.size()))
        serializablePayloads_.erase(serializablePayloads_.begin() + from, serializablePayloads_.end());
}

bool HistoryManager::recordStep(std::string actionName, std::string iconName, HistoryActionCategory category,
    std::optional<std::string> coalescingKey, std::optional<HistoryPayload> payload, Action undo, Action redo,
    StepKeeping keeping, bool judgedMerge)
{
    if (!isRecordingEnabled(category)) {
        coalescingBase_.reset();
        // The change stays in the document without a step; a later merge into
        // the last step would make its undo revert this change too. A saved
        // history replays across it only when it touches nothing kept steps
        // replay onto.
        coalescingClosed_ = true;
        if (keeping != StepKeeping::passedOver) noteChangeWithoutStep(currentIndex_);
        settleDocument();
        return true;
    }

    // All or nothing: what can run out of memory (the document the step
    // leaves, the base snapshot its count calls for) is made before the
    // first change, so that a step refused leaves the history as it was
    // (the redo tail, the oldest step, the counters), and a step recorded is
    // recorded whole.
    std::optional<Artwork> leaves;
    if (stepLeaves_)
        leaves = *stepLeaves_;
    else if (document_)
        leaves = documentNow(*this, document_);
    if (admission_ && leaves && !admission_(*leaves)) {
        // Refused whole: its undo gives the document back as the step found
        // it, recording nothing while it runs.
        const bool was = std::exchange(moving_, true);
        struct Back {
            bool& moving;
            bool was;
            ~Back() { moving = was; }
        } back {moving_, was};
        ++stepsRefusedTotal_;
        if (undo) undo();
        return false;
    }
    const auto settle = [&] {
        if (leaves) settledDocument_ = std::move(leaves);
    };

    // Merge into the last applied step when it carries the same key.
    if (coalescingKey && currentIndex_ >= 1 && !coalescingClosed_
        && entries_[static_cast<std::size_t>(currentIndex_ - 1)].coalescingKey == coalescingKey) {
        dropTail(currentIndex_);
        const std::int64_t position = currentIndex_ - 1;
        HistoryEntry& last = entries_[static_cast<std::size_t>(position)];
        {
            // The step now ends somewhere else than where it ended.
            moveMarks([this](std::int64_t at) { return at == currentIndex_ ? std::nullopt : std::optional(at); });
            last.redoAction = std::move(redo);
            const auto at = static_cast<std::size_t>(position);
            if (judgedMerge && at < serializablePayloads_.size()) {
                // Judged from the run's start: what the merged step keeps
                // is what the whole run changed, or nothing at all.
                last.keeping = keeping;
                auto& twin = serializablePayloads_[at];
                if (diskStore_) diskStore_->removeEntry(position);
                if (!payload) {
                    twin.reset();
                } else if (twin) {
                    twin->payload = std::move(*payload);
                } else {
                    twin = SerializableHistoryEntry {last.id, last.actionName, last.iconName, last.coalescingKey,
                        last.priority, category, Date::now(), std::move(*payload)};
                }
                if (diskStore_ && twin) diskStore_->recordEntrySize(position, twin->payload.estimatedByteSize());
            } else if (payload && at < serializablePayloads_.size() && serializablePayloads_[at]) {
                auto& twin = *serializablePayloads_[at];
                twin.payload = std::move(*payload);
                if (diskStore_) {
                    diskStore_->removeEntry(position);
                    diskStore_->recordEntrySize(position, twin.payload.estimatedByteSize());
                }
            }
            settle();
            return true;
        }
    }

    // Append. The count calls for a base snapshot of the document as the
    // step leaves it every baseSnapshotFrequency steps (only a history that
    // follows its document knows what it holds).
    const std::int64_t snapshotEvery = settings_.baseSnapshotFrequency();
    std::optional<HeldSnapshot> snapshot;
    if (snapshotEvery >= 1 && (baseSnapshotCounter_ + 1) % snapshotEvery == 0 && leaves) {
        snapshot = HeldSnapshot {std::make_shared<PositionMark>(), basesnapshot::make(*leaves)};
        snapshots_.reserve(snapshots_.size() + 1);
        marks_.reserve(marks_.size() + 1);
    }
    entries_.reserve(entries_.size() + 1);
    serializablePayloads_.reserve(std::max(serializablePayloads_.size(), entries_.size()) + 1);
    dropTail(currentIndex_);

    const std::int64_t priority = historyPriority(category);
    HistoryEntry entry;
    entry.id = Uuid::random();
    entry.actionName = actionName;
    entry.iconName = iconName;
    entry.coalescingKey = coalescingKey;
    entry.priority = priority;
    entry.undoAction = std::move(undo);
    entry.redoAction = std::move(redo);
    entry.keeping = keeping;
    const Uuid id = entry.id;
    entries_.push_back(std::move(entry));
    setEntryCount();
    coalescingClosed_ = false;

    std::optional<SerializableHistoryEntry> twin;
    if (payload) {
        twin = SerializableHistoryEntry {id, std::move(actionName), std::move(iconName), std::move(coalescingKey),
            priority, category, Date::now(), std::move(*payload)};
        if (diskStore_)
            diskStore_->recordEntrySize(
                static_cast<std::int64_t>(entries_.size()) - 1, twin->payload.estimatedByteSize());
    }
    serializablePayloads_.push_back(std::move(twin));
    setInt(Property::currentIndex, currentIndex_, static_cast<std::int64_t>(entries_.size()));
    setInt(Property::revision, revision_, revision_ + 1);

    // Short of memory, the history stays a step over its limit until the
    // next step prunes again: the step just recorded is never taken back.
    try {
        pruneToLimit();
    } catch (const std::bad_alloc&) {
    }

    settle();
    std::erase_if(snapshots_, [](const HeldSnapshot& s) { return !s.at->index_; });
    if (snapshotEvery >= 1) {
        setInt(Property::baseSnapshotCounter, baseSnapshotCounter_, baseSnapshotCounter_ + 1);
        if (snapshot) {
            std::erase_if(snapshots_, [this](const HeldSnapshot& s) { return *s.at->index_ == currentIndex_; });
            snapshot->at->index_ = currentIndex_;
            std::erase_if(marks_, [](const std::weak_ptr<PositionMark>& m) { return m.expired(); });
            marks_.push_back(snapshot->at);
            snapshots_.push_back(std::move(*snapshot));
        }
    }
    // Short of memory, the budgets wait for the next step, as pruning does.
    try {
        enforceDiskBudget();
        enforceMemoryBudget();
    } catch (const std::bad_alloc&) {
    }
    setInt(Property::actionsRecordedTotal, actionsRecordedTotal_, actionsRecordedTotal_ + 1);
    if (onActionRecorded_) onActionRecorded_(currentIndex_);
    return true;
}

namespace {

// Two actions run one after the other: made empty first, so that folding two
// steps allocates before it moves their actions in.
struct InTurn {
    HistoryManager::Action first;
    HistoryManager::Action second;
    void operator()() const
    {
        if (first) first();
        if (second) second();
    }
};

} // namespace

namespace {

FoldedSteps foldedStepsOf(const HistoryEntry& entry)
{
    return entry.folded ? *entry.folded : FoldedSteps::one(entry.actionName);
}

} // namespace

void HistoryManager::pruneToLimit()
{
    // Read anew for each removal.
    const bool byPriority = settings_.historyPruningEnabled();
    for (;;) {
        if (static_cast<std::int64_t>(entries_.size()) <= stepLimit()) break;
        std::int64_t victim = 0;
        if (byPriority && currentIndex_ >= 2) {
            for (std::int64_t i = 1; i < currentIndex_; ++i)
                if (entries_[static_cast<std::size_t>(i)].priority
                    < entries_[static_cast<std::size_t>(victim)].priority)
                    victim = i;
        }
        if (victim > 0) {
            // A step cut out of the middle would leave undo reaching states
            // the document never had (a later selection over an earlier
            // picture): the step before it takes it over, so undoing that
            // step takes back both, and its name says so. The step folded
            // away is no longer one to undo to: it counts as pruned.
            //
            // The pair is saved with the document as one step that replays
            // both (HistoryRestore::foldedStep), found from the document as
            // it stands with every step landed. Everything that can run out
            // of memory comes before the first change, so a failure leaves
            // both steps as they were.
            std::optional<Artwork> now;
            if (stepLeaves_)
                now = *stepLeaves_;
            else if (document_ && pendingStrokes_.empty())
                now = documentNow(*this, document_);
            auto pair = HistoryRestore::foldedStep(*this, victim - 1, now ? &*now : nullptr,
                settings_.structuralOpGranularity() == StructuralOpGranularity::surgicalDelta);
            Action undo = InTurn {};
            Action redo = InTurn {};
            HistoryEntry& kept = entries_[static_cast<std::size_t>(victim - 1)];
            HistoryEntry& folded = entries_[static_cast<std::size_t>(victim)];
            const FoldedSteps both = FoldedSteps::joined(foldedStepsOf(kept), foldedStepsOf(folded));
            std::string bothName = both.displayName();
            std::optional<FoldedSteps> keptFolded {both};
            if (pair.twin) {
                pair.twin->actionName = bothName;
                pair.twin->folded = both;
            }
            auto& undoBoth = *undo.target<InTurn>();
            undoBoth.first = std::move(folded.undoAction);
            undoBoth.second = std::move(kept.undoAction);
            auto& redoBoth = *redo.target<InTurn>();
            redoBoth.first = std::move(kept.redoAction);
            redoBoth.second = std::move(folded.redoAction);
            kept.undoAction = std::move(undo);
            kept.redoAction = std::move(redo);
            // The pair takes no merge.
            kept.coalescingKey.reset();
            kept.keeping = pair.keeping;
            kept.actionName = std::move(bothName);
            kept.folded = std::move(keptFolded);
            if (const auto at = static_cast<std::size_t>(victim - 1); at < serializablePayloads_.size()) {
                if (diskStore_) diskStore_->removeEntry(victim - 1);
                serializablePayloads_[at] = std::move(pair.twin);
                if (diskStore_ && serializablePayloads_[at])
                    diskStore_->recordEntrySize(victim - 1, serializablePayloads_[at]->payload.estimatedByteSize());
            }
        }
        removeEntryAt(victim);
        setInt(Property::currentIndex, currentIndex_, currentIndex_ - 1);
        setInt(Property::totalPrunedCount, totalPrunedCount_, totalPrunedCount_ + 1);
    }
}

void HistoryManager::removeEntryAt(std::int64_t position)
{
    // The position before the step goes (the oldest one, or the one between
    // two folded steps); those after it move down.
    moveMarks([position](std::int64_t at) -> std::optional<std::int64_t> {
        if (at == position) return std::nullopt;
        return at > position ? at - 1 : at;
    });
    if (diskStore_) diskStore_->removeEntry(position);
    entries_.erase(entries_.begin() + position);
    setEntryCount();
    for (auto& p : changesWithoutStep_)
        if (p > position) --p;
    changesWithoutStep_.erase(
        std::unique(changesWithoutStep_.begin(), changesWithoutStep_.end()), changesWithoutStep_.end());
    if (position < static_cast<std::int64_t>(serializablePayloads_.size()))
        serializablePayloads_.erase(serializablePayloads_.begin() + position);
    if (diskStore_) {
        std::map<std::int64_t, std::int64_t> oldToNew;
        const auto remaining = static_cast<std::int64_t>(entries_.size());
        for (std::int64_t k = 0; k <= remaining; ++k) {
            if (k < position)
                oldToNew[k] = k;
            else if (k > position)
                oldToNew[k] = k - 1;
        }
        diskStore_->reindexEntries(oldToNew);
    }
}

namespace {

// Megabytes as bytes; none for a budget that is off (below 1) or too large
// to be one.
std::optional<std::int64_t> budgetBytes(std::int64_t megabytes)
{
    std::int64_t bytes = 0;
    if (megabytes < 1 || __builtin_mul_overflow(megabytes, std::int64_t(1048576), &bytes)) return std::nullopt;
    return bytes;
}

} // namespace

void HistoryManager::enforceMemoryBudget()
{
    if (!diskStore_) return;
    const auto budget = budgetBytes(settings_.historyMemoryBudgetMB());
    if (!budget) return;
    // Snapshots stay in memory; only step payloads are handed to disk.
    const auto usage = [this] { return diskStore_->currentMemoryUsage() + baseSnapshotBytes(); };
    if (usage() <= *budget) return;
    for (std::int64_t i = 0; i < currentIndex_; ++i) {
        if (!diskStore_->isSpilled(i) && i < static_cast<std::int64_t>(serializablePayloads_.size())
            && serializablePayloads_[static_cast<std::size_t>(i)])
            diskStore_->spillEntry(*serializablePayloads_[static_cast<std::size_t>(i)], i);
        if (usage() <= *budget) return;
    }
}

void HistoryManager::enforceDiskBudget()
{
    if (!diskStore_) return;
    // Without a RAM budget nothing goes to disk; without a disk budget
    // there is no end to what may.
    const auto ram = budgetBytes(settings_.historyMemoryBudgetMB());
    auto disk = budgetBytes(settings_.maxHistoryDiskMB());
    if (!ram || !disk) return;
    // Shared by every document, the budget leaves this one what the
    // others' spilled history does not take.
    if (settings_.diskBudgetScope() == DiskBudgetScope::global)
        *disk = std::max<std::int64_t>(0, *disk - diskStore_->otherDocumentsDiskBytes());
    while (entries_.size() > 1 && currentIndex_ >= 1 && payloadBytes() - *ram > *disk) pruneOldest();
}

void HistoryManager::pruneOldest()
{
    removeEntryAt(0);
    setInt(Property::currentIndex, currentIndex_, currentIndex_ - 1);
    setInt(Property::totalPrunedCount, totalPrunedCount_, totalPrunedCount_ + 1);
}

std::int64_t HistoryManager::payloadBytes() const
{
    std::int64_t bytes = baseSnapshotBytes();
    for (const auto& twin : serializablePayloads_)
        if (twin) bytes += std::max<std::int64_t>(0, twin->payload.estimatedByteSize());
    return bytes;
}

void HistoryManager::countTowardBaseSnapshot()
{
    // Snapshots whose position went (pruned, dropped, merged into) go too.
    std::erase_if(snapshots_, [](const HeldSnapshot& s) { return !s.at->index_; });
    const std::int64_t every = settings_.baseSnapshotFrequency();
    if (every < 1) return;
    setInt(Property::baseSnapshotCounter, baseSnapshotCounter_, baseSnapshotCounter_ + 1);
    if (baseSnapshotCounter_ % every == 0) takeBaseSnapshot();
}

void HistoryManager::takeBaseSnapshot()
{
    // Only a history that follows its document knows what it holds.
    if (!settledDocument_) return;
    std::erase_if(
        snapshots_, [this](const HeldSnapshot& s) { return !s.at->index_ || *s.at->index_ == currentIndex_; });
    auto at = std::make_shared<PositionMark>();
    at->index_ = currentIndex_;
    std::erase_if(marks_, [](const std::weak_ptr<PositionMark>& m) { return m.expired(); });
    marks_.push_back(at);
    snapshots_.push_back({std::move(at), basesnapshot::make(*settledDocument_)});
}

std::vector<HistoryManager::BaseSnapshot> HistoryManager::baseSnapshots() const
{
    std::vector<BaseSnapshot> out;
    for (const auto& s : snapshots_)
        if (s.at->index_) out.push_back({*s.at->index_, s.payload});
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    return out;
}

void HistoryManager::restoreBaseSnapshots(std::vector<BaseSnapshot> snapshots)
{
    snapshots_.clear();
    std::erase_if(marks_, [](const std::weak_ptr<PositionMark>& m) { return m.expired(); });
    for (auto& s : snapshots) {
        if (s.index < 0 || s.index > static_cast<std::int64_t>(entries_.size())
            || !s.payload.is<HistoryPayload::BaseSnapshot>())
            continue;
        auto at = std::make_shared<PositionMark>();
        at->index_ = s.index;
        marks_.push_back(at);
        snapshots_.push_back({std::move(at), std::move(s.payload)});
    }
}

std::int64_t HistoryManager::baseSnapshotBytes() const
{
    std::int64_t bytes = 0;
    for (const auto& s : snapshots_)
        if (s.at->index_) bytes += s.payload.estimatedByteSize();
    return bytes;
}

void HistoryManager::markPrunedStart(std::int64_t count)
{
    setInt(Property::totalPrunedCount, totalPrunedCount_, std::max<std::int64_t>(0, count));
}

bool HistoryManager::isEntrySpilled(std::int64_t index) const
{
    return diskStore_ && diskStore_->isSpilled(index);
}

std::string HistoryManager::memoryUsageText() const
{
    const std::int64_t n = diskStore_ ? diskStore_->currentMemoryUsage() + baseSnapshotBytes() : 0;
    char text[64];
    if (n >= 1048576) {
        // One decimal, rounded to nearest as "%.1f" does, without the C locale.
        const auto end
            = std::to_chars(text, text + sizeof text, double(n) / 1048576.0, std::chars_format::fixed, 1).ptr;
        return std::string(text, end) + " MB";
    }
    if (n >= 1024) {
        const auto end = std::to_chars(text, text + sizeof text, n / 1024).ptr;
        return std::string(text, end) + " KB";
    }
    const auto end = std::to_chars(text, text + sizeof text, n).ptr;
    return std::string(text, end) + " B";
}

void HistoryManager::undo()
{
    flushPendingStrokes();
    if (currentIndex_ < 1) return;
    moving_ = true;
    setInt(Property::currentIndex, currentIndex_, currentIndex_ - 1);
    try {
        if (const auto& action = entries_[static_cast<std::size_t>(currentIndex_)].undoAction) action();
    } catch (...) {
        // An undo that could not run (memory ran out) leaves the step to undo.
        setInt(Property::currentIndex, currentIndex_, currentIndex_ + 1);
        endMove();
        throw;
    }
    settleDocument();
    setInt(Property::revision, revision_, revision_ + 1);
    endMove();
}

void HistoryManager::redo()
{
    flushPendingStrokes();
    if (currentIndex_ >= static_cast<std::int64_t>(entries_.size())) return;
    moving_ = true;
    // A redo that throws leaves the step to redo.
    try {
        if (const auto& action = entries_[static_cast<std::size_t>(currentIndex_)].redoAction) action();
    } catch (...) {
        endMove();
        throw;
    }
    settleDocument();
    setInt(Property::currentIndex, currentIndex_, currentIndex_ + 1);
    setInt(Property::revision, revision_, revision_ + 1);
    endMove();
}

void HistoryManager::jump(std::int64_t target)
{
    flushPendingStrokes();
    target = std::clamp<std::int64_t>(target, 0, static_cast<std::int64_t>(entries_.size()));
    if (target == currentIndex_) return;
    moving_ = true;
    while (target < currentIndex_) {
        setInt(Property::currentIndex, currentIndex_, currentIndex_ - 1);
        if (const auto& action = entries_[static_cast<std::size_t>(currentIndex_)].undoAction) action();
    }
    while (currentIndex_ < target) {
        if (const auto& action = entries_[static_cast<std::size_t>(currentIndex_)].redoAction) action();
        setInt(Property::currentIndex, currentIndex_, currentIndex_ + 1);
    }
    settleDocument();
    endMove();
}

void HistoryManager::discardEntries(std::int64_t index)
{
    if (index < 0 || index >= static_cast<std::int64_t>(entries_.size())) return;
    // Steps still applied stay in the document: where it stands now becomes
    // the end of the shortened history, and no earlier position is what it was.
    if (currentIndex_ > index)
        moveMarks([this, index](std::int64_t at) { return at == currentIndex_ ? std::optional(index) : std::nullopt; });
    dropTail(index);
    if (static_cast<std::int64_t>(entries_.size()) < currentIndex_)
        setInt(Property::currentIndex, currentIndex_, static_cast<std::int64_t>(entries_.size()));
    setInt(Property::revision, revision_, revision_ + 1);
    // The next step starts from the document as it stands, not as the
    // discarded step left it.
    settleDocument();
}

void HistoryManager::replaceEntries(
    std::vector<std::pair<HistoryEntry, SerializableHistoryEntry>> steps, std::int64_t index)
{
    // Strokes still being prepared belong to the history being replaced.
    flushPendingStrokes();
    // The document stays as it is, at the restored steps' index.
    const std::int64_t restoredIndex = std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(steps.size()));
    moveMarks([this, restoredIndex](
                  std::int64_t at) { return at == currentIndex_ ? std::optional(restoredIndex) : std::nullopt; });
    entries_.clear();
    setEntryCount();
    serializablePayloads_.clear();
    changesWithoutStep_.clear();
    if (diskStore_) diskStore_->clearAll();
    for (auto& [entry, twin] : steps) {
        const std::int64_t size = twin.payload.estimatedByteSize();
        entries_.push_back(std::move(entry));
        setEntryCount();
        serializablePayloads_.push_back(std::move(twin));
        if (diskStore_) diskStore_->recordEntrySize(static_cast<std::int64_t>(entries_.size()) - 1, size);
    }
    setInt(Property::currentIndex, currentIndex_,
        std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(entries_.size())));
    // The last applied restored step takes merges as a live one would.
    coalescingClosed_ = false;
    coalescingBase_.reset();
    settleDocument();
    enforceMemoryBudget();
}

void HistoryManager::clear()
{
    moveMarks([this](std::int64_t at) { return at == currentIndex_ ? std::optional<std::int64_t>(0) : std::nullopt; });
    entries_.clear();
    setEntryCount();
    serializablePayloads_.clear();
    changesWithoutStep_.clear();
    setLeftOutSteps({});
    setInt(Property::currentIndex, currentIndex_, 0);
    setInt(Property::totalPrunedCount, totalPrunedCount_, 0);
    if (diskStore_) diskStore_->clearAll();
    setInt(Property::baseSnapshotCounter, baseSnapshotCounter_, 0);
    snapshots_.clear();
    coalescingBase_.reset();
    settleDocument();
    setInt(Property::revision, revision_, revision_ + 1);
}

} // namespace ferno
