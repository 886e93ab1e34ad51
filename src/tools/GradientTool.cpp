/*
 * Draws a linear gradient between the press point and the pointer into the active cel, or adds it
 * to the layer as an effect. pointerDown stores the start point and, for drawing, the cel's
 * picture in original_. Drags and the release go through paintInPlace, which puts that picture
 * back and lets renderGradient blend over it, so redraws don't pile up. The release then builds an
 * undo step by comparing with original_ and clears the gesture. Restoring, drawing and comparing
 * all rely on coveredRegion giving them the same rectangle.
 */
#include "tools/GradientTool.h"

#include "base/Json.h"
#include "history/HistoryManager.h"
#include "model/CelLinks.h"
#include "tools/BrushTip.h"
#include "tools/CelOrigin.h"
#include "tools/PixelStepRecording.h"
#include "tools/TilemapDrawHelper.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

namespace ferno {

namespace {

// The tables are read in both directions, by rawValue and by the FromRawValue functions, so a text
// must be unique within its table.
constexpr EnumEntry<GradientTool::ApplicationMode> applicationModeTable[] = {
    {GradientTool::ApplicationMode::destructive, "Draw"},
    {GradientTool::ApplicationMode::effect, "Effect"},
};
// The literals are split because a hex escape takes in all hex digits that follow, and the 4 or 8
// would become part of it. addGradientEffect stores these texts in the effect, so they are saved
// values as well as labels.
constexpr EnumEntry<GradientTool::DitherPattern> ditherPatternTable[] = {
    {GradientTool::DitherPattern::bayer4x4, "Bayer 4\xC3\x97" "4"},
    {GradientTool::DitherPattern::bayer8x8, "Bayer 8\xC3\x97" "8"},
    {GradientTool::DitherPattern::noise, "Noise"},
    {GradientTool::DitherPattern::smooth, "Smooth"},
    {GradientTool::DitherPattern::other, "Other"},
};
constexpr EnumEntry<GradientTool::PreviewMode> previewModeTable[] = {
    {GradientTool::PreviewMode::live, "Live"},
    {GradientTool::PreviewMode::line, "Line"},
};

std::int64_t roundHalfAway(double v)
{
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::int64_t(std::round(v));
}

// The same value for a canvas pixel on every redraw.
std::uint32_t noiseValue(std::int64_t x, std::int64_t y)
{
    // Negative coordinates become large unsigned values and the products wrap, which is well
    // defined for unsigned arithmetic.
    std::uint32_t h = std::uint32_t(x) * 0x165667B1u + std::uint32_t(y) * 0x27D4EB2Fu;
    h ^= h >> 13;
    h *= 0x4BF19F61u;
    // Folds both halves into 16 bits: the result is 0 to 65535, so dividing it by 65536 stays
    // below 1.
    return (h & 0xFFFFu) ^ (h >> 16);
}

// Remainder in 0 ... 15, so negative coordinates continue the pattern.
std::size_t mod16(std::int64_t v)
{
    // In C++ the remainder takes the sign of the dividend: -1 % 16 is -1, and adding 16 makes it
    // 15. The second % brings 16 to 31 back into range.
    return std::size_t(((v % 16) + 16) % 16);
}

// A layer's effect lists: its own and, per frame, its cel's (absent when
// the frame has no cel or the cel uses the layer's list).
struct EffectLists {
    // Identifies the layer on restore, when the index may stand for another one.
    Uuid layerId;
    std::vector<LayerEffect> layerEffects;
    std::vector<std::pair<std::size_t, std::optional<LayerEffectList>>> celEffects;

