#pragma once

// The linked-cel bands of the timeline rows: each maximal stretch of
// neighbouring cels of one layer that show one shared picture is a run (at
// least two frames), drawn as one capsule; a linked layer without any run
// gets one outline over the whole row.

#include "model/Artwork.h"
#include "timeline/TimelineGridGeometry.h"

#include <optional>
#include <vector>

namespace ferno {

struct FrameRun {
    int first = 0;
    int last = 0;
    friend bool operator==(const FrameRun&, const FrameRun&) = default;
};

// The runs of the layer, ascending, in one pass over its frames; with a
// range, only over frames first...last (runs crossing its ends are cut
// there), which is all a painter of those columns needs.
std::vector<FrameRun> linkRuns(const std::vector<Frame>& frames, const std::optional<Uuid>& layerId);
std::vector<FrameRun> linkRuns(
    const std::vector<Frame>& frames, const std::optional<Uuid>& layerId, int first, int last);

struct LinkBand {
    std::vector<FrameRun> runs;
    bool wholeRow = false; // one outline over all frames
};

// The band of the layer at that index: its runs, or the whole row when the
// layer is linked, has frames and no run; nothing for an index that names
// no layer.
LinkBand linkBand(const Artwork& artwork, int layerIndex);
// The band's runs within frames first...last, for a layer that is not
// linked (whose band never needs the whole row).
LinkBand linkBandWithin(const Artwork& artwork, int layerIndex, IndexWindow frames);

} // namespace ferno
