// The six commands that change the canvas (Canvas Size, Crop to Selection,
// Trim Content, Canvas Scale, Rotate, Flip), run through their menu and card
// entry points over every kind of content: each kind is drawn after the
// command as it was drawn before, moved, cut, scaled, turned or mirrored the
// same way; the cels keep their ids, links and tile grids; one undo gives the
// document back exactly.

#include "../editor/EditorTestSupport.h"

#include "commands/ArtworkCommands.h"
#include "commands/CanvasCommands.h"
#include "commands/OperationCards.h"
#include "commands/SelectionCommands.h"
#include "documents/CommandNames.h"
#include "documents/DialogState.h"
#include "editor/CommandFrame.h"
#include "formats/ArtworkFileCodec.h"
#include "history/HistoryManager.h"
#include "model/TileCellFlags.h"
#include "render/FlattenFrame.h"
#include "text/FontManager.h"
#include "text/PixelFont.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <map>

namespace ferno {
namespace {

using editortest::EditorTestEnvironment;

struct Fixture {
    EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;

    explicit Fixture(Artwork artwork)
    {
        registerArtworkCommands(env.routes);
        registerSelectionCommands(env.routes);
        // No worker: Canvas Scale lands at once.
        session = EditorSession::make(env.documents.makeDocument(artwork.width, artwork.height), env.services());
        env.focused = session->id();
        CommandFrame(*session).write(std::move(artwork));
        session->history().clear();
    }
    const Artwork& art() const { return session->document().document().artwork; }
    void post(std::string_view name, std::map<std::string, std::any> info = {})
    {
        env.center().post(Notification {std::string(name), nullptr, std::move(info)});
        env.documents.scheduler.advance(0);
    }
};

// ---- A picture and how each command moves it -----------------------------------

struct Picture {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::uint32_t at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        const std::uint8_t* p = &rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    }
    // The box of the pixels with alpha: x0, y0, x1, y1 (exclusive).
    std::array<int, 4> ink() const
    {
        std::array<int, 4> b {w, h, 0, 0};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (at(x, y) >> 24)
                    b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x + 1), std::max(b[3], y + 1)};
        return b;
    }
};

// The picture after the command, read from the one before: source(x, y)
// names the old pixel a new one shows, false for none.
using Source = std::function<bool(int x, int y, int& sx, int& sy)>;

Picture mapped(const Picture& before, int w, int h, const Source& source)
{
    Picture out {w, h, std::vector<std::uint8_t>(std::size_t(w) * std::size_t(h) * 4, 0)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = 0, sy = 0;
            if (!source(x, y, sx, sy)) continue;
            const std::uint32_t v = before.at(sx, sy);
            std::uint8_t* p = &out.rgba[(std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4];
            for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
        }
    return out;
}

// ---- The content kinds ------------------------------------------------------------

// Every fixture is 32 x 32 of two frames. A marker layer holds a pixel at
// (4, 4) and one at (27, 27), so Trim Content keeps (4, 4, 24, 24); what each
// kind draws lies inside that square (a reference picture need not: Trim
// does not measure it).
constexpr int side = 32;
const PixelColor markerColor {10, 20, 30, 255};

Artwork markedArtwork()
{
    Artwork art = Artwork::make(side, side);
    art.layers[0].name = "Marks";
    art.insertFrame(1, 100);
    for (int f = 0; f < 2; ++f) {
        art.activeFrameIndex = f;
        art.setPixel(0, 4, 4, markerColor);
        art.setPixel(0, 27, 27, markerColor);
    }
    art.activeFrameIndex = 0;
    return art;
}

PixelColor shade(int x, int y, int frame)
{
    return PixelColor {std::uint8_t(40 + x * 5), std::uint8_t(30 + y * 7), std::uint8_t(90 + frame * 60), 255};
}

// An L of pixels per frame: nothing about it is symmetric.
void drawL(Artwork& art, int layer, int frame, int x0, int y0)
{
    art.activeFrameIndex = frame;
    for (int i = 0; i < 9; ++i) art.setPixel(layer, x0, y0 + i, shade(x0, y0 + i, frame));
    for (int i = 1; i < 5; ++i) art.setPixel(layer, x0 + i, y0 + 8, shade(x0 + i, y0 + 8, frame));
    art.setPixel(layer, x0 + 2, y0 + 1, shade(x0 + 2, y0 + 1, frame));
    art.activeFrameIndex = 0;
}

ArtworkLayer textLayer(const std::string& chars, IntPoint origin)
{
    ArtworkLayer layer = ArtworkLayer::make(chars, side, side);
    layer.isText = true;
    TextContent text;
    text.runs = {{PixelFont::builtinRef(), {200, 40, 90, 255}}};
    for (const char c : chars) text.content.push_back({std::string(1, c), 0});
    text.boxMode = BoxMode::point(origin);
    layer.text = text;
    return layer;
}

struct Kind {
    const char* name;
    std::function<void(Artwork&)> add; // adds the layer (or slices) under test last
    bool isSlices = false;
};

const Kind kinds[] = {
    {"pixel",
        [](Artwork& art) {
            art.addLayer("Paint");
            drawL(art, 1, 0, 6, 7);
            drawL(art, 1, 1, 13, 9);
        }},
    {"linked",
        [](Artwork& art) {
            art.addLayer("Linked");
            drawL(art, 1, 0, 9, 6);
            art.linkCels(art.layers[1].id, {0, 1});
        }},
    {"tilemap",
        [](Artwork& art) {
            art.addTilemapLayer("Map", 4, 4);
            Tileset& tileset = art.tilesets.back();
            std::vector<std::uint32_t> tiles;
            for (int t = 0; t < 2; ++t) {
                PixelBuffer tile(4, 4);
                // A triangle, and for the second tile a corner pixel besides.
                for (int y = 0; y < 4; ++y)
                    for (int x = 0; x <= y; ++x) tile.writePixel(x, y, shade(x, y, t));
                if (t == 1) tile.writePixel(3, 0, shade(3, 0, 2));
                tiles.push_back(std::uint32_t(tileset.addTile(tile)));
            }
            const Uuid id = art.layers.back().id;
            Trace& first = *art.frames[0].trace(id);
            first.setTilemapCell(1, 1, tiles[0]);
            first.setTilemapCell(2, 1, tiles[1] | tilemapCell::flipHorizontal);
            first.setTilemapCell(5, 4, tiles[0] | tilemapCell::flipVertical);
            Trace second = first;
            second.id = Uuid::random();
            second.setTilemapCell(3, 6, tiles[1]);
            second.setTilemapCell(1, 1, 0);
            art.frames[1].traces.insert_or_assign(id, second);
        }},
    {"text",
        [](Artwork& art) {
            art.layers.push_back(textLayer("HI", {8, 12}));
        }},
    {"reference",
        [](Artwork& art) {
            ArtworkLayer reference = ArtworkLayer::make("Ref", 5, 3);
            reference.isReference = true;
            Trace cel;
            cel.image = PixelBuffer(5, 3);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x) cel.image.writePixel(x, y, shade(x * 3, y * 4, 0));
            cel.position = Point {20, 2};
            art.frames[0].traces.insert_or_assign(reference.id, cel);
            art.layers.push_back(reference);
        }},
    {"slices",
        [](Artwork& art) {
            Slice slice;
            slice.name = "head";
            slice.bounds = Rect {Point {6, 5}, Size {10, 7}};
            slice.pivot = Point {8, 9};
            art.slices.mutableItems().push_back(slice);
        },
        true},
};

