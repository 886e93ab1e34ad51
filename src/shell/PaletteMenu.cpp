/*
 * Builds the item lists for the two palette-related submenus from whichever document is focused at
 * that moment. What an item shows is fixed when it is built, but its palette action looks up the
 * focused document again when chosen, so it works on the library focused then. With no document or
 * no library, the palette entries are left out and the remaining palette actions do nothing.
 */
#include "shell/MenuItems.h"
#include "shell/MenuPaletteLibrary.h"


namespace ferno {

Palette newCustomPalette()
{
    Palette palette;
    palette.name = "Custom Palette";
    palette.originalColors = std::vector<PixelColor> {};
    return palette;
}

namespace menus {

namespace {

// Looks the focused library up when chosen; nothing when it has gone.
std::function<void()> onLibrary(const MenuEnvironment& env, std::function<void(MenuPaletteLibrary&)> act)
{
    // The environment is captured by reference and must outlive each item made here. The library
    // is not captured, so no item holds a pointer to one that has since closed.
    return [&env, act = std::move(act)] {
        const ShellDocument* doc = env.focus.focusedDocument();
        if (MenuPaletteLibrary* library = doc ? doc->paletteLibrary() : nullptr) act(*library);
    };
}

} // namespace

std::vector<MenuItem> paletteManagementMenu(const MenuEnvironment& env)
{
    std::vector<MenuItem> items;
    const ShellDocument* doc = env.focus.focusedDocument();
    if (const MenuPaletteLibrary* library = doc ? doc->paletteLibrary() : nullptr) {
        // By position: two palettes of one name are two items.
        const auto names = library->paletteNames();
        // The position is captured by value and also forms the id: the third palette is
        // "artwork.palette.2". If the list has become shorter by the time the item is chosen,
        // selectPalette ignores a position outside it.
        for (std::size_t i = 0; i < names.size(); ++i)
            items.push_back(item("artwork.palette." + std::to_string(i), names[i],
                onLibrary(env, [i](MenuPaletteLibrary& l) { l.selectPalette(i); })));
    }
    // From here on the items are added with or without a library, so the menu is never empty.
    items.push_back(separator());
    items.push_back(item("artwork.palette.new", "New Palette...",
        onLibrary(env, [](MenuPaletteLibrary& l) { l.addPalette(newCustomPalette()); })));
    items.push_back(item("artwork.palette.sortHue", "Sort by Hue",
        onLibrary(env, [](MenuPaletteLibrary& l) { l.sortActivePalette(PaletteSortOrder::hue); })));
    items.push_back(item("artwork.palette.sortLightness", "Sort by Lightness",
        onLibrary(env, [](MenuPaletteLibrary& l) { l.sortActivePalette(PaletteSortOrder::value); })));
    return items;
}

std::vector<MenuItem> modeMenu(const MenuEnvironment& env)
{
    // The items show the focused document's modes; none can be chosen here.
    const ShellDocument* doc = env.focus.focusedDocument();
    // Null without a document or a library; the `&&` tests below then leave the check marks off
    // instead of reading through it.
    const MenuPaletteLibrary* library = doc ? doc->paletteLibrary() : nullptr;
    MenuItem indexPainting = bound(
        toggle("artwork.mode.indexPainting", "Index Painting", library && library->indexPaintingEnabled(), {}, false),
        AppCommand::toggleIndexPainting, env);
    // Dither and Index Painting take their check marks from the document and its library, while
    // Focus and Isometry are given a constant false and never show one.
    return {
        toggle("artwork.mode.dither", "Dither", doc && doc->ditherMode(), {}, false),
        indexPainting,
        separator(),
        toggle("artwork.mode.focus", "Focus", false, {}, false),
        toggle("artwork.mode.isometry", "Isometry", false, {}, false),
    };
}

} // namespace menus

} // namespace ferno
