#include "LayerCommandsTestSupport.h"

#include "commands/LayerCommands.h"
#include "commands/SelectionCommands.h"
#include "commands/TilemapCommandRoutes.h"
#include "commands/TilemapCommands.h"
#include "documents/CommandNames.h"
#include "documents/DialogState.h"
#include "model/CelLinks.h"
#include "platform/image/PngCodec.h"
#include "render/FlattenFrame.h"
#include "shell/FilePorts.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ferno {
namespace {

using namespace layertest;

struct TilemapSession : LayerSession {
    TilemapSession() { registerTilemapCommands(env.routes); }
    DialogState& dialogs() const { return session->dialogs(); }
    const Tileset* tileset(const std::optional<Uuid>& id) const
    {
        for (const Tileset& t : art().tilesets)
            if (id && t.id == *id) return &t;
        return nullptr;
    }
};

struct OnePanel : FilePanel {
    std::optional<std::filesystem::path> answer;
    FilePanelRequest asked;
    std::optional<std::filesystem::path> run(const FilePanelRequest& request) override
    {
        asked = request;
        return answer;
    }
};

// Gives layer i in frame f a picture whose left and right halves differ by
// colour, so that cutting it shows which cel it came from.
void paintHalves(Artwork& art, int layer, int frame, PixelColor left, PixelColor right)
{
    const ArtworkLayer& l = art.layers[std::size_t(layer)];
    Trace cel;
    cel.image = PixelBuffer(l.width, l.height);
    for (int y = 0; y < l.height; ++y)
        for (int x = 0; x < l.width; ++x) cel.image.writePixel(x, y, x < l.width / 2 ? left : right);
    art.frames[std::size_t(frame)].traces.insert_or_assign(l.id, cel);
}

PixelColor tilePixel(const TilemapSession& s, int layer, int frame, int cell)
{
    const ArtworkLayer& l = s.art().layers[std::size_t(layer)];
    const Trace* cel = s.art().frames[std::size_t(frame)].trace(l.id);
    const Tileset* set = s.tileset(l.tilesetID);
    if (!cel || !cel->tilemapGrid || !set) return {};
    return set->tileForCell((*cel->tilemapGrid)[std::size_t(cell)]).pixelColor(0, 0);
}

TEST(NewTilemapLayer, OpenerProposesTheNextNameAndTheFirstTileset)
{
    TilemapSession s;
    Artwork art = artworkWith({"A"}, 1, 32, 32);
    art.addTilemapLayer("T1", 8, 8);
    art.addTilemapLayer("T2", 8, 8);
    s.load(art);
    s.dialogs().tilemapTileWidth.set(40);
    s.dialogs().tilemapUseExistingTileset.set(true);
    s.dialogs().tilemapConvertSourceIndex.set(0); // left from an unfinished conversion

    ASSERT_TRUE(s.session->run(command::showNewTilemapLayerDialog));
    EXPECT_EQ(s.dialogs().tilemapLayerName.get(), "Tilemap 3");
    EXPECT_EQ(s.dialogs().tilemapTileWidth.get(), 16);
    EXPECT_EQ(s.dialogs().tilemapTileHeight.get(), 16);
    EXPECT_FALSE(s.dialogs().tilemapUseExistingTileset.get());
    EXPECT_EQ(s.dialogs().tilemapSelectedTilesetID.get(), s.art().tilesets.front().id);
    EXPECT_FALSE(s.dialogs().tilemapConvertSourceIndex.get());
    EXPECT_TRUE(s.dialogs().showNewTilemapDialog.get());
    EXPECT_EQ(s.steps(), 0u);
}

TEST(NewTilemapLayer, CreateNamesBindsAndUndoes)
{
    struct Case {
        std::string typed;
        std::string name;
    };
    for (const Case& c : std::vector<Case> {{"  Ground \n", "Ground"}, {" \t ", "Tilemap 3"}}) {
        TilemapSession s;
        s.load(artworkWith({"A", "B"}, 2, 32, 32));
        s.tools().activeLayerIndex.set(0);
        s.dialogs().showNewTilemapDialog.set(true);
        s.dialogs().tilemapLayerName.set(c.typed);
        ASSERT_TRUE(confirmNewTilemapLayer(*s.session));
        EXPECT_FALSE(s.dialogs().showNewTilemapDialog.get());
        ASSERT_EQ(s.names().back(), c.name);
        const ArtworkLayer& layer = s.art().layers[2];
        EXPECT_TRUE(layer.isTilemap);
        EXPECT_EQ(layer.gridWidth, 2);
        ASSERT_EQ(s.art().tilesets.size(), 1u);
        EXPECT_EQ(layer.tilesetID, s.art().tilesets[0].id);
        EXPECT_EQ(s.tools().activeLayerIndex(), 2);
        ASSERT_EQ(s.steps(), 1u);
        EXPECT_EQ(s.history().entries().back().actionName, "Add Tilemap Layer");
        EXPECT_EQ(s.history().entries().back().iconName, "tilemap.plus");

        const Uuid id = layer.id;
        s.history().undo();
        EXPECT_EQ(s.names(), (std::vector<std::string> {"A", "B"}));
        EXPECT_EQ(s.tools().activeLayerIndex(), 0);
        EXPECT_EQ(s.art().tilesets.size(), 1u); // kept for the redo
        s.history().redo();
        ASSERT_EQ(s.art().layers.size(), 3u);
        EXPECT_EQ(s.art().layers[2].id, id);
        EXPECT_EQ(s.art().layers[2].tilesetID, s.art().tilesets[0].id);
        EXPECT_EQ(s.tools().activeLayerIndex(), 2);
    }
}

TEST(NewTilemapLayer, ExistingTilesetIsSharedWithItsTileSize)
{
    for (const bool withId : {true, false}) {
        TilemapSession s;
        Artwork art = artworkWith({"A"}, 1, 32, 32);
        art.tilesets.push_back(Tileset::make("Grass", 8, 8));
        s.load(art);
        s.dialogs().tilemapUseExistingTileset.set(true);
        s.dialogs().tilemapSelectedTilesetID.set(withId ? std::optional(s.art().tilesets[0].id) : std::nullopt);
        ASSERT_TRUE(confirmNewTilemapLayer(*s.session));
        const ArtworkLayer& layer = s.art().layers.back();
        if (withId) {
            // The card's 16 x 16 gives way to the tileset's own size.
            EXPECT_EQ(s.art().tilesets.size(), 1u);
            EXPECT_EQ(layer.tilesetID, s.art().tilesets[0].id);
            EXPECT_EQ(layer.tileWidth, 8);
            EXPECT_EQ(layer.gridWidth, 4);
        } else {
            // "Existing" without a pick makes a new tileset, as "New" does.
            ASSERT_EQ(s.art().tilesets.size(), 2u);
            EXPECT_EQ(layer.tilesetID, s.art().tilesets[1].id);
            EXPECT_EQ(s.art().tilesets[1].name, "Tileset 2");
            EXPECT_EQ(layer.tileWidth, 16);
        }
    }
}

TEST(NewTilemapLayer, TheLayerLimitWarnsAndRecordsNothing)
{
    TilemapSession s;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < Artwork::maxLayerCount; ++i) names.push_back("L" + std::to_string(i));
    s.load(artworkWith(names, 1, 16, 16));
    s.tools().activeLayerIndex.set(3);
    s.dialogs().showNewTilemapDialog.set(true);
    EXPECT_FALSE(confirmNewTilemapLayer(*s.session));
    EXPECT_EQ(s.names(), names);
    EXPECT_TRUE(s.art().tilesets.empty());
    EXPECT_EQ(s.tools().activeLayerIndex(), 3);
    EXPECT_EQ(s.steps(), 0u);
    EXPECT_EQ(s.lastWarning(), layerLimitWarning);
    EXPECT_FALSE(s.dialogs().showNewTilemapDialog.get());
}

