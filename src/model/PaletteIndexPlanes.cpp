/*
 * Moves an indexed picture between its two forms, RGBA pixels and a plane of palette entries, in
 * either direction. Converting builds the plane from the pixels, then paints it straight back so
 * both agree; syncing goes from pixels to plane, and applying a palette goes from plane to pixels.
 * The work is done by templates over the entry type, so the 8-bit and 16-bit planes follow the
 * same rules, and the 16-bit plane is taken first wherever both exist. After painting through raw
 * pixels the tiles must be remade, which applyPalette does before it raises the generation.
 */
#include "model/PaletteIndexPlanes.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

namespace ferno {

namespace {

// The swatches a pixel may be given, with their L*a*b* values worked out once.
struct LabSwatches {
    // Each value carries its palette index because empty slots are left out: for red, empty, blue
    // this holds indices 0 and 2, so a position in the list is not a swatch number.
    std::vector<std::pair<int, LabColor>> swatches;

    explicit LabSwatches(const Palette& palette)
    {
        for (std::size_t i = 0; i < palette.colors.size(); ++i)
            if (!Palette::isEmptySlot(palette.colors[i]))
                swatches.emplace_back(static_cast<int>(i), srgbToLab(palette.colors[i]));
    }

    // The same choice as Palette::nearestColorIndex: the lowest index of the
    // smallest squared distance.
    std::optional<int> nearest(PixelColor color) const
    {
        const LabColor lab = srgbToLab(color);
        std::optional<int> best;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (const auto& [index, s] : swatches) {
            const double dl = lab.l - s.l, da = lab.a - s.a, db = lab.b - s.b;
            const double distance = dl * dl + da * da + db * db;
            // The strict comparison leaves a tie with the earlier swatch, and the list is in
            // ascending index order. Taking the first swatch unconditionally means a list with
            // swatches always yields an index, which syncPlane relies on when it dereferences the
            // result.
            if (!best || distance < bestDistance) {
                best = index;
                bestDistance = distance;
            }
        }
        return best;
    }
};

// Starts with every entry at 0, so a pixel that is skipped, or that the loop never reaches, counts
// as transparent.
template <class Entry>
std::vector<Entry> buildPlane(std::span<const std::uint8_t> pixels, std::size_t count, const Palette& palette)
{
    constexpr unsigned limit = std::numeric_limits<Entry>::max();
    std::vector<Entry> plane(count, 0);
    const LabSwatches swatches(palette);
    if (swatches.swatches.empty()) return plane; // no colours, or only empty slots: every entry 0
    std::unordered_map<std::uint32_t, Entry> cache;
    cache.reserve(std::min<std::size_t>(count, 256));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = i * 4;
        // Pixel data shorter than count ends the search here and leaves the remaining entries at
        // 0.
        if (at + 3 >= pixels.size()) break;
        if (pixels[at + 3] == 0) continue;
        // Red 0x12, green 0x34 and blue 0x56 give the key 0x123456. Alpha is left out, so pixels
        // that differ only in a non-zero alpha share one search and one entry.
        const std::uint32_t key = std::uint32_t(pixels[at]) << 16 | std::uint32_t(pixels[at + 1]) << 8 | pixels[at + 2];
        if (const auto hit = cache.find(key); hit != cache.end()) {
            plane[i] = hit->second;
            continue;
        }
        const auto index = swatches.nearest(PixelColor {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]});
        if (!index) continue;
        // Entries are one above the swatch index because 0 is taken by transparency. The limit
        // stops a high index from wrapping: in an 8-bit plane index 300 would become 255, not 301
        // - 256 = 45.
        const auto entry = static_cast<Entry>(std::min<unsigned>(static_cast<unsigned>(*index) + 1, limit));
        plane[i] = entry;
        cache.emplace(key, entry);
    }
    return plane;
}

// Visits every pixel whose plane entry names a colour (0 transparent
// black, k swatch k - 1; entries beyond the palette are skipped) with the
// pixel's byte offset; stops when the visitor returns false.
template <class Entry, class Visit>
bool forEachPlaneColor(std::size_t pixelBytes, const std::vector<Entry>& plane, const Palette& palette, Visit visit)
{
    const std::size_t swatchCount = palette.colors.size();
    for (std::size_t i = 0; i < plane.size(); ++i) {
        const std::size_t at = i * 4;
        // A plane longer than the pixel data is cut off here, so a visitor can use all four bytes
        // from `at`.
        if (at + 3 >= pixelBytes) break;
        const std::size_t k = plane[i];
        // The last valid entry equals the swatch count: with four swatches, entry 4 names swatch 3
        // and entry 5 is skipped.
        if (k > swatchCount) continue;
        if (!visit(at, k == 0 ? PixelColor {0, 0, 0, 0} : palette.colors[k - 1])) return false;
    }
    return true;
}

template <class Entry>
void paintFromPlane(std::span<std::uint8_t> pixels, const std::vector<Entry>& plane, const Palette& palette)
{
    forEachPlaneColor(pixels.size(), plane, palette, [&](std::size_t at, PixelColor c) {
        pixels[at] = c.r;
        pixels[at + 1] = c.g;
        pixels[at + 2] = c.b;
        pixels[at + 3] = c.a;
        return true;
    });
}

