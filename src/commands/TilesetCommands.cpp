/*
 * Edits the tileset and cell grids of the active tilemap layer and turns each change into one
 * undoable step. An edit opens a CommandFrame, changes a local copy of the artwork, writes it
 * back, records undo and redo closures and announces the tileset aspect. A refusal returns before
 * the write, so the document keeps its state. Apart from the grid flip, edits first check that the
 * active tileset is the one the caller names. The closures hold ids and value copies rather than
 * pointers into the artwork, and look their targets up again on each run. A cell packs a tile
 * index under indexMask together with flag bits, so code comparing indices masks first.
 */
#include "commands/TilesetCommands.h"

#include "documents/DocumentNotifications.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "model/Artwork.h"
#include "model/TileCellFlags.h"
#include "model/Tileset.h"
#include "render/TilemapPixels.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace ferno::tilesetEdit {

namespace {

using tilemapCell::indexMask;

// Looks up by id because a position in art.tilesets may have shifted by the time a history step
// runs. The pointer leads into the artwork passed in, so it is good only while that artwork lives
// and its tileset list is not resized. Null means the tileset is gone, and callers skip it.
Tileset* tilesetWithID(Artwork& art, const Uuid& id)
{
    for (Tileset& t : art.tilesets)
        if (t.id == id) return &t;
    return nullptr;
}

// Finds the frame by id, then asks it for the layer's trace. Null covers a frame that no longer
// exists, and callers treat it as nothing to change.
Trace* celOf(Artwork& art, const Uuid& frameID, const Uuid& layerID)
{
    for (Frame& f : art.frames)
        if (f.id == frameID) return f.trace(layerID);
    return nullptr;
}

// The frame's active tileset when it is the one the panel shows.
std::optional<ActiveTileset> editedTileset(const CommandFrame& frame, const Uuid& shownTileset)
{
    const auto active = activeTileset(frame.artwork(), frame.activeLayerIndex());
    // The order of the tests matters: active is read only once it is known to hold a value. Its
    // tilesetIndex was found in this same artwork, so the subscript is in range.
    if (!active || frame.artwork().tilesets[active->tilesetIndex].id != shownTileset) return std::nullopt;
    return active;
}

// Undo of a swap or a deletion: the tileset and the cels' grids as they were.
void restoreTilesetAndGrids(EditorSession& s, const Tileset& tileset, const std::vector<GridEntry>& entries)
{
    CommandFrame f(s);
    Artwork art = f.artwork();
    // Undo puts back the whole saved tileset, with its tiles, free list and zones, instead of
    // reversing the single change.
    if (Tileset* t = tilesetWithID(art, tileset.id)) *t = tileset;
    for (const GridEntry& e : entries)
        if (Trace* cel = celOf(art, e.frameID, e.layerID)) {
            // Entries name only the cels the edit changed, so other cels keep their grids. The
            // generation counts up on undo as well: returning to the old number would let two
            // different grids share one.
            cel->tilemapGrid = e.grid;
            ++cel->tilemapGridGeneration;
        }
    f.write(std::move(art));
    f.announce(aspect::tileset);
}

// Redo of a swap (`clear` false) or a deletion (`clear` true) on the cels'
// grids as they are now.
void reapplyToGrids(EditorSession& s, const Tileset& tileset, const std::vector<GridEntry>& entries, std::uint32_t a,
    std::uint32_t b, bool clear)
{
    CommandFrame f(s);
    Artwork art = f.artwork();
    // Redo uses the entries only to find the cels; the grids stored in them are for undo. The
    // remap is worked out again on the present cells, while the tileset below is copied in whole,
    // so its tiles are not swapped a second time. When clearing, b is not read.
    for (const GridEntry& e : entries) {
        Trace* cel = celOf(art, e.frameID, e.layerID);
        if (!cel || !cel->tilemapGrid) continue;
        if (clear)
            std::ranges::replace_if(*cel->tilemapGrid, [a](std::uint32_t v) { return (v & indexMask) == a; }, 0u);
        else
            remapSwap(*cel->tilemapGrid, a, b);
        ++cel->tilemapGridGeneration;
    }
    if (Tileset* t = tilesetWithID(art, tileset.id)) *t = tileset;
    f.write(std::move(art));
    f.announce(aspect::tileset);
}

// Zone edits: the tileset before and after.
void recordTilesetStep(const CommandFrame& frame, std::string name, Tileset before, Tileset after)
{
    // One closure serves both directions, and only the tileset handed to it differs. Grids are
    // left alone because a zone edit moves no tile indices.
    const auto restore = [](EditorSession& s, const Tileset& t) {
        CommandFrame f(s);
        Artwork art = f.artwork();
        if (Tileset* live = tilesetWithID(art, t.id)) *live = t;
        f.write(std::move(art));
        f.announce(aspect::tileset);
    };
    frame.record({std::move(name), "folder", HistoryActionCategory::layerOperation, std::nullopt},
        [restore, before = std::move(before)](EditorSession& s) { restore(s, before); },
        [restore, after = std::move(after)](EditorSession& s) { restore(s, after); });
}

} // namespace

