#include "kit/DialogCardSize.h"

#include <algorithm>

namespace ferno {

DialogCardSize DialogCardSize::forArea(double areaWidth, double areaHeight, const Options& options)
{
    DialogCardSize size;
    // Even an ideal size stays inside the area, so the title and the
    // buttons are never cut off.
    if (options.idealWidth) {
        size.width = std::min({*options.idealWidth, options.maxWidth, std::max(areaWidth - 80, 280.0)});
    } else {
        const double w = std::min(std::max(areaWidth - 80, 280.0), options.maxWidth);
        size.width = w >= 280 ? w : 280;
    }
    const double available = std::max(areaHeight - 80, 260.0);
    const double cap = options.maxHeight.value_or(520);
    // With an ideal height the card may take the margin too, but never
    // more than the area itself (8 points clear above and below).
    size.maxHeight = options.idealHeight
        ? std::min(cap, std::max(available, std::min(*options.idealHeight, areaHeight - 16)))
        : std::min(cap, available);
    size.maxBodyHeight = std::max(size.maxHeight - 88, 140.0);
    return size;
}

} // namespace ferno
