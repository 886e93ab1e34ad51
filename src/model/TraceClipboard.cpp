/*
 * Replaces the copied block piece by piece, storing each value before its signal is raised.
 */
#include "model/TraceClipboard.h"

#include <algorithm>

namespace ferno {

TraceClipboard& TraceClipboard::shared()
{
    static TraceClipboard instance;
    return instance;
}

void TraceClipboard::setCels(std::vector<CopiedCel> cels)
{
    cels_ = std::move(cels);
    celsChanged();
}

void TraceClipboard::setWidth(int width)
{
    if (width == width_) return;
    width_ = width;
    widthChanged();
}

void TraceClipboard::setHeight(int height)
{
    if (height == height_) return;
    height_ = height;
    heightChanged();
}

void TraceClipboard::store(std::vector<CopiedCel> cels, int width, int height)
{
    // The cels go first, so celsChanged is raised while the extents are still those of the
    // previous block.
    setCels(std::move(cels));
    setWidth(std::max(width, 0));
    setHeight(std::max(height, 0));
}

} // namespace ferno