// Goes from layer index to tilemap flag to tileset id to position, and gives nullopt as soon as
// one link fails. A layer naming a tileset that the artwork lacks counts as having none. The
// tilesetIndex returned is a position, so it holds only until the artwork's tileset list changes.
std::optional<ActiveTileset> activeTileset(const Artwork& artwork, int activeLayerIndex)
{
    if (activeLayerIndex < 0 || std::size_t(activeLayerIndex) >= artwork.layers.size()) return std::nullopt;
    const ArtworkLayer& layer = artwork.layers[std::size_t(activeLayerIndex)];
    if (!layer.isTilemap || !layer.tilesetID) return std::nullopt;
    for (std::size_t k = 0; k < artwork.tilesets.size(); ++k)
        if (artwork.tilesets[k].id == *layer.tilesetID) return ActiveTileset {activeLayerIndex, k};
    return std::nullopt;
}

// Both replacements happen in one pass, so a cell just turned from a into b is not turned back.
// With a = 2 and b = 5, the indices 2, 5, 7 become 5, 2, 7. Both a and b must fit in indexMask, or
// the OR would spill into the flag bits.
bool remapSwap(std::vector<std::uint32_t>& grid, std::uint32_t a, std::uint32_t b)
{
    bool changed = false;
    for (std::uint32_t& v : grid) {
        const std::uint32_t index = v & indexMask;
        if (index == a) {
            v = (v & ~indexMask) | b;
            changed = true;
        } else if (index == b) {
            v = (v & ~indexMask) | a;
            changed = true;
        }
    }
    return changed;
}

// Searches for the first non-space from each end and keeps inner spaces, so "  Sky  " gives "Sky".
// For a blank name first lands on end() and last on begin(); the range test then yields an empty
// string instead of building one from a reversed range.
std::string trimmedZoneName(const std::string& name)
{
    // The parameter is unsigned char because std::isspace is undefined for negative values, which
    // the bytes of non-ASCII names can be where char is signed.
    const auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    auto first = std::find_if_not(name.begin(), name.end(), space);
    auto last = std::find_if_not(name.rbegin(), name.rend(), space).base();
    return first < last ? std::string(first, last) : std::string();
}

// Expects tilesetIndex, a and b to be in range; swapTiles checks them beforehand. Tiles trade
// places and grid indices trade with them, so a remapped cell goes on showing the picture it had.
// The search covers the cels of all frames, not just the active one.
std::vector<GridEntry> swapTilesIn(Artwork& art, std::size_t tilesetIndex, std::uint32_t a, std::uint32_t b)
{
    Tileset& tileset = art.tilesets[tilesetIndex];
    std::swap(tileset.tiles[a], tileset.tiles[b]);
    // Keep the content index true to the new places.
    tileset.rebuildHashIndex();
    std::vector<GridEntry> entries;
    for (Frame& f : art.frames)
        for (auto& [layerID, cel] : f.traces) {
            if (cel.tilesetID != tileset.id || !cel.tilemapGrid) continue;
            // The copy has to come before remapSwap, which edits in place, because it is what undo
            // restores. A cel using neither tile drops the copy and keeps its generation.
            std::vector<std::uint32_t> old = *cel.tilemapGrid;
            if (!remapSwap(*cel.tilemapGrid, a, b)) continue;
            ++cel.tilemapGridGeneration;
            entries.push_back({f.id, layerID, std::move(old)});
        }
    return entries;
}

