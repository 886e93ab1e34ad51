#include "timeline/LinkedCelRuns.h"

#include "timeline/TraceCellState.h"

namespace ferno {

bool celsAreLinked(const std::vector<Frame>& frames, const Uuid& layerId, int i, int j)
{
    const int n = int(frames.size());
    if (i < 0 || j < 0 || i >= n || j >= n) return false;
    return tracesAreLinked(frames[std::size_t(i)].trace(layerId), frames[std::size_t(j)].trace(layerId));
}

std::vector<FrameRun> linkRuns(const std::vector<Frame>& frames, const std::optional<Uuid>& layerId)
{
    std::vector<FrameRun> runs;
    if (!layerId) return runs;
    const int n = int(frames.size());
    std::optional<int> open;
    for (int i = 0; i < n; ++i) {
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

} // namespace ferno
