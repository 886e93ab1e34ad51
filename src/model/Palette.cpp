/*
 * Edits, sorts, searches and serialises a palette's swatches. Flags run parallel to the colours
 * and names are keyed by swatch position, so each operation that shifts swatches must shift both
 * along with them. Sorting and restoring share one path: swatches become entries that remember
 * their old position, empty slots are set aside, the rest are reordered, and everything is rebuilt
 * from the new order. The remembered original colours are what a restore works from, and the
 * reader fills them in when the input has none.
 */
#include "model/Palette.h"

#include "model/StableSort.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace ferno {

Palette::Palette(std::string name_, std::vector<PixelColor> colors_, bool isLocked_)
    : name(std::move(name_))
    , colors(std::move(colors_))
    , isLocked(isLocked_)
{
    // The cut comes before the flags and the original order are derived, so all three lists start
    // with the same length.
    if (colors.size() > maxColors) colors.resize(maxColors);
    isCustomColor.assign(colors.size(), false);
    originalColors = colors;
}

// An index past the end grows the palette up to it: index 5 in a palette of 3 adds slots 3, 4 and
// 5, then colours slot 5. The flag of an existing swatch is left as it was. A locked palette or an
// index outside 0 to 255 changes nothing.
void Palette::setColor(PixelColor color, int index)
{
    if (isLocked || index < 0 || index >= static_cast<int>(maxEditableColors)) return;
    const auto i = static_cast<std::size_t>(index);
    while (colors.size() <= i) {
        colors.push_back(PixelColor {0, 0, 0, 0});
        isCustomColor.push_back(false);
    }
    colors[i] = color;
}

// Gives the new swatch's index, or nothing when the palette is locked or holds 256 or more
// colours, which a loaded palette can.
std::optional<int> Palette::addColor(PixelColor color)
{
    if (isLocked || colors.size() >= maxEditableColors) return std::nullopt;
    colors.push_back(color);
    isCustomColor.push_back(true);
    return static_cast<int>(colors.size()) - 1;
}

void Palette::removeColor(int index)
{
    if (isLocked || index < 0 || index >= static_cast<int>(colors.size())) return;
    const auto i = static_cast<std::size_t>(index);
    colors.erase(colors.begin() + static_cast<std::ptrdiff_t>(i));
    // The flag list is public and may be shorter than the colours, so the erase is guarded.
    if (isCustomColor.size() > i) isCustomColor.erase(isCustomColor.begin() + static_cast<std::ptrdiff_t>(i));
    // Names above the removed swatch move down one key. Removing 2 from names at 1, 2 and 4 leaves
    // names at 1 and 3.
    std::map<int, std::string> renamed;
    for (auto& [k, v] : colorNames) {
        if (k == index) continue;
        renamed.emplace(k > index ? k - 1 : k, std::move(v));
    }
    colorNames = std::move(renamed);
}

// `to` is a gap in the list as it stands before the move, so it may equal the colour count,
// meaning the end. Moving 1 to 3 in A B C D gives A C B D.
void Palette::moveColor(int from, int to)
{
    const int count = static_cast<int>(colors.size());
    if (from < 0 || to < 0 || from == to || from >= count || to > count) return;
    const auto f = static_cast<std::size_t>(from);
    const PixelColor moved = colors[f];
    colors.erase(colors.begin() + from);
    bool flag = false;
    if (isCustomColor.size() > f) {
        flag = isCustomColor[f];
        isCustomColor.erase(isCustomColor.begin() + from);
    }
    std::optional<std::string> movedName;
    if (auto it = colorNames.find(from); it != colorNames.end()) {
        movedName = std::move(it->second);
        colorNames.erase(it);
    }

    // Taking the swatch out shifts the later gaps down by one, so a move towards the end lands at
    // to - 1. With to == from + 1 the swatch therefore returns to its own place.
    const int d = from < to ? to - 1 : to;
    const int ins = std::min(d, static_cast<int>(colors.size()));
    colors.insert(colors.begin() + ins, moved);
    // With a short flag list the flag goes in at its end at the latest, as inserting beyond that
    // would be undefined.
    const auto flagAt = std::min(static_cast<std::size_t>(ins), isCustomColor.size());
    isCustomColor.insert(isCustomColor.begin() + static_cast<std::ptrdiff_t>(flagAt), flag);

    std::map<int, std::string> renamed;
    for (auto& [k, v] : colorNames) {
        // Each name takes the same two steps as its swatch: down one past the gap left behind,
        // then up one from the insertion point. For 1 to 3, key 2 becomes 1, while key 3 becomes 2
        // and then 3 again.
        const int k1 = k > from ? k - 1 : k;
        renamed.emplace(k1 >= ins ? k1 + 1 : k1, std::move(v));
    }
    if (movedName) renamed[ins] = std::move(*movedName);
    colorNames = std::move(renamed);
}