// What the kind draws in a frame: its layer alone (a reference picture
// drawn as a plain layer would be), or the slices filled.
Picture drawn(const Artwork& art, const Kind& kind, int frame)
{
    if (kind.isSlices) {
        Picture p {art.width, art.height, std::vector<std::uint8_t>(std::size_t(art.width) * art.height * 4, 0)};
        for (const Slice& s : art.slices.items())
            for (int y = int(s.bounds.minY()); y < int(s.bounds.maxY()); ++y)
                for (int x = int(s.bounds.minX()); x < int(s.bounds.maxX()); ++x)
                    if (x >= 0 && y >= 0 && x < p.w && y < p.h) p.rgba[(std::size_t(y) * p.w + x) * 4 + 3] = 255;
        return p;
    }
    Artwork alone = art;
    for (std::size_t i = 0; i + 1 < alone.layers.size(); ++i) alone.layers[i].isVisible = false;
    alone.layers.back().isReference = false;
    return Picture {art.width, art.height, flattenFrame(frame, alone)};
}

// ---- The commands -------------------------------------------------------------------

struct Command {
    const char* name;
    std::function<void(Fixture&)> run;
    std::function<void(Artwork&)> prepare = [](Artwork&) {};
    int w, h; // the canvas after
    Source source;
};

const Command commands[] = {
    {"Canvas Size",
        [](Fixture& f) {
            DialogState& d = f.session->dialogs();
            d.canvasSizeNewWidth.set(40);
            d.canvasSizeNewHeight.set(36);
            d.canvasSizeAnchor.set(AnchorPoint::bottomRight);
            confirmCanvasSize(*f.session);
        },
        [](Artwork&) {}, 40, 36,
        [](int x, int y, int& sx, int& sy) {
            sx = x - 8;
            sy = y - 4;
            return true;
        }},
    {"Crop to Selection", [](Fixture& f) { f.post(command::cropToSelection); },
        [](Artwork& art) {
            art.selection = Selection {Rect {Point {4, 8}, Size {20, 16}}};
        },
        20, 16,
        [](int x, int y, int& sx, int& sy) {
            sx = x + 4;
            sy = y + 8;
            return true;
        }},
    {"Trim Content", [](Fixture& f) { f.post(command::trimContent); }, [](Artwork&) {}, 24, 24,
        [](int x, int y, int& sx, int& sy) {
            sx = x + 4;
            sy = y + 4;
            return true;
        }},
    {"Canvas Scale",
        [](Fixture& f) {
            DialogState& d = f.session->dialogs();
            d.scaleSizeTargetWidth.set(64);
            d.scaleSizeTargetHeight.set(64);
            d.scaleSizeAlgorithm.set(ScalingAlgorithm::nearestNeighbor);
            confirmCanvasScale(*f.session);
        },
        [](Artwork&) {}, 64, 64,
        [](int x, int y, int& sx, int& sy) {
            sx = x / 2;
            sy = y / 2;
            return true;
        }},
    {"Rotate CW 90°",
        [](Fixture& f) {
            f.post(command::rotateArtwork, {{"angle", 90}});
        },
        [](Artwork&) {}, 32, 32,
        [](int x, int y, int& sx, int& sy) {
            sx = y;
            sy = side - 1 - x;
            return true;
        }},
    {"Flip Horizontal",
        [](Fixture& f) {
            f.post(command::flipArtwork, {{"axis", std::string("horizontal")}});
        },
        [](Artwork&) {}, 32, 32,
        [](int x, int y, int& sx, int& sy) {
            sx = side - 1 - x;
            sy = y;
            return true;
        }},
};

