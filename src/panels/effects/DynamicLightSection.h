#pragma once

// The dynamic-light section of the effect panel without its widgets: the
// light-ramp preview as one picture, the band list's rules, the drag that
// removes a band, and the mode, position and shadow fields. Showing never
// writes; each function that changes an effect says so by its result.

#include "base/Geometry.h"
#include "effects/DynamicLight.h"
#include "model/LayerEffect.h"
#include "model/Palette.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

// ---- Light-ramp preview ------------------------------------------------
// A faint curve from a band's swatch down to where the band shows.
struct LightLeaderCurve {
    Point start;
    Point control; // of the quadratic segment
    Point end;
};

struct LightRampPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width × height, rows top first, opaque
    bool diffuse = false;
    bool hasDisc = false; // false: the checkerboard only (no bands, or too narrow)
    double centerX = 0;
    double centerY = 0;
    double radius = 0;
    double innerRadius = 0; // diffuse: the unpainted disc inside the rings
    std::vector<LightLeaderCurve> curves;
    bool showsAddBandCaption = false; // "Add a band to see the preview"
    bool showsDiffuseCaption = false; // "Cast shadow not previewed in Diffuse mode."
};

inline constexpr std::string_view lightRampEmptyCaption = "Add a band to see the preview";
inline constexpr std::string_view lightRampDiffuseCaption = "Cast shadow not previewed in Diffuse mode.";
inline constexpr PixelColor lightRampBackground {18, 18, 18, 255};

// The preview of the effect's bands, angle, intensity and magnitude on a
// w × h picture (w or h below 1 gives an empty picture). A translucent band
// shows the checkerboard through it.
LightRampPicture lightRampPicture(const LayerEffect& effect, int width, int height);
// The band (index into the list of count bands) a directional point with
// light value L shows at intensity I.
int directionalBandIndex(double light, double intensity, int count);

// ---- Bands -------------------------------------------------------------
inline constexpr PixelColor lightBandFallback = DynamicLight::defaultBandColor;
inline constexpr int lightBandAddLimit = 8; // adding needs at most this many
inline constexpr int lightBandRemoveLeast = 3; // removing needs at least this many
inline constexpr double lightSwatchSide = 30;
inline constexpr double lightSwatchSpacing = 2;
inline constexpr double lightBandArmDistance = 24;

const std::vector<PixelColor>& lightBandsOf(const LayerEffect& effect);
// The bands an effect without any is painted with, through the colours the
// document's effects render with (none: plain shades). The editor shows
// them and writes them with the first edit, so the canvas never changes
// under a preview that showed other colours.
std::vector<PixelColor> seededLightBands(const std::vector<PixelColor>* effectPalette);
// None: the list stays as it is.
std::optional<std::vector<PixelColor>> addedLightBand(const std::vector<PixelColor>& bands);
std::optional<std::vector<PixelColor>> removedLightBand(const std::vector<PixelColor>& bands, std::int64_t index);
std::optional<std::vector<PixelColor>> recolouredLightBand(
    const std::vector<PixelColor>& bands, std::int64_t index, PixelColor colour);
bool canAddLightBand(std::size_t count);
bool canRemoveLightBand(std::size_t count);
bool showsLightAddTile(std::size_t count);
// "5 bands", "1 band".
std::string lightBandCountText(std::size_t count);
// Where swatch i's centre lies from the row's left edge.
double lightSwatchCenterX(std::size_t index);

// A swatch dragged vertically: armed past 24 points either way, and the
// release then removes it when the list can lose one.
bool lightSwatchArmed(Point translation);
bool lightSwatchReleaseRemoves(Point translation, std::size_t count);

// The one popover of the section that is open: a band's editor, or the
// shadow colour's under its tag.
inline constexpr int lightShadowColorTag = 101;

// ---- Mode, fields and shadow -------------------------------------------
bool dynamicLightIsDiffuse(const LayerEffect& effect);

enum class LightField { originX, originY, magnitude, intensity, angle, anchorX, anchorY, falloff };

struct LightFieldCell {
    LightField field;
    std::string_view caption;
    bool integer;
    double lower;
    double upper;
    int decimals;
    double sensitivity; // an integer per this many points, a real this much per point
};

// The cells in grid order: four in diffuse mode, six otherwise, with the
// ranges of a canvas of that size.
std::vector<LightFieldCell> dynamicLightCells(const LayerEffect& effect, int canvasWidth, int canvasHeight);
double lightFieldShown(const LayerEffect& effect, LightField field, int canvasWidth, int canvasHeight);
void writeLightField(LayerEffect& effect, LightField field, double value);
// The toggle's index (1 for diffuse); carries the position over into a
// field of the new mode that is still absent, and the directional defaults.
void setDynamicLightMode(LayerEffect& effect, int index);

std::int64_t lightShadowLengthShown(const LayerEffect& effect);
std::int64_t lightShadowLengthWritten(std::int64_t entered);
PixelColor lightShadowColorShown(const LayerEffect& effect);
// The dropdown's position of the shadow's blend (normal when absent).
int lightShadowBlendIndex(const LayerEffect& effect);
// False (nothing changed) when no blend mode has that shown name.
bool selectShadowBlendMode(LayerEffect& effect, std::string_view text);

// ---- Help --------------------------------------------------------------
struct LightHelpLine {
    std::string_view icon;
    std::string_view text;
};
std::vector<LightHelpLine> dynamicLightHelpLines(const LayerEffect& effect);
inline constexpr std::string_view dynamicLightHelpNote
    = "Directional aims through the band colors.\nDiffuse radiates outward from a point.";
inline constexpr std::string_view dynamicLightHelpTooltip = "How the canvas handles work";

} // namespace ferno
