#pragma once

// The frame every editing command runs in: it reads the session's document,
// refuses through its guards without changing anything, writes the edited
// artwork back whole, records exactly one undo step and, where the command
// announces its change, posts one change notice with the document's id.
// Undo and redo hold the session weakly: a step that outlives its window
// does nothing. No step that would make the document too large to save is
// recorded, whichever command made it (editor/FileBound.h).

#include "history/HistoryActionCategory.h"
#include "history/HistoryPayload.h"
#include "history/StepKeeping.h"
#include "model/Artwork.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ferno {

class DocumentState;
class EditCheckpoint;
class EditorSession;
class ToolManager;

struct CommandStep {
    std::string actionName;
    std::string iconName;
    HistoryActionCategory category = HistoryActionCategory::general;
    // What the step changed, for the history's storable record; none for most.
    std::optional<HistoryPayload> payload;
    // Steps recorded one after another with the same key merge into one.
    std::optional<std::string> coalescingKey;
    // What a saved history makes of the step when its payload does not
    // replay it (history/StepKeeping.h), for a step the history cannot
    // judge (history/StepRule.h).
    StepKeeping keeping = StepKeeping::byPayload;
};

// The step of an edit that may change nothing a saved history holds (a
// layer's name, visibility or locks set as they were): left out of the file
// when it changed nothing, kept by what it changed otherwise.
inline CommandStep passedOver(CommandStep step)
{
    step.keeping = StepKeeping::passedOver;
    return step;
}

class CommandFrame {
public:
    // Takes a pending live edit (a stroke not yet folded) into the document
    // and lands a pending Transform or Move of selected pixels, so that the
    // command sees, edits and keeps the pixels where the person put them,
    // whichever menu, key, panel or timeline runs it.
    explicit CommandFrame(EditorSession& session);
    // A command that fails part way (memory ran out making its step, whichever
    // route ran it, a panel's own call too) changes nothing: the outermost
    // frame of its document, left by the failure, takes back the step it
    // recorded and gives the document back as it found it.
    ~CommandFrame();
    CommandFrame(const CommandFrame&) = delete;
    CommandFrame& operator=(const CommandFrame&) = delete;
    // The document's artwork for a view or a query that edits nothing: a
    // pending Transform or Move stays pending.
    static const Artwork& read(EditorSession& session);
    // Working state a view keeps up with by itself (the timeline's cel
    // following the active layer): written without a dirty mark, and, as
    // no command made it, a pending Transform or Move stays pending.
    static void keepViewState(EditorSession& session, Artwork artwork);
    // What every frame does first, for an edit the session's reactions make
    // of the document (a palette chosen in the panel): the live stroke
    // taken in, a pending Transform or Move landed as its own step.
    // With `keepIfRefused`, a Transform refused its step stays pending.
    static void landPendingEdits(DocumentState& document, ToolManager& tools, bool keepIfRefused = false);

    EditorSession& session() const { return session_; }
    // The pending Transform it landed first was refused its step (the
    // document could not be saved with it) and stays pending: the command
    // must change nothing. `record` refuses by itself; a command that
    // writes later (from a job) asks first.
    bool landingRefused() const { return landingRefused_; }
    // The document's artwork (never the live-edit copy of a stroke).
    const Artwork& artwork() const;
    // The layer the commands act on: the tool manager's active layer.
    int activeLayerIndex() const;

    // A refusal the user must see: the canvas shows it for 2.2 s.
    void warn(std::string message) const;
    // Writes the edited artwork back; the document marks itself dirty.
    void write(Artwork artwork) const;
    // Writes working state (selection, active frame or layer, a group's
    // expansion): the document stays as clean or dirty as it was.
    void writeWorkingState(Artwork artwork) const;
    // Sets the tool manager's active layer when it differs.
    void setActiveLayerIndex(int index) const;
    // The one step. Undo and redo run only while the session lives. A step
    // without a payload of its own is judged by what it changed
    // (history/StepRule.h): it takes the payload that replays its cels, or
    // is passed over when it changed none of them.
    // A step after which the artwork file could not hold the document is
    // refused here, with the reason on the canvas: the document goes back
    // to what it was before this frame first wrote it (its active layer and
    // its clean or dirty state with it), or, when another frame wrote it,
    // the step's own undo gives it back. False then, and nothing recorded.
    bool record(const CommandStep& step, std::function<void(EditorSession&)> undo,
        std::function<void(EditorSession&)> redo) const;
    // "Ferno.documentMutated" with the aspect and this document's id. Not
    // posted once this frame refused its step: nothing changed.
    void announce(std::string_view aspect) const;

    // The whole-artwork form: edit changes a copy of the artwork (and the
    // active layer) and returns false when a guard fails, which leaves
    // everything as it was. Otherwise the copy is written back and one step
    // is recorded whose undo and redo restore the artwork and active layer
    // from before and after; with an aspect, the change is announced (undo
    // and redo announce it too).
    bool run(const CommandStep& step, const std::function<bool(Artwork& artwork, int& activeLayer)>& edit,
        std::optional<std::string_view> aspect = std::nullopt) const;

private:
    // The document as this frame found it at its first write.
    struct Found {
        Artwork artwork;
        int activeLayer = 0;
        bool dirty = false;
    };
    bool admitsStep() const;
    void giveBack(const std::function<void(EditorSession&)>& undo) const;

    EditorSession& session_;
    // The document it opened on, and (for its outermost frame only) what
    // the command may change of it.
    const DocumentState* state_ = nullptr;
    std::unique_ptr<EditCheckpoint> checkpoint_;
    int uncaught_ = 0;
    mutable bool wrote_ = false;
    mutable std::optional<Found> found_;
    // Set by `run`, which asked of the same edit before writing it; its
    // record takes it.
    mutable bool admitted_ = false;
    mutable bool refused_ = false;
    // The pending Transform it landed first was refused its step.
    bool landingRefused_ = false;
};

} // namespace ferno
