#pragma once

// Replace Color: every pixel of the target layers' cels in the active frame
// (on a tilemap layer, of the tiles its cells show there) whose four
// channels each lie within the tolerance of one colour takes another
// colour, as one step "Replace Color".

#include "base/Geometry.h"
#include "documents/DialogState.h"
#include "model/Artwork.h"
#include "model/PixelBuffer.h"
#include "model/PixelColor.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace ferno {

class EditorSession;

// Whether each of r, g, b and a differs from the other colour's by at most
// the tolerance.
bool matchesWithin(PixelColor pixel, PixelColor from, std::int64_t tolerance);

// The layers searched, in layer order: the one named, the active one, or
// every visible layer that is not a group. Indices outside the layer list
// are dropped.
std::vector<int> replaceTargetLayers(const Artwork& artwork, ReplaceColorLayerTarget target, int activeLayerIndex);

// Replaces in place inside the inclusive rectangle of the image; the tiles
// over the changed area follow and the generation rises. Returns the count
// of pixels replaced (0 leaves the image untouched, sharing its bytes).
std::int64_t replaceColorInImage(
    PixelBuffer& image, const PixelRect& region, PixelColor from, PixelColor to, std::int64_t tolerance);

// The tiles a tilemap layer shows in the active frame: its tileset and, for
// each tile index its cells show (the empty tile 0 and indices past the
// tiles left out), how many cells show it. No tileset for a layer that
// draws no tiles there.
struct ShownTiles {
    const Tileset* tileset = nullptr;
    std::map<std::int64_t, std::int64_t> uses;
};
ShownTiles shownTiles(const Artwork& artwork, int layerIndex);

// One cel the replacement changed: the layer, its cel before (none: it had
// none) and after.
struct ReplacedCel {
    Uuid layer;
    std::optional<Trace> before;
    Trace after;
};
// One tileset whose tiles the replacement changed (a tilemap layer paints
// with its tiles, so the colour changes wherever they are used).
struct ReplacedTileset {
    Tileset before;
    Tileset after;
};
// The replacement on an artwork value, exactly as the command makes it (the
// preview runs it on a copy, so its count is what Replace changes). Returns
// the number of pixels replaced: on a tilemap layer the pixels of its cells
// whose tiles change. The changed cels go to `replaced`, the changed
// tilesets to `tilesets`.
std::int64_t replaceColorInArtwork(Artwork& artwork, PixelColor from, PixelColor to, std::int64_t tolerance,
    ReplaceColorLayerTarget target, int activeLayerIndex, std::vector<ReplacedCel>* replaced = nullptr,
    std::vector<ReplacedTileset>* tilesets = nullptr);

// The command. Locked layers (or layers in a locked group) are skipped; a
// layer without a cel gets one, and a cel that does not cover the layer
// grows over it, when transparent pixels match. Positions are canvas pixels
// of the layer: the cel's position is subtracted. False when
// nothing matched (no step).
bool replaceColor(
    EditorSession& session, PixelColor from, PixelColor to, std::int64_t tolerance, ReplaceColorLayerTarget target);
// The card's apply: its parameters, then the card closes.
void confirmReplaceColor(EditorSession& session);

} // namespace ferno
