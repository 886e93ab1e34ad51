/*
 * Keeps the palette list, the active palette and its swatch selection, and turns swatch edits into
 * files and undo steps. Most edits go through editActivePalette(): it finds an editable palette,
 * copying a locked built-in first, changes a value copy, stores it with setEntry(), writes the
 * file and records the states before and after. recordStep() folds a fresh copy and changes handed
 * to joinEditStep() into that one step. Undo closures look palettes up by id and reach the manager
 * through a weak pointer to self_, because positions shift and the manager may be gone.
 */
#include "libraries/PaletteManager.h"

#include "history/HistoryManager.h"
#include "platform/Folders.h"
#include "settings/DefaultsStore.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace ferno {

namespace fs = std::filesystem;

namespace {

constexpr HistoryActionCategory swatchCategory = HistoryActionCategory::swatch;

std::string decimal(std::size_t n)
{
    return std::to_string(n);
}

// Plain ranges, so the answer does not change with the C locale as that of std::isalnum can.
bool asciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The palette name as a file name stem: letters and digits of any script,
// spaces, "_" and "-" stay; every other character becomes one "_". Bytes of
// multi-byte characters are kept, so no separator, dot or control character
// survives. Cut to maxStem bytes on a character boundary.
std::string fileStem(std::string_view name, std::size_t maxStem)
{
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        // The lead byte tells how many bytes the UTF-8 character should have; anything below 0xC0
        // is taken as a single byte.
        std::size_t len = 1;
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        // A character cut off by the end of the name is shortened to what is there, so the loop
        // below stays inside the name. A lead byte left alone then fails the len > 1 test and
        // becomes "_".
        if (i + len > name.size()) len = name.size() - i;
        bool valid = c >= 0xC0 && len > 1;
        for (std::size_t k = 1; valid && k < len; ++k)
            valid = (static_cast<unsigned char>(name[i + k]) & 0xC0) == 0x80;
        std::string_view piece;
        // Declared inside the loop body because piece may view it until it is appended.
        std::string replacement = "_";
        if (c < 0x80)
            piece = (asciiAlnum(c) || c == ' ' || c == '_' || c == '-') ? name.substr(i, 1) : replacement;
        else if (valid)
            piece = name.substr(i, len);
        else {
            // Only the bad byte is used up, not the length it announced, so a good character right
            // after it is still read from its start.
            piece = replacement;
            len = 1;
        }
        // The whole piece is tested before it is added: with 1 byte left a two-byte character is
        // dropped, not split. A name such as "a/b c" comes out as "a_b c".
        if (out.size() + piece.size() > maxStem) break;
        out += piece;
        i += len;
    }
    // A stem of spaces only would make a name the desktop hides or trims.
    if (out.find_first_not_of(' ') == std::string::npos) out = "Palette";
    return out;
}

// The extension alone picks the parser, and any other extension gives nothing. A hex list gets its
// palette name from the file's stem, and text a parser throws on is treated like an unreadable
// file.
std::optional<Palette> readPaletteFile(const fs::path& file, const std::string& ext)
{
    const auto text = library::readFile(file, Palette::maxFileBytes);
    if (!text) return std::nullopt;
    try {
        if (ext == "gpl") return Palette::fromGimpPaletteText(*text);
        if (ext == "hex") return Palette::fromHexList(*text, file.stem().string());
        if (ext == "json") return readJson<Palette>(parseJson(*text, Palette::jsonLimits));
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Works in double so that a falling channel (b below a) does not wrap around. From 10 to 20 at t =
// 0.25 the value is 12.5, which std::round takes away from zero to 13.
std::uint8_t blendChannel(std::uint8_t a, std::uint8_t b, double t)
{
    const double v = static_cast<double>(a) + (static_cast<double>(b) - static_cast<double>(a)) * t;
    return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0));
}

// A swatch standing at pos itself moves up too, since the new ones go in front of it. With pos 2
// and n 3, ramp 1, 2, 4 becomes 1, 5, 7.
void shiftRampsForInsert(Palette& p, int pos, int n)
{
    for (ColorRamp& ramp : p.ramps)
        for (int& j : ramp.indices)
            if (j >= pos) j += n;
}

// Map keys cannot be changed in place, so the map is built anew. Keys at or above pos move by the
// same n, so no two names can land on one key: with pos 2 and n 3, key 1 stays and key 2 becomes
// 5.
void shiftNamesForInsert(Palette& p, int pos, int n)
{
    std::map<int, std::string> renamed;
    for (auto& [k, v] : p.colorNames) renamed.emplace(k >= pos ? k + n : k, std::move(v));
    p.colorNames = std::move(renamed);
}

// `removed` ascending.
void shiftRampsForRemoval(Palette& p, const std::vector<int>& removed)
{
    for (ColorRamp& ramp : p.ramps) {
        std::vector<int> kept;
        for (int j : ramp.indices) {
            // binary_search and lower_bound both need the ascending order. A ramp entry for a
            // removed swatch is dropped; the others go down by the number of removed swatches
            // below them. Removing 1 and 3 turns ramp 0, 1, 2, 4 into 0, 1, 2.
            if (std::ranges::binary_search(removed, j)) continue;
            const auto below = std::ranges::lower_bound(removed, j) - removed.begin();
            kept.push_back(j - static_cast<int>(below));
        }
        ramp.indices = std::move(kept);
    }
}

// Callers keep pos between 0 and the number of colours, both included. Colours, custom flags,
// names and ramps are shifted together here, because all of them refer to swatches by position.
void insertSlots(Palette& p, int pos, int n)
{
    p.colors.insert(p.colors.begin() + pos, static_cast<std::size_t>(n), Palette::emptySlotColor);
    // The flags may be fewer than the colours; an insertion past their end would be undefined, so
    // the list is then left as it is.
    if (static_cast<std::size_t>(pos) <= p.isCustomColor.size())
        p.isCustomColor.insert(p.isCustomColor.begin() + pos, static_cast<std::size_t>(n), true);
    shiftNamesForInsert(p, pos, n);
    shiftRampsForInsert(p, pos, n);
}

} // namespace

