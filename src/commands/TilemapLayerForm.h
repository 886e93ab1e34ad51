#pragma once

// What the tilemap layer card shows and allows, worked out from its fields:
// the source size (the picked or converted picture, or the canvas), the
// tile sizes it allows, the grid the tile size gives and the texts of the
// grid and the divide warning. The card and its body read it; it keeps no
// state of its own.

#include "base/Uuid.h"

#include <cstdint>
#include <string>

namespace ferno {

class DialogState;
struct Artwork;

struct TilemapFormInputs {
    bool isFromFile = false; // the picked picture or the layer being converted
    std::int64_t sourceWidth = 0;
    std::int64_t sourceHeight = 0;
    std::int64_t tileWidth = 16;
    std::int64_t tileHeight = 16;

    // The card's inputs: image mode reads the picture's size, New mode the
    // canvas's.
    static TilemapFormInputs from(const DialogState& dialogs, const Artwork& artwork, bool isFromFile);
};

struct TilemapLayerForm {
    explicit TilemapLayerForm(const TilemapFormInputs& inputs);

    TilemapFormInputs inputs;
    int gridColumns = 0;
    int gridRows = 0;
    bool dividesEvenly = false;

    static constexpr std::int64_t minTileSide = 4;
    // The largest tile side a source side allows: the side itself (at least
    // 4), or 4096 for an unknown side.
    static std::int64_t maxTileSide(std::int64_t sourceSide);

    // Create or Convert: both tile sides within their limits.
    bool confirmEnabled() const;
    bool showsImageRow() const { return inputs.isFromFile && inputs.sourceWidth >= 1; }
    bool showsGridRow() const { return gridColumns >= 1 && gridRows >= 1; }
    bool showsDivideWarning() const { return inputs.sourceWidth >= 1 && !dividesEvenly; }

    std::string imageText() const; // "256×128 px"
    std::string gridText() const; // "4 × 2"
    std::string tileCountText() const; // "(8 tiles)"
    std::string divideWarningText() const; // "Tile size doesn't evenly divide 50×40"
};

// The card's frame: title, icon and confirm label by mode.
struct TilemapCardFrame {
    std::string title;
    std::string icon;
    std::string confirmLabel;
    static TilemapCardFrame of(const DialogState& dialogs, bool isFromFile);
};

// "Unknown" when no tileset of the artwork has the id.
std::string tilesetName(const Artwork& artwork, const Uuid& tilesetId);

} // namespace ferno
