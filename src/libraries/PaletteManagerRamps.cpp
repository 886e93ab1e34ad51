// Colour ramps of the active palette and the shade ramp of the tools.

#include "history/HistoryManager.h"
#include "libraries/PaletteManager.h"
#include "model/StableSort.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ferno {

namespace {

// Creates, edits, sorts and removes the ramps of the active palette, and picks the ramp the shade
// tools use. A ramp is a list of swatch indices, so its colours come from the palette it belongs
// to, and indices outside that palette have to be tolerated. Creation first settles which palette
// may hold the ramp, which can mean switching to a custom copy. Plain additions and removals
// record steps that find palette and ramp by id; edits that go through editRamp, and ramps that
// bring new colours, record whole palettes before and after.
constexpr const char* rampIcon = "paintpalette";

std::uint8_t interpolatedChannel(std::uint8_t from, std::uint8_t to, double t)
{
    // Computed in double so that falling channels work too: 200 to 100 at t = 0.25 gives 175.
    // Halves round up here, so 0 to 255 at t = 0.5 gives 128.
    const double v = t * (static_cast<double>(to) - static_cast<double>(from)) + static_cast<double>(from);
    return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
}

} // namespace

// Drops indices the palette doesn't have and keeps the order and repeats of the rest: with four
// colours, {3, 9, 1, 3} becomes {3, 1, 3}.
std::vector<int> PaletteManager::usableRampIndices(const ColorRamp& ramp, const Palette& palette)
{
    std::vector<int> usable;
    const auto n = static_cast<int>(palette.colors.size());
    for (int k : ramp.indices)
        if (k >= 0 && k < n) usable.push_back(k);
    return usable;
}

void PaletteManager::recordRampStep(
    const std::string& actionName, const char* iconName, std::function<void()> undo, std::function<void()> redo)
{
    // Without a history manager the change made by the caller stands, but no step is recorded.
    if (!historyManager) return;
    recordStep(actionName, iconName, std::move(undo), std::move(redo));
}

// Serves both new ramps and the undo of a removal, which may run much later. Hence the lookup by
// id, and no effect if the palette has gone.
void PaletteManager::insertRampInto(const Uuid& paletteID, int position, const ColorRamp& ramp)
{
    const auto at = findPalette(paletteID);
    if (!at) return;
    Palette p = palettes()[static_cast<std::size_t>(*at)];
    // The ramp list may have become shorter since the position was noted; clamping then puts the
    // ramp at the end instead of past it.
    const auto pos = std::clamp<std::ptrdiff_t>(position, 0, static_cast<std::ptrdiff_t>(p.ramps.size()));
    p.ramps.insert(p.ramps.begin() + pos, ramp);
    setEntry(*at, p);
    // Gets the index and not the edited copy, so the entry is stored first.
    mirrorRampsToDocumentPalette(*at);
    writePaletteFile(p);
}

void PaletteManager::deleteRampFrom(const Uuid& paletteID, const Uuid& rampID)
{
    const auto at = findPalette(paletteID);
    if (!at) return;
    Palette p = palettes()[static_cast<std::size_t>(*at)];
    // Matching by id finds the ramp wherever it now stands. An id that isn't there leaves the
    // ramps as they were.
    std::erase_if(p.ramps, [&](const ColorRamp& r) { return r.id == rampID; });
    setEntry(*at, p);
    mirrorRampsToDocumentPalette(*at);
    writePaletteFile(p);
}

void PaletteManager::appendRampTo(const Uuid& paletteID, const ColorRamp& ramp)
{
    // The largest int is clamped to the current number of ramps, which means the end of the list.
    insertRampInto(paletteID, std::numeric_limits<int>::max(), ramp);
}

// ---- Creating ramps ------------------------------------------------------

