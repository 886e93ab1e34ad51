/*
 * Finds where neighbouring cels of a layer share a link group and turns these stretches into the
 * bands a timeline row shows. linkBand scans every frame and may fall back to an outline of the
 * whole row, while linkBandWithin scans one window and returns runs only.
 */
#include "timeline/LinkedCelRuns.h"

#include "timeline/TraceCellState.h"

#include <algorithm>

namespace ferno {

std::vector<FrameRun> linkRuns(const std::vector<Frame>& frames, const std::optional<Uuid>& layerId)
{
    return linkRuns(frames, layerId, 0, int(frames.size()) - 1);
}

std::vector<FrameRun> linkRuns(
    const std::vector<Frame>& frames, const std::optional<Uuid>& layerId, int first, int last)
{
    std::vector<FrameRun> runs;
    if (!layerId) return runs;
    first = std::max(first, 0);
    const int n = std::min(last, int(frames.size()) - 1) + 1;
    const RowLinkGroups groups = celGroups(frames, *layerId);
    // An unset group never matches, so two unlinked neighbours do not form a run. It reads frame i
    // + 1, so i must not be the last frame.
    const auto linkedToNext
        = [&groups](int i) { return groups[std::size_t(i)] && groups[std::size_t(i)] == groups[std::size_t(i) + 1]; };
    // Groups A A B B give 0...1 and 2...3: frame 1 closes the first run because its neighbour
    // differs, and the last scanned frame closes whatever is open.
    std::optional<int> open;
    for (int i = first; i < n; ++i) {
        if (i < n - 1 && linkedToNext(i)) {
            if (!open) open = i;
        } else if (open) {
            runs.push_back({*open, i});
            open.reset();
        }
    }
    return runs;
}

LinkBand linkBand(const Artwork& artwork, int layerIndex)
{
    LinkBand band;
    if (layerIndex < 0 || std::size_t(layerIndex) >= artwork.layers.size()) return band;
    const ArtworkLayer& layer = artwork.layers[std::size_t(layerIndex)];
    band.runs = linkRuns(artwork.frames, layer.id);
    const int n = int(artwork.frames.size());
    if (n > 0 && band.runs.empty() && layer.isLinked) {
        band.runs = {{0, n - 1}};
        band.wholeRow = true;
    }
    return band;
}

LinkBand linkBandWithin(const Artwork& artwork, int layerIndex, IndexWindow frames)
{
    LinkBand band;
    if (layerIndex < 0 || std::size_t(layerIndex) >= artwork.layers.size() || frames.empty()) return band;
    band.runs = linkRuns(artwork.frames, artwork.layers[std::size_t(layerIndex)].id, frames.first, frames.last);
    return band;
}

} // namespace ferno