bool swapTiles(EditorSession& session, const Uuid& shownTileset, std::int64_t a, std::int64_t b)
{
    CommandFrame frame(session);
    const auto active = editedTileset(frame, shownTileset);
    // Swapping a tile with itself is refused, so no step that changes nothing enters the history.
    if (!active || a == b) return false;
    Artwork art = frame.artwork();
    Tileset& tileset = art.tilesets[active->tilesetIndex];
    // Tile 0 never moves; indices come from the view and are checked here.
    if (a < 1 || b < 1 || a >= tileset.tileCount() || b >= tileset.tileCount()) return false;
    // tileset refers into art. The undo copy is therefore taken before swapTilesIn edits it, and
    // the redo copy before the write moves art away.
    const Tileset before = tileset;
    // The narrowing comes after the range check, so a negative index cannot wrap round to a large
    // unsigned one.
    const auto ua = std::uint32_t(a), ub = std::uint32_t(b);
    std::vector<GridEntry> entries = swapTilesIn(art, active->tilesetIndex, ua, ub);
    const Tileset after = tileset;
    frame.write(std::move(art));
    frame.record({"Swap Tiles", "arrow.left.arrow.right", HistoryActionCategory::pixelChange, std::nullopt},
        [before, entries](EditorSession& s) { restoreTilesetAndGrids(s, before, entries); },
        [after, entries, ua, ub](EditorSession& s) { reapplyToGrids(s, after, entries, ua, ub, false); });
    frame.announce(aspect::tileset);
    return true;
}

// Takes no tile index from the panel, so there is no shown tileset to compare. Only the active
// layer's cel in the active frame is flipped; the same layer in other frames stays as it is.
bool flipGrid(EditorSession& session, bool vertical)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    const int layerIndex = frame.activeLayerIndex();
    if (layerIndex < 0 || std::size_t(layerIndex) >= art.layers.size()) return false;
    const ArtworkLayer& layer = art.layers[std::size_t(layerIndex)];
    if (!layer.isTilemap || art.activeFrameIndex < 0 || std::size_t(art.activeFrameIndex) >= art.frames.size())
        return false;
    Frame& f = art.frames[std::size_t(art.activeFrameIndex)];
    Trace* cel = f.trace(layer.id);
    if (!cel || !cel->tilemapGrid || !cel->tilemapGridWidth || !cel->tilemapGridHeight) return false;
    const int gw = *cel->tilemapGridWidth, gh = *cel->tilemapGridHeight;
    if (gw < 1 || gh < 1) return false;
    // Source cells are read from this untouched copy. Flipping within one vector would read cells
    // that the loop had already overwritten. The copy also serves as the undo state.
    const std::vector<std::uint32_t> old = *cel->tilemapGrid;
    // A short grid is left unflipped rather than read past its end.
    if (std::uint64_t(old.size()) < std::uint64_t(gw) * std::uint64_t(gh)) return false;
    // Starting from a full copy keeps any cells beyond width × height, which the loops below do
    // not visit.
    std::vector<std::uint32_t> grid = old;
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
            // Picks the mirrored source cell in row-major order. In a grid 3 wide and 2 high, cell
            // (0, 0) reads index 2 for a horizontal flip and index 3 for a vertical one.
            const std::size_t from = vertical ? std::size_t(gh - 1 - y) * std::size_t(gw) + std::size_t(x)
                                              : std::size_t(y) * std::size_t(gw) + std::size_t(gw - 1 - x);
            // Each cell's own picture mirrors too (with the diagonal flag set,
            // the other mirror bit does it).
            grid[std::size_t(y) * std::size_t(gw) + std::size_t(x)] = tilemapCell::mirroredValue(old[from], !vertical);
        }
    cel->tilemapGrid = grid;
    ++cel->tilemapGridGeneration;
    // The ids are copied out before the write, because f and layer refer into art, which is moved
    // from there.
    const Uuid frameID = f.id, layerID = layer.id;
    frame.write(std::move(art));
    // Undo and redo both store a complete grid through this closure, finding the cel by its ids.
    // Running either one replaces the present grid instead of flipping it again.
    const auto setGrid = [frameID, layerID](EditorSession& s, const std::vector<std::uint32_t>& g) {
        CommandFrame fr(s);
        Artwork a = fr.artwork();
        if (Trace* c = celOf(a, frameID, layerID)) {
            c->tilemapGrid = g;
            ++c->tilemapGridGeneration;
        }
        fr.write(std::move(a));
        fr.announce(aspect::tileset);
    };
    frame.record({vertical ? "Flip Grid V" : "Flip Grid H", vertical ? "arrow.up.arrow.down" : "arrow.left.arrow.right",
                     HistoryActionCategory::pixelChange, std::nullopt},
        [setGrid, old](EditorSession& s) { setGrid(s, old); },
        [setGrid, grid](EditorSession& s) { setGrid(s, grid); });
    frame.announce(aspect::tileset);
    return true;
}

