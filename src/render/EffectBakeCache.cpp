#include "render/EffectBakeCache.h"

#include "effects/EffectsPipeline.h"

#include <atomic>

namespace ferno {

namespace {

std::size_t mix(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

std::atomic<std::uint64_t> bakedCounter {0};

} // namespace

PixelBuffer bakeLayerEffects(const std::vector<LayerEffect>& effects, const PixelBuffer& image,
    const std::optional<std::vector<PixelColor>>& palette, Point celPosition)
{
    return applyLayerEffects(effects, image, palette ? &*palette : nullptr, celPosition.x, celPosition.y);
}

std::uint64_t nextBakedBufferGeneration()
{
    return (std::uint64_t(1) << 62) + (bakedCounter.fetch_add(1) + 1);
}

std::size_t EffectCacheKeyHash::operator()(const EffectCacheKey& key) const noexcept
{
    return mix(std::hash<Uuid>()(key.layerId), std::hash<int>()(key.frameIndex));
}

std::size_t effectsHash(const std::vector<LayerEffect>& effects, const std::optional<std::vector<PixelColor>>& palette)
{
    std::size_t h = effects.size();
    for (const LayerEffect& e : effects) h = mix(h, std::hash<LayerEffect>()(e));
    if (palette) {
        std::size_t p = palette->size();
        for (const PixelColor& c : *palette) p = mix(p, std::hash<PixelColor>()(c));
        h ^= p;
    }
    return h;
}

PixelBuffer EffectBakeCache::baked(const Uuid& layerId, int frameIndex, const PixelBuffer& image,
    const std::vector<LayerEffect>& effects, const std::optional<std::vector<PixelColor>>& palette, Point celPosition)
{
    const EffectCacheKey key {layerId, frameIndex};
    const std::size_t hash = effectsHash(effects, palette);
    if (const auto it = entries_.find(key);
        it != entries_.end() && it->second.effectsHash == hash && it->second.baseGeneration == image.generation())
        return it->second.buffer;
    PixelBuffer result = baker_(effects, image, palette, celPosition);
    result.setGeneration(nextBakedBufferGeneration());
    ++bakes_;
    entries_[key] = Entry {result, hash, image.generation()};
    return result;
}

} // namespace ferno