// The two ends may come in either order and keep their colours; only the swatches between them are
// overwritten, so at least one must lie between.
void Palette::fillGradient(int i, int j)
{
    const int lo = std::min(i, j);
    const int hi = std::max(i, j);
    if (isLocked || lo < 0 || hi >= static_cast<int>(colors.size()) || hi - lo < 2) return;
    const PixelColor a = colors[static_cast<std::size_t>(lo)];
    const PixelColor b = colors[static_cast<std::size_t>(hi)];
    const auto mix = [](double t, std::uint8_t to, std::uint8_t from) {
        // The cast drops the fraction: halfway between 0 and 255 is 127.
        return static_cast<std::uint8_t>(t * to + (1.0 - t) * from);
    };
    for (int k = 1; k < hi - lo; ++k) {
        const double t = std::clamp(static_cast<double>(k) / static_cast<double>(hi - lo), 0.0, 1.0);
        // The filled swatches are opaque whatever the alpha of the ends.
        colors[static_cast<std::size_t>(lo + k)]
            = PixelColor {mix(t, b.r, a.r), mix(t, b.g, a.g), mix(t, b.b, a.b), 255};
    }
}

namespace {

// Rebuilds colours, flags and names from entries in their new order.
void applyEntries(Palette& p, const std::vector<PaletteEntry>& entries)
{
    std::vector<PixelColor> colors;
    std::vector<bool> flags;
    std::map<int, std::string> names;
    colors.reserve(entries.size());
    flags.reserve(entries.size());
    for (std::size_t pos = 0; pos < entries.size(); ++pos) {
        const auto& e = entries[pos];
        colors.push_back(e.color);
        flags.push_back(e.isCustomColor);
        // Names are looked up by old position and stored by new one: the name of a swatch that
        // went from 7 to 2 moves from key 7 to key 2. The palette's own map must stay intact until
        // the loop ends, which is why the results are built aside.
        if (auto it = p.colorNames.find(e.index); it != p.colorNames.end())
            names.emplace(static_cast<int>(pos), it->second);
    }
    p.colors = std::move(colors);
    p.isCustomColor = std::move(flags);
    p.colorNames = std::move(names);
}

// Entries of a palette whose flag list has been padded to its colours.
void splitEntries(const Palette& p, std::vector<PaletteEntry>& filled, std::vector<PaletteEntry>& empty)
{
    // A colour without a flag would get no entry and vanish in the rebuild, so callers pad the
    // flags first.
    const std::size_t n = std::min(p.colors.size(), p.isCustomColor.size());
    for (std::size_t i = 0; i < n; ++i) {
        PaletteEntry e {p.colors[i], p.isCustomColor[i], static_cast<int>(i)};
        (Palette::isEmptySlot(e.color) ? empty : filled).push_back(e);
    }
}

} // namespace

Palette::EntryOrdering Palette::byColor(bool (*colorSortsBefore)(const PixelColor&, const PixelColor&))
{
    return
        [colorSortsBefore](const PaletteEntry& a, const PaletteEntry& b) { return colorSortsBefore(a.color, b.color); };
}