// A mirrored text keeps reading forwards: its picture moves whole, so that
// its ink covers the mirror of the ink it had.
Picture forwardsAtMirroredInk(const Picture& before)
{
    const auto [x0, y0, x1, y1] = before.ink();
    const int shift = (side - x1) - x0;
    return mapped(before, before.w, before.h, [shift](int x, int y, int& sx, int& sy) {
        sx = x - shift;
        sy = y;
        return true;
    });
}

struct CelState {
    Uuid id;
    std::optional<Uuid> link;
    bool hasGrid;
};

std::vector<CelState> celsOf(const Artwork& art, const Uuid& layer)
{
    std::vector<CelState> out;
    for (const Frame& frame : art.frames)
        if (const Trace* cel = frame.trace(layer))
            out.push_back({cel->id, cel->traceContentID, bool(cel->tilemapGrid)});
    return out;
}

TEST(CanvasChangeTable, EveryCanvasCommandTakesEveryKindOfContentAlongAndOneUndoGivesItBack)
{
    for (const Command& command : commands)
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(command.name) + " × " + kind.name);
            Artwork art = markedArtwork();
            kind.add(art);
            command.prepare(art);
            Fixture f(art);
            const std::vector<std::uint8_t> original = ArtworkFileCodec::standard().encode(f.art());
            const Uuid layer = f.art().layers.back().id;
            const std::vector<CelState> cels = celsOf(f.art(), layer);
            const Picture before[2] = {drawn(f.art(), kind, 0), drawn(f.art(), kind, 1)};
            ASSERT_GT(before[0].ink()[2], 0);

            command.run(f);
            ASSERT_EQ(f.session->history().entries().size(), 1u);
            EXPECT_EQ(f.session->history().entries().back().actionName, command.name);
            ASSERT_EQ(f.art().width, command.w);
            ASSERT_EQ(f.art().height, command.h);
            for (int frame = 0; frame < 2; ++frame) {
                SCOPED_TRACE("frame " + std::to_string(frame + 1));
                const bool forwards
                    = std::string(kind.name) == "text" && std::string(command.name) == "Flip Horizontal";
                const Picture expected = forwards ? forwardsAtMirroredInk(before[frame])
                                                  : mapped(before[frame], command.w, command.h, command.source);
                const Picture after = drawn(f.art(), kind, frame);
                ASSERT_EQ(after.rgba.size(), expected.rgba.size());
                int wrong = 0;
                for (int y = 0; y < after.h; ++y)
                    for (int x = 0; x < after.w; ++x)
                        if (after.at(x, y) != expected.at(x, y) && wrong++ < 3)
                            ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
                EXPECT_EQ(wrong, 0);
            }
            // The cels are the same cels: ids, links and grids kept.
            const std::vector<CelState> now = celsOf(f.art(), layer);
            ASSERT_EQ(now.size(), cels.size());
            for (std::size_t i = 0; i < cels.size(); ++i) {
                EXPECT_EQ(now[i].id, cels[i].id);
                EXPECT_EQ(now[i].link, cels[i].link);
                EXPECT_EQ(now[i].hasGrid, cels[i].hasGrid);
            }

            f.session->history().undo();
            EXPECT_EQ(ArtworkFileCodec::standard().encode(f.art()), original);
            f.session->history().redo();
            f.session->history().undo();
            EXPECT_EQ(ArtworkFileCodec::standard().encode(f.art()), original);
        }
}

// ---- Edges: tile grids, linked pictures, factors that are not whole ------------------

