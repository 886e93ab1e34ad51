/*
 * Turns a panel presentation into two callbacks that read and write one effect of a live document.
 * Both find the effect by its id on each call, among those that apply to the layer in the active
 * frame, so no index or pointer into the document is kept between calls. A write changes a copy of
 * the document and hands it back whole.
 */
#include "editor/EffectEditorHost.h"

#include "documents/DocumentState.h"
#include "formats/FernoFileDocument.h"
#include "model/Artwork.h"

#include <numeric>

namespace ferno {

namespace {

constexpr int ditherPatternCount = 16;

// Searches the same list in the same order as presentedEffect, so a write lands on the effect the
// editor reads. With effects A, B, C and B presented it gives 1.
std::optional<int> presentedIndex(const Artwork& artwork, const EffectPanelManager::Presentation& presentation)
{
    const std::vector<LayerEffect> effects
        = artwork.effectiveEffects(presentation.layerIndex, artwork.activeFrameIndex);
    for (std::size_t i = 0; i < effects.size(); ++i)
        if (effects[i].id == presentation.effectID) return int(i);
    return std::nullopt;
}

} // namespace

LayerEffect presentedEffect(const Artwork& artwork, const EffectPanelManager::Presentation& presentation)
{
    std::vector<LayerEffect> effects = artwork.effectiveEffects(presentation.layerIndex, artwork.activeFrameIndex);
    // The list is a local copy, so moving the match out takes nothing from the artwork.
    for (LayerEffect& effect : effects)
        if (effect.id == presentation.effectID) return std::move(effect);
    return presentation.snapshot;
}

std::optional<EffectEditorBinding> effectEditor(
    const std::shared_ptr<DocumentState>& state, const EffectPanelManager::Presentation& presentation)
{
    if (!state) return std::nullopt;
    const Artwork& artwork = state->shownArtwork();
    if (presentation.documentID != artwork.id) return std::nullopt;

    EffectEditorBinding binding;
    std::weak_ptr<DocumentState> weak = state;
    binding.read = [weak, presentation] {
        const std::shared_ptr<DocumentState> shown = weak.lock();
        return shown ? presentedEffect(shown->shownArtwork(), presentation) : presentation.snapshot;
    };
    binding.write = [weak, presentation](const LayerEffect& effect) {
        const std::shared_ptr<DocumentState> shown = weak.lock();
        if (!shown) return;
        // Looked up for every write, since removing an effect ahead of this one shifts it, say
        // from 2 to 1.
        const std::optional<int> index = presentedIndex(shown->shownArtwork(), presentation);
        if (!index) return; // deleted: the snapshot is shown, nothing is written
        const Artwork& current = shown->shownArtwork();
        // Without a cel in the active frame there is nothing to hold the
        // edit; writing the document back would only mark it dirty.
        if (!current.frames[std::size_t(current.activeFrameIndex)].trace(
                current.layers[std::size_t(presentation.layerIndex)].id))
            return;
        // Through the document binding the views edit with (a pending live
        // edit is kept, not lost).
        FernoFileDocument document = shown->artwork();
        updateCelEffect(document.artwork, presentation.layerIndex, *index, effect);
        shown->clearSilentArtwork(std::move(document));
    };
    // Unlike the effect, the colour mode and canvas size are taken once, so later changes to them
    // do not reach this binding.
    binding.documentColorMode = artwork.colorMode;
    binding.canvasWidth = artwork.width;
    binding.canvasHeight = artwork.height;
    binding.effectDitherIndices.resize(ditherPatternCount);
    std::iota(binding.effectDitherIndices.begin(), binding.effectDitherIndices.end(), 0);
    return binding;
}

} // namespace ferno
