#pragma once

// Layer effects baked into pixels, cached per layer and frame.
//
// Every picture the compositor makes shows a layer with its resolved effects
// applied in list order by the effects engine. A bake is reused while the
// effect list, the active palette, the source picture (its buffer id and
// generation: an undo can bring back another picture of the same
// generation) and the cel's position stay the same, by every frame and
// layer that shows that picture with those effects (a still cel linked over
// a loop is baked once); a new bake carries a generation of its own (2^62 +
// a process-wide count), so it never equals a document buffer's generation.
//
// The canvas bakes in the background: its bakes run on the worker over
// copies of the picture (which share pixels copy-on-write) and land through
// the scheduler, so the window never waits for a slow effect. Until a bake
// lands the canvas keeps the picture it already shows. Exports, thumbnails
// and previews bake in place through baked(). Main thread only, except the
// bake itself.

#include "base/Geometry.h"
#include "base/Scheduler.h"
#include "base/Uuid.h"
#include "effects/EffectsPipeline.h"
#include "history/BackgroundWorker.h"
#include "model/LayerEffect.h"
#include "model/PixelBuffer.h"
#include "model/PixelColor.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ferno {

// The one way into the effects engine (src/effects): the picture with the
// effects applied in list order, first to last.
using LayerEffectsBaker = std::function<PixelBuffer(const std::vector<LayerEffect>& effects,
    const PixelBuffer& image, const std::optional<std::vector<PixelColor>>& palette, Point celPosition)>;
PixelBuffer bakeLayerEffects(const std::vector<LayerEffect>& effects, const PixelBuffer& image,
    const std::optional<std::vector<PixelColor>>& palette, Point celPosition);

// The next generation for a baked buffer: 2^62 + the raised process-wide count.
std::uint64_t nextBakedBufferGeneration();

struct EffectCacheKey {
    Uuid layerId;
    int frameIndex = 0;
    friend bool operator==(const EffectCacheKey&, const EffectCacheKey&) = default;
};

struct EffectCacheKeyHash {
    std::size_t operator()(const EffectCacheKey& key) const noexcept;
};

// The hash that decides whether a bake is still good: the effect list, and
// the palette colours when there is a palette.
std::size_t effectsHash(const std::vector<LayerEffect>& effects, const std::optional<std::vector<PixelColor>>& palette);

// What a bake was made from besides its effects: one picture (a generation
// alone names none: copies of one picture count their generations each on
// their own) at one place on the canvas.
struct BakeSource {
    std::uint64_t bufferId = 0;
    std::uint64_t generation = 0;
    Point celPosition;

    // A position that is no number counts as 0, as the effects take it, so
    // it still matches itself.
    static BakeSource of(const PixelBuffer& image, Point celPosition)
    {
        const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
        return {image.bufferId(), image.generation(), Point {finite(celPosition.x), finite(celPosition.y)}};
    }
    friend bool operator==(const BakeSource&, const BakeSource&) = default;
};

class EffectBakeCache {
public:
    struct Entry {
        PixelBuffer buffer;
        std::size_t effectsHash = 0;
        BakeSource source;
    };

    explicit EffectBakeCache(LayerEffectsBaker baker = bakeLayerEffects) : baker_(std::move(baker)) {}
    ~EffectBakeCache();
    EffectBakeCache(const EffectBakeCache&) = delete;
    EffectBakeCache& operator=(const EffectBakeCache&) = delete;

    // The baked picture of the layer's cel in that frame: the cached one when
    // effects, palette, source picture, position and room are unchanged,
    // else a new bake, made now whatever the mode. The bake is of the
    // picture with `room` around it (its top-left pixel `room.left` and
    // `room.top` before the cel's).
    PixelBuffer baked(const Uuid& layerId, int frameIndex, const PixelBuffer& image,
        const std::vector<LayerEffect>& effects, const std::optional<std::vector<PixelColor>>& palette,
        Point celPosition, const EffectRoom& room = {});

    // What the canvas shows of a layer with effects: the cached bake when it
    // is good. Otherwise, baking in the background, `meanwhile` (pending),
    // and a bake is started unless the same one is already on its way; a
    // newer request for the layer drops the result of an older one. Not
    // baking in the background, a bake made now.
    struct Lookup {
        PixelBuffer buffer;
        bool isPending = false;
    };
    Lookup pictureFor(const Uuid& layerId, int frameIndex, const PixelBuffer& image,
        const std::vector<LayerEffect>& effects, const std::optional<std::vector<PixelColor>>& palette,
        Point celPosition, const PixelBuffer& meanwhile, const EffectRoom& room = {});

    // From now on pictureFor() bakes on the worker; each result is stored on
    // the main thread, then `landed` runs (the canvas recomposites).
    void bakeInBackground(Scheduler& scheduler, BackgroundWorker& worker, std::function<void()> landed);
    // Back to baking in place; bakes on their way are dropped.
    void stopBakingInBackground();
    bool bakesInBackground() const { return background_.has_value(); }
    // Bakes started and not yet landed or dropped.
    std::size_t pendingCount() const { return pending_.size(); }

    // Forgets the bakes and drops those on their way.
    void clear();
    std::size_t size() const { return entries_.size(); }
    std::uint64_t bakeCount() const { return bakes_; }

private:
    struct Background {
        Scheduler* scheduler = nullptr;
        BackgroundWorker* worker = nullptr;
        std::function<void()> landed;
    };
    // The one bake on its way for a layer.
    struct Pending {
        EffectCacheKey key;
        std::size_t effectsHash = 0;
        BakeSource source;
        std::uint64_t request = 0;
        std::shared_ptr<std::atomic<bool>> dropped; // read by the worker before it starts
    };

    // The cached bake when it is good for these: the key's own, or the bake
    // of the same picture and effects made for another frame or layer (a
    // cel linked over frames is baked once), kept for the key too.
    const Entry* goodEntry(const EffectCacheKey& key, std::size_t hash, const BakeSource& source);
    void store(const EffectCacheKey& key, PixelBuffer result, std::size_t hash, const BakeSource& source);
    void land(const Uuid& layerId, std::uint64_t request, std::shared_ptr<PixelBuffer> result);
    void dropPending();

    // Which key holds the bake of a picture and effects.
    struct Content {
        BakeSource source;
        std::size_t effectsHash = 0;
        friend bool operator==(const Content&, const Content&) = default;
    };
    struct ContentHash {
        std::size_t operator()(const Content& content) const noexcept;
    };

    LayerEffectsBaker baker_;
    std::unordered_map<EffectCacheKey, Entry, EffectCacheKeyHash> entries_;
    std::unordered_map<Content, EffectCacheKey, ContentHash> byContent_;
    std::uint64_t bakes_ = 0;
    std::optional<Background> background_;
    std::unordered_map<Uuid, Pending> pending_;
    std::uint64_t request_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ferno
