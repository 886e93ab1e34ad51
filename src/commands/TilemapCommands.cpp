#include "commands/TilemapCommands.h"

#include "commands/LayerCommandSupport.h"
#include "commands/LayerCommands.h"
#include "commands/LayerRecords.h"
#include "documents/DialogState.h"
#include "editor/EditorSession.h"
#include "formats/PictureFiles.h"
#include "formats/ImageImporter.h"
#include "model/CelLinks.h"
#include "model/DocumentLimits.h"
#include "model/TileCutting.h"
#include "shell/FilePorts.h"
#include "shell/FileTransfers.h"
#include "tools/ToolManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <set>
#include <sstream>

namespace ferno {

namespace {

constexpr std::int64_t smallestTileSide = 4;

const Tileset* findTileset(const Artwork& art, const std::optional<Uuid>& id)
{
    if (!id) return nullptr;
    for (const Tileset& t : art.tilesets)
        if (t.id == *id) return &t;
    return nullptr;
}

Tileset* findTileset(Artwork& art, const std::optional<Uuid>& id)
{
    return const_cast<Tileset*>(findTileset(std::as_const(art), id));
}

void proposeTileSize(DialogState& dialogs, std::int64_t width, std::int64_t height)
{
    if (const auto side = proposedTileSide(width, height)) {
        dialogs.tilemapTileWidth.set(*side);
        dialogs.tilemapTileHeight.set(*side);
    }
}

void closeImageCard(DialogState& dialogs)
{
    dialogs.showNewTilemapFromFileDialog.set(false);
    dialogs.tilemapFromFilePixels.set({});
    dialogs.tilemapConvertSourceIndex.set(std::nullopt);
}

// A picture to cut, as the card holds it.
struct TileSource {
    const std::vector<std::uint8_t>* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// A tileset a step made or filled, put back by redo when it has gone (a
// tileset is never taken out by these steps, but another step may have).
void ensureTileset(Artwork& art, const Tileset& kept)
{
    if (!findTileset(std::as_const(art), kept.id)) art.tilesets.push_back(kept);
}

// Writes the grid into every cel the layer has, fitted to the layer's grid.
void placeGrid(Artwork& art, const ArtworkLayer& layer, const TileGrid& grid)
{
    const TileGrid fitted = fitTileGrid(grid, layer.gridWidth.value_or(0), layer.gridHeight.value_or(0));
    for (Frame& f : art.frames) {
        Trace* cel = f.trace(layer.id);
        if (!cel) continue;
        cel->tilemapGrid = fitted.cells;
        ++cel->tilemapGridGeneration;
        cel->tilemapGridWidth = fitted.columns;
        cel->tilemapGridHeight = fitted.rows;
    }
}

// Appends a tilemap layer (showing the picture's tiles when there is one),
// makes it active and records the step. With an existing tileset the
// layer takes that tileset's tile size: every tile of a tileset has one
// size.
bool addTilemapLayerStep(EditorSession& session, std::optional<std::string> name, int tileWidth, int tileHeight,
    std::optional<Uuid> tilesetId, const std::optional<TileSource>& source, const CommandStep& step)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    if (art.layers.size() >= Artwork::maxLayerCount) {
        frame.warn(layerLimitWarning);
        return false;
    }
    if (const Tileset* chosen = findTileset(art, tilesetId)) {
        tileWidth = chosen->tileWidth;
        tileHeight = chosen->tileHeight;
    }
    const std::size_t before = art.layers.size();
    art.addTilemapLayer(std::move(name), tileWidth, tileHeight, tilesetId);
    if (art.layers.size() == before) return false;
    const int n = int(art.layers.size()) - 1;
    const ArtworkLayer& layer = art.layers.back();
    Tileset* tileset = findTileset(art, layer.tilesetID);
    if (!tileset) return false;
    if (source) {
        const TileGrid grid
            = cutIntoTiles(*tileset, *source->pixels, source->width, source->height, tileWidth, tileHeight);
        placeGrid(art, layer, grid);
    }
    const Tileset keptTileset = *tileset;
    const LayerRecord record = keepLayers(art, {n}).front();
    const int previous = frame.activeLayerIndex();
    frame.write(art);
    frame.setActiveLayerIndex(n);
    frame.record(
        step,
        [id = record.layer.id, previous](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            if (!removeLayers(a, {id})) return;
            f.write(a);
            f.setActiveLayerIndex(std::min(previous, int(a.layers.size()) - 1));
            announceLayers(f);
        },
        [record, keptTileset](EditorSession& s) {
            CommandFrame f(s);
            Artwork a = f.artwork();
            if (a.layers.size() >= Artwork::maxLayerCount || !restoreLayers(a, {record})) return;
            ensureTileset(a, keptTileset);
            f.write(a);
            f.setActiveLayerIndex(indexOfLayer(a, record.layer.id));
            announceLayers(f);
        });
    announceLayers(frame);
    return true;
}

// The layer's record and cels, for the convert step's undo and redo.
struct LayerState {
    ArtworkLayer layer;
    CelColumn cels;
};

void putLayerState(EditorSession& s, const LayerState& state, const std::optional<Tileset>& tileset)
{
    CommandFrame f(s);
    Artwork a = f.artwork();
    const int i = indexOfLayer(a, state.layer.id);
    if (i < 0) return;
    a.layers[std::size_t(i)] = state.layer;
    restoreCelColumn(a, state.layer.id, state.cels);
    if (tileset) ensureTileset(a, *tileset);
    f.write(a);
    announceLayers(f);
}

// A text layer shows its text, not its cels: cut into tiles it would be a
// tilemap still drawing a text, which its flattening then loses.
bool isConvertible(const ArtworkLayer& layer)
{
    return !layer.isTilemap && !layer.isReference && !layer.isGroup && !layer.isText;
}

// Whether a cel of the layer shows a pixel on the canvas right of `width`
// or below `height`.
bool drawsPastWholeTiles(const Artwork& art, const Uuid& layerId, int width, int height)
{
    for (const Frame& f : art.frames) {
        const Trace* cel = f.trace(layerId);
        if (!cel) continue;
        const PixelBuffer& image = cel->image;
        const int left = int(std::floor(cel->position.x)), top = int(std::floor(cel->position.y));
        for (int y = std::max(0, -top); y < image.height() && top + y < art.height; ++y)
            for (int x = std::max(0, -left); x < image.width() && left + x < art.width; ++x)
                if ((left + x >= width || top + y >= height) && (image.pixel(x, y) >> 24) != 0) return true;
    }
    return false;
}

// Turns layer i into a tilemap layer: each frame's cel is cut into the
// target tileset by its own picture, so no frame loses its drawing.
bool convertLayerStep(EditorSession& session, int i, int tileWidth, int tileHeight, std::optional<Uuid> tilesetId)
{
    CommandFrame frame(session);
    Artwork art = frame.artwork();
    const Uuid layerId = art.layers[std::size_t(i)].id;
    const LayerState before {art.layers[std::size_t(i)], keepCelColumn(art, layerId)};

    Tileset* target = findTileset(art, tilesetId);
    if (target) {
        tileWidth = target->tileWidth;
        tileHeight = target->tileHeight;
    }
    const auto gridSize = tilemapGridSize(art.width, art.height, tileWidth, tileHeight);
    if (!gridSize) return false;
    // A tilemap shows whole tiles only: a drawing in the strip past the
    // last of them would be lost, so the conversion is refused instead.
    if (drawsPastWholeTiles(art, layerId, gridSize->first * tileWidth, gridSize->second * tileHeight)) {
        frame.warn(convertToTilemapPastWholeTilesWarning(art.layers[std::size_t(i)].name, tileWidth, tileHeight));
        return false;
    }
    if (!target) {
        art.tilesets.push_back(
            Tileset::make("Tileset " + std::to_string(art.tilesets.size() + 1), tileWidth, tileHeight));
        target = &art.tilesets.back();
    }
    ArtworkLayer& layer = art.layers[std::size_t(i)];
    layer.isTilemap = true;
    layer.tilesetID = target->id;
    layer.tileWidth = tileWidth;
    layer.tileHeight = tileHeight;
    layer.gridWidth = gridSize->first;
    layer.gridHeight = gridSize->second;
    // Linked cels share one picture but may sit at places of their own; each
    // is cut where it shows, so only the cels of one place keep one grid.
    struct LinkedPlace {
        Uuid link;
        Point at;
        std::vector<Trace*> cels;
    };
    std::vector<LinkedPlace> linkedPlaces;
    for (Frame& f : art.frames) {
        Trace* cel = f.trace(layerId);
        if (!cel || !cel->traceContentID) continue;
        const auto place = std::find_if(linkedPlaces.begin(), linkedPlaces.end(),
            [&](const LinkedPlace& p) { return p.link == *cel->traceContentID && p.at == cel->position; });
        if (place == linkedPlaces.end())
            linkedPlaces.push_back({*cel->traceContentID, cel->position, {cel}});
        else
            place->cels.push_back(cel);
    }
    // Shared copies show their source's picture at places of their own too:
    // cut where each shows, the copies at another place than the first of
    // their group hold other grids, so they go on as cels of their own.
    const std::vector<std::optional<CelGroup>> groups = celGroups(art.frames, layerId);
    std::vector<std::pair<CelGroup, Point>> firstPlaces;
    std::set<std::size_t> apart;
    for (std::size_t f = 0; f < art.frames.size(); ++f) {
        Trace* cel = art.frames[f].trace(layerId);
        if (!cel || !groups[f] || groups[f]->byContent) continue;
        const auto first = std::find_if(
            firstPlaces.begin(), firstPlaces.end(), [&](const auto& p) { return p.first == *groups[f]; });
        if (first == firstPlaces.end())
            firstPlaces.emplace_back(*groups[f], cel->position);
        else if (first->second != cel->position)
            apart.insert(f);
    }
    // The source itself, or a copy others were made from, may be one that
    // goes: the copies left at the first place are tied again among
    // themselves first, or they would still share the grid it is cut into.
    releaseSharedCopies(art, layerId, apart);
    for (const std::size_t f : apart) {
        Trace* cel = art.frames[f].trace(layerId);
        cel->isShared = false;
        cel->sharedSourceID.reset();
    }
    for (Frame& f : art.frames) {
        Trace* cel = f.trace(layerId);
        if (!cel) continue;
        // A grid starts at the canvas origin (as every reader puts it): the
        // picture is cut where it shows, so a pasted or moved cel keeps its
        // place.
        if (cel->position != Point {0, 0}) {
            cel->image = cel->image.placedOnCanvas(art.width, art.height, cel->position);
            cel->position = Point {0, 0};
        }
        // A canvas smaller than one tile still has one (tilemapGridSize):
        // the picture is cut from that tile's room, so the drawing is kept.
        // A picture larger than the grid's room (a shared copy of a cel a
        // Transform grew) is cut to it: a tilemap cel is its grid's size.
        const int gridW = gridSize->first * tileWidth, gridH = gridSize->second * tileHeight;
        if (cel->image.width() != gridW || cel->image.height() != gridH)
            cel->image = cel->image.placedOnCanvas(gridW, gridH, Point {0, 0});
        const PixelBuffer& image = cel->image;
        const TileGrid grid = fitTileGrid(
            cutIntoTiles(*target, image.pixels(), image.width(), image.height(), tileWidth, tileHeight),
            gridSize->first, gridSize->second);
        cel->tilemapGrid = grid.cells;
        ++cel->tilemapGridGeneration;
        cel->tilesetID = target->id;
        cel->tilemapGridWidth = grid.columns;
        cel->tilemapGridHeight = grid.rows;
    }
    // The cels of a link's first place keep it, those of each other place
    // are linked among themselves, and a cel alone at its place is unlinked.
    std::map<Uuid, int> placesOfLink;
    for (const LinkedPlace& place : linkedPlaces) ++placesOfLink[place.link];
    std::set<Uuid> linksKept;
    for (const LinkedPlace& place : linkedPlaces) {
        if (placesOfLink[place.link] < 2) continue;
        const bool first = linksKept.insert(place.link).second;
        const std::optional<Uuid> link = place.cels.size() < 2 ? std::nullopt
            : first                                              ? std::optional(place.link)
                                                                 : std::optional(Uuid::random());
        for (Trace* cel : place.cels) {
            if (link == cel->traceContentID) continue;
            cel->traceContentID = link;
            cel->isShared = false;
            cel->sharedSourceID.reset();
        }
    }
    const LayerState after {layer, keepCelColumn(art, layerId)};
    const Tileset keptTileset = *target;
    frame.write(art);
    announceLayers(frame);
    frame.record(
        {"Convert to Tilemap", "tilemap.plus"}, [before](EditorSession& s) { putLayerState(s, before, std::nullopt); },
        [after, keptTileset](EditorSession& s) { putLayerState(s, after, keptTileset); });
    return true;
}

} // namespace

std::optional<std::string> tilemapLayerNameFrom(const std::string& typed)
{
    constexpr const char* blanks = " \t\n\r\v\f";
    const std::size_t first = typed.find_first_not_of(blanks);
    if (first == std::string::npos) return std::nullopt;
    return typed.substr(first, typed.find_last_not_of(blanks) - first + 1);
}

void openNewTilemapLayerDialog(EditorSession& session)
{
    DialogState& dialogs = session.dialogs();
    const Artwork& art = CommandFrame(session).artwork();
    const auto tilemaps = std::count_if(
        art.layers.begin(), art.layers.end(), [](const ArtworkLayer& l) { return l.isTilemap; });
    dialogs.tilemapLayerName.set("Tilemap " + std::to_string(tilemaps + 1));
    dialogs.tilemapTileWidth.set(16);
    dialogs.tilemapTileHeight.set(16);
    dialogs.tilemapUseExistingTileset.set(false);
    dialogs.tilemapSelectedTilesetID.set(
        art.tilesets.empty() ? std::nullopt : std::optional<Uuid>(art.tilesets.front().id));
    // A layer left from an unfinished conversion would title this card
    // "Convert to Tilemap Layer".
    dialogs.tilemapConvertSourceIndex.set(std::nullopt);
    dialogs.showNewTilemapDialog.set(true);
}

bool openTilemapFromFile(EditorSession& session, FilePanel& panel)
{
    FilePanelRequest request;
    request.title = "Tilemap Layer from File";
    request.message = "Choose an image to use as the source for a new tilemap layer.";
    request.extensions = pictureFileExtensions();
    request.filterName = pictureFilterName;
    std::optional<ChosenPicture> chosen;
    try {
        chosen = choosePicture(panel, request);
    } catch (const std::exception&) {
        return false;
    }
    if (!chosen) return false;
    RgbaImage& image = chosen->image;

    DialogState& dialogs = session.dialogs();
    const std::string stem = chosen->file.stem().string();
    // A layer index left from an earlier conversion would make this card
    // convert that layer instead of adding one.
    dialogs.tilemapConvertSourceIndex.set(std::nullopt);
    dialogs.tilemapFromFilePixels.set(std::move(image.pixels));
    dialogs.tilemapFromFileWidth.set(image.width);
    dialogs.tilemapFromFileHeight.set(image.height);
    dialogs.tilemapFromFileName.set(stem);
    dialogs.tilemapLayerName.set(stem);
    proposeTileSize(dialogs, image.width, image.height);
    dialogs.showNewTilemapFromFileDialog.set(true);
    return true;
}

bool openConvertToTilemap(EditorSession& session, std::int64_t layerIndex)
{
    const Artwork& art = CommandFrame(session).artwork();
    if (layerIndex < 0 || std::size_t(layerIndex) >= art.layers.size()) return false;
    const ArtworkLayer& layer = art.layers[std::size_t(layerIndex)];
    if (!isConvertible(layer)) return false;
    if (art.activeFrameIndex < 0 || std::size_t(art.activeFrameIndex) >= art.frames.size()) return false;
    const Trace* cel = art.frames[std::size_t(art.activeFrameIndex)].trace(layer.id);
    if (!cel) return false;

    DialogState& dialogs = session.dialogs();
    const auto bytes = cel->image.pixels();
    dialogs.tilemapFromFilePixels.set(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    dialogs.tilemapFromFileWidth.set(cel->image.width());
    dialogs.tilemapFromFileHeight.set(cel->image.height());
    dialogs.tilemapFromFileName.set(layer.name);
    dialogs.tilemapLayerName.set(layer.name);
    dialogs.tilemapConvertSourceIndex.set(layerIndex);
    proposeTileSize(dialogs, cel->image.width(), cel->image.height());
    dialogs.showNewTilemapFromFileDialog.set(true);
    return true;
}

bool confirmNewTilemapLayer(EditorSession& session)
{
    DialogState& dialogs = session.dialogs();
    const std::int64_t tw = dialogs.tilemapTileWidth.get();
    const std::int64_t th = dialogs.tilemapTileHeight.get();
    // The card allows no smaller tile; a larger one than a document may
    // hold would make no layer.
    if (tw < smallestTileSide || th < smallestTileSide || tw > maxDocumentSide || th > maxDocumentSide) return false;
    const std::optional<Uuid> tileset
        = dialogs.tilemapUseExistingTileset.get() ? dialogs.tilemapSelectedTilesetID.get() : std::nullopt;
    const bool added = addTilemapLayerStep(session, tilemapLayerNameFrom(dialogs.tilemapLayerName.get()), int(tw),
        int(th), tileset, std::nullopt, {"Add Tilemap Layer", "tilemap.plus"});
    dialogs.showNewTilemapDialog.set(false);
    return added;
}

void cancelNewTilemapLayer(DialogState& dialogs)
{
    dialogs.showNewTilemapDialog.set(false);
}

std::string convertToTilemapPastWholeTilesWarning(const std::string& layerName, int tileWidth, int tileHeight)
{
    return "Convert to Tilemap would drop the pixels of “" + layerName + "” past its last whole "
        + std::to_string(tileWidth) + " × " + std::to_string(tileHeight)
        + " tiles: choose a tile size that fits the drawing.";
}

bool applyTilemapFromImage(EditorSession& session)
{
    DialogState& dialogs = session.dialogs();
    const std::int64_t tw = dialogs.tilemapTileWidth.get();
    const std::int64_t th = dialogs.tilemapTileHeight.get();
    const std::int64_t w = dialogs.tilemapFromFileWidth.get();
    const std::int64_t h = dialogs.tilemapFromFileHeight.get();
    const std::vector<std::uint8_t>& pixels = dialogs.tilemapFromFilePixels.get();
    if (tw < smallestTileSide || th < smallestTileSide || w < 1 || h < 1 || pixels.empty()) return false;
    // Sizes past any document's are no picture the card could have been given.
    if (tw > maxDocumentSide || th > maxDocumentSide || w > maxDocumentSide || h > maxDocumentSide) return false;

    const Artwork& art = CommandFrame(session).artwork();
    std::optional<Uuid> tileset;
    if (dialogs.tilemapUseExistingTileset.get()) {
        tileset = dialogs.tilemapSelectedTilesetID.get();
        if (!tileset && !art.tilesets.empty()) tileset = art.tilesets.front().id;
    }
    const std::optional<std::int64_t> index = dialogs.tilemapConvertSourceIndex.get();
    if (index && *index >= 0 && std::size_t(*index) < art.layers.size()
        && isConvertible(art.layers[std::size_t(*index)])) {
        // Refused, the card stays open for another tile size.
        if (!convertLayerStep(session, int(*index), int(tw), int(th), tileset)) return false;
    } else {
        const TileSource source {&pixels, int(w), int(h)};
        addTilemapLayerStep(session, tilemapLayerNameFrom(dialogs.tilemapLayerName.get()), int(tw), int(th), tileset,
            source, {"Tilemap from File", "tilemap.plus"});
    }
    closeImageCard(dialogs);
    return true;
}

void cancelTilemapFromImage(DialogState& dialogs)
{
    closeImageCard(dialogs);
}

} // namespace ferno