// activeTileset has already checked the layer index, so the subscript below is in range. The
// limits come from the layer: with a gridWidth of 8, columns 0 to 7 pass. The cel's own grid may
// be shorter, and addTileFromCell tests that separately.
bool canAddTileFromCell(const Artwork& artwork, int activeLayerIndex, std::optional<std::pair<int, int>> cell)
{
    if (!cell || !activeTileset(artwork, activeLayerIndex)) return false;
    const ArtworkLayer& layer = artwork.layers[std::size_t(activeLayerIndex)];
    if (!layer.gridWidth || !layer.gridHeight) return false;
    return cell->first >= 0 && cell->first < *layer.gridWidth && cell->second >= 0 && cell->second < *layer.gridHeight;
}

// Draws the highlighted cell's picture into a buffer, hands it to the tileset and binds the cell
// to the index that comes back. The result is that index, 0 for an empty cell, or nothing when
// refused. Even a refusal after addTile leaves the document alone, since only the local copy was
// changed.
std::optional<std::int64_t> addTileFromCell(EditorSession& session, const Uuid& shownTileset)
{
    CommandFrame frame(session);
    ToolManager& tools = session.toolManager();
    const auto cell = tools.tilemapHighlightedCell();
    const auto active = editedTileset(frame, shownTileset);
    if (!cell || !active || !canAddTileFromCell(frame.artwork(), active->layerIndex, cell)) return std::nullopt;
    Artwork art = frame.artwork();
    const ArtworkLayer layer = art.layers[std::size_t(active->layerIndex)];
    if (art.activeFrameIndex < 0 || std::size_t(art.activeFrameIndex) >= art.frames.size()) return std::nullopt;
    Frame& f = art.frames[std::size_t(art.activeFrameIndex)];
    Trace* cel = f.trace(layer.id);
    if (!cel || !cel->tilemapGrid) return std::nullopt;
    const auto [col, row] = *cell;
    // Row-major position: row 2, column 3 in a grid 8 wide is 2 * 8 + 3 = 19. The 64-bit
    // arithmetic keeps a large product from overflowing, and the next test catches a cel whose
    // grid is shorter than the layer's size promises.
    const std::int64_t cellIndex = std::int64_t(row) * *layer.gridWidth + col;
    if (cellIndex < 0 || cellIndex >= std::int64_t(cel->tilemapGrid->size())) return std::nullopt;
    Tileset& tileset = art.tilesets[active->tilesetIndex];
    const int tw = tileset.tileWidth, th = tileset.tileHeight;
    if (tw < 1 || th < 1) return std::nullopt;
    // The tile is what the cell shows: its tile turned by its flips (the
    // cel's own pixels are not what a tilemap draws). Bound without flips,
    // the cell then shows the same picture.
    const std::uint32_t shownCell = (*cel->tilemapGrid)[std::size_t(cellIndex)];
    PixelBuffer tile(tw, th);
    const std::uint32_t shownIndex = tilemapCell::tileIndex(shownCell);
    // An empty cell shows the empty tile, tile 0: nothing to add.
    if (shownIndex == 0) {
        if (tools.selectedTileID() != 0) tools.selectedTileID.set(0);
        return 0;
    }
    // An index beyond the stored tiles skips the drawing and leaves the buffer as it was
    // constructed.
    if (shownIndex != 0 && shownIndex < tileset.tiles.size()) {
        const PixelBuffer& source = tileset.tiles[shownIndex];
        for (int ty = 0; ty < th; ++ty)
            for (int tx = 0; tx < tw; ++tx) {
                // The loop runs over target pixels and asks where each comes from, so each one is
                // visited once whatever the flips. Positions outside a source picture smaller than
                // the tile size are skipped.
                const auto [sx, sy] = tileSourcePixel(shownCell, tx, ty, tw, th);
                if (sx < 0 || sy < 0 || sx >= source.width() || sy >= source.height()) continue;
                tile.writePixel(tx, ty, source.pixelColor(sx, sy));
            }
    }
    // addTile edits the tileset in place, so the undo copy is taken first.
    const Tileset before = tileset;
    const std::int64_t index = tileset.addTile(tile);
    // An index wider than the mask would overwrite flag bits once stored in a cell.
    if (index < 0 || index > std::int64_t(indexMask)) return std::nullopt;
    const Tileset after = tileset;
    const std::vector<std::uint32_t> oldGrid = *cel->tilemapGrid;
    // The bare index, since the flips are already drawn into the tile. A cell holding tile 4 with
    // a flip bit therefore differs from the plain value 4 and goes on to be rebound.
    const auto value = std::uint32_t(index);
    // The cell showed that tile already: nothing changes, nothing is recorded.
    if (shownCell == value && after.tiles.size() == before.tiles.size() && after.freeList == before.freeList) {
        if (tools.selectedTileID() != value) tools.selectedTileID.set(value);
        return index;
    }
    (*cel->tilemapGrid)[std::size_t(cellIndex)] = value;
    ++cel->tilemapGridGeneration;
    const std::vector<std::uint32_t> newGrid = *cel->tilemapGrid;
    const Uuid frameID = f.id, layerID = layer.id;
    frame.write(std::move(art));
    // The selection lies outside the recorded step: the closures below put back the tileset and
    // the grid and do not set it.
    if (tools.selectedTileID() != value) tools.selectedTileID.set(value);
    // Tileset and grid are replaced together, because a cell bound to the new tile would make no
    // sense beside a tileset from before it was added.
    const auto apply = [frameID, layerID](EditorSession& s, const Tileset& t, const std::vector<std::uint32_t>& g) {
        CommandFrame fr(s);
        Artwork a = fr.artwork();
        if (Tileset* live = tilesetWithID(a, t.id)) *live = t;
        if (Trace* c = celOf(a, frameID, layerID)) {
            c->tilemapGrid = g;
            ++c->tilemapGridGeneration;
        }
        fr.write(std::move(a));
        fr.announce(aspect::tileset);
    };
    frame.record({"Add Tile from Cell", "tilemap.plus", HistoryActionCategory::pixelChange, std::nullopt},
        [apply, before, oldGrid](EditorSession& s) { apply(s, before, oldGrid); },
        [apply, after, newGrid](EditorSession& s) { apply(s, after, newGrid); });
    frame.announce(aspect::tileset);
    return index;
}

