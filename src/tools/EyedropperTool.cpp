/*
 * Picks a colour or a tile at the pointer and hands it to a callback. The three pointer handlers
 * all go through sampleColor, which first tries the active tilemap layer's cell and otherwise
 * reads a colour. They share bakes_, which is emptied before a gesture's first pick and again
 * after its last.
 */
#include "tools/EyedropperTool.h"

#include "render/ShownPixel.h"
#include "settings/AppSettings.h"
#include "tools/TilemapDrawHelper.h"

namespace ferno {

void EyedropperTool::pointerDown(ToolContext context, double x, double y)
{
    // Drops bakes left by a gesture that got no release, or by a direct call of sampleColor.
    bakes_.clear();
    sampleColor(context, x, y);
}

void EyedropperTool::pointerDragged(ToolContext context, double x, double y)
{
    sampleColor(context, x, y);
}

void EyedropperTool::pointerUp(ToolContext context, double x, double y)
{
    sampleColor(context, x, y);
    reset();
}

void EyedropperTool::reset()
{
    // The bakes share the cels' pixels; holding them past the gesture would
    // make the next stroke copy them.
    bakes_.clear();
}

void EyedropperTool::sampleColor(const ToolContext& context, double x, double y)
{
    const Artwork& artwork = context.artwork;
    const PixelPoint p = context.pixelPoint(x, y);
    if (p.x < 0 || p.y < 0 || p.x >= artwork.width || p.y >= artwork.height) return;
    const int i = context.activeLayerIndex;
    const bool inRange = i >= 0 && std::size_t(i) < artwork.layers.size();
    // Without an active layer only the all-layers pick has anything to read.
    if (i < 0 && !sampleAllLayers) return;

    if (inRange && artwork.layers[std::size_t(i)].isTilemap) {
        const ArtworkLayer& layer = artwork.layers[std::size_t(i)];
        const auto cell = context.activeLayerTileCell(p);
        const Trace* cel = activeCelOf(artwork, layer.id);
        // A tilemap layer lacking a cel, a tileset or a cell here falls through to a colour pick.
        if (cell && cel && layer.tilesetID) {
            if (onTilePicked) onTilePicked(cel->tilemapCell(cell->first, cell->second), *layer.tilesetID);
            return;
        }
    }

    PixelColor color;
    if (sampleAllLayers) {
        const PixelColor shown = shownPixelAt(artwork, int(p.x), int(p.y), &bakes_, 0).color;
        // The alpha is forced to 255, so the alpha preference matters only for single-layer picks.
        color = {shown.r, shown.g, shown.b, 255};
    } else {
        if (!inRange) return;
        color = layerPixelAt(artwork, i, int(p.x), int(p.y), &bakes_);
    }

    const AppSettings& prefs = settings ? *settings : AppSettings::shared();
    if (!prefs.eyedropperSampleAlpha()) color.a = 255;
    if (context.modifierFlags.hasControl()) {
        if (onBackgroundColorPicked) onBackgroundColorPicked(color);
    } else if (onColorPicked) {
        onColorPicked(color);
    }
}

} // namespace ferno