void PaletteManager::generateRamp(int from, int to)
{
    // The two ends may come in either order. All checks precede editableIndex, so a refused
    // request doesn't cause a custom copy to be made.
    if (!inside(activePaletteIndex())) return;
    const int lo = std::min(from, to);
    const int hi = std::max(from, to);
    // Only swatches of the palette: nothing is read or written outside it.
    const auto count = static_cast<int>(palettes()[static_cast<std::size_t>(activePaletteIndex())].colors.size());
    if (lo < 0 || hi >= count) return;
    const auto i = editableIndex();
    if (!i) return;
    // Read through the index editableIndex returned, which need not be the one checked above.
    Palette before = palettes()[static_cast<std::size_t>(*i)];
    Palette after = before;
    after.fillGradient(lo, hi);
    // Holds just the swatches strictly between the ends whose colour really changed. The same list
    // drives the colour notices and goes into the history step.
    std::vector<int> recoloured;
    for (int k = lo + 1; k < hi; ++k)
        if (after.colors[static_cast<std::size_t>(k)] != before.colors[static_cast<std::size_t>(k)])
            recoloured.push_back(k);
    ColorRamp ramp;
    // Numbered by count, so a palette with two ramps gets "Ramp 3". Names can repeat after a
    // removal; ramps are told apart by id.
    ramp.name = "Ramp " + std::to_string(after.ramps.size() + 1);
    for (int k = lo; k <= hi; ++k) ramp.indices.push_back(k);
    after.ramps.push_back(std::move(ramp));
    setEntry(*i, after);
    writePaletteFile(after);
    // Indexed pixels follow the recoloured swatches.
    if (onPaletteColorEdited)
        telling([&] {
            // Runs before recordSnapshots, which moves from both the new palette and this list.
            for (int k : recoloured) onPaletteColorEdited(k, after.colors[static_cast<std::size_t>(k)]);
        });
    recordSnapshots("Generate Ramp", rampIcon, std::move(before), std::move(after), std::move(recoloured));
}

// Gives the index of the palette that a new ramp should go to. The document palette and custom
// palettes are used as they are; for another built-in palette a custom copy is made and its index
// returned, so callers must use the result and not the index that was active before.
std::optional<int> PaletteManager::rampHolderIndex()
{
    landPendingFirst();
    int i = activePaletteIndex();
    if (!inside(i)) return std::nullopt;
    const Palette& entry = palettes()[static_cast<std::size_t>(i)];
    // A built-in palette is never written to a file: a ramp given to it would
    // be gone at the next start, so it goes to the custom copy instead.
    if (entry.id == documentPaletteID || !isBuiltInPalette(entry)) return i;
    // Copied by value because the reference to the entry may not survive the making of the custom
    // copy.
    const std::vector<ColorRamp> ramps = entry.ramps;
    i = makeCustomCopy(i);
    Palette copy = palettes()[static_cast<std::size_t>(i)];
    copy.ramps = ramps;
    setEntry(i, copy);
    return i;
}

std::optional<ColorRamp> PaletteManager::createRamp(std::string name)
{
    if (selectedIndices().empty()) return std::nullopt;
    // Taken first: a custom copy becoming active clears the selection.
    const std::set<int> selected = selectedIndices();
    const auto holder = rampHolderIndex();
    if (!holder) return std::nullopt;
    const int i = *holder;
    ColorRamp ramp;
    ramp.name = std::move(name);
    // The indices come out ascending, whatever order the swatches were selected in.
    ramp.indices.assign(selected.begin(), selected.end());
    // The steps keep the id, since the position in the list can change before an undo.
    const Uuid paletteID = palettes()[static_cast<std::size_t>(i)].id;
    appendRampTo(paletteID, ramp);
    const auto run = weakly();
    // Undo deletes by ramp id and redo appends the same ramp with that id, so undo and redo can
    // alternate any number of times.
    recordRampStep(
        "Create Ramp", rampIcon,
        [run, paletteID, id = ramp.id] { run([&](PaletteManager& m) { m.deleteRampFrom(paletteID, id); }); },
        [run, paletteID, ramp] { run([&](PaletteManager& m) { m.appendRampTo(paletteID, ramp); }); });
    return ramp;
}

void PaletteManager::addRamp(const ColorRamp& ramp)
{
    const auto holder = rampHolderIndex();
    if (!holder) return;
    const int i = *holder;
    const Uuid paletteID = palettes()[static_cast<std::size_t>(i)].id;
    appendRampTo(paletteID, ramp);
    const auto run = weakly();
    recordRampStep(
        "Add Ramp", rampIcon,
        [run, paletteID, id = ramp.id] { run([&](PaletteManager& m) { m.deleteRampFrom(paletteID, id); }); },
        [run, paletteID, ramp] { run([&](PaletteManager& m) { m.appendRampTo(paletteID, ramp); }); });
}

