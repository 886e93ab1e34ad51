/*
 * Moves an artwork, a buffer or a single colour between RGBA, indexed and grayscale. The
 * conversions of a whole artwork share one path: the solid colours of texts and effects where a
 * conversion for them is given, then the cels layer by layer, then the tiles. The work on a buffer
 * is passed in as a function that returns false when cancelled. Pixels and index planes describe
 * the same picture, so each conversion rewrites or drops the planes along with the pixels.
 * Recolouring and remapping visit only cels that have a plane, and the functions at the end bring
 * stored planes in line with the active palette.
 */
#include "model/ColorModeConverter.h"

#include "model/PaletteIndexPlanes.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ferno::ColorModeConverter {

namespace {

// Each n by n matrix holds 0 to n * n - 1 once, read as [y][x]. ditherThreshold() divides by n *
// n, so a matrix with a repeated or missing value would skew the mix of the two colours.
constexpr std::array<std::array<int, 2>, 2> bayer2 {{{0, 2}, {3, 1}}};
constexpr std::array<std::array<int, 4>, 4> bayer4 {{{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}}};
constexpr std::array<std::array<int, 8>, 8> bayer8 {{
    {0, 48, 12, 60, 3, 51, 15, 63},
    {32, 16, 44, 28, 35, 19, 47, 31},
    {8, 56, 4, 52, 11, 59, 7, 55},
    {40, 24, 36, 20, 43, 27, 39, 23},
    {2, 50, 14, 62, 1, 49, 13, 61},
    {34, 18, 46, 30, 33, 17, 45, 29},
    {10, 58, 6, 54, 9, 57, 5, 53},
    {42, 26, 38, 22, 41, 25, 37, 21},
}};

// Sizes other than 2 and 8 become 4, including 0 and negative ones, so the result can serve as a
// divisor.
int normalizedMatrixSize(int n)
{
    return n == 2 || n == 8 ? n : 4;
}

// Needed after pixels were written through the raw pointer of mutablePixels(): the tiles are
// remade from the new pixels, then the whole buffer is reported as changed.
void markWholeBufferChanged(PixelBuffer& buffer)
{
    buffer.remakeTilesFromPixels();
    // The last two values are the last column and row, 15 and 15 for a 16 by 16 buffer, held at 0
    // when the buffer is empty.
    buffer.includeInDirtyRect(PixelRect {0, 0, std::max(buffer.width() - 1, 0), std::max(buffer.height() - 1, 0)});
    buffer.markAllTilesDirty();
    buffer.advanceGeneration();
}

// A usable palette colour. The index is its place in the palette, not in the swatch list, which is
// shorter when empty slots or repeated colours were left out.
struct Swatch {
    int index;
    double r, g, b;
};

// Finds the two swatches closest by squared RGB distance in one pass. Both comparisons are strict,
// so on a tie the earlier swatch keeps its place. Distances of 9, 4 and 6 in that order end with 4
// as the best and 6 as the second.
DitherMatch nearestTwo(const std::vector<Swatch>& swatches, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    DitherMatch m;
    for (const Swatch& s : swatches) {
        const double dr = double(r) - s.r, dg = double(g) - s.g, db = double(b) - s.b;
        const double d = (dr * dr + dg * dg) + db * db;
        if (d < m.dist1) {
            // The old best moves to second place before it is overwritten; otherwise it would be
            // lost.
            m.best2 = m.best1;
            m.dist2 = m.dist1;
            m.best1 = s.index;
            m.dist1 = d;
        } else if (d < m.dist2) {
            m.best2 = s.index;
            m.dist2 = d;
        }
    }
    return m;
}

// Entry is the plane's integer type and has to hold the palette's size, since entries are places
// plus one. On cancellation the buffer is left half converted and unmarked, so the caller passes a
// copy.
template <class Entry> bool ditherInto(PixelBuffer& work, const Palette& palette, int n, const CancelCheck& isCancelled)
{
    constexpr unsigned limit = std::numeric_limits<Entry>::max();
    const int w = work.width();
    const int h = work.height();
    const std::size_t count = std::size_t(w) * std::size_t(h);

    // Empty slots are never chosen, as in the plain conversion. A colour
    // the palette holds twice is its first swatch, as everywhere an index
    // is found from a colour: the dither goes between two colours, never
    // between two names of one, which would leave the plane naming swatches
    // no later step finds from the pixels again.
    std::vector<Swatch> swatches;
    std::unordered_set<std::uint32_t> seen;
    for (std::size_t i = 0; i < palette.colors.size(); ++i) {
        const PixelColor c = palette.colors[i];
        const std::uint32_t rgb = std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
        // The empty-slot test comes first, so the RGB of an empty slot never enters `seen` and
        // can't shut out a real swatch of the same RGB later in the palette.
        if (!Palette::isEmptySlot(c) && seen.insert(rgb).second)
            swatches.push_back({int(i), double(c.r), double(c.g), double(c.b)});
    }

    // 0 means no swatch, and fully transparent pixels keep it.
    std::vector<Entry> plane(count, 0);
    // Each distinct colour is searched for once. `last` may point into the map while it grows,
    // because an unordered_map does not move its elements on a rehash.
    std::unordered_map<std::uint32_t, DitherMatch> cache;
    cache.reserve(256);
    std::uint32_t lastKey = 0;
    const DitherMatch* last = nullptr;

    std::uint8_t* px = count ? work.mutablePixels().data() : nullptr;
    for (int y = 0; y < h && w > 0; ++y) {
        // Asked once a row, which keeps the check cheap while a large picture can still be stopped
        // midway.
        if (isCancelled && isCancelled()) return false;
        for (int x = 0; x < w; ++x) {
            const std::size_t p = std::size_t(y) * std::size_t(w) + std::size_t(x);
            std::uint8_t* rgba = px + p * 4;
            if (rgba[3] == 0) continue;
            if (swatches.empty()) {
                // Nothing to map to: transparent, as the plain conversion does.
                rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
                continue;
            }
            const std::uint32_t key = std::uint32_t(rgba[0]) << 16 | std::uint32_t(rgba[1]) << 8 | rgba[2];
            // A run of equal pixels skips even the map lookup. The null test is needed because the
            // starting key 0 is also the key of black.
            if (!last || key != lastKey) {
                auto it = cache.find(key);
                if (it == cache.end()) it = cache.emplace(key, nearestTwo(swatches, rgba[0], rgba[1], rgba[2])).first;
                last = &it->second;
                lastKey = key;
            }
            const DitherMatch& m = *last;
            const double sum = m.dist1 + m.dist2;
            // Runs from 0 for an exact match to 0.5 midway between two swatches. For grey 64
            // between black and white the distances are 12288 and 109443, so the ratio is about
            // 0.10. With the 4 by 4 matrix only the thresholds 0 and 1/16 lie below that, so 2
            // pixels of 16 turn white. An exact match passes even the threshold 0, thanks to <=.
            const double ratio = sum > 0 ? m.dist1 / sum : 0.0;
            const int chosen = ratio <= ditherThreshold(n, x, y) ? m.best1 : m.best2;
            // Stored plus one to keep 0 free: the swatch at place 4 is written as 5.
            plane[p] = static_cast<Entry>(std::min<unsigned>(unsigned(chosen) + 1, limit));
            const PixelColor c = palette.colors[std::size_t(chosen)];
            // Only the colour is replaced; the pixel keeps its own alpha.
            rgba[0] = c.r;
            rgba[1] = c.g;
            rgba[2] = c.b;
        }
    }
    markWholeBufferChanged(work);
    // One plane is set and the other cleared, so no plane of the other width is left from an
    // earlier palette.
    if constexpr (sizeof(Entry) == 1) {
        work.setPixelIndices(std::move(plane));
        work.setPixelIndicesWide(std::nullopt);
    } else {
        work.setPixelIndicesWide(std::move(plane));
        work.setPixelIndices(std::nullopt);
    }
    return true;
}

// Whether two buffers hold the very same picture storage (and planes), so
// converting one gives the other's result.
bool sameContent(const PixelBuffer& a, const PixelBuffer& b)
{
    return a.width() == b.width() && a.height() == b.height() && a.sharesPixelsWith(b)
        && a.pixelIndices() == b.pixelIndices() && a.pixelIndicesWide() == b.pixelIndicesWide();
}

using CelConversion = std::function<bool(PixelBuffer&)>; // false: cancelled, buffer unchanged

// Converts the cels of one layer in every frame. Cels sharing a picture get
// one converted picture, again shared. On cancellation every cel of the layer
// gets its previous picture back.
bool convertLayerCels(Artwork& a, const Uuid& layerId, bool onlyIndexed, const CelConversion& convert)
{
    const bool activeValid = a.activeFrameIndex >= 0 && std::size_t(a.activeFrameIndex) < a.frames.size();
    std::vector<std::size_t> order;
    // The active frame goes first because its result is handed to the linked cels by
    // propagateLinkedCel(). Those cels are then found already converted when their turn comes.
    if (activeValid) order.push_back(std::size_t(a.activeFrameIndex));
    for (std::size_t f = 0; f < a.frames.size(); ++f)
        if (!activeValid || f != std::size_t(a.activeFrameIndex)) order.push_back(f);

    // Every cel of the layer is remembered, not only those converted so far, since propagation can
    // write cels the loop has not reached.
    std::vector<std::pair<std::size_t, PixelBuffer>> previous;
    for (std::size_t f = 0; f < a.frames.size(); ++f)
        if (const Trace* cel = a.frames[f].trace(layerId)) previous.emplace_back(f, cel->image);

    std::vector<std::pair<PixelBuffer, PixelBuffer>> converted; // (before, after)
    for (const std::size_t f : order) {
        Trace* cel = a.frames[f].trace(layerId);
        if (!cel) continue;
        PixelBuffer& image = cel->image;
        if (onlyIndexed && !image.hasPixelIndices() && !image.hasPixelIndicesWide()) continue;
        // Compared with the converted pictures: without this test a linked cel that already
        // received the result would be converted a second time.
        const auto done = std::find_if(
            converted.begin(), converted.end(), [&](const auto& entry) { return sameContent(entry.second, image); });
        if (done != converted.end()) continue; // already given the converted picture (linked cel)
        // Compared with the pictures as they were: a cel still sharing an original takes its
        // converted picture, which keeps the two shared.
        const auto twin = std::find_if(
            converted.begin(), converted.end(), [&](const auto& entry) { return sameContent(entry.first, image); });
        if (twin != converted.end()) {
            image = twin->second;
            continue;
        }
        PixelBuffer work = image;
        if (!convert(work)) {
            for (auto& [frame, picture] : previous)
                if (Trace* c = a.frames[frame].trace(layerId)) c->image = picture;
            return false;
        }
        // Recorded before the cel is overwritten, as the first of the pair must be the old picture
        // that later cels are matched against.
        converted.emplace_back(image, work);
        image = work;
        if (activeValid && f == std::size_t(a.activeFrameIndex)) a.propagateLinkedCel(layerId);
    }
    return true;
}

// The returned function holds the palette by reference, so the palette has to outlive it.
CelConversion plainIndexed(const Palette& palette)
{
    return [&palette](PixelBuffer& buffer) {
        // The qualifier selects the buffer conversion in ferno; the plain name would find this
        // namespace's function for a whole artwork.
        ferno::convertToIndexed(buffer, palette);
        return true;
    };
}

// A text draws its runs' colours and an effect its own (an outline's, a
// fill's, a shadow's, a gradient's, a light's): each takes the mode as a
// pixel of that colour does (`convertSolid`, a conversion that maps one
// colour on its own, never dithered: a solid colour has no place in a
// dither pattern), so what they draw lands on the mode's colours too.
template <class Fields> void convertEffectFields(Fields& e, const std::function<void(PixelColor&)>& map)
{
    // A template because effects and their keyframes are different types that share these four
    // fields.
    for (std::optional<PixelColor>* c : {&e.outlineColor, &e.fillColor, &e.shadowColor})
        if (*c) map(**c);
    if (e.gradientColors)
        for (PixelColor& c : *e.gradientColors) map(c);
}

void convertDrawnColors(Artwork& a, const CelConversion& convertSolid)
{
    const std::function<void(PixelColor&)> map = [&](PixelColor& color) {
        // The colour is converted as a one-pixel picture, so it passes through the very code that
        // pixels do and can't drift from it.
        PixelBuffer one = PixelBuffer::filled(1, 1, color.packed());
        convertSolid(one);
        color = one.pixelColor(0, 0);
    };
    const auto convertEffect = [&](LayerEffect& e) {
        convertEffectFields(e, map);
        for (std::optional<PixelColor>* c : {&e.dlColor, &e.dlShadowColor})
            if (*c) map(**c);
        if (e.dlBands)
            for (PixelColor& c : *e.dlBands) map(c);
        if (e.keyframes)
            for (auto& [frame, key] : *e.keyframes) convertEffectFields(key, map);
    };
    for (ArtworkLayer& layer : a.layers) {
        for (LayerEffect& e : layer.effects) convertEffect(e);
        if (!layer.isText || !layer.text) continue;
        for (TextRun& run : layer.text->runs) map(run.color);
    }
    // Cels may carry an effect list of their own in place of the layer's, so those lists are
    // converted as well.
    for (Frame& frame : a.frames)
        for (auto& [id, cel] : frame.traces)
            if (cel.effects && !cel.effects->empty())
                for (LayerEffect& e : cel.effects->mutableList()) convertEffect(e);
}

// Returns false once cancelled. Only the layer in progress gets its pictures back; layers finished
// before it and the drawn colours stay converted, so a caller that may cancel can't take false to
// mean an unchanged artwork.
bool convertAllLayers(Artwork& a, const CelConversion& convert, const CancelCheck& isCancelled,
    const ProgressReport& progress, const CelConversion& convertSolid = {})
{
    if (convertSolid) convertDrawnColors(a, convertSolid);
    // Layers and tilesets count alike, so progress ends at 1.0: three layers and one tileset
    // report 0.25, 0.5, 0.75 and 1.
    const std::size_t count = a.layers.size() + a.tilesets.size();
    std::size_t done = 0;
    for (std::size_t i = 0; i < a.layers.size(); ++i) {
        if (isCancelled && isCancelled()) return false;
        // A missing cel stays missing: an empty one made here would be
        // propagated over a linked layer's picture in every other frame.
        if (!convertLayerCels(a, a.layers[i].id, false, convert)) return false;
        if (progress) progress(double(++done) / double(count));
    }
    // Tilemap layers show their tileset's tiles, not their cels' pixels:
    // the tiles take the mode too. They carry RGBA only, no index plane.
    for (Tileset& tileset : a.tilesets) {
        if (isCancelled && isCancelled()) return false;
        // The tiles are converted in a copy and moved in when all are done, so a cancelled
        // conversion leaves this tileset as it was.
        std::vector<PixelBuffer> tiles = tileset.tiles;
        for (PixelBuffer& tile : tiles) {
            if (!convert(tile)) return false;
            tile.setPixelIndices(std::nullopt);
            tile.setPixelIndicesWide(std::nullopt);
        }
        tileset.tiles = std::move(tiles);
        // The tiles' pixels changed, so an index made from the old ones would no longer match
        // them.
        tileset.rebuildHashIndex();
        ++tileset.contentGeneration;
        if (progress) progress(double(++done) / double(count));
    }
    return true;
}

// The result of each layer is not looked at, so this suits only conversions that always return
// true, as both callers' do.
void convertIndexedLayers(Artwork& a, const CelConversion& convert)
{
    for (std::size_t i = 0; i < a.layers.size(); ++i) convertLayerCels(a, a.layers[i].id, true, convert);
}

} // namespace

