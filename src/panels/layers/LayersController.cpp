/*
 * Carries out what the layers panel asks for. It runs renaming and solo as steps of its own,
 * passes other edits on to the layer, mask, merge and effect commands, and shows refusals as
 * status messages. What it keeps itself is small: the solo state, the current opacity gesture, the
 * status text and the history position last seen. Two connections made in the constructor end a
 * solo when its layer disappears or when an undo or redo changes the list of layers. Menu rows and
 * the status timer hold a weak link to the controller and do nothing after it is destroyed.
 */
#include "panels/layers/LayersController.h"

#include "commands/EffectKindIcon.h"
#include "commands/EffectPanelCommands.h"
#include "commands/FlattenCommands.h"
#include "commands/LayerCommands.h"
#include "commands/LayerEffectCommand.h"
#include "commands/LayerRowCommands.h"
#include "commands/LayerStateCommands.h"
#include "commands/MaskCommands.h"
#include "commands/MergeCommands.h"
#include "commands/ReferenceLayerCommands.h"
#include "commands/SelectionCommands.h"
#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "history/HistoryManager.h"
#include "model/EffectClipboard.h"
#include "platform/text/Graphemes.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <set>

namespace ferno {

namespace {

constexpr std::size_t maxNameCharacters = 64;

// Counts whole grapheme clusters, so the cut doesn't split an accented letter or a joined emoji.
// With a count of 64, 65 two-byte letters are 130 bytes; the loop keeps 64 of them and stops at
// the 65th.
std::string firstCharacters(std::string_view text, std::size_t count)
{
    if (text.size() <= count) return std::string(text); // fewer bytes than characters allowed
    std::string out;
    std::size_t taken = 0;
    for (const std::string& cluster : splitGraphemes(text)) {
        if (taken++ == count) break;
        out += cluster;
    }
    return out;
}

// ASCII white space only. The bytes of a multi-byte UTF-8 character are all 0x80 or above and
// can't match, so trimming byte by byte doesn't cut into one.
bool isTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

// Trims before cutting, so leading spaces don't use up the 64 characters. Text of white space
// alone gives an empty name, which renameLayer refuses.
std::string cleanedLayerName(std::string_view typed)
{
    while (!typed.empty() && isTrimmed(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && isTrimmed(typed.back())) typed.remove_suffix(1);
    return firstCharacters(typed, maxNameCharacters);
}

// Unlike cleanedLayerName this doesn't trim: spaces at the ends of the stored name stay in the
// text to edit, and only the length is limited.
std::string layerNameForEditing(std::string_view name)
{
    return firstCharacters(name, maxNameCharacters);
}

namespace {

// The ids are in list order, so comparing two results shows a reordering as well as an added or
// removed layer.
std::vector<Uuid> layerIds(const Artwork& art)
{
    std::vector<Uuid> out;
    out.reserve(art.layers.size());
    for (const ArtworkLayer& l : art.layers) out.push_back(l.id);
    return out;
}

bool names(const Artwork& art, int i)
{
    return i >= 0 && std::size_t(i) < art.layers.size();
}

} // namespace

// Records the history position and the layer ids before connecting, so that the first notice is
// compared with real values. Without a clipboard argument the shared one is used.
LayersController::LayersController(EditorSession& session, Scheduler& scheduler, EffectClipboard* effectClipboard)
    : session_(session)
    , scheduler_(scheduler)
    , effectClipboard_(effectClipboard ? *effectClipboard : EffectClipboard::shared())
{
    HistoryManager& history = session_.history();
    seenEntryCount_ = history.entryCount();
    seenIndex_ = history.currentIndex();
    seenLayerIds_ = layerIds(CommandFrame::read(session_));
    DocumentState& state = session_.document();
    watches_.emplace_back(state.changed, state.changed.connect([this](DocumentState::Property p) {
        if (p == DocumentState::Property::document) checkSolo();
    }));
    watches_.emplace_back(history.changed, history.changed.connect([this](HistoryManager::Property p) {
        if (p != HistoryManager::Property::revision) return;
        HistoryManager& h = session_.history();
        std::vector<Uuid> ids = layerIds(CommandFrame::read(session_));
        // An undo or redo moves the position over the same steps; a
        // recording adds or merges one.
        const bool moved = h.entryCount() == seenEntryCount_ && h.currentIndex() != seenIndex_;
        // With 10 steps, going from position 10 to 9 counts as a move. The solo ends only if the
        // ids differ as well, so undoing a rename leaves it on.
        if (moved && ids != seenLayerIds_) clearSolo();
        // Updated after the comparison and whatever its result, so that the next notice is
        // measured from this one.
        seenEntryCount_ = h.entryCount();
        seenIndex_ = h.currentIndex();
        seenLayerIds_ = std::move(ids);
    }));
}

// Drops the connections first, while the members their callbacks use still exist.
LayersController::~LayersController()
{
    watches_.clear();
}

// Returns a call that does nothing once the controller is gone. The weak pointer expires together
// with alive_, and the raw this is used only after that check. The link detects the controller's
// end but doesn't put it off.
std::function<void()> LayersController::guarded(std::function<void(LayersController&)> act)
{
    return [this, alive = std::weak_ptr<bool>(alive_), act = std::move(act)] {
        if (alive.lock()) act(*this);
    };
}

// Calls back on a change of the document as well as of the active index, so a call doesn't mean
// that another layer became active. The connections go into the caller's list, which decides how
// long the watching lasts.
void LayersController::watchActiveLayer(std::vector<ScopedConnection>& into, std::function<void()> changed) const
{
    DocumentState& state = session_.document();
    into.emplace_back(state.changed, state.changed.connect([changed](DocumentState::Property p) {
        if (p == DocumentState::Property::document) changed();
    }));
    ToolManager& tools = session_.toolManager();
    into.emplace_back(tools.activeLayerIndex.changed, tools.activeLayerIndex.changed.connect([changed] { changed(); }));
}

std::vector<LayerRowModel> LayersController::rows() const
{
    const ToolManager& tools = session_.toolManager();
    return layerRows(CommandFrame::read(session_), tools.activeLayerIndex(), tools.selectedLayerIndices());
}

// Keeps two things in step: the active layer and the set of selected layers. An empty set means
// there is no multi-selection and the active layer stands alone. Command is tested first, then
// Shift, then Option, so with several held the earliest in that order decides.
void LayersController::selectLayer(int layerIndex, ModifierFlags modifiers)
{
    CommandFrame frame(session_);
    ToolManager& tools = session_.toolManager();
    std::set<int> selected = tools.selectedLayerIndices();
    // The document keeps its own record of the active layer: a working
    // value, written without a step and without dirtying the document.
    const auto makeActive = [&](int index) {
        // Both the tool's index and the document's are compared before writing, so a second plain
        // click on the active layer leaves the document unwritten.
        if (tools.activeLayerIndex() != index) frame.setActiveLayerIndex(index);
        Artwork art = frame.artwork();
        if (art.activeLayerIndex == index) return;
        art.activeLayerIndex = index;
        frame.writeWorkingState(std::move(art));
    };
    if (modifiers.hasCommand()) {
        if (selected.empty()) {
            // The active layer counts as selected although the set is empty, so it joins the first
            // pair: with 2 active, a Command-click on 5 gives {2, 5}.
            selected = {tools.activeLayerIndex(), layerIndex};
        } else if (selected.erase(layerIndex)) {
            // One remaining layer is no longer a multi-selection: from {2, 5}, a Command-click on
            // 5 empties the set and makes 2 active.
            if (selected.size() == 1) {
                const int remaining = *selected.begin();
                tools.selectedLayerIndices.set({});
                makeActive(remaining);
                return;
            }
        } else {
            selected.insert(layerIndex);
        }
        tools.selectedLayerIndices.set(std::move(selected));
        makeActive(layerIndex);
    } else if (modifiers.hasShift()) {
        // The active layer isn't changed here and so stays the anchor. With 2 active, a
        // Shift-click on 5 selects 2 to 5, and another on 0 then selects 0 to 2.
        const int anchor = tools.activeLayerIndex();
        selected.clear();
        for (int i = std::min(anchor, layerIndex); i <= std::max(anchor, layerIndex); ++i) selected.insert(i);
        tools.selectedLayerIndices.set(std::move(selected));
    } else if (modifiers.hasOption()) {
        selected.erase(layerIndex);
        // Read before the set is moved away. The clicked layer becomes active only if taking it
        // out leaves nothing selected.
        const bool none = selected.empty();
        tools.selectedLayerIndices.set(std::move(selected));
        if (none) makeActive(layerIndex);
    } else {
        tools.selectedLayerIndices.set({});
        makeActive(layerIndex);
    }
}

void LayersController::toggleGroupExpanded(int layerIndex)
{
    // The ferno:: prefix is needed here and in the methods below that share their name with a
    // command: the plain name would find the method itself.
    ferno::toggleGroupExpanded(session_, layerIndex);
}

// Compares the cleaned name with the stored one, so typing Sky with spaces around it over Sky
// records no step. Returns false for that, for an empty name, for an index outside the list and
// when the layer is gone by the time the step runs.
bool LayersController::renameLayer(int layerIndex, std::string_view typed)
{
    const std::string name = cleanedLayerName(typed);
    const Artwork& current = CommandFrame::read(session_);
    if (layerIndex < 0 || std::size_t(layerIndex) >= current.layers.size()) return false;
    if (name.empty() || current.layers[std::size_t(layerIndex)].name == name) return false;
    const Uuid id = current.layers[std::size_t(layerIndex)].id;
    return CommandFrame(session_).run(
        passedOver({"Rename Layer", "pencil"}),
        [&](Artwork& art, int&) {
            // The layer by id: the row's index was taken when it was drawn.
            const auto it = std::find_if(art.layers.begin(), art.layers.end(), [&](const ArtworkLayer& l) { return l.id == id; });
            if (it == art.layers.end()) return false;
            it->name = name;
            return true;
        },
        aspect::layers);
}

// Does nothing unless the index names a text layer. The tools are compared by address, so a text
// tool already in use isn't set again.
void LayersController::activateTextEdit(int layerIndex)
{
    const Artwork& art = CommandFrame::read(session_);
    if (layerIndex < 0 || std::size_t(layerIndex) >= art.layers.size() || !art.layers[std::size_t(layerIndex)].isText)
        return;
    ToolManager& tools = session_.toolManager();
    if (&tools.currentTool() != &tools.textTool) tools.setCurrentTool(tools.textTool);
}

void LayersController::loadSelectionFromLayer(int layerIndex)
{
    selection::loadFromLayer(session_, layerIndex);
}

// ---- Visibility, solo and locks ----

std::vector<int> LayersController::targetLayerIndices() const
{
    return ferno::targetLayerIndices(session_);
}

void LayersController::toggleVisibilityOrSolo(int layerIndex, ModifierFlags modifiers)
{
    if (modifiers.hasOption()) toggleSolo(layerIndex);
    else toggleLayerVisibility(session_, layerIndex);
}

// Solo changes the layers' visibility in a recorded step, while the soloed id and the visibility
// to restore live only in the controller. Calling it for the soloed layer ends the solo; for
// another layer it moves the solo there. With A and B shown and C hidden, solo A, solo B and then
// B again leave A and B shown and C hidden.
bool LayersController::toggleSolo(int layerIndex)
{
    CommandFrame frame(session_);
    const Artwork& current = frame.artwork();
    if (!names(current, layerIndex)) return false;
    const Uuid id = current.layers[std::size_t(layerIndex)].id;
    const bool unsolo = soloLayerId_ == id;
    // Has to be collected before the step runs, because the step overwrites these values.
    std::map<Uuid, bool> before;
    for (const ArtworkLayer& l : current.layers) before[l.id] = l.isVisible;
    const bool done = frame.run(
        unsolo ? CommandStep {"Unsolo Layer", "eye", HistoryActionCategory::layerOperation}
               : CommandStep {"Solo Layer", "eye.slash", HistoryActionCategory::layerOperation},
        [&](Artwork& art, int&) {
            if (unsolo) {
                // Restores by id, so a reordering in between does no harm. A layer added since the
                // solo has no entry and keeps the visibility it has.
                for (ArtworkLayer& l : art.layers)
                    if (const auto it = soloRestoreStates_.find(l.id); it != soloRestoreStates_.end()) l.isVisible = it->second;
                return true;
            }
            // A group is shown together with its descendants; otherwise soloing it would hide its
            // own content.
            std::set<Uuid> shown {id};
            if (art.layers[std::size_t(layerIndex)].isGroup)
                for (const int d : art.descendantIndices(id)) shown.insert(art.layers[std::size_t(d)].id);
            for (ArtworkLayer& l : art.layers) l.isVisible = shown.count(l.id) > 0;
            return true;
        },
        aspect::layers);
    // If the step wasn't carried out, the solo state must stay as it was, or it would no longer
    // match the document.
    if (!done) return false;
    if (unsolo) {
        clearSolo();
    } else {
        // A second solo keeps the visibility from before the first.
        if (!soloLayerId_) soloRestoreStates_ = std::move(before);
        soloLayerId_ = id;
    }
    return true;
}

// An index that names no layer gets the Solo Layer title. layerContextMenu picks its icon by
// comparing with this text, so the two have to change together.
std::string LayersController::soloTitle(int layerIndex) const
{
    const Artwork& art = CommandFrame::read(session_);
    const bool soloed = names(art, layerIndex) && soloLayerId_ == art.layers[std::size_t(layerIndex)].id;
    return soloed ? "Unsolo Layer" : "Solo Layer";
}

// Called on document changes and looks for the soloed layer by id, so moving it in the list
// doesn't end the solo. If it is gone, the other layers keep the visibility they have at that
// moment.
void LayersController::checkSolo()
{
    if (!soloLayerId_) return;
    const Artwork& art = CommandFrame::read(session_);
    const bool present = std::any_of(art.layers.begin(), art.layers.end(), [&](const ArtworkLayer& l) { return l.id == *soloLayerId_; });
    if (!present) clearSolo();
}

// Only forgets the solo and touches no layer. toggleSolo therefore restores the visibility first
// and calls this afterwards.
void LayersController::clearSolo()
{
    soloLayerId_.reset();
    soloRestoreStates_.clear();
}

// The active layer decides the new value for all targets, so a mixed selection becomes uniform:
// with the active layer unlocked and another locked, both end up locked.
bool LayersController::toggleLockOfTargets()
{
    const std::optional<LayerBarValues> active = barValues();
    if (!active) return false;
    return setLayersLocked(session_, targetLayerIndices(), !active->isLocked);
}

bool LayersController::toggleLock(int layerIndex)
{
    return toggleLayerLock(session_, layerIndex);
}

// Takes its new value from the active layer too, as toggleLockOfTargets does.
bool LayersController::toggleTransparencyLockOfTargets()
{
    const std::optional<LayerBarValues> active = barValues();
    if (!active) return false;
    return setLayersTransparencyLocked(session_, targetLayerIndices(), !active->isTransparencyLocked);
}

// ---- Properties ----

std::optional<LayerBarValues> LayersController::barValues() const
{
    const Artwork& art = CommandFrame::read(session_);
    const int active = session_.toolManager().activeLayerIndex();
    // When the active index names no layer there are no values to show, and the two lock toggles
    // for the targets return false.
    if (!names(art, active)) return std::nullopt;
    const ArtworkLayer& l = art.layers[std::size_t(active)];
    return LayerBarValues {l.blendMode, l.opacity, l.isLocked, l.isTransparencyLocked, l.isGroup};
}

bool LayersController::setBlendModeOfTargets(BlendMode mode)
{
    return setLayersBlendMode(session_, targetLayerIndices(), mode);
}

// The counter goes up before it is used, so no two gestures of this controller share a key.
// setOpacityOfTargets passes the key along with each change until endOpacityGesture; outside a
// gesture the command gets none.
void LayersController::beginOpacityGesture()
{
    opacityGesture_ = "layerOpacity." + std::to_string(++gestures_);
}

void LayersController::endOpacityGesture()
{
    opacityGesture_.reset();
}

bool LayersController::setOpacityOfTargets(double opacity)
{
    return setLayersOpacity(session_, targetLayerIndices(), opacity, opacityGesture_);
}

bool LayersController::setLayerColor(int layerIndex, std::optional<std::array<double, 3>> color)
{
    return ferno::setLayerColor(session_, layerIndex, color);
}

// ---- Structure ----

bool LayersController::addLayer(ModifierFlags modifiers)
{
    return addLayerBesideActive(session_, modifiers.hasCommand());
}

bool LayersController::addLayerAtTop()
{
    return ferno::addLayerAtTop(session_);
}

bool LayersController::newGroup()
{
    return ferno::newGroup(session_);
}

bool LayersController::flattenGroup(int layerIndex)
{
    return ferno::flattenGroup(session_, layerIndex);
}

bool LayersController::duplicateLayer(int layerIndex)
{
    return duplicateLayerAt(session_, layerIndex);
}

bool LayersController::deleteLayer(int layerIndex)
{
    return deleteLayerAt(session_, layerIndex);
}

bool LayersController::deleteSelectedLayers()
{
    return ferno::deleteSelectedLayers(session_);
}

bool LayersController::deleteLayers()
{
    return deleteActiveOrSelectedLayers(session_);
}

// Goes through the method below rather than the command, so a refusal for the active layer is
// shown just like one from a row's menu.
bool LayersController::mergeDown()
{
    return mergeDownAt(session_.toolManager().activeLayerIndex());
}

// Looks for a reason to refuse before running the command, so that the user is told why nothing
// was merged.
bool LayersController::mergeDownAt(int layerIndex)
{
    const Artwork& art = CommandFrame::read(session_);
    if (std::optional<std::string> refusal = mergeDownRefusal(art, layerIndex)) {
        showStatusMessage(std::move(*refusal));
        return false;
    }
    return ferno::mergeDownAt(session_, layerIndex);
}

// Works in the same order as mergeDownAt: the command runs only when no refusal is found for the
// selected layers.
bool LayersController::mergeSelected()
{
    const Artwork& art = CommandFrame::read(session_);
    if (std::optional<std::string> refusal = mergeSelectedRefusal(art, session_.toolManager().selectedLayerIndices())) {
        showStatusMessage(std::move(*refusal));
        return false;
    }
    return mergeSelectedLayers(session_);
}

bool LayersController::addMask(int layerIndex)
{
    return ferno::addMask(session_, layerIndex);
}

bool LayersController::removeMask(int layerIndex)
{
    return ferno::removeMask(session_, layerIndex);
}

bool LayersController::removeFromGroup(int layerIndex)
{
    return ferno::removeFromGroup(session_, layerIndex);
}

// Returns whether the layer was converted, not whether it got a picture. The status line holds one
// text, so a failure message from the picture choice replaces the one about removed effects.
bool LayersController::convertToReferenceLayer(int layerIndex)
{
    const ReferenceConversion done = ferno::convertToReferenceLayer(session_, layerIndex);
    if (!done.converted) return false;
    if (done.effectsRemoved) showStatusMessage("Effects removed \u2014 reference layers don't support effects");
    // A cancelled or failed choice leaves the layer converted.
    if (done.needsPicture) setReferenceImage(layerIndex);
    return true;
}

// Without a file panel this returns false and shows no message. An empty failure text is silent as
// well, whether or not a picture was set.
bool LayersController::setReferenceImage(int layerIndex)
{
    FilePanel* panel = session_.services().filePanel;
    if (!panel) return false;
    const ReferencePictureResult result = ferno::setReferenceImage(session_, *panel, layerIndex);
    if (!result.failure.empty()) showStatusMessage(result.failure);
    return result.set;
}

bool LayersController::convertToNormalLayer(int layerIndex)
{
    if (!ferno::convertToNormalLayer(session_, layerIndex)) return false;
    showStatusMessage("Now a normal layer \u2014 renders pixel-perfect without smooth scaling");
    return true;
}

// Only asks for the dialog; the layer isn't converted here. The index travels under the key
// layerIndex, and a receiver has to look it up by that name.
void LayersController::convertToTilemap(int layerIndex)
{
    session_.notifications().post(
        std::string(command::showConvertToTilemapDialog), nullptr, {{std::string("layerIndex"), layerIndex}});
}

// Keeps the layer's id rather than its index, which would shift when layers are moved. The id is
// set before the notification is posted, so whoever reacts to it can already read the new value.
void LayersController::setActiveTilemap(int layerIndex)
{
    const Artwork& art = CommandFrame::read(session_);
    if (!names(art, layerIndex)) return;
    session_.toolManager().activeTilemapLayerID.set(art.layers[std::size_t(layerIndex)].id);
    session_.notifications().post(std::string(command::focusTilemapPanel));
}

// ---- Effects ----

bool LayersController::addEffect(LayerEffectType type, std::optional<int> layerIndex)
{
    // A missing index is passed on as it is; the rows of effectMenu call this way.
    const AddEffectResult result = addLayerEffect(session_, type, layerIndex);
    if (!result.refusal.empty()) showStatusMessage(result.refusal);
    return result.added;
}

bool LayersController::deleteEffect(int layerIndex, int effectIndex)
{
    return ferno::deleteEffect(session_, layerIndex, effectIndex);
}

bool LayersController::toggleEffectVisibility(int layerIndex, int effectIndex)
{
    return ferno::toggleEffectVisibility(session_, layerIndex, effectIndex);
}

bool LayersController::toggleAllEffectsVisibility(int layerIndex)
{
    return ferno::toggleAllEffectsVisibility(session_, layerIndex);
}

bool LayersController::rasterizeEffects(int layerIndex)
{
    return ferno::rasterizeEffects(session_, layerIndex);
}

bool LayersController::deleteAllEffects(int layerIndex)
{
    return ferno::deleteAllEffects(session_, layerIndex);
}

void LayersController::copyEffects(int layerIndex)
{
    ferno::copyEffects(session_, effectClipboard_, layerIndex);
}

bool LayersController::pasteEffects(int layerIndex)
{
    return ferno::pasteEffects(session_, effectClipboard_, layerIndex);
}

bool LayersController::toggleEffectsExpanded(int layerIndex)
{
    return ferno::toggleEffectsExpanded(session_, layerIndex);
}

void LayersController::layerFromImage()
{
    selection::layerFromImage(session_);
}

// Does nothing when the session has no file panel.
void LayersController::addReferenceFromFile()
{
    if (FilePanel* panel = session_.services().filePanel) addReferenceLayer(session_, *panel);
}

void LayersController::pasteAsNewLayer()
{
    selection::pasteAsNewLayer(session_);
}

void LayersController::newTilemapFromFile()
{
    session_.notifications().post(std::string(command::showNewTilemapFromFileDialog));
}

LayersController::ToolbarState LayersController::toolbarState() const
{
    const Artwork& art = CommandFrame::read(session_);
    const int a = session_.toolManager().activeLayerIndex();
    ToolbarState state;
    // Layer 0 lies at the bottom and has nothing below it. This is only a hint for the button:
    // mergeDownAt still looks for its own refusal.
    state.mergeDownEnabled = a >= 1;
    // One layer has to remain, so deleting needs at least two.
    state.deleteEnabled = art.layers.size() >= 2;
    // A reference layer takes no effects; a text layer does (its outline is
    // drawn), as the add-effect command holds.
    state.effectEnabled = !(names(art, a) && art.layers[std::size_t(a)].isReference);
    return state;
}

std::vector<StyledMenuRow> LayersController::addLayerMenu()
{
    const auto item = [](std::string title, std::string icon, double size, std::function<void()> action) {
        StyledMenuRow row;
        row.title = std::move(title);
        row.icon = std::move(icon);
        row.iconSize = size;
        row.action = std::move(action);
        return row;
    };
    StyledMenuRow divider;
    divider.kind = StyledMenuRow::Kind::divider;
    // The rows may outlive this controller (a menu left open while the
    // document closes): they act only while it lives.
    const auto run = [this](void (*act)(LayersController&)) { return guarded(act); };
    // run takes a plain function pointer, so the rows can use only lambdas without captures. The
    // controller reaches them as the argument, after the guard's check.
    return {
        item("New Layer", "add.layer", 14, run([](LayersController& c) { c.addLayer({}); })),
        item("Layer from Image...", "photo.on.rectangle", 11, run([](LayersController& c) { c.layerFromImage(); })),
        item("New Reference from File\u2026", "reference.plus", 14,
            run([](LayersController& c) { c.addReferenceFromFile(); })),
        item("New Layer from Clipboard", "layer.from.clipboard", 11,
            run([](LayersController& c) { c.pasteAsNewLayer(); })),
        divider,
        item("New Tilemap from File\u2026", "tilemap.plus", 11,
            run([](LayersController& c) { c.newTilemapFromFile(); })),
        divider,
        item("New Layer at Top", "arrow.up.square", 11, run([](LayersController& c) { c.addLayerAtTop(); })),
    };
}

std::vector<StyledMenuRow> LayersController::effectMenu()
{
    const Artwork& art = CommandFrame::read(session_);
    const bool indexed = art.colorMode == ColorMode::indexed;
    // Where no layer can take an effect (a group of groups and references)
    // every kind is shown disabled, saying why, rather than refusing after
    // the choice.
    std::string refusal;
    const int active = session_.toolManager().activeLayerIndex();
    // Called only for the refusal text; the layers it returns aren't used. If the active index
    // names no layer, the text stays empty and the rows stay enabled.
    if (names(art, active)) effectTargetLayers(art, session_.toolManager(), active, refusal);
    std::vector<StyledMenuRow> rows;
    for (const LayerEffectType kind : allLayerEffectTypes) {
        // Index shift is listed only while the document is in indexed colour mode.
        if (kind == LayerEffectType::indexShift && !indexed) continue;
        StyledMenuRow row;
        row.title = std::string(displayName(kind));
        row.icon = std::string(effectKindIcon(kind));
        // The row passes the kind but no layer, so an open menu doesn't tie the effect to the
        // layer that was active when it was built.
        row.action = guarded([type = kind](LayersController& c) { c.addEffect(type); });
        row.disabled = !refusal.empty();
        row.toolTip = refusal;
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---- Status line ----

void LayersController::showStatusMessage(std::string text)
{
    // Copied rather than moved, because the timer below still needs the text for its comparison.
    status_ = text;
    statusChanged.emit();
    // Each message clears itself unless another has replaced it meanwhile.
    scheduler_.after(statusSeconds, [this, alive = std::weak_ptr<bool>(alive_), text = std::move(text)] {
        // The liveness test must come first: the || stops there, so status_ isn't read on a
        // destroyed controller. If message B has replaced A, the timer of A finds a different text
        // and leaves B alone.
        if (!alive.lock() || status_ != text) return;
        status_.reset();
        statusChanged.emit();
    });
}

} // namespace ferno
