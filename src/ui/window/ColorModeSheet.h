#pragma once

// The least body of the colour-mode sheet: the target mode and, for indexed
// colour, the ordered dithering. Convert hands both on and closes the card.

#include "commands/ColorModeCommands.h"
#include "ui/window/CardHost.h"

#include <functional>

namespace ferno {

using ColorModeApply = std::function<void(ColorMode mode, DitherOption dither)>;

// The builder for DialogCard::colorMode; `current` tells the mode the
// document is in when the sheet opens (it starts on another one).
CardBuilder colorModeSheetBuilder(std::function<ColorMode()> current, ColorModeApply apply);

} // namespace ferno