// Matches colours exactly and skips those the palette lacks. With palette {red, blue}, the colours
// {blue, green, blue} give indices {1, 1}: repeats are kept, and the first of several equal
// swatches is used.
std::optional<ColorRamp> PaletteManager::createRampFromColors(const std::vector<PixelColor>& colors, std::string name)
{
    const auto palette = activePalette();
    if (!palette || colors.empty()) return std::nullopt;
    ColorRamp ramp;
    for (const PixelColor& c : colors) {
        const auto it = std::ranges::find(palette->colors, c);
        if (it != palette->colors.end()) ramp.indices.push_back(static_cast<int>(it - palette->colors.begin()));
    }
    if (ramp.indices.empty()) return std::nullopt;
    ramp.name = std::move(name);
    addRamp(ramp);
    return ramp;
}

// Collects the swatches nearest to the visible pixels under the selection in the active cel. The
// result is ascending by index, not in the order the pixels were met.
std::optional<ColorRamp> PaletteManager::createRampFromSelection(const Artwork& artwork, std::string name)
{
    const auto palette = activePalette();
    if (!artwork.selection || !palette) return std::nullopt;
    // With no active layer set, the bottom of the index range, layer 0, is tried.
    const int layer = artwork.activeLayerIndex.value_or(0);
    const Trace* cel = nullptr;
    if (layer >= 0 && static_cast<std::size_t>(layer) < artwork.layers.size() && artwork.activeFrameIndex >= 0
        && static_cast<std::size_t>(artwork.activeFrameIndex) < artwork.frames.size())
        cel = artwork.frames[static_cast<std::size_t>(artwork.activeFrameIndex)].trace(
            artwork.layers[static_cast<std::size_t>(layer)].id);
    if (!cel) return std::nullopt;
    const Selection& selection = *artwork.selection;
    const Rect& bounds = selection.bounds;
    // Checked before the conversions below, because a NaN would pass through the clamp and has no
    // defined value as an int.
    if (!std::isfinite(bounds.minX()) || !std::isfinite(bounds.maxX()) || !std::isfinite(bounds.minY())
        || !std::isfinite(bounds.maxY()))
        return std::nullopt;
    const PixelBuffer& image = cel->image;
    // Canvas coordinates are the cel's own, within its size.
    const auto clampInt = [](double v, int lo, int hi) {
        // Clamped while still a double, so a huge bound never reaches the cast. In a cel 32 wide,
        // -3.7 becomes 0 and 40.2 becomes 32; the upper bound is exclusive in the loops.
        return static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(lo), static_cast<double>(hi)));
    };
    const int x0 = clampInt(bounds.minX(), 0, image.width()), x1 = clampInt(bounds.maxX(), 0, image.width());
    const int y0 = clampInt(bounds.minY(), 0, image.height()), y1 = clampInt(bounds.maxY(), 0, image.height());
    std::set<int> found;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // The bounds are only the enclosing box; a selection of another shape leaves out some
            // of its pixels.
            if (!selection.contains(x, y)) continue;
            const PixelColor c = image.pixelColor(x, y);
            if (c.a == 0) continue;
            if (const auto k = palette->nearestColorIndex(c)) found.insert(*k);
        }
    // Counts distinct swatches, not pixels: an area that maps to a single swatch makes no ramp.
    if (found.size() < 2) return std::nullopt;
    ColorRamp ramp;
    ramp.name = std::move(name);
    ramp.indices.assign(found.begin(), found.end());
    addRamp(ramp);
    return ramp;
}

