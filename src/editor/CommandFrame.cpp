#include "editor/CommandFrame.h"

#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "documents/EditWithinMemory.h"
#include "editor/EditorSession.h"
#include "editor/FileBound.h"
#include "history/HistoryManager.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace ferno {

namespace {

// The documents with a frame open, one entry a frame (main thread only).
thread_local std::vector<const DocumentState*> framesOpen;

} // namespace

CommandFrame::CommandFrame(EditorSession& session) : session_(session)
{
    ToolManager& tools = session_.toolManager();
    const bool pending = tools.transformTool.isActive();
    const std::int64_t refused = session_.history().stepsRefusedTotal();
    landPendingEdits(session_.document(), tools, true);
    // A pending Transform whose landing was refused (the document could not
    // be saved with it) stays pending, with the reason on the canvas: the
    // command that asked for the landing is refused too, recording nothing
    // and changing nothing.
    landingRefused_ = pending && tools.transformTool.isActive() && session_.history().stepsRefusedTotal() != refused;
    // What the command may change, kept once for the commands it runs too;
    // the landed edit is a step of its own, before it.
    if (std::find(framesOpen.begin(), framesOpen.end(), &session_.document()) == framesOpen.end()) {
        checkpoint_ = std::make_unique<EditCheckpoint>(session_.document());
        uncaught_ = std::uncaught_exceptions();
    }
    framesOpen.push_back(&session_.document());
    state_ = framesOpen.back();
}

void CommandFrame::landPendingEdits(DocumentState& document, ToolManager& tools, bool keepIfRefused)
{
    // A failure of the command after the landing keeps what landed.
    EditCheckpoint::keepLanded(document, [&] {
        // A stroke still waiting for its fold is part of what commands see and
        // edit; without this the fold would later overwrite their writes.
        document.takeInLiveEdit();
        // Every command, from whichever menu, key, panel or timeline, is made
        // here: a lifted transform or a floating move lands as its own step
        // first, so the command sees, edits and keeps the pixels where the
        // person put them. Views read through `read`, which lands nothing.
        tools.landPendingEdits(keepIfRefused);
    });
}

CommandFrame::~CommandFrame()
{
    const auto open = std::find(framesOpen.rbegin(), framesOpen.rend(), state_);
    if (open != framesOpen.rend()) framesOpen.erase(std::next(open).base());
    if (!checkpoint_ || std::uncaught_exceptions() <= uncaught_) return;
    try {
        checkpoint_->rollBack();
    } catch (...) {
        // Failing again while it unwinds, it leaves the rest to the caller's stop.
    }
}

const Artwork& CommandFrame::read(EditorSession& session)
{
    session.document().takeInLiveEdit();
    return session.document().document().artwork;
}

void CommandFrame::keepViewState(EditorSession& session, Artwork artwork)
{
    DocumentState& state = session.document();
    state.takeInLiveEdit();
    FernoFileDocument document = state.document();
    document.artwork = std::move(artwork);
    const bool suppressed = state.suppressDirty();
    state.setSuppressDirty(true);
    state.setDocument(std::move(document));
    state.setSuppressDirty(suppressed);
}

const Artwork& CommandFrame::artwork() const { return session_.document().document().artwork; }

int CommandFrame::activeLayerIndex() const { return session_.toolManager().activeLayerIndex(); }

void CommandFrame::warn(std::string message) const { postCanvasWarning(session_.notifications(), std::move(message)); }

void CommandFrame::write(Artwork artwork) const
{
    // Strokes still being prepared land first, so the step this write
    // belongs to is judged against the document they left.
    if (!wrote_ && session_.history().pendingStrokeCount() > 0) session_.history().flushPendingStrokes();
    DocumentState& state = session_.document();
    FernoFileDocument document = state.document();
    if (!wrote_)
        found_ = Found {std::exchange(document.artwork, std::move(artwork)), activeLayerIndex(), state.isDirty()};
    else
        document.artwork = std::move(artwork);
    wrote_ = true;
    state.setDocument(std::move(document));
}