TEST(ConvertToTilemap, OpenerTakesTheActiveCelOrRefuses)
{
    TilemapSession s;
    Artwork art = artworkWith({"Plain", "Group", "Ref", "Bare", "Map", "Words"}, 2, 64, 32);
    art.layers[1].isGroup = true;
    art.layers[2].isReference = true;
    art.layers[4].isTilemap = true;
    // A text layer shows its text, whatever cel it was given.
    art.layers[5].isText = true;
    for (int i : {0, 1, 2, 4, 5}) paint(art, i, 1, red);
    art.activeFrameIndex = 1;
    s.load(art);
    s.tools().activeLayerIndex.set(1);

    for (int refused : {1, 2, 3, 4, 5, 6, -1}) {
        s.session->run(command::showConvertToTilemapDialog, {{"layerIndex", refused}});
        EXPECT_FALSE(s.dialogs().showNewTilemapFromFileDialog.get()) << refused;
    }
    s.session->run(command::showConvertToTilemapDialog); // the active layer: the group
    EXPECT_FALSE(s.dialogs().showNewTilemapFromFileDialog.get());

    ASSERT_TRUE(s.session->run(command::showConvertToTilemapDialog, {{"layerIndex", 0}}));
    EXPECT_TRUE(s.dialogs().showNewTilemapFromFileDialog.get());
    EXPECT_EQ(s.dialogs().tilemapConvertSourceIndex.get(), 0);
    EXPECT_EQ(s.dialogs().tilemapFromFileWidth.get(), 64);
    EXPECT_EQ(s.dialogs().tilemapFromFilePixels.get().size(), 64u * 32 * 4);
    EXPECT_EQ(s.dialogs().tilemapLayerName.get(), "Plain");
    EXPECT_EQ(s.dialogs().tilemapTileWidth.get(), 16); // 64 x 32 fits 16 first
    EXPECT_EQ(s.steps(), 0u);
}