// A tilemap layer of tw x th tiles on a w x h canvas whose cells show tiles
// of their own colours; the cells in `cells` (column, row) are set, in each
// of two frames.
Artwork tiledArtwork(int w, int h, int tw, int th, std::vector<std::pair<int, int>> cells)
{
    Artwork art = Artwork::make(w, h);
    art.layers[0].isVisible = false;
    art.insertFrame(1, 100);
    art.addTilemapLayer("Map", tw, th);
    Tileset& tileset = art.tilesets.back();
    const Uuid id = art.layers.back().id;
    Trace first = *art.frames[0].trace(id);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        PixelBuffer tile(tw, th);
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) tile.writePixel(x, y, shade(x + int(i), y, int(i) % 3));
        first.setTilemapCell(cells[i].first, cells[i].second, std::uint32_t(tileset.addTile(tile)));
    }
    art.frames[0].traces.insert_or_assign(id, first);
    first.id = Uuid::random();
    art.frames[1].traces.insert_or_assign(id, first);
    return art;
}

Picture shown(const Artwork& art, int frame)
{
    return Picture {art.width, art.height, flattenFrame(frame, art)};
}

TEST(CanvasChangeEdges, AQuarterTurnOfTilesThatAreNotSquareTurnsEachTileOnceOverManyCels)
{
    Fixture f(tiledArtwork(16, 8, 4, 2, {{0, 0}, {3, 2}, {1, 3}}));
    const Picture before[2] = {shown(f.art(), 0), shown(f.art(), 1)};
    f.post(command::rotateArtwork, {{"angle", 90}});
    for (int frame = 0; frame < 2; ++frame) {
        const Picture expected = mapped(before[frame], 8, 16, [](int x, int y, int& sx, int& sy) {
            sx = y;
            sy = 8 - 1 - x;
            return true;
        });
        EXPECT_EQ(shown(f.art(), frame).rgba, expected.rgba) << "frame " << frame + 1;
    }
    EXPECT_EQ(f.art().tilesets.back().tileWidth, 2);
}