// Builds evenly spaced colours between two swatches, reusing swatches that already exist and
// appending the others. At least two steps are required, which also keeps the divisor steps - 1
// above zero.
std::optional<ColorRamp> PaletteManager::interpolateRamp(int from, int to, int steps, std::string name)
{
    const int active = activePaletteIndex();
    if (!inside(active) || steps < 2) return std::nullopt;
    const Palette& entry = palettes()[static_cast<std::size_t>(active)];
    const auto count = static_cast<int>(entry.colors.size());
    if (from < 0 || from >= count || to < 0 || to >= count) return std::nullopt;
    const PixelColor c0 = entry.colors[static_cast<std::size_t>(from)];
    const PixelColor c1 = entry.colors[static_cast<std::size_t>(to)];
    std::vector<PixelColor> stepColors;
    for (int s = 0; s < steps; ++s) {
        // Runs from exactly 0 to exactly 1, so both end colours are included: three steps give t =
        // 0, 0.5 and 1.
        const double t = static_cast<double>(s) / static_cast<double>(steps - 1);
        stepColors.push_back({interpolatedChannel(c0.r, c1.r, t), interpolatedChannel(c0.g, c1.g, t),
            interpolatedChannel(c0.b, c1.b, t), interpolatedChannel(c0.a, c1.a, t)});
    }
    // The swatch editing limit holds here too: refuse before anything
    // changes, the custom copy of a locked palette included.
    std::vector<PixelColor> added;
    for (const PixelColor& c : stepColors)
        if (std::ranges::find(entry.colors, c) == entry.colors.end() && std::ranges::find(added, c) == added.end())
            added.push_back(c);
    if (entry.colors.size() + added.size() > Palette::maxEditableColors) {
        if (showMessage)
            showMessage("The ramp needs " + std::to_string(added.size())
                + " new colors, which would take the palette past " + std::to_string(Palette::maxEditableColors)
                + " colors.");
        return std::nullopt;
    }
    const auto i = editableIndex();
    if (!i) return std::nullopt;
    Palette before = palettes()[static_cast<std::size_t>(*i)];
    Palette after = before;
    // Flags are matched to colours by position. Without this padding, a flag appended below would
    // land on an earlier swatch.
    if (after.isCustomColor.size() < after.colors.size()) after.isCustomColor.resize(after.colors.size(), false);
    ColorRamp ramp;
    ramp.name = std::move(name);
    for (const PixelColor& c : stepColors) {
        // Searches the colours appended by this loop too, so repeated steps share one swatch. If
        // the ends are the only two swatches, the example above yields ramp indices {0, 2, 2, 1,
        // 1}.
        const auto it = std::ranges::find(after.colors, c);
        if (it != after.colors.end()) {
            ramp.indices.push_back(static_cast<int>(it - after.colors.begin()));
            continue;
        }
        after.colors.push_back(c);
        after.isCustomColor.push_back(true);
        ramp.indices.push_back(static_cast<int>(after.colors.size()) - 1);
    }
    after.ramps.push_back(ramp);
    setEntry(*i, after);
    mirrorRampsToDocumentPalette(*i);
    writePaletteFile(after);
    // The colours it appended go with the ramp in one step.
    recordSnapshots("Add Ramp", rampIcon, std::move(before), std::move(after));
    return ramp;
}

// ---- Editing and removing ------------------------------------------------

void PaletteManager::removeRamp(const Uuid& id)
{
    landPendingFirst();
    const int i = activePaletteIndex();
    if (!inside(i)) return;
    Palette p = palettes()[static_cast<std::size_t>(i)];
    const auto it = std::ranges::find(p.ramps, id, &ColorRamp::id);
    if (it == p.ramps.end()) return;
    // Position and copy are taken before the erase, which invalidates the iterator; undo needs
    // both to put the ramp back where it was.
    const auto pos = static_cast<int>(it - p.ramps.begin());
    const ColorRamp removed = *it;
    p.ramps.erase(it);
    // The tools keep the indices they were given.
    if (activeRampID() == id) activeRampID.set(std::nullopt);
    setEntry(i, p);
    mirrorRampsToDocumentPalette(i);
    writePaletteFile(p);
    const auto run = weakly();
    recordRampStep(
        "Remove Ramp", "minus.circle",
        [run, paletteID = p.id, pos, removed] {
            run([&](PaletteManager& m) { m.insertRampInto(paletteID, pos, removed); });
        },
        [run, paletteID = p.id, id] { run([&](PaletteManager& m) { m.deleteRampFrom(paletteID, id); }); });
}

// The common path of the ramp edits below. The callback changes the ramp inside a copy of the
// palette and gets the unchanged palette for lookups. If the id is unknown, the callback returns
// false or the result equals the old palette, nothing is stored, written or recorded.
void PaletteManager::editRamp(
    const Uuid& id, const std::string& actionName, const std::function<bool(ColorRamp&, const Palette&)>& change)
{
    landPendingFirst();
    const int i = activePaletteIndex();
    if (!inside(i)) return;
    Palette before = palettes()[static_cast<std::size_t>(i)];
    Palette after = before;
    const auto it = std::ranges::find(after.ramps, id, &ColorRamp::id);
    if (it == after.ramps.end() || !change(*it, before) || after == before) return;
    setEntry(i, after);
    mirrorRampsToDocumentPalette(i);
    writePaletteFile(after);
    // A ramp is saved with its palette: each edit is one step.
    recordSnapshots(actionName, rampIcon, std::move(before), std::move(after));
}

// Setting the name the ramp already has leaves no step, since editRamp finds the palettes equal.
void PaletteManager::renameRamp(const Uuid& id, std::string name)
{
    editRamp(id, "Rename Ramp", [&](ColorRamp& ramp, const Palette&) {
        ramp.name = std::move(name);
        return true;
    });
}

