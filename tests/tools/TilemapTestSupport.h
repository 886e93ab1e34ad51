/*
 * Joins a small document, a ToolHarness and a probe tool, so that a test can lay out cells, send
 * pointer events and read back grid, tiles and history. Each writing event takes the working
 * artwork from the context, lets the helper change it and hands it back with updateArtwork. The
 * helper carries the stroke's state from press to release, where the commit makes the history
 * entry. Colours, stamp and active layer are read from the harness defaults, so they are set
 * before the stroke.
 */
#pragma once

// A 32 x 16 canvas whose second layer is a tilemap of 8 x 8 tiles (a 4 x 2
// grid), and a small tool that drives TilemapDrawHelper the way the painting
// tools do: beginStroke at press, one write per event, commit at release.

#include "support/tools/ToolHarness.h"
#include "tools/TilemapDrawHelper.h"

#include <gtest/gtest.h>

#include <vector>

namespace ferno::testing {

inline constexpr PixelColor red {255, 0, 0, 255};
inline constexpr PixelColor green {0, 255, 0, 255};
inline constexpr PixelColor blue {0, 0, 255, 255};

class TilemapProbeTool final : public Tool {
public:
    enum class Mode { draw, stamp, erase, stampFill, paintFill };
    Mode mode = Mode::draw;
    // Offsets from the event's pixel for draw, stamp and erase: {-1, 0} at pixel (1, 0) touches
    // pixel (0, 0). The two fills do not use it.
    std::vector<IntPoint> footprint {{0, 0}};
    std::string actionName = "Pencil Stroke (Tilemap)";
    // Public so that tests can look at the claimed and dirty cells between press and release.
    TilemapDrawHelper helper;

    std::string name() const override { return "Tilemap Probe"; }
    std::string iconName() const override { return "pencil.line"; }
    ToolCommand command() const override { return ToolCommand::pencil; }

    void pointerDown(ToolContext context, double x, double y) override
    {
        // The document is on loan from here until updateArtwork, so both calls must stay paired on
        // every path.
        Artwork work = context.takeWorkingArtwork();
        helper.beginStroke(work, context.activeLayerIndex);
        write(context, work, x, y);
        context.updateArtwork(std::move(work));
    }
    void pointerDragged(ToolContext context, double x, double y) override
    {
        // A fill happens once, at press. Returning before the artwork is taken matters: a return
        // after that would leave it on loan.
        if (mode == Mode::stampFill || mode == Mode::paintFill) return;
        Artwork work = context.takeWorkingArtwork();
        write(context, work, x, y);
        context.updateArtwork(std::move(work));
    }
    void pointerUp(ToolContext context, double, double) override
    {
        // Writes no pixel at the release position; the last point painted is that of the last
        // press or drag.
        helper.commitStroke(context, actionName, iconName());
    }
    void reset() override { helper.reset(); }

private:
    void write(const ToolContext& context, Artwork& work, double x, double y)
    {
        const PixelPoint p = context.pixelPoint(x, y);
        switch (mode) {
        case Mode::draw:
            helper.drawPixels(p.x, p.y, footprint, work, context);
            break;
        case Mode::stamp:
            helper.stampCells(p.x, p.y, footprint, context.stampPackedTileID, work, context);
            break;
        case Mode::erase:
            helper.eraseCells(p.x, p.y, footprint, work, context);
            break;
        case Mode::stampFill:
            helper.stampFill(p.x, p.y, context.stampPackedTileID, work, context);
            break;
        case Mode::paintFill:
            helper.paintFill(p.x, p.y, work, context);
            break;
        }
    }
};

struct TilemapFixture {
    ToolHarness h {makeArtwork()};
    TilemapProbeTool tool;

    static Artwork makeArtwork()
    {
        // The new artwork already has a plain layer at index 0, so the tilemap layer gets index 1.
        Artwork a = Artwork::make(32, 16);
        a.addTilemapLayer("Map", 8, 8);
        return a;
    }

    TilemapFixture() { h.defaults().activeLayerIndex = 1; }

    Artwork& art() { return h.artwork(); }
    Tileset& tileset() { return art().tilesets.at(0); }
    // Looked up on each call, because a stroke moves the artwork out and back and may create the
    // cel.
    Trace& cel() { return art().frames.at(0).traces.at(art().layers.at(1).id); }
    std::uint32_t cell(int cx, int cy) { return cel().tilemapCell(cx, cy); }
    void setCell(int cx, int cy, std::uint32_t v) { cel().setTilemapCell(cx, cy, v); }
    // The flip bits are dropped for the lookup, so this gives the pixels as stored, not as the
    // cell shows them.
    const PixelBuffer& tile(std::uint32_t value) { return tileset().tiles.at(tilemapCell::tileIndex(value)); }
    // A tile entered in the hash index, as the tileset panel adds them.
    std::uint32_t addTile(const PixelBuffer& image) { return std::uint32_t(tileset().addTile(image)); }
    std::uint32_t addSolidTile(PixelColor c) { return addTile(PixelBuffer::filled(8, 8, c.packed())); }
    // A tile with one coloured pixel, so flips show.
    std::uint32_t addMarkedTile(int x, int y, PixelColor c)
    {
        PixelBuffer t(8, 8);
        t.writePixel(x, y, c);
        return addTile(t);
    }
    void fillGrid(std::uint32_t v)
    {
        for (int cy = 0; cy < 2; ++cy)
            for (int cx = 0; cx < 4; ++cx) setCell(cx, cy, v);
    }
    // A copy, so a grid read before a stroke can be compared with the one after it. The cel must
    // have a grid.
    std::vector<std::uint32_t> grid() { return *cel().tilemapGrid; }
    // Grid, free list and every tile's bytes: what undo and redo must restore exactly.
    struct State {
        std::vector<std::uint32_t> grid;
        std::vector<std::int64_t> freeList;
        std::vector<std::vector<std::uint8_t>> tiles;
        friend bool operator==(const State&, const State&) = default;
    };
    // Copies the bytes of every tile slot, used or not, so two states differ even when only a tile
    // that no cell names has changed.
    State state()
    {
        State s {grid(), tileset().freeList, {}};
        for (const auto& t : tileset().tiles) s.tiles.emplace_back(t.pixels().begin(), t.pixels().end());
        return s;
    }
    std::int64_t steps() { return h.history().entryCount(); }
};

} // namespace ferno::testing
