/*
 * Flattens chosen layers into one picture per frame and tells whether flattening would change how
 * a layer blends. The constructor edits a private copy of the artwork; frame() builds a stack from
 * that copy, drops what was not chosen and composites the rest, and painted() reads the alpha of
 * that result. pictureBelow takes the same path over the unedited artwork, and
 * layerBlendingPastMerge compares these pictures pixel by pixel.
 */
#include "render/MergedPicture.h"

#include "render/Compositor.h"
#include "render/LayerStack.h"
#include "render/TextRasterCache.h"

#include <algorithm>
#include <map>

namespace ferno {

MergedPicture::MergedPicture(const Artwork& artwork, const std::vector<Uuid>& drawn)
    : shown_(artwork)
    , drawn_(drawn.begin(), drawn.end())
{
    // Drawn whether hidden or not: the caller chose them. Out of their
    // groups, so no hidden group hides them; a group's opacity, mode and
    // effects never reach its members anyway.
    for (ArtworkLayer& layer : shown_.layers)
        if (drawn_.contains(layer.id)) {
            layer.isVisible = true;
            layer.parentGroupId.reset();
        }
}

bool MergedPicture::hasContent(int frameIndex) const
{
    // An index outside the frames counts as empty even when text layers are chosen, though a stack
    // built for it still holds them.
    if (frameIndex < 0 || std::size_t(frameIndex) >= shown_.frames.size()) return false;
    const Frame& frame = shown_.frames[std::size_t(frameIndex)];
    return std::any_of(shown_.layers.begin(), shown_.layers.end(), [&](const ArtworkLayer& layer) {
        if (!drawn_.contains(layer.id) || layer.isMask) return false;
        return layer.isText ? drawnText(layer) != nullptr : frame.trace(layer.id) != nullptr;
    });
}

std::vector<std::uint8_t> MergedPicture::frame(int frameIndex)
{
    // The bakes stay in the member cache between calls, so asking for a frame again can reuse
    // them; this is why the method is not const.
    LayerStack stack = buildLayerStack(shown_, frameIndex, &bakes_);
    // The other layers are left out; masks stay, never drawn themselves.
    std::erase_if(stack.entries, [&](const LayerStackEntry& e) { return !e.isMask && !drawn_.contains(e.id); });
    return compositeStack(stack);
}

std::vector<bool> MergedPicture::painted(int frameIndex)
{
    const std::vector<std::uint8_t> bytes = frame(frameIndex);
    std::vector<bool> out(bytes.size() / 4);
    // Alpha is the fourth byte of a pixel: pixel 2 reads byte 11.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = bytes[i * 4 + 3] != 0;
    return out;
}

std::vector<std::uint8_t> pictureBelow(const Artwork& artwork, int layerIndex, int frameIndex)
{
    LayerStack stack = buildLayerStack(artwork, frameIndex);
    std::erase_if(stack.entries, [&](const LayerStackEntry& e) {
        // Masks stay whatever their index, since a layer below may name one that sits higher.
        if (e.isMask) return false;
        const std::optional<std::size_t> i = artwork.layerIndex(e.id);
        return !i || int(*i) >= layerIndex;
    });
    return compositeStack(stack);
}

std::optional<int> layerBlendingPastMerge(const Artwork& art, const std::vector<int>& layers)
{
    if (layers.empty()) return std::nullopt;
    std::vector<Uuid> beneath;
    // Kept per frame: the picture below the lowest layer is the same for each layer tested, and
    // pictureBelow bakes effects afresh on every call.
    std::map<int, std::vector<std::uint8_t>> belowLowest;
    for (const int i : layers) {
        if (i < 0 || std::size_t(i) >= art.layers.size()) continue;
        const ArtworkLayer& layer = art.layers[std::size_t(i)];
        if (layer.isMask) continue;
        if (!layer.isGroup && layer.blendMode != BlendMode::normal && layer.opacity > 0.0) {
            MergedPicture own(art, {layer.id});
            MergedPicture under(art, beneath);
            for (int f = 0; f < int(art.frames.size()); ++f) {
                if (!own.hasContent(f)) continue;
                const std::vector<bool> painted = own.painted(f);
                const std::vector<std::uint8_t> stack = beneath.empty() ? std::vector<std::uint8_t> {} : under.frame(f);
                auto below = belowLowest.find(f);
                if (below == belowLowest.end())
                    below = belowLowest.emplace(f, pictureBelow(art, layers.front(), f)).first;
                for (std::size_t p = 0; p < painted.size() && p * 4 + 3 < below->second.size(); ++p) {
                    // Only full alpha covers: at 254 beneath, a painted pixel with anything below
                    // the lowest layer still makes this layer the answer.
                    const bool covered = p * 4 + 3 < stack.size() && stack[p * 4 + 3] == 255;
                    if (painted[p] && !covered && below->second[p * 4 + 3] != 0) return i;
                }
            }
        }
        // Added after its own test, so a layer never counts as its own cover. Normal layers join
        // too, as they can hide what lies below from later ones.
        beneath.push_back(layer.id);
    }
    return std::nullopt;
}

} // namespace ferno
