#pragma once

// Reference layers: pictures to trace over, shown at half opacity and left
// out of the merges. Each command records one step and returns whether it
// did.

#include "base/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ferno {

class EditorSession;
class FilePanel;

// Where a picture of w x h sits on a canvas: centred, rounded toward the
// top left, and at 0 on an axis where it is larger than the canvas.
Point referencePosition(int canvasWidth, int canvasHeight, int width, int height);

// Asks for a picture file and adds it, centred, as a reference layer above
// the active layer. Cancelling, an unreadable file or one that is no
// picture changes nothing.
bool addReferenceLayer(EditorSession& session, FilePanel& panel);
// Adds decoded RGBA bytes as a locked reference layer "Ref: name" at the
// canvas origin. Sizes above maxReferenceSide a side, or bytes that are
// not width x height x 4, are refused with a warning.
bool importReference(
    EditorSession& session, const std::vector<std::uint8_t>& pixels, int width, int height, const std::string& name);
// Makes the active layer a locked reference layer at half opacity, its name
// prefixed "Ref: " unless it already begins with "Ref:"; like the panel's
// conversion below it removes the layer's effects.
bool convertToReference(EditorSession& session);

inline constexpr int maxReferenceSide = 4096;

// ---- The layers panel's row menu ----

struct ReferenceConversion {
    bool converted = false;
    // The layer's effects (or a cel's own list) were removed.
    bool effectsRemoved = false;
    // The layer shows nothing in the active frame: a picture is asked for next.
    bool needsPicture = false;
};
// "Convert to Reference Layer": the layer at the index becomes a reference
// layer and loses its effects (reference layers take none).
ReferenceConversion convertToReferenceLayer(EditorSession& session, int layerIndex);
// "Convert to Normal Layer": the flag only; content, size and effects stay.
bool convertToNormalLayer(EditorSession& session, int layerIndex);

struct ReferencePictureResult {
    bool set = false;
    // For the status line when the file could not be read; empty otherwise.
    std::string failure;
};
// "Set Reference Image": asks for a picture and puts it, centred, as the
// layer's one cel in every frame; the layer takes the picture's size. A
// cancelled panel changes nothing; an unreadable or oversized file changes
// nothing and names the file in `failure`.
ReferencePictureResult setReferenceImage(EditorSession& session, FilePanel& panel, int layerIndex);

} // namespace ferno
