#include "commands/TimelapseRequest.h"

#include "base/Date.h"
#include "base/Scheduler.h"
#include "commands/DocumentJob.h"
#include "documents/DialogState.h"
#include "documents/DocumentState.h"
#include "documents/ProgressOperation.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "export/TimelapseExport.h"
#include "export/TimelapseRecorder.h"
#include "history/BackgroundWorker.h"
#include "history/HistoryManager.h"
#include "platform/image/PngCodec.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ferno {

namespace {

// The steps' actions write the document through the session, so a replay
// lends them the document for one move at a time: its own copy goes in, the
// steps run, the copy comes out and the document is put back as it was
// (content, active layer, unsaved mark) before anything else can run.
// Marking stays suppressed meanwhile, so the steps never mark the document
// (a restored step counts as an edit within a load's grace period, so the
// state is told it holds a copy as well).
class LentDocument {
public:
    LentDocument(EditorSession& session, FernoFileDocument& copy, int& copyLayer)
        : state_(session.document())
        , tools_(session.toolManager())
        , copy_(copy)
        , copyLayer_(copyLayer)
        , document_((state_.takeInLiveEdit(), state_.document()))
        , dirty_(state_.isDirty())
        , suppressed_(state_.suppressDirty())
        , lent_(state_.holdsReplayCopy())
        , activeLayer_(tools_.activeLayerIndex())
    {
        state_.setSuppressDirty(true);
        state_.setHoldsReplayCopy(true);
        state_.setDocument(std::move(copy_));
        tools_.activeLayerIndex.set(copyLayer_);
    }
    ~LentDocument()
    {
        copy_ = state_.document();
        copyLayer_ = tools_.activeLayerIndex();
        state_.setDocument(std::move(document_));
        tools_.activeLayerIndex.set(activeLayer_);
        state_.setSuppressDirty(suppressed_);
        state_.setHoldsReplayCopy(lent_);
        if (state_.isDirty() != dirty_) state_.setIsDirty(dirty_);
    }
    LentDocument(const LentDocument&) = delete;
    LentDocument& operator=(const LentDocument&) = delete;

private:
    DocumentState& state_;
    ToolManager& tools_;
    FernoFileDocument& copy_;
    int& copyLayer_;
    FernoFileDocument document_;
    bool dirty_;
    bool suppressed_;
    bool lent_;
    int activeLayer_;
};

void tell(EditorSession& session, const InformAlert& inform, const std::string& message, const std::string& informative)
{
    if (inform)
        inform(message, informative);
    else
        CommandFrame(session).warn(message);
}

void tellNoHistory(EditorSession& session, const InformAlert& inform)
{
    tell(session, inform, "No History", "Do some edits first, then try again.");
}

// How a replay ended.
enum class ReplayEnd { completed, cancelled, documentChanged };

// A replay of the history on a copy of the document, one position at a
// time: the main thread moves the copy one step (the way back to the start
// a step a turn as well), the worker turns that position into its picture,
// and its PNG when the picture will be spilled, and drops the position; only
// then does the next step run. One artwork is alive at a time besides the
// document and the copy, and the window answers between steps.
struct TimelapseReplay {
    std::weak_ptr<EditorSession> session;
    TimelapseExport* recorder = nullptr;
    std::shared_ptr<ProgressOperation> operation;
    std::function<void(EditorSession&, ReplayEnd)> finish;
    FernoFileDocument copy;
    int copyLayer = 0;
    TimelapseHistoryWalk walk;
    // The history and document as they were when the replay began; a change
    // meanwhile ends it, as its steps no longer match the copy.
    std::int64_t entries = 0;
    std::int64_t index = 0;
    std::uint64_t generation = 0;

    TimelapseReplay(EditorSession& s, TimelapseExport& r)
        : session(s.weak_from_this())
        , recorder(&r)
        , copy((s.document().takeInLiveEdit(), s.document().document()))
        , copyLayer(s.toolManager().activeLayerIndex())
        , walk(s.history())
        , entries(s.history().entryCount())
        , index(s.history().currentIndex())
        , generation(s.document().editGeneration())
    {
    }

    bool unchanged(EditorSession& s) const
    {
        return s.history().entryCount() == entries && s.history().currentIndex() == index
            && s.document().editGeneration() == generation;
    }

    // One step of the way back to the start, on the copy; main thread.
    void rewindOne(EditorSession& s)
    {
        const LentDocument lent(s, copy, copyLayer);
        walk.rewindOne(s.history());
    }

    // The next position of the copy, with its caption; main thread.
    TimelapseHistoryPosition advance(EditorSession& s)
    {
        TimelapseCaption caption;
        {
            const LentDocument lent(s, copy, copyLayer);
            caption = walk.advance(s.history());
        }
        return {walk.position(), std::move(caption.title), std::move(caption.iconName), copy.artwork};
    }

    // Whether this position's picture will leave the recorder's memory
    // window before the replay ends (the newer ones being of its size).
    bool spills(const Artwork& artwork) const
    {
        const std::size_t bytes = std::size_t(std::max(artwork.width, 0)) * std::size_t(std::max(artwork.height, 0)) * 4;
        const auto newer = std::size_t(walk.positionCount() - 1 - walk.position());
        return newer >= recorder->picturesInMemory(bytes);
    }

