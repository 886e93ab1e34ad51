// Sorting the active palette and the document palette of artwork colours.

#include "history/HistoryManager.h"
#include "libraries/PaletteManager.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace ferno {

std::function<void(const std::function<void(PaletteManager&)>&)> PaletteManager::weakly() const
{
    return [weak = std::weak_ptr(self_)](const std::function<void(PaletteManager&)>& act) {
        const auto self = weak.lock();
        if (PaletteManager* manager = self ? *self : nullptr) act(*manager);
    };
}

namespace {

bool sameColours(std::vector<PixelColor> a, std::vector<PixelColor> b)
{
    if (a.size() != b.size()) return false;
    const auto packed = [](PixelColor c) { return c.packed(); };
    std::ranges::sort(a, {}, packed);
    std::ranges::sort(b, {}, packed);
    return std::ranges::equal(a, b, {}, packed, packed);
}

} // namespace

void PaletteManager::keepOrder(const Palette& palette)
{
    if (palette.id == documentPaletteID || isBuiltInPalette(palette))
        saveBuiltInOrder(palette);
    else
        writePaletteFile(palette);
}

std::map<int, int> PaletteManager::swatchUsageCounts(const Palette& palette, const Artwork& artwork)
{
    std::map<int, int> counts;
    if (artwork.activeFrameIndex < 0 || static_cast<std::size_t>(artwork.activeFrameIndex) >= artwork.frames.size())
        return counts;
    const Frame& frame = artwork.frames[static_cast<std::size_t>(artwork.activeFrameIndex)];
    std::unordered_map<std::uint32_t, int> indexOf;
    for (std::size_t k = 0; k < palette.colors.size(); ++k) indexOf[palette.colors[k].packed()] = static_cast<int>(k);
    std::unordered_map<int, int> tally;
    for (const ArtworkLayer& layer : artwork.layers) {
        // Only the layer's own flag: a layer in a hidden group still counts.
        if (!layer.isVisible) continue;
        const Trace* cel = frame.trace(layer.id);
        if (!cel) continue;
        const PixelBuffer& image = cel->image;
        for (std::size_t t = 0; t < image.tileCount(); ++t) {
            const PixelTile& tile = image.tile(t);
            const std::uint8_t* px = tile.data();
            if (!px) continue;
            for (std::size_t b = 0; b < tile.byteSize(); b += 4) {
                if (px[b + 3] == 0) continue;
                const auto it = indexOf.find(PixelColor {px[b], px[b + 1], px[b + 2], px[b + 3]}.packed());
                if (it != indexOf.end()) ++tally[it->second];
            }
        }
    }
    counts.insert(tally.begin(), tally.end());
    return counts;
}

