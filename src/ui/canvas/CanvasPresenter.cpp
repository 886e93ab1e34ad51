#include "ui/canvas/CanvasPresenter.h"

#include <algorithm>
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
    if (picture_.width() != width || picture_.height() != height) {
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
    for (int y = rect.minY; y <= rect.maxY; ++y)
        std::memcpy(picture_.scanLine(y) + std::size_t(rect.minX) * 4, pixels.data() + y * rowBytes + std::size_t(rect.minX) * 4,
            std::size_t(rect.width()) * 4);
    lastPictureRect_ = rect;
    ++pictureUpdates_;
    pictureChanged(rect);
}

void CanvasPresenter::setSceneState(const CanvasSceneState& state)
{
    state_ = state;
}

void CanvasPresenter::setWarning(std::optional<std::string> text)
{
    warning_ = std::move(text);
}

} // namespace ferno
