/*
 * Turns the card's raw fields into the numbers, limits and texts it displays.
 * TilemapFormInputs::from takes a snapshot of the dialog state, and TilemapLayerForm computes the
 * grid from it once, in its constructor, so a changed field needs a new form. The card's titles
 * and tileset names are read separately, straight from the dialog state and the artwork.
 */
#include "commands/TilemapLayerForm.h"

#include "documents/DialogState.h"
#include "model/Artwork.h"

#include <algorithm>

namespace ferno {

TilemapFormInputs TilemapFormInputs::from(const DialogState& dialogs, const Artwork& artwork, bool isFromFile)
{
    TilemapFormInputs in;
    in.isFromFile = isFromFile;
    in.sourceWidth = isFromFile ? dialogs.tilemapFromFileWidth.get() : artwork.width;
    in.sourceHeight = isFromFile ? dialogs.tilemapFromFileHeight.get() : artwork.height;
    in.tileWidth = dialogs.tilemapTileWidth.get();
    in.tileHeight = dialogs.tilemapTileHeight.get();
    return in;
}

namespace {

// Rounds down: a 50 px side with 16 px tiles gives 3, and the 2 px left over are not counted. The
// cap comes before the narrowing to int, which a huge quotient would not fit.
int wholeTiles(std::int64_t side, std::int64_t tile)
{
    if (side < 1 || tile < 1) return 0;
    return int(std::min<std::int64_t>(side / tile, INT32_MAX));
}

} // namespace

TilemapLayerForm::TilemapLayerForm(const TilemapFormInputs& in)
    : inputs(in)
    , gridColumns(wholeTiles(in.sourceWidth, in.tileWidth))
    , gridRows(wholeTiles(in.sourceHeight, in.tileHeight))
    // Tile sides below 1 divide nothing (the fields keep them at 4 or more).
    , dividesEvenly(in.tileWidth >= 1 && in.tileHeight >= 1 && in.sourceWidth % in.tileWidth == 0
          && in.sourceHeight % in.tileHeight == 0)
{
}

std::int64_t TilemapLayerForm::maxTileSide(std::int64_t sourceSide)
{
    return sourceSide > 0 ? std::max<std::int64_t>(sourceSide, minTileSide) : 4096;
}

bool TilemapLayerForm::confirmEnabled() const
{
    // An uneven division does not block confirming: for a 50 px side, 16 passes like every other
    // size from 4 to 50.
    const auto within = [](std::int64_t tile, std::int64_t side) {
        return tile >= minTileSide && tile <= std::max<std::int64_t>(side, minTileSide);
    };
    return within(inputs.tileWidth, inputs.sourceWidth) && within(inputs.tileHeight, inputs.sourceHeight);
}

std::string TilemapLayerForm::imageText() const
{
    return std::to_string(inputs.sourceWidth) + "\u00D7" + std::to_string(inputs.sourceHeight) + " px";
}

std::string TilemapLayerForm::gridText() const
{
    return std::to_string(gridColumns) + " \u00D7 " + std::to_string(gridRows);
}

std::string TilemapLayerForm::tileCountText() const
{
    // Widened before multiplying, as the product of two int counts can overflow int.
    return "(" + std::to_string(std::int64_t(gridColumns) * gridRows) + " tiles)";
}

std::string TilemapLayerForm::divideWarningText() const
{
    return "Tile size doesn't evenly divide " + std::to_string(inputs.sourceWidth) + "\u00D7"
        + std::to_string(inputs.sourceHeight);
}

TilemapCardFrame TilemapCardFrame::of(const DialogState& dialogs, bool isFromFile)
{
    // A set convert index wins over isFromFile, so one left behind would title either mode as a
    // conversion.
    if (dialogs.tilemapConvertSourceIndex.get()) return {"Convert to Tilemap Layer", "tilemap.convert", "Convert"};
    return {isFromFile ? "Tilemap Layer from File" : "New Tilemap Layer", "tilemap.plus", "Create"};
}

std::string tilesetName(const Artwork& artwork, const Uuid& tilesetId)
{
    for (const Tileset& t : artwork.tilesets)
        if (t.id == tilesetId) return t.name;
    return "Unknown";
}

} // namespace ferno
