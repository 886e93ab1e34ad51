#pragma once

// The whole-artwork commands of the Artwork menu and the canvas cards: turn,
// mirror, canvas size and canvas scale. Each records one snapshot step, and
// none runs while a long job replaces the document's content.

#include "documents/DialogState.h"
#include "formats/FileLimits.h"
#include "model/ScalingAlgorithm.h"

#include <cstdint>
#include <string>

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
// Sides are clamped to 4096; below 1 changes nothing. Refused, with a
// canvas warning, when a tilemap's tiles would not scale to whole pixels or
// a reference picture would outgrow a file, and, naming the size, when the
// scaled pictures need more memory
// than the budget (by default half of this machine's). Otherwise the cels
// are resampled on the session's worker, as a cancellable job under the
// document's progress cover ("Scaling Canvas…"), from a copy; the step
// lands when the job completes and the document is as it was. True when
// the scale ran or started.
bool scaleCanvas(EditorSession& session, std::int64_t width, std::int64_t height, ScalingAlgorithm algorithm,
    std::uint64_t memoryBudget = fileLimits::pixelMemoryBudget());
// The refusal: "Canvas Scale needs 1.5 GB of memory, more than half of this
// computer’s memory (2.0 GB)."
std::string canvasScaleMemoryMessage(std::uint64_t neededBytes, std::uint64_t budgetBytes);
inline constexpr const char* canvasScaleJobTitle = "Scaling Canvas…";

} // namespace ferno
