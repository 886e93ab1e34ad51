/*
 * Builds the Artwork menu, whose items mostly send a named command, some with a parameter, and
 * leave the work to the receiver. Rotations share one command, as do flips, so only the parameter
 * tells their items apart.
 */
#include "shell/MenuItems.h"
#include "shell/MenuPaletteLibrary.h"

namespace ferno::menus {

std::vector<MenuItem> artworkMenu(const MenuEnvironment& env)
{
    // Positive angles turn clockwise: 90 is the CW item and -90 the CCW one.
    auto rotate = [&](const char* id, const char* title, int angle) {
        return documentCommand(env, id, title, "rotateArtwork", {{"angle", angle}});
    };
    // The axis is wrapped in a std::string so that the parameter carries a string and not a bare
    // character pointer.
    auto flip = [&](const char* id, const char* title, const char* axis) {
        return documentCommand(env, id, title, "flipArtwork", {{"axis", std::string(axis)}});
    };
    const ShellDocument* doc = env.focus.focusedDocument();
    // False without a document as well as without a library, and passed to the Palette Management
    // submenu as its last argument.
    const bool libraryPresent = doc && doc->paletteLibrary();
    return {
        documentCommand(env, "artwork.canvasSize", "Canvas Size...", "showCanvasSizeDialog"),
        documentCommand(env, "artwork.canvasScale", "Canvas Scale...", "showCanvasScaleDialog"),
        documentCommand(env, "artwork.trim", "Trim Content", "trimContent"),
        item("artwork.cropToSelection", "Crop to Selection", post(env, "cropToSelection"), hasSelection(env)),
        separator(),
        documentCommand(env, "artwork.colorMode", "Color Mode...", "changeColorMode"),
        submenu("artwork.mode", "Mode", modeMenu(env)),
        separator(),
        rotate("artwork.rotateCW", "Rotate 90\u00B0 CW", 90),
        rotate("artwork.rotateCCW", "Rotate 90\u00B0 CCW", -90),
        rotate("artwork.rotate180", "Rotate 180\u00B0", 180),
        separator(),
        flip("artwork.flipHorizontal", "Flip Horizontal", "horizontal"),
        flip("artwork.flipVertical", "Flip Vertical", "vertical"),
        separator(),
        submenu("artwork.paletteManagement", "Palette Management", paletteManagementMenu(env), libraryPresent),
        separator(),
        item("artwork.replaceColor", "Replace Color\u2026", post(env, "showReplaceColorDialog")),
    };
}

} // namespace ferno::menus
