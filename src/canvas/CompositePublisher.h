#pragma once

// Hands the canvas's finished composites to its view model while some
// preview asks for them: at most 30 a second (12 from 750 000 pixels), the
// latest one when the interval is over, none during a stroke (the stroke's
// end composites again). A canvas that draws reference layers or onion
// skins publishes the previews' own composite instead, which leaves them
// out. Main thread only.

#include "base/Scheduler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace ferno {

class CanvasViewModel;
struct RgbaImage;

class CompositePublisher {
public:
    static constexpr double interval = 1.0 / 30;
    static constexpr double largeInterval = 1.0 / 12;
    static constexpr long long largePixelCount = 750'000;

    struct Source {
        // The canvas's current picture, its size, and whether it holds
        // what the previews leave out (visible reference layers, onion skins).
        std::function<std::span<const std::uint8_t>()> pixels;
        std::function<int()> width;
        std::function<int()> height;
        std::function<bool()> drawsReferenceLayers;
        // The previews' own composite of the shown document.
        std::function<void()> compositeWithoutReferenceLayers;
    };

    CompositePublisher(CanvasViewModel& model, Scheduler& scheduler, Source source);
    ~CompositePublisher();
    CompositePublisher(const CompositePublisher&) = delete;
    CompositePublisher& operator=(const CompositePublisher&) = delete;

    // The view model's demand flipped; on, the current picture goes at once.
    void setDemanded(bool demanded);
    bool isDemanded() const { return demanded_; }
    // The canvas finished a composite (that changed nothing when not
    // `changed`: it goes only when one was held back during a stroke).
    void compositeFinished(bool duringStroke, bool changed = true);
    // Publishes the current picture now.
    void publish();
    int publishedCount() const { return published_; }

private:
    CanvasViewModel& model_;
    Scheduler& scheduler_;
    Source source_;
    bool demanded_ = false;
    bool heldDuringStroke_ = false;
    std::optional<double> lastPublish_;
    std::optional<Scheduler::TaskId> pending_;
    int published_ = 0;
    // The picture handed over before the current one, written into again
    // once nobody holds it (no fresh pages for every publication).
    std::shared_ptr<const RgbaImage> spare_;
    const RgbaImage* lastMade_ = nullptr;
};

} // namespace ferno
