#pragma once

// The state of the new-canvas sheet and every rule that keeps it consistent:
// presets, the size fields with their live typing, expressions, scrubbing
// and aspect lock, the colour mode with its palette, the background, and
// Create, which builds the new artwork from it.

#include "base/Json.h"
#include "base/Signal.h"
#include "base/Uuid.h"
#include "documents/newcanvas/CanvasPreset.h"
#include "model/Artwork.h"
#include "model/ColorMode.h"
#include "model/Palette.h"
#include "model/PixelColor.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ferno {

enum class BackgroundContent { transparent, white, black, custom };

inline constexpr EnumEntry<BackgroundContent> backgroundContentTable[] = {
    {BackgroundContent::transparent, "Transparent"},
    {BackgroundContent::white, "White"},
    {BackgroundContent::black, "Black"},
    {BackgroundContent::custom, "Custom"},
};
inline constexpr std::array<BackgroundContent, 4> allBackgroundContents
    = {BackgroundContent::transparent, BackgroundContent::white, BackgroundContent::black, BackgroundContent::custom};

inline std::string_view rawValue(BackgroundContent content)
{
    return enumText(content, backgroundContentTable);
}
inline std::optional<BackgroundContent> backgroundContentFromRawValue(std::string_view text)
{
    return enumFromText(text, backgroundContentTable);
}

// The side lengths a new artwork may have.
inline constexpr int minCanvasSide = 1;
inline constexpr int maxCanvasSide = 4096;

struct NewCanvasState {
    std::string artworkName;
    int width = 64;
    int height = 64;
    bool constrainProportions = false;
    double lastAspectRatio = 1.0;
    ColorMode colorMode = ColorMode::rgba;
    BackgroundContent backgroundContent = BackgroundContent::transparent;
    PixelColor customBackgroundColor {255, 255, 255, 255};
    std::optional<Uuid> selectedPreset;
    PresetCategory selectedCategory = PresetCategory::standard;
    // Width and height of the image on the clipboard when the sheet opened.
    std::optional<std::pair<double, double>> clipboardImageSize;
    std::optional<Palette> selectedPalette;
    int scrubStartValue = 0;
    bool appliedInitialDimensions = false;
};

// Whether the id names a preset of the Filled Tiles category.
bool presetFillsTiles(const std::optional<Uuid>& presetID);

// The four bytes the background choice stands for.
PixelColor backgroundBytes(BackgroundContent content, PixelColor custom);

struct NewArtwork {
    Artwork artwork;
    std::optional<std::string> name;
};

// Create: the artwork the state describes (each side clamped to 1...4096 on
// its own, the background converted to the colour mode, "Layer 1" or a
// locked "Background", the checked "Tiles" layer of the Filled Tiles
// presets) and the name as typed, none when empty. None while indexed
// colour has no palette.
std::optional<NewArtwork> createArtwork(const NewCanvasState& state);

// Buffers built straight as tiles (no pixel-by-pixel writes): tiles of the
// same content share their bytes, and the flat array follows on first read.
// Every pixel the colour:
PixelBuffer solidBuffer(int width, int height, PixelColor color);
// `check` where (x div cell + y div cell) is odd, clear elsewhere:
PixelBuffer tileCheckBuffer(int width, int height, int cell, PixelColor check);

// "4096 pixels"; "Square" or "16:9 ratio".
std::string pixelCountText(int width, int height);
std::string aspectRatioText(int width, int height);

enum class Dimension { width, height };

// A size field's text rules: a plain integer applies while it is typed, an
// expression at the commit.
// The whole text as a plain decimal integer with an optional sign, within
// 64 bits; none for anything else.
std::optional<std::int64_t> parsePlainInteger(std::string_view text);
// A committed expression's result rounded half away from zero and clamped
// to 1...4096; none when it is not finite (1/0, 0/0, 2^2000).
std::optional<int> committedSide(double result);

class NewCanvasModel {
public:
    NewCanvasModel();

    const NewCanvasState& state() const { return state_; }
    // Told after every change of the state or of a field's text.
    Signal<> changed;
    // Asked to make the palette with this id the active one of the palette
    // library the sheet shows (set by the sheet's owner).
    std::function<void(const Palette&)> syncPaletteSelection;

    bool canCreate() const;
    bool selectedPresetFillsTiles() const;
    std::optional<NewArtwork> create() const { return createArtwork(state_); }

    void setArtworkName(std::string name);
    void selectCategory(PresetCategory category);
    void selectPreset(const CanvasPreset& preset);
    // What the clipboard held when the category list came on screen.
    void setClipboardImageSize(std::optional<std::pair<double, double>> size);
    void useClipboardSize();
    // Once per sheet: both given, the size takes them clamped.
    void applyInitialDimensions(std::optional<int> width, std::optional<int> height);
    void setColorMode(ColorMode mode);
    void setSelectedPalette(std::optional<Palette> palette);
    void setBackgroundContent(BackgroundContent content);
    void setCustomBackgroundColor(PixelColor color);
    void toggleAspectLock();

    // ---- The size fields ----------------------------------------------------
    int value(Dimension d) const { return d == Dimension::width ? state_.width : state_.height; }
    const std::string& editText(Dimension d) const { return d == Dimension::width ? widthText_ : heightText_; }
    // What became of the last text typed into the field, shown under it:
    // "At most 4096" or "At least 1" when it was clamped, "Not a number"
    // when it was refused; empty when it was used as typed, and again once
    // the value changes another way.
    const std::string& note(Dimension d) const { return d == Dimension::width ? widthNote_ : heightNote_; }
    // Every keystroke: the text stays as typed; an integer that differs
    // from the value becomes the value, held to 1...4096 (with the aspect
    // link).
    void typeText(Dimension d, std::string text);
    // Return, Escape, focus loss: an expression's result rounded, clamped
    // and applied; the text then shows the value.
    void commitText(Dimension d);
    // A press on the field's caption: the drag starts from the value now.
    void beginScrub(Dimension d);
    // The whole drag translation since the press: one pixel per two points
    // to the right; vertical movement changes nothing. Leaves the preset.
    void scrub(Dimension d, double translationX, double translationY);

private:
    void setValue(Dimension d, int value, bool syncText);
    // The aspect link of the field that now holds `value`.
    void applyLink(Dimension d, int value);
    void dimensionDidChange(Dimension d, int value);
    void syncText(Dimension d);

    NewCanvasState state_;
    std::string widthText_;
    std::string heightText_;
    std::string widthNote_;
    std::string heightNote_;
    // The sizes when their typing began.
    std::optional<int> widthStart_;
    std::optional<int> heightStart_;
};

} // namespace ferno
