/*
 * Holds the logic behind the dynamic light controls: it paints the ramp preview, edits the list of
 * bands and maps fields and the mode switch to the effect's optional values. The preview is built
 * in layers, first the checkerboard, then the disc blended over it, then the curves that lead from
 * the swatches to their bands. Band edits return a changed copy, or nothing when the edit is not
 * allowed, and leave storing it to the caller, while the field and mode functions write into the
 * effect directly. Unset values are replaced by defaults when shown, and the preview and the
 * fields have to use the same ones to agree.
 */
#include "panels/effects/DynamicLightSection.h"

#include "effects/DynamicLight.h"
#include "model/BlendMode.h"
#include "panels/effects/EffectSectionValues.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ferno {

namespace {

constexpr std::uint8_t checkerLight[3] {51, 51, 54}; // (0.2, 0.2, 0.21)
constexpr std::uint8_t checkerDark[3] {36, 36, 38}; // (0.14, 0.14, 0.15)

std::uint8_t over(std::uint8_t src, std::uint8_t dst, std::uint8_t alpha)
{
    // Adding 127 rounds to the nearest value instead of down. Source 200 over 100 at alpha 128
    // gives (25600 + 12700 + 127) / 255 = 150; alpha 255 gives the source and alpha 0 the
    // destination.
    return std::uint8_t((unsigned(src) * alpha + unsigned(dst) * (255u - alpha) + 127u) / 255u);
}

// Points off the picture are dropped. The pixel's own alpha is left alone, since the checkerboard
// has already made it 255.
void blendAt(LightRampPicture& picture, int x, int y, PixelColor colour)
{
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
    std::uint8_t* px = &picture.rgba[(std::size_t(y) * std::size_t(picture.width) + std::size_t(x)) * 4];
    px[0] = over(colour.r, px[0], colour.a);
    px[1] = over(colour.g, px[1], colour.a);
    px[2] = over(colour.b, px[2], colour.a);
}

void paintCheckerboard(LightRampPicture& picture)
{
    const int w = picture.width, h = picture.height;
    // Only whole squares of 6 pixels are drawn. At width 20 there are 3 columns, and pixels 18 and
    // 19 take the background colour.
    const int columns = w / 6, rows = h / 6;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = &picture.rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            const int c = x / 6, r = y / 6;
            const std::uint8_t* grey = nullptr;
            if (c < columns && r < rows) grey = (c + r) % 2 == 0 ? checkerLight : checkerDark;
            px[0] = grey ? grey[0] : lightRampBackground.r;
            px[1] = grey ? grey[1] : lightRampBackground.g;
            px[2] = grey ? grey[2] : lightRampBackground.b;
            px[3] = 255;
        }
}

double angleRadians(const LayerEffect& e) { return e.dlAngle.value_or(135.0) * std::numbers::pi / 180.0; }

// The inner radius of the rings as a share of the radius.
double diffuseInnerShare(const LayerEffect& e)
{
    // Magnitude 32 gives 0.32. The limits 0.05 and 0.85 keep a hole in the middle and leave the
    // rings at least 15 percent of the radius.
    const double m = double(e.dlMagnitude.value_or(32)) / 100.0;
    return m >= 0.85 ? 0.85 : std::max(m, 0.05);
}

} // namespace

int directionalBandIndex(double light, double intensity, int count)
{
    if (count <= 0) return 0;
    // Brighter light gives a lower index, so band 0 is the lit end. With intensity 0.6, light 0.5
    // and 4 bands, the gain is 1.06 and v is 2.12, so k is 2 and the result is band 1. Full light
    // makes v equal to count, which the clamp below brings back to count - 1.
    const double v = std::min((0.6 * intensity + 0.7) * std::max(light, 0.0), 1.0) * count;
    // Converting a NaN to int is undefined, so a non-finite value takes k = 0, the last band.
    const int k = std::isfinite(v) ? int(std::clamp(std::trunc(v), 0.0, double(count - 1))) : 0;
    return count - 1 - k;
}

