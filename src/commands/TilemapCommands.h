#pragma once

// Tilemap layers from the menus: the openers that fill the tilemap card
// (an empty layer over the canvas, a layer cut from a picture file, or an
// existing layer turned into tiles) and the card's actions. Each applied
// action records one step; the openers and cancels record nothing.

#include <cstdint>
#include <optional>
#include <string>

namespace ferno {

class DialogState;
class EditorSession;
class FilePanel;

// New Tilemap Layer: proposes "Tilemap k + 1" (k tilemap layers so far),
// 16 x 16 tiles, a new tileset (the first tileset preselected for
// "Existing") and shows the card.
void openNewTilemapLayerDialog(EditorSession& session);
// Tilemap Layer from File: asks for a picture and shows the image card
// with it and a proposed tile size. Cancelling, an unreadable file or one
// that is no picture does nothing.
bool openTilemapFromFile(EditorSession& session, FilePanel& panel);
// Convert to Tilemap Layer: the layer's cel in the active frame fills the
// image card. Groups, reference and tilemap layers, and a layer without a
// cel there, do nothing.
bool openConvertToTilemap(EditorSession& session, std::int64_t layerIndex);

// Create of New Tilemap Layer: appends the layer, makes it active, records
// "Add Tilemap Layer" and closes the card. At the layer limit it warns and
// changes nothing.
bool confirmNewTilemapLayer(EditorSession& session);
void cancelNewTilemapLayer(DialogState& dialogs);
// Create or Convert of the image card: converts the layer being converted
// ("Convert to Tilemap"), else adds a layer showing the picture ("Tilemap
// from File"), then closes the card. Tile sizes below 4 or no picture
// change nothing and leave the card open; so does a conversion that would
// drop a drawing past the last whole tiles, with a canvas warning.
bool applyTilemapFromImage(EditorSession& session);
// "Convert to Tilemap would drop the pixels of “Hero” past its last whole
// 16 × 16 tiles: choose a tile size that fits the drawing."
std::string convertToTilemapPastWholeTilesWarning(const std::string& layerName, int tileWidth, int tileHeight);
void cancelTilemapFromImage(DialogState& dialogs);

// The name a layer gets from the card: trimmed, none when blank.
std::optional<std::string> tilemapLayerNameFrom(const std::string& typed);

} // namespace ferno