fs::path PaletteManager::palettesDirectory()
{
    return folders::applicationSupport() / "Palettes";
}

const std::set<std::string>& PaletteManager::builtInPaletteNames()
{
    static const std::set<std::string> names = [] {
        std::set<std::string> set;
        for (const Palette& p : Palette::builtInPalettes()) set.insert(p.name);
        return set;
    }();
    return names;
}

// Gives for each old index its new one when the swatches in moved go, as a block, in front of the
// swatch now at target. With count 5, moved 1 and 3, and target 5, the new order is 0, 2, 4, 1, 3
// and the result is 0, 3, 1, 4, 2. The block keeps the order of moved, sorted or not.
std::vector<int> PaletteManager::moveIndexRemap(int count, const std::vector<int>& moved, int target)
{
    if (count <= 0) return {};
    // Indices outside the palette or given twice would make the map send two
    // swatches to one place, or one past the end: each counts once, if at all.
    std::vector<int> block;
    for (int m : moved)
        if (m >= 0 && m < count && std::ranges::find(block, m) == block.end()) block.push_back(m);
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
    // Erasing from the highest index down keeps each lower index pointing at its own swatch.
    std::vector<int> descending = block;
    std::ranges::sort(descending, std::greater<>());
    for (int m : descending) order.erase(order.begin() + m);
    // target counts positions of the full palette, while order has already lost the block. Each
    // moved swatch that stood before target therefore pulls the insertion point one down: 5 - 2 =
    // 3 in the example above.
    const auto before = std::ranges::count_if(block, [target](int m) { return m < target; });
    const auto pos = std::clamp<std::ptrdiff_t>(target - before, 0, static_cast<std::ptrdiff_t>(order.size()));
    order.insert(order.begin() + pos, block.begin(), block.end());
    // order lists old indices by new place; the loop turns that round, so that the result can be
    // looked up by old index.
    std::vector<int> result(static_cast<std::size_t>(count), 0);
    for (std::size_t p = 0; p < order.size(); ++p)
        if (order[p] >= 0 && order[p] < count) result[static_cast<std::size_t>(order[p])] = static_cast<int>(p);
    return result;
}

// Turns an old-to-new map into a new-to-old one: 0, 3, 1, 4, 2 gives 0, 2, 4, 1, 3. The result
// starts as the identity, so a place that no valid entry points to keeps its own index, and values
// out of range are ignored.
std::vector<int> PaletteManager::inverseIndexRemap(const std::vector<int>& map)
{
    const int n = static_cast<int>(map.size());
    std::vector<int> result(map.size());
    for (int i = 0; i < n; ++i) result[static_cast<std::size_t>(i)] = i;
    for (int p = 0; p < n; ++p) {
        const int v = map[static_cast<std::size_t>(p)];
        if (v >= 0 && v < n) result[static_cast<std::size_t>(v)] = p;
    }
    return result;
}

PaletteManager::PaletteManager()
    : PaletteManager(Services {})
{
}

PaletteManager::PaletteManager(Services services)
    : folder_(std::move(services.folder))
    , defaults_(services.defaults)
    , favorites_(services.defaults, favoritesKey)
    , revealFolder_(std::move(services.revealFolder))
    , self_(std::make_shared<PaletteManager*>(this))
{
    // A default colour that does not parse gives opaque red.
    continuousPickerColor.set(PixelColor::fromHex(services.defaultForegroundColorHex).value_or(PixelColor {255, 0, 0, 255}));
    favoriteIds.set(favorites_.read());
    if (defaults_) {
        if (const auto text = defaults_->string(builtInOrdersKey)) {
            try {
                const Json j = parseJson(*text, Palette::jsonLimits);
                if (!j.is_object()) throw JsonError("", "not an object");
                // Decoded into a local map and moved over only when complete, so one bad entry
                // discards the stored orders as a whole instead of leaving some of them applied.
                std::map<std::string, std::vector<PixelColor>> orders;
                for (const auto& [name, colors] : j.items())
                    orders[name] = readJson<std::vector<PixelColor>>(colors, name);
                builtInOrders_ = std::move(orders);
            } catch (const std::exception&) {
                builtInOrders_.clear();
            }
        }
    }
    // Has to follow the reading of the orders, because builtInList() applies them. Without a
    // folder this list is the final one.
    palettes.set(builtInList());
    if (!folder_) return;
    ensurePalettesDirectory();
    loadUserPalettes();
}

PaletteManager::~PaletteManager()
{
    *self_ = nullptr;
}

std::vector<Palette> PaletteManager::builtInList() const
{
    std::vector<Palette> list = Palette::builtInPalettes();
    for (Palette& p : list) {
        const auto it = builtInOrders_.find(p.name);
        // A stored order is used only if it has as many colours as the built-in has now; otherwise
        // the built-in appears in its own order.
        if (it == builtInOrders_.end() || it->second.size() != p.colors.size()) continue;
        Palette ordered(p.name, it->second, p.isLocked);
        // The id must be carried over: isBuiltInPalette() tells built-ins by it, and favourites
        // and selections by id would lose the palette.
        ordered.id = p.id;
        ordered.metadata = p.metadata;
        p = std::move(ordered);
    }
    return list;
}

std::optional<Palette> PaletteManager::activePalette() const
{
    const int i = activePaletteIndex();
    if (!inside(i)) return std::nullopt;
    const Palette& entry = palettes()[static_cast<std::size_t>(i)];
    // For the document's slot the separately kept documentPalette value wins over the list entry.
    // Code that changes one of the two therefore has to bring the other along.
    if (entry.id == documentPaletteID && documentPalette()) return documentPalette();
    return entry;
}

// With the same colour in several swatches the lowest index is given.
std::optional<int> PaletteManager::indexInActivePalette(PixelColor color) const
{
    const auto palette = activePalette();
    if (!palette) return std::nullopt;
    const auto it = std::ranges::find(palette->colors, color);
    if (it == palette->colors.end()) return std::nullopt;
    return static_cast<int>(it - palette->colors.begin());
}