bool deleteTile(EditorSession& session, const Uuid& shownTileset, std::int64_t index)
{
    CommandFrame frame(session);
    const auto active = editedTileset(frame, shownTileset);
    if (!active) return false;
    Artwork art = frame.artwork();
    Tileset& tileset = art.tilesets[active->tilesetIndex];
    // Besides tile 0 and indices out of range, this refuses a tile already on the free list, which
    // would otherwise be freed twice.
    if (index < 1 || index >= tileset.tileCount() || std::ranges::find(tileset.freeList, index) != tileset.freeList.end())
        return false;
    const Tileset before = tileset;
    const auto target = std::uint32_t(index);
    std::vector<GridEntry> entries;
    for (Frame& f : art.frames)
        for (auto& [layerID, cel] : f.traces) {
            if (cel.tilesetID != tileset.id || !cel.tilemapGrid) continue;
            auto& grid = *cel.tilemapGrid;
            // Cels that do not use the tile are passed over, so their grids are neither saved nor
            // given a new generation. For the others the grid is copied into entries before it is
            // cleared.
            if (std::ranges::none_of(grid, [target](std::uint32_t v) { return (v & indexMask) == target; })) continue;
            entries.push_back({f.id, layerID, grid});
            // Flagged uses go too: an empty cell is index 0 with no flags.
            std::ranges::replace_if(grid, [target](std::uint32_t v) { return (v & indexMask) == target; }, 0u);
            ++cel.tilemapGridGeneration;
        }
    tileset.removeTile(index);
    // Taken after removeTile, so redo brings back the state in which the tile is already freed.
    const Tileset after = tileset;
    frame.write(std::move(art));
    frame.record({"Delete Tile", "trash", HistoryActionCategory::pixelChange, std::nullopt},
        [before, entries](EditorSession& s) { restoreTilesetAndGrids(s, before, entries); },
        [after, entries, target](EditorSession& s) { reapplyToGrids(s, after, entries, target, 0, true); });
    ToolManager& tools = session.toolManager();
    // The mask drops the flag bits of the selected value, so a flipped stamp of the deleted tile
    // is reset too.
    if ((tools.selectedTileID() & indexMask) == target) tools.selectedTileID.set(0);
    frame.announce(aspect::tileset);
    return true;
}

