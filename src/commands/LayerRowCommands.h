#pragma once

// Layer commands addressed by a layer index, shared by the timeline's layer
// rows and header menu and the layers panel: reorder, show or hide (a group
// passes its value to everything inside it), lock, colour tag, expand, the
// layer-wide link and auto-link toggles and the show or hide of a cel's
// effects. Each edit records one step and returns whether it did; an index
// outside the layer list changes nothing.

#include "model/Artwork.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class EditorSession;

// ---- Layer-wide cel linking, on an artwork (no step) ----
namespace layerlinks {
// A new empty cel of the layer's size in every frame that has none.
void fillMissingCels(Artwork& artwork, int layerIndex);
// The active frame's cel (else frame 0's) becomes the source and every other
// frame gets a shared copy of it; nothing when neither has a cel.
void linkAcrossFrames(Artwork& artwork, int layerIndex);
// Every shared cel of the layer becomes an independent copy with a new id.
void unlinkCels(Artwork& artwork, int layerIndex);
// Every frame after the active one gets a shared copy of its cel.
void autoLinkFromActiveFrame(Artwork& artwork, int layerIndex);
// The shared cels after the active frame become independent copies.
void unlinkAfterActiveFrame(Artwork& artwork, int layerIndex);
} // namespace layerlinks

// "Move Layer": the layer takes the place of the layer at `target` (both
// indices into the layer list). Inside a group's rows it joins that group;
// outside, it leaves it. The active layer stays the same layer and the
// layer selection follows the moved layers.
bool moveLayer(EditorSession& session, int layerIndex, int target);

// "Hide Layer" / "Show Layer"; a group sets everything inside it to its new
// value, and undo gives each layer back its own.
bool toggleLayerVisibility(EditorSession& session, int layerIndex);
// "Lock Layer" / "Unlock Layer", the layer's own flag only.
bool toggleLayerLock(EditorSession& session, int layerIndex);

// ---- Over several layers (the layers panel's properties bar) ----
// The layers the bar's controls change: the multi-selection in ascending
// order without indices past the list, else the active layer alone.
std::vector<int> targetLayerIndices(const EditorSession& session);
// "Lock Layer(s)" / "Unlock Layer(s)" by the number of layers, one step;
// indices outside the list are skipped.
bool setLayersLocked(EditorSession& session, const std::vector<int>& layerIndices, bool locked);
// "Lock Transparency" / "Unlock Transparency", one step.
bool setLayersTransparencyLocked(EditorSession& session, const std::vector<int>& layerIndices, bool locked);
// "Set Blend Mode", one step when any layer changes. Groups are skipped:
// their own blend mode and opacity are never applied to their layers.
bool setLayersBlendMode(EditorSession& session, const std::vector<int>& layerIndices, BlendMode mode);
// "Change Opacity" (clamped into 0...1), one step when any layer changes;
// groups are skipped.
// Calls with the same gesture key in a row merge into one step, so a drag
// or a typed value is undone at once.
bool setLayersOpacity(EditorSession& session, const std::vector<int>& layerIndices, double opacity,
    std::optional<std::string> gestureKey = std::nullopt);

// "Set Layer Color": red, green, blue in 0...1 stored with alpha 1; none
// clears the tag. The same colour again still records a step.
bool setLayerColor(EditorSession& session, int layerIndex, std::optional<std::array<double, 3>> color);
// A view change: no step, and the document stays clean.
bool toggleGroupExpanded(EditorSession& session, int layerIndex);

// The row's link button: unlinks, or fills the empty frames and links from
// the active frame; then flips the layer's link flag.
bool toggleLinkFromRow(EditorSession& session, int layerIndex);
// The menu's link toggle: flips the flag, then unlinks or links without
// filling empty frames.
bool toggleLayerLink(EditorSession& session, int layerIndex);
// Flips auto-link, then links the frames after the active one or unlinks them.
bool toggleAutoLink(EditorSession& session, int layerIndex);

// "Hide All Effects" when any effect of the layer's cel in the active frame
// shows, else "Show All Effects". The cel gets its own copy of the layer's
// effects first; the layer's own effects never change.
bool toggleAllCelEffects(EditorSession& session, int layerIndex);

} // namespace ferno
