/*
 * Maps a set of change flags to one update action, keeping no state of its own; the first test
 * that matches decides.
 */
#include "canvas/CanvasUpdatePlan.h"

namespace ferno {

CanvasUpdateAction planCanvasUpdate(const CanvasChanges& c)
{
    using A = CanvasUpdateAction;
    if (c.artwork || c.frame || c.layerCount) return A::full;
    if (c.layers) return A::full;
    if (c.selection || c.slices) {
        if (c.onion || c.view || c.mirror || c.toolSize || c.grid || c.tileMode || c.gradientHandle || c.symmetry)
            return A::full;
        // A selection change with a transform rebuilds, because overlayOnly would leave the old
        // picture under the new outlines.
        return c.transform ? A::full : A::overlayOnly;
    }
    if (c.view || c.mirror || c.toolSize) {
        if (c.onion || c.grid) return A::full;
        return c.tileMode ? A::full : A::viewStateOnly;
    }
    if (c.onion || c.grid || c.tileMode || c.gradientHandle || c.symmetry || c.transform) return A::full;
    return A::nothing;
}

} // namespace ferno
