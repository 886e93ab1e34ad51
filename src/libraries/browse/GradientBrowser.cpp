/*
 * Lists gradients from the library and the active palette, and carries out applying, saving and
 * deleting them. The methods are const but still change data, because they act through the
 * managers held by reference and pointer. The palette pointer may be null, which activePalette
 * turns into "no palette", so the rest of the class mostly tests that one result. Saving runs from
 * saveRoute, which picks the question to put to the user, through an optional unlock or copy of
 * the palette, to promptAndSaveGradient. SavedFlash is separate and keeps its own timed state on
 * the scheduler.
 */
#include "libraries/browse/GradientBrowser.h"

#include "base/Scheduler.h"
#include "libraries/GradientManager.h"
#include "libraries/PaletteManager.h"
#include "libraries/browse/BrowserSearch.h"
#include "libraries/browse/NamePrompt.h"
#include "model/Palette.h"
#include "platform/text/SearchText.h"

#include <algorithm>
#include <unordered_set>

namespace ferno {

namespace {

// Gives constant-time id lookups while rows are built; an id that occurs twice is held once.
std::unordered_set<Uuid> idsOf(const std::vector<GradientPreset>& list)
{
    std::unordered_set<Uuid> out;
    for (const GradientPreset& p : list) out.insert(p.id);
    return out;
}

} // namespace

// Asked afresh on each call, so a result kept across a change to the library can be out of date.
std::optional<Palette> GradientBrowser::activePalette() const
{
    return palettes_ ? palettes_->activePalette() : std::nullopt;
}

std::vector<GradientPreset> GradientBrowser::filteredGradients(std::string_view search) const
{
    return BrowserSearch(search).filter(gradients_.gradients());
}

std::vector<GradientPreset> GradientBrowser::paletteGradients(std::string_view search) const
{
    const auto palette = activePalette();
    if (!palette) return {};
    // Sorted by a key made once per name: canonical form, then code points
    // (UTF-8 bytes order as code points do), equal names in palette order.
    std::vector<std::pair<std::string, GradientPreset>> keyed;
    keyed.reserve(palette->gradients.size());
    for (const GradientPreset& g : palette->gradients) keyed.emplace_back(canonicalComposed(g.name), g);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GradientPreset> sorted;
    sorted.reserve(keyed.size());
    for (auto& [key, g] : keyed) sorted.push_back(std::move(g));
    return BrowserSearch(search).filter(sorted);
}

// Library entries go in ahead of palette entries, and the favorites are picked from the joined
// list before the search is applied.
std::vector<GradientPreset> GradientBrowser::favoriteGradients(std::string_view search) const
{
    std::vector<GradientPreset> both = gradients_.gradients();
    if (const auto palette = activePalette())
        both.insert(both.end(), palette->gradients.begin(), palette->gradients.end());
    return BrowserSearch(search).filter(favoriteEntries(both, gradients_.favoriteIds()));
}

// The caller passes the palette in, so one listing resolves its rows against the same palette
// instead of asking for it per row.
GradientBrowserRow GradientBrowser::row(const GradientPreset& preset, bool isPaletteGradient,
    const GradientColorContext& context, const std::optional<Palette>& palette) const
{
    GradientBrowserRow r;
    r.preset = preset;
    const bool indexPainting = palettes_ && palettes_->indexPaintingEnabled();
    // The pointer leads into the caller's optional and is null when there is no palette.
    r.colors = preset.resolvedColors(context.foreground, context.background, palette ? &*palette : nullptr, indexPainting);
    // Compares resolved colours, not ids, so a dynamic preset's highlight can change with the
    // foreground or background colour.
    r.isSelected = r.colors == context.toolStops;
    r.isFavorite = gradients_.favoriteIds().contains(preset.id);
    r.isPaletteGradient = isPaletteGradient;
    return r;
}

// Browse returns its two sections even when they have no rows; the Library tab drops empty ones.
// The palette is fetched once at the top and shared by the rows.
std::vector<GradientBrowserSection> GradientBrowser::sections(
    std::string_view search, std::int64_t tab, const GradientColorContext& context) const
{
    const auto palette = activePalette();
    std::vector<GradientBrowserSection> out;
    if (BrowserTabState {tab}.showsBrowse()) {
        const auto inPalette = paletteGradients(search);
        GradientBrowserSection own;
        // The list is already narrowed, so a search without a match shows this message too, even
        // if the palette holds gradients.
        if (inPalette.empty()) {
            own.title = "Palette Gradients";
            own.emptyMessage = emptyPaletteMessage;
        } else {
            // Rows exist only if paletteGradients found a palette, which is why the name can be
            // read here without another check.
            own.title = "Palette Gradients (" + palette->name + ")";
            for (const GradientPreset& g : inPalette) own.rows.push_back(row(g, true, context, palette));
        }
        out.push_back(std::move(own));
        GradientBrowserSection global {"Global", {}, {}};
        for (const GradientPreset& g : filteredGradients(search)) global.rows.push_back(row(g, false, context, palette));
        out.push_back(std::move(global));
        return out;
    }
    // Favorites and recents mix both sources, so a row counts as a palette gradient when its id is
    // found in the active palette.
    const auto paletteIds = palette ? idsOf(palette->gradients) : std::unordered_set<Uuid> {};
    const auto& recents = gradients_.recentGradients();
    const auto recentIds = idsOf(recents);
    const auto& favorites = gradients_.favoriteIds();
    GradientBrowserSection favored {"Favorites", {}, {}};
    for (const GradientPreset& g : favoriteGradients(search))
        favored.rows.push_back(row(g, paletteIds.contains(g.id), context, palette));
    GradientBrowserSection recent {"Recent", {}, {}};
    // Recents are not narrowed by the search.
    for (const GradientPreset& g : recents) recent.rows.push_back(row(g, paletteIds.contains(g.id), context, palette));
    // What remains of the library: a gradient that is a favorite and a recent appears in both
    // sections above, but not here. A recent the search would hide is left out here as well.
    GradientBrowserSection rest {"Gradients", {}, {}};
    for (const GradientPreset& g : filteredGradients(search))
        if (!favorites.contains(g.id) && !recentIds.contains(g.id)) rest.rows.push_back(row(g, false, context, palette));
    // Loops over pointers so that the move empties the sections themselves; a list of values would
    // copy them first.
    for (auto* s : {&favored, &recent, &rest})
        if (!s->rows.empty()) out.push_back(std::move(*s));
    return out;
}

void GradientBrowser::applyGradient(const GradientPreset& preset, const std::vector<PixelColor>& colors,
    const std::function<void(const std::vector<PixelColor>&)>& onApplyColors,
    const std::function<void(const std::vector<PixelColor>&)>& applyToTool) const
{
    // Recorded before the callbacks run, and even when neither callback is set.
    gradients_.addToRecents(preset);
    if (onApplyColors) {
        onApplyColors(colors);
        return;
    }
    if (applyToTool) applyToTool(colors);
}

// The order of the tests matters: a built-in palette that is also locked counts as predefined, so
// lockedUser is left for user palettes alone.
ActivePaletteKind GradientBrowser::activePaletteKind() const
{
    const auto palette = activePalette();
    if (!palette) return ActivePaletteKind::none;
    if (palette->id == PaletteManager::documentPaletteID) return ActivePaletteKind::documentPalette;
    if (PaletteManager::isBuiltInPalette(*palette)) return ActivePaletteKind::predefined;
    if (palette->isLocked) return ActivePaletteKind::lockedUser;
    return ActivePaletteKind::editableUser;
}

// Decides only which question comes first; it changes nothing and opens no dialog.
GradientSaveRoute GradientBrowser::saveRoute() const
{
    switch (activePaletteKind()) {
    case ActivePaletteKind::documentPalette:
    case ActivePaletteKind::predefined:
        return GradientSaveRoute::predefinedPrompt;
    case ActivePaletteKind::lockedUser:
        return GradientSaveRoute::lockedPrompt;
    case ActivePaletteKind::none:
    case ActivePaletteKind::editableUser:
        break;
    }
    return GradientSaveRoute::nameDialog;
}

bool GradientBrowser::promptAndSaveGradient(NamePrompt& prompt, const std::function<std::vector<PixelColor>()>& stops) const
{
    NamePromptRequest request;
    request.message = "Save Gradient";
    request.informativeText = "Enter a name for this gradient preset:";
    request.initialText = "New Gradient";
    const auto typed = prompt.ask(request);
    if (!typed) return false;
    GradientPreset preset;
    preset.id = Uuid::random();
    preset.name = savedPresetName(*typed);
    // The stops are read after the dialog is confirmed, and not at all when it is cancelled.
    // Without a callback the preset is saved with no colours.
    preset.colors = stops ? stops() : std::vector<PixelColor> {};
    preset.isLocked = false;
    preset.dynamicType.reset();
    // The library and the palette receive the same preset with the same id, which is how the
    // Library tab can match the two.
    gradients_.addGradient(preset);
    // The palette is looked at again: the dialog may have run a while.
    if (palettes_ && activePaletteKind() == ActivePaletteKind::editableUser) palettes_->addGradientToActivePalette(preset);
    return true;
}

// The lock call is a toggle, so the kind is tested first; any other palette goes straight to the
// dialog. The unlock comes before the dialog so that promptAndSaveGradient finds an editable
// palette, and cancelling does not lock it again.
bool GradientBrowser::unlockPaletteAndSave(NamePrompt& prompt, const std::function<std::vector<PixelColor>()>& stops) const
{
    if (palettes_ && activePaletteKind() == ActivePaletteKind::lockedUser)
        palettes_->toggleLock(palettes_->activePaletteIndex());
    return promptAndSaveGradient(prompt, stops);
}

// The copy has to be made first, since the save adds to whichever palette is active once the
// dialog closes. Without a palette, only the library gets the gradient.
bool GradientBrowser::createCustomPaletteAndSave(
    NamePrompt& prompt, const std::function<std::vector<PixelColor>()>& stops) const
{
    if (palettes_ && activePalette()) palettes_->makeCustomCopy(palettes_->activePaletteIndex());
    return promptAndSaveGradient(prompt, stops);
}

void GradientBrowser::deleteGradient(const GradientPreset& preset, bool isPaletteGradient) const
{
    if (!isPaletteGradient) {
        gradients_.deleteGradient(preset);
        return;
    }
    const auto palette = activePalette();
    if (!palette || !palettes_) return;
    const auto& list = palette->gradients;
    // Removal works by position, so the id is turned into an index in the active palette's own
    // order, not the sorted order of the rows. If the id is gone, nothing happens.
    const auto it = std::find_if(list.begin(), list.end(), [&](const GradientPreset& g) { return g.id == preset.id; });
    if (it != list.end()) palettes_->removeGradientFromActivePalette(int(it - list.begin()));
}

// The pending callbacks hold a pointer to this object, so they must be cancelled before it goes
// away.
SavedFlash::~SavedFlash()
{
    for (const auto id : resets_) scheduler_.cancel(id);
}

void SavedFlash::show()
{
    const bool was = shown_;
    shown_ = true;
    // Each save ends the flash two seconds on; the earliest reset wins.
    resets_.push_back(scheduler_.after(seconds, [this] {
        // Drops the oldest id, so the list holds just the resets that are still to come.
        if (!resets_.empty()) resets_.erase(resets_.begin());
        // With saves at 0 and 1 seconds, the first reset hides the flash at 2; the second finds it
        // hidden at 3 and tells nobody.
        if (!shown_) return;
        shown_ = false;
        if (onChanged) onChanged();
    }));
    // A save while the flash is already up changes nothing visible, so no notice is sent.
    if (!was && onChanged) onChanged();
}

} // namespace ferno