    void reportProgress()
    {
        operation->setProgress(clampedJobProgress(walk.fractionDone()));
        operation->setNow(Date::now());
    }
};

// The picture of one position, and for one that will leave the memory
// window its PNG as well: both the slow parts, made on the worker.
struct ReplayPicture {
    std::optional<TimelapseFrame> picture;
    std::vector<std::uint8_t> png;
};

ReplayPicture makeReplayPicture(TimelapseHistoryPosition position, bool spills)
{
    ReplayPicture made;
    made.picture = timelapsePicture(
        position.historyIndex, position.artwork, std::move(position.actionName), std::move(position.iconName));
    position.artwork = Artwork {}; // dropped before the next step writes the copy
    if (made.picture && spills) {
        try {
            made.png = encodePng(made.picture->pixels, made.picture->width, made.picture->height);
        } catch (...) {
            made.png.clear(); // the recorder keeps the picture in memory or encodes it itself
        }
    }
    return made;
}

void landReplay(const std::shared_ptr<TimelapseReplay>& replay, EditorSession& session, ReplayEnd end)
{
    if (session.document().currentOperation() == replay->operation) session.document().setCurrentOperation(nullptr);
    if (end != ReplayEnd::completed) replay->recorder->reset(); // a part of the pictures is no timelapse
    replay->finish(session, end);
}

// One turn on the main thread: the next step on the copy, its picture on
// the worker, and the turn after that once the picture has landed.
void continueReplay(std::shared_ptr<TimelapseReplay> replay)
{
    const auto session = replay->session.lock();
    if (!session) return;
    if (replay->operation->token().isCancelled()) return landReplay(replay, *session, ReplayEnd::cancelled);
    if (!replay->unchanged(*session)) return landReplay(replay, *session, ReplayEnd::documentChanged);
    if (replay->walk.atEnd()) return landReplay(replay, *session, ReplayEnd::completed);
    Scheduler* scheduler = session->services().scheduler;
    if (replay->walk.rewinding()) {
        // The way back takes a turn a step, so the window answers between.
        replay->rewindOne(*session);
        replay->reportProgress();
        scheduler->post([replay = std::move(replay)]() mutable { continueReplay(std::move(replay)); });
        return;
    }
    TimelapseHistoryPosition position = replay->advance(*session);
    const bool spills = replay->spills(position.artwork);
    session->services().tasks->submit(
        [replay = std::move(replay), position = std::move(position), spills, scheduler]() mutable {
            auto made = std::make_shared<ReplayPicture>(makeReplayPicture(std::move(position), spills));
            scheduler->post([replay = std::move(replay), made = std::move(made)]() mutable {
                const auto alive = replay->session.lock();
                if (!alive) return;
                if (made->picture && !replay->operation->token().isCancelled()) {
                    if (made->png.empty())
                        replay->recorder->addFrame(std::move(*made->picture));
                    else
                        replay->recorder->addSpilledFrame(std::move(*made->picture), std::move(made->png));
                }
                made.reset();
                replay->reportProgress();
                continueReplay(std::move(replay));
            });
        });
}

} // namespace

void exportTimelapse(EditorSession& session, TimelapseExport* recorder, const InformAlert& inform,
    const std::function<void(EditorSession&)>& present)
{
    const auto open = [present](EditorSession& s) {
        if (present)
            present(s);
        else
            s.dialogs().showTimelapseExportDialog.set(true);
    };
    if (recorder && recorder->hasFrames()) return open(session);
    session.history().flushPendingStrokes();
    if (session.history().entryCount() == 0) return tellNoHistory(session, inform);
    if (!recorder) return open(session);

    recorder->reset();
    auto replay = std::make_shared<TimelapseReplay>(session, *recorder);
    replay->finish = [recorder, open, inform](EditorSession& s, ReplayEnd end) {
        // Cancelled by the user: nothing to say.
        if (end == ReplayEnd::cancelled) return;
        if (end == ReplayEnd::documentChanged)
            return tell(s, inform, "No Timelapse",
                "The document changed while its history was being replayed. Try again once it is as you want it.");
        if (recorder->hasFrames())
            open(s);
        else
            tellNoHistory(s, inform);
    };
    if (!session.services().tasks || !session.services().scheduler) {
        // No worker: every position on this thread, still one at a time.
        while (!replay->walk.atEnd()) {
            TimelapseHistoryPosition p = replay->advance(session);
            if (auto made = timelapsePicture(p.historyIndex, p.artwork, std::move(p.actionName), std::move(p.iconName)))
                recorder->addFrame(std::move(*made));
        }
        return replay->finish(session, ReplayEnd::completed);
    }
    replay->operation = std::make_shared<ProgressOperation>("Preparing Timelapse…", true);
    session.document().setCurrentOperation(replay->operation);
    session.services().scheduler->post([replay] { continueReplay(replay); });
}

HistoryMoveCaption historyMoveCaption(const std::vector<HistoryEntry>& entries, std::int64_t from, std::int64_t to)
{
    if (from == to) return {"History", "doc"};
    return timelapseCaption(entries, from, to);
}

} // namespace ferno
