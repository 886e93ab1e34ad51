#pragma once

// The state of the compact colour picker: one bound colour kept in step
// with its HSB numbers, its channel numbers and the field texts. Edits of
// one representation reach the other at once and the bound colour on the
// next main-loop turn; the picker's own commits are not read back. The
// model reaches the tool hub and the palettes only through its hooks.

#include "base/Scheduler.h"
#include "kit/ColorSquareModel.h"
#include "kit/ColorWheel.h"
#include "kit/MenuModels.h"
#include "model/ColorMode.h"
#include "model/ColorPickerMode.h"
#include "model/Palette.h"
#include "model/PixelColor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

struct ColorPickerHooks {
    std::function<PixelColor()> selectedColor;
    std::function<void(PixelColor)> setSelectedColor;
    // The palette an indexed commit snaps to (none: unsnapped).
    std::function<std::optional<Palette>()> activePalette;
    // The unsnapped colour of every commit.
    std::function<void(PixelColor)> setContinuousPickerColor;
    // A refused field entry: the view posts the panel warning.
    std::function<void()> warnNumbersOnly;
    // Any state change the view shows (texts, warning, channels).
    std::function<void()> changed;
};

// The seven numeric fields of the value area.
enum class ColorField { red, green, blue, hue, saturation, brightness, alpha };

class ColorPickerModel {
public:
    static constexpr double warningSeconds = 1.5;

    ColorPickerModel(Scheduler& scheduler, ColorPickerHooks hooks, ColorMode colorMode = ColorMode::rgba);
    ColorPickerModel(const ColorPickerModel&) = delete;
    ColorPickerModel& operator=(const ColorPickerModel&) = delete;
    ~ColorPickerModel();

    // ---- State ----------------------------------------------------------
    const ColorChannels& channels() const { return channels_; }
    double alpha() const { return alpha_; }
    ColorMode colorMode() const { return colorMode_; }
    ColorPickerMode pickerMode() const { return pickerMode_; }
    ColorUpdateSource updateSource() const { return updateSource_; }
    bool isInternalCommit() const { return isInternalCommit_; }
    bool numericWarning() const { return numericWarning_; }
    // Replaced whenever the picker area must start afresh.
    std::uint64_t pickerToken() const { return pickerToken_; }
    const std::string& hexText() const { return hexText_; }
    const std::string& text(ColorField field) const;
    static int maximum(ColorField field);
    bool snapToPaletteState = false;

    // ---- Synchronisation ----------------------------------------------------
    // On first showing: everything from the bound colour.
    void appear();
    void syncFromSelectedColor();
    void syncTextFields();
    // What a picker surface writes: the HSB side reacts first, then the RGB
    // side, each only when one of its numbers changed.
    void setChannels(const ColorChannels& next);
    void setAlpha(double alpha);
    // An outside change of the bound colour (not the picker's own commit).
    void selectedColorChanged(PixelColor old, PixelColor now);
    void setColorMode(ColorMode mode);
    // A fresh picker area and a full resynchronisation (colour mode or
    // active palette changed).
    void resetPicker();
    // A picker-type choice: a fresh area without resynchronising.
    void renewPickerToken() { ++pickerToken_; }
    void setPickerMode(ColorPickerMode mode);
    void commitColor();

    // ---- Fields ---------------------------------------------------------------
    // An edit of a channel field's whole text under the entry rule: digits
    // only (anything else is refused with the warning), the first three,
    // capped at the field's maximum.
    void editText(ColorField field, std::string_view newText);
    // Return in a field.
    void submit(ColorField field);
    void commitRGBText();
    void commitHSBText();
    void commitAlphaText();
    // A scrub of a field's letter: the text at once, its submit next turn.
    void scrub(ColorField field, int value);
    // The integer a field's text reads as (0 when it is none).
    static long long integerValue(std::string_view text);