double ditherThreshold(int matrixSize, int x, int y)
{
    // For n = 4 and x = -1, the remainder is -1, then -1 + 4 = 3, so the pattern continues
    // unbroken to the left of 0.
    const int n = normalizedMatrixSize(matrixSize);
    // Non-negative remainders, also for negative coordinates.
    const int mx = ((x % n) + n) % n;
    const int my = ((y % n) + n) % n;
    int m = 0;
    switch (n) {
    case 2:
        m = bayer2[std::size_t(my)][std::size_t(mx)];
        break;
    case 8:
        m = bayer8[std::size_t(my)][std::size_t(mx)];
        break;
    default:
        m = bayer4[std::size_t(my)][std::size_t(mx)];
        break;
    }
    // Ranges from 0 to just below 1; for the 4 by 4 matrix the largest is 15/16 = 0.9375.
    return double(m) / double(n * n);
}

PixelColor convertColor(PixelColor color, ColorMode mode, const Palette* palette)
{
    switch (mode) {
    case ColorMode::rgba:
        return color;
    case ColorMode::grayscale:
        return color.grayscale();
    case ColorMode::indexed: {
        // Without a palette to choose from, indexed falls back to grey. A palette in which no
        // nearest colour is found returns the colour unchanged below.
        if (!palette || palette->colors.empty()) return color.grayscale();
        if (color.a == 0) return PixelColor {0, 0, 0, 0};
        const auto index = palette->nearestColorIndex(color);
        return index ? palette->colors[std::size_t(*index)] : color;
    }
    }
    return color;
}

