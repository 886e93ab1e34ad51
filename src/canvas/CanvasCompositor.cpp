#include "canvas/CanvasCompositor.h"

#include <algorithm>

namespace ferno {

CanvasCompositor::CanvasCompositor(CompositeOptions options) : options_(options) {}

void CanvasCompositor::setLayerStack(LayerStack stack)
{
    const bool resized = stack.width != stack_.width || stack.height != stack_.height;
    stack_ = std::move(stack);
    if (resized) {
        pixels_.assign(stack_.width > 0 && stack_.height > 0 ? PixelBuffer::byteCount(stack_.width, stack_.height) : 0,
            0);
        playback_.clear();
    }
    restored_ = false;
    if (playing_ && playback_.restore(stack_.frameIndex, stack_.signature, stack_.width, stack_.height, pixels_)) {
        needsComposite_ = false;
        fullComposite_ = false;
        dirtyRect_.reset();
        restored_ = true;
        return;
    }
    requestFullComposite();
}

bool CanvasCompositor::layerStackMatches(int width, int height, const std::vector<Uuid>& ids) const
{
    if (width != stack_.width || height != stack_.height) return false;
    return std::all_of(ids.begin(), ids.end(), [&](const Uuid& id) { return stack_.entry(id) != nullptr; });
}

void CanvasCompositor::updateLayerBuffer(const Uuid& id, const PixelBuffer& buffer, Point offset)
{
    for (auto& e : stack_.entries) {
        if (e.id != id) continue;
        e.buffer = buffer;
        e.offsetX = celPixelOffset(offset.x);
        e.offsetY = celPixelOffset(offset.y);
        markBufferDirty(buffer, e.offsetX, e.offsetY);
        return;
    }
}

void CanvasCompositor::markBufferDirty(const PixelBuffer& buffer, int offsetX, int offsetY)
{
    const PixelRect dirty = buffer.dirtyRect();
    if (dirty.isEmpty() || dirty.maxY < dirty.minY) {
        requestFullComposite();
        return;
    }
    if (fullComposite_) return;
    const auto shifted = [](int v, int by) {
        return int(std::clamp<std::int64_t>(std::int64_t(v) + by, -(std::int64_t(1) << 30), std::int64_t(1) << 30));
    };
    const PixelRect region {shifted(dirty.minX, offsetX), shifted(dirty.minY, offsetY), shifted(dirty.maxX, offsetX),
        shifted(dirty.maxY, offsetY)};
    needsComposite_ = true;
    if (dirtyRect_)
        dirtyRect_->unite(region);
    else
        dirtyRect_ = region;
}

void CanvasCompositor::requestFullComposite()
{
    needsComposite_ = true;
    fullComposite_ = true;
    dirtyRect_.reset();
}

PixelRect CanvasCompositor::composite()
{
    if (!needsComposite_) return {};
    needsComposite_ = false;
    const int w = stack_.width, h = stack_.height;
    PixelRect region {0, 0, w - 1, h - 1};
    const bool full = fullComposite_ || !dirtyRect_;
    if (!full) {
        const PixelRect d = *dirtyRect_;
        region = {std::max(d.minX, 0), std::max(d.minY, 0), std::min(d.maxX, w - 1), std::min(d.maxY, h - 1)};
        if (region.maxX < region.minX || region.maxY < region.minY) region = {};
        // Half the canvas or more: the whole of it.
        else if (std::int64_t(w) * h <= 2 * std::int64_t(region.width()) * region.height())
            region = {0, 0, w - 1, h - 1};
    }
    fullComposite_ = false;
    dirtyRect_.reset();
    if (w < 1 || h < 1 || region.isEmpty()) return {};
    compositeRegion(stack_, region, pixels_, options_);
    // Only a picture made whole from the stack is what its signature names.
    if (playing_ && full) playback_.store(stack_.frameIndex, stack_.signature, w, h, pixels_);
    return region;
}

void CanvasCompositor::setPlaying(bool playing)
{
    if (playing == playing_) return;
    playing_ = playing;
    if (playing)
        playback_.resetCounters();
    else
        playback_.clear();
}

} // namespace ferno