void Palette::sortColors(const EntryOrdering& sortsBefore)
{
    // Only the first sort records the order; later sorts must not replace it with an already
    // sorted one.
    if (!originalColors) originalColors = colors;
    if (isCustomColor.size() < colors.size()) isCustomColor.resize(colors.size(), false);
    std::vector<PaletteEntry> filled, empty;
    splitEntries(*this, filled, empty);
    // The orderings offered include thresholded colour comparisons, which are
    // not strict weak orderings: use the sort that stays sound for those.
    stableSortAnyOrdering(filled, sortsBefore);
    // Empty slots never reach the ordering; they follow the sorted swatches in their previous
    // relative order.
    filled.insert(filled.end(), empty.begin(), empty.end());
    applyEntries(*this, filled);
}

// Returns false only when no original order is held.
bool Palette::restoreOriginalOrder()
{
    if (!originalColors) return false;
    const bool hasEmptySlot = std::any_of(colors.begin(), colors.end(), isEmptySlot);
    // With equal counts and no empty slot the old list is put back whole, so colours edited since
    // then revert as well, and flags and names are cleared. Otherwise the present swatches are
    // kept and only reordered, with their flags and names.
    if (originalColors->size() == colors.size() && !hasEmptySlot) {
        colors = *originalColors;
        isCustomColor.assign(colors.size(), false);
        colorNames.clear();
        return true;
    }
    const auto rankOf = [this](PixelColor c) {
        const auto it = std::find(originalColors->begin(), originalColors->end(), c);
        return static_cast<std::size_t>(it - originalColors->begin()); // absent ranks last
    };
    if (isCustomColor.size() < colors.size()) isCustomColor.resize(colors.size(), false);
    std::vector<PaletteEntry> filled, empty;
    splitEntries(*this, filled, empty);
    std::vector<std::pair<std::size_t, PaletteEntry>> ranked;
    ranked.reserve(filled.size());
    for (const auto& e : filled) ranked.emplace_back(rankOf(e.color), e);
    // With originals A B C, swatches C X A rank 2, 3, 0 and become A C X. Equal colours share a
    // rank, so stability keeps their present order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PaletteEntry> entries;
    entries.reserve(ranked.size() + empty.size());
    for (auto& r : ranked) entries.push_back(r.second);
    entries.insert(entries.end(), empty.begin(), empty.end());
    applyEntries(*this, entries);
    return true;
}

