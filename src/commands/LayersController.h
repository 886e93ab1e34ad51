#pragma once

// The layers panel's decisions over one document: its rows, the selection
// clicks, group expansion, renaming, the text-layer double click, the
// thumbnail's selection load and the panel's status line. Qt-free; the
// panel's views only report clicks here. Later panel commands (visibility,
// adding, deleting, merging, effects) join this controller.

#include "base/Scheduler.h"
#include "base/Signal.h"
#include "canvas/LayerRowsModel.h"
#include "tools/ModifierFlags.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class EditorSession;

// A typed name as the rename field commits it: whitespace and line breaks
// trimmed at both ends, then at most 64 user-perceived characters.
std::string cleanedLayerName(std::string_view typed);
// The first 64 user-perceived characters, as the rename field starts.
std::string layerNameForEditing(std::string_view name);

class LayersController {
public:
    static constexpr double statusSeconds = 2;

    LayersController(EditorSession& session, Scheduler& scheduler);
    ~LayersController();
    LayersController(const LayersController&) = delete;
    LayersController& operator=(const LayersController&) = delete;

    EditorSession& session() const { return session_; }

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

    // ---- Status line ----
    // Shows the text for two seconds; a later message replaces it and keeps
    // its own full two seconds.
    void showStatusMessage(std::string text);
    const std::optional<std::string>& statusMessage() const { return status_; }
    Signal<> statusChanged;

private:
    EditorSession& session_;
    Scheduler& scheduler_;
    std::optional<std::string> status_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ferno
