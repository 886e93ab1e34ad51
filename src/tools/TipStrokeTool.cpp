/*
 * Stamps a brush tip into the active cel one dab at a time and runs the corrections that follow a
 * stroke. A dab first settles its centre, then its set of offsets (scaled, turned or tied to the
 * canvas), and then passes each pixel through the frame, selection, flow and dither tests before
 * the ink blends it. Later dabs depend on what earlier ones left behind: the pixels written, the
 * colours they got and the points plotted. The release passes read those points, so they must run
 * after the last dab and before the points are cleared.
 */
#include "tools/TipStrokeTool.h"

#include "tools/RandomSource.h"

#include <algorithm>
#include <cmath>

namespace ferno {

// Built-in shapes are rebuilt only when size or shape changes, while a custom tip is rebuilt on
// each call because its pixels are not part of the cache key. The reference points into a member,
// so a later call can overwrite what it refers to.
const TipOffsets& TipStrokeTool::stampOffsets()
{
    if (shape == BrushShape::custom) {
        customTip_ = tipAtSize(size);
        return customTip_;
    }
    if (!cachedTip_ || cachedTip_->size != size || cachedTip_->shape != shape)
        cachedTip_ = CachedTip {size, shape, tipAtSize(size)};
    return cachedTip_->offsets;
}

void TipStrokeTool::clearTipCache()
{
    cachedTip_.reset();
    cachedRotation_.reset();
}

// Keeps one turned tip, for the last angle used. It turns the full-size tip, so a dab reduced by
// pressure cannot use it.
const TipOffsets& TipStrokeTool::rotatedStamp(double angle)
{
    if (shape == BrushShape::custom) {
        rotatedCustom_ = rotatedOffsets(stampOffsets(), angle);
        return rotatedCustom_;
    }
    if (!cachedRotation_ || cachedRotation_->size != size || cachedRotation_->shape != shape
        || cachedRotation_->angle != angle)
        cachedRotation_ = CachedRotation {size, shape, angle, rotatedOffsets(stampOffsets(), angle)};
    return cachedRotation_->offsets;
}

void TipStrokeTool::writeTipDab(std::int64_t x, std::int64_t y, Artwork& artwork, const ToolContext& context, int copy)
{
    // Noted before any early return and without jitter, so the release passes see the path as it
    // was passed in, including points that wrote nothing.
    plotted_.push_back({{x, y}, copy});
    const int layerIndex = context.activeLayerIndex;
    const auto frame = celFrame(artwork, layerIndex);
    if (!frame) return;
    const int lw = frame->width;
    const std::int64_t ox = frame->x;
    const std::int64_t oy = frame->y;
    const DabStyle style = dabStyle();
    RandomSource& random = context.random();

    const std::optional<float> pressure = dabPressureFactor(context);
    const double flow = std::clamp(context.brushFlow, 0.0, 1.0);
    // The chance that a pixel of the dab is written: pressure 0.5 with flow 0.8 gives 0.4, so
    // about four pixels in ten pass the random test below.
    const double alphaFactor = (pressure ? double(*pressure) : 1.0) * flow;
    const bool partialFlow = alphaFactor < 1;

    // Jitter pulls the dab towards the previous one and scatters it.
    std::int64_t centreX = x;
    std::int64_t centreY = y;
    const double jitter = context.brushJitter;
    if (jitter > 0 && lastPoint_) {
        // Scatter sets in at jitter 0.5: below that k is 0 and no random number is drawn, from 0.5
        // it is 1, and at 1 it is 2. The pull works at lower values too: jitter 0.25 with x 10 and
        // a previous x of 6 gives 7.5 + 1.5 = 9.
        const auto k = std::int64_t(jitter * 2);
        const std::int64_t rx = k >= 1 ? random.nextInRange(-k, k) : 0;
        const std::int64_t ry = k >= 1 ? random.nextInRange(-k, k) : 0;
        centreX = roundedHalfAway((1 - jitter) * double(x) + jitter * double(lastPoint_->x)) + rx;
        centreY = roundedHalfAway((1 - jitter) * double(y) + jitter * double(lastPoint_->y)) + ry;
    }
    const std::int64_t cx = centreX - ox;
    const std::int64_t cy = centreY - oy;

    const bool scaled = pressure && *pressure < 1 && size >= 2;
    TipOffsets scaledTip;
    // Size 8 at pressure 0.3 gives 2.4, rounded to 2; the lower bound of 1 keeps the lightest
    // touch visible. The result lives in a local because tip may point to it until the loop ends.
    if (scaled) scaledTip = scaledStampOffsets(std::max(int(std::round(*pressure * float(size))), 1));
    const TipOffsets* tip = scaled ? &scaledTip : &stampOffsets();

    // The rotation setting wins over the pen's tilt.
    const int rmin = context.brushRotationMin;
    const int rmax = context.brushRotationMax;
    TipOffsets turned;
    if (rmin != 0 || rmax != 0) {
        const int lo = std::min(rmin, rmax);
        const int hi = std::max(rmin, rmax);
        if (lo == hi && !scaled) {
            tip = &rotatedStamp(lo);
        } else {
            // A random angle would rarely match the cached one, and a reduced tip is not the one
            // the cache holds, so both are turned afresh.
            const double angle = lo == hi ? lo : double(lo + random.nextInRange(0, hi - lo));
            turned = rotatedOffsets(*tip, angle);
            tip = &turned;
        }
    } else if (context.isTabletInput
        && (std::fabs(context.tabletTiltX) > 0.05f || std::fabs(context.tabletTiltY) > 0.05f)) {
        turned = rotatedOffsets(*tip, double(std::atan2(context.tabletTiltY, context.tabletTiltX) * 180.0f / 3.14159265f));
        tip = &turned;
    }

    const int tipW = customWidth;
    const int tipH = customHeight;
    const bool hasCustomSize = shape == BrushShape::custom && tipW >= 1 && tipH >= 1;
    const bool colourTip = hasCustomSize && customColorPixels;
    // A colour tip is sampled at the scale of the full size, also for a reduced dab.
    const int kc = hasCustomSize ? customTipScale(tipW, tipH, size) : 1;
    const int hw = tipW * kc / 2;
    const int hh = tipH * kc / 2;
    const bool anchored = context.tipIsCanvasAligned && hasCustomSize && customPixels;
    TipOffsets square;
    if (anchored) {
        // Replaces whatever tip was chosen above, so scaling and rotation have no effect on a
        // canvas-aligned dab; the custom mask decides which pixels of the square are painted.
        square = canvasAlignedSquare(size);
        tip = &square;
    }

    const bool ramp = context.inkType == InkType::rampShading;
    const bool smart = ramp && context.rampSmartMode;
    const std::optional<std::string> pattern = dabDitherPattern(context, pressure);
    // Pressure drives the dither when there is any. Without it, a pattern at full opacity uses
    // 0.5, since a threshold of 1 would leave the pattern little to hold back.
    const double threshold = pressure ? double(*pressure) : (pattern && style.opacity >= 1 ? 0.5 : style.opacity);
    const int opacityByte = int(std::min(style.opacity * 255, 255.0));

    const PixelColor foreground = context.effectiveForegroundColor();
    InkContext ink = context.inkContext();
    ink.opacity = style.opacity;
    const InkCompositor& compositor = context.activeInk();
    // The direct write skips the ink, the dither and the stroke's colour records, so it is taken
    // only when none of them could alter the plain foreground colour.
    const bool fast = style.allowsFastWrite && context.inkType == InkType::normal && !pattern && alphaFactor >= 1
        && style.opacity >= 1 && !colourTip && !ink.isTransparencyLocked;

    if (artwork.activeFrameIndex < 0 || std::size_t(artwork.activeFrameIndex) >= artwork.frames.size()) return;
    Trace* cel = artwork.frames[std::size_t(artwork.activeFrameIndex)].trace(artwork.layers[std::size_t(layerIndex)].id);
    if (!cel) return;
    PixelBuffer& image = cel->image;
    const std::uint32_t foregroundPacked = foreground.packed();
    for (const IntPoint& o : *tip) {
        const std::int64_t px = cx + o.x;
        const std::int64_t py = cy + o.y;
        if (!frame->contains(px, py)) continue;
        const std::int64_t gx = px + ox;
        const std::int64_t gy = py + oy;
        if (artwork.selection && !artwork.selection->contains(gx, gy)) continue;
        std::int64_t mx = 0;
        std::int64_t my = 0;
        if (anchored) {
            // The second remainder keeps canvas positions left of or above the origin in range:
            // with a tip 4 wide, gx -1 gives -1, then 3. Using canvas coordinates makes
            // neighbouring dabs continue one tiling.
            mx = ((gx % tipW) + tipW) % tipW;
            my = ((gy % tipH) + tipH) % tipH;
            const std::size_t m = std::size_t(my * tipW + mx);
            if (m >= customPixels->size() || (*customPixels)[m] == 0) continue;
        }
        // Key of the pixel in all the per-stroke records, built from the cel frame's width: (5, 2)
        // in a frame 32 wide is 69. A change of width during a stroke would make old keys name
        // other pixels.
        const std::int64_t index = py * lw + px;
        if (partialFlow && random.nextUnit() > alphaFactor) continue;
        if (fast) {
            if (image.pixel(int(px), int(py)) == foregroundPacked) continue;
            image.writePixel(int(px), int(py), foreground);
            recorded_.insert(index);
            continue;
        }
        if (pattern && !passesDabDither(*pattern, gx, gy, threshold, random)) continue;
        const PixelColor current = image.pixelColor(int(px), int(py));
        // In smart mode a pixel is shifted once, however many dabs cross it while its key is kept.
        if (smart && rampShifted_.contains(index)) continue;
        PixelColor source = foreground;
        if (colourTip) {
            // Maps the offset back to a tip pixel: a tip 4 wide at scale 2 has hw 4, so offset -4
            // reads column 0 and offset 3 reads column 3. Offsets outside the tip keep the
            // foreground colour.
            const std::int64_t tx = anchored ? mx : (o.x + hw) / kc;
            const std::int64_t ty = anchored ? my : (o.y + hh) / kc;
            if (tx >= 0 && ty >= 0 && tx < tipW && ty < tipH) {
                const std::size_t q = std::size_t(ty * tipW + tx) * 4;
                if (q + 3 >= customColorPixels->size() || (*customColorPixels)[q + 3] == 0) continue;
                const auto& c = *customColorPixels;
                source = {c[q], c[q + 1], c[q + 2], c[q + 3]};
            }
        }
        PixelColor destination = current;
        // Blending over the snapshot instead of the current pixel stops overlapping dabs from
        // adding up. With partial flow the stroke's own last colour is used instead, so repeated
        // passes do build up.
        if (style.overStrokeStart) {
            const auto own = partialFlow ? strokeColors_.find(index) : strokeColors_.end();
            if (own != strokeColors_.end()) destination = own->second;
            else if (snapshot_) destination = PixelColor::fromPacked(snapshot_->pixel(int(px), int(py)));
        }
        std::optional<PixelColor> result = compositor.composite(source, destination, ink);
        if (!result) continue;
        // Opacity caps how far a low-flow stroke builds up.
        if (partialFlow) result->a = std::uint8_t(std::min(int(result->a), opacityByte));
        // Compared with the pixel now in the image, not with the blend's destination, which may be
        // an older colour.
        if (*result == current) continue;
        image.writePixel(int(px), int(py), *result);
        if (ramp) rampShifted_.insert(index);
        if (style.overStrokeStart) strokeColors_[index] = *result;
        recorded_.insert(index);
    }
    image.advanceGeneration();
}

// The anti-jag pass comes first, so the smoothing works on the corrected line. It needs at least
// three plotted points, the fewest that can form a corner, and a one-pixel tip.
void TipStrokeTool::releasePasses(Artwork& artwork, const ToolContext& context)
{
    if (antiJagMode && size == 1 && plotted_.size() > 2) {
        const DabStyle style = dabStyle();
        // A style that blends over the stroke's start passes its opacity times flow, so 0.8 with
        // flow 0.5 gives 0.4; other styles pass 1.
        const double opacity = style.overStrokeStart ? style.opacity * std::clamp(context.brushFlow, 0.0, 1.0) : 1.0;
        antiJagPass(artwork, context, opacity, style.overStrokeStart);
    }
    if (context.brushSelectiveAAEnabled && !plotted_.empty() && hasLayer(artwork, context.activeLayerIndex)) {
        selectiveAntiAliasPass(artwork, context);
    }
}

} // namespace ferno
