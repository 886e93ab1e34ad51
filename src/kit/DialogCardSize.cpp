#include "kit/DialogCardSize.h"

#include <algorithm>

namespace ferno {

DialogCardSize DialogCardSize::forArea(double areaWidth, double areaHeight, const Options& options)
{
    DialogCardSize size;
    if (options.idealWidth) {
        size.width = std::min(*options.idealWidth, options.maxWidth);
    } else {
        const double w = std::min(std::max(areaWidth - 80, 280.0), options.maxWidth);
        size.width = w >= 280 ? w : 280;
    }
    const double available = std::max(areaHeight - 80, 260.0);
    const double cap = options.maxHeight.value_or(520);
    size.maxHeight = options.idealHeight ? std::min(cap, std::max(*options.idealHeight, available))
                                         : std::min(cap, available);
    size.maxBodyHeight = std::max(size.maxHeight - 88, 140.0);
    return size;
}

} // namespace ferno
