#pragma once

// The one undo step of a finished shape (line, rectangle, ellipse, fill):
// no payload when nothing changed, one box of old and new pixels when the
// box is small (at most 64 x 64) or at least a tenth changed, else the
// changed tiles.

#include "history/ChangedPixel.h"
#include "model/Artwork.h"

#include <string>
#include <vector>

namespace ferno {

struct ToolContext;

// Records the step for the changes (cel coordinates, each position once)
// that the shape made in layer L of the drawn artwork, which the document
// already holds. Nothing is recorded when that layer has no cel in the
// active frame or the context has no history.
void commitShapeChange(const std::vector<ChangedPixel>& changes, int layerIndex, const ToolContext& context,
    const Artwork& drawn, const std::string& stepName, const std::string& iconName);

} // namespace ferno
