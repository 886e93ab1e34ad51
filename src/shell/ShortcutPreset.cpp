/*
 * Makes the built-in key maps: one full map of defaults, and two variants that start from it and
 * replace the keys of some tools. The maps go from command to combination, so commands may share a
 * key, as rectangle and ellipse share "u" in the defaults. The list is made once, at the first
 * call of all(), and the three named accessors pick their entries out of it by position.
 */
#include "shell/ShortcutPreset.h"

namespace ferno {

namespace {

using C = AppCommand;
constexpr std::uint64_t cmd = KeyModifiers::command, sh = KeyModifiers::shift, opt = KeyModifiers::option;

// Returns a new map on each call, so a preset can change its own without touching another's. A
// command listed twice would keep its first entry, because the map's initializer ignores later
// duplicates.
KeyBindings defaultBindings()
{
    return {
        {C::pencil, {"b", 0}}, {C::brush, {"p", 0}}, {C::eraser, {"e", 0}}, {C::fill, {"f", 0}},
        {C::eyedropper, {"i", 0}}, {C::move, {"v", 0}}, {C::transform, {"v", sh}}, {C::text, {"t", 0}},
        {C::rectangleSelect, {"m", 0}}, {C::pencilSelect, {"k", 0}}, {C::polygonalSelect, {"q", 0}},
        {C::magicWand, {"w", 0}}, {C::line, {"l", 0}}, {C::rectangle, {"u", 0}}, {C::ellipse, {"u", 0}},
        {C::gradient, {"g", 0}}, {C::hand, {"h", 0}}, {C::zoom, {"z", 0}}, {C::rampPaint, {"j", 0}},
        {C::increaseBrushSize, {"]", 0}}, {C::decreaseBrushSize, {"[", 0}},
        {C::snapIncreaseBrushSize, {"]", sh}}, {C::snapDecreaseBrushSize, {"[", sh}},
        {C::deleteContents, {"delete", 0}}, {C::fillForeground, {"delete", opt}}, {C::fillBackground, {"delete", cmd}},
        {C::swapColors, {"x", 0}}, {C::resetColors, {"x", sh}}, {C::toggleDither, {"d", 0}},
        {C::toggleStampMode, {"y", 0}}, {C::stampFlipX, {"y", sh}}, {C::stampFlipY, {"y", opt | sh}},
        {C::stampFlipD, {"r", 0}},
        {C::selectAll, {"a", cmd}}, {C::deselect, {"d", cmd}}, {C::invertSelection, {"i", cmd | sh}},
        {C::zoomIn, {"=", cmd}}, {C::zoomOut, {"-", cmd}}, {C::fitScreen, {"0", cmd}}, {C::toggleGrid, {"g", cmd}},
        {C::newLayer, {"n", cmd | sh}}, {C::duplicateLayer, {"j", cmd}}, {C::mergeDown, {"e", cmd}},
        {C::deleteLayer, {"delete", cmd | sh}},
        {C::exportArtwork, {"e", cmd | sh | opt}}, {C::repeatLastExport, {"e", cmd | opt}},
        {C::copyMerged, {"c", cmd | sh}}, {C::reopenClosedFile, {"t", cmd | sh}},
        {C::toggleIndexPainting, {"i", cmd | opt}},
    };
}

ShortcutPreset withToolKeys(std::string id, std::string name, std::initializer_list<std::pair<C, const char*>> keys)
{
    ShortcutPreset preset{std::move(id), std::move(name), defaultBindings()};
    // Assignment replaces the default combination, modifiers included; commands not listed keep
    // theirs. In Photoshop line moves from "l" to "u", where ellipse already is by default, so
    // line, rectangle and ellipse share that key.
    for (const auto& [command, key] : keys) preset.bindings[command] = KeyCombo(key, 0);
    return preset;
}

} // namespace

// The indexes here and below are positions in all()'s list, so reordering that list would change
// which preset each accessor returns.
const ShortcutPreset& ShortcutPreset::defaultPreset() { return all()[0]; }
const ShortcutPreset& ShortcutPreset::photoshop() { return all()[1]; }
const ShortcutPreset& ShortcutPreset::aseprite() { return all()[2]; }

const std::vector<ShortcutPreset>& ShortcutPreset::all()
{
    // A function static: references to the presets stay valid between calls.
    static const std::vector<ShortcutPreset> presets = {
        ShortcutPreset{"default", "Default", defaultBindings()},
        withToolKeys("photoshop", "Photoshop",
            {{C::pencil, "b"}, {C::brush, "b"}, {C::fill, "g"}, {C::rectangleSelect, "m"}, {C::pencilSelect, "l"},
                {C::polygonalSelect, "l"}, {C::line, "u"}, {C::rectangle, "u"}, {C::gradient, "g"}}),
        withToolKeys("aseprite", "Aseprite",
            {{C::pencil, "b"}, {C::brush, "b"}, {C::fill, "g"}, {C::rectangleSelect, "m"}, {C::pencilSelect, "q"},
                {C::polygonalSelect, "q"}, {C::gradient, "g"}}),
    };
    return presets;
}

} // namespace ferno
