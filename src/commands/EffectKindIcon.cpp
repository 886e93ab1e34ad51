/*
 * Maps an effect kind to a fixed icon name; the views point at string literals, so they stay valid
 * for the whole run.
 */
#include "commands/EffectKindIcon.h"

namespace ferno {

std::string_view effectKindIcon(LayerEffectType type)
{
    // There is no default, so a compiler that checks switches can point out a kind without a case.
    switch (type) {
    case LayerEffectType::outline:
        return "square.dashed";
    case LayerEffectType::fill:
        return "drop.fill";
    case LayerEffectType::gradient:
        return "gradient.tool";
    case LayerEffectType::dropShadow:
        return "shadow";
    case LayerEffectType::hueSaturation:
        return "hue.saturation";
    case LayerEffectType::lightnessContrast:
        return "sun.max";
    case LayerEffectType::colorCurves:
        return "curves";
    case LayerEffectType::blur:
        return "blur";
    case LayerEffectType::indexShift:
        return "index.shift";
    case LayerEffectType::mirror:
        return "arrow.left.and.right.righttriangle.left.righttriangle.right";
    // Shares its icon with lightnessContrast, so a name cannot be mapped back to one kind.
    case LayerEffectType::dynamicLight:
        return "sun.max";
    }
    return "";
}

} // namespace ferno
