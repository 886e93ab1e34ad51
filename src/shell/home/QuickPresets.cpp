/*
 * Turns the comma-separated text of chosen preset names into the lists the home screen and its
 * chooser use, and back again. Reading goes from the stored text through shownNames to match; a
 * toggle edits that same cleaned list and joins it into new text. Names without a preset survive
 * in a short list and take up places, though they yield no button.
 */
#include "shell/home/QuickPresets.h"

#include "settings/DefaultsStore.h"

#include <algorithm>

namespace ferno::quickPresets {

namespace {

std::string_view trimmed(std::string_view piece)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!piece.empty() && blank(piece.front())) piece.remove_prefix(1);
    while (!piece.empty() && blank(piece.back())) piece.remove_suffix(1);
    return piece;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty()) out += ',';
        out += name;
    }
    return out;
}

} // namespace

std::vector<std::string> parseNames(std::string_view raw)
{
    std::vector<std::string> names;
    while (true) {
        const std::size_t comma = raw.find(',');
        // Without a comma, substr takes all that is left, so the last piece is handled before the
        // loop ends.
        const std::string_view piece = trimmed(raw.substr(0, comma));
        if (!piece.empty()) names.emplace_back(piece);
        if (comma == std::string_view::npos) break;
        raw.remove_prefix(comma + 1);
    }
    return names;
}

std::vector<std::string> shownNames(std::string_view raw)
{
    // Both lists stay short however long the stored text is: the distinct
    // names up to one past the limit, the known ones up to the limit.
    std::vector<std::string> distinct;
    std::vector<std::string> known;
    const auto holds = [](const std::vector<std::string>& names, std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    while (known.size() < limit) {
        const std::size_t comma = raw.find(',');
        const std::string_view piece = trimmed(raw.substr(0, comma));
        if (!piece.empty()) {
            // Holding one name past the limit is enough to tell that the list is too long. Six
            // distinct names, one of them without a preset, make distinct six long, so the five
            // known ones are returned; with five names or fewer, the unknown one stays.
            if (distinct.size() <= limit && !holds(distinct, piece)) distinct.emplace_back(piece);
            if (!holds(known, piece) && CanvasPreset::named(piece)) known.emplace_back(piece);
        }
        if (comma == std::string_view::npos) break;
        raw.remove_prefix(comma + 1);
    }
    return distinct.size() <= limit ? distinct : known;
}

std::vector<const CanvasPreset*> match(const std::vector<std::string>& names)
{
    std::vector<const CanvasPreset*> presets;
    for (const std::string& name : names)
        if (const CanvasPreset* preset = CanvasPreset::named(name)) presets.push_back(preset);
    return presets;
}

// With the default text, toggling "NES" leaves "16×16,32×32,64×64,Game Boy"; toggling a sixth name
// instead returns the text untouched.
std::string toggled(std::string_view raw, const std::string& name)
{
    std::vector<std::string> names = shownNames(raw);
    if (const auto it = std::find(names.begin(), names.end(), name); it != names.end())
        names.erase(it);
    else if (names.size() >= limit)
        return std::string(raw);
    else
        names.push_back(name);
    return joined(names);
}

std::string sizeText(const CanvasPreset& preset)
{
    return std::to_string(preset.width) + "×" + std::to_string(preset.height);
}

std::string tooltip(const CanvasPreset& preset)
{
    return "New " + sizeText(preset) + " artwork";
}

PickerRow pickerRow(const std::vector<std::string>& names, const CanvasPreset& preset)
{
    PickerRow row;
    row.selected = std::find(names.begin(), names.end(), preset.name) != names.end();
    // The chooser counts distinct names.
    std::vector<std::string> distinct = names;
    // unique drops only neighbouring duplicates, hence the sort, done on a copy to keep the
    // caller's order.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    // A selected row stays enabled at the limit, so that a full list can still be reduced.
    row.disabled = distinct.size() >= limit && !row.selected;
    return row;
}

} // namespace ferno::quickPresets

namespace ferno {

std::string QuickPresetChoice::raw() const
{
    // Only an absent key brings the defaults; a list emptied by toggling is stored as empty text
    // and stays empty.
    if (!store_.object(quickPresets::key)) return quickPresets::defaultNames;
    return store_.string(quickPresets::key).value_or("");
}

void QuickPresetChoice::toggle(const std::string& name)
{
    const std::string before = raw();
    const std::string after = quickPresets::toggled(before, name);
    // A toggle refused at the limit returns equal text, and nothing is written.
    if (after != before) store_.set(quickPresets::key, after);
}

} // namespace ferno
