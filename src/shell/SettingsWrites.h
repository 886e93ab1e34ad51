#pragma once

#include "model/PixelColor.h"
#include "settings/AppSettings.h"

#include <string>

namespace ferno {

class NotificationCenter;

// The write paths the settings pages share. Every write goes through the
// property's setter: it always reaches the store, and observers hear of it
// only when the value changed.

// A dropdown's choice of an enumeration value, written as it is: choosing
// the option already selected rewrites the same raw value and tells nobody.
template <class E> void applySettingChoice(AppSettings& settings, void (AppSettings::*setter)(E), E choice)
{
    (settings.*setter)(choice);
}

// A theme card's choice: the preset, then the forcing switch on, then
// "appThemeDidChange", posted also when nothing changed.
void chooseTheme(AppSettings& settings, NotificationCenter& center, AppThemePreset preset);

// Eight upper-case hex digits, red, green, blue, alpha (locale-free).
std::string colorText(PixelColor color);

// The colour copies of the canvas page, loaded from the settings. Text that
// is no colour gives the fallback named; nothing is written.
// Border: the preset's colour, or for Custom the stored colour (grey 128).
PixelColor loadBorderColor(const AppSettings& settings);
// Checkerboards: the stored colour made opaque (grey 229 / 178).
PixelColor loadCheckerboardLight(const AppSettings& settings);
PixelColor loadCheckerboardDark(const AppSettings& settings);
// Selection overlay: the stored colour, alpha kept ((255, 32, 32)).
PixelColor loadSelectionOverlayColor(const AppSettings& settings);

// And written back: overlay and border keep their alpha, the checkerboards
// are stored opaque.
void storeBorderCustomColor(AppSettings& settings, PixelColor color);
void storeSelectionOverlayColor(AppSettings& settings, PixelColor color);
void storeCheckerboardLight(AppSettings& settings, PixelColor color);
void storeCheckerboardDark(AppSettings& settings, PixelColor color);

// The checkerboard row's "Reset": the two default colours.
inline constexpr PixelColor defaultCheckerboardLight {230, 230, 230, 255};
inline constexpr PixelColor defaultCheckerboardDark {179, 179, 179, 255};
void resetCheckerboardColors(AppSettings& settings);

} // namespace ferno
