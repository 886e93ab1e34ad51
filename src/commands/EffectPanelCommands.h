#pragma once

// The layers panel's commands on a layer's effects: the sub-row's delete and
// eye, and the row menu's show or hide all, rasterize, delete all, copy and
// paste. Each edit records one step whose undo and redo find the layer, its
// frames and its effects by id and skip what is gone. Layer indices that
// name no layer change nothing.

#include <cstdint>

namespace ferno {

class EditorSession;
class EffectClipboard;

// Cels of at most this many pixels (summed over the cels, times their
// effects) are rasterized at once; more run as a job with progress.
inline constexpr std::int64_t rasterizeAtOnceLimit = std::int64_t(1) << 20;

// "Delete Effect": the effect at the position of the active cel's list, from
// the layer and from every override of the layer.
bool deleteEffect(EditorSession& session, int layerIndex, int effectIndex);
// "Hide Effect" / "Show Effect" in the active cel only (it gets an override
// of its own first). A layer without a cel in the active frame still
// records the step.
bool toggleEffectVisibility(EditorSession& session, int layerIndex, int effectIndex);
// "Hide All Effects" when one effect of the active cel shows, else "Show All
// Effects"; the active cel only.
bool toggleAllEffectsVisibility(EditorSession& session, int layerIndex);
// "Rasterize Effects": every cel of the layer takes its visible effects into
// its pixels and keeps an empty list; the layer's list empties. Nothing on a
// locked layer, or when there is nothing to draw and no list to empty. Large
// work runs as a cancellable job on a copy, and its result is dropped with a
// warning when the document changed meanwhile.
bool rasterizeEffects(EditorSession& session, int layerIndex);
// "Delete All Effects": the layer's list and every override of the layer empty.
bool deleteAllEffects(EditorSession& session, int layerIndex);
// The active cel's effects into the clipboard, ids kept; no step.
void copyEffects(EditorSession& session, EffectClipboard& clipboard, int layerIndex);
// "Paste Effects": the clipboard's effects after the layer's own, each with
// a new id; recorded even when the clipboard is empty.
bool pasteEffects(EditorSession& session, const EffectClipboard& clipboard, int layerIndex);

// The row's effects button: shows or hides the layer's effect rows. A view
// change: no step, and the document stays as clean as it was.
bool toggleEffectsExpanded(EditorSession& session, int layerIndex);

} // namespace ferno
