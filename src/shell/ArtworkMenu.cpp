#include "shell/MenuItems.h"

namespace ferno::menus {

std::vector<MenuItem> artworkMenu(const MenuEnvironment& env)
{
    auto rotate = [&](const char* id, const char* title, int angle) {
        return documentCommand(env, id, title, "rotateArtwork", {{"angle", angle}});
    };
    auto flip = [&](const char* id, const char* title, const char* axis) {
        return documentCommand(env, id, title, "flipArtwork", {{"axis", std::string(axis)}});
    };
    // The mode items show the document's modes and cannot be chosen.
    MenuItem indexPainting = bound(toggle("artwork.mode.indexPainting", "Index Painting", false, {}, false),
        AppCommand::toggleIndexPainting, env);
    return {
        documentCommand(env, "artwork.canvasSize", "Canvas Size...", "showCanvasSizeDialog"),
        documentCommand(env, "artwork.canvasScale", "Canvas Scale...", "showCanvasScaleDialog"),
        documentCommand(env, "artwork.trim", "Trim Content", "trimContent"),
        documentCommand(env, "artwork.cropToSelection", "Crop to Selection", "cropToSelection"),
        separator(),
        documentCommand(env, "artwork.colorMode", "Color Mode...", "changeColorMode"),
        submenu("artwork.mode", "Mode",
            {toggle("artwork.mode.dither", "Dither", false, {}, false), indexPainting, separator(),
                toggle("artwork.mode.focus", "Focus", false, {}, false),
                toggle("artwork.mode.isometry", "Isometry", false, {}, false)}),
        separator(),
        rotate("artwork.rotateCW", "Rotate 90\u00B0 CW", 90),
        rotate("artwork.rotateCCW", "Rotate 90\u00B0 CCW", -90),
        rotate("artwork.rotate180", "Rotate 180\u00B0", 180),
        separator(),
        flip("artwork.flipHorizontal", "Flip Horizontal", "horizontal"),
        flip("artwork.flipVertical", "Flip Vertical", "vertical"),
        separator(),
        submenu("artwork.paletteManagement", "Palette Management", {}, false),
        separator(),
        item("artwork.replaceColor", "Replace Color\u2026", post(env, "showReplaceColorDialog")),
    };
}

} // namespace ferno::menus
