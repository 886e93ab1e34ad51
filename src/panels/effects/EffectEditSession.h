#pragma once

// The live edit of the effect the floating panel shows. Every editor of
// the panel reads and writes its effect here: a write lands at once in the
// layer's cel of the active frame (found by ids, so a reorder or a frame
// change never sends it to another effect), posts "effects" with the
// document's id and records one step per gesture ("Edit <kind>", merged
// from press to release). Cancel puts back the values the effect had when
// the panel opened, in every frame, and drops the panel's steps while they
// are the newest ones (else one "Cancel Edit <kind>" step records it). When
// the effect goes (its add undone, deleted, its layer deleted) the panel
// closes without writing.

#include "base/Geometry.h"
#include "base/Signal.h"
#include "base/Uuid.h"
#include "commands/EffectSteps.h"
#include "base/ObservableValue.h"
#include "docking/DockablePanel.h"
#include "editor/CommandFrame.h"
#include "editor/EffectPanelManager.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class EditorSession;
class ToolManager;

class EffectEditSession final : public PresentedEffectEdit, public std::enable_shared_from_this<EffectEditSession> {
    struct Private {};

public:
    // The edit of the effect with the snapshot's id on the layer at the
    // index; none when no such layer is there.
    static std::shared_ptr<EffectEditSession> make(
        EditorSession& session, EffectPanelManager& manager, int layerIndex, const LayerEffect& snapshot);
    EffectEditSession(Private, EditorSession& session, EffectPanelManager& manager, int layerIndex,
        const LayerEffect& snapshot);
    ~EffectEditSession() override;

    // The presentation it belongs to (set when the panel opens).
    void setPresentationID(const Uuid& id) { presentationID_ = id; }
    const Uuid& effectID() const { return snapshot_.id; }
    const Uuid& layerID() const { return layerID_; }
    const LayerEffect& snapshot() const { return snapshot_; }
    const std::string& displayName() const { return displayName_; }
    // The document's session while it is open.
    std::shared_ptr<EditorSession> editor() const { return editor_.lock(); }

    // The effect as the active frame has it, else the snapshot.
    LayerEffect effect() const;
    // Which frame's values the panel edits, as the timeline numbers it: each
    // cel keeps its own. Empty with a single frame, where no other frame
    // could read otherwise.
    std::string frameCaption() const;
    // Writes the effect (its id kept); false when nothing was written (the
    // effect is not in the active frame's cel, or nothing changed: that
    // write is still announced, without a step). Outside a gesture each
    // write is a gesture of its own.
    bool write(const LayerEffect& effect);
    // A press to its release (a drag, a scrub): the writes between make one step.
    void beginGesture();
    void endGesture();
    // Writes without a step (a stop drag under way); posts "effects".
    bool writeLive(const LayerEffect& effect);
    // One step of its own for a change already written (the gradient
    // editor's stop edits); undo and redo also put the selected stop back
    // when given one.
    void recordChange(const LayerEffect& before, const LayerEffect& after, CommandStep step,
        std::optional<int> selectionBefore = std::nullopt, std::optional<int> selectionAfter = std::nullopt);

    // The stop the gradient editor has selected.
    ObservableValue<int> editingStopIndex {0};

    void cancel() override;
    void finish() override;

private:
    void watchDocument();
    void noteOwnStep(std::int64_t recordedBefore);
    void keepBeforeOwnSteps(const Artwork& art);
    bool effectIsGone() const;
    bool ownStepsAreNewest(std::int64_t& first) const;

    std::weak_ptr<EditorSession> editor_;
    EffectPanelManager& manager_;
    Uuid layerID_;
    LayerEffect snapshot_;
    std::string displayName_;
    KeptEffects kept_;
    // The layer's effects before the panel's first own step: other edits
    // may have changed them since it opened (a Canvas Scale scales them).
    std::optional<KeptEffects> keptBeforeOwn_;
    std::optional<Uuid> presentationID_;
    std::vector<Uuid> ownSteps_;
    std::uint64_t gesture_ = 0;
    bool inGesture_ = false;
    bool finished_ = false;
    bool cancelled_ = false;
    ScopedConnection documentWatch_;
};

// Where the clicked row sits: its indices, its frame in its window's root,
// the side its Layers panel is docked on, and its window.
struct EffectRowPlace {
    int layerIndex = 0;
    int effectIndex = 0;
    Rect rowFrame;
    std::optional<DockingSide> side;
    EffectPanelWindow window = nullptr;
};

// A click on an effect row: closes the panel when it shows the row's
// effect (the edits stay), else opens it for that effect with a new
// presentation and edit session. A row whose index names no effect opens nothing.
void toggleEffectPresentation(EditorSession& session, EffectPanelManager& manager, const EffectRowPlace& row);

// The canvas handles follow the panel: while a gradient or dynamic-light
// effect is presented, the tool manager names it; other kinds change nothing.
void syncCanvasEffectHandle(ToolManager* tools, int layerIndex, const LayerEffect& effect, bool presenting);

} // namespace ferno
