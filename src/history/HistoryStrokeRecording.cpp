// Stroke and shape recording. A stroke's undo data is prepared off the main
// thread from value copies; the steps land on the main thread in the order
// the strokes ended, through a queue drained from its head only.
#include "history/HeldSteps.h"
#include "history/HistoryManager.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <tuple>
#include <utility>

namespace ferno {

namespace {

// The preparation of one stroke, shared by the worker and the main thread.
// Whoever comes first runs it: a flush on the main thread does not wait for
// a worker that has not started the job yet.
class PrepareTask {
public:
    using Body = std::function<std::optional<HistoryManager::PreparedStrokePayload>()>;
    explicit PrepareTask(Body body)
        : body_(std::move(body))
    {
    }

    void tryRun()
    {
        bool expected = false;
        if (!claimed_.compare_exchange_strong(expected, true)) return;
        auto result = body_();
        std::lock_guard guard(lock_);
        result_ = std::move(result);
        done_ = true;
        body_ = nullptr;
        doneSignal_.notify_all();
    }
    void wait()
    {
        tryRun();
        std::unique_lock guard(lock_);
        doneSignal_.wait(guard, [this] { return done_; });
    }
    bool isDone()
    {
        std::lock_guard guard(lock_);
        return done_;
    }
    // After isDone() or wait().
    std::optional<HistoryManager::PreparedStrokePayload> takeResult()
    {
        std::lock_guard guard(lock_);
        return std::move(result_);
    }

private:
    std::atomic<bool> claimed_ {false};
    std::mutex lock_;
    std::condition_variable doneSignal_;
    bool done_ = false;
    Body body_;
    std::optional<HistoryManager::PreparedStrokePayload> result_;
};

// Whether any listed pixel took another colour. A stroke or shape that
// changed none has nothing to undo and records no step, as a transform left
// untouched records none.
bool changesAnyPixel(const std::vector<ChangedPixel>& changedPixels)
{
    return std::any_of(
        changedPixels.begin(), changedPixels.end(), [](const ChangedPixel& c) { return c.oldColor != c.newColor; });
}

} // namespace

struct HistoryManager::PendingStroke {
    std::shared_ptr<PrepareTask> task;
    std::string actionName;
    std::string iconName;
    GetArtwork getArtwork;
    UpdateArtwork updateArtwork;
    PositionCheck check;
    std::shared_ptr<StrokeRecording> handle;
    std::optional<HeldGrowth> growth;
    // The step made of the prepared data, kept until it is recorded: a step
    // refused for want of memory stays first in the queue, to land whole at
    // the next flush.
    struct Made {
        HistoryPayload payload;
        Action undo;
        Action redo;
    };
    std::optional<Made> made;
};

void HistoryManager::recordStroke(std::string actionName, std::string iconName, std::vector<ChangedPixel> changedPixels,
    std::int64_t layerIndex, PixelBuffer image, std::int64_t frameIndex, GetArtwork getArtwork,
    UpdateArtwork updateArtwork)
{
    settleHeldSteps(*this);
    if (!changesAnyPixel(changedPixels)) return;
    auto stroke = std::make_shared<PendingStroke>();
    stroke->task = std::make_shared<PrepareTask>(
        [records = std::move(changedPixels), layerIndex, image = std::move(image), frameIndex] {
            return prepareStrokePayload(records, layerIndex, image, frameIndex);
        });
    stroke->actionName = std::move(actionName);
    stroke->iconName = std::move(iconName);
    stroke->check = PositionCheck::capture(getArtwork(), layerIndex, frameIndex);
    stroke->getArtwork = std::move(getArtwork);
    stroke->updateArtwork = std::move(updateArtwork);
    stroke->handle = std::make_shared<StrokeRecording>();
    stroke->growth = std::exchange(heldGrowth_, std::nullopt);
    if (!services_.worker) {
        // Made and recorded here, in the tool's release, all or nothing as
        // any other step: one that finds no memory leaves the history as it
        // was, a held growth still held, and the failure goes on to the
        // tool's caller, which takes the stroke back. Left queued, the
        // stroke stayed shown with no step, and the next flush threw at
        // whatever came next.
        try {
            flushPendingStrokes();
            stroke->task->tryRun();
            recordPrepared(*stroke);
        } catch (...) {
            heldGrowth_ = std::move(stroke->growth);
            throw;
        }
    } else {
        pendingStrokes_.push_back(stroke);
    }
    ++editCount_;

    willChange(Property::pendingStrokeRecordTail);
    pendingStrokeRecordTail_ = stroke->handle;
    changed(Property::pendingStrokeRecordTail);

    if (!services_.worker) return;
    services_.worker->submit(
        [task = stroke->task, alive = std::weak_ptr<Alive>(alive_), scheduler = services_.scheduler] {
            task->tryRun();
            if (!scheduler) return;
            scheduler->post([alive] {
                if (const auto a = alive.lock(); a && a->manager) a->manager->drainReadyStrokes();
            });
        });
}

void HistoryManager::drainReadyStrokes()
{
    while (!pendingStrokes_.empty() && pendingStrokes_.front()->task->isDone()) {
        auto stroke = std::move(pendingStrokes_.front());
        pendingStrokes_.pop_front();
        try {
            recordPrepared(*stroke);
        } catch (const std::bad_alloc&) {
            // Short of memory, it lands at the next flush.
            pendingStrokes_.push_front(std::move(stroke));
            return;
        }
    }
}

void HistoryManager::flushPendingStrokes()
{
    settleHeldSteps(*this);
    while (!pendingStrokes_.empty()) {
        auto stroke = std::move(pendingStrokes_.front());
        pendingStrokes_.pop_front();
        stroke->task->wait();
        try {
            recordPrepared(*stroke);
        } catch (...) {
            pendingStrokes_.push_front(std::move(stroke));
            throw;
        }
    }
}

void HistoryManager::recordPrepared(PendingStroke& stroke)
{
    if (!stroke.made) {
        auto prepared = stroke.task->takeResult();
        if (!prepared) {
            stroke.handle->finished_ = true;
            return;
        }
        const GetArtwork get = stroke.getArtwork;
        const UpdateArtwork update = stroke.updateArtwork;
        const PositionCheck check = stroke.check;
        // A stroke past the edge of its cel grew it first: the step says so,
        // and its undo gives the cel back its place and size.
        const auto make = [&](HistoryPayload payload, Action undo, Action redo) {
            if (stroke.growth) {
                payload = payload.withCelGrowth(stroke.growth->growth);
                std::tie(undo, redo) = withCelGrowth(
                    std::move(undo), std::move(redo), stroke.growth->growth, stroke.growth->target, get, update);
            }
            stroke.made = PendingStroke::Made {std::move(payload), std::move(undo), std::move(redo)};
        };
        if (auto* bbox = std::get_if<PreparedStrokePayload::BBox>(&prepared->kind)) {
            const HistoryPayload payload(HistoryPayload::BoundingBox {std::move(bbox->undo), std::move(bbox->redo)});
            const auto* data = payload.get<HistoryPayload::BoundingBox>();
            make(
                payload,
                [payload, data, get, update, check] { applyBoundingBoxDelta(get, data->undo, update, &check); },
                [payload, data, get, update, check] { applyBoundingBoxDelta(get, data->redo, update, &check); });
        } else {
            auto& tiled = std::get<PreparedStrokePayload::Tiled>(prepared->kind);
            const HistoryPayload payload(HistoryPayload::TiledDeltas {std::move(tiled.undo), std::move(tiled.redo)});
            const auto* data = payload.get<HistoryPayload::TiledDeltas>();
            const std::int64_t layerIndex = prepared->layerIndex;
            const std::int64_t frameIndex = prepared->frameIndex;
            make(
                payload,
                [payload, data, get, update, check, layerIndex, frameIndex] {
                    applyStrokeTiles(get, layerIndex, frameIndex, data->undo, update, &check);
                },
                [payload, data, get, update, check, layerIndex, frameIndex] {
                    applyStrokeTiles(get, layerIndex, frameIndex, data->redo, update, &check);
                });
        }
    }
    const PendingStroke::Made& made = *stroke.made;
    recordStep(stroke.actionName, stroke.iconName, HistoryActionCategory::pixelChange, std::nullopt, made.payload,
        made.undo, made.redo);
    stroke.handle->finished_ = true;
}

void HistoryManager::recordShape(std::string actionName, std::string iconName,
    const std::vector<ChangedPixel>& changedPixels, std::int64_t layerIndex, const PixelBuffer& image,
    std::int64_t frameIndex, GetArtwork getArtwork, UpdateArtwork updateArtwork)
{
    if (!changesAnyPixel(changedPixels)) return;
    // Decided from the bounds alone, so the tiles are captured once, in the
    // shape's own form.
    if (isSparseChange(changedPixels)) {
        recordShapePixelChange(std::move(actionName), std::move(iconName), changedPixels, layerIndex, image, frameIndex,
            std::move(getArtwork), std::move(updateArtwork));
        return;
    }
    auto prepared = prepareStrokePayload(changedPixels, layerIndex, image, frameIndex);
    auto& bbox = std::get<PreparedStrokePayload::BBox>(prepared->kind);
    const PositionCheck check = PositionCheck::capture(getArtwork(), layerIndex, frameIndex);
    const HistoryPayload payload(HistoryPayload::BoundingBox {std::move(bbox.undo), std::move(bbox.redo)});
    const auto* data = payload.get<HistoryPayload::BoundingBox>();
    auto get = std::move(getArtwork);
    auto update = std::move(updateArtwork);
    record(
        std::move(actionName), std::move(iconName), HistoryActionCategory::pixelChange, std::nullopt, payload,
        [payload, data, get, update, check] { applyBoundingBoxDelta(get, data->undo, update, &check); },
        [payload, data, get, update, check] { applyBoundingBoxDelta(get, data->redo, update, &check); });
}

void HistoryManager::recordShapePixelChange(std::string actionName, std::string iconName,
    const std::vector<ChangedPixel>& changedPixels, std::int64_t layerIndex, const PixelBuffer& image,
    std::int64_t frameIndex, GetArtwork getArtwork, UpdateArtwork updateArtwork)
{
    const PositionCheck check = PositionCheck::capture(getArtwork(), layerIndex, frameIndex);
    const HistoryPayload payload(captureShapeTiles(changedPixels, layerIndex, image, frameIndex));
    const auto* data = payload.get<HistoryPayload::TiledDeltas>();
    auto get = std::move(getArtwork);
    auto update = std::move(updateArtwork);
    record(
        std::move(actionName), std::move(iconName), HistoryActionCategory::pixelChange, std::nullopt, payload,
        [payload, data, get, update, check, layerIndex, frameIndex] {
            applyStrokeTiles(get, layerIndex, frameIndex, data->undo, update, &check);
        },
        [payload, data, get, update, check, layerIndex, frameIndex] {
            applyStrokeTiles(get, layerIndex, frameIndex, data->redo, update, &check);
        });
}

} // namespace ferno