LightRampPicture lightRampPicture(const LayerEffect& effect, int width, int height)
{
    LightRampPicture picture;
    if (width < 1 || height < 1) return picture;
    picture.width = width;
    picture.height = height;
    picture.rgba.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    paintCheckerboard(picture);
    const std::vector<PixelColor>& bands = lightBandsOf(effect);
    const double w = width, h = height;
    picture.centerX = w / 2;
    picture.centerY = h / 2 + 10;
    picture.diffuse = dynamicLightIsDiffuse(effect);
    if (bands.empty()) {
        picture.showsAddBandCaption = true;
        return picture;
    }
    // A picture 200 wide and 100 high gives min(85, 200) / 2 - 8 = 34.5. Below about 19 units of
    // height the result is no longer positive.
    const double r = std::min(0.85 * h, w) / 2 - 8;
    picture.radius = r;
    // Too small for a disc: the checkerboard alone, rather than a division by zero.
    if (!(r > 0)) return picture;
    picture.hasDisc = true;
    // The cap keeps the count, and the index arithmetic done with it, well inside an int.
    const int n = int(std::min<std::size_t>(bands.size(), 1u << 20));
    const double cx = picture.centerX, cy = picture.centerY;
    const double theta = angleRadians(effect);
    const double s = std::sin(theta), c = std::cos(theta);
    double ringStart = 0, ringWidth = 0;
    if (!picture.diffuse) {
        const double intensity = effect.dlIntensity.value_or(0.6);
        // One point per unit from the disc's top left, each on its nearest pixel.
        const int steps = int(std::floor(2 * r));
        for (int j = 0; j <= steps; ++j) {
            const double y = cy - r + j;
            for (int i = 0; i <= steps; ++i) {
                const double x = cx - r + i;
                const double nx = (x - cx) / r, ny = (y - cy) / r;
                const double q = nx * nx + ny * ny;
                if (q > 1) continue;
                const double nz = std::sqrt(std::max(1 - q, 0.0));
                // The disc is shaded as a half sphere: nx and ny are the place on it, nz its
                // height towards the viewer. At 135 degrees c is about -0.71 and s about 0.71, so
                // light grows to the right and, as y runs down, to the top.
                const double light = std::max(-s * ny - c * nx + 0.4 * nz, 0.0);
                blendAt(picture, int(std::floor(x + 0.5)), int(std::floor(y + 0.5)),
                    bands[std::size_t(directionalBandIndex(light, intensity, n))]);
            }
        }
    } else {
        ringStart = r * diffuseInnerShare(effect);
        picture.innerRadius = ringStart;
        ringWidth = (r - ringStart) / n;
        if (r - ringStart > 0) {
            // Four samples a pixel smooth the ring edges.
            const int x0 = std::max(0, int(std::floor(cx - r))), x1 = std::min(width - 1, int(std::ceil(cx + r)));
            // The pixels below are indexed without a check, so the disc's box is cut to the
            // picture here.
            const int y0 = std::max(0, int(std::floor(cy - r))), y1 = std::min(height - 1, int(std::ceil(cy + r)));
            for (int py = y0; py <= y1; ++py)
                for (int px = x0; px <= x1; ++px) {
                    std::uint8_t* out = &picture.rgba[(std::size_t(py) * std::size_t(width) + std::size_t(px)) * 4];
                    unsigned sum[3] {0, 0, 0};
                    bool any = false;
                    for (int sy = 0; sy < 2; ++sy)
                        for (int sx = 0; sx < 2; ++sx) {
                            const double dx = px + 0.25 + 0.5 * sx - cx, dy = py + 0.25 + 0.5 * sy - cy;
                            const double d = std::sqrt(dx * dx + dy * dy);
                            // A sample starts as the colour beneath, so one that misses the rings
                            // adds the checkerboard to the average and softens the edge.
                            std::uint8_t sample[3] {out[0], out[1], out[2]};
                            if (d >= ringStart && d < r) {
                                // The quotient can round up to n for a sample just inside the
                                // outer edge; min keeps it in the last ring.
                                const int j = std::min(n - 1, int((d - ringStart) / ringWidth));
                                // Rings count outwards but bands inwards: with 3 bands the
                                // innermost ring takes band 2 and the outermost band 0.
                                const PixelColor band = bands[std::size_t(n - 1 - j)];
                                sample[0] = over(band.r, out[0], band.a);
                                sample[1] = over(band.g, out[1], band.a);
                                sample[2] = over(band.b, out[2], band.a);
                                any = true;
                            }
                            for (int k = 0; k < 3; ++k) sum[k] += sample[k];
                        }
                    if (!any) continue;
                    // Written only after all four samples, because each of them blends against the
                    // unchanged pixel. Adding 2 rounds the average.
                    for (int k = 0; k < 3; ++k) out[k] = std::uint8_t((sum[k] + 2) / 4);
                }
        }
        picture.showsDiffuseCaption = true;
    }
    // A curve only for the swatches that the row shows above the picture.
    for (int i = 0; i < n; ++i) {
        const Point start {lightSwatchCenterX(std::size_t(i)), 0};
        // Swatch centres only move right, so the first one wholly past the right edge ends the
        // loop.
        if (start.x - lightSwatchSide / 2 >= w) break;
        Point end;
        if (!picture.diffuse) {
            // Spreads the ends along the light's axis, band 0 on the lit side. With 4 bands the
            // factors of r are 0.6375, 0.2125, -0.2125 and -0.6375.
            const double d = r * (1 - 2 * (i + 0.5) / n) * 0.85;
            end = {cx - c * d, cy - s * d};
        } else {
            // Ends in the middle of the band's ring, straight above the centre, using the same
            // reversed order as the rings: band 0 lands in the outermost.
            const double rho = ringStart + ringWidth * ((n - 1 - i) + 0.5);
            end = {cx, cy - rho};
        }
        picture.curves.push_back({start, {(start.x + end.x) / 2, end.y / 2 - 6}, end});
    }
    return picture;
}