// Positions change when palettes are inserted or the folder is loaded again, so code that runs
// later, such as undo, keeps the id and asks here each time.
std::optional<int> PaletteManager::findPalette(const Uuid& id) const
{
    const auto& list = palettes();
    const auto it = std::ranges::find(list, id, &Palette::id);
    if (it == list.end()) return std::nullopt;
    return static_cast<int>(it - list.begin());
}

// The index must already be checked. The whole list is copied and stored again, so references into
// the earlier list must not be used after this call.
void PaletteManager::setEntry(int index, Palette palette)
{
    std::vector<Palette> list = palettes();
    list[static_cast<std::size_t>(index)] = std::move(palette);
    palettes.set(std::move(list));
}

// ---- Files ---------------------------------------------------------------

void PaletteManager::ensurePalettesDirectory()
{
    if (folder_) library::ensureFolder(*folder_);
}

// Once given, a file name stays with the palette's id, so renaming the palette does not move its
// file. A new name is numbered until it is free: "Autumn.json", then "Autumn 2.json".
std::string PaletteManager::claimFileName(const Palette& palette)
{
    if (const auto it = files_.find(palette.id); it != files_.end()) return it->second;
    const std::string stem = fileStem(palette.name, maxFileStemBytes);
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? stem + ".json" : stem + " " + decimal(static_cast<std::size_t>(n)) + ".json";
        // Both tests are needed: a claimed name may have no file yet, and a file in the folder may
        // belong to no loaded palette. symlink_status() lets a dangling link count as taken.
        const bool claimed = std::ranges::any_of(files_, [&](const auto& entry) { return entry.second == name; });
        std::error_code error;
        if (claimed || fs::exists(fs::symlink_status(*folder_ / name, error))) continue;
        files_[palette.id] = name;
        return name;
    }
}

// Asking for the path also claims a name for a palette that has none, so this changes files_ even
// if nothing is written afterwards.
std::optional<fs::path> PaletteManager::paletteFileURL(const Palette& palette)
{
    if (!folder_) return std::nullopt;
    const std::string name = claimFileName(palette);
    // Names are made without separators or come from the folder's own
    // listing; this only makes sure the file stays inside the folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return std::nullopt;
    return *folder_ / name;
}

// The id set is gathered once, on the first call, and kept for the program's run.
bool PaletteManager::isBuiltInPalette(const Palette& palette)
{
    static const std::set<Uuid> ids = [] {
        std::set<Uuid> out;
        for (const Palette& p : Palette::builtInPalettes()) out.insert(p.id);
        return out;
    }();
    return ids.contains(palette.id);
}

void PaletteManager::writePaletteFile(const Palette& palette)
{
    // The slot is made from the artwork, and built-ins keep their orders in
    // the defaults store. Built-ins are told by their ids: a user palette
    // renamed to a built-in's name is still the user's and keeps its file.
    if (!folder_ || palette.id == documentPaletteID || isBuiltInPalette(palette)) return;
    // The text is made before the file name is asked for, so a palette that cannot be encoded
    // neither claims a name nor touches a file.
    std::string text;
    try {
        text = palette.jsonData();
    } catch (const std::exception&) {
        return;
    }
    const auto file = paletteFileURL(palette);
    if (!file) return;
    // The palette stays in memory; the user learns that its file is behind.
    if (!library::writeFile(*file, text) && showMessage)
        showMessage("The palette \u201C" + palette.name + "\u201D could not be saved.");
}

// Reads the folder into local values first and swaps them in at the end, so a folder that cannot
// be listed changes nothing. The list becomes the built-ins, with their stored orders, followed by
// the palettes read.
void PaletteManager::loadUserPalettes()
{
    if (!folder_) return;
    const auto listing = library::listFiles(*folder_);
    if (!listing) return;
    // All names are gathered before any file is read, because a text file has to know whether its
    // JSON companion exists, and that one sorts after it.
    std::set<std::string> names;
    for (const fs::path& file : *listing) names.insert(file.filename().string());

    std::vector<Palette> builtIns = builtInList();
    // The document palette's id is taken from the start, so no file can pass for the document's
    // slot.
    std::set<Uuid> seen {documentPaletteID};
    for (const Palette& p : builtIns) seen.insert(p.id);
    std::vector<Palette> read;
    std::map<Uuid, std::string> files;
    for (const fs::path& file : *listing) {
        const std::string ext = library::lowerExtension(file);
        const std::string name = file.filename().string();
        // A palette read from a text file is written beside it as
        // "<file>.json", which from then on speaks for it.
        const bool text = ext == "gpl" || ext == "hex";
        // With "sea.gpl" and "sea.gpl.json" both present only the second is read; otherwise the
        // palette would appear twice.
        if (text && names.contains(name + ".json")) continue;
        auto palette = readPaletteFile(file, ext);
        if (!palette) continue;
        // A copied file brings its id along; each palette needs its own.
        if (!seen.insert(palette->id).second) {
            palette->id = Uuid::random();
            seen.insert(palette->id);
        }
        // The name recorded is the one later writes go to: "sea.gpl" is noted as "sea.gpl.json",
        // so the user's text file is never overwritten with JSON.
        files[palette->id] = text ? name + ".json" : name;
        read.push_back(std::move(*palette));
    }
    // Palettes only in memory keep the files they were given, so that a name
    // is not handed out twice.
    for (const auto& [id, name] : files_)
        if (!files.contains(id)) files.emplace(id, name);
    files_ = std::move(files);

    // Fetched before the list is replaced, as the active index means nothing in the new one. The
    // palette is then found again by id, and index 0 is used when it is gone.
    const auto active = activePalette();
    std::vector<Palette> list = std::move(builtIns);
    list.insert(list.end(), read.begin(), read.end());
    userPalettes.set(std::move(read));
    palettes.set(std::move(list));
    const auto found = active ? findPalette(active->id) : std::nullopt;
    activePaletteIndex.set(found.value_or(0));
}

void PaletteManager::revealPalettesFolder()
{
    if (folder_ && revealFolder_) revealFolder_(*folder_);
}

// ---- The list ------------------------------------------------------------

