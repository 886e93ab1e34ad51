#pragma once

// Flatten and Merge Visible: every frame's shown layers composited into one
// layer (compositeCelOver), reference layers kept as they are. Each records
// one step and returns whether it did.

#include "model/Artwork.h"

namespace ferno {

class EditorSession;

// One layer "Flattened" holding what every frame shows, with the reference
// layers above it. Refused with fewer than two layers; refused with a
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

inline constexpr const char* flattenReferencesWarning
    = "There is nothing to flatten: every layer is a reference layer.";

} // namespace ferno