TEST(ConvertToTilemap, EachFrameKeepsItsOwnPictureAndUndoRestoresBoth)
{
    // Cels in frames 1 and 3 of 4, frame 3 active, with different pictures.
    TilemapSession s;
    Artwork art = artworkWith({"Sky", "Hero"}, 4, 32, 16);
    paintHalves(art, 1, 0, red, green);
    paintHalves(art, 1, 2, blue, blue);
    art.activeFrameIndex = 2;
    s.load(art);
    const ArtworkLayer before = s.art().layers[1];
    const Trace celBefore = *s.art().frames[0].trace(before.id);

    ASSERT_TRUE(openConvertToTilemap(*s.session, 1));
    EXPECT_EQ(s.dialogs().tilemapTileWidth.get(), 8); // 32 x 16: 16 gives a single row
    ASSERT_TRUE(applyTilemapFromImage(*s.session));
    EXPECT_FALSE(s.dialogs().showNewTilemapFromFileDialog.get());
    EXPECT_TRUE(s.dialogs().tilemapFromFilePixels.get().empty());
    EXPECT_FALSE(s.dialogs().tilemapConvertSourceIndex.get());

    const ArtworkLayer& layer = s.art().layers[1];
    EXPECT_TRUE(layer.isTilemap);
    EXPECT_EQ(layer.name, "Hero");
    EXPECT_EQ(layer.gridWidth, 4);
    EXPECT_EQ(layer.gridHeight, 2);
    ASSERT_EQ(s.art().tilesets.size(), 1u);
    // Tile 0 empty, then red, green and blue.
    EXPECT_EQ(s.art().tilesets[0].tileCount(), 4);
    EXPECT_EQ(tilePixel(s, 1, 0, 0), red);
    EXPECT_EQ(tilePixel(s, 1, 0, 3), green);
    EXPECT_EQ(tilePixel(s, 1, 2, 0), blue);
    EXPECT_FALSE(s.art().frames[1].trace(layer.id));
    EXPECT_FALSE(s.art().frames[3].trace(layer.id));
    ASSERT_EQ(s.steps(), 1u);
    EXPECT_EQ(s.history().entries().back().actionName, "Convert to Tilemap");

    s.history().undo();
    EXPECT_FALSE(s.art().layers[1].isTilemap);
    EXPECT_EQ(s.art().layers[1].tilesetID, before.tilesetID);
    EXPECT_EQ(s.art().layers[1].gridWidth, before.gridWidth);
    const Trace* restored = s.art().frames[0].trace(before.id);
    ASSERT_TRUE(restored);
    EXPECT_FALSE(restored->tilemapGrid);
    EXPECT_EQ(restored->image.pixelColor(31, 0), green);
    EXPECT_TRUE(s.art().frames[2].trace(before.id));
    EXPECT_EQ(s.art().tilesets[0].tileCount(), 4); // the tiles stay for the redo

    s.history().redo();
    EXPECT_TRUE(s.art().layers[1].isTilemap);
    EXPECT_EQ(tilePixel(s, 1, 0, 3), green);
    EXPECT_EQ(tilePixel(s, 1, 2, 0), blue);
}