void PaletteManager::selectPalette(int index)
{
    // The selected swatches and the ramp belong to the palette being left, so they are cleared
    // once the index is known to be good.
    if (!inside(index)) return;
    activePaletteIndex.set(index);
    selectedColorIndex.set(std::nullopt);
    selectedIndices.set({});
    activeRampID.set(std::nullopt);
}

// The list is stored before the index, so the index never points past the end. Unlike
// selectPalette(), this leaves the swatch selection alone, and an edit that has just made its copy
// still works on the same positions.
void PaletteManager::addPalette(Palette palette)
{
    std::vector<Palette> list = palettes();
    list.push_back(palette);
    palettes.set(std::move(list));
    activePaletteIndex.set(static_cast<int>(palettes().size()) - 1);
    writePaletteFile(palette);
}

void PaletteManager::insertPalette(Palette palette, int position)
{
    std::vector<Palette> list = palettes();
    const int at = std::clamp(position, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + at, std::move(palette));
    // The active index follows its palette: with index 2 active, an insertion at 0 or at 2 makes
    // it 3, and one at 3 leaves it. No file is written here.
    const int active = activePaletteIndex();
    palettes.set(std::move(list));
    if (active >= at) activePaletteIndex.set(active + 1);
}

// Stores and writes the palette but records no undo step; that is left to the caller.
void PaletteManager::updatePalette(int index, Palette palette)
{
    if (!inside(index)) return;
    setEntry(index, palette);
    writePaletteFile(palette);
}

void PaletteManager::replacePalettes(std::vector<Palette> list, int activeIndex)
{
    // Stored first, so that inside() judges the index by the new list.
    palettes.set(std::move(list));
    if (inside(activeIndex)) activePaletteIndex.set(activeIndex);
}

void PaletteManager::setDocumentPalette(std::optional<Palette> palette)
{
    documentPalette.set(palette);
    // Taking the document palette away leaves its entry in the list as it is; activePalette() then
    // shows that entry.
    if (!palette) return;
    std::vector<Palette> list = palettes();
    for (Palette& entry : list)
        if (entry.id == documentPaletteID) entry = *palette;
    palettes.set(std::move(list));
}

int PaletteManager::makeCustomCopy(int index)
{
    return addCopy(index, " (Custom)", true);
}

// A plain duplicate is simply added. One made for an edit also notes where it came from in
// pendingFork_, which the next recordStep() uses up, so undoing the edit also switches back to the
// original. The copy is always unlocked.
int PaletteManager::addCopy(int index, const std::string& suffix, bool forEdit)
{
    if (!inside(index)) return index;
    const Palette& entry = palettes()[static_cast<std::size_t>(index)];
    Palette copy(entry.name + suffix, entry.colors, false);
    copy.metadata = entry.metadata;
    if (!forEdit) {
        addPalette(copy);
        return activePaletteIndex();
    }
    // The copy is part of the edit that needs it: one step covers both
    // (without a history there is no step to wait for).
    if (historyManager)
        pendingFork_ = Fork {entry.id, copy.id, keepDocumentPalettes ? keepDocumentPalettes() : nullptr};
    // The flag goes back to its earlier value, not to false, so a switch nested in another leaves
    // the outer one marked.
    const bool was = std::exchange(switchingWithinEdit_, true);
    addPalette(copy);
    switchingWithinEdit_ = was;
    return activePaletteIndex();
}

void PaletteManager::switchWithinEdit(const Uuid& id)
{
    const auto at = findPalette(id);
    // Nothing happens when the palette is gone or already active; selecting it again would clear
    // the swatch selection for no reason.
    if (!at || *at == activePaletteIndex()) return;
    const bool was = std::exchange(switchingWithinEdit_, true);
    selectPalette(*at);
    switchingWithinEdit_ = was;
}

// Wraps the given undo and redo in up to two layers, joined changes inside and the fork outside.
// Undo therefore runs the joined changes backwards, the edit's own undo, the switch to the
// original palette and last the document's former palettes. Redo switches to the copy, redoes the
// edit and then the joined changes in their first order.
void PaletteManager::recordStep(
    const std::string& actionName, const std::string& iconName, std::function<void()> undo, std::function<void()> redo)
{
    // Both are taken out before the history is checked, so what was left for this step can never
    // stick to a later one.
    const auto fork = std::exchange(pendingFork_, std::nullopt);
    auto joined = std::exchange(joined_, {});
    if (!historyManager) return;
    if (!joined.empty()) {
        // The document's share goes back first, so that the palette given
        // back last is the one the document keeps.
        undo = [joined, undo = std::move(undo)] {
            for (auto it = joined.rbegin(); it != joined.rend(); ++it) it->first();
            undo();
        };
        redo = [joined, redo = std::move(redo)] {
            redo();
            for (const auto& change : joined) change.second();
        };
    }
    if (fork) {
        // Goes through weakly() because the history may run the step after the manager is gone.
        const auto run = weakly();
        // The document's palettes last: the switch to the original is the
        // library's, and the document had its own palettes before the copy.
        undo = [run, undo = std::move(undo), original = fork->original, before = fork->documentBefore] {
            undo();
            run([&](PaletteManager& m) { m.switchWithinEdit(original); });
            if (before) before();
        };
        redo = [run, redo = std::move(redo), copy = fork->copy] {
            run([&](PaletteManager& m) { m.switchWithinEdit(copy); });
            redo();
        };
    }
    // A step the history cannot store (memory ran out while it judged it)
    // takes the edit back whole, the palette and the document's share of it,
    // before the failure goes on: the swatch edits run in no command frame
    // that would give the document back.
    const auto takeBack = std::make_shared<std::function<void()>>(std::move(undo));
    std::function<void()> recorded = [takeBack] {
        if (*takeBack) (*takeBack)();
    };
    try {
        historyManager->record(
            actionName, iconName, swatchCategory, std::nullopt, std::nullopt, std::move(recorded), std::move(redo));
    } catch (...) {
        historyManager->takeBackUnrecorded(*takeBack);
        throw;
    }
}

void PaletteManager::announceStructureChange()
{
    telling([this] { structureChanged(); });
}

