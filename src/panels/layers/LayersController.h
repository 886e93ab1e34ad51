#pragma once

// The layers panel's decisions over one document: its rows, the selection
// clicks, group expansion, renaming, the text-layer double click, the
// thumbnail's selection load and the panel's status line. Qt-free; the
// panel's views only report clicks here. Later panel commands (visibility,
// adding, deleting, merging, effects) join this controller.

#include "base/Scheduler.h"
#include "base/Signal.h"
#include "canvas/LayerRowsModel.h"
#include "kit/MenuModels.h"
#include "model/BlendMode.h"
#include "model/LayerEffect.h"
#include "panels/layers/LayerDropTarget.h"
#include "tools/ModifierFlags.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class EditorSession;
class EffectClipboard;

// What the properties bar shows: the active layer's values.
struct LayerBarValues {
    BlendMode blendMode = BlendMode::normal;
    double opacity = 1;
    bool isLocked = false;
    bool isTransparencyLocked = false;
    // A group: its blend mode and opacity are shown but apply to nothing.
    bool isGroup = false;
};

// A typed name as the rename field commits it: whitespace and line breaks
// trimmed at both ends, then at most 64 user-perceived characters.
std::string cleanedLayerName(std::string_view typed);
// The first 64 user-perceived characters, as the rename field starts.
std::string layerNameForEditing(std::string_view name);

class LayersController {
public:
    static constexpr double statusSeconds = 2;

    // The effect clipboard defaults to the process-wide one.
    LayersController(EditorSession& session, Scheduler& scheduler, EffectClipboard* effectClipboard = nullptr);
    ~LayersController();
    LayersController(const LayersController&) = delete;
    LayersController& operator=(const LayersController&) = delete;

    EditorSession& session() const { return session_; }
    EffectClipboard& effectClipboard() const { return effectClipboard_; }

    // An action for a menu row: it runs only while this controller lives
    // (a menu may stay open while its document closes).
    std::function<void()> guarded(std::function<void(LayersController&)> act);

    // Calls `changed` after each change of the document and of the active
    // layer; the connections go into `into` (the watcher owns them).
    void watchActiveLayer(std::vector<ScopedConnection>& into, std::function<void()> changed) const;

    // The rows from the top, for the document as it stands.
    std::vector<LayerRowModel> rows() const;

    // A click on a row: Ctrl (the command key) toggles the row in the
    // selection, Shift selects the range from the active layer, Alt removes
    // the row; a plain click selects that layer alone. No step, no notice.
    void selectLayer(int layerIndex, ModifierFlags modifiers);
    // A group's chevron: a view change, so no step and the document stays clean.
    void toggleGroupExpanded(int layerIndex);
    // "Rename Layer", one step; a cleaned name that is empty or unchanged
    // does nothing.
    bool renameLayer(int layerIndex, std::string_view typed);
    // A text layer's double click: the text tool becomes current.
    void activateTextEdit(int layerIndex);
    // A Ctrl-click on a thumbnail: the layer's pixels become the selection.
    void loadSelectionFromLayer(int layerIndex);

    // ---- Visibility, solo and locks ----
    // The layers the properties bar changes (see targetLayerIndices of the
    // layer commands).
    std::vector<int> targetLayerIndices() const;
    // The row's eye: with Alt it solos, else it shows or hides the layer.
    void toggleVisibilityOrSolo(int layerIndex, ModifierFlags modifiers);
    // "Solo Layer": only the layer (and what a group holds) stays visible;
    // the visibility from before the first solo is kept. The same layer
    // again runs "Unsolo Layer", which gives that visibility back (layers
    // added since keep theirs). Undo changes visibility, not the solo state.
    bool toggleSolo(int layerIndex);
    // The title of the solo row of the layer's menu.
    std::string soloTitle(int layerIndex) const;
    const std::optional<Uuid>& soloLayerId() const { return soloLayerId_; }
    // The bar's lock button: every target takes the negation of the active
    // layer's flag.
    bool toggleLockOfTargets();
    // The lock row of a layer's menu: that layer only.
    bool toggleLock(int layerIndex);
    bool toggleTransparencyLockOfTargets();

    // ---- Properties ----
    // The active layer's values; nothing when the active index names no
    // layer (the bar is hidden then).
    std::optional<LayerBarValues> barValues() const;
    bool setBlendModeOfTargets(BlendMode mode);
    // Opacity writes between begin and end of a gesture (a drag, or typing
    // in the field) make one step.
    void beginOpacityGesture();
    void endOpacityGesture();
    bool setOpacityOfTargets(double opacity);
    bool setLayerColor(int layerIndex, std::optional<std::array<double, 3>> color);