bool ditherBufferToIndexed(PixelBuffer& buffer, const Palette& palette, int matrixSize, const CancelCheck& isCancelled)
{
    const int n = normalizedMatrixSize(matrixSize);
    // Dithering works on a copy, so a cancelled run leaves the caller's buffer untouched.
    PixelBuffer work = buffer;
    // Entries are places plus one: 255 colours reach entry 255, which still fits a byte, while 256
    // colours would reach 256 and need the wide plane.
    const bool finished = palette.colors.size() < 256 ? ditherInto<std::uint8_t>(work, palette, n, isCancelled)
                                                      : ditherInto<std::uint16_t>(work, palette, n, isCancelled);
    if (finished) buffer = work;
    return finished;
}

void convertBufferToGrayscale(PixelBuffer& buffer)
{
    // The planes go first, since their entries would name palette colours the grey pixels no
    // longer show.
    buffer.setPixelIndices(std::nullopt);
    buffer.setPixelIndicesWide(std::nullopt);
    const std::size_t count = std::size_t(buffer.width()) * std::size_t(buffer.height());
    if (count > 0) {
        std::uint8_t* px = buffer.mutablePixels().data();
        std::uint32_t lastKey = 0;
        std::uint8_t lastGrey = 0;
        bool haveLast = false;
        for (std::size_t p = 0; p < count; ++p) {
            std::uint8_t* rgba = px + p * 4;
            if (rgba[3] == 0) continue;
            const std::uint32_t key = std::uint32_t(rgba[0]) << 16 | std::uint32_t(rgba[1]) << 8 | rgba[2];
            if (!haveLast || key != lastKey) {
                // Alpha is set to 255 so that one RGB gives one grey whatever the pixel's own
                // alpha, which also lets the last result be reused across pixels of differing
                // alpha.
                lastGrey = PixelColor {rgba[0], rgba[1], rgba[2], 255}.grayscale().r;
                lastKey = key;
                haveLast = true;
            }
            rgba[0] = rgba[1] = rgba[2] = lastGrey;
        }
    }
    markWholeBufferChanged(buffer);
}