void CommandFrame::writeWorkingState(Artwork artwork) const
{
    DocumentState& state = session_.document();
    const bool suppressed = state.suppressDirty();
    state.setSuppressDirty(true);
    write(std::move(artwork));
    state.setSuppressDirty(suppressed);
}

void CommandFrame::setActiveLayerIndex(int index) const { session_.toolManager().activeLayerIndex.set(index); }

bool CommandFrame::admitsStep() const
{
    HistoryManager& history = session_.history();
    // An undo or redo gives back a document a step made; the history
    // records nothing while it runs.
    if (std::exchange(admitted_, false) || history.isMoving()) return true;
    // Strokes that ended before the step are steps of their own, before it.
    if (history.pendingStrokeCount() > 0) history.flushPendingStrokes();
    const std::optional<Artwork>& settled = history.settledDocument();
    const Artwork* before = found_ ? &found_->artwork : settled ? &*settled : nullptr;
    return admitsInFile(*this, before, artwork());
}

void CommandFrame::giveBack(const std::function<void(EditorSession&)>& undo) const
{
    refused_ = true;
    if (!found_) {
        // Another frame wrote the step: its own undo knows what it changed.
        undo(session_);
        return;
    }
    DocumentState& state = session_.document();
    writeWorkingState(found_->artwork);
    setActiveLayerIndex(found_->activeLayer);
    if (!found_->dirty) state.setIsDirty(false);
}

bool CommandFrame::record(const CommandStep& step, std::function<void(EditorSession&)> undo,
    std::function<void(EditorSession&)> redo) const
{
    if (landingRefused_ || !admitsStep()) {
        giveBack(undo);
        return false;
    }
    std::weak_ptr<EditorSession> weak = session_.weak_from_this();
    const auto bind = [weak](std::function<void(EditorSession&)> action) {
        return [weak, action = std::move(action)] {
            if (auto session = weak.lock()) action(*session);
        };
    };
    HistoryManager& history = session_.history();
    const std::int64_t refused = history.stepsRefusedTotal();
    history.record(step.actionName, step.iconName, step.category, step.coalescingKey, step.payload, bind(undo),
        bind(std::move(redo)), step.keeping);
    if (history.stepsRefusedTotal() == refused) return true;
    // The history asks every step of the document alone, and refused it:
    // its undo ran, and what that undo does not hold (a tileset the
    // command added) goes back with the document as this frame found it.
    if (found_)
        giveBack(undo);
    else
        refused_ = true;
    return false;
}

void CommandFrame::announce(std::string_view aspect) const
{
    if (refused_) return;
    postDocumentMutated(session_.notifications(), aspect, session_.id());
}

bool CommandFrame::run(const CommandStep& step, const std::function<bool(Artwork&, int&)>& edit,
    std::optional<std::string_view> aspect) const
{
    if (landingRefused_) {
        refused_ = true;
        return false;
    }
    Artwork after = artwork();
    const int layerBefore = activeLayerIndex();
    int layerAfter = layerBefore;
    // An edit that changes nothing still records its step where it says it
    // does (a colour tag set again, a solo undone and redone): the commands'
    // own guards decide.
    if (!edit(after, layerAfter) || !admitsInFile(*this, after)) return false;
    Artwork before = artwork();
    admitted_ = true;
    write(after);
    setActiveLayerIndex(layerAfter);
    const std::optional<std::string> said = aspect ? std::optional<std::string>(*aspect) : std::nullopt;
    const auto restore = [said](Artwork art, int layer) {
        return [art = std::move(art), layer, said](EditorSession& session) {
            CommandFrame frame(session);
            frame.write(art);
            frame.setActiveLayerIndex(layer);
            if (said) frame.announce(*said);
        };
    };
    record(step, restore(std::move(before), layerBefore), restore(std::move(after), layerAfter));
    if (aspect) announce(*aspect);
    return true;
}

} // namespace ferno