// Tile cells start at the canvas origin and hold whole tiles: every canvas
// change either takes them exactly where the pixels they drew go, together
// with the pixels of the other layers, or is refused with the reason and
// changes nothing. Over canvases of whole and of part tiles and changes
// that move the art by whole and by part tiles.
TEST(CanvasChangeEdges, EveryCanvasChangeTakesTheTilesWithThePixelsOrRefuses)
{
    struct Change {
        const char* name;
        std::function<void(Fixture&, int w, int h, bool partTile)> run;
        // The canvas after, and the old pixel each new one shows.
        std::function<std::pair<int, int>(int w, int h, bool partTile)> size;
        std::function<Source(int w, int h, bool partTile)> source;
        bool movesByOffset = true; // the part-tile variant moves the art by part of a tile
        bool needsWholeWidth = false, needsWholeHeight = false;
    };
    const auto shift = [](int dx, int dy) -> Source {
        return [dx, dy](int x, int y, int& sx, int& sy) {
            sx = x - dx;
            sy = y - dy;
            return true;
        };
    };
    const auto post = [](std::string_view name, std::map<std::string, std::any> info) {
        return [name, info](Fixture& f, int, int, bool) { f.post(name, info); };
    };
    const Change changes[] = {
        {"Canvas Size",
            [](Fixture& f, int w, int h, bool part) {
                DialogState& d = f.session->dialogs();
                d.canvasSizeNewWidth.set(w + (part ? 4 : 8));
                d.canvasSizeNewHeight.set(h + (part ? 4 : 8));
                d.canvasSizeAnchor.set(AnchorPoint::bottomRight);
                confirmCanvasSize(*f.session);
            },
            [](int w, int h, bool part) {
                return std::pair {w + (part ? 4 : 8), h + (part ? 4 : 8)};
            },
            [&](int, int, bool part) { return shift(part ? 4 : 8, part ? 4 : 8); }},
        {"Crop to Selection",
            [](Fixture& f, int, int, bool part) {
                Artwork art = f.art();
                art.selection = Selection {Rect {Point {part ? 4.0 : 8.0, part ? 4.0 : 8.0}, Size {24, 16}}};
                CommandFrame(*f.session).write(art);
                f.post(command::cropToSelection);
            },
            [](int, int, bool) {
                return std::pair {24, 16};
            },
            [&](int, int, bool part) { return shift(part ? -4 : -8, part ? -4 : -8); }},
        {"Canvas Scale",
            [](Fixture& f, int w, int h, bool) {
                DialogState& d = f.session->dialogs();
                d.scaleSizeTargetWidth.set(w * 3 / 2);
                d.scaleSizeTargetHeight.set(h * 3 / 2);
                d.scaleSizeAlgorithm.set(ScalingAlgorithm::nearestNeighbor);
                confirmCanvasScale(*f.session);
            },
            [](int w, int h, bool) {
                return std::pair {w * 3 / 2, h * 3 / 2};
            },
            [](int, int, bool) -> Source {
                return [](int x, int y, int& sx, int& sy) {
                    sx = x * 2 / 3;
                    sy = y * 2 / 3;
                    return true;
                };
            },
            false},
        {"Rotate CW 90°", post(command::rotateArtwork, {{"angle", 90}}),
            [](int w, int h, bool) {
                return std::pair {h, w};
            },
            [](int, int h, bool) -> Source {
                return [h](int x, int y, int& sx, int& sy) {
                    sx = y;
                    sy = h - 1 - x;
                    return true;
                };
            },
            false, false, true},
        {"Rotate CCW 90°", post(command::rotateArtwork, {{"angle", -90}}),
            [](int w, int h, bool) {
                return std::pair {h, w};
            },
            [](int w, int, bool) -> Source {
                return [w](int x, int y, int& sx, int& sy) {
                    sx = w - 1 - y;
                    sy = x;
                    return true;
                };
            },
            false, true, false},
        {"Rotate 180°", post(command::rotateArtwork, {{"angle", 180}}),
            [](int w, int h, bool) {
                return std::pair {w, h};
            },
            [](int w, int h, bool) -> Source {
                return [w, h](int x, int y, int& sx, int& sy) {
                    sx = w - 1 - x;
                    sy = h - 1 - y;
                    return true;
                };
            },
            false, true, true},
        {"Flip Horizontal", post(command::flipArtwork, {{"axis", std::string("horizontal")}}),
            [](int w, int h, bool) {
                return std::pair {w, h};
            },
            [](int w, int, bool) -> Source {
                return [w](int x, int y, int& sx, int& sy) {
                    sx = w - 1 - x;
                    sy = y;
                    return true;
                };
            },
            false, true, false},
        {"Flip Vertical", post(command::flipArtwork, {{"axis", std::string("vertical")}}),
            [](int w, int h, bool) {
                return std::pair {w, h};
            },
            [](int, int h, bool) -> Source {
                return [h](int x, int y, int& sx, int& sy) {
                    sx = x;
                    sy = h - 1 - y;
                    return true;
                };
            },
            false, false, true},
    };
    for (const Change& change : changes)
        for (const auto [w, h] : {std::pair {48, 32}, std::pair {52, 36}})
            for (const bool part : {false, true}) {
                if (part && !change.movesByOffset) continue;
                SCOPED_TRACE(std::string(change.name) + " on " + std::to_string(w) + " × " + std::to_string(h)
                    + (part ? ", by part of a tile" : ""));
                // Cells inside the crop, and an L of pixels beside them.
                Artwork art = tiledArtwork(w, h, 8, 8, {{1, 1}, {2, 2}, {3, 1}});
                art.layers[0].isVisible = true;
                drawL(art, 0, 0, 10, 5);
                drawL(art, 0, 1, 20, 3);
                Fixture f(art);
                editortest::Posts warnings(f.env.center(), canvasWarningNotification);
                const std::vector<std::uint8_t> original = ArtworkFileCodec::standard().encode(f.art());
                const Picture before[2] = {shown(f.art(), 0), shown(f.art(), 1)};
                change.run(f, w, h, part);
                const bool refused
                    = part || (change.needsWholeWidth && w % 8 != 0) || (change.needsWholeHeight && h % 8 != 0);
                if (refused) {
                    EXPECT_TRUE(f.session->history().entries().empty());
                    EXPECT_EQ(ArtworkFileCodec::standard().encode(f.art()), original);
                    ASSERT_EQ(warnings.seen.size(), 1u);
                    EXPECT_EQ(warnings.seen[0].info<std::string>("message").value_or("").rfind(
                                  std::string(change.name) + " would move the art off the 8 × 8 tile grid of “Map”", 0),
                        0u)
                        << warnings.seen[0].info<std::string>("message").value_or("");
                    continue;
                }
                EXPECT_TRUE(warnings.seen.empty());
                ASSERT_EQ(f.session->history().entries().size(), 1u);
                const auto [nw, nh] = change.size(w, h, part);
                ASSERT_EQ(f.art().width, nw);
                ASSERT_EQ(f.art().height, nh);
                for (int frame = 0; frame < 2; ++frame) {
                    SCOPED_TRACE("frame " + std::to_string(frame + 1));
                    const Picture expected = mapped(before[frame], nw, nh, change.source(w, h, part));
                    const Picture after = shown(f.art(), frame);
                    int wrong = 0;
                    for (int y = 0; y < nh; ++y)
                        for (int x = 0; x < nw; ++x)
                            if (after.at(x, y) != expected.at(x, y) && wrong++ < 3)
                                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
                    EXPECT_EQ(wrong, 0);
                }
            }

    // A new edge through a cell would show half its pixels and none of its tile.
    Fixture f(tiledArtwork(48, 32, 8, 8, {{5, 1}}));
    editortest::Posts warnings(f.env.center(), canvasWarningNotification);
    EXPECT_FALSE(resizeCanvas(*f.session, 44, 32, AnchorPoint::topLeft));
    EXPECT_EQ(f.art().width, 48);
    ASSERT_EQ(warnings.seen.size(), 1u);
    EXPECT_EQ(warnings.seen[0].info<std::string>("message").value_or(""),
        "Canvas Size would cut through tiles of “Map” at the canvas edge: choose a size of whole 8 × 8 tiles.");
}

