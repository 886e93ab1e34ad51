#pragma once

// The right-click menu of a layers panel row, as a model the panel's view
// shows: a caption and colour swatches for the layer's tag, then the rows
// for the layer, its group, its kind, its effects and the multi-selection.
// Built from the document as it is when the menu opens; every row acts
// through the controller and reads the document again when it runs.

#include "kit/MenuModels.h"

#include <functional>
#include <optional>
#include <vector>

namespace ferno {

class LayersController;

struct LayerContextMenu {
    std::vector<StyledMenuRow> head; // the caption over the swatches
    std::vector<std::optional<TagColor>> swatches; // "no colour" first
    std::optional<TagColor> selectedColor; // the layer's tag, if any
    std::function<void(std::optional<TagColor>)> pickColor;
    std::vector<StyledMenuRow> rows;

    bool isEmpty() const { return head.empty() && rows.empty(); }
};

// The menu of the row of the layer at the index; empty when it names no layer.
LayerContextMenu layerContextMenu(LayersController& controller, int layerIndex);

} // namespace ferno
