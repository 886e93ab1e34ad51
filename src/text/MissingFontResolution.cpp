/*
 * Settles the fonts an artwork names but the library lacks, one at a time, by asking the prompt
 * what to do. The answer leads to importing a file and pointing the runs at it, to turning the
 * affected text layers into pictures, or to switching the runs to the default font. A cancelled
 * file choice or a failed import also ends in the default font. The boolean passed back up tells
 * whether the artwork itself was changed, not whether a font was imported.
 */
#include "text/MissingFontResolution.h"

#include "kit/ToastCenter.h"
#include "platform/image/ImageCodec.h"
#include "text/FontManager.h"
#include "text/TextRasterizer.h"

#include <algorithm>

namespace ferno {

namespace missingFontText {

std::string message(const FontRef& missing)
{
    return "Missing font: " + missing.name;
}

std::string panelMessage(const FontRef& missing)
{
    return "Locate pixel font '" + missing.name + "' (.bdf, .fnt, or .png + .json)";
}

} // namespace missingFontText

namespace {

// One matching run is enough, so a layer that mixes fonts is rasterized as a whole.
bool usesFont(const TextContent& text, const FontRef& font)
{
    return std::any_of(text.runs.begin(), text.runs.end(), [&](const TextRun& run) { return run.fontRef == font; });
}

// The default is looked up at each call, so it can be a font imported for an earlier missing one.
bool substituteDefault(Artwork& artwork, const FontRef& missing, const FontManager& fonts)
{
    return substituteMissingFont(artwork, missing, fonts.defaultFontRef());
}

// The decoded snapshot copied as it is, transparent pixels included, where
// it lies on the canvas.
std::optional<PixelBuffer> snapshotPicture(const Artwork& artwork, const TextContent& text)
{
    if (!text.cachedRasterSnapshot) return std::nullopt;
    RgbaImage image;
    try {
        image = decodeImage(*text.cachedRasterSnapshot);
    } catch (const std::exception&) {
        return std::nullopt; // drawn from the fonts instead
    }
    // Negative canvas sizes become 0, and long long keeps the sums of origin and image size below
    // from overflowing int.
    const long long w = std::max(artwork.width, 0), h = std::max(artwork.height, 0);
    std::vector<std::uint8_t> canvas(PixelBuffer::byteCount(int(w), int(h)), 0);
    const long long ox = text.boxMode.origin.x, oy = text.boxMode.origin.y;
    // The columns of the canvas that the picture covers. With origin x -2, an image 10 wide and a
    // canvas 6 wide, c0 is 0 and c1 is 6, so each row copies 6 pixels starting at image column 2.
    // When c1 is not above c0 the loop never runs and the canvas stays transparent.
    const long long c0 = std::max(ox, 0LL), c1 = std::min(ox + image.width, w);
    for (long long r = 0; r < image.height && c1 > c0; ++r) {
        const long long y = oy + r;
        if (y < 0 || y >= h) continue;
        const std::uint8_t* from = image.pixel(int(c0 - ox), int(r));
        std::copy_n(from, std::size_t(c1 - c0) * 4, &canvas[std::size_t(y * w + c0) * 4]);
    }
    return PixelBuffer(int(w), int(h), std::span<const std::uint8_t>(canvas));
}

} // namespace

bool resolveMissingFonts(Artwork& artwork, const std::vector<FontRef>& fonts, const MissingFontServices& services)
{
    bool changed = false;
    for (const FontRef& font : fonts) {
        if (services.fonts.find(font)) continue; // an earlier "Locate…" imported it
        // The call must stand left of the ||; the other way round, the first change would keep the
        // remaining fonts from being asked about.
        changed = resolveMissingFont(artwork, font, services) || changed;
    }
    return changed;
}

bool resolveMissingFont(Artwork& artwork, const FontRef& missing, const MissingFontServices& services)
{
    switch (services.prompt.askAbout(missing)) {
    case MissingFontPrompt::Choice::locate:
        return locateMissingFont(artwork, missing, services);
    case MissingFontPrompt::Choice::rasterize:
        return rasterizeMissingFontLayers(artwork, missing, services.fonts);
    case MissingFontPrompt::Choice::substituteDefault:
        break;
    }
    return substituteDefault(artwork, missing, services.fonts);
}

bool locateMissingFont(Artwork& artwork, const FontRef& missing, const MissingFontServices& services)
{
    const auto file = services.prompt.locateFontFile(missing);
    // No file chosen means the default font, so the runs do not stay on the missing one.
    if (!file) return substituteDefault(artwork, missing, services.fonts);
    // The font readers keep their limits; the stored copy is named inside
    // the fonts folder whatever the picked file is called.
    const FontImportResult result = importFontReportingFailure(services.fonts, *file);
    if (const auto* failure = std::get_if<std::string>(&result)) {
        services.toasts.showMessage("Couldn't import font: " + *failure);
        return substituteDefault(artwork, missing, services.fonts);
    }
    const FontRef& imported = std::get<FontRef>(result);
    // Contents are compared by checksum, not by name. A different font is still used, and the
    // toast tells the user so.
    if (imported.checksum != missing.checksum)
        services.toasts.showMessage(
            "Font '" + imported.name + "' has different contents \xE2\x80\x94 substituted for " + missing.name);
    // If the located file is the very font that was missing, both references match and this
    // returns false: the font is now registered and the artwork needs no change.
    return substituteMissingFont(artwork, missing, imported);
}

bool substituteMissingFont(Artwork& artwork, const FontRef& missing, const FontRef& replacement)
{
    if (missing == replacement) return false;
    bool changed = false;
    for (ArtworkLayer& layer : artwork.layers) {
        if (!layer.isText || !layer.text) continue;
        bool layerChanged = false;
        for (TextRun& run : layer.text->runs)
            if (run.fontRef == missing) {
                run.fontRef = replacement;
                layerChanged = true;
            }
        // Only layers that had a run replaced are normalized and count as a change.
        if (!layerChanged) continue;
        layer.text->normalizeRuns();
        changed = true;
    }
    return changed;
}

bool rasterizeMissingFontLayers(Artwork& artwork, const FontRef& missing, const FontManager& fonts)
{
    bool changed = false;
    for (ArtworkLayer& layer : artwork.layers) {
        if (!layer.isText || !layer.text || !usesFont(*layer.text, missing)) continue;
        // Drawn before the text is reset below, since the drawing reads it. The picture has the
        // size of the canvas, so the cel can sit at (0, 0).
        const PixelBuffer raster = rasterizeTextObject(artwork, *layer.text, fonts);
        layer.isText = false;
        layer.text.reset();
        const auto freshCel = [&raster] {
            Trace cel; // a new id at (0, 0), opaque, unshared, no grid, no effects
            cel.image = raster;
            return cel;
        };
        bool hadCel = false;
        // Every frame that has a cel for this layer gets the same picture, each in a Trace built
        // anew by freshCel.
        for (Frame& frame : artwork.frames)
            if (Trace* cel = frame.trace(layer.id)) {
                *cel = freshCel();
                hadCel = true;
            }
        if (!hadCel) {
            // An artwork without frames gets one, so the picture is not lost.
            if (artwork.frames.empty()) artwork.frames.push_back(Frame {});
            const long long last = (long long)artwork.frames.size() - 1;
            // The active index may lie outside the frames: with 3 frames, 7 becomes 2 and -1
            // becomes 0. The frame added above keeps last from being -1, which would make the
            // clamp invalid.
            const long long index = std::clamp<long long>(artwork.activeFrameIndex, 0, last);
            artwork.frames[std::size_t(index)].traces.insert_or_assign(layer.id, freshCel());
        }
        changed = true;
    }
    return changed;
}

// A stored snapshot comes first, as it can be shown without the missing font. Text without one, or
// with one that does not decode, is drawn through the library.
PixelBuffer rasterizeTextObject(const Artwork& artwork, const TextContent& text, const FontManager& fonts)
{
    if (auto picture = snapshotPicture(artwork, text)) return std::move(*picture);
    return flattenedTextPicture(text, artwork.width, artwork.height, fonts);
}

} // namespace ferno