    static EffectLists capture(const Artwork& artwork, int layerIndex)
    {
        // The index is not checked here; the caller must have made sure that the layer exists.
        const ArtworkLayer& layer = artwork.layers[std::size_t(layerIndex)];
        EffectLists lists {layer.id, layer.effects, {}};
        for (std::size_t f = 0; f < artwork.frames.size(); ++f) {
            const Trace* cel = artwork.frames[f].trace(layer.id);
            lists.celEffects.emplace_back(f, cel ? cel->effects : std::nullopt);
        }
        return lists;
    }
    // Nothing changes once another layer stands at the index.
    void restore(Artwork& artwork, int layerIndex) const
    {
        if (layerIndex < 0 || std::size_t(layerIndex) >= artwork.layers.size()) return;
        ArtworkLayer& layer = artwork.layers[std::size_t(layerIndex)];
        if (layer.id != layerId) return;
        layer.effects = layerEffects;
        for (const auto& [f, list] : celEffects) {
            // Frames are matched by number, and those that no longer exist are skipped. A cel
            // whose captured entry is empty goes back to using the layer's list.
            if (f >= artwork.frames.size()) continue;
            if (Trace* cel = artwork.frames[f].trace(layer.id)) cel->effects = list;
        }
    }
};

} // namespace

std::string_view GradientTool::rawValue(ApplicationMode mode)
{
    return enumText(mode, applicationModeTable);
}
std::string_view GradientTool::rawValue(DitherPattern pattern)
{
    return enumText(pattern, ditherPatternTable);
}
std::string_view GradientTool::rawValue(PreviewMode mode)
{
    return enumText(mode, previewModeTable);
}
std::optional<GradientTool::ApplicationMode> GradientTool::applicationModeFromRawValue(std::string_view text)
{
    return enumFromText(text, applicationModeTable);
}
std::optional<GradientTool::DitherPattern> GradientTool::ditherPatternFromRawValue(std::string_view text)
{
    return enumFromText(text, ditherPatternTable);
}
std::optional<GradientTool::PreviewMode> GradientTool::previewModeFromRawValue(std::string_view text)
{
    return enumFromText(text, previewModeTable);
}

std::set<int> GradientTool::allOtherIndices()
{
    std::set<int> all;
    for (int i = 0; i < 16; ++i) all.insert(i);
    return all;
}

PixelPoint GradientTool::snapAngle(PixelPoint start, PixelPoint end)
{
    const std::int64_t dx = end.x - start.x;
    const std::int64_t dy = end.y - start.y;
    const double quarter = M_PI / 4;
    const double a = std::atan2(double(dy), double(dx));
    // Turns the angle to the nearest multiple of 45 degrees and keeps the length. From (0, 0), an
    // end of (10, 6) lies at about 31 degrees, snaps to 45 and, at length 11.66, becomes (8, 8).
    // With equal points the length is 0 and the start comes back.
    const double s = double(roundHalfAway(a / quarter)) * quarter;
    const double d = std::sqrt(double(dx * dx + dy * dy));
    return {start.x + roundHalfAway(std::cos(s) * d), start.y + roundHalfAway(std::sin(s) * d)};
}

PixelPoint GradientTool::endPoint(const ToolContext& context, double x, double y) const
{
    const PixelPoint end = context.pixelPoint(x, y);
    // Shift is looked at on each call, so pressing or releasing it during a drag takes effect at
    // the next pointer event.
    if (!context.modifierFlags.hasShift() || !startPoint()) return end;
    return snapAngle(*startPoint(), end);
}

std::optional<PixelRect> GradientTool::coveredRegion(const Artwork& artwork, int layerIndex, int width, int height)
{
    if (layerIndex < 0 || std::size_t(layerIndex) >= artwork.layers.size()) return std::nullopt;
    const ArtworkLayer& layer = artwork.layers[std::size_t(layerIndex)];
    const CelOrigin origin = CelOrigin::of(artwork, layerIndex);
    // Canvas pixels, half-open. A cel of another size than its layer is
    // covered only where it has pixels.
    std::int64_t x0 = origin.x;
    std::int64_t y0 = origin.y;
    std::int64_t x1 = origin.x + std::min(layer.width, width);
    std::int64_t y1 = origin.y + std::min(layer.height, height);
    // Only the selection's bounding box counts here; its exact shape is tested per pixel in
    // renderGradient.
    if (const auto& selection = artwork.selection) {
        x0 = std::max(x0, CelOrigin::truncated(selection->bounds.minX()));
        y0 = std::max(y0, CelOrigin::truncated(selection->bounds.minY()));
        x1 = std::min(x1, CelOrigin::truncated(selection->bounds.maxX()));
        y1 = std::min(y1, CelOrigin::truncated(selection->bounds.maxY()));
    }
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    // Converts to cel coordinates with inclusive ends. With the origin at 10, a width of 32 and a
    // selection from 20 to 30, x0 is 20 and x1 is 30, returned as 10 to 19.
    return PixelRect {int(x0 - origin.x), int(y0 - origin.y), int(x1 - 1 - origin.x), int(y1 - 1 - origin.y)};
}

void GradientTool::renderGradient(PixelPoint start, PixelPoint end, std::span<std::uint8_t> bytes, int width,
    int height, const Artwork& artwork, const ToolContext& context) const
{
    // The loops below index rows of width * 4 bytes without further checks, so a shorter buffer
    // must be refused here.
    if (width <= 0 || height <= 0 || bytes.size() < std::size_t(width) * std::size_t(height) * 4) return;
    const int i = context.activeLayerIndex;
    const auto region = coveredRegion(artwork, i, width, height);
    if (!region) return;
    const double dx = double(end.x - start.x);
    const double dy = double(end.y - start.y);
    const double len = std::sqrt(dx * dx + dy * dy);
    // Without movement there is no direction, and len would divide by zero below. Nothing is drawn
    // then, so dragging back to the start shows the press picture again.
    if (len <= 0.5) return;
    const double ux = dx / len;
    const double uy = dy / len;

    std::vector<PixelColor> stops = gradientColors();
    if (stops.empty()) stops = {context.effectiveForegroundColor(), context.effectiveBackgroundColor()};
    const std::size_t n = stops.size();
    std::vector<double> sr(n), sg(n), sb(n), sa(n);
    for (std::size_t k = 0; k < n; ++k) {
        sr[k] = stops[k].r;
        sg[k] = stops[k].g;
        sb[k] = stops[k].b;
        sa[k] = stops[k].a;
    }

    const bool grayscale = artwork.colorMode == ColorMode::grayscale;
    std::vector<std::array<int, 3>> palette;
    // The palette stays empty unless the artwork is indexed and its active palette exists; with an
    // empty one the colours are not matched to anything.
    if (!grayscale && artwork.colorMode == ColorMode::indexed && artwork.activePaletteIndex
        && *artwork.activePaletteIndex >= 0 && std::size_t(*artwork.activePaletteIndex) < artwork.palettes.size())
        for (const PixelColor& c : artwork.palettes[std::size_t(*artwork.activePaletteIndex)].colors)
            palette.push_back({c.r, c.g, c.b});

    // Quantisation: N levels and, per pixel, the fraction that moves a
    // position up to the next level.
    const bool dither = useDithering();
    const DitherPattern pattern = ditherPattern();
    const auto& custom = customPattern();
    const bool customThresholds = pattern == DitherPattern::other && custom.has_value();
    int levels = 1;
    // N counts the steps between positions, so 8 levels allow nine positions, 0/8 to 8/8.
    switch (pattern) {
    case DitherPattern::bayer4x4:
    case DitherPattern::noise:
        levels = 8;
        break;
    case DitherPattern::bayer8x8:
        levels = 16;
        break;
    case DitherPattern::smooth:
        levels = smoothStops() + 1;
        break;
    case DitherPattern::other:
        levels = customThresholds ? custom->cellCount : smoothStops() + 1;
        break;
    }
    // Fewer than one level would divide by zero.
    levels = std::max(levels, 1);
    const double N = levels;
    const double noiseScale = double(noiseIntensity()) / 10.0;

    const Selection* selection = artwork.selection ? &*artwork.selection : nullptr;
    const CelOrigin origin = CelOrigin::of(artwork, i);

    for (int ry = region->minY; ry <= region->maxY; ++ry) {
        const std::int64_t y = ry + origin.y;
        const double rowPart = double(y - start.y) * uy;
        std::uint8_t* row = bytes.data() + std::size_t(ry) * std::size_t(width) * 4;
        for (int rx = region->minX; rx <= region->maxX; ++rx) {
            const std::int64_t x = rx + origin.x;
            if (selection && !selection->contains(x, y)) continue;
            // Projects the pixel onto the line as a fraction of its length: from x = 10 to x = 30,
            // a pixel at 15 gets 0.25. The clamp gives pixels before the start the first stop and
            // those past the end the last.
            double t = std::clamp((double(x - start.x) * ux + rowPart) / len, 0.0, 1.0);
            if (dither) {
                double threshold = 0.5;
                switch (pattern) {
                case DitherPattern::bayer4x4:
                    // The patterns are indexed by canvas coordinates, so they don't shift with the
                    // cel's origin. The masks also hold for negative ones: -1 & 3 is 3.
                    threshold = bayer4Table[(x & 3) + 4 * (y & 3)] / 16.0;
                    break;
                case DitherPattern::bayer8x8:
                    threshold = bayer8Table[(x & 7) + 8 * (y & 7)] / 64.0;
                    break;
                case DitherPattern::noise:
                    // Intensity 0 gives 0.5 everywhere, which is plain rounding. Intensity 5
                    // spreads the thresholds from 0.25 to just under 0.75, and 10 from 0 to just
                    // under 1.
                    threshold = noiseScale * (double(noiseValue(x, y)) / 65536.0 - 0.5) + 0.5;
                    break;
                // Keeps the threshold at 0.5, so positions go to the nearest level and form bands
                // instead of a pattern.
                case DitherPattern::smooth:
                    break;
                case DitherPattern::other:
                    if (customThresholds) {
                        const std::size_t k = mod16(x) + 16 * mod16(y);
                        // A map with fewer than 256 entries leaves 0.5 for the pixels it doesn't
                        // reach.
                        if (k < custom->thresholdMap.size()) threshold = custom->thresholdMap[k];
                    }
                    break;
                }
                // With N = 8, t = 0.45 gives q = 3.6 and f = 3. The fraction 0.6 passes a
                // threshold of 0.5 and t becomes 4/8; against 0.75 it stays at 3/8. Neighbouring
                // pixels with different thresholds thus mix the two levels.
                const double q = t * N;
                const double f = std::floor(q);
                t = f / N;
                if (q - f > threshold) t = std::min(t + 1.0 / N, 1.0);
            }

            double r, g, b, a;
            // A single stop has no pair to mix, and n - 2 would wrap round to a huge unsigned
            // value.
            if (n == 1) {
                r = sr[0], g = sg[0], b = sb[0], a = sa[0];
            } else {
                const double p = t * double(n - 1);
                // With 3 stops, t = 0.75 gives p = 1.5: pair 1 and 2, half of each. At t = 1, p is
                // 2 and the limit n - 2 holds k at 1 with w = 1, which yields the last stop
                // without reading past it.
                const std::size_t k = std::min(std::size_t(p), n - 2);
                const double w = p - double(k);
                r = (1 - w) * sr[k] + w * sr[k + 1];
                g = (1 - w) * sg[k] + w * sg[k + 1];
                b = (1 - w) * sb[k] + w * sb[k + 1];
                a = (1 - w) * sa[k] + w * sa[k + 1];
            }
            if (grayscale) {
                // The weights add up to 1, so the gray stays within the range of the channels.
                r = g = b = 0.299 * r + 0.587 * g + 0.114 * b;
            } else if (!palette.empty()) {
                const int ir = int(std::clamp(r, 0.0, 255.0));
                const int ig = int(std::clamp(g, 0.0, 255.0));
                const int ib = int(std::clamp(b, 0.0, 255.0));
                std::size_t best = 0;
                int bestDistance = INT32_MAX;
                for (std::size_t k = 0; k < palette.size(); ++k) {
                    const int d0 = ir - palette[k][0], d1 = ig - palette[k][1], d2 = ib - palette[k][2];
                    const int distance = d0 * d0 + d1 * d1 + d2 * d2;
                    // The strict comparison keeps the earlier entry when two are equally near.
                    // Only the colour is replaced; alpha still comes from the stops.
                    if (distance < bestDistance) bestDistance = distance, best = k;
                }
                r = palette[best][0], g = palette[best][1], b = palette[best][2];
            }

            std::uint8_t* px = row + std::size_t(rx) * 4;
            if (a == 0) continue;
            // Opaque colours replace the pixel, so the blend below sees only partial alpha.
            if (a >= 255) {
                px[0] = std::uint8_t(r), px[1] = std::uint8_t(g), px[2] = std::uint8_t(b), px[3] = std::uint8_t(a);
                continue;
            }
            const double sAlpha = a / 255.0;
            // Blends over the pixel with colours not multiplied by alpha. At half alpha, 200 over
            // an opaque 100 gives k = 0.5, out = 1 and 150. Over a fully transparent pixel k is 0,
            // and dividing by out gives back the plain 200, so the hidden colour doesn't show
            // through.
            const double k = (1 - sAlpha) * double(px[3]) / 255.0;
            const double out = sAlpha + k;
            if (out <= 0) continue;
            px[0] = std::uint8_t((sAlpha * r + k * px[0]) / out);
            px[1] = std::uint8_t((sAlpha * g + k * px[1]) / out);
            px[2] = std::uint8_t((sAlpha * b + k * px[2]) / out);
            px[3] = std::uint8_t(std::min(out * 255.0, 255.0));
        }
    }
}

void GradientTool::pointerDown(ToolContext context, double x, double y)
{
    const int i = context.activeLayerIndex;
    const Artwork& artwork = context.artwork;
    // Returns before startPoint is set, and without a start point the drag and release handlers do
    // nothing.
    if (i < 0 || std::size_t(i) >= artwork.layers.size() || artwork.isLayerEffectivelyLocked(i)) {
        context.warn("Layer is locked.");
        return;
    }
    startPoint.set(context.pixelPoint(x, y));
    // An effect is built from the two points alone, so no picture is kept.
    if (applicationMode() == ApplicationMode::effect) return;
    // The press picture, shared with the cel until the preview first writes.
    // Without a cel, the picture the first write's cel starts from.
    original_.reset();
    if (auto cel = preparedActiveCel(artwork, i)) original_ = std::move(cel->image);
}

bool GradientTool::paintInPlace(PixelPoint end, Artwork& work, const ToolContext& context) const
{
    const int i = context.activeLayerIndex;
    if (!original_ || !startPoint() || i < 0 || std::size_t(i) >= work.layers.size()) return false;
    // The returned flag has to be held until commitActiveCelChange below, which takes it once the
    // pixels are changed.
    const bool linked = work.prepareActiveCel(i);
    Trace* cel = activeCelOf(work, work.layers[std::size_t(i)].id);
    if (!cel) return false;
    PixelBuffer& image = cel->image;
    const int w = image.width();
    const int h = image.height();
    // The row copies use the same offsets in both pictures, so their sizes must match.
    if (w != original_->width() || h != original_->height()) return false;
    const auto region = coveredRegion(work, i, w, h);
    if (region) {
        // Only the covered region is put back and redrawn: the rest of the
        // cel still holds the press pixels.
        auto dst = image.mutablePixels();
        const auto src = original_->pixels();
        for (int y = region->minY; y <= region->maxY; ++y) {
            const std::size_t offset = (std::size_t(y) * std::size_t(w) + std::size_t(region->minX)) * 4;
            std::memcpy(dst.data() + offset, src.data() + offset, std::size_t(region->width()) * 4);
        }
        // Must follow the copy above: semi-transparent stops blend with what is in dst, and over
        // an earlier preview they would grow denser with every drag event.
        renderGradient(*startPoint(), end, dst, w, h, work, context);
        // The pixels were changed directly through the span, so the tiles and the dirty rectangle
        // are brought up to date for the region afterwards.
        image.syncTilesFromPixels(*region);
        image.includeInDirtyRect(*region);
    }
    work.commitActiveCelChange(i, linked);
    return true;
}

void GradientTool::pointerDragged(ToolContext context, double x, double y)
{
    if (!startPoint()) return;
    const PixelPoint end = endPoint(context, x, y);
    currentEndPoint.set(end);
    // In these modes only the end point moves; the artwork is first changed on release.
    if (applicationMode() == ApplicationMode::effect || previewMode() == PreviewMode::line) return;
    if (!original_) return;
    Artwork work = context.takeWorkingArtwork();
    // The result is not needed here: the working artwork is handed back in either case.
    paintInPlace(end, work, context);
    context.updateArtwork(std::move(work));
}

void GradientTool::pointerUp(ToolContext context, double x, double y)
{
    if (!startPoint()) return;
    const PixelPoint start = *startPoint();
    // Computed anew from the release position, which may differ from the last drag event. In line
    // preview this is also where the pixels are first painted.
    const PixelPoint end = endPoint(context, x, y);
    if (applicationMode() == ApplicationMode::effect) {
        addGradientEffect(start, end, context);
    } else if (original_) {
        Artwork work = context.takeWorkingArtwork();
        const bool painted = paintInPlace(end, work, context);
        // The step and the position check both read `work`, so they come before it is moved into
        // updateArtwork.
        auto step = painted ? gradientStep(work, context) : std::nullopt;
        const auto check = HistoryManager::PositionCheck::capture(work, context.activeLayerIndex, work.activeFrameIndex);
        context.updateArtwork(std::move(work));
        if (step) recordBoundingBoxStep("Gradient", "gradient.tool", std::move(step->first), std::move(step->second), check, context);
    }
    // Cleared last, because paintInPlace and gradientStep still need the start point and the press
    // picture.
    startPoint.set(std::nullopt);
    currentEndPoint.set(std::nullopt);
    original_.reset();
}

void GradientTool::reset()
{
    // Forgets the gesture: drag and release events do nothing until the next press.
    startPoint.set(std::nullopt);
    currentEndPoint.set(std::nullopt);
    original_.reset();
}

std::optional<std::pair<BoundingBoxDelta, BoundingBoxDelta>> GradientTool::gradientStep(
    const Artwork& after, const ToolContext& context) const
{
    const int i = context.activeLayerIndex;
    // Without a history manager there is nowhere to record, so the comparison is skipped.
    if (!context.historyManager || !original_ || i < 0 || std::size_t(i) >= after.layers.size()) return std::nullopt;
    const Trace* cel = activeCelOf(after, after.layers[std::size_t(i)].id);
    if (!cel) return std::nullopt;
    const PixelBuffer& image = cel->image;
    const int w = image.width();
    const auto region = coveredRegion(after, i, w, image.height());
    if (!region) return std::nullopt;
    // Only the covered region can differ from the press pixels.
    const auto before = original_->pixels();
    // Both pictures are read with the same offsets. paintInPlace has already refused differing
    // sizes, so this is called only after it returned true.
    const auto now = image.pixels();
    PixelRect box;
    for (int y = region->minY; y <= region->maxY; ++y)
        for (int x = region->minX; x <= region->maxX; ++x) {
            const std::size_t o = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
            // Grows the box to the smallest rectangle around all changed pixels. Changes at (5, 7)
            // and (9, 8) give a box 5 wide and 2 high, so each side of the step stores 40 bytes.
            if (std::memcmp(before.data() + o, now.data() + o, 4) != 0) box.include(x, y);
        }
    if (box.isEmpty()) return std::nullopt; // no movement, or nothing changed colour
    // Copies the box row by row, since its rows lie a full image width apart in the source.
    const auto cut = [&](std::span<const std::uint8_t> bytes) {
        std::vector<std::uint8_t> out;
        out.reserve(std::size_t(box.width()) * std::size_t(box.height()) * 4);
        for (int y = box.minY; y <= box.maxY; ++y) {
            const auto* from = bytes.data() + (std::size_t(y) * std::size_t(w) + std::size_t(box.minX)) * 4;
            out.insert(out.end(), from, from + std::size_t(box.width()) * 4);
        }
        return out;
    };
    const std::int64_t frame = after.activeFrameIndex;
    return std::pair {BoundingBoxDelta {box.minX, box.minY, box.width(), box.height(), cut(before), i, frame},
        BoundingBoxDelta {box.minX, box.minY, box.width(), box.height(), cut(now), i, frame}};
}

void GradientTool::addGradientEffect(PixelPoint start, PixelPoint end, const ToolContext& constContext)
{
    ToolContext context = constContext;
    std::vector<PixelColor> stops = gradientColors();
    // The tool colours are written into the effect as stops, so the effect holds its own list even
    // when the tool has none.
    if (stops.empty()) stops = {context.effectiveForegroundColor(), context.effectiveBackgroundColor()};
    LayerEffect effect = LayerEffect::make(LayerEffectType::gradient);
    effect.gradientColors = stops;
    effect.gradientStartX = start.x;
    effect.gradientStartY = start.y;
    effect.gradientEndX = end.x;
    effect.gradientEndY = end.y;
    effect.gradientUseDithering = useDithering();
    effect.gradientDitherPattern = std::string(rawValue(ditherPattern()));
    effect.gradientSmoothStops = smoothStops();
    effect.gradientNoiseIntensity = noiseIntensity();

    const int i = context.activeLayerIndex;
    if (i < 0 || std::size_t(i) >= context.artwork.layers.size()) return;
    Artwork work = context.takeWorkingArtwork();
    // Captured before addEffect and again after it, so undo and redo each put back whole effect
    // lists. Shared ownership keeps the lists alive for as long as the history holds the closures.
    auto before = std::make_shared<const EffectLists>(EffectLists::capture(work, i));
    work.addEffect(i, effect);
    auto after = std::make_shared<const EffectLists>(EffectLists::capture(work, i));
    context.updateArtwork(std::move(work));

    // The effect has already been applied at this point; without a history manager it just isn't
    // recorded.
    if (!context.historyManager) return;
    // Copied out of the context because the closures run long after this call and must not refer
    // to its local variables.
    auto get = context.getArtwork;
    auto update = context.updateArtwork;
    const auto restore = [get, update, i](const std::shared_ptr<const EffectLists>& lists) {
        return [get, update, i, lists] {
            // Fetches the artwork as it is when the step runs and replaces only the effect lists,
            // so its pixels are not set back.
            Artwork artwork = get();
            lists->restore(artwork, i);
            update(std::move(artwork));
        };
    };
    context.historyManager->record("Add Gradient Effect", "gradient.tool", HistoryActionCategory::general,
        std::nullopt, std::nullopt, restore(before), restore(after));
}

} // namespace ferno