// ---- Bands -------------------------------------------------------------

const std::vector<PixelColor>& lightBandsOf(const LayerEffect& effect)
{
    // A lasting empty list lets both cases return a reference. Otherwise the reference points into
    // the effect and must not be used after its dlBands is replaced or cleared.
    static const std::vector<PixelColor> none;
    return effect.dlBands ? *effect.dlBands : none;
}

std::vector<PixelColor> seededLightBands(const std::vector<PixelColor>* effectPalette)
{
    // A default effect is passed, so the settings of the effect being edited play no part.
    return DynamicLight::shadingBands(LayerEffect {}, effectPalette);
}

std::optional<std::vector<PixelColor>> addedLightBand(const std::vector<PixelColor>& bands)
{
    if (!canAddLightBand(bands.size())) return std::nullopt;
    std::vector<PixelColor> next = bands;
    // The new band is the mean of the last two, rounded down (100 and 51 give 75) and fully
    // opaque. A single band is copied with its own alpha, and an empty list starts from the
    // fallback colour.
    if (bands.size() >= 2) {
        const PixelColor a = bands[bands.size() - 2], b = bands.back();
        const auto mean = [](std::uint8_t x, std::uint8_t y) { return std::uint8_t((unsigned(x) + unsigned(y)) / 2); };
        next.push_back({mean(a.r, b.r), mean(a.g, b.g), mean(a.b, b.b), 255});
    } else if (bands.size() == 1) {
        next.push_back(bands.front());
    } else {
        next.push_back(lightBandFallback);
    }
    return next;
}

std::optional<std::vector<PixelColor>> removedLightBand(const std::vector<PixelColor>& bands, std::int64_t index)
{
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (!canRemoveLightBand(bands.size()) || index < 0 || std::uint64_t(index) >= bands.size()) return std::nullopt;
    std::vector<PixelColor> next = bands;
    next.erase(next.begin() + std::ptrdiff_t(index));
    return next;
}

