#include "ui/canvas/CanvasPresenter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace ferno {

void CanvasPresenter::setCanvasPicture(
    std::span<const std::uint8_t> pixels, int width, int height, const PixelRect& changed)
{
    if (width <= 0 || height <= 0 || pixels.size() < std::size_t(width) * std::size_t(height) * 4) {
        picture_ = QImage();
        pictureChanged(PixelRect::empty());
        return;
    }
    PixelRect rect = changed;
    const bool fresh = picture_.width() != width || picture_.height() != height;
    if (fresh) {
        picture_ = QImage(width, height, QImage::Format_RGBA8888);
        // Qt gives an empty image when the memory is not there.
        if (picture_.isNull()) throw std::bad_alloc();
        rect = {0, 0, width - 1, height - 1};
    }
    rect.minX = std::max(rect.minX, 0);
    rect.minY = std::max(rect.minY, 0);
    rect.maxX = std::min(rect.maxX, width - 1);
    rect.maxY = std::min(rect.maxY, height - 1);
    if (rect.isEmpty() || rect.maxY < rect.minY) return;
    const std::size_t rowBytes = std::size_t(width) * 4;
    // A frame of a loop comes whole, though it differs from the last one
    // in a few pixels: the presenters hear of the pixels that changed.
    PixelRect changedPixels = PixelRect::empty();
    const int spanWidth = rect.width();
    for (int y = rect.minY; y <= rect.maxY; ++y) {
        auto* to = reinterpret_cast<std::uint32_t*>(picture_.scanLine(y)) + rect.minX;
        const std::uint8_t* from = pixels.data() + y * rowBytes + std::size_t(rect.minX) * 4;
        if (fresh) {
            std::memcpy(to, from, std::size_t(spanWidth) * 4);
            continue;
        }
        if (std::memcmp(to, from, std::size_t(spanWidth) * 4) == 0) continue;
        auto pixelAt = [from](int x) {
            std::uint32_t v;
            std::memcpy(&v, from + std::size_t(x) * 4, 4);
            return v;
        };
        int left = 0;
        while (to[left] == pixelAt(left)) ++left;
        int right = spanWidth - 1;
        while (to[right] == pixelAt(right)) --right;
        changedPixels.unite({rect.minX + left, y, rect.minX + right, y});
        std::memcpy(to + left, from + std::size_t(left) * 4, std::size_t(right - left + 1) * 4);
    }
    if (fresh) changedPixels = rect;
    lastPictureRect_ = rect;
    ++pictureUpdates_;
    if (!changedPixels.isEmpty()) pictureChanged(changedPixels);
}

void CanvasPresenter::setSceneState(const CanvasSceneState& state)
{
    state_ = state;
}

void CanvasPresenter::setWarning(std::optional<std::string> text)
{
    warning_ = std::move(text);
}

bool CanvasPresenter::paintOverlayInto(QImage& image, QSize viewSize, qreal ratio)
{
    const QSize pixels(int(std::lround(viewSize.width() * ratio)), int(std::lround(viewSize.height() * ratio)));
    if (image.size() != pixels) image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return false;
    image.setDevicePixelRatio(ratio);
    // Cleared by hand: Qt fills a large image on its thread pool, and
    // waking the pool for each redraw costs more than the fill.
    std::memset(image.bits(), 0, std::size_t(image.sizeInBytes()));
    QPainter overlay(&image);
    return paintOverlay(overlay, viewSize);
}

} // namespace ferno
