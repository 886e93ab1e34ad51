#pragma once

// Flatten and Merge Visible: every frame's shown layers composited into one
// layer exactly as the canvas draws them, reference layers kept as they
// are. Each records one step and returns whether it did.

#include "model/Artwork.h"

#include <optional>
#include <string>

namespace ferno {

class EditorSession;

// One layer "Flattened" holding what every frame shows (reference layers
// aside), with the reference layers above it. Refused with fewer than two layers; refused with a
// warning when every layer is a reference layer (nothing to flatten into).
bool flattenArtwork(EditorSession& session);
// The shown layers that are not reference layers merged into the lowest of
// them, named "Merged", in every frame; hidden and reference layers stay.
// Refused with fewer than two such layers.
bool mergeVisible(EditorSession& session);

// The edits themselves, on a value (the commands and the benchmark run
// them). False, with nothing changed, where the commands refuse.
bool flattenLayers(Artwork& artwork);
bool mergeVisibleLayers(Artwork& artwork);

// "Flatten Group": the group at the index and everything inside it become
// one plain layer with the group's name and parent, Normal at full opacity
// (the canvas draws no member with the group's own opacity and mode), at
// the place of the group's lowest member. In every frame it holds the
// group's shown layers as the canvas draws them (modes, opacities, cel
// positions, masks, effects, text), so the canvas shows what it showed.
// Refused with a warning, changing nothing, where one such layer cannot:
// see flattenGroupRefusal. A group without members is deleted ("Delete
// Group") instead; an index that names no group changes nothing.
bool flattenGroup(EditorSession& session, int groupIndex);
// Why the group at the index cannot be flattened with the canvas kept as
// it is, else nothing: no group there; a shown reference layer inside it
// (drawn over everything on the canvas only); a mask inside it that masks
// a layer outside; or a member whose blend mode blends with the layers
// below the group where the members under it leave pixels short of opaque.
std::optional<std::string> flattenGroupRefusal(const Artwork& artwork, int groupIndex);
// The edit on a value: the merged layer (with the id) goes in and its
// index comes back; nothing, with nothing changed, for a group without
// members or an index that names no group. It does not ask
// flattenGroupRefusal.
std::optional<int> flattenGroupLayers(Artwork& artwork, int groupIndex, const Uuid& mergedId);

inline constexpr const char* flattenReferencesWarning
    = "There is nothing to flatten: every layer is a reference layer.";

} // namespace ferno