namespace {

// A zone edit: the change on the shown tileset (false: refused), written,
// one step restoring the tileset before and after, announced.
bool editZones(EditorSession& session, const Uuid& shownTileset, std::string stepName,
    const std::function<bool(Tileset&)>& change)
{
    CommandFrame frame(session);
    const auto active = editedTileset(frame, shownTileset);
    if (!active) return false;
    Artwork art = frame.artwork();
    Tileset& tileset = art.tilesets[active->tilesetIndex];
    // The callback edits the tileset in place, so the undo copy comes first. If it returns false,
    // its edits vanish with the local artwork and no step is recorded.
    Tileset before = tileset;
    if (!change(tileset)) return false;
    Tileset after = tileset;
    frame.write(std::move(art));
    recordTilesetStep(frame, std::move(stepName), std::move(before), std::move(after));
    frame.announce(aspect::tileset);
    return true;
}

} // namespace

std::optional<Uuid> createZone(
    EditorSession& session, const Uuid& shownTileset, const std::string& name, const std::set<std::int64_t>& tiles)
{
    const std::string trimmed = trimmedZoneName(name);
    if (trimmed.empty()) return std::nullopt;
    // Filled only from inside the callback. When editZones refuses because the shown tileset is
    // not active, the callback does not run and the empty id is the answer, so the bool result is
    // not needed.
    std::optional<Uuid> id;
    editZones(session, shownTileset, "New Tile Zone", [&](Tileset& tileset) {
        id = tileset.addCategory(trimmed);
        // addCategory hands back an id, so the new zone is looked up in order to fill it. From the
        // tiles {0, 3, 5} it receives 3 and 5.
        for (TileCategory& zone : tileset.categories)
            if (zone.id == *id) {
                for (std::int64_t t : tiles)
                    if (t >= 1) zone.tileIndices.insert(t);
                break;
            }
        return true;
    });
    return id;
}

bool setTilesInZone(
    EditorSession& session, const Uuid& shownTileset, const std::set<std::int64_t>& tiles, const Uuid& zone, bool add)
{
    return editZones(session, shownTileset, add ? "Add Tiles to Zone" : "Remove Tiles from Zone", [&](Tileset& tileset) {
        for (TileCategory& c : tileset.categories)
            if (c.id == zone) {
                for (std::int64_t t : tiles) {
                    if (add)
                        c.tileIndices.insert(t);
                    else
                        c.tileIndices.erase(t);
                }
                break;
            }
        return true;
    });
}

bool deleteZone(EditorSession& session, const Uuid& shownTileset, const Uuid& zone)
{
    return editZones(session, shownTileset, "Delete Tile Zone", [&](Tileset& tileset) {
        // The step holds the complete tileset, so undo brings the zone back with its tiles and its
        // place in the list.
        std::erase_if(tileset.categories, [&](const TileCategory& c) { return c.id == zone; });
        return true;
    });
}

} // namespace ferno::tilesetEdit
