#pragma once

// The move tool's six align buttons: moves the active layer's cel in the
// active frame so its visible content lines up with an edge or the centre of
// the selection's bounds, or of the canvas without a selection. One click is
// one "Align" step; a click that moves nothing records nothing.

#include "base/Geometry.h"
#include "model/Artwork.h"

#include <optional>

namespace ferno {

class EditorSession;

enum class AlignDirection : int { left = 0, centerH = 1, right = 2, top = 3, centerV = 4, bottom = 5 };

// The case of a raw value; none outside 0-5.
std::optional<AlignDirection> alignDirectionFromRaw(int raw);

// Where the cel of the layer at `layerIndex` in the active frame goes, or none
// when the index names no layer. Pixels beyond the cel's own buffer count as
// transparent. `weighted` centres on the alpha-weighted centre of mass.
std::optional<Point> alignedCelPosition(const Artwork& artwork, int layerIndex, AlignDirection direction, bool weighted);

// Aligns the tool manager's active layer with its "Weighted" move option.
// A locked or reference layer is refused with the canvas warning. Undo and
// redo act on the cel of that layer in the frame it was aligned in, found by
// their ids, and do nothing when either is gone.
void alignActiveLayer(EditorSession& session, AlignDirection direction);

} // namespace ferno