bool convertToIndexed(
    Artwork& artwork, const Palette& palette, const CancelCheck& isCancelled, const ProgressReport& progress)
{
    const CelConversion plain = plainIndexed(palette);
    // The same conversion serves the pictures and the solid colours.
    return convertAllLayers(artwork, plain, isCancelled, progress, plain);
}

bool convertToIndexedDithered(Artwork& artwork, const Palette& palette, int matrixSize, const CancelCheck& isCancelled,
    const ProgressReport& progress)
{
    // isCancelled goes into the dithering too, so a run can stop within a cel and not only between
    // layers. Solid colours take the plain conversion.
    return convertAllLayers(
        artwork, [&](PixelBuffer& buffer) { return ditherBufferToIndexed(buffer, palette, matrixSize, isCancelled); },
        isCancelled, progress, plainIndexed(palette));
}

bool convertToGrayscale(Artwork& artwork, const CancelCheck& isCancelled, const ProgressReport& progress)
{
    const CelConversion grey = [](PixelBuffer& buffer) {
        convertBufferToGrayscale(buffer);
        return true;
    };
    return convertAllLayers(artwork, grey, isCancelled, progress, grey);
}

// Pixels already hold their colours beside the plane, so dropping the planes is enough. No
// conversion for solid colours is passed, and with no cancel check it runs to the end.
void convertToRGBA(Artwork& artwork)
{
    convertAllLayers(artwork,
        [](PixelBuffer& buffer) {
            buffer.setPixelIndices(std::nullopt);
            buffer.setPixelIndicesWide(std::nullopt);
            return true;
        },
        {}, {});
}

