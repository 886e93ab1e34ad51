/*
 * Passes finished composites to the view model as images, paced by the time of the last
 * publication. compositeFinished either publishes at once or leaves one scheduled task for the end
 * of the interval, while setDemanded(true) publishes without waiting. Each of these ends in
 * publish, which reads the picture through the Source callbacks and copies it into an image,
 * reusing an earlier one when it can.
 */
#include "canvas/CompositePublisher.h"

#include "base/AllocationFaults.h"
#include "canvas/CanvasViewModel.h"
#include "platform/image/RgbaImage.h"
#include "render/PictureMemory.h"

#include <algorithm>

namespace ferno {

CompositePublisher::CompositePublisher(CanvasViewModel& model, Scheduler& scheduler, Source source)
    : model_(model)
    , scheduler_(scheduler)
    , source_(std::move(source))
{
}

CompositePublisher::~CompositePublisher()
{
    // The task captures this, so it must not outlive the publisher.
    if (pending_) scheduler_.cancel(*pending_);
}

void CompositePublisher::setDemanded(bool demanded)
{
    demanded_ = demanded;
    if (!demanded_) {
        if (pending_) scheduler_.cancel(*pending_);
        pending_.reset();
        return;
    }
    publish();
}

void CompositePublisher::compositeFinished(bool duringStroke, bool changed)
{
    if (!demanded_) return;
    if (duringStroke) {
        heldDuringStroke_ = true;
        return;
    }
    // An unchanged composite still goes out if an earlier one was held during a stroke, since that
    // one was never shown.
    if (!changed && !heldDuringStroke_) return;
    heldDuringStroke_ = false;
    // The waiting task reads the picture when it runs, so it covers this composite too.
    if (pending_) return;
    const int w = source_.width ? source_.width() : 0;
    const int h = source_.height ? source_.height() : 0;
    // Widened before multiplying so that large sizes don't overflow int. 1000 by 750 is exactly
    // 750 000 and already takes the longer gap.
    const double gap = (long long)w * h >= largePixelCount ? largeInterval : interval;
    const double now = scheduler_.clock().now();
    if (!lastPublish_ || now - *lastPublish_ >= gap) {
        publish();
        return;
    }
    // Within the interval: the picture of its end goes, whatever came between.
    pending_ = scheduler_.after(*lastPublish_ + gap - now, [this] {
        // Cleared first, or later composites would keep returning at the pending check.
        pending_.reset();
        if (demanded_) publish();
    });
}

void CompositePublisher::publish()
{
    // Stamped before the early returns, so an attempt that delivers no image also starts a new
    // interval.
    lastPublish_ = scheduler_.clock().now();
    ++published_;
    if (source_.drawsReferenceLayers && source_.drawsReferenceLayers()) {
        if (source_.compositeWithoutReferenceLayers) source_.compositeWithoutReferenceLayers();
        return;
    }
    const int w = source_.width ? source_.width() : 0;
    const int h = source_.height ? source_.height() : 0;
    if (w < 1 || h < 1 || !source_.pixels) return;
    const std::span<const std::uint8_t> pixels = source_.pixels();
    const std::size_t bytes = std::size_t(w) * std::size_t(h) * 4;
    if (pixels.size() < bytes) return;
    std::shared_ptr<RgbaImage> next;
    if (spare_ && spare_.use_count() == 1)
        next = std::const_pointer_cast<RgbaImage>(std::move(spare_)); // made below, not const, held by none
    else
        next = std::make_shared<RgbaImage>();
    spare_.reset();
    next->width = w;
    next->height = h;
    const bool copied = withinPictureMemory([&] {
        if (next->pixels.size() != bytes) allocationFaults::check(bytes);
        next->pixels.resize(bytes);
        std::copy_n(pixels.data(), bytes, next->pixels.data());
    });
    if (!copied) {
        lastMade_ = nullptr;
        model_.setCompositeImageWithoutMemory();
        return;
    }
    // Only a picture made here is written into again.
    spare_ = model_.compositeImage().get() == lastMade_ ? model_.compositeImage() : nullptr;
    // Taken before the move empties next; the pointer is only compared, never followed.
    lastMade_ = next.get();
    model_.setCompositeImage(std::move(next));
}

} // namespace ferno