// Linked cels share one picture at places of their own: each is cut where
// it shows, so the cels of another place than the first leave the link,
// and a Clear of one and its undo no longer give the other its cells.
TEST(ConvertToTilemap, LinkedCelsAtPlacesOfTheirOwnKeepWhatEachShowed)
{
    TilemapSession s;
    Artwork art = artworkWith({"Hero"}, 3, 32, 16);
    paintHalves(art, 0, 0, red, green);
    art.linkCels(art.layers[0].id, {0, 1, 2});
    art.frames[1].traces.at(art.layers[0].id).position = {-16, 0};
    art.frames[2].traces.at(art.layers[0].id).position = {-16, 0};
    art.activeFrameIndex = 0;
    art.activeLayerIndex = 0;
    s.load(art);
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int f = 0; f < 3; ++f) pictures.push_back(flattenFrame(f, s.art()));

    ASSERT_TRUE(openConvertToTilemap(*s.session, 0));
    ASSERT_TRUE(applyTilemapFromImage(*s.session));
    const Uuid layer = s.art().layers[0].id;
    for (int f = 0; f < 3; ++f) EXPECT_EQ(flattenFrame(f, s.art()), pictures[std::size_t(f)]) << "frame " << f;
    const auto link = [&](int f) { return s.art().frames[std::size_t(f)].trace(layer)->traceContentID; };
    EXPECT_FALSE(link(0)); // alone at its place
    ASSERT_TRUE(link(1));
    EXPECT_EQ(link(1), link(2));
    EXPECT_EQ(tilePixel(s, 0, 0, 0), red);
    EXPECT_EQ(tilePixel(s, 0, 1, 0), green);

    const Trace partner = *s.art().frames[1].trace(layer);
    selection::deleteSelected(*s.session);
    ASSERT_EQ(s.history().entries().back().actionName, "Clear Trace Content");
    s.history().undo();
    const Trace* back = s.art().frames[1].trace(layer);
    EXPECT_EQ(back->tilemapGrid, partner.tilemapGrid);
    EXPECT_EQ(back->image.width(), partner.image.width());

    s.history().undo();
    EXPECT_EQ(link(0), link(1));
    EXPECT_EQ(s.art().frames[1].trace(layer)->position, (Point {-16, 0}));
}

