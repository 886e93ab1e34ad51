/*
 * Flattens a frame by handing the compositor default options, replacing the background only when
 * the artwork gives at least four components for it.
 */
#include "render/FlattenFrame.h"

#include "render/Compositor.h"

#include <algorithm>

namespace ferno {

std::vector<std::uint8_t> flattenFrame(int frameIndex, const Artwork& artwork)
{
    if (artwork.width < 1 || artwork.height < 1) return {};
    CompositeOptions options;
    if (artwork.backgroundColor.size() >= 4)
        std::copy_n(artwork.backgroundColor.begin(), 4, options.background.begin());
    return compositeFrame(artwork, frameIndex, options);
}

} // namespace ferno
