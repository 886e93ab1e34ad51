/*
 * Edits one layer effect in place, in the cel of the active frame, and keeps track of the history
 * steps this makes so that the whole edit can be taken back. toggleEffectPresentation builds the
 * session through make and hands it to the panel manager. From then on write stores a value
 * together with its step, while writeLive stores without one and leaves recordChange to add it
 * later. Both recording paths note their entries in ownSteps_ and keep the layer's effects from
 * before the first, which cancel needs to choose between dropping entries and adding one. After
 * cancel or finish, writes are refused.
 */
#include "panels/effects/EffectEditSession.h"

#include "base/DecimalText.h"
#include "commands/EffectEditSteps.h"
#include "commands/EffectKindIcon.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "history/HistoryManager.h"
#include "tools/ToolManager.h"

#include <algorithm>

namespace ferno {

namespace {

// None when the index names no frame: with three frames, -1 and 3 both give none, so callers may
// index the frames once they hold a value.
std::optional<Uuid> activeFrameID(const Artwork& art)
{
    if (art.activeFrameIndex < 0 || std::size_t(art.activeFrameIndex) >= art.frames.size()) return std::nullopt;
    return art.frames[std::size_t(art.activeFrameIndex)].id;
}

// Puts the kept values of the effect back through the document.
void applyKept(EditorSession& session, const Uuid& layerID, const KeptEffects& kept, const Uuid& effectID)
{
    // Runs from undo and redo, when layers may have moved, so the layer is looked up by id at that
    // moment. When it is not found or restoreKeptEffect returns false, nothing is written or
    // announced.
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    const auto index = art.layerIndex(layerID);
    if (!index || !restoreKeptEffect(art, int(*index), kept, effectID)) return;
    frame.write(std::move(art));
    frame.announce(aspect::effects);
}

} // namespace

std::shared_ptr<EffectEditSession> EffectEditSession::make(
    EditorSession& session, EffectPanelManager& manager, int layerIndex, const LayerEffect& snapshot)
{
    const Artwork& art = session.document().document().artwork;
    // The constructor indexes the layers with this value unchecked, so the range has to be tested
    // before it runs.
    if (layerIndex < 0 || std::size_t(layerIndex) >= art.layers.size()) return nullptr;
    auto edit = std::make_shared<EffectEditSession>(Private {}, session, manager, layerIndex, snapshot);
    // A separate call after construction, because weak_from_this yields an empty pointer while the
    // constructor is still running.
    edit->watchDocument();
    return edit;
}

// Needs a layerIndex that names a layer. The index is used only here: later lookups go by
// layerID_, so layers may be reordered under an open panel. kept_ takes the layer's effects as
// they stand now, which is the state cancel returns to.
EffectEditSession::EffectEditSession(
    Private, EditorSession& session, EffectPanelManager& manager, int layerIndex, const LayerEffect& snapshot)
    : editor_(session.weak_from_this())
    , manager_(manager)
    , layerID_(session.document().document().artwork.layers[std::size_t(layerIndex)].id)
    , snapshot_(snapshot)
    , displayName_(ferno::displayName(snapshot.type))
    , kept_(keepEffects(session.document().document().artwork, layerIndex))
{
}

EffectEditSession::~EffectEditSession() = default;

void EffectEditSession::watchDocument()
{
    const std::shared_ptr<EditorSession> session = editor_.lock();
    if (!session) return;
    DocumentState& state = session->document();
    // The connection is a member of this session, so a slot holding it strongly would be a cycle
    // that keeps the session alive for good.
    std::weak_ptr<EffectEditSession> weak = weak_from_this();
    documentWatch_ = ScopedConnection(state.changed, state.changed.connect([weak](DocumentState::Property p) {
        if (p != DocumentState::Property::document) return;
        const std::shared_ptr<EffectEditSession> self = weak.lock();
        // Nothing is closed before setPresentationID has run or once finish has been called. The
        // effect search comes last, as it walks the frames.
        if (!self || self->finished_ || !self->presentationID_ || !self->effectIsGone()) return;
        // Closing drops the presentation's hold on this session; `self` keeps it.
        self->manager_.closeIfPresentation(*self->presentationID_);
    }));
}

// Gone means found in no list at all. An effect missing from the active frame alone does not
// count, so the panel stays open while the layer or another frame's cel still holds it.
bool EffectEditSession::effectIsGone() const
{
    const std::shared_ptr<EditorSession> session = editor_.lock();
    if (!session) return true;
    const Artwork& art = session->document().document().artwork;
    const auto index = art.layerIndex(layerID_);
    if (!index) return true;
    const ArtworkLayer& layer = art.layers[*index];
    const auto holds = [this](const std::vector<LayerEffect>& list) {
        return std::any_of(list.begin(), list.end(), [this](const LayerEffect& e) { return e.id == snapshot_.id; });
    };
    if (holds(layer.effects)) return false;
    // A cel without a list of its own is passed over; the layer's list has been searched above.
    for (const Frame& f : art.frames)
        if (const Trace* cel = f.trace(layer.id); cel && cel->effects && holds(cel->effects->list())) return false;
    return true;
}

LayerEffect EffectEditSession::effect() const
{
    const std::shared_ptr<EditorSession> session = editor_.lock();
    if (!session) return snapshot_;
    const Artwork& art = session->document().shownArtwork();
    const std::optional<Uuid> frame = activeFrameID(art);
    if (!frame) return snapshot_;
    // A frame whose cel lacks the effect also reads as the snapshot, so a caller cannot tell from
    // the value whether the frame has it. The writing methods make that check themselves.
    return effectInCel(art, layerID_, *frame, snapshot_.id).value_or(snapshot_);
}

std::string EffectEditSession::frameCaption() const
{
    const std::shared_ptr<EditorSession> session = editor_.lock();
    if (!session) return {};
    const Artwork& art = session->document().shownArtwork();
    const std::optional<Uuid> frame = activeFrameID(art);
    if (!frame || art.frames.size() < 2) return {};
    // Counted from one: index 2 reads as frame 3.
    const std::string number = decimalText(std::int64_t(art.activeFrameIndex) + 1);
    // The index is in range here, because activeFrameID gave a value. The missing cel is told
    // apart from a cel without the effect, so this test comes first.
    if (!art.frames[std::size_t(art.activeFrameIndex)].trace(layerID_))
        return "Frame " + number + " has no cel to edit";
    if (!effectInCel(art, layerID_, *frame, snapshot_.id)) return "Frame " + number + " does not have this effect";
    return "Editing frame " + number;
}

// Leaves no history entry by itself. A caller that wants undo follows it with recordChange, or
// records in an enclosing frame as write does.
bool EffectEditSession::writeLive(const LayerEffect& value)
{
    const std::shared_ptr<EditorSession> session = editor_.lock();
    if (!session || finished_ || cancelled_) return false;
    LayerEffect after = value;
    // The session's own id is forced onto the value, so that one built from another effect cannot
    // change which effect later lookups find.
    after.id = snapshot_.id;
    CommandFrame frame(*session);
    Artwork art = frame.artwork();
    const std::optional<Uuid> frameID = activeFrameID(art);
    if (!frameID || !putEffectInCel(art, layerID_, *frameID, after)) return false;
    frame.write(std::move(art));
    frame.announce(aspect::effects);
    return true;
}

// Must run before noteOwnStep adds the first id, and with the artwork as it was before the change.
// Later calls return at once, so the state before the first own step is never overwritten by an
// edited one.
void EffectEditSession::keepBeforeOwnSteps(const Artwork& art)
{
    if (!ownSteps_.empty()) return;
    if (const auto index = art.layerIndex(layerID_)) keptBeforeOwn_ = keepEffects(art, int(*index));
}

// The caller reads the total before recording. If it has not moved, the newest entry may belong to
// another edit and its id is not taken. An id noted twice does no harm, since ownStepsAreNewest
// only asks whether an entry's id is in the list.
void EffectEditSession::noteOwnStep(std::int64_t recordedBefore)
{
    const std::shared_ptr<EditorSession> session = editor_.lock();
    if (!session) return;
    HistoryManager& history = session->history();
    if (history.actionsRecordedTotal() != recordedBefore && !history.entries().empty())
        ownSteps_.push_back(history.entries().back().id);
}

void EffectEditSession::recordChange(const LayerEffect& before, const LayerEffect& after, CommandStep step,
    std::optional<int> selectionBefore, std::optional<int> selectionAfter)
{
    const std::shared_ptr<EditorSession> session = editor_.lock();
    if (!session || finished_ || cancelled_ || before == after) return;
    const std::optional<Uuid> frameID = activeFrameID(session->document().document().artwork);
    if (!frameID) return;
    // Copied for the closures, so undo and redo reach the layer and frame edited now, whichever
    // frame is active when they run.
    const Uuid layer = layerID_, at = *frameID;
    std::weak_ptr<EffectEditSession> self = weak_from_this();
    // Builds both the undo and the redo action. The history can outlive the panel, so the session
    // is held weakly: once it is gone the effect is still put back and only the selection is left
    // alone.
    const auto putBack = [layer, at, self](LayerEffect effect, std::optional<int> selection) {
        return [layer, at, self, effect = std::move(effect), selection](EditorSession& s) {
            applyEffectInCel(s, layer, at, effect);
            if (const auto live = self.lock(); live && selection) live->editingStopIndex.set(*selection);
        };
    };
    if (ownSteps_.empty()) {
        // The change is written already: the effects before it.
        Artwork was = session->document().document().artwork;
        // Works on a copy of the artwork with the old value put back into the cel; the document
        // itself is not touched.
        if (putEffectInCel(was, layerID_, at, before)) keepBeforeOwnSteps(was);
    }
    const std::int64_t recorded = session->history().actionsRecordedTotal();
    CommandFrame(*session).record(step, putBack(before, selectionBefore), putBack(after, selectionAfter));
    noteOwnStep(recorded);
}

bool EffectEditSession::write(const LayerEffect& value)
{
    const std::shared_ptr<EditorSession> session = editor_.lock();
    if (!session || finished_ || cancelled_) return false;
    const std::optional<Uuid> frameID = activeFrameID(session->document().document().artwork);
    if (!frameID) return false;
    const std::optional<LayerEffect> before
        = effectInCel(session->document().document().artwork, layerID_, *frameID, snapshot_.id);
    if (!before) return false;
    LayerEffect after = value;
    after.id = snapshot_.id;
    // Compared after the id is forced, so a value that differs only in its id counts as unchanged.
    if (after == *before) {
        // A click that sets what is set (the highlighted mirror axis) is
        // still announced, as every control's write is; it changes nothing,
        // so it adds no step.
        CommandFrame(*session).announce(aspect::effects);
        return false;
    }
    // Taken while the document still holds the old value. After writeLive it would keep the edited
    // one, which no longer matches kept_, and cancel would add a step instead of dropping the
    // panel's own.
    keepBeforeOwnSteps(session->document().document().artwork);
    // The write and its step in one frame: a step refused for want of
    // memory takes the write back with it.
    CommandFrame frame(*session);
    if (!writeLive(value)) return false;

    // The number ends the coalescing key. If it stands at 3, beginGesture makes it 4 and all
    // writes of that drag share the key ending in 4; a click after the release raises it to 5 and
    // gets a key of its own.
    if (!inGesture_) ++gesture_;
    CommandStep step;
    step.actionName = "Edit " + displayName_;
    step.iconName = std::string(effectKindIcon(snapshot_.type));
    step.category = HistoryActionCategory::layerOperation;
    step.coalescingKey = "effect-" + snapshot_.id.toString() + "-" + decimalText(std::int64_t(gesture_));
    const Uuid layer = layerID_;
    const Uuid at = *frameID;
    const std::int64_t recorded = session->history().actionsRecordedTotal();
    frame.record(
        step, [layer, at, before = *before](EditorSession& s) { applyEffectInCel(s, layer, at, before); },
        [layer, at, after](EditorSession& s) { applyEffectInCel(s, layer, at, after); });
    noteOwnStep(recorded);
    return true;
}

// Raised at the press, so the gesture's writes cannot share a key with the write before it.
void EffectEditSession::beginGesture()
{
    ++gesture_;
    inGesture_ = true;
}

void EffectEditSession::endGesture() { inGesture_ = false; }

// Finds the oldest own entry and requires each one after it to be own too. With own steps A and B,
// the entries x, A, B give first = 1, while x, A, y, B give false, since dropping from A onwards
// would take y along. first is set only when the result is true.
bool EffectEditSession::ownStepsAreNewest(std::int64_t& first) const
{
    const std::shared_ptr<EditorSession> session = editor_.lock();
    if (!session) return false;
    const std::vector<HistoryEntry>& entries = session->history().entries();
    const auto own = [this](const HistoryEntry& e) {
        return std::find(ownSteps_.begin(), ownSteps_.end(), e.id) != ownSteps_.end();
    };
    const auto start = std::find_if(entries.begin(), entries.end(), own);
    if (start == entries.end()) return false;
    if (!std::all_of(start, entries.end(), own)) return false;
    first = std::int64_t(start - entries.begin());
    return true;
}

void EffectEditSession::cancel()
{
    const std::shared_ptr<EditorSession> session = editor_.lock();
    if (!session || finished_ || cancelled_) return;
    // Set before anything is put back, so a write prompted by the announcement below is refused.
    cancelled_ = true;
    CommandFrame frame(*session);
    Artwork art = frame.artwork();
    const auto index = art.layerIndex(layerID_);
    if (!index) return;
    // Kept before the restore, as undoing a recorded cancel has to bring these edited values back.
    const KeptEffects edited = keepEffects(art, int(*index));
    const bool changed = restoreKeptEffect(art, int(*index), kept_, snapshot_.id);
    if (changed) {
        frame.write(std::move(art));
        frame.announce(aspect::effects);
    }
    HistoryManager& history = session->history();
    // Example for the choice below: opened at 4, scaled elsewhere to 8, then edited here to 10.
    // keptBeforeOwn_ holds 8 and kept_ holds 4, so dropping the panel's entries would leave a 4
    // that no entry accounts for, and the cancel is recorded instead.
    std::int64_t first = 0;
    // The panel's own steps dropped where they are the newest and the
    // values put back are those they started from; where another edit
    // changed the effects after the panel opened, the put back is a step.
    if (ownStepsAreNewest(first) && (!keptBeforeOwn_ || *keptBeforeOwn_ == kept_)) {
        // Nothing of the cancelled edit may come back by undo or redo.
        history.discardEntries(first);
    } else if (changed) {
        CommandStep step;
        step.actionName = "Cancel Edit " + displayName_;
        step.iconName = std::string(effectKindIcon(snapshot_.type));
        step.category = HistoryActionCategory::layerOperation;
        const Uuid layer = layerID_;
        const Uuid effect = snapshot_.id;
        frame.record(
            step, [layer, edited, effect](EditorSession& s) { applyKept(s, layer, edited, effect); },
            [layer, kept = kept_, effect](EditorSession& s) { applyKept(s, layer, kept, effect); });
    }
    ownSteps_.clear();
}

// Leaves the effect as last written. Later calls return at once, and with the watch dropped a
// vanishing effect no longer closes a presentation through this session.
void EffectEditSession::finish()
{
    if (finished_) return;
    finished_ = true;
    documentWatch_.reset();
    if (const std::shared_ptr<EditorSession> session = editor_.lock()) session->history().closeCoalescing();
}

void toggleEffectPresentation(EditorSession& session, EffectPanelManager& manager, const EffectRowPlace& row)
{
    const Artwork& art = session.document().document().artwork;
    // The row's index counts within the effects in force for the active frame, so it is checked
    // against this list and not the layer's own.
    const std::vector<LayerEffect> effects = art.effectiveEffects(row.layerIndex, art.activeFrameIndex);
    if (row.effectIndex < 0 || std::size_t(row.effectIndex) >= effects.size()) return;
    const LayerEffect& snapshot = effects[std::size_t(row.effectIndex)];
    if (manager.isPresenting(snapshot.id)) {
        manager.close();
        return;
    }
    std::shared_ptr<EffectEditSession> edit = EffectEditSession::make(session, manager, row.layerIndex, snapshot);
    if (!edit) return;
    EffectPanelManager::Presentation presentation;
    presentation.documentID = art.id;
    presentation.layerIndex = row.layerIndex;
    presentation.effectID = snapshot.id;
    presentation.displayName = std::string(displayName(snapshot.type));
    presentation.snapshot = snapshot;
    // The presentation owns the session through its edit member; the callback holds it weakly and
    // does nothing once it is gone.
    std::weak_ptr<EffectEditSession> weak = edit;
    presentation.writeEffect = [weak](const LayerEffect& effect) {
        if (const auto live = weak.lock()) live->write(effect);
    };
    presentation.preferredWidth = effectPanelWidth(snapshot.type);
    presentation.window = row.window;
    // Has to come before open, as the document watch closes nothing without an id, and before the
    // move below, which leaves edit empty.
    edit->setPresentationID(presentation.id);
    presentation.edit = std::move(edit);
    manager.open(std::move(presentation), row.rowFrame, row.side);
}

void syncCanvasEffectHandle(ToolManager* tools, int layerIndex, const LayerEffect& effect, bool presenting)
{
    if (!tools) return;
    // Clearing does not compare the handle with this effect. When one gradient effect follows
    // another, the call that clears the old one must therefore come before the call that sets the
    // new one.
    const ToolManager::GradientEffectHandle handle {layerIndex, effect.id};
    if (effect.type == LayerEffectType::dynamicLight)
        tools->selectedDynamicLightEffect.set(presenting ? std::optional(handle) : std::nullopt);
    else if (effect.type == LayerEffectType::gradient)
        tools->selectedGradientEffect.set(presenting ? std::optional(handle) : std::nullopt);
}

} // namespace ferno
