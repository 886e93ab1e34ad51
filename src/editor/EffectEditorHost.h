#pragma once

// Binds the floating effect panel's editor to one effect inside a window's
// document. The binding reads the document on every access, so the editor
// follows undo, frame changes and edits made elsewhere; once the effect is
// gone it shows the snapshot the panel was opened with and edits change
// nothing.

#include "editor/EffectPanelManager.h"
#include "model/ColorMode.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferno {

struct Artwork;
class DocumentState;

struct EffectEditorBinding {
    std::function<LayerEffect()> read;
    // Writes into the document without an undo step of its own.
    std::function<void(const LayerEffect& effect)> write;
    ColorMode documentColorMode = ColorMode::rgba;
    int canvasWidth = 0;
    int canvasHeight = 0;
    // The editor starts with every dither pattern selected.
    std::vector<int> effectDitherIndices;
};

// The presented effect as the document has it now: the first effect with
// its id among those that apply to the layer's cel in the active frame,
// else the snapshot.
LayerEffect presentedEffect(const Artwork& artwork, const EffectPanelManager::Presentation& presentation);

// The editor for a presentation shown in the window of this document;
// none when the presentation belongs to another document. The binding
// holds the document weakly: once it closes, reads give the snapshot and
// writes do nothing.
std::optional<EffectEditorBinding> effectEditor(
    const std::shared_ptr<DocumentState>& state, const EffectPanelManager::Presentation& presentation);

} // namespace ferno