// Lets a listener add its own change to the step about to be recorded. False means the change was
// not taken and no step will carry it. Changes are kept in order of arrival, which recordStep()
// needs to undo them from the last to the first.
bool PaletteManager::joinEditStep(std::function<void()> undo, std::function<void()> redo)
{
    if (!takesJoins_ || !historyManager) return false;
    joined_.emplace_back(std::move(undo), std::move(redo));
    return true;
}

// The copy is added at once and recorded as no step of its own, unlike the one duplicateForEdit()
// makes.
int PaletteManager::duplicatePalette()
{
    return addCopy(activePaletteIndex(), " (Copy)", false);
}

int PaletteManager::duplicateForEdit()
{
    return addCopy(activePaletteIndex(), " (Copy)", true);
}

// Locks or unlocks a user palette in place; built-ins are refused, since editing one relies on its
// lock to make a copy first. The change is stored and written even without a history, which only
// decides whether a step follows.
void PaletteManager::toggleLock(int index)
{
    if (!inside(index)) return;
    Palette palette = palettes()[static_cast<std::size_t>(index)];
    if (isBuiltInPalette(palette)) return;
    palette.isLocked = !palette.isLocked;
    const bool locked = palette.isLocked;
    const Uuid id = palette.id;
    setEntry(index, palette);
    writePaletteFile(palette);
    if (!historyManager) return;
    // Sets a given value instead of flipping the present one, so undo and redo end in the right
    // state whatever happened in between. If the manager or the palette is gone, it does nothing.
    const auto set = [weak = std::weak_ptr(self_), id](bool value) {
        const auto self = weak.lock();
        PaletteManager* manager = self ? *self : nullptr;
        if (!manager) return;
        const auto at = manager->findPalette(id);
        if (!at) return;
        Palette p = manager->palettes()[static_cast<std::size_t>(*at)];
        p.isLocked = value;
        manager->setEntry(*at, p);
        manager->writePaletteFile(p);
    };
    recordStep(
        locked ? "Lock Palette" : "Unlock Palette", locked ? "lock" : "lock.open", [set, locked] { set(!locked); },
        [set, locked] { set(locked); });
}

void PaletteManager::toggleFavorite(const Uuid& id)
{
    // The wanted state is taken from what is shown here; the store then applies it to its freshly
    // read set.
    const bool favourite = !favoriteIds().contains(id);
    favoriteIds.set(favorites_.apply(id, favourite, favoriteIds()));
}

// Writes the orders of all built-ins as one object, keyed by palette name as the constructor
// expects. The text is complete before it is stored, so a failed encoding leaves the stored one
// alone.
void PaletteManager::storeBuiltInOrders()
{
    if (!defaults_) return;
    Json j = Json::object();
    try {
        for (const auto& [name, colors] : builtInOrders_) j[name] = writeJson(colors);
        defaults_->set(builtInOrdersKey, dumpJson(j));
    } catch (const std::exception&) {
    }
}

// Orders are kept by name, but whether the palette is a built-in is decided by its id, so a user
// palette that merely shares the name cannot overwrite the order.
void PaletteManager::saveBuiltInOrder(const Palette& palette)
{
    if (palette.id == documentPaletteID || !isBuiltInPalette(palette)) return;
    builtInOrders_[palette.name] = palette.colors;
    storeBuiltInOrders();
}

void PaletteManager::resetBuiltInOrder(int index)
{
    if (!inside(index)) return;
    // Copied by value, because setEntry() replaces the list and the name is still needed
    // afterwards.
    const Palette entry = palettes()[static_cast<std::size_t>(index)];
    if (entry.id == documentPaletteID || !isBuiltInPalette(entry)) return;
    const auto& builtIns = Palette::builtInPalettes();
    const auto it = std::ranges::find(builtIns, entry.name, &Palette::name);
    if (it == builtIns.end()) return;
    // Built from the original colours; id, lock and metadata come from the present entry, so the
    // palette remains the same one to the rest of the program.
    Palette reset(entry.name, it->colors, entry.isLocked);
    reset.id = entry.id;
    reset.metadata = entry.metadata;
    setEntry(index, std::move(reset));
    // Without this the next builtInList() would bring the old order back.
    builtInOrders_.erase(entry.name);
    storeBuiltInOrders();
}

// Puts a whole earlier state back, wherever the palette stands now. For the document's slot the
// ramps and colour names are copied to documentPalette as well, since activePalette() shows that
// value and not the list entry.
void PaletteManager::restorePaletteSnapshot(const Uuid& id, const Palette& snapshot)
{
    const auto at = findPalette(id);
    if (!at) return;
    setEntry(*at, snapshot);
    mirrorRampsToDocumentPalette(*at);
    if (snapshot.id == documentPaletteID && documentPalette() && documentPalette()->colorNames != snapshot.colorNames) {
        Palette doc = *documentPalette();
        doc.colorNames = snapshot.colorNames;
        documentPalette.set(std::move(doc));
    }
    writePaletteFile(snapshot);
}

// ---- The edit pattern ----------------------------------------------------

std::optional<int> PaletteManager::editableIndex()
{
    // Comes before the index is read, as landing an earlier edit may change which palette is
    // active.
    landPendingFirst();
    int i = activePaletteIndex();
    if (!inside(i)) return std::nullopt;
    const Palette& entry = palettes()[static_cast<std::size_t>(i)];
    // A locked built-in or document palette is replaced by an unlocked copy, which becomes active.
    // A user palette locked by the user is not copied: the next line refuses the edit. That line
    // looks the entry up again because the copy has replaced the list and entry no longer refers
    // to it.
    if (entry.isLocked && (entry.id == documentPaletteID || isBuiltInPalette(entry))) i = makeCustomCopy(i);
    if (palettes()[static_cast<std::size_t>(i)].isLocked) return std::nullopt;
    return i;
}

