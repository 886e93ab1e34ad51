#pragma once

// The home screen's quick presets: up to five new-canvas presets chosen by
// name, kept as one comma-separated text in the preferences.

#include "documents/newcanvas/CanvasPreset.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {

class DefaultsStore;

namespace quickPresets {

inline constexpr const char* key = "home.quickPresetNames";
inline constexpr const char* defaultNames = "16×16,32×32,64×64,Game Boy,NES";
inline constexpr std::size_t limit = 5;

// The names in stored order: pieces between commas, spaces and tabs trimmed
// from both ends, empty pieces dropped; duplicates stay.
std::vector<std::string> parseNames(std::string_view raw);
// The names as the home screen uses them, whatever was stored: each name
// once (its first place), and at most the limit; a list longer than that
// (only a hand-edited store has one) keeps its first names that a preset
// has, so a stored list never costs more than five buttons.
std::vector<std::string> shownNames(std::string_view raw);
// The preset of each name, in name order; a name no preset has is skipped.
std::vector<const CanvasPreset*> match(const std::vector<std::string>& names);
// The stored text after the name is removed (its first occurrence) or
// appended, over the shown names; unchanged when appending would pass the
// limit, unmatched names counting.
std::string toggled(std::string_view raw, const std::string& name);

// "160×144".
std::string sizeText(const CanvasPreset& preset);
// "New 160×144 artwork".
std::string tooltip(const CanvasPreset& preset);

// A row of the chooser.
struct PickerRow {
    bool selected = false;
    // Not clickable, drawn at 0.4.
    bool disabled = false;
};
PickerRow pickerRow(const std::vector<std::string>& names, const CanvasPreset& preset);

} // namespace quickPresets

// The stored choice, read and written through the preferences at once.
class QuickPresetChoice {
public:
    explicit QuickPresetChoice(DefaultsStore& store)
        : store_(store)
    {
    }

    // The default while the key is absent.
    std::string raw() const;
    std::vector<std::string> names() const { return quickPresets::shownNames(raw()); }
    std::vector<const CanvasPreset*> presets() const { return quickPresets::match(names()); }
    void toggle(const std::string& name);

private:
    DefaultsStore& store_;
};

} // namespace ferno