// Reaches only cels with an index plane; tiles and the colours of texts and effects stay as they
// are.
void recolorIndexedCels(Artwork& artwork, const Palette& palette)
{
    convertIndexedLayers(artwork, [&](PixelBuffer& buffer) {
        applyPalette(buffer, palette);
        return true;
    });
}

// Visits the same cels as recolorIndexedCels(), but runs them through the conversion that a plain
// change to indexed uses.
void remapIndexedCels(Artwork& artwork, const Palette& palette)
{
    convertIndexedLayers(artwork, [&](PixelBuffer& buffer) {
        ferno::convertToIndexed(buffer, palette);
        return true;
    });
}

namespace {

template <class Sync> void syncPlanesWith(Artwork& artwork, Sync sync)
{
    const auto active = artwork.activePaletteIndex;
    // Without a valid active palette there is nothing to sync against, and all planes stay as they
    // are.
    if (!active || *active < 0 || std::size_t(*active) >= artwork.palettes.size()) return;
    const Palette& palette = artwork.palettes[std::size_t(*active)];
    // A plane is copied only where an entry changes, so linked cels whose
    // planes already agree keep sharing them.
    for (Frame& frame : artwork.frames)
        for (auto& entry : frame.traces) sync(entry.second.image, palette);
}

} // namespace