// Shared copies of an auto-linked layer whose source sits later in frame
// order, at another place than the first of its group: the source goes on
// as a cel of its own, and the copy left at the first place takes the
// other copies there, so each group is cut into one grid. The copies once
// stayed tied to the source, one group holding two grids.
TEST(ConvertToTilemap, ASourceAtAnotherPlaceThanItsFirstCopyLeavesItsCopies)
{
    TilemapSession s;
    Artwork art = artworkWith({"Hero"}, 3, 32, 16);
    paintHalves(art, 0, 1, red, green);
    const Uuid id = art.layers[0].id;
    art.layers[0].isAutoLink = true;
    const Trace& source = art.frames[1].traces.at(id);
    for (const int f : {0, 2}) {
        Trace copy = source;
        copy.id = Uuid::random();
        copy.isShared = true;
        copy.sharedSourceID = source.id;
        copy.position = {-16, 0};
        art.frames[std::size_t(f)].traces.insert_or_assign(id, copy);
    }
    art.activeFrameIndex = 1;
    s.load(art);
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int f = 0; f < 3; ++f) pictures.push_back(flattenFrame(f, s.art()));
    ASSERT_EQ(celGroups(s.art().frames, id)[0], celGroups(s.art().frames, id)[1]);

    ASSERT_TRUE(openConvertToTilemap(*s.session, 0));
    ASSERT_TRUE(applyTilemapFromImage(*s.session));
    for (int f = 0; f < 3; ++f) EXPECT_EQ(flattenFrame(f, s.art()), pictures[std::size_t(f)]) << "frame " << f;
    const auto groups = celGroups(s.art().frames, id);
    EXPECT_NE(groups[1], groups[0]);
    EXPECT_EQ(groups[2], groups[0]);
    const auto cel = [&](int f) { return *s.art().frames[std::size_t(f)].trace(id); };
    EXPECT_FALSE(cel(1).isShared);
    EXPECT_FALSE(cel(0).isShared); // the copy at the first place is the root of the others there
    EXPECT_EQ(cel(2).sharedSourceID, cel(0).id);
    EXPECT_EQ(cel(2).tilemapGrid, cel(0).tilemapGrid);
    EXPECT_NE(cel(1).tilemapGrid, cel(0).tilemapGrid);

    s.history().undo();
    for (const int f : {0, 2}) EXPECT_EQ(cel(f).sharedSourceID, cel(1).id) << "frame " << f;
}

// A tilemap shows whole tiles only: a drawing in the strip past them is
// not dropped by a conversion, which is refused with the card left open.
TEST(ConvertToTilemap, ADrawingPastTheLastWholeTilesIsRefused)
{
    struct Case {
        const char* name;
        int x, y; // the one drawn pixel on an 18 x 9 canvas, cut into 4 x 4 tiles
        bool converts;
    };
    for (const Case& c : std::vector<Case> {
             {"inside the tiles", 15, 7, true}, {"right of them", 16, 0, false}, {"below them", 0, 8, false}}) {
        SCOPED_TRACE(c.name);
        TilemapSession s;
        // Drawn in the second frame; the first, active, draws inside the tiles.
        Artwork art = artworkWith({"Hero"}, 2, 18, 9);
        art.setPixel(0, 1, 1, blue);
        art.activeFrameIndex = 1;
        art.setPixel(0, c.x, c.y, red);
        art.activeFrameIndex = 0;
        s.load(art);
        const Artwork before = s.art();
        ASSERT_TRUE(openConvertToTilemap(*s.session, 0));
        s.dialogs().tilemapTileWidth.set(4);
        s.dialogs().tilemapTileHeight.set(4);
        EXPECT_EQ(applyTilemapFromImage(*s.session), c.converts);
        EXPECT_EQ(s.art().layers[0].isTilemap, c.converts);
        EXPECT_EQ(s.steps(), c.converts ? 1u : 0u);
        if (c.converts) continue;
        EXPECT_EQ(s.lastWarning(), convertToTilemapPastWholeTilesWarning("Hero", 4, 4));
        EXPECT_TRUE(s.dialogs().showNewTilemapFromFileDialog.get());
        EXPECT_EQ(s.art().tilesets.size(), before.tilesets.size());
        EXPECT_EQ(s.art().frames[1].trace(s.art().layers[0].id)->image.pixelColor(c.x, c.y), red);
    }
}

// A canvas narrower or shorter than one tile still has a grid of one tile:
// the drawing is cut from that tile, not dropped with the missing whole ones.
TEST(ConvertToTilemap, ACanvasSmallerThanOneTileKeepsTheDrawing)
{
    struct Case {
        const char* name;
        int width, height, tile;
    };
    for (const Case& c : std::vector<Case> {{"8 x 8 with 16 x 16 tiles", 8, 8, 16}, {"3 x 1 with 5 x 5 tiles", 3, 1, 5},
             {"20 x 3 with 5 x 5 tiles", 20, 3, 5}}) {
        SCOPED_TRACE(c.name);
        TilemapSession s;
        Artwork art = artworkWith({"Hero"}, 1, c.width, c.height);
        art.setPixel(0, 0, 0, blue);
        art.setPixel(0, c.width - 1, c.height - 1, red);
        s.load(art);
        const auto shown = flattenFrame(0, s.art());
        ASSERT_TRUE(openConvertToTilemap(*s.session, 0));
        s.dialogs().tilemapTileWidth.set(c.tile);
        s.dialogs().tilemapTileHeight.set(c.tile);
        ASSERT_TRUE(applyTilemapFromImage(*s.session));
        EXPECT_TRUE(s.art().layers[0].isTilemap);
        EXPECT_EQ(flattenFrame(0, s.art()), shown);
        s.history().undo();
        EXPECT_EQ(flattenFrame(0, s.art()), shown);
        s.history().redo();
        EXPECT_EQ(flattenFrame(0, s.art()), shown);
    }
}

