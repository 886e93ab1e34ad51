#pragma once

// The colour-mode sheet's state: the marked mode, the palette picked for
// indexed colour and the dither choice; the rows' descriptions; when OK is
// enabled; and what OK hands on. OK is enabled only when the mode changes:
// the conversion does nothing for the mode the artwork is in already, so a
// palette pick alone must not look like a change that took effect.

#include "commands/ColorModeCommands.h"
#include "model/ColorMode.h"
#include "model/Palette.h"

#include <optional>
#include <string>

namespace ferno {

struct ColorModeSheetState {
    ColorMode currentMode = ColorMode::rgba;
    std::optional<Palette> palette; // the artwork's active palette
    std::optional<Palette> selectedPalette;
    ColorMode pendingMode = ColorMode::rgba;
    DitherOption dither = DitherOption::none;

    // As the sheet appears: the artwork's mode marked, its palette picked.
    static ColorModeSheetState open(ColorMode current, std::optional<Palette> palette);

    void markMode(ColorMode mode) { pendingMode = mode; }
    // A picked palette marks Indexed.
    void pickPalette(Palette picked);
    bool hasChanges() const;
    // The dithering row shows only while the artwork is not indexed yet.
    bool showsDithering() const { return currentMode != ColorMode::indexed; }
    std::string description(ColorMode mode) const;

    struct Choice {
        ColorMode mode;
        std::optional<Palette> palette; // only for indexed
        DitherOption dither;
        friend bool operator==(const Choice&, const Choice&) = default;
    };
    Choice choice() const;
};

} // namespace ferno
