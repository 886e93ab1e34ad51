#pragma once

// The size of what an export writes, found by encoding it as the export
// does: whole while it is small, else a part of it (the first frames, at
// a smaller scale) encoded and grown to the whole.

#include "export/ExportRequest.h"
#include "export/SampledEstimate.h"

#include <cstdint>
#include <optional>

namespace ferno {

// The bytes runExport writes for the request: exact within the budget;
// past it the first frames (a frames export: frames from all along the
// range) at the largest scale within the budget, grown by the frames left
// at what the later sample frames cost and by the scale at the rate the
// sample's bytes rose from half its scale. None when nothing could be
// encoded, also a canvas whose one frame is past the budget, and when the
// control says it is cancelled. Throws as runExport.
std::optional<std::uint64_t> measureExportBytes(
    const Artwork& artwork, int frameIndex, const ExportRequest& request, const ExportControl& control = {});

} // namespace ferno