// Stores the list as given, indices outside the palette included; they are filtered out when the
// ramp is activated.
void PaletteManager::setRampIndices(const Uuid& id, std::vector<int> indices)
{
    editRamp(id, "Edit Ramp", [&](ColorRamp& ramp, const Palette&) {
        ramp.indices = std::move(indices);
        return true;
    });
}

// A list that reads the same both ways, such as {3, 5, 3}, leaves no step.
void PaletteManager::reverseRamp(const Uuid& id)
{
    editRamp(id, "Reverse Ramp", [](ColorRamp& ramp, const Palette&) {
        std::ranges::reverse(ramp.indices);
        return true;
    });
}

void PaletteManager::sortRamp(const Uuid& id, RampSortKey key)
{
    editRamp(id, "Sort Ramp", [key](ColorRamp& ramp, const Palette& palette) {
        // Thresholded keys are no strict weak ordering: a sort that stays
        // sound whatever the comparison answers.
        stableSortAnyOrdering(ramp.indices, [&](int a, int b) { return rampSortsBefore(a, b, palette, key); });
        return true;
    });
}

bool PaletteManager::rampSortsBefore(int a, int b, const Palette& palette, RampSortKey key)
{
    const auto n = static_cast<int>(palette.colors.size());
    // An index without a swatch has no colour to compare, so the pair falls back to numeric order.
    // This also keeps the colour lookups below within the palette.
    if (a < 0 || b < 0 || a >= n || b >= n) return a < b;
    const PixelColor& ca = palette.colors[static_cast<std::size_t>(a)];
    const PixelColor& cb = palette.colors[static_cast<std::size_t>(b)];
    switch (key) {
    case RampSortKey::hue:
        return PixelColor::sortsBeforeByHueStep(ca, cb);
    case RampSortKey::saturation:
        return PixelColor::sortsBeforeBySaturationAndHue(ca, cb);
    case RampSortKey::luminance:
        return PixelColor::sortsBeforeByLuminance(ca, cb);
    case RampSortKey::index:
        return a < b;
    }
    return a < b;
}

// ---- The shade ramp ------------------------------------------------------

void PaletteManager::activateShadeRamp(const ColorRamp& ramp)
{
    // Set before the callback, so a receiver that asks for the active ramp sees the new one.
    activeRampID.set(ramp.id);
    const auto palette = activePalette();
    // Indices past the palette's end (it may have shrunk) paint nothing.
    if (onShadeRampActivated) onShadeRampActivated(palette ? usableRampIndices(ramp, *palette) : std::vector<int> {});
}

// Steps through the ramps in a circle and activates the one reached. If no ramp is active, or the
// active one isn't in this palette, it starts at the first ramp in either direction.
std::optional<ColorRamp> PaletteManager::cycleShadeRamp(bool forward)
{
    const auto palette = activePalette();
    if (!palette || palette->ramps.empty()) return std::nullopt;
    const auto& ramps = palette->ramps;
    const auto n = static_cast<int>(ramps.size());
    int next = 0;
    if (const auto& id = activeRampID()) {
        const auto it = std::ranges::find(ramps, *id, &ColorRamp::id);
        if (it != ramps.end()) {
            const auto p = static_cast<int>(it - ramps.begin());
            // Adding n keeps the value from going negative, as % in C++ keeps the sign: with three
            // ramps, back from 0 is (0 - 1 + 3) % 3 = 2.
            next = forward ? (p + 1) % n : (p - 1 + n) % n;
        }
    }
    const ColorRamp ramp = ramps[static_cast<std::size_t>(next)];
    activateShadeRamp(ramp);
    return ramp;
}

// Finds the swatch nearest to each colour and lists all indices from the lower to the higher, both
// included. Nearest swatches 6 and 3 give {3, 4, 5, 6}, so the order of the two colours is not
// reflected.
std::vector<int> PaletteManager::rampIndicesBetween(PixelColor a, PixelColor b) const
{
    const auto palette = activePalette();
    if (!palette) return {};
    const auto i = palette->nearestColorIndex(a);
    const auto j = palette->nearestColorIndex(b);
    if (!i || !j) return {};
    std::vector<int> indices;
    for (int k = std::min(*i, *j); k <= std::max(*i, *j); ++k) indices.push_back(k);
    return indices;
}

} // namespace ferno