    // The grey level 0...255 of a grayscale document (brightness x 255,
    // rounded), typed or scrubbed.
    int grayLevel() const;
    void setGrayLevel(int level);
    void applyGrayLevelText(std::string_view text);

    static std::string sanitizeHexText(std::string_view text);
    void editHexText(std::string_view text) { hexText_ = sanitizeHexText(text); }
    std::string displayedHexText(bool showHash) const;
    // Six or eight digits set the colour (six make it opaque); anything
    // else changes nothing.
    void applyHexText(std::string_view text);
    void revertHexText();

    void clearNumericWarning();

    // Runs the task once every change made so far has reached the bound
    // colour (at once when nothing waits): a drag's end comes after its
    // last colour, which lands a turn after the pointer moved.
    void whenCommitted(std::function<void()> task);
    // Runs the tasks still waiting for that now (their view is going).
    void runWaitingNow();

private:
    void hsbChanged();
    void rgbChanged();
    void updateRGBFromHSB();
    void updateHSBFromRGB();
    void finishEdit();
    void later(std::function<void()> task, double seconds = 0);
    void notify();

    Scheduler& scheduler_;
    ColorPickerHooks hooks_;
    ColorMode colorMode_;
    ColorChannels channels_ {0, 1, 1, 255, 0, 0};
    double alpha_ = 255;
    bool suppressSync_ = false;
    ColorUpdateSource updateSource_ = ColorUpdateSource::none;
    bool isInternalCommit_ = false;
    ColorPickerMode pickerMode_ = ColorPickerMode::hue;
    std::uint64_t pickerToken_ = 1;
    std::string hexText_;
    std::string texts_[7];
    bool numericWarning_ = false;
    // Tasks posted for the next turn that have not run, and what waits
    // for them to be done.
    int posted_ = 0;
    std::vector<std::function<void()>> waiting_;
    // Tasks posted for later hold this weakly, so none runs on a dead model.
    std::shared_ptr<ColorPickerModel*> self_;
};

// Six upper-case hex digits of r, g, b.
std::string hexDigits(PixelColor color);

// The bar beside the picker's square and the gap between them, in points.
inline constexpr double pickerBarWidth = 14;
inline constexpr double pickerBarGap = 4;
// The picker's square side S = clamp(sidebar - 20 - bar - gap, 120, 400)
// (clamp(sidebar - 38, 120, 400) with the usual bar) and its width
// W = S + bar + gap.
double pickerSquareSide(double sidebarWidth, double barWidth = pickerBarWidth, double gap = pickerBarGap);
double pickerWidth(double sidebarWidth, double barWidth = pickerBarWidth, double gap = pickerBarGap);

// The hex fields of the foreground/background pair: the hex digits typed,
// the first six, upper case; Return takes six digits as an opaque colour
// and otherwise keeps the current one.
std::string swatchHexFilter(std::string_view text);
PixelColor swatchHexCommit(std::string_view text, PixelColor current);

// The Color panel's minimum height from the sidebar width: max(d, 120) +
// 166 with d = sidebar - 38, and 566 once d passes 400.
double colorPanelMinimumHeight(double sidebarWidth);

// Which pickers the area shows.
enum class PickerArrangement { indexed, grayscale, square, wheel };
struct PickerAreaChoice {
    PickerArrangement arrangement = PickerArrangement::square;
    std::optional<ColorWheelKind> wheel;
    ColorHarmony harmony = ColorHarmony::none;
};
PickerAreaChoice pickerAreaChoice(
    ColorMode mode, bool hasActivePalette, std::string_view areaStyle, std::string_view harmony);

// The picker-type menu: "Picker Type" with the square and the four wheels,
// and the harmony rows for the two hue wheels; nothing outside RGBA.
std::vector<StyledMenuRow> pickerTypeMenuRows(ColorMode mode, std::string_view areaStyle, std::string_view harmony,
    std::function<void(std::string)> chooseStyle, std::function<void(std::string)> chooseHarmony);

} // namespace ferno