// Runs change on a copy of the active palette and keeps the result as one undo step; false from
// change means nothing was done. For a locked palette change runs twice, first on a trial and then
// for real, so it must not build up state outside the palette it is given.
bool PaletteManager::editActivePalette(const std::string& actionName, const char* iconName,
    const std::function<bool(Palette&)>& change, bool structural)
{
    // A built-in is copied only for a change that does something: a copy
    // without a change would switch the artwork's palette without a step.
    if (const auto shown = activePalette(); shown && shown->isLocked) {
        Palette trial = *shown;
        trial.isLocked = false;
        if (!change(trial)) return false;
    }
    const auto i = editableIndex();
    if (!i) return false;
    Palette before = palettes()[static_cast<std::size_t>(*i)];
    Palette after = before;
    if (!change(after)) return false;
    // The step is recorded last, after the listeners have been told, so that changes they hand to
    // joinEditStep() are there when recordStep() collects them.
    telling([&] { setEntry(*i, after); });
    writePaletteFile(after);
    if (structural) announceStructureChange();
    recordSnapshots(actionName, iconName, std::move(before), std::move(after));
    return true;
}

// Both directions share one closure that puts back a complete snapshot. recoloured lists the
// swatches whose colours the edit changed; on undo and redo each is announced again with its
// colour from that snapshot. Edits that leave it empty announce none.
void PaletteManager::recordSnapshots(
    const std::string& actionName, const char* iconName, Palette before, Palette after, std::vector<int> recoloured)
{
    if (!historyManager) return;
    const auto restore = [weak = std::weak_ptr(self_), recoloured = std::move(recoloured)](const Palette& snapshot) {
        const auto self = weak.lock();
        PaletteManager* manager = self ? *self : nullptr;
        if (!manager || !manager->findPalette(snapshot.id)) return;
        manager->restorePaletteSnapshot(snapshot.id, snapshot);
        if (!manager->onPaletteColorEdited) return;
        for (int k : recoloured)
            if (k >= 0 && static_cast<std::size_t>(k) < snapshot.colors.size())
                manager->onPaletteColorEdited(k, snapshot.colors[static_cast<std::size_t>(k)]);
    };
    recordStep(
        actionName, iconName, [restore, before = std::move(before)] { restore(before); },
        [restore, after = std::move(after)] { restore(after); });
}

// ---- Swatch editing ------------------------------------------------------

void PaletteManager::addSwatch(PixelColor color)
{
    // addColor() gives no index when it adds nothing, and the edit then ends without a step. The
    // index is assigned anew on each run, so a trial run on a locked palette does no harm, and the
    // selection is moved only after success.
    std::optional<int> added;
    const bool done = editActivePalette("Add Swatch", "plus.circle", [&](Palette& p) {
        added = p.addColor(color);
        return added.has_value();
    }, false);
    if (done) selectedColorIndex.set(added);
}

void PaletteManager::addSwatches(const std::vector<PixelColor>& colors)
{
    if (colors.empty()) return;
    // The step names the colours that fit, not the ones handed in (an
    // editable copy of a locked palette holds the same colours); when none
    // fits there is nothing to undo.
    const auto palette = activePalette();
    if (!palette || palette->colors.size() >= Palette::maxEditableColors) return;
    // With 10 colours offered and room for 4, the first 4 are added and the step is called "Add 4
    // Swatches". The check above makes the subtraction positive, as unsigned numbers would wrap.
    const std::size_t fitting = std::min(colors.size(), Palette::maxEditableColors - palette->colors.size());
    editActivePalette("Add " + decimal(fitting) + " Swatches", "plus.circle", [&](Palette& p) {
        for (std::size_t k = 0; k < fitting; ++k) p.addColor(colors[k]);
        return true;
    }, false);
}

void PaletteManager::removeSelectedSwatch()
{
    // Kept by value, so the position survives whatever the edit does to the selection.
    const auto k = selectedColorIndex();
    if (!k) return;
    const bool done = editActivePalette("Remove Swatch", "minus.circle", [&](Palette& p) {
        if (*k < 0 || static_cast<std::size_t>(*k) >= p.colors.size()) return false;
        p.removeColor(*k);
        // Ramps follow in the same step.
        shiftRampsForRemoval(p, {*k});
        return true;
    }, true);
    const auto palette = activePalette();
    if (!done || !palette) return;
    const int n = static_cast<int>(palette->colors.size());
    // The selection stays at its position, now held by the next swatch, or moves to the new last
    // one. Removing index 4 of 5 selects 3; removing the only swatch selects none.
    selectedColorIndex.set(n == 0 ? std::nullopt : std::optional(std::min(*k, n - 1)));
}

void PaletteManager::removeSelectedSwatches()
{
    if (selectedIndices().empty()) return;
    // A copy, because the listeners told during the edit may change the selection while it is
    // still in use.
    const std::set<int> chosen = selectedIndices();
    const bool done = editActivePalette("Remove Swatches", "minus.circle", [&](Palette& p) {
        std::vector<int> removed;
        for (int k : chosen)
            if (k >= 0 && static_cast<std::size_t>(k) < p.colors.size()) removed.push_back(k);
        // Removed from the highest index down, so the lower ones stay valid. The set gives its
        // indices in ascending order, which shiftRampsForRemoval() needs too.
        for (auto it = removed.rbegin(); it != removed.rend(); ++it) p.removeColor(*it);
        shiftRampsForRemoval(p, removed);
        return true;
    }, true);
    if (!done) return;
    selectedIndices.set({});
    selectedColorIndex.set(std::nullopt);
}

// Changes and writes the colour but records no step and tells no listener of the new colour.
// recordSwatchEdit() does both afterwards, given the colour from before, so several calls here can
// end in a single step.
void PaletteManager::setSwatchColor(PixelColor color, int index)
{
    const auto i = editableIndex();
    if (!i) return;
    Palette p = palettes()[static_cast<std::size_t>(*i)];
    p.setColor(color, index);
    // A call that changes nothing stops here, which saves storing the list and writing the file.
    if (p == palettes()[static_cast<std::size_t>(*i)]) return;
    setEntry(*i, p);
    writePaletteFile(p);
}

