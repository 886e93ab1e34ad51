#pragma once

// The canvas's checkerboard and outside colours, taken from the preferences
// and the theme in force.

#include "base/NotificationCenter.h"
#include "base/Uuid.h"
#include "canvas/CanvasDisplayOptions.h"
#include "settings/AppTheme.h"

#include <functional>
#include <optional>

namespace ferno {

class AppSettings;
class CanvasViewModel;

// Makes a display colour of a theme colour. Adaptive colours need the
// desktop's palette, which only the UI knows; it installs its own resolver.
using ThemeColorResolver = std::function<DisplayColor(const ThemeColor&)>;

// A fixed theme colour as it is; an adaptive one as mid grey, which the
// themes the program forces or follows never hand out.
DisplayColor fixedDisplayColor(const ThemeColor& color);

// Stores the checkerboard colours (the theme's when useThemeCheckerboard is
// on, else the preferences' hex colours made opaque, with grey 0.9 and 0.7
// for strings that do not parse) and the theme's window background as the
// outside colour, then posts the "settings" change notice for the document.
void applyCanvasColors(const AppSettings& settings, const AppTheme& theme, const ThemeColorResolver& resolve,
    CanvasViewModel& canvas, NotificationCenter& center, std::optional<Uuid> documentStateID);

} // namespace ferno
