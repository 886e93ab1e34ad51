#include "commands/TimelapseRequest.h"

#include "commands/DocumentJob.h"
#include "documents/DialogState.h"
#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "export/TimelapseExport.h"
#include "history/HistoryManager.h"
#include "tools/ToolManager.h"

#include <memory>
#include <utility>

namespace ferno {

namespace {

// Puts the document back as it was before a replay of its history: its
// content, unsaved mark and active layer. Marking stays suppressed while
// it lives, so the replayed steps never mark the document.
class DocumentKeeper {
public:
    explicit DocumentKeeper(EditorSession& session)
        : state_(session.document())
        , tools_(session.toolManager())
        , document_((state_.takeInLiveEdit(), state_.document()))
        , dirty_(state_.isDirty())
        , suppressed_(state_.suppressDirty())
        , activeLayer_(tools_.activeLayerIndex())
    {
        state_.setSuppressDirty(true);
    }
    ~DocumentKeeper()
    {
        state_.setDocument(document_);
        tools_.activeLayerIndex.set(activeLayer_);
        state_.setSuppressDirty(suppressed_);
        if (state_.isDirty() != dirty_) state_.setIsDirty(dirty_);
    }
    DocumentKeeper(const DocumentKeeper&) = delete;
    DocumentKeeper& operator=(const DocumentKeeper&) = delete;

private:
    DocumentState& state_;
    ToolManager& tools_;
    FernoFileDocument document_;
    bool dirty_;
    bool suppressed_;
    int activeLayer_;
};

// The artwork at every history position. The steps' actions can only run
// against the document, so they run there and the document is put back
// whole; the pictures are made from the copies this returns.
std::vector<TimelapseHistoryPosition> replayLeavingDocument(EditorSession& session, TimelapseExport& recorder)
{
    const DocumentKeeper keeper(session);
    return recorder.replayHistory(session.history(), [&session] { return CommandFrame(session).artwork(); });
}

void tellNoHistory(EditorSession& session, const InformAlert& inform)
{
    static const std::string message = "No History";
    static const std::string informative = "Do some edits first, then try again.";
    if (inform)
        inform(message, informative);
    else
        CommandFrame(session).warn(message);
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
    if (session.history().entryCount() == 0) return tellNoHistory(session, inform);
    if (!recorder) return open(session);

    auto positions = std::make_shared<std::vector<TimelapseHistoryPosition>>(replayLeavingDocument(session, *recorder));
    recorder->reset();
    const auto finish = [recorder, open, inform](EditorSession& s, bool completed) {
        if (!completed) {
            recorder->reset(); // a part of the pictures is no timelapse
            return;
        }
        if (recorder->hasFrames())
            open(s);
        else
            tellNoHistory(s, inform);
    };
    // Each picture is handed on as it is made, so the recorder's memory
    // window holds for long histories too.
    const auto picture = [positions](const std::function<void(TimelapseFrame)>& emit,
                             const std::function<bool()>& isCancelled, const std::function<void(double)>& report) {
        const std::size_t count = positions->size();
        for (std::size_t i = 0; i < count; ++i) {
            if (isCancelled()) return false;
            TimelapseHistoryPosition& p = (*positions)[i];
            if (auto made = timelapsePicture(p.historyIndex, p.artwork, std::move(p.actionName), std::move(p.iconName)))
                emit(std::move(*made));
            p.artwork = Artwork {};
            report(double(i + 1) / double(count));
        }
        return true;
    };
    Scheduler* scheduler = session.services().scheduler;
    if (!session.services().tasks || !scheduler) {
        picture([recorder](TimelapseFrame frame) { recorder->addFrame(std::move(frame)); }, [] { return false; },
            [](double) {});
        return finish(session, true);
    }
    // Composited on the worker from the copies; each picture lands in the
    // recorder on the main thread.
    std::weak_ptr<EditorSession> weak = session.weak_from_this();
    const auto emit = [scheduler, weak, recorder](TimelapseFrame frame) {
        scheduler->post([weak, recorder, frame = std::move(frame)]() mutable {
            if (weak.lock()) recorder->addFrame(std::move(frame));
        });
    };
    startDocumentJob(
        session, "Preparing Timelapse…",
        [picture, emit](const auto& isCancelled, const auto& report) { return picture(emit, isCancelled, report); },
        finish);
}

HistoryMoveCaption historyMoveCaption(const std::vector<HistoryEntry>& entries, std::int64_t from, std::int64_t to)
{
    if (from == to) return {"History", "doc"};
    return timelapseCaption(entries, from, to);
}

} // namespace ferno