// Skips empty slots, so a palette with nothing else gives no index. Squared distances suffice
// because they are only compared, and a tie keeps the lower index.
std::optional<int> Palette::nearestColorIndex(PixelColor color) const
{
    const auto lab = srgbToLab(color);
    std::optional<int> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        if (isEmptySlot(colors[i])) continue;
        const auto s = srgbToLab(colors[i]);
        const double dl = lab.l - s.l, da = lab.a - s.a, db = lab.b - s.b;
        const double distance = dl * dl + da * da + db * db;
        if (!best || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

// Compares red, green and blue only, and returns the swatch with its own alpha. An empty palette
// gives the colour back unchanged.
PixelColor Palette::nearestColor(PixelColor color) const
{
    if (colors.empty()) return color;
    std::size_t best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const int dr = int(colors[i].r) - int(color.r);
        const int dg = int(colors[i].g) - int(color.g);
        const int db = int(colors[i].b) - int(color.b);
        // At most 3 * 255 * 255 = 195075, well within an int.
        const int distance = dr * dr + dg * dg + db * db;
        if (distance == 0) return colors[i];
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return colors[best];
}

// The most used come first. Counts are keyed by the swatch's position before the sort, and a
// missing key counts as 0.
bool Palette::sortsBeforeByUsage(const std::map<int, int>& counts, const PaletteEntry& a, const PaletteEntry& b)
{
    const auto countOf = [&counts](const PaletteEntry& e) {
        const auto it = counts.find(e.index);
        return it == counts.end() ? 0 : it->second;
    };
    return countOf(b) < countOf(a);
}

std::string Palette::jsonData() const
{
    // Re-reading into the map-backed JSON type sorts the keys of every object.
    const nlohmann::json sorted = nlohmann::json::parse(dumpJson(writeJson(*this)));
    try {
        // Strict handling throws on text that is not valid UTF-8, which is passed on as a
        // JsonError.
        return sorted.dump(2, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception& e) {
        throw JsonError("", std::string("cannot write JSON: ") + e.what());
    }
}

ColorRamp JsonCodec<ColorRamp>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    ColorRamp ramp;
    ramp.id = r.required<Uuid>("id");
    ramp.name = r.required<std::string>("name");
    ramp.indices = r.required<std::vector<int>>("indices");
    return ramp;
}

Json JsonCodec<ColorRamp>::write(const ColorRamp& ramp)
{
    return JsonObjectWriter().set("id", ramp.id).set("name", ramp.name).set("indices", ramp.indices).take();
}

Palette JsonCodec<Palette>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    Palette p;
    p.id = r.required<Uuid>("id");
    p.name = r.required<std::string>("name");
    p.colors = r.required<std::vector<PixelColor>>("colors");
    // No editor operation makes more than this many swatches, and index planes
    // cannot name many more: keep the first ones, as the text readers do.
    const bool truncated = p.colors.size() > Palette::maxColors;
    if (truncated) p.colors.resize(Palette::maxColors);

    const Json& metadata = r.requiredValue("metadata");
    if (!metadata.is_object()) throwJsonType(r.pathFor("metadata"), "an object", metadata);
    for (const auto& [k, v] : metadata.items())
        p.metadata[k] = readJson<std::string>(v, r.pathFor("metadata") + "." + k);

    p.isLocked = r.value<bool>("isLocked", false);
    auto flags = r.optional<std::vector<bool>>("isCustomColor");
    // Flags are trimmed only along with the colours: 5000 of each become 4096 of each and still
    // match. Any other difference in length discards the flags, and all swatches read as not
    // custom.
    if (flags && truncated && flags->size() > p.colors.size()) flags->resize(p.colors.size());
    if (flags && flags->size() == p.colors.size())
        p.isCustomColor = std::move(*flags);
    else
        p.isCustomColor.assign(p.colors.size(), false);

    if (const Json* names = r.find("colorNames")) {
        const std::string namesPath = r.pathFor("colorNames");
        if (!names->is_object()) throwJsonType(namesPath, "an object", *names);
        for (const auto& [k, v] : names->items()) {
            int index = 0;
            const auto [end, ec] = std::from_chars(k.data(), k.data() + k.size(), index);
            // The whole key must be a number that fits an int: "12x" stops early, and "" or
            // "99999999999" fails to parse.
            if (ec != std::errc() || end != k.data() + k.size() || k.empty())
                throw JsonError(namesPath, "key \"" + k + "\" is not a colour index");
            p.colorNames[index] = readJson<std::string>(v, namesPath + "." + k);
        }
    }
    p.gradients = r.value<std::vector<GradientPreset>>("gradients", {});
    p.ramps = r.value<std::vector<ColorRamp>>("ramps", {});
    p.originalColors = r.optional<std::vector<PixelColor>>("originalColors");
    if (p.originalColors && p.originalColors->size() > Palette::maxColors) p.originalColors->resize(Palette::maxColors);
    // Without a stored order the loaded one counts as the original, so a later restore has
    // something to return to.
    if (!p.originalColors) p.originalColors = p.colors;
    return p;
}

Json JsonCodec<Palette>::write(const Palette& p)
{
    // Starts as an object so that an empty map is written as {}, which the reader insists on.
    Json metadata = Json::object();
    for (const auto& [k, v] : p.metadata) metadata[k] = v;
    Json names = Json::object();
    for (const auto& [k, v] : p.colorNames) {
        // The longest int, -2147483648, takes 11 characters. No terminator is written, so the
        // string is built from the end pointer.
        std::array<char, 16> digits {};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), k).ptr;
        names[std::string(digits.data(), end)] = v;
    }
    JsonObjectWriter w;
    w.set("id", p.id)
        .set("name", p.name)
        .set("colors", p.colors)
        .setJson("metadata", std::move(metadata))
        .set("isLocked", p.isLocked)
        .set("isCustomColor", p.isCustomColor)
        .setJson("colorNames", std::move(names))
        .set("gradients", p.gradients)
        .set("ramps", p.ramps)
        .setOptional("originalColors", p.originalColors);
    return w.take();
}

} // namespace ferno