std::optional<std::vector<PixelColor>> recolouredLightBand(
    const std::vector<PixelColor>& bands, std::int64_t index, PixelColor colour)
{
    if (index < 0 || std::uint64_t(index) >= bands.size()) return std::nullopt;
    std::vector<PixelColor> next = bands;
    next[std::size_t(index)] = colour;
    return next;
}

// The limit itself still allows adding, so a list can grow to one more than lightBandAddLimit.
bool canAddLightBand(std::size_t count) { return count <= std::size_t(lightBandAddLimit); }
// Likewise a list of exactly lightBandRemoveLeast bands may still lose one.
bool canRemoveLightBand(std::size_t count) { return count >= std::size_t(lightBandRemoveLeast); }
bool showsLightAddTile(std::size_t count) { return canAddLightBand(count); }

std::string lightBandCountText(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " band" : " bands");
}

double lightSwatchCenterX(std::size_t index)
{
    return double(index) * (lightSwatchSide + lightSwatchSpacing) + lightSwatchSide / 2;
}

// Only vertical travel counts, up or down alike; a sideways drag does not arm.
bool lightSwatchArmed(Point translation) { return std::abs(translation.y) > lightBandArmDistance; }

bool lightSwatchReleaseRemoves(Point translation, std::size_t count)
{
    return lightSwatchArmed(translation) && canRemoveLightBand(count);
}

// ---- Mode, fields and shadow -------------------------------------------

bool dynamicLightIsDiffuse(const LayerEffect& effect) { return effect.resolvedDlMode() == "diffuse"; }

std::vector<LightFieldCell> dynamicLightCells(const LayerEffect& effect, int canvasWidth, int canvasHeight)
{
    // A canvas 64 wide gives 63, its last column; an empty one gives 0 rather than -1.
    const double xMax = std::max(0, canvasWidth - 1), yMax = std::max(0, canvasHeight - 1);
    const LightFieldCell magnitude {LightField::magnitude, "Magnitude", true, 1, 100, 0, 8};
    const LightFieldCell intensity {LightField::intensity, "Intensity", false, 5, 100, 0, 0.15};
    if (dynamicLightIsDiffuse(effect))
        return {{LightField::originX, "Origin X", true, 0, xMax, 0, 8},
            {LightField::originY, "Origin Y", true, 0, yMax, 0, 8}, magnitude, intensity};
    return {{LightField::angle, "Angle", false, 0, 360, 0, 0.15}, intensity,
        {LightField::anchorX, "Anchor X", true, 0, xMax, 0, 8}, {LightField::anchorY, "Anchor Y", true, 0, yMax, 0, 8},
        magnitude, {LightField::falloff, "Falloff", false, 0.5, 4.0, 1, 0.15}};
}

double lightFieldShown(const LayerEffect& e, LightField field, int canvasWidth, int canvasHeight)
{
    const std::int64_t midX = canvasWidth / 2, midY = canvasHeight / 2;
    switch (field) {
    // An unset origin shows the anchor, and the canvas centre only when that is unset too. The
    // anchor does not look back at the origin.
    case LightField::originX: return double(e.dlOriginX.value_or(e.dlAnchorX.value_or(midX)));
    case LightField::originY: return double(e.dlOriginY.value_or(e.dlAnchorY.value_or(midY)));
    case LightField::anchorX: return double(e.dlAnchorX.value_or(midX));
    case LightField::anchorY: return double(e.dlAnchorY.value_or(midY));
    case LightField::magnitude: return double(e.dlMagnitude.value_or(32));
    // Stored as a share and shown as a percentage; writeLightField divides by 100 again.
    case LightField::intensity: return e.dlIntensity.value_or(0.6) * 100;
    case LightField::angle: return e.dlAngle.value_or(135);
    case LightField::falloff: return e.dlFalloff.value_or(1.4);
    }
    return 0;
}

