/*
 * Checks what a tilemap layer form shows and allows for a given canvas size and tile size. The
 * grid and limit tests hand the form its five inputs directly, while the mode test fills a
 * DialogState and an Artwork, so it also covers which of the two supplies the picture size. The
 * remaining tests cover the card's texts by mode and the lookup of a tileset's name by its id.
 */
#include "commands/TilemapLayerForm.h"

#include "documents/DialogState.h"
#include "model/Artwork.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

TilemapLayerForm form(std::int64_t w, std::int64_t h, std::int64_t tw, std::int64_t th, bool fromFile = false)
{
    return TilemapLayerForm({fromFile, w, h, tw, th});
}

TEST(TilemapLayerForm, GridTextsAndDivideWarning)
{
    struct Case {
        std::int64_t w, h, tw, th;
        const char* grid; // empty: no grid row
        const char* tiles;
        const char* warning; // empty: none
    };
    // Partial tiles are dropped from the count: 50 / 16 is 3 and 40 / 16 is 2, so 3 × 2 with a
    // warning. An 8 × 8 canvas holds no whole tile, so the grid row goes but the warning stays; a
    // zero side silences both.
    for (const Case& c : std::vector<Case> {
             {64, 32, 16, 16, "4 × 2", "(8 tiles)", ""},
             {50, 40, 16, 16, "3 × 2", "(6 tiles)", "Tile size doesn't evenly divide 50×40"},
             {40, 24, 16, 16, "2 × 1", "(2 tiles)", "Tile size doesn't evenly divide 40×24"},
             {8, 8, 16, 16, "", "", "Tile size doesn't evenly divide 8×8"},
             {0, 40, 16, 16, "", "", ""},
         }) {
        const TilemapLayerForm f = form(c.w, c.h, c.tw, c.th);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(f.showsGridRow(), *c.grid != 0);
        if (f.showsGridRow()) {
            EXPECT_EQ(f.gridText(), c.grid);
            EXPECT_EQ(f.tileCountText(), c.tiles);
        }
        EXPECT_EQ(f.showsDivideWarning(), *c.warning != 0);
        if (f.showsDivideWarning()) {
            EXPECT_EQ(f.divideWarningText(), c.warning);
        }
    }
}

TEST(TilemapLayerForm, TileLimitsAndConfirm)
{
    // The limit follows the side, but never drops below 4, and a side of 0 gives 4096 instead of
    // that minimum.
    EXPECT_EQ(TilemapLayerForm::maxTileSide(64), 64);
    EXPECT_EQ(TilemapLayerForm::maxTileSide(3), 4);
    EXPECT_EQ(TilemapLayerForm::maxTileSide(0), 4096);

    // On a 3 x 3 canvas only 4 x 4 is allowed.
    for (int tw = 1; tw <= 8; ++tw)
        for (int th = 1; th <= 8; ++th)
            EXPECT_EQ(form(3, 3, tw, th).confirmEnabled(), tw == 4 && th == 4) << tw << " x " << th;
    // The warning and the name never matter; 3 is below the smallest side.
    EXPECT_TRUE(form(50, 40, 16, 16).confirmEnabled());
    // It is the limit that refuses this one: 16 is more than an 8 pixel side allows. The line
    // above also has a warning and is still accepted.
    EXPECT_FALSE(form(8, 8, 16, 16).confirmEnabled());
    EXPECT_FALSE(form(64, 64, 3, 16).confirmEnabled());
}

TEST(TilemapLayerForm, ImageRowAndInputsByMode)
{
    DialogState dialogs;
    Artwork art = Artwork::make(64, 32);
    dialogs.tilemapFromFileWidth.set(256);
    dialogs.tilemapFromFileHeight.set(128);
    dialogs.tilemapTileWidth.set(32);

    const TilemapLayerForm file(TilemapFormInputs::from(dialogs, art, true));
    EXPECT_TRUE(file.showsImageRow());
    EXPECT_EQ(file.imageText(), "256×128 px");
    // Tile height is never set in this test, so the row counts rest on the default in DialogState:
    // 128 pixels in 8 rows and 32 pixels in 2 rows both mean 16.
    EXPECT_EQ(file.gridColumns, 8);
    EXPECT_EQ(file.gridRows, 8);

    const TilemapLayerForm canvas(TilemapFormInputs::from(dialogs, art, false));
    EXPECT_FALSE(canvas.showsImageRow());
    EXPECT_EQ(canvas.gridColumns, 2);
    EXPECT_EQ(canvas.gridRows, 2);
}

TEST(TilemapLayerForm, CardFrameByMode)
{
    DialogState dialogs;
    const auto frame = [&](bool file) {
        const TilemapCardFrame f = TilemapCardFrame::of(dialogs, file);
        return f.title + "|" + f.icon + "|" + f.confirmLabel;
    };
    EXPECT_EQ(frame(false), "New Tilemap Layer|tilemap.plus|Create");
    EXPECT_EQ(frame(true), "Tilemap Layer from File|tilemap.plus|Create");
    // Index 0 is a real source, so the frame has to ask whether an index is set, not whether it is
    // nonzero. Conversion also wins over the file flag, which is still true here.
    dialogs.tilemapConvertSourceIndex.set(0);
    EXPECT_EQ(frame(true), "Convert to Tilemap Layer|tilemap.convert|Convert");
}

TEST(TilemapLayerForm, TilesetNames)
{
    Artwork art = Artwork::make(8, 8);
    art.tilesets.push_back(Tileset::make("Grass", 4, 4));
    EXPECT_EQ(tilesetName(art, art.tilesets[0].id), "Grass");
    EXPECT_EQ(tilesetName(art, Uuid::random()), "Unknown");
}

} // namespace
} // namespace ferno
