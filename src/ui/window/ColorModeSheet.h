#pragma once

// The colour-mode sheet: RGBA, Indexed (with a palette chooser and, for an
// artwork not indexed yet, ordered dithering) and Grayscale as radio rows.
// OK hands the choice on and closes the card; it is enabled only while the
// marked mode differs from the artwork's. Only Ctrl+Escape cancels.

#include "commands/ColorModeCommands.h"
#include "model/Palette.h"
#include "ui/window/CardHost.h"

#include <functional>
#include <optional>

class QWidget;

namespace ferno {

class PaletteManager;
class Scheduler;

using ColorModeApply = std::function<void(ColorMode mode, std::optional<Palette> palette, DitherOption dither)>;

// The chooser the Indexed row shows: given the library and the pick action
// it returns its widget. Without one the sheet lists the library's palettes
// by name (the library's own browser plugs in here).
using PaletteChooserFactory = std::function<QWidget*(PaletteManager& library, std::function<void(Palette)> pick)>;

struct ColorModeSheetSources {
    std::function<ColorMode()> currentMode;
    // The artwork's active palette, if any.
    std::function<std::optional<Palette>()> artworkPalette;
    // The window's palette library; none: no chooser and no dithering row.
    std::function<PaletteManager*()> library;
    Scheduler* scheduler = nullptr;
    PaletteChooserFactory chooser;
};

// The builder for DialogCard::colorMode.
CardBuilder colorModeSheetBuilder(ColorModeSheetSources sources, ColorModeApply apply);

} // namespace ferno
