/*
 * Turns gestures in the layers panel into changes of the session's tool state and artwork. A click
 * can touch two records, the tool manager's selected set with its active index and the artwork's
 * own active index; selectLayer brings both indices into line through one local helper. An empty
 * selected set stands for the active layer alone. Renaming runs as a named step through
 * CommandFrame, while the status text lives in the controller itself and expires through the
 * scheduler.
 */
#include "commands/LayersController.h"

#include "commands/LayerRowCommands.h"
#include "commands/SelectionCommands.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "platform/text/Graphemes.h"
#include "tools/ToolManager.h"

#include <algorithm>

namespace ferno {

namespace {

constexpr std::size_t maxNameCharacters = 64;

std::string firstCharacters(std::string_view text, std::size_t count)
{
    // A cluster takes at least one byte, so text of no more than count bytes cannot hold too many
    // characters and needs no splitting.
    if (text.size() <= count) return std::string(text); // fewer bytes than characters allowed
    std::string out;
    std::size_t taken = 0;
    for (const std::string& cluster : splitGraphemes(text)) {
        // The test comes before the append: with count 64, clusters 0 to 63 are copied and the
        // next one ends the loop. Cutting between clusters never splits a multi-byte character.
        if (taken++ == count) break;
        out += cluster;
    }
    return out;
}

bool isTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

std::string cleanedLayerName(std::string_view typed)
{
    while (!typed.empty() && isTrimmed(typed.front())) typed.remove_prefix(1);
    while (!typed.empty() && isTrimmed(typed.back())) typed.remove_suffix(1);
    // Trimming comes first, so leading blanks do not use up the 64 characters.
    return firstCharacters(typed, maxNameCharacters);
}

std::string layerNameForEditing(std::string_view name)
{
    return firstCharacters(name, maxNameCharacters);
}

LayersController::LayersController(EditorSession& session, Scheduler& scheduler)
    : session_(session), scheduler_(scheduler)
{
}

LayersController::~LayersController() = default;

std::vector<LayerRowModel> LayersController::rows() const
{
    const ToolManager& tools = session_.toolManager();
    return layerRows(CommandFrame(session_).artwork(), tools.activeLayerIndex(), tools.selectedLayerIndices());
}

void LayersController::selectLayer(int layerIndex, ModifierFlags modifiers)
{
    CommandFrame frame(session_);
    ToolManager& tools = session_.toolManager();
    // A working copy: each branch edits it and hands the finished set back at once.
    std::set<int> selected = tools.selectedLayerIndices();
    // The document keeps its own record of the active layer: a working
    // value, written without a step and without dirtying the document.
    const auto makeActive = [&](int index) {
        if (tools.activeLayerIndex() != index) frame.setActiveLayerIndex(index);
        Artwork art = frame.artwork();
        if (art.activeLayerIndex == index) return;
        art.activeLayerIndex = index;
        DocumentState& state = session_.document();
        const bool suppressed = state.suppressDirty();
        // The earlier flag is put back after the write, so a caller that already suppresses
        // dirtying keeps doing so.
        state.setSuppressDirty(true);
        frame.write(std::move(art));
        state.setSuppressDirty(suppressed);
    };
    if (modifiers.hasCommand()) {
        if (selected.empty()) {
            // Without a multi-selection the active layer counts as selected: with 2 active, a
            // click on 4 gives {2, 4}.
            selected = {tools.activeLayerIndex(), layerIndex};
        } else if (selected.erase(layerIndex)) {
            // Taking 4 out of {2, 4} leaves one layer, which is stored as an empty set with 2
            // active.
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
        // The active layer stays put as the anchor, so further Shift clicks pivot on it. With 5
        // active, a click on 2 gives {2, 3, 4, 5}, replacing the earlier set.
        const int anchor = tools.activeLayerIndex();
        selected.clear();
        for (int i = std::min(anchor, layerIndex); i <= std::max(anchor, layerIndex); ++i) selected.insert(i);
        tools.selectedLayerIndices.set(std::move(selected));
    } else if (modifiers.hasOption()) {
        selected.erase(layerIndex);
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
    // The qualifier is needed: inside the class the member's name hides the free function.
    ferno::toggleGroupExpanded(session_, layerIndex);
}

bool LayersController::renameLayer(int layerIndex, std::string_view typed)
{
    const std::string name = cleanedLayerName(typed);
    const Artwork& current = CommandFrame(session_).artwork();
    if (layerIndex < 0 || std::size_t(layerIndex) >= current.layers.size()) return false;
    // The cleaned name is compared, so typing blanks around the present name records nothing.
    if (name.empty() || current.layers[std::size_t(layerIndex)].name == name) return false;
    const Uuid id = current.layers[std::size_t(layerIndex)].id;
    return CommandFrame(session_).run({"Rename Layer", "pencil"},
        [&](Artwork& art, int&) {
            // The layer by id: the row's index was taken when it was drawn.
            const auto it = std::find_if(art.layers.begin(), art.layers.end(), [&](const ArtworkLayer& l) { return l.id == id; });
            if (it == art.layers.end()) return false;
            it->name = name;
            return true;
        },
        aspect::layers);
}

void LayersController::activateTextEdit(int layerIndex)
{
    const Artwork& art = CommandFrame(session_).artwork();
    if (layerIndex < 0 || std::size_t(layerIndex) >= art.layers.size() || !art.layers[std::size_t(layerIndex)].isText)
        return;
    ToolManager& tools = session_.toolManager();
    if (&tools.currentTool() != &tools.textTool) tools.setCurrentTool(tools.textTool);
}

void LayersController::loadSelectionFromLayer(int layerIndex)
{
    selection::loadFromLayer(session_, layerIndex);
}

void LayersController::showStatusMessage(std::string text)
{
    status_ = text;
    statusChanged.emit();
    // Each message clears itself unless another has replaced it meanwhile.
    scheduler_.after(statusSeconds, [this, alive = std::weak_ptr<bool>(alive_), text = std::move(text)] {
        // The token is tested before status_ because the controller may be destroyed before the
        // timer fires; its members must not be read then.
        if (!alive.lock() || status_ != text) return;
        status_.reset();
        statusChanged.emit();
    });
}

} // namespace ferno
