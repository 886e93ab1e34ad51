// The effect steps: layer effects added, edited, deleted and rasterized,
// the Layers panel's effect row, and the Effects menu's cards.

#include "sequence/DriverPlayer.h"

namespace ferno::editsequence::detail {

void tweakEffect(LayerEffect& effect, std::uint8_t v)
{
    switch (effect.type) {
    case LayerEffectType::outline:
        effect.outlineThickness = 1 + v % 3;
        break;
    case LayerEffectType::dropShadow:
        effect.shadowOffsetX = v % 5 - 2;
        break;
    case LayerEffectType::fill:
        effect.fillColor = PixelColor {std::uint8_t(v * 37), std::uint8_t(v * 11), 90, 255};
        break;
    case LayerEffectType::hueSaturation:
        effect.hueShift = (v % 7) * 30.0 - 90;
        break;
    case LayerEffectType::blur:
        effect.blurRadius = 1 + v % 3;
        break;
    case LayerEffectType::mirror:
        effect.mirrorOpacity = 0.25 + (v % 4) / 4.0;
        break;
    default:
        effect.isVisible = (v & 1) != 0;
        break;
    }
}

// Whether an effect draws from pixels past the canvas: a canvas made
// smaller cuts them, as Canvas Size and Crop do, and what the effect
// drew from them inside the canvas goes with them. A blur averages
// transparent pixels too (and extends the picture's edge past them), a
// mirror reflects about the picture's extent: for those every pixel past
// the canvas counts, for the others its opaque ones.
bool Player::effectDrawsFromPixelsPastTheCanvas() const
{
    const Artwork& a = art();
    const auto readsEveryPixel = [](const std::vector<LayerEffect>& effects) {
        return std::any_of(effects.begin(), effects.end(), [](const LayerEffect& e) {
            return e.type == LayerEffectType::blur || e.type == LayerEffectType::mirror
                || (e.type == LayerEffectType::dropShadow && e.shadowBlur.value_or(0) != 0);
        });
    };
    for (const ArtworkLayer& layer : a.layers)
        for (const Frame& frame : a.frames) {
            const Trace* cel = frame.trace(layer.id);
            if (!cel || (layer.effects.empty() && (!cel->effects || cel->effects->empty()))) continue;
            const bool everyPixel = readsEveryPixel(cel->effects ? cel->effects->list() : layer.effects);
            // A tilemap's effects draw from its grid's picture, whole
            // tiles that may reach past the canvas.
            const std::optional<PixelBuffer> tiles = tilemapPicture(a, layer, *cel);
            const PixelBuffer& drawn = tiles ? *tiles : cel->image;
            const auto pixels = drawn.pixels();
            const int w = drawn.width(), h = drawn.height();
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int cx = cel->position.x + x, cy = cel->position.y + y;
                    if (cx >= 0 && cy >= 0 && cx < a.width && cy < a.height) continue;
                    if (everyPixel || pixels[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4 + 3] != 0)
                        return true;
                }
        }
    return false;
}

// The layer effects: added, edited, deleted and rasterized, the Layers
// panel's effect row, and the Effects menu's cards.
void Player::performEffectStep(const Step& s, const Reading& r)
{
    Editor& e = editor_;
    EditorSession& session = *e.session;
    const auto& p = s.p;
    const int layer = r.layer(p[0]);
    switch (s.kind) {
    case Kind::effectEdited:
        return e.editEffect(r.layer(p[0]), p[1] % 3, p[2] % 4, p[3]);
    case Kind::addEffect:
        addLayerEffect(session, effectTypes[p[1] % effectTypes.size()], r.layer(p[0]));
        return;
    case Kind::deleteEffect:
        ferno::deleteEffect(session, r.layer(p[0]), p[1] % 3);
        return;
    case Kind::rasterizeEffects:
        ferno::rasterizeEffects(session, r.layer(p[0]));
        return;
    case Kind::effectRow:
        switch (p[1] % 5) {
        case 0:
            e.layers->copyEffects(layer);
            return;
        case 1:
            e.layers->pasteEffects(layer);
            return;
        case 2:
            e.layers->toggleEffectVisibility(layer, p[2] % 3);
            return;
        case 3:
            e.layers->toggleAllEffectsVisibility(layer);
            return;
        default:
            e.layers->deleteAllEffects(layer);
            return;
        }
    case Kind::normalMap:
        session.run(command::applyNormalMap);
        return;
    case Kind::menuEffectCard: {
        // The menu item opens the card; a value set, then Apply (as
        // an effect or baked as raster) or Cancel.
        session.run(menuEffectCards[p[0] % 8]);
        DialogState& d = session.dialogs();
        if (!d.showMenuEffectDialog()) return;
        LayerEffect effect = d.menuEffectDraft();
        tweakEffect(effect, p[2]);
        d.menuEffectDraft.set(effect);
        d.menuEffectApplyAsRaster.set((p[1] & 1) != 0);
        if (p[1] & 2) {
            d.showMenuEffectDialog.set(false);
            return;
        }
        applyMenuEffect(session);
        return;
    }
    default:
        return;
    }
}

} // namespace ferno::editsequence::detail
