// Moving swatches of the active palette by hand.

#include "history/HistoryManager.h"
#include "libraries/PaletteManager.h"

#include <algorithm>

namespace ferno {

namespace {

// Ramp indices that name a swatch before the move follow it; others stay.
void renumberRamps(Palette& p, const std::vector<int>& map)
{
    // The map is read as old index to new index. With map {1, 2, 0}, ramp indices {0, 2, 5} become
    // {1, 0, 5}: the 5 lies outside the map and is kept.
    const auto size = static_cast<int>(map.size());
    for (ColorRamp& ramp : p.ramps)
        for (int& k : ramp.indices)
            if (k >= 0 && k < size) k = map[static_cast<std::size_t>(k)];
}

} // namespace

// Shared by undo and redo: puts a whole stored palette back and passes on the map that belongs to
// that direction. The palette is looked up by id because its position may have changed since the
// step was recorded; if it is gone, nothing happens.
void PaletteManager::restoreMovedPalette(const Palette& palette, const std::vector<int>& map)
{
    const auto at = findPalette(palette.id);
    if (!at) return;
    setEntry(*at, palette);
    keepOrder(palette);
    // No structure notice here: its receivers record steps of their own,
    // which inside an undo would drop the steps ahead. The map alone keeps
    // indexed pixels in step.
    if (onIndicesRemapped) onIndicesRemapped(map);
}

// The undo closure owns the palette from before the move and the inverse map, the redo closure the
// palette after it and the forward map. Each state must stay paired with its own map, or ramps and
// indexed pixels would disagree.
void PaletteManager::recordMove(
    const std::string& actionName, Palette before, Palette after, const std::vector<int>& map, std::vector<int> inverse)
{
    if (!historyManager) return;
    const auto run = weakly();
    recordStep(
        actionName, "arrow.up.arrow.down",
        [run, before = std::move(before), inverse = std::move(inverse)] {
            run([&](PaletteManager& m) { m.restoreMovedPalette(before, inverse); });
        },
        [run, after = std::move(after), map] { run([&](PaletteManager& m) { m.restoreMovedPalette(after, map); }); });
}

void PaletteManager::moveSwatch(int from, int to)
{
    // Comes before the active palette is read, so that the copy taken below includes whatever this
    // call lands.
    landPendingFirst();
    // The grid decides beforehand whether a locked palette is duplicated.
    const int i = activePaletteIndex();
    if (!inside(i)) return;
    const Palette before = palettes()[static_cast<std::size_t>(i)];
    Palette after = before;
    after.moveColor(from, to);
    // Compares contents, not positions: swapping two swatches of equal colour and name does not
    // count as a move. The map then stays empty, and neither a remap nor a history step follows.
    const bool moved = after.colors != before.colors || after.colorNames != before.colorNames;
    std::vector<int> map;
    if (moved) {
        map = moveIndexRemap(static_cast<int>(before.colors.size()), {from}, to);
        renumberRamps(after, map);
    }
    setEntry(i, after);
    keepOrder(after);
    if (!moved) return;
    if (onIndicesRemapped) telling([&] { onIndicesRemapped(map); });
    // Comes last because it moves from the new palette, which setEntry and keepOrder still need
    // above.
    recordMove("Move Swatch", before, std::move(after), map, inverseIndexRemap(map));
}

// Moves several swatches as one block. A single index is handed to moveSwatch, so it follows that
// method's rules on unchanged palettes and its step name.
void PaletteManager::moveSwatches(const std::set<int>& indices, int to)
{
    landPendingFirst();
    if (indices.empty()) return;
    if (indices.size() == 1) {
        moveSwatch(*indices.begin(), to);
        return;
    }
    const int i = activePaletteIndex();
    if (!inside(i)) return;
    const Palette before = palettes()[static_cast<std::size_t>(i)];
    const int n = static_cast<int>(before.colors.size());
    // The set hands over the indices in ascending order and without repeats.
    const std::vector<int> map = moveIndexRemap(n, std::vector<int>(indices.begin(), indices.end()), to);
    if (map.empty()) return;
    Palette after = before;
    std::vector<bool> flags(before.colors.size(), false);
    std::map<int, std::string> names;
    // Each old entry is written to its mapped place, reading from the untouched copy so that no
    // colour is overwritten before it is used. This relies on the map giving every old index its
    // own target within the palette. Names are rebuilt because their keys are positions.
    for (int k = 0; k < n; ++k) {
        const auto from = static_cast<std::size_t>(k);
        const auto into = static_cast<std::size_t>(map[from]);
        after.colors[into] = before.colors[from];
        // The flag list may be shorter than the colour list; a missing flag counts as false.
        flags[into] = from < before.isCustomColor.size() && before.isCustomColor[from];
        if (const auto it = before.colorNames.find(k); it != before.colorNames.end()) names[map[from]] = it->second;
    }
    after.isCustomColor = std::move(flags);
    after.colorNames = std::move(names);
    renumberRamps(after, map);
    setEntry(i, after);
    keepOrder(after);
    if (onIndicesRemapped) telling([&] { onIndicesRemapped(map); });
    // Recorded even when the block was in place already.
    recordMove("Move Swatches", before, std::move(after), map, inverseIndexRemap(map));
}

// Drops the selected swatches as a block at a slot that may lie past the end of the palette,
// filling the gap with empty slots. It first builds a list of old indices in their new order, then
// derives the colours, flags, names and index map from that list.
void PaletteManager::moveSwatchesToSlot(const std::set<int>& selected, int slot)
{
    landPendingFirst();
    // A copy: the indices are often this manager's own selection, which
    // forking a built-in palette below clears.
    const std::set<int> indices = selected;
    if (indices.empty()) return;
    int i = activePaletteIndex();
    if (!inside(i)) return;
    {
        const Palette& entry = palettes()[static_cast<std::size_t>(i)];
        // Only the locked document palette and locked built-in palettes are forked; any other
        // locked palette stops the move. The index is taken again from the copy, and the check
        // below applies to that one.
        if (entry.isLocked && (entry.id == documentPaletteID || isBuiltInPalette(entry))) i = makeCustomCopy(i);
        if (!inside(i) || palettes()[static_cast<std::size_t>(i)].isLocked) return;
    }
    const Palette before = palettes()[static_cast<std::size_t>(i)];
    const int n = static_cast<int>(before.colors.size());
    std::vector<int> moved;
    // Walking a set keeps this list ascending, which the binary search below needs.
    for (int k : indices)
        if (k >= 0 && k < n) moved.push_back(k);
    if (moved.empty()) return;
    const auto count = static_cast<int>(moved.size());

    // The new order: old indices, and -1 for a filler slot.
    constexpr int filler = -1;
    std::vector<int> order;
    for (int k = 0; k < n; ++k)
        if (!std::ranges::binary_search(moved, k)) order.push_back(k);
    // The slot counts positions in the old order, so selected swatches lying before it are
    // subtracted. With five swatches, moving {1, 2} to slot 4 leaves {0, 3, 4}, below is 2, p is
    // 2, and the result is {0, 3, 1, 2, 4}.
    const auto below = static_cast<int>(std::ranges::count_if(moved, [slot](int k) { return k < slot; }));
    long long p = static_cast<long long>(slot) - below;
    const auto length = static_cast<long long>(order.size());
    if (p > length) {
        // Fillers may use only the room left once the block itself is counted. Moving swatch 1 of
        // four to slot 7 gives p = 6 and length 3, so three fillers go in if there is room;
        // otherwise the clamp below puts the block after the last one that fitted.
        const long long room = static_cast<long long>(Palette::maxEditableColors) - (length + count);
        const long long fill = std::min(p - length, std::max(0LL, room));
        order.insert(order.end(), static_cast<std::size_t>(fill), filler);
    }
    p = std::clamp<long long>(p, 0, static_cast<long long>(order.size()));
    order.insert(order.begin() + p, moved.begin(), moved.end());
    // Trims empty slots left behind the block. The size test ends the loop at the block's end, so
    // moved swatches stay even if they are empty themselves.
    while (static_cast<long long>(order.size()) > p + count) {
        const int last = order.back();
        if (last != filler && !Palette::isEmptySlot(before.colors[static_cast<std::size_t>(last)])) break;
        order.pop_back();
    }

    Palette after = before;
    after.colors.clear();
    after.isCustomColor.clear();
    after.colorNames.clear();
    std::vector<int> map(static_cast<std::size_t>(std::max(n, 1)));
    // Starts as the identity so that old slots trimmed above, which the loop below doesn't visit,
    // still have a value.
    for (std::size_t k = 0; k < map.size(); ++k) map[k] = static_cast<int>(k);
    for (std::size_t pos = 0; pos < order.size(); ++pos) {
        const int k = order[pos];
        if (k == filler) {
            after.colors.push_back(Palette::emptySlotColor);
            after.isCustomColor.push_back(true);
            continue;
        }
        const auto from = static_cast<std::size_t>(k);
        after.colors.push_back(before.colors[from]);
        after.isCustomColor.push_back(from < before.isCustomColor.size() && before.isCustomColor[from]);
        if (const auto it = before.colorNames.find(k); it != before.colorNames.end())
            after.colorNames[static_cast<int>(pos)] = it->second;
        map[from] = static_cast<int>(pos);
    }
    const int newCount = static_cast<int>(after.colors.size());
    for (int& v : map)
        if (v >= newCount) v = std::max(newCount, 1) - 1;
    if (after.colors == before.colors && after.colorNames == before.colorNames) return;
    renumberRamps(after, map);
    setEntry(i, after);
    keepOrder(after);
    announceStructureChange();
    if (onIndicesRemapped) telling([&] { onIndicesRemapped(map); });

    std::set<int> selection;
    for (int k : moved) selection.insert(map[static_cast<std::size_t>(k)]);
    selectedIndices.set(std::move(selection));
    // The single chosen swatch follows the map as well; an index outside the old palette is left
    // as it is.
    if (const auto chosen = selectedColorIndex(); chosen && *chosen >= 0 && *chosen < static_cast<int>(map.size()))
        selectedColorIndex.set(map[static_cast<std::size_t>(*chosen)]);

    // The way back over the new count of entries: filler slots stay put.
    std::vector<int> inverse(static_cast<std::size_t>(newCount));
    for (int k = 0; k < newCount; ++k) inverse[static_cast<std::size_t>(k)] = k;
    for (std::size_t k = 0; k < map.size(); ++k)
        if (map[k] < newCount) inverse[static_cast<std::size_t>(map[k])] = static_cast<int>(k);
    const std::string name = count == 1 ? "Move Swatch" : "Move " + std::to_string(count) + " Swatches";
    recordMove(name, before, std::move(after), map, std::move(inverse));
}

} // namespace ferno
