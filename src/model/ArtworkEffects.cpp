// Layer effect lists, the per-cel overrides that replace them, and the list
// that rendering applies to one cel.
//
// A cel's `effects`, when present (even empty), takes the place of its
// layer's list. Adding effects gives every existing cel of the layer an
// override so that a cel which already differs keeps its own list in step.

#include "model/Artwork.h"

#include <algorithm>
#include <map>
#include <optional>

namespace ferno {

namespace {

bool layerInRange(const Artwork& a, int layerIndex)
{
    return layerIndex >= 0 && std::size_t(layerIndex) < a.layers.size();
}

bool frameInRange(const Artwork& a, int frameIndex)
{
    return frameIndex >= 0 && std::size_t(frameIndex) < a.frames.size();
}

// Moves the element at `from` to min(to, count after taking it out).
void moveWithin(std::vector<LayerEffect>& list, std::size_t from, int to)
{
    if (from >= list.size()) return;
    LayerEffect moved = std::move(list[from]);
    list.erase(list.begin() + std::ptrdiff_t(from));
    const std::size_t at = std::min(std::size_t(std::max(to, 0)), list.size());
    list.insert(list.begin() + std::ptrdiff_t(at), std::move(moved));
}

void insertAt(std::vector<LayerEffect>& list, const LayerEffect& effect, int position)
{
    const std::size_t at = std::min(std::size_t(std::max(position, 0)), list.size());
    list.insert(list.begin() + std::ptrdiff_t(at), effect);
}

// Applies the change to the layer's list, then to each cel of the layer: an
// override gets the same change, a cel without one gets the layer's updated
// list (when `seedMissing`) or stays as it is. Cels that share one list
// still share one list afterwards: it is changed once.
template <class Change> void changeEffects(Artwork& a, int layerIndex, bool seedMissing, Change&& change)
{
    if (!layerInRange(a, layerIndex)) return;
    ArtworkLayer& layer = a.layers[std::size_t(layerIndex)];
    change(layer.effects);
    std::optional<LayerEffectList> seeded;
    // Each list met so far (held, so that its address stays its own) and what it became.
    std::map<const std::vector<LayerEffect>*, std::pair<LayerEffectList, LayerEffectList>> changed;
    for (Frame& frame : a.frames) {
        Trace* cel = frame.trace(layer.id);
        if (!cel) continue;
        if (cel->effects) {
            const auto* key = &cel->effects->list();
            if (const auto it = changed.find(key); it != changed.end()) {
                *cel->effects = it->second.second;
                continue;
            }
            LayerEffectList before = *cel->effects;
            change(cel->effects->mutableList());
            changed.emplace(key, std::pair {std::move(before), *cel->effects});
        } else if (seedMissing) {
            if (!seeded) seeded = LayerEffectList(layer.effects);
            cel->effects = *seeded;
        }
    }
}

// Gives each cel of the layer without a list of its own the layer's list, one list shared by all.
void seedCelEffects(Artwork& a, const ArtworkLayer& layer, Frame* only)
{
    std::optional<LayerEffectList> seeded;
    for (Frame& frame : a.frames) {
        if (only && &frame != only) continue;
        Trace* cel = frame.trace(layer.id);
        if (!cel || cel->effects) continue;
        if (!seeded) seeded = LayerEffectList(layer.effects);
        cel->effects = *seeded;
    }
}

} // namespace

std::vector<LayerEffect> Artwork::effectiveEffects(int layerIndex, int frameIndex) const
{
    if (!layerInRange(*this, layerIndex) || !frameInRange(*this, frameIndex)) return {};
    const ArtworkLayer& layer = layers[std::size_t(layerIndex)];
    const Trace* cel = frames[std::size_t(frameIndex)].trace(layer.id);
    if (cel && cel->effects) return cel->effects->list();
    return layer.effects;
}

std::vector<LayerEffect> Artwork::resolvedEffects(int layerIndex, int frameIndex) const
{
    std::vector<LayerEffect> result;
    for (LayerEffect& effect : effectiveEffects(layerIndex, frameIndex)) {
        if (!effect.isVisible) continue;
        if (effect.keyframes) {
            const auto key = effect.keyframes->find(std::int64_t(frameIndex));
            if (key != effect.keyframes->end()) {
                // No interpolation: only a keyframe of exactly this frame counts.
                const LayerEffectKeyframe keyframe = key->second;
                effect.keyframes.reset();
#define FERNO_APPLY_KEYFRAME_FIELD(type, name)                                                                         \
    if (keyframe.name) effect.name = keyframe.name;
                FERNO_KEYFRAME_FIELDS(FERNO_APPLY_KEYFRAME_FIELD)
#undef FERNO_APPLY_KEYFRAME_FIELD
            }
        }
        result.push_back(std::move(effect));
    }
    return result;
}

void Artwork::makeCelEffectsOverride(int layerIndex, int frameIndex)
{
    if (!layerInRange(*this, layerIndex) || !frameInRange(*this, frameIndex)) return;
    seedCelEffects(*this, layers[std::size_t(layerIndex)], &frames[std::size_t(frameIndex)]);
}

void Artwork::makeAllCelEffectsOverrides(int layerIndex)
{
    if (!layerInRange(*this, layerIndex)) return;
    seedCelEffects(*this, layers[std::size_t(layerIndex)], nullptr);
}

void Artwork::addEffect(int layerIndex, const LayerEffect& effect)
{
    changeEffects(*this, layerIndex, true, [&](std::vector<LayerEffect>& list) { list.push_back(effect); });
}

void Artwork::insertEffect(int layerIndex, const LayerEffect& effect, int position)
{
    changeEffects(*this, layerIndex, true, [&](std::vector<LayerEffect>& list) { insertAt(list, effect, position); });
}

void Artwork::appendEffects(int layerIndex, const std::vector<LayerEffect>& effects)
{
    changeEffects(*this, layerIndex, true,
        [&](std::vector<LayerEffect>& list) { list.insert(list.end(), effects.begin(), effects.end()); });
}

void Artwork::moveEffect(int layerIndex, int from, int to)
{
    if (!layerInRange(*this, layerIndex) || from < 0) return;
    if (std::size_t(from) >= layers[std::size_t(layerIndex)].effects.size()) return;
    changeEffects(
        *this, layerIndex, false, [&](std::vector<LayerEffect>& list) { moveWithin(list, std::size_t(from), to); });
}

void Artwork::removeEffect(int layerIndex, const Uuid& effectId)
{
    changeEffects(*this, layerIndex, false, [&](std::vector<LayerEffect>& list) {
        std::erase_if(list, [&](const LayerEffect& e) { return e.id == effectId; });
    });
}

void Artwork::removeAllEffects(int layerIndex)
{
    changeEffects(*this, layerIndex, false, [](std::vector<LayerEffect>& list) { list.clear(); });
}

} // namespace ferno
