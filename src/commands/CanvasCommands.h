#pragma once

// The whole-artwork commands of the Artwork menu and the canvas cards: turn,
// mirror, canvas size and canvas scale. Each records one snapshot step, and
// none runs while a long job replaces the document's content.

#include "documents/DialogState.h"
#include "model/ScalingAlgorithm.h"

#include <cstdint>

namespace ferno {

class EditorSession;

// Whether a conversion or quantising job holds the document: it takes no
// edits until the job ends.
bool isDocumentBusy(const EditorSession& session);

// 90 clockwise, -90 counter-clockwise, 180; anything else turns clockwise.
bool rotateArtwork(EditorSession& session, int angle);
bool flipArtwork(EditorSession& session, bool horizontal);
// Sides are clamped to 4096; below 1 or the same size changes nothing.
// The pan moves by the difference between a centred placement and the
// anchor's, times the zoom.
bool resizeCanvas(EditorSession& session, std::int64_t width, std::int64_t height, AnchorPoint anchor);
bool scaleCanvas(EditorSession& session, std::int64_t width, std::int64_t height, ScalingAlgorithm algorithm);

} // namespace ferno
