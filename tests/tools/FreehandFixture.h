#pragma once

// A 16 x 16 document and one freehand tool, with the questions the tests of
// the pencil, the brush and the eraser ask about the result.

#include "support/tools/ToolHarness.h"

#include <vector>

namespace ferno::testing {

inline constexpr PixelColor freehandInk {20, 30, 200, 255};

template <class ToolType> struct FreehandFixture {
    ToolHarness h {Artwork::make(16, 16)};
    ToolType tool;

    FreehandFixture() { h.defaults().foregroundColor = freehandInk; }
    PixelColor at(int x, int y) { return h.artwork().pixel(h.artwork().layers[0].id, x, y); }
    // Fills the whole layer, so the cel exists before the stroke.
    void fill(PixelColor c)
    {
        h.artwork().prepareActiveCel(0);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) h.artwork().setPixel(0, x, y, c);
    }
    // The pixels of row y that hold the colour, left to right.
    std::vector<int> paintedInRow(int y, PixelColor c = freehandInk)
    {
        std::vector<int> xs;
        for (int x = 0; x < 16; ++x)
            if (at(x, y) == c) xs.push_back(x);
        return xs;
    }
    int paintedCount(PixelColor c = freehandInk)
    {
        int n = 0;
        for (int y = 0; y < 16; ++y) n += int(paintedInRow(y, c).size());
        return n;
    }
    int opaqueCount()
    {
        int n = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) n += at(x, y).a != 0;
        return n;
    }
    std::int64_t steps()
    {
        h.settle();
        return h.history().entryCount();
    }
};

// A 16 x 16 artwork whose layer 1 is a tilemap layer of 8 x 8 tiles, with
// one tile filled with the ink.
struct TilemapDocument {
    Artwork artwork;
    std::uint32_t tile = 0;
};
inline TilemapDocument tilemapDocument()
{
    TilemapDocument d {Artwork::make(16, 16)};
    d.artwork.addTilemapLayer("Map", 8, 8);
    d.tile = std::uint32_t(d.artwork.tilesets[0].addTile(PixelBuffer::filled(8, 8, freehandInk.packed())));
    return d;
}

} // namespace ferno::testing