// A cel at the canvas origin larger than the canvas (the shared copy of a
// cel a Transform grew, in an auto-linked layer) is cut to the grid's room
// like any other: a tilemap cel is as large as its grid, and the canvas
// shows what it showed. It once kept its larger picture under the grid.
TEST(ConvertToTilemap, ACelLargerThanTheCanvasIsCutToItsGrid)
{
    TilemapSession s;
    Artwork art = artworkWith({"Hero"}, 1, 10, 5);
    Trace grown;
    grown.image = PixelBuffer(13, 8);
    grown.image.writePixel(1, 1, blue);
    grown.image.writePixel(12, 7, red); // past the canvas
    art.frames[0].traces.insert_or_assign(art.layers[0].id, grown);
    s.load(art);
    const auto shown = flattenFrame(0, s.art());
    ASSERT_TRUE(openConvertToTilemap(*s.session, 0));
    s.dialogs().tilemapTileWidth.set(5);
    s.dialogs().tilemapTileHeight.set(5);
    ASSERT_TRUE(applyTilemapFromImage(*s.session));
    const Trace& cel = *s.art().frames[0].trace(s.art().layers[0].id);
    EXPECT_EQ(cel.image.width(), 10);
    EXPECT_EQ(cel.image.height(), 5);
    EXPECT_EQ(cel.tilemapGridWidth, 2);
    EXPECT_EQ(cel.tilemapGridHeight, 1);
    EXPECT_EQ(flattenFrame(0, s.art()), shown);
}

TEST(ConvertToTilemap, AGoneLayerAddsANewOneInstead)
{
    TilemapSession s;
    Artwork art = artworkWith({"A"}, 1, 16, 16);
    paint(art, 0, 0, red);
    s.load(art);
    ASSERT_TRUE(openConvertToTilemap(*s.session, 0));
    s.dialogs().tilemapConvertSourceIndex.set(7);
    ASSERT_TRUE(applyTilemapFromImage(*s.session));
    EXPECT_EQ(s.names(), (std::vector<std::string> {"A", "A"}));
    EXPECT_FALSE(s.art().layers[0].isTilemap);
    EXPECT_TRUE(s.art().layers[1].isTilemap);
    EXPECT_EQ(s.history().entries().back().actionName, "Tilemap from File");
}

