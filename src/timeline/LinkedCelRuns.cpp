#include "timeline/LinkedCelRuns.h"

#include "timeline/TraceCellState.h"

#include <algorithm>

namespace ferno {

bool celsAreLinked(const std::vector<Frame>& frames, const Uuid& layerId, int i, int j)
{
    const int n = int(frames.size());
    if (i < 0 || j < 0 || i >= n || j >= n) return false;
    return tracesAreLinked(frames[std::size_t(i)].trace(layerId), frames[std::size_t(j)].trace(layerId));
}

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
    std::optional<int> open;
    for (int i = first; i < n; ++i) {
        if (i < n - 1 && celsAreLinked(frames, *layerId, i, i + 1)) {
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