void PaletteManager::sortActivePalette(PaletteSortOrder order, const Artwork* artwork)
{
    landPendingFirst();
    const int i = activePaletteIndex();
    if (!inside(i)) return;
    const Palette before = palettes()[static_cast<std::size_t>(i)];
    const bool slot = before.id == documentPaletteID;
    const bool builtIn = isBuiltInPalette(before);
    // Built-ins and the document palette sort in place; a locked palette of
    // the user's does not sort.
    if (before.isLocked && !slot && !builtIn) return;
    Palette after = before;
    switch (order) {
    case PaletteSortOrder::index: {
        const auto& builtIns = Palette::builtInPalettes();
        auto it = slot || builtIn ? std::ranges::find(builtIns, before.name, &Palette::name) : builtIns.end();
        // A palette only named like a built-in (an imported file, a rename)
        // holds colours of its own: the built-in's order is its index order
        // only when it holds the built-in's colours.
        if (it != builtIns.end() && !sameColours(it->colors, before.colors)) it = builtIns.end();
        if (it != builtIns.end()) {
            after.colors = it->colors;
            after.isCustomColor.assign(after.colors.size(), false);
            after.colorNames.clear();
            // Its reference order is its own colours now, as a palette
            // read from a file without one takes them: a save and reopen
            // gives the palette back as it was.
            after.originalColors = after.colors;
        } else if (!after.restoreOriginalOrder()) {
            return;
        }
        break;
    }
    case PaletteSortOrder::red:
        after.sortColors(Palette::byColor(PixelColor::sortsBeforeByRed));
        break;
    case PaletteSortOrder::green:
        after.sortColors(Palette::byColor(PixelColor::sortsBeforeByGreen));
        break;
    case PaletteSortOrder::blue:
        after.sortColors(Palette::byColor(PixelColor::sortsBeforeByBlue));
        break;
    case PaletteSortOrder::hue:
        after.sortColors(Palette::byColor(PixelColor::sortsBeforeByHueStep));
        break;
    case PaletteSortOrder::saturation:
        after.sortColors(Palette::byColor(PixelColor::sortsBeforeBySaturationAndHue));
        break;
    case PaletteSortOrder::value:
        after.sortColors(Palette::byColor(PixelColor::sortsBeforeByLuminance));
        break;
    case PaletteSortOrder::custom:
        return;
    case PaletteSortOrder::ratio: {
        if (!artwork) return;
        const std::map<int, int> counts = swatchUsageCounts(after, *artwork);
        after.sortColors([&counts](const PaletteEntry& a, const PaletteEntry& b) {
            return Palette::sortsBeforeByUsage(counts, a, b);
        });
        break;
    }
    }
    setEntry(i, after);
    if (slot) documentPalette.set(after);
    keepOrder(after);
    // An indexed artwork drawn from the palette keeps its colours: its
    // indices follow the swatches to their new places, in this step. A
    // colour given twice is one colour, whichever of its places it takes.
    if (onIndicesRemapped && after.colors != before.colors) {
        std::vector<int> map(before.colors.size());
        std::vector<bool> taken(after.colors.size(), false);
        for (std::size_t from = 0; from < before.colors.size(); ++from) {
            map[from] = int(from);
            for (std::size_t to = 0; to < after.colors.size(); ++to)
                if (!taken[to] && after.colors[to] == before.colors[from]) {
                    taken[to] = true;
                    map[from] = int(to);
                    break;
                }
        }
        telling([&] { onIndicesRemapped(map); });
    }
    // Recorded also when the order did not change: the user asked for it.
    if (!historyManager) return;
    const auto run = weakly();
    recordStep(
        paletteSortStepName(order), "arrow.up.arrow.down",
        [run, before] { run([&](PaletteManager& m) { m.restoreSortedPalette(before); }); },
        [run, after] { run([&](PaletteManager& m) { m.restoreSortedPalette(after); }); });
}

void PaletteManager::restoreSortedPalette(const Palette& palette)
{
    const auto at = findPalette(palette.id);
    if (!at) return;
    setEntry(*at, palette);
    if (palette.id == documentPaletteID) documentPalette.set(palette);
    keepOrder(palette);
}

// ---- The document palette of artwork colours -----------------------------

void PaletteManager::setArtworkColorsPalette(const std::vector<PixelColor>& colors)
{
    const std::optional<Palette>& current = documentPalette();
    // A document without colours gets no palette of them until it has some.
    if (!current && colors.empty()) return;
    if (current && current->colors == colors) return;
    std::vector<PixelColor> list;
    if (!current) {
        list = colors;
    } else {
        // The colours still used keep the order the palette gave them (a
        // sort of it survives rescans); new ones follow in the given order.
        std::unordered_set<std::uint32_t> given;
        for (const PixelColor& c : colors) given.insert(c.packed());
        std::unordered_set<std::uint32_t> listed;
        for (const PixelColor& c : current->colors)
            if (given.contains(c.packed()) && listed.insert(c.packed()).second) list.push_back(c);
        for (const PixelColor& c : colors)
            if (listed.insert(c.packed()).second) list.push_back(c);
        if (list == current->colors) return;
    }
    Palette rebuilt(documentPaletteName, std::move(list), true);
    rebuilt.id = documentPaletteID;
    if (current) rebuilt.ramps = current->ramps;
    documentPalette.set(rebuilt);
    if (const auto at = findPalette(documentPaletteID)) setEntry(*at, std::move(rebuilt));
}

void PaletteManager::saveArtworkColorsPalette()
{
    if (!documentPalette()) return;
    addPalette(Palette(documentPaletteName, documentPalette()->colors, false));
}

} // namespace ferno