TEST(CanvasChangeEdges, ACropOffTheTileGridIsRefusedWithTheReasonAndTrimKeepsWholeCells)
{
    // Cells at (1, 1) and (2, 3) of 4 x 4 tiles: a crop from (5, 4) would
    // draw them off their grid.
    Fixture f(tiledArtwork(32, 32, 4, 4, {{1, 1}, {2, 3}}));
    const std::vector<std::uint8_t> original = ArtworkFileCodec::standard().encode(f.art());
    editortest::Posts warnings(f.env.center(), canvasWarningNotification);
    Artwork art = f.art();
    art.selection = Selection {Rect {Point {5, 4}, Size {20, 20}}};
    CommandFrame(*f.session).write(art);
    f.post(command::cropToSelection);
    EXPECT_EQ(f.art().width, 32);
    EXPECT_TRUE(f.session->history().entries().empty());
    ASSERT_EQ(warnings.seen.size(), 1u);
    EXPECT_EQ(warnings.seen[0].info<std::string>("message").value_or(""),
        "Crop to Selection would move the art off the 4 × 4 tile grid of “Map”.");

    // Trim measures the cells and keeps the grid: (4, 4) to (12, 16).
    art.selection.reset();
    CommandFrame(*f.session).write(art);
    const Picture before = shown(f.art(), 0);
    f.post(command::trimContent);
    ASSERT_EQ(f.art().width, 8);
    ASSERT_EQ(f.art().height, 12);
    EXPECT_EQ(shown(f.art(), 0).rgba, mapped(before, 8, 12, [](int x, int y, int& sx, int& sy) {
        sx = x + 4;
        sy = y + 4;
        return true;
    }).rgba);
    f.session->history().undo();
    EXPECT_EQ(ArtworkFileCodec::standard().encode(f.art()), original);
}

// A tilemap layer made a reference layer keeps its own size through a
// crop, but its grid follows the canvas as its cels' grids do: a cel made
// later in a frame that had none (a new frame) takes a grid that fits, and
// the document saves. The layer once kept the old grid's sides, and the
// new cel had more cells than the canvas has pixels.
TEST(CanvasChangeEdges, AReferenceTilemapLayerTakesTheCroppedGridAlong)
{
    Artwork start = tiledArtwork(16, 16, 4, 4, {}); // no inked cell: the crop may cut through cells
    start.layers.back().isReference = true;
    Fixture f(start);
    Artwork art = f.art();
    art.selection = Selection {Rect {Point {0, 0}, Size {2, 3}}};
    CommandFrame(*f.session).write(art);
    f.post(command::cropToSelection);
    ASSERT_EQ(f.art().width, 2);
    const ArtworkLayer& map = f.art().layers.back();
    const Trace& cel = *f.art().frames[0].trace(map.id);
    EXPECT_EQ(map.gridWidth, cel.tilemapGridWidth);
    EXPECT_EQ(map.gridHeight, cel.tilemapGridHeight);

    art = f.art();
    art.insertFrame(0, 100);
    art.activeFrameIndex = 0;
    const Trace made = art.activeCel(map.id);
    ASSERT_TRUE(made.tilemapGrid);
    EXPECT_LE(made.tilemapGrid->size(), std::size_t(art.width * art.height));
    art.setActiveCel(made, map.id);
    EXPECT_NO_THROW(ArtworkFileCodec::standard().encode(art));
}