// Stops at the first pixel that differs. Skipped entries count as shown, since painting would
// leave those pixels alone too.
template <class Entry>
bool planeShown(std::span<const std::uint8_t> pixels, const std::vector<Entry>& plane, const Palette& palette)
{
    return forEachPlaneColor(pixels.size(), plane, palette, [&](std::size_t at, PixelColor c) {
        return pixels[at] == c.r && pixels[at + 1] == c.g && pixels[at + 2] == c.b && pixels[at + 3] == c.a;
    });
}

template <class Entry> void remap(std::vector<Entry>& plane, std::span<const int> mapping)
{
    // Signed and 64 bits wide, so that adding 1 to the largest int cannot overflow and a negative
    // result can be clamped to 0.
    constexpr std::int64_t limit = std::numeric_limits<Entry>::max();
    for (auto& entry : plane) {
        const std::size_t k = entry;
        if (k == 0 || k > mapping.size()) continue;
        // With the mapping {2, 0, -1}, entry 1 becomes 3, entry 2 becomes 1 and entry 3 becomes 0.
        // Each entry is looked up once by its old value, so swapped swatches do not chain.
        entry = static_cast<Entry>(std::clamp<std::int64_t>(std::int64_t(mapping[k - 1]) + 1, 0, limit));
    }
}

// Whether entry k names exactly this colour in the palette.
bool names(const Palette& palette, std::size_t k, std::uint32_t packed)
{
    return k >= 1 && k <= palette.colors.size() && palette.colors[k - 1].packed() == packed;
}

// The two member pointers let one body serve both plane widths. Reading goes through the const
// getter, and the mutable one, which gives this buffer its own copy of a shared plane, is called
// only once something has to change.
template <class Entry>
bool syncPlane(PixelBuffer& buffer, const Palette& palette, std::span<const Palette> others,
    const std::vector<Entry>* (PixelBuffer::*plane)() const, std::vector<Entry>* (PixelBuffer::*mutablePlane)())
{
    constexpr unsigned limit = std::numeric_limits<Entry>::max();
    const auto width = static_cast<std::size_t>(buffer.width());
    const std::size_t count = width * static_cast<std::size_t>(buffer.height());
    const std::size_t swatchCount = palette.colors.size();
    const LabSwatches swatches(palette);
    // One past the palette, so four empty slots give entry 5, which painting skips.
    const auto unnamed = static_cast<Entry>(std::min<std::size_t>(swatchCount + 1, limit));
    std::unordered_map<std::uint32_t, Entry> nearest;
    // Neither way of reading builds the flat array, so a sync leaves an unbuilt picture unbuilt.
    const bool flat = buffer.hasBuiltPixels();
    const std::vector<Entry>* read = (buffer.*plane)();
    std::vector<Entry>* write = nullptr;
    bool changed = false;
    // Lengthening comes before the loop so that every pixel has an entry to read. It counts as a
    // change even if all the new entries stay 0.
    if (read->size() < count) {
        write = (buffer.*mutablePlane)();
        write->resize(count, 0);
        read = write;
        changed = true;
    }
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
            const std::uint32_t packed = flat ? buffer.pixel(x, y) : buffer.pixelFromTiles(x, y);
            const std::size_t entry = (*read)[i];
            if (names(palette, entry, packed)) continue;
            if (entry >= 1 && std::ranges::any_of(others, [&](const Palette& p) { return names(p, entry, packed); }))
                continue;
            Entry wanted = 0;
            // Alpha is the top byte of the packed value. At alpha 0 the entry becomes 0 whatever
            // red, green and blue hold.
            if (packed >> 24 != 0) {
                if (swatches.swatches.empty()) {
                    wanted = unnamed;
                } else if (const auto hit = nearest.find(packed); hit != nearest.end()) {
                    wanted = hit->second;
                } else {
                    const int index = *swatches.nearest(PixelColor::fromPacked(packed));
                    wanted = static_cast<Entry>(std::min<unsigned>(static_cast<unsigned>(index) + 1, limit));
                    nearest.emplace(packed, wanted);
                }
            }
            // Tested before the plane is made writable, so a plane that already agrees stays
            // shared with its copies.
            if (entry == wanted) continue;
            if (!write) {
                // Reading moves to the writable plane too, because the plane read so far may be
                // the shared block this buffer has just let go of.
                write = (buffer.*mutablePlane)();
                read = write;
            }
            (*write)[i] = wanted;
            changed = true;
        }
    return changed;
}

} // namespace

bool syncPaletteIndices(PixelBuffer& buffer, const Palette& palette)
{
    return syncPaletteIndices(buffer, palette, {});
}

bool syncPaletteIndices(PixelBuffer& buffer, const Palette& palette, std::span<const Palette> others)
{
    if (buffer.width() < 1 || buffer.height() < 1) return false;
    if (buffer.hasPixelIndicesWide())
        return syncPlane<std::uint16_t>(
            buffer, palette, others, &PixelBuffer::pixelIndicesWide, &PixelBuffer::mutablePixelIndicesWide);
    if (buffer.hasPixelIndices())
        return syncPlane<std::uint8_t>(
            buffer, palette, others, &PixelBuffer::pixelIndices, &PixelBuffer::mutablePixelIndices);
    return false;
}