void PaletteManager::recordSwatchEdit(int index, PixelColor previousColor)
{
    const int i = activePaletteIndex();
    if (!inside(i)) return;
    const Palette& p = palettes()[static_cast<std::size_t>(i)];
    if (index < 0 || static_cast<std::size_t>(index) >= p.colors.size()) return;
    // The new colour is read from the palette, not passed in, so the change must already have been
    // made. If it equals the previous colour, there is neither a step nor an announcement.
    const PixelColor current = p.colors[static_cast<std::size_t>(index)];
    if (current == previousColor) return;
    if (onPaletteColorEdited) telling([&] { onPaletteColorEdited(index, current); });
    if (!historyManager) return;
    const Uuid id = p.id;
    // Keeps id and index rather than a snapshot, so undo puts back this one colour and leaves the
    // rest of the palette as it then is.
    const auto apply = [weak = std::weak_ptr(self_), id, index](PixelColor color) {
        const auto self = weak.lock();
        if (PaletteManager* manager = self ? *self : nullptr) manager->applySwatchColor(id, color, index);
    };
    recordStep(
        "Edit Swatch", "paintpalette", [apply, previousColor] { apply(previousColor); },
        [apply, current] { apply(current); });
}

// The undo and redo side of recordSwatchEdit(): finds the palette by id, sets the colour, writes
// the file and announces it. A palette no longer in the list is passed over.
void PaletteManager::applySwatchColor(const Uuid& paletteID, PixelColor color, int index)
{
    const auto at = findPalette(paletteID);
    if (!at) return;
    Palette p = palettes()[static_cast<std::size_t>(*at)];
    p.setColor(color, index);
    setEntry(*at, p);
    writePaletteFile(p);
    if (onPaletteColorEdited) onPaletteColorEdited(index, color);
}

// Names are changed on the active palette itself, locked or not: there is no call to
// editableIndex() and so no copy. An empty or blank name removes the entry, and a step is recorded
// only if the names really differ.
void PaletteManager::renameSwatch(int index, std::string_view name)
{
    landPendingFirst();
    const int i = activePaletteIndex();
    if (!inside(i)) return;
    Palette p = palettes()[static_cast<std::size_t>(i)];
    // Spaces and tabs only (not line breaks) make no name; U+00A0 and the
    // other space separators count as spaces.
    std::string rest(name);
    bool blank = true;
    // Spaces of several bytes are compared as whole sequences, and k moves on by their full
    // length. A sequence cut off at the end of the name matches none of them and counts as
    // content.
    for (std::size_t k = 0; k < rest.size() && blank;) {
        const auto c = static_cast<unsigned char>(rest[k]);
        if (c == ' ' || c == '\t') {
            ++k;
        } else if (rest.compare(k, 2, "\xC2\xA0") == 0) {
            k += 2;
        } else if (c == 0xE2 && k + 2 < rest.size() && static_cast<unsigned char>(rest[k + 1]) == 0x80
            && ((static_cast<unsigned char>(rest[k + 2]) >= 0x80 && static_cast<unsigned char>(rest[k + 2]) <= 0x8A)
                || static_cast<unsigned char>(rest[k + 2]) == 0xAF)) {
            k += 3;
        } else if (rest.compare(k, 3, "\xE3\x80\x80") == 0 || rest.compare(k, 3, "\xE2\x81\x9F") == 0
            || rest.compare(k, 3, "\xE1\x9A\x80") == 0) {
            k += 3;
        } else {
            blank = false;
        }
    }
    // Taken before the names change, as it is both the undo state and what the unchanged test
    // compares with.
    Palette before = p;
    if (blank)
        p.colorNames.erase(index);
    else
        p.colorNames[index] = std::move(rest);
    // An unchanged name is no edit.
    if (p.colorNames == before.colorNames) return;
    setEntry(i, p);
    if (p.id == documentPaletteID) documentPalette.set(p);
    writePaletteFile(p);
    // A name is saved content: one step, like every other swatch edit.
    recordSnapshots("Rename Swatch", "pencil", std::move(before), std::move(p));
}

// ---- Empty slots ---------------------------------------------------------

void PaletteManager::insertEmptySlot(int after)
{
    insertEmptySlots(after, 1);
}

void PaletteManager::insertEmptySlots(int after, int count)
{
    const int i = activePaletteIndex();
    if (!inside(i)) return;
    const auto size = static_cast<int>(palettes()[static_cast<std::size_t>(i)].colors.size());
    // Limited to the free room, so the step's name gives the number really inserted: 5 asked for
    // with room for 2 makes 2. A full palette or a count below one ends without a step.
    const int n = std::min(count, std::max(0, static_cast<int>(Palette::maxEditableColors) - size));
    if (n < 1) return;
    const std::string name = n == 1 ? "Insert Empty Slot" : "Insert " + decimal(std::size_t(n)) + " Empty Slots";
    editActivePalette(name, "plus.circle", [&](Palette& p) {
        // after is the swatch in front of the gap, so -1 inserts at the very start and the last
        // index appends.
        const int pos = std::clamp(after + 1, 0, static_cast<int>(p.colors.size()));
        insertSlots(p, pos, n);
        return true;
    }, true);
}

// Refuses an index out of range and a swatch that holds a colour, so this cannot remove a real
// swatch.
void PaletteManager::deleteEmptySlot(int index)
{
    const int i = activePaletteIndex();
    if (!inside(i)) return;
    const Palette& entry = palettes()[static_cast<std::size_t>(i)];
    if (index < 0 || static_cast<std::size_t>(index) >= entry.colors.size()
        || !Palette::isEmptySlot(entry.colors[static_cast<std::size_t>(index)]))
        return;
    editActivePalette("Delete Empty Slot", "minus.circle", [&](Palette& p) {
        p.removeColor(index);
        shiftRampsForRemoval(p, {index});
        return true;
    }, true);
}

void PaletteManager::deleteAllEmptySlots()
{
    const int i = activePaletteIndex();
    if (!inside(i)) return;
    // Filled in ascending order. The edit then removes from the back, so with slots 1 and 4 the
    // removal of 4 leaves 1 in place, while the ramps are adjusted from the ascending list.
    std::vector<int> slots;
    const Palette& entry = palettes()[static_cast<std::size_t>(i)];
    for (std::size_t k = 0; k < entry.colors.size(); ++k)
        if (Palette::isEmptySlot(entry.colors[k])) slots.push_back(static_cast<int>(k));
    if (slots.empty()) return;
    const std::string name
        = slots.size() == 1 ? "Delete Empty Slot" : "Delete " + decimal(slots.size()) + " Empty Slots";
    editActivePalette(name, "minus.circle", [&](Palette& p) {
        for (auto it = slots.rbegin(); it != slots.rend(); ++it) p.removeColor(*it);
        shiftRampsForRemoval(p, slots);
        return true;
    }, true);
}