    // ---- Structure (the toolbar, the add-layer menu, the row menu) ----
    // "Add Layer" beside the active layer; with Ctrl (the command key) below it.
    bool addLayer(ModifierFlags modifiers);
    bool addLayerAtTop();
    // "New Group", or "Group Layers" with two or more layers selected.
    bool newGroup();
    bool flattenGroup(int layerIndex);
    bool duplicateLayer(int layerIndex);
    bool deleteLayer(int layerIndex);
    bool deleteSelectedLayers();
    // The toolbar's delete: the selection of two or more, else the active layer.
    bool deleteLayers();
    // Merge Down of the active layer (the toolbar) or of a row's layer (its
    // menu) after the panel's checks, whose refusal shows in the status line.
    bool mergeDown();
    bool mergeDownAt(int layerIndex);
    bool mergeSelected();
    // The row menu's mask and group entries.
    bool addMask(int layerIndex);
    bool removeMask(int layerIndex);
    bool removeFromGroup(int layerIndex);
    // Reference layers of the row menu. Converting reports removed effects
    // in the status line and asks for a picture when the layer shows
    // nothing; a picture that cannot be read is named there too.
    bool convertToReferenceLayer(int layerIndex);
    bool setReferenceImage(int layerIndex);
    bool convertToNormalLayer(int layerIndex);
    // Asks the window for its convert-to-tilemap dialog for the layer.
    void convertToTilemap(int layerIndex);
    // The layer becomes the document's active tilemap; the window shows its
    // tilemap panel. No step: the choice is not saved.
    void setActiveTilemap(int layerIndex);
    // The window's commands the add-layer menu reaches.
    void layerFromImage();
    void addReferenceFromFile();
    void pasteAsNewLayer();
    void newTilemapFromFile();

    // ---- Effects (the toolbar's menu, the effect rows, the row menu) ----
    // Adds to the layer (the active layer when none); a refusal shows in
    // the status line.
    bool addEffect(LayerEffectType type, std::optional<int> layerIndex = std::nullopt);
    bool deleteEffect(int layerIndex, int effectIndex);
    bool toggleEffectVisibility(int layerIndex, int effectIndex);
    bool toggleAllEffectsVisibility(int layerIndex);
    bool rasterizeEffects(int layerIndex);
    bool deleteAllEffects(int layerIndex);
    void copyEffects(int layerIndex);
    bool pasteEffects(int layerIndex);
    bool toggleEffectsExpanded(int layerIndex);

    // What the toolbar enables, from the active layer and the document.
    struct ToolbarState {
        bool mergeDownEnabled = false;
        bool deleteEnabled = false;
        bool effectEnabled = true;
    };
    ToolbarState toolbarState() const;
    // The add button's right-click menu.
    std::vector<StyledMenuRow> addLayerMenu();
    // The effect button's menu: one row per effect kind (Index Shift only in
    // an indexed document), each adding that effect to the active layer.
    std::vector<StyledMenuRow> effectMenu();

    // ---- Drag and drop (LayersControllerDrag.cpp) ----
    // The heights the drag counts rows with (the view's own).
    void setRowHeights(LayerRowHeights heights) { rowHeights_ = heights; }
    const LayerRowHeights& rowHeights() const { return rowHeights_; }
    const LayerDragState& layerDrag() const { return drag_; }
    // A drag of the layer's row has moved by (dx, dy) from where it began,
    // the pointer on the add button or not; a locked layer's row does not drag.
    void layerDragChanged(const Uuid& layerId, double dx, double dy, bool overAddButton = false);
    // The release: the drop the last targets describe, then back to idle.
    LayerDropResult layerDragEnded();
    // The drag ended elsewhere or was cancelled: back to idle, nothing moves.
    void cancelLayerDrag();
    // Emitted when the drag's targets or the targeted effect sub-row change.
    Signal<> dragStateChanged;

    // The data an effect sub-row's drag offers (the payload's JSON), or none.
    std::optional<std::string> effectDragData(int layerIndex, int effectIndex) const;
    // Dropped data on a layer row (ontoLayerRow) or on the layer's effect
    // sub-row: false when the drop is refused (no such layer, a reference
    // layer, a group without layers that take effects). Accepted data that
    // is not an effect drag changes nothing.
    bool handleEffectDrop(std::string_view data, int layerIndex, int effectIndex, bool ontoLayerRow);
    // The key of an effect sub-row: "layer:effect" in decimal.
    static std::string effectDropKey(int layerIndex, int effectIndex);
    // The sub-row a drag is over; a row leaving clears it only while it
    // still holds that row's key.
    const std::optional<std::string>& effectDropTarget() const { return effectDropTarget_; }
    void setEffectDropTargeted(int layerIndex, int effectIndex, bool targeted);
    void clearEffectDropTarget();

    // ---- Status line ----
    // Shows the text for two seconds; a later message replaces it and keeps
    // its own full two seconds.
    void showStatusMessage(std::string text);
    const std::optional<std::string>& statusMessage() const { return status_; }
    Signal<> statusChanged;

private:
    void checkSolo();
    void clearSolo();

    EditorSession& session_;
    Scheduler& scheduler_;
    EffectClipboard& effectClipboard_;
    std::optional<std::string> status_;
    std::optional<Uuid> soloLayerId_;
    std::map<Uuid, bool> soloRestoreStates_;
    // What the history and layer list looked like at the last check, to
    // tell an undo or redo that changed the layer list.
    std::int64_t seenEntryCount_ = 0;
    std::int64_t seenIndex_ = 0;
    std::vector<Uuid> seenLayerIds_;
    std::optional<std::string> opacityGesture_;
    std::uint64_t gestures_ = 0;
    LayerRowHeights rowHeights_;
    LayerDragState drag_;
    std::optional<std::string> effectDropTarget_;
    std::vector<ScopedConnection> watches_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ferno
