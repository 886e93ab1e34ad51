/*
 * Prepares one blank cel in advance and hands it over once. schedule derives a key, the worker
 * allocates, and a posted callback puts the result in ready_ if its request number is still
 * current. takeBlankCel derives the key again and gives the picture out only on a match.
 */
#include "canvas/TracePrewarm.h"

#include <exception>

namespace ferno {

TracePrewarm::TracePrewarm(Scheduler& scheduler, BackgroundWorker& worker) : scheduler_(scheduler), worker_(worker) {}

TracePrewarm::~TracePrewarm()
{
    *alive_ = false;
}

std::optional<std::string> TracePrewarm::keyFor(const Artwork& artwork)
{
    const int frame = artwork.activeFrameIndex;
    if (frame < 0 || std::size_t(frame) >= artwork.frames.size() || !artwork.activeLayerIndex) return std::nullopt;
    const int index = *artwork.activeLayerIndex;
    if (index < 0 || std::size_t(index) >= artwork.layers.size()) return std::nullopt;
    const ArtworkLayer& layer = artwork.layers[std::size_t(index)];
    if (layer.isGroup || layer.isReference || layer.isText) return std::nullopt;
    if (artwork.frames[std::size_t(frame)].trace(layer.id)) return std::nullopt;
    return artwork.id.toString() + ":" + std::to_string(frame) + ":" + layer.id.toString();
}

void TracePrewarm::schedule(const Artwork& artwork, bool isMousePressed)
{
    if (isMousePressed) return;
    const auto key = keyFor(artwork);
    if (!key) return;
    // After a failed allocation neither field holds the key, so the next call tries again.
    if ((activeKey_ && *activeKey_ == *key) || (ready_ && ready_->first == *key)) return;
    const ArtworkLayer& layer = artwork.layers[std::size_t(*artwork.activeLayerIndex)];
    const int width = layer.width, height = layer.height;
    activeKey_ = key;
    // Dropping the older picture first means at most one ready cel is held.
    ready_.reset();
    const std::uint64_t request = ++request_;
    ++started_;
    // Copied out so the worker need not read through this, which may be gone by then; the
    // scheduler itself must still exist.
    Scheduler* scheduler = &scheduler_;
    std::weak_ptr<bool> alive = alive_;
    worker_.submit([this, scheduler, alive, request, width, height, key = *key] {
        std::shared_ptr<PixelBuffer> blank;
        try {
            blank = std::make_shared<PixelBuffer>(width, height);
        } catch (const std::exception&) {
            // Too large to hold: the stroke will report it when it makes the cel.
        }
        scheduler->post([this, alive, request, blank, key] {
            // The lifetime test comes first because request_ is a member. The weak pointer expires
            // with the object.
            if (!alive.lock() || request != request_) return; // replaced or cancelled meanwhile
            activeKey_.reset();
            if (blank) ready_.emplace(key, std::move(*blank));
        });
    });
}

std::optional<PixelBuffer> TracePrewarm::takeBlankCel(const Artwork& artwork)
{
    const auto key = keyFor(artwork);
    if (!key || !ready_ || ready_->first != *key) return std::nullopt;
    PixelBuffer blank = std::move(ready_->second);
    // The moved-from picture must not be offered a second time.
    ready_.reset();
    return blank;
}

void TracePrewarm::cancel()
{
    // Work already submitted still runs, but its number no longer matches and its result is
    // dropped.
    ++request_;
    activeKey_.reset();
    ready_.reset();
}

} // namespace ferno
