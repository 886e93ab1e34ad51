#pragma once

// Layer effects baked into pixels, cached per layer and frame.
//
// Every picture the compositor makes shows a layer with its resolved effects
// applied in list order by the effects engine. A bake is reused while the
// effect list, the active palette and the generation of the source picture
// stay the same; a new bake carries a generation of its own (2^62 + a
// process-wide count), so it never equals a document buffer's generation.

#include "base/Geometry.h"
#include "base/Uuid.h"
#include "model/LayerEffect.h"
#include "model/PixelBuffer.h"
#include "model/PixelColor.h"

#include <cstdint>
#include <functional>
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

class EffectBakeCache {
public:
    struct Entry {
        PixelBuffer buffer;
        std::size_t effectsHash = 0;
        std::uint64_t baseGeneration = 0;
    };

    explicit EffectBakeCache(LayerEffectsBaker baker = bakeLayerEffects) : baker_(std::move(baker)) {}

    // The baked picture of the layer's cel in that frame: the cached one when
    // effects, palette and source generation are unchanged, else a new bake.
    PixelBuffer baked(const Uuid& layerId, int frameIndex, const PixelBuffer& image,
        const std::vector<LayerEffect>& effects, const std::optional<std::vector<PixelColor>>& palette,
        Point celPosition);

    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }
    std::uint64_t bakeCount() const { return bakes_; }

private:
    LayerEffectsBaker baker_;
    std::unordered_map<EffectCacheKey, Entry, EffectCacheKeyHash> entries_;
    std::uint64_t bakes_ = 0;
};

} // namespace ferno