void writeLightField(LayerEffect& e, LightField field, double value)
{
    if (!std::isfinite(value)) return;
    // Clamped first because llround has no defined result for values beyond its range. The bounds
    // lie below 2^53, where a double still holds whole numbers exactly.
    const auto whole = [value] { return std::int64_t(std::llround(std::clamp(value, -9.0e15, 9.0e15))); };
    switch (field) {
    case LightField::originX: e.dlOriginX = whole(); break;
    case LightField::originY: e.dlOriginY = whole(); break;
    case LightField::anchorX: e.dlAnchorX = whole(); break;
    case LightField::anchorY: e.dlAnchorY = whole(); break;
    case LightField::magnitude: e.dlMagnitude = whole(); break;
    // An entry of 3 is stored as 0.05 and one of 250 as 1.
    case LightField::intensity: e.dlIntensity = std::max(0.05, std::min(value / 100, 1.0)); break;
    case LightField::angle: {
        // fmod keeps the sign, so -90 stays -90 and is then turned into 270. An entry of 360 is
        // stored as 0.
        double angle = std::fmod(value, 360.0);
        if (angle < 0) angle += 360;
        e.dlAngle = angle;
        break;
    }
    case LightField::falloff: e.dlFalloff = std::max(0.5, std::min(value, 4.0)); break;
    }
}

void setDynamicLightMode(LayerEffect& e, int index)
{
    const bool toDiffuse = index != 0;
    // Has to run before dlMode is written, as it compares with the old mode. On a real change the
    // light's position is carried over, but only into values that are unset, so what the other
    // mode held earlier is kept. If neither position was set, both stay unset and the fields show
    // the canvas centre.
    if (toDiffuse != dynamicLightIsDiffuse(e)) {
        if (!toDiffuse) {
            if (!e.dlAnchorX) e.dlAnchorX = e.dlOriginX;
            if (!e.dlAnchorY) e.dlAnchorY = e.dlOriginY;
            // The same defaults lightFieldShown uses, so storing them does not change the numbers
            // on show.
            if (!e.dlAngle) e.dlAngle = 135.0;
            if (!e.dlFalloff) e.dlFalloff = 1.4;
        } else {
            if (!e.dlOriginX) e.dlOriginX = e.dlAnchorX;
            if (!e.dlOriginY) e.dlOriginY = e.dlAnchorY;
        }
    }
    // Written even when the mode stays the same, so the effect then names its mode explicitly.
    e.dlMode = toDiffuse ? "diffuse" : "directional";
}

std::int64_t lightShadowLengthShown(const LayerEffect& e) { return e.dlShadowLength.value_or(16); }
// Entries of 0 or less are stored as 1.
std::int64_t lightShadowLengthWritten(std::int64_t entered) { return std::max<std::int64_t>(1, entered); }
PixelColor lightShadowColorShown(const LayerEffect& e) { return e.dlShadowColor.value_or(PixelColor {0, 0, 0, 160}); }

int lightShadowBlendIndex(const LayerEffect& e) { return blendDropdownIndex(e.dlShadowBlendMode); }

bool selectShadowBlendMode(LayerEffect& e, std::string_view text)
{
    // Text that matches no blend mode leaves the effect as it was and returns false.
    const std::optional<BlendMode> mode = blendModeShownAs(text);
    if (mode) e.dlShadowBlendMode = *mode;
    return bool(mode);
}

std::vector<LightHelpLine> dynamicLightHelpLines(const LayerEffect& effect)
{
    if (dynamicLightIsDiffuse(effect))
        return {{"sun.max.fill", "Sun = the light source. Drag to move it."},
            {"circle.dashed", "Ring edge dot = magnitude. Drag to resize."}};
    return {{"cone.fill", "Cone = the lamp. Drag to move the origin."},
        {"circle.fill", "Dot on the line = intensity. Drag along the line."},
        {"scope", "Crosshair at the end = aim target."}};
}

} // namespace ferno