bool syncStoredIndexPlane(PixelBuffer& image, const Palette& palette, std::span<const Palette> palettes)
{
    return syncPaletteIndices(image, palette, palettes);
}

// Fits one picture's plane to the artwork: a picture without a plane is left alone, outside
// indexed mode the plane is dropped, and in indexed mode it is synced with the active palette. If
// no valid palette is active, the plane is kept unchanged.
void conformIndexPlane(const Artwork& artwork, PixelBuffer& image)
{
    if (!image.pixelIndices() && !image.pixelIndicesWide()) return;
    if (artwork.colorMode != ColorMode::indexed) {
        image.setPixelIndices(std::nullopt);
        image.setPixelIndicesWide(std::nullopt);
        return;
    }
    const auto active = artwork.activePaletteIndex;
    if (active && *active >= 0 && std::size_t(*active) < artwork.palettes.size())
        syncStoredIndexPlane(image, artwork.palettes[std::size_t(*active)], artwork.palettes);
}

void syncStoredIndexPlanes(Artwork& artwork)
{
    // A view, not a copy, of the artwork's palettes; it stays valid because the sync writes only
    // the cels' images.
    const std::span<const Palette> all(artwork.palettes);
    syncPlanesWith(
        artwork, [all](PixelBuffer& image, const Palette& palette) { syncStoredIndexPlane(image, palette, all); });
}

} // namespace ferno::ColorModeConverter
