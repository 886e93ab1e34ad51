/*
 * Stateless arithmetic and caption text for the preview; each function works from its arguments
 * alone, and both captions format their numbers through one locale-independent helper.
 */
#include "documents/newcanvas/NewCanvasPreview.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace ferno {

namespace {
std::string decimal(std::int64_t v)
{
    // A 64-bit value needs at most 20 characters, sign included, so to_chars cannot run out of
    // room and its error code goes unread.
    char buffer[24];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}
} // namespace

double previewFitScale(double availableWidth, double availableHeight, int width, int height)
{
    double fitted = 0;
    bool any = false;
    for (const double level : previewZoomLevels) {
        // A 64 × 32 canvas in 300 × 300 fits at 4 (256 × 128) but not at 8 (512 wide), so 4 is
        // kept.
        if (!(level * width <= availableWidth && level * height <= availableHeight)) break;
        fitted = level;
        any = true;
    }
    return any ? std::min(fitted, 64.0) : 0.1;
}

int previewMagnificationPercent(double scale)
{
    return int(std::round(scale * 100));
}

std::string previewMagnificationText(double scale)
{
    return decimal(previewMagnificationPercent(scale)) + "% magnification";
}

std::string previewSizeText(int width, int height)
{
    return decimal(width) + " \u00D7 " + decimal(height) + " px";
}

std::array<int, 5> previewRulerLabels(int dimension)
{
    std::array<int, 5> labels {};
    for (int i = 0; i < 5; ++i) labels[std::size_t(i)] = int(std::trunc(double(i) / 4.0 * double(dimension)));
    return labels;
}

std::pair<int, int> previewTileCounts(int width, int height)
{
    // Integer division drops a partial tile: 40 pixels count 2, and 8 count 0, raised to 1.
    return {std::max(width / 16, 1), std::max(height / 16, 1)};
}

} // namespace ferno