TEST(TilemapFromFile, OpenerLoadsThePictureAndForgetsAStaleConversion)
{
    TilemapSession s;
    s.load(artworkWith({"A"}, 1, 16, 16));
    OnePanel panel;
    const std::vector<std::uint8_t> rgba(256u * 128 * 4, 90);
    const auto png = encodePng(rgba, 256, 128);
    panel.answer = s.env.documents.file("Castle.png");
    std::ofstream(*panel.answer, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    s.dialogs().tilemapConvertSourceIndex.set(0);

    ASSERT_TRUE(openTilemapFromFile(*s.session, panel));
    EXPECT_EQ(panel.asked.message, "Choose an image to use as the source for a new tilemap layer.");
    EXPECT_TRUE(s.dialogs().showNewTilemapFromFileDialog.get());
    EXPECT_FALSE(s.dialogs().tilemapConvertSourceIndex.get());
    EXPECT_EQ(s.dialogs().tilemapLayerName.get(), "Castle");
    EXPECT_EQ(s.dialogs().tilemapFromFileName.get(), "Castle");
    EXPECT_EQ(s.dialogs().tilemapFromFileWidth.get(), 256);
    EXPECT_EQ(s.dialogs().tilemapTileWidth.get(), 64);

    // Cancelled, or a file that is no picture: nothing changes.
    s.dialogs().showNewTilemapFromFileDialog.set(false);
    panel.answer = std::nullopt;
    EXPECT_FALSE(openTilemapFromFile(*s.session, panel));
    panel.answer = s.env.documents.file("notes.png");
    std::ofstream(*panel.answer) << "not a picture";
    EXPECT_FALSE(openTilemapFromFile(*s.session, panel));
    EXPECT_FALSE(s.dialogs().showNewTilemapFromFileDialog.get());
}

TEST(TilemapFromFile, ApplyPlacesThePictureInTheLayersGridAndUndoes)
{
    // A 64 x 16 picture at 16 cuts 4 x 1 cells; the 32 x 32 canvas has a
    // 2 x 2 grid, which keeps the overlapping two.
    TilemapSession s;
    s.load(artworkWith({"A"}, 1, 32, 32));
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) rgba.insert(rgba.end(), {std::uint8_t(x / 16 * 60), 0, 0, 255});
    s.dialogs().tilemapFromFilePixels.set(rgba);
    s.dialogs().tilemapFromFileWidth.set(64);
    s.dialogs().tilemapFromFileHeight.set(16);
    s.dialogs().tilemapLayerName.set("Castle");
    s.dialogs().showNewTilemapFromFileDialog.set(true);

    ASSERT_TRUE(applyTilemapFromImage(*s.session));
    ASSERT_EQ(s.names(), (std::vector<std::string> {"A", "Castle"}));
    const Trace* cel = s.art().frames[0].trace(s.art().layers[1].id);
    ASSERT_TRUE(cel && cel->tilemapGrid);
    EXPECT_EQ(*cel->tilemapGrid, (std::vector<std::uint32_t> {1, 2, 0, 0}));
    EXPECT_EQ(s.art().tilesets[0].tileCount(), 5); // every cell of the picture was cut
    EXPECT_EQ(tilePixel(s, 1, 0, 1), (PixelColor {60, 0, 0, 255}));
    EXPECT_EQ(s.history().entries().back().actionName, "Tilemap from File");
    EXPECT_FALSE(s.dialogs().showNewTilemapFromFileDialog.get());

    s.history().undo();
    EXPECT_EQ(s.names(), (std::vector<std::string> {"A"}));
    EXPECT_EQ(s.tools().activeLayerIndex(), 0);
    s.history().redo();
    EXPECT_EQ(tilePixel(s, 1, 0, 1), (PixelColor {60, 0, 0, 255}));
}

TEST(TilemapFromFile, BadTileSizesOrNoPictureLeaveTheCardOpen)
{
    TilemapSession s;
    s.load(artworkWith({"A"}, 1, 16, 16));
    s.dialogs().showNewTilemapFromFileDialog.set(true);
    s.dialogs().tilemapFromFilePixels.set(std::vector<std::uint8_t>(16 * 16 * 4, 255));
    s.dialogs().tilemapFromFileWidth.set(16);
    s.dialogs().tilemapFromFileHeight.set(16);
    s.dialogs().tilemapTileWidth.set(3);
    EXPECT_FALSE(applyTilemapFromImage(*s.session));
    s.dialogs().tilemapTileWidth.set(4);
    s.dialogs().tilemapFromFilePixels.set({});
    EXPECT_FALSE(applyTilemapFromImage(*s.session));
    EXPECT_TRUE(s.dialogs().showNewTilemapFromFileDialog.get());
    EXPECT_EQ(s.steps(), 0u);

    s.dialogs().tilemapConvertSourceIndex.set(0);
    cancelTilemapFromImage(s.dialogs());
    EXPECT_FALSE(s.dialogs().showNewTilemapFromFileDialog.get());
    EXPECT_FALSE(s.dialogs().tilemapConvertSourceIndex.get());
    EXPECT_EQ(s.names(), (std::vector<std::string> {"A"}));
}

} // namespace
} // namespace ferno