// Trim Content keeps what the canvas shows in every frame: three dots, and
// what their layer's effects draw around them.
TEST(CanvasChangeEdges, TrimContentKeepsWhatEachFrameShowsEffectsIncluded)
{
    struct Case {
        const char* name;
        std::optional<LayerEffectType> effect;
        int x0, y0, w, h;
    };
    const Case cases[] = {
        {"no effect", std::nullopt, 10, 10, 5, 3},
        {"a drop shadow", LayerEffectType::dropShadow, 10, 10, 7, 5}, // 2 right and down
        {"an outline", LayerEffectType::outline, 9, 9, 7, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Artwork art = Artwork::make(32, 32);
        art.insertFrame(1, 100);
        for (const auto [x, y] : {std::pair {10, 10}, std::pair {12, 12}, std::pair {14, 11}})
            art.setPixel(0, x, y, PixelColor {200, 30, 60, 255});
        art.activeFrameIndex = 1;
        art.setPixel(0, 12, 11, PixelColor {20, 130, 60, 255});
        art.activeFrameIndex = 0;
        if (c.effect) art.layers[0].effects = {LayerEffect::make(*c.effect)};
        Fixture f(art);
        const Picture before[2] = {shown(f.art(), 0), shown(f.art(), 1)};
        f.post(command::trimContent);
        ASSERT_EQ(f.art().width, c.w);
        ASSERT_EQ(f.art().height, c.h);
        for (int frame = 0; frame < 2; ++frame)
            EXPECT_EQ(shown(f.art(), frame).rgba,
                mapped(before[frame], c.w, c.h,
                    [&](int x, int y, int& sx, int& sy) {
                        sx = x + c.x0;
                        sy = y + c.y0;
                        return true;
                    })
                    .rgba)
                << "frame " << frame + 1;
    }
}

TEST(CanvasChangeEdges, LinkedCelsKeepSharingOnePictureAfterACrop)
{
    Artwork art = markedArtwork();
    art.addLayer("Linked");
    drawL(art, 1, 0, 9, 6);
    art.linkCels(art.layers[1].id, {0, 1});
    art.selection = Selection {Rect {Point {2, 2}, Size {20, 20}}};
    Fixture f(art);
    f.post(command::cropToSelection);
    const Uuid id = f.art().layers[1].id;
    const PixelBuffer& a = f.art().frames[0].trace(id)->image;
    const PixelBuffer& b = f.art().frames[1].trace(id)->image;
    EXPECT_EQ(a.width(), 20);
    EXPECT_TRUE(a.sharesPixelsWith(b));
}

// Linked cels each keep a place of their own: the canvas commands that
// place or scale the art on a new canvas leave them one picture (a stroke on one
// reaches the other, and its undo puts back both) and each frame showing
// what it showed, moved; one undo gives the document back.
TEST(CanvasChangeEdges, LinkedCelsAtPlacesOfTheirOwnKeepOnePictureThroughEveryPlacement)
{
    for (const Command& command : commands) {
        const std::string name = command.name;
        if (name != "Canvas Size" && name != "Crop to Selection" && name != "Trim Content" && name != "Canvas Scale")
            continue;
        SCOPED_TRACE(name);
        Artwork art = markedArtwork();
        art.addLayer("Linked");
        drawL(art, 1, 0, 9, 6);
        const Uuid id = art.layers[1].id;
        art.linkCels(id, {0, 1});
        art.frames[1].traces.at(id).position = Point {6, 2};
        command.prepare(art);
        Fixture f(art);
        const std::vector<std::uint8_t> original = ArtworkFileCodec::standard().encode(f.art());
        const Picture before[2] = {shown(f.art(), 0), shown(f.art(), 1)};
        command.run(f);
        ASSERT_EQ(f.art().width, command.w);
        const Trace& a = *f.art().frames[0].trace(id);
        const Trace& b = *f.art().frames[1].trace(id);
        EXPECT_EQ(a.traceContentID, b.traceContentID);
        EXPECT_TRUE(a.image.sharesPixelsWith(b.image)) << "the linked cels hold two pictures";
        // A scale scales the places apart too.
        const int times = command.w / (name == "Canvas Scale" ? side : command.w);
        EXPECT_EQ(b.position.x - a.position.x, 6 * times);
        EXPECT_EQ(b.position.y - a.position.y, 2 * times);
        for (int frame = 0; frame < 2; ++frame)
            EXPECT_EQ(shown(f.art(), frame).rgba, mapped(before[frame], command.w, command.h, command.source).rgba)
                << "frame " << frame + 1;
        f.session->history().undo();
        EXPECT_EQ(ArtworkFileCodec::standard().encode(f.art()), original);
    }
}

// A pixel cel is drawn at the whole pixel its place truncates to (a place
// a hair off whole comes from a reference picture dragged and converted
// back): turned or mirrored, it shows the picture it showed, turned or
// mirrored.
TEST(CanvasChangeEdges, ACelAtAPlaceOffWholeTurnsAndMirrorsTheWayItIsDrawn)
{
    for (const Command& command : commands) {
        const std::string name = command.name;
        if (name != "Rotate CW 90°" && name != "Flip Horizontal") continue;
        for (const Point place : {Point {5.5, 6.5}, Point {-3.999999999999998, 3.0000000000000004}}) {
            SCOPED_TRACE(name + " of a cel at " + std::to_string(place.x) + ", " + std::to_string(place.y));
            Artwork art = markedArtwork();
            art.addLayer("Off whole");
            // A cel of its own size, smaller than the canvas.
            Trace cel;
            cel.image = PixelBuffer(9, 9);
            for (int i = 0; i < 9; ++i) cel.image.writePixel(0, i, shade(0, i, 0));
            for (int i = 1; i < 5; ++i) cel.image.writePixel(i, 8, shade(i, 8, 0));
            cel.position = place;
            art.frames[0].traces.insert_or_assign(art.layers[1].id, cel);
            Fixture f(art);
            const Picture before = shown(f.art(), 0);
            command.run(f);
            EXPECT_EQ(shown(f.art(), 0).rgba, mapped(before, command.w, command.h, command.source).rgba);
        }
    }
}

TEST(CanvasChangeEdges, CanvasScaleByAFactorThatIsNotWhole)
{
    // 4 x 4 tiles at 150 % are 6 x 6: the tiles scale; 5 x 5 ones cannot.
    Fixture tiles(tiledArtwork(16, 16, 4, 4, {{1, 1}, {2, 3}}));
    const Picture before = shown(tiles.art(), 0);
    ASSERT_TRUE(scaleCanvas(*tiles.session, 24, 24, ScalingAlgorithm::nearestNeighbor));
    EXPECT_EQ(tiles.art().layers.back().tileWidth, 6);
    EXPECT_EQ(shown(tiles.art(), 0).rgba, mapped(before, 24, 24, [](int x, int y, int& sx, int& sy) {
        sx = x * 16 / 24;
        sy = y * 16 / 24;
        return true;
    }).rgba);

    Fixture odd(tiledArtwork(20, 20, 5, 5, {{1, 1}}));
    editortest::Posts warnings(odd.env.center(), canvasWarningNotification);
    EXPECT_FALSE(scaleCanvas(*odd.session, 30, 30, ScalingAlgorithm::nearestNeighbor));
    EXPECT_EQ(odd.art().width, 20);
    EXPECT_TRUE(odd.session->history().entries().empty());
    ASSERT_EQ(warnings.seen.size(), 1u);
    EXPECT_EQ(warnings.seen[0].info<std::string>("message").value_or(""),
        "Canvas Scale would cut the 5 × 5 tiles of “Map” into parts of pixels: choose a size that keeps them "
        "whole.");

    // A text whose glyphs would not be whole pixels refuses the scale; a
    // whole factor scales it and moves it to the place its first pixel
    // scales to.
    Artwork lettered = Artwork::make(20, 20);
    lettered.layers.push_back(textLayer("HI", {3, 5}));
    Fixture text(lettered);
    editortest::Posts said(text.env.center(), canvasWarningNotification);
    EXPECT_FALSE(scaleCanvas(*text.session, 30, 30, ScalingAlgorithm::nearestNeighbor));
    EXPECT_EQ(text.art().width, 20);
    EXPECT_EQ(text.art().layers.back().text->fontSize, 1);
    ASSERT_EQ(said.seen.size(), 1u);
    EXPECT_EQ(said.seen[0].info<std::string>("message").value_or(""),
        "Canvas Scale cannot scale the text “HI” of size 1 to a whole size: choose a size that scales it by whole "
        "pixels, or flatten the text first.");
    ASSERT_TRUE(scaleCanvas(*text.session, 60, 60, ScalingAlgorithm::nearestNeighbor));
    EXPECT_EQ(text.art().layers.back().text->fontSize, 3);
    EXPECT_EQ(text.art().layers.back().text->boxMode.origin, (IntPoint {9, 15}));
}

// The lengths of effects (an outline's thickness, a shadow's offsets and
// blur, a blur's radius, a keyframe's) scale with the art where they stay
// whole pixels, and a note names the effects whose lengths were kept.
TEST(CanvasChangeEdges, CanvasScaleTakesEffectLengthsAlongOrSaysTheyWereKept)
{
    struct Case {
        int side; // of the 16 x 16 canvas after
        std::int64_t thickness, shadowX, shadowY, blur; // after, from 2, 1, 2, 1
        const char* note;
    };
    const Case cases[] = {
        {32, 4, 2, 4, 2, nullptr},
        {48, 6, 3, 6, 3, nullptr},
        {8, 1, 1, 1, 1,
            "Effect lengths this scale cannot make whole pixels were kept: Drop Shadow of “Star”, Blur of “Star”."},
        {24, 3, 1, 3, 1,
            "Effect lengths this scale cannot make whole pixels were kept: Drop Shadow of “Star”, Blur of “Star”."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.side) + " × " + std::to_string(c.side));
        Artwork art = Artwork::make(16, 16);
        art.layers[0].name = "Star";
        art.setPixel(0, 8, 8, PixelColor {255, 255, 255, 255});
        LayerEffect outline = LayerEffect::make(LayerEffectType::outline);
        outline.outlineThickness = 2;
        LayerEffectKeyframe key;
        key.outlineThickness = 2;
        outline.keyframes = std::map<std::int64_t, LayerEffectKeyframe> {{0, key}};
        LayerEffect shadow = LayerEffect::make(LayerEffectType::dropShadow);
        shadow.shadowOffsetX = 1;
        shadow.shadowOffsetY = 2;
        LayerEffect blur = LayerEffect::make(LayerEffectType::blur);
        blur.blurRadius = 1;
        art.layers[0].effects = {outline, shadow, blur};
        Fixture f(art);
        editortest::Posts said(f.env.center(), canvasWarningNotification);
        ASSERT_TRUE(scaleCanvas(*f.session, c.side, c.side, ScalingAlgorithm::nearestNeighbor));
        const std::vector<LayerEffect>& effects = f.art().layers[0].effects;
        EXPECT_EQ(effects[0].outlineThickness, c.thickness);
        EXPECT_EQ(effects[0].keyframes->at(0).outlineThickness, c.thickness);
        EXPECT_EQ(effects[1].shadowOffsetX, c.shadowX);
        EXPECT_EQ(effects[1].shadowOffsetY, c.shadowY);
        EXPECT_EQ(effects[2].blurRadius, c.blur);
        if (c.note) {
            ASSERT_EQ(said.seen.size(), 1u);
            EXPECT_EQ(said.seen[0].info<std::string>("message").value_or(""), c.note);
        } else {
            EXPECT_TRUE(said.seen.empty());
        }
    }
}

} // namespace
} // namespace ferno
