#pragma once

// The colour-mode sheet: RGBA, Indexed (with the palette browser and, for an
// artwork not indexed yet, ordered dithering) and Grayscale as radio rows.
// OK hands the choice on and closes the card; it is enabled only while the
// marked mode differs from the artwork's. Only Ctrl+Escape cancels.

#include "commands/ColorModeCommands.h"
#include "model/Palette.h"
#include "ui/window/CardHost.h"

#include <functional>
#include <optional>

namespace ferno {

class DefaultsStore;
class PaletteManager;
class Scheduler;

using ColorModeApply = std::function<void(ColorMode mode, std::optional<Palette> palette, DitherOption dither)>;

struct ColorModeSheetSources {
    std::function<ColorMode()> currentMode;
    // The artwork's active palette, if any.
    std::function<std::optional<Palette>()> artworkPalette;
    // The window's palette library; none: no palette browser and no
    // dithering row.
    std::function<PaletteManager*()> library;
    Scheduler* scheduler = nullptr;
    // Where the palette browser keeps its tab.
    DefaultsStore* defaults = nullptr;
};

// The builder for DialogCard::colorMode.
CardBuilder colorModeSheetBuilder(ColorModeSheetSources sources, ColorModeApply apply);

} // namespace ferno