// Moves the colour at from into the empty slot at to and closes the gap, so the palette gets one
// swatch shorter. The target must be empty and the source must not be.
void PaletteManager::fillEmptySlot(int from, int to)
{
    const int i = activePaletteIndex();
    if (!inside(i)) return;
    const Palette& entry = palettes()[static_cast<std::size_t>(i)];
    const int n = static_cast<int>(entry.colors.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    if (!Palette::isEmptySlot(entry.colors[static_cast<std::size_t>(to)])
        || Palette::isEmptySlot(entry.colors[static_cast<std::size_t>(from)]))
        return;
    editActivePalette("Fill Empty Slot", "arrow.up.arrow.down", [&](Palette& p) {
        const PixelColor c = p.colors[static_cast<std::size_t>(from)];
        // Removing from shifts only what lies behind it. If to lies behind, it has to be filled
        // before it moves; if to lies in front, its index holds either way.
        if (from < to) {
            p.colors[static_cast<std::size_t>(to)] = c;
            p.removeColor(from);
        } else {
            p.removeColor(from);
            p.colors[static_cast<std::size_t>(to)] = c;
        }
        // Ramps follow the moved swatch and the ones that closed up.
        const int landed = from < to ? to - 1 : to;
        for (ColorRamp& ramp : p.ramps)
            for (int& k : ramp.indices)
                if (k == from || k == to)
                    k = landed;
                else if (k > from && k < n)
                    --k;
        return true;
    }, true);
}

// Recolours the swatches between the first and last selected ones as an even blend and leaves both
// ends alone. It needs an unbroken selection of at least three. It does the work of
// editActivePalette() by itself, because it also announces each changed colour and hands those
// positions to recordSnapshots().
void PaletteManager::blendSelection(bool byHue)
{
    if (!inside(activePaletteIndex()) || !isSelectionContiguous()) return;
    // The ends are read before editableIndex(), which may land an earlier edit or switch to a
    // copy; the upper end is then checked against the palette really edited.
    const int a = *selectedIndices().begin();
    const int b = *selectedIndices().rbegin();
    const auto i = editableIndex();
    if (!i) return;
    Palette before = palettes()[static_cast<std::size_t>(*i)];
    if (static_cast<std::size_t>(b) >= before.colors.size()) return;
    Palette after = before;
    const PixelColor from = after.colors[static_cast<std::size_t>(a)];
    const PixelColor to = after.colors[static_cast<std::size_t>(b)];
    const int span = b - a;
    std::vector<int> recoloured;
    // With swatches 3 to 7 selected the span is 4, so 4, 5 and 6 get t = 0.25, 0.5 and 0.75. from
    // and to are copies taken beforehand, so no step blends an already blended colour.
    for (int k = 1; k < span; ++k) {
        const double t = std::clamp(static_cast<double>(k) / static_cast<double>(span), 0.0, 1.0);
        after.colors[static_cast<std::size_t>(a + k)] = byHue
            ? PixelColor::mixedHSL(from, to, t)
            : PixelColor {blendChannel(from.r, to.r, t), blendChannel(from.g, to.g, t), blendChannel(from.b, to.b, t),
                  blendChannel(from.a, to.a, t)};
        recoloured.push_back(a + k);
    }
    setEntry(*i, after);
    writePaletteFile(after);
    if (onPaletteColorEdited)
        telling([&] {
            // Announced together inside one telling() call and before the step is recorded, so
            // that listeners' changes can still join it.
            for (int k : recoloured) onPaletteColorEdited(k, after.colors[static_cast<std::size_t>(k)]);
        });
    recordSnapshots(byHue ? "Blend Swatches by Hue" : "Blend Swatches", "paintpalette", std::move(before),
        std::move(after), std::move(recoloured));
}

bool PaletteManager::hasEmptySlots() const
{
    const int i = activePaletteIndex();
    if (!inside(i)) return false;
    return std::ranges::any_of(palettes()[static_cast<std::size_t>(i)].colors, Palette::isEmptySlot);
}

// The set holds distinct, sorted numbers, so it is unbroken exactly when last minus first is one
// less than its size: 2, 3, 4 passes (2 = 2) and 2, 3, 5 does not (3 against 2). Fewer than three
// leave nothing between the ends to blend.
bool PaletteManager::isSelectionContiguous() const
{
    const std::set<int>& s = selectedIndices();
    if (s.size() < 3) return false;
    return static_cast<std::size_t>(*s.rbegin() - *s.begin()) == s.size() - 1;
}

void PaletteManager::clearMultiSelection()
{
    selectedIndices.set({});
}

// Returns a copy. An id that the active palette does not hold, such as that of a ramp removed
// since, gives nothing.
std::optional<ColorRamp> PaletteManager::activeRamp() const
{
    if (!activeRampID()) return std::nullopt;
    const auto palette = activePalette();
    if (!palette) return std::nullopt;
    const auto it = std::ranges::find(palette->ramps, *activeRampID(), &ColorRamp::id);
    if (it == palette->ramps.end()) return std::nullopt;
    return *it;
}

// Does something only for the document's slot while a document palette is set. Just the ramps are
// copied, so the other fields of documentPalette stay as they are; without this activePalette()
// would go on showing the old ramps.
void PaletteManager::mirrorRampsToDocumentPalette(int index)
{
    if (!inside(index) || !documentPalette()) return;
    const Palette& entry = palettes()[static_cast<std::size_t>(index)];
    if (entry.id != documentPaletteID) return;
    Palette doc = *documentPalette();
    doc.ramps = entry.ramps;
    documentPalette.set(std::move(doc));
}

} // namespace ferno
