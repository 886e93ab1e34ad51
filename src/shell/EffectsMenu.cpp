/*
 * Builds one menu as a list of items and separators that ends in a submenu. No image is changed
 * here: an effect item ties an id and a title to a command name handed to documentCommand, and
 * entries made with comingSoon have no command name at all.
 */
#include "shell/MenuItems.h"

namespace ferno::menus {

std::vector<MenuItem> effectsMenu(const MenuEnvironment& env)
{
    // The name is plain text, so a typing error compiles and shows up only when the item is used.
    // Capturing by reference is enough, because the lambda is called while the list is built and
    // is not kept in it.
    auto effect = [&](const char* id, const char* title, const char* name) {
        return documentCommand(env, id, title, name);
    };
    return {
        effect("effects.colorCurves", "Color Curves", "applyColorCurves"),
        effect("effects.hueSaturation", "Hue / Saturation", "applyHueSaturation"),
        effect("effects.lightnessContrast", "Lightness / Contrast", "applyLightnessContrast"),
        separator(),
        effect("effects.blur", "Blur", "applyBlur"),
        effect("effects.outline", "Outline...", "applyOutline"),
        effect("effects.fill", "Fill...", "applyFill"),
        effect("effects.dropShadow", "Drop Shadow...", "applyDropShadow"),
        effect("effects.indexShift", "Index Shift", "applyIndexShift"),
        effect("effects.quantize", "Quantize", "applyQuantize"),
        pixelFilter(effect("effects.normalMap", "Normal Map", "applyNormalMap"), env),
        effect("effects.dynamicLight", "Dynamic Light...", "applyDynamicLight"),
        comingSoon("effects.selectiveAntiAliasing", "Selective Anti-Aliasing"),
        comingSoon("effects.pixelDoctor", "Pixel Doctor"),
        effect("effects.generatePalette", "Generate Palette from Canvas\u2026", "generatePaletteFromCanvas"),
        separator(),
        submenu("effects.shaders", "Shaders",
            {comingSoon("effects.shaders.crt", "CRT Scanlines"), comingSoon("effects.shaders.gameBoy", "Game Boy LCD"),
                comingSoon("effects.shaders.bloom", "Bloom / Glow")}),
    };
}

} // namespace ferno::menus
