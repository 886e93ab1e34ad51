/*
 * Carries the theme choice and the canvas colours between the settings pages and AppSettings. The
 * load functions turn a preset or stored hex text into a PixelColor and fall back to a fixed
 * colour when the text does not parse. The store functions go the other way, as hex text for
 * border and overlay and as channel fractions for the checkerboards.
 */
#include "shell/SettingsWrites.h"

#include "base/NotificationCenter.h"
#include "documents/CommandNames.h"
#include "kit/ColorPickerModel.h"

namespace ferno {

namespace {

constexpr PixelColor overlayFallback {255, 32, 32, 255};
constexpr PixelColor borderFallback {128, 128, 128, 255};

// A stored checkerboard colour, opaque; `fallbackWhite` is the white level
// of the grey used when the text is no colour.
PixelColor opaqueChecker(const std::string& text, double fallbackWhite)
{
    if (const auto parsed = PixelColor::fromHex(text)) return {parsed->r, parsed->g, parsed->b, 255};
    // The cast cuts the fraction off: 0.9 * 255 is 229.5 and gives 229, 0.7 * 255 gives 178.
    const auto grey = static_cast<std::uint8_t>(fallbackWhite * 255.0);
    return {grey, grey, grey, 255};
}

} // namespace

void chooseTheme(AppSettings& settings, NotificationCenter& center, AppThemePreset preset)
{
    // The preset goes first, so an observer of the forcing switch already finds the new preset.
    // The notification comes last, when both values are in place.
    settings.setAppThemePreset(preset);
    settings.setForceTheme(true);
    center.post(std::string(command::appThemeDidChange));
}

std::string colorText(PixelColor color)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    // hexDigits supplies the colour channels; the alpha byte is added here as its high and low
    // half, so 128 becomes "80".
    std::string text = hexDigits(color);
    text += digits[color.a >> 4];
    text += digits[color.a & 15];
    return text;
}

PixelColor loadBorderColor(const AppSettings& settings)
{
    switch (settings.canvasBorderPreset()) {
    case CanvasBorderPreset::black: return {0, 0, 0, 255};
    case CanvasBorderPreset::gray: return {128, 128, 128, 255};
    case CanvasBorderPreset::white: return {255, 255, 255, 255};
    case CanvasBorderPreset::custom: break;
    }
    return PixelColor::fromHex(settings.canvasBorderCustomColorHex()).value_or(borderFallback);
}

PixelColor loadCheckerboardLight(const AppSettings& settings)
{
    return opaqueChecker(settings.checkerboardLightColorHex(), 0.9);
}

PixelColor loadCheckerboardDark(const AppSettings& settings)
{
    return opaqueChecker(settings.checkerboardDarkColorHex(), 0.7);
}

PixelColor loadSelectionOverlayColor(const AppSettings& settings)
{
    return PixelColor::fromHex(settings.selectionOverlayColorHex()).value_or(overlayFallback);
}

void storeBorderCustomColor(AppSettings& settings, PixelColor color)
{
    settings.setCanvasBorderCustomColorHex(colorText(color));
}

void storeSelectionOverlayColor(AppSettings& settings, PixelColor color)
{
    settings.setSelectionOverlayColorHex(colorText(color));
}

void storeCheckerboardLight(AppSettings& settings, PixelColor color)
{
    // Channels are passed as fractions of 255: 51 goes as 0.2.
    settings.setCheckerboardLightColor(color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0);
}

void storeCheckerboardDark(AppSettings& settings, PixelColor color)
{
    settings.setCheckerboardDarkColor(color.r / 255.0, color.g / 255.0, color.b / 255.0, color.a / 255.0);
}

void resetCheckerboardColors(AppSettings& settings)
{
    // E6 is 230 and B3 is 179, the greys of defaultCheckerboardLight and defaultCheckerboardDark.
    // These texts and those constants must change together.
    settings.setCheckerboardLightColorHex("E6E6E6FF");
    settings.setCheckerboardDarkColorHex("B3B3B3FF");
}

} // namespace ferno