void convertToIndexed(PixelBuffer& buffer, const Palette& palette)
{
    const std::size_t count = static_cast<std::size_t>(buffer.width()) * static_cast<std::size_t>(buffer.height());
    // 255 swatches need entries 1 to 255, which just fit a byte; a 256th swatch would need entry
    // 256.
    if (palette.colors.size() < 256) {
        buffer.setPixelIndices(buildPlane<std::uint8_t>(buffer.pixels(), count, palette));
        // A 16-bit plane left behind would win over the new one in applyPalette and paint old
        // entries.
        buffer.setPixelIndicesWide(std::nullopt);
    } else {
        buffer.setPixelIndicesWide(buildPlane<std::uint16_t>(buffer.pixels(), count, palette));
        buffer.setPixelIndices(std::nullopt);
    }
    applyPalette(buffer, palette);
}

void keepPaletteIndexPlanes(const PixelBuffer& before, PixelBuffer& after)
{
    const bool sameSize = before.width() == after.width() && before.height() == after.height();
    // An empty vector still counts as a plane, unlike nullopt. It is shorter than the picture, so
    // the next sync lengthens it and works out its entries.
    if (const auto* plane = before.pixelIndices())
        after.setPixelIndices(sameSize ? *plane : std::vector<std::uint8_t> {});
    if (const auto* wide = before.pixelIndicesWide())
        after.setPixelIndicesWide(sameSize ? *wide : std::vector<std::uint16_t> {});
}

void applyPalette(PixelBuffer& buffer, const Palette& palette)
{
    if (!buffer.hasPixelIndices() && !buffer.hasPixelIndicesWide()) return;
    // Read the plane before asking for writable pixels: both may be shared.
    if (const auto* wide = buffer.pixelIndicesWide()) {
        // An empty plane has nothing to paint, so the flat array is neither built nor copied for
        // writing.
        if (!wide->empty()) paintFromPlane(buffer.mutablePixels(), *wide, palette);
    } else if (const auto* narrow = buffer.pixelIndices()) {
        if (!narrow->empty()) paintFromPlane(buffer.mutablePixels(), *narrow, palette);
    }
    // Painting wrote only the flat bytes. Without this step the tiles would go on holding the old
    // colours.
    buffer.remakeTilesFromPixels();
    buffer.advanceGeneration();
}

bool showsPalette(const PixelBuffer& buffer, const Palette& palette)
{
    // The same plane is chosen as in applyPalette, otherwise the answer could be about a plane
    // that would not be painted.
    if (const auto* wide = buffer.pixelIndicesWide()) return planeShown(buffer.pixels(), *wide, palette);
    if (const auto* narrow = buffer.pixelIndices()) return planeShown(buffer.pixels(), *narrow, palette);
    return true;
}

bool replaceIndexedColor(PixelBuffer& buffer, int index, std::uint32_t color)
{
    const auto* wide = buffer.pixelIndicesWide();
    const auto* narrow = buffer.pixelIndices();
    if (!wide && !narrow) return false;
    // Entry 0 marks transparent pixels, not a swatch: an index of -1 must not
    // repaint them, and an index no plane entry can hold matches nothing.
    if (index < 0 || index >= 65535) return false;
    // Index 254 gives 255, the highest entry of an 8-bit plane, and 65534 gives 65535, the highest
    // of a 16-bit one.
    const auto target = static_cast<std::size_t>(index) + 1;
    const PixelColor c = PixelColor::fromPacked(color);
    const auto width = static_cast<std::size_t>(buffer.width());
    const std::size_t pixelCount = width * static_cast<std::size_t>(buffer.height());
    // Held to the pixel count so that every position lies inside the picture. A width of 0 makes
    // this 0, and the loop never divides by it.
    const std::size_t planeSize = std::min(wide ? wide->size() : narrow->size(), pixelCount);
    // Pixel writes never touch the planes, so the plane read here stays put.
    bool wrote = false;
    for (std::size_t i = 0; i < planeSize; ++i) {
        const std::size_t entry = wide ? (*wide)[i] : (*narrow)[i];
        if (entry != target) continue;
        // Entry 13 of a picture 5 pixels wide is column 3, row 2.
        if (!buffer.writePixel(static_cast<int>(i % width), static_cast<int>(i / width), c)) continue;
        buffer.advanceGeneration();
        wrote = true;
    }
    return wrote;
}

void remapPaletteIndices(PixelBuffer& buffer, std::span<const int> mapping)
{
    if (buffer.hasPixelIndicesWide()) {
        // Asking for the mutable plane detaches it first, so a copy of the buffer that shares it
        // keeps its old numbering.
        remap(*buffer.mutablePixelIndicesWide(), mapping);
    } else if (buffer.hasPixelIndices()) {
        remap(*buffer.mutablePixelIndices(), mapping);
    }
}

} // namespace ferno
