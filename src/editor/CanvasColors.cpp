/*
 * Turns the preference and theme colours into display colours, hands them to the canvas and then
 * announces the change.
 */
#include "editor/CanvasColors.h"

#include "canvas/CanvasViewModel.h"
#include "documents/DocumentNotifications.h"
#include "kit/Checkerboard.h"
#include "settings/AppSettings.h"

namespace ferno {

DisplayColor fixedDisplayColor(const ThemeColor& color)
{
    if (color.system) return DisplayColor::white(0.5, color.opacity);
    return {color.red, color.green, color.blue, color.opacity};
}

void applyCanvasColors(const AppSettings& settings, const AppTheme& theme, const ThemeColorResolver& resolve,
    CanvasViewModel& canvas, NotificationCenter& center, std::optional<Uuid> documentStateID)
{
    // An empty resolver falls back to the fixed conversion, because calling an empty std::function
    // throws.
    const auto display = [&](const ThemeColor& color) { return resolve ? resolve(color) : fixedDisplayColor(color); };
    const CheckerboardColors checker = checkerboardColors(settings, theme);
    canvas.setCheckerboardLightColor(display(checker.light));
    canvas.setCheckerboardDarkColor(display(checker.dark));
    canvas.setOutsideBackgroundColor(display(theme.windowBackground));
    // Posted after the three setters, so a listener that reacts at once finds the new colours in
    // place.
    postDocumentMutated(center, aspect::settings, documentStateID);
}

} // namespace ferno
