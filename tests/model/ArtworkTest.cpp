/*
 * Checks an artwork's JSON form and how its layers and cels are fitted to the canvas. The first
 * group of tests builds an artwork with make or parses text, passes it through writeJson and
 * readJson, and compares key order, exact text, defaults, error messages and repaired group links.
 * The CanvasConformance tests build a one-layer artwork through withCel, call
 * conformLayersToCanvasSize and inspect sizes, pictures and positions. RunsAfterReading joins the
 * two halves by showing that readJson applies the same fitting. The tests share helpers but no
 * state.
 */
#include "model/Artwork.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace ferno;

namespace {

// Lists the names in the order items() yields them, so comparing the result with a vector checks
// key order as well as presence.
std::vector<std::string> keysOf(const Json& j)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : j.items()) keys.push_back(key);
    return keys;
}

// Parses, reads, writes and dumps again. The result can equal the input only if the input is
// already in the compact form dumpJson produces, which is why the fixture is compacted before it
// is compared.
std::string roundTrip(const std::string& text)
{
    return dumpJson(writeJson(readJson<Artwork>(parseJson(text))));
}

// Reads in binary so that line ends arrive unchanged, then strips the trailing ones. A file that
// cannot be opened gives an empty string here, so the failure only shows up in the caller.
std::string readFixture(const std::string& name)
{
    std::ifstream in(std::string(FERNO_TEST_DATA_DIR) + "/model/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

} // namespace

TEST(Artwork, NewArtworkHasTheDocumentedKeysAndValues)
{
    const auto a = Artwork::make();
    // ASSERT rather than EXPECT: with an empty vector the test must stop before frames[0] is read.
    // The same holds for layers below.
    ASSERT_EQ(a.frames.size(), 1u);
    EXPECT_EQ(a.frames[0].duration, 100);
    EXPECT_TRUE(a.frames[0].traces.empty());
    ASSERT_EQ(a.layers.size(), 1u);
    EXPECT_EQ(a.layers[0].name, "Layer 1");
    EXPECT_EQ(a.layers[0].width, 64);
    EXPECT_EQ(a.activeLayerIndex, 0);
    // "Layer 1" has used up number 1, so the next is 2, while no group exists yet and groups still
    // start at 1.
    EXPECT_EQ(a.nextLayerNumber, 2);
    EXPECT_EQ(a.nextGroupNumber, 1);

    const Json j = writeJson(a);
    // The comparison is ordered. A new artwork has no selection, and its key is left out
    // altogether instead of being written as null.
    EXPECT_EQ(keysOf(j),
        (std::vector<std::string> {"id", "width", "height", "backgroundColor", "colorMode", "palettes", "frames",
            "activeFrameIndex", "cycles", "layers", "activeLayerIndex", "audioTracks", "tilesets", "cutouts", "slices",
            "symmetry", "nextLayerNumber", "nextGroupNumber"}));
    const std::string text = dumpJson(j);
    // The three ids are taken from the artwork itself and spliced in; the rest is literal text.
    // That also pins number formatting: opacity is written as 1.0 and the axes as -1.0, but
    // duration as 100.
    const std::string expected = R"({"id":")" + a.id.toString()
        + R"(","width":64,"height":64,"backgroundColor":[0,0,0,0],"colorMode":"RGBA Color","palettes":[],"frames":[{"id":")"
        + a.frames[0].id.toString()
        + R"(","traces":[],"duration":100}],"activeFrameIndex":0,"cycles":[],"layers":[{"id":")"
        + a.layers[0].id.toString()
        + R"(","name":"Layer 1","isVisible":true,"opacity":1.0,"width":64,"height":64,"blendMode":"normal","isLocked":false,"isTransparencyLocked":false,"isGroup":false,"isExpanded":true,"isBackground":false,"effects":[],"isEffectsExpanded":true,"isLinked":false,"isAutoLink":false,"isReference":false,"isTilemap":false,"isMask":false,"isText":false}],"activeLayerIndex":0,"audioTracks":[],"tilesets":[],"cutouts":[],"slices":[],"symmetry":{"mode":0,"enabled":false,"axisX":-1.0,"axisY":-1.0,"lastUsedMode":2,"diagonalFlipped":false},"nextLayerNumber":2,"nextGroupNumber":1})";
    EXPECT_EQ(text, expected);
    EXPECT_EQ(roundTrip(text), text);
}

TEST(Artwork, EveryRecordKindRoundTripsToIdenticalText)
{
    // Stored indented for reading; compared in the compact form the writer makes.
    const std::string fixture = dumpJson(parseJson(readFixture("every-record-kind.json")));
    const auto a = readJson<Artwork>(parseJson(fixture));
    // The fixture holds one of each record kind.
    EXPECT_EQ(a.layers.size(), 8u);
    EXPECT_EQ(a.tilesets.size(), 1u);
    EXPECT_EQ(a.audioTracks.size(), 1u);
    EXPECT_TRUE(a.selection);
    EXPECT_EQ(a.palettes.size(), 1u);
    EXPECT_EQ(dumpJson(writeJson(a)), fixture);
    EXPECT_EQ(roundTrip(dumpJson(writeJson(a))), fixture);
}

TEST(Artwork, AbsentOptionalKeysTakeTheirDefaults)
{
    Json j = writeJson(Artwork::make(8, 8));
    // The selection key is not in a new artwork's output, so erasing it changes nothing; it is
    // listed so that the test still covers its absence if that changes.
    for (const char* key : {"audioTracks", "tilesets", "slices", "symmetry", "selection", "nextLayerNumber",
             "nextGroupNumber", "activeLayerIndex", "activePaletteIndex"})
        j.erase(key);
    // A second layer makes the fallback for nextLayerNumber tell something: with one layer it
    // would equal the usual 2. The copy gets its own id because cels are looked up by layer id.
    j["layers"].push_back(j["layers"][0]);
    j["layers"][1]["id"] = Uuid::random().toString();
    const auto a = readJson<Artwork>(j);
    EXPECT_TRUE(a.audioTracks.empty());
    EXPECT_EQ(a.symmetry, SymmetryState {});
    EXPECT_FALSE(a.selection);
    // A missing index means no active layer, not layer 0, and the writer then omits the key again.
    // The keys in the loop below are written even when they were absent from the input.
    EXPECT_FALSE(a.activeLayerIndex);
    // Two layers give 2 + 1 = 3. Both are called "Layer 1", so the number follows from the layer
    // count and not from the names.
    EXPECT_EQ(a.nextLayerNumber, 3);
    EXPECT_EQ(a.nextGroupNumber, 1);
    const Json back = writeJson(a);
    EXPECT_FALSE(back.contains("activeLayerIndex"));
    for (const char* key : {"audioTracks", "tilesets", "cutouts", "slices", "symmetry", "nextLayerNumber"})
        EXPECT_TRUE(back.contains(key)) << key;

    // Timeline selections are working state: lost through the keyed form.
    auto withSelections = Artwork::make(8, 8);
    withSelections.selectedFrameIndices = {0};
    withSelections.selectedTraceCoordinates = {{0, 0}};
    const auto reread = readJson<Artwork>(writeJson(withSelections));
    EXPECT_TRUE(reread.selectedFrameIndices.empty());
    EXPECT_TRUE(reread.selectedTraceCoordinates.empty());
}

// Each case damages a fresh copy of one valid document in a single place, so the error can only
// come from that change.
TEST(Artwork, RejectionsFailTheWholeRead)
{
    const Json base = writeJson(Artwork::make(8, 8));
    struct Case {
        std::function<void(Json&)> change;
        // Only a part of the message, searched for with find. It starts with the path of the
        // offending key, so the cases also check that nested errors name their place.
        const char* error;
    };
    const Case cases[] = {
        {[](Json& j) { j.erase("cutouts"); }, "cutouts: required key is missing"},
        {[](Json& j) { j.erase("cycles"); }, "cycles: required key is missing"},
        {[](Json& j) { j["palettes"] = nullptr; }, "palettes: required key is missing"},
        {[](Json& j) { j["colorMode"] = "indexed"; }, "colorMode: unknown value \"indexed\""},
        {[](Json& j) { j["width"] = "64"; }, "width: expected an integer"},
        {[](Json& j) { j["width"] = 20000; }, "width: size 20000 is outside 0 to 16384"},
        {[](Json& j) { j["height"] = -1; }, "height: size -1 is outside"},
        {[](Json& j) {
             // The path carries the element index: 300 sits at position 3 and does not fit a
             // colour byte.
             j["backgroundColor"] = Json::array({0, 0, 0, 300});
         },
            "backgroundColor[3]: integer 300"},
        {[](Json& j) { j["symmetry"].erase("diagonalFlipped"); }, "symmetry.diagonalFlipped: required key"},
        {[](Json& j) { j["layers"][0]["blendMode"] = "Color Dodge"; }, "layers[0].blendMode: unknown value"},
        {[](Json& j) {
             // Traces are a flat list alternating layer id and cel, so three entries leave an id
             // without its cel. The next case has an even count and so gets as far as the id
             // check.
             j["frames"][0]["traces"] = Json::array({1, 2, 3});
         },
            "frames[0].traces: the cel list has an odd"},
        {[](Json& j) {
             j["frames"][0]["traces"] = Json::array({"x", Json::object()});
         },
            "frames[0].traces[0]: not a UUID"},
        {[](Json& j) { j["activeLayerIndex"] = 1.5; }, "activeLayerIndex: expected an integer"},
        {[](Json& j) {
             // The selection as a whole may be absent, but once it is present its own required
             // keys are enforced.
             j["selection"] = Json::object({{"bounds", Json::array({Json::array({0, 0}), Json::array({1, 1})})}});
         },
            "selection.type: required key is missing"},
    };
    for (const auto& c : cases) {
        Json j = base;
        c.change(j);
        // Prints the damaged document with any failure in this pass, as the cases have no names.
        SCOPED_TRACE(dumpJson(j));
        try {
            readJson<Artwork>(j);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // here and fails the test too.
            ADD_FAILURE() << "read should fail";
        } catch (const JsonError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    // Without "slices" the read succeeds.
    Json noSlices = base;
    noSlices.erase("slices");
    EXPECT_NO_THROW(readJson<Artwork>(noSlices));
}

TEST(Artwork, GroupCyclesAreBrokenOnRead)
{
    auto a = Artwork::make(8, 8);
    a.layers.clear();
    for (int i = 0; i < 5; ++i) {
        auto l = ArtworkLayer::make("L" + std::to_string(i), 8, 8);
        l.isGroup = true;
        a.layers.push_back(l);
    }
    // 0 -> 1 -> 2 -> 0 is a loop, 3 names itself, 4 hangs below 0.
    a.layers[0].parentGroupId = a.layers[1].id;
    a.layers[1].parentGroupId = a.layers[2].id;
    a.layers[2].parentGroupId = a.layers[0].id;
    a.layers[3].parentGroupId = a.layers[3].id;
    a.layers[4].parentGroupId = a.layers[0].id;
    const auto back = readJson<Artwork>(writeJson(a));
    // One link is cut per loop and the others survive: layer 0 loses its parent, leaving 1 -> 2 ->
    // 0, and layer 4 keeps its place below 0.
    EXPECT_FALSE(back.layers[0].parentGroupId);
    EXPECT_EQ(back.layers[1].parentGroupId, a.layers[2].id);
    EXPECT_EQ(back.layers[2].parentGroupId, a.layers[0].id);
    EXPECT_FALSE(back.layers[3].parentGroupId);
    EXPECT_EQ(back.layers[4].parentGroupId, a.layers[0].id);
    // Every chain now ends.
    for (std::size_t i = 0; i < back.layers.size(); ++i) {
        std::optional<std::size_t> at = i;
        int steps = 0;
        // The longest chain left is 1 -> 2 -> 0, two steps. The limit of 10 turns a surviving loop
        // into a failed check instead of a test that never ends.
        while (at && back.layers[*at].parentGroupId && steps < 10) {
            at = back.layerIndex(*back.layers[*at].parentGroupId);
            ++steps;
        }
        EXPECT_LT(steps, 10);
    }
}

// ---- Canvas-size conformance ----------------------------------------------

namespace {

// Replaces the default layer and stores the cel under the given layer's id. The canvas size is
// passed separately so that it can differ from the layer and cel sizes.
Artwork withCel(int canvasW, int canvasH, ArtworkLayer layer, Trace cel)
{
    auto a = Artwork::make(canvasW, canvasH);
    a.layers = {layer};
    a.frames[0].traces[layer.id] = std::move(cel);
    return a;
}

// Each pixel stores its own coordinates, red for x and green for y, so a colour found after a move
// tells which source pixel it was. Coordinates above 255 would wrap.
PixelBuffer numbered(int w, int h)
{
    PixelBuffer b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.writePixel(x, y, PixelColor {std::uint8_t(x), std::uint8_t(y), 0, 255});
    return b;
}

} // namespace

TEST(CanvasConformance, OrdinaryCelIsReplacedAtItsPosition)
{
    Trace cel;
    cel.image = numbered(10, 10);
    // Moves the generation off its starting value; otherwise the later check for 0 would pass even
    // if the old picture had been kept.
    cel.image.advanceGeneration();
    cel.position = Point {-3, 4};
    cel.opacity = 0.5;
    auto a = withCel(8, 8, ArtworkLayer::make("L", 10, 10), cel);
    a.conformLayersToCanvasSize();
    const Trace& out = *a.frames[0].trace(a.layers[0].id);
    EXPECT_EQ(a.layers[0].width, 8);
    EXPECT_EQ(out.image.width(), 8);
    EXPECT_EQ(out.image.height(), 8);
    // The offset is now baked into the picture: canvas pixel (x, y) holds source pixel (x + 3, y -
    // 4), so (4, 7) shows (7, 3). Opacity belongs to the cel and is carried over.
    EXPECT_EQ(out.position, (Point {0, 0}));
    EXPECT_EQ(out.image.generation(), 0u);
    EXPECT_EQ(out.opacity, 0.5);
    EXPECT_EQ(out.image.pixelColor(0, 4), (PixelColor {3, 0, 0, 255})); // source (3, 0)
    EXPECT_EQ(out.image.pixelColor(4, 7), (PixelColor {7, 3, 0, 255}));
    EXPECT_EQ(out.image.pixel(5, 3), 0u); // above the placed rows
    // The tiles must agree with the flat pixels after the picture is rebuilt.
    EXPECT_EQ(out.image.pixelFromTiles(0, 4), out.image.pixel(0, 4));

    // Fractional positions truncate toward zero.
    cel.position = Point {2.9, -2.9};
    auto b = withCel(10, 10, ArtworkLayer::make("L", 10, 10), cel);
    b.conformLayersToCanvasSize();
    // The position becomes (2, -2), so canvas (2, 0) shows source (0, 2). Rounding down would give
    // -3 and show row 3.
    EXPECT_EQ(b.frames[0].trace(b.layers[0].id)->image.pixelColor(2, 0), (PixelColor {0, 2, 0, 255}));
}

TEST(CanvasConformance, CoveringCelIsLeftShared)
{
    Trace cel;
    cel.image = numbered(8, 8);
    const PixelBuffer before = cel.image;
    auto a = withCel(8, 8, ArtworkLayer::make("L", 3, 3), cel);
    a.conformLayersToCanvasSize();
    // The cel already fills the canvas from the origin, so its pixels are not copied. The layer's
    // recorded size is still corrected from 3 to 8.
    EXPECT_TRUE(a.frames[0].trace(a.layers[0].id)->image.sharesPixelsWith(before));
    EXPECT_EQ(a.layers[0].height, 8);
}

TEST(CanvasConformance, TilemapGridFollowsTheCanvas)
{
    auto layer = ArtworkLayer::make("T", 64, 64);
    layer.isTilemap = true;
    layer.tileWidth = 16;
    layer.tileHeight = 16;
    Trace cel;
    cel.image = numbered(64, 64);
    cel.position = Point {16, -16}; // kept: a tilemap moved by whole tiles stays
    cel.tilemapGrid = std::vector<std::uint32_t>(16);
    for (std::uint32_t i = 0; i < 16; ++i) (*cel.tilemapGrid)[i] = i + 1;
    cel.tilemapGridWidth = 4;
    cel.tilemapGridHeight = 4;
    auto a = withCel(64, 64, layer, cel);
    a.width = 100;
    a.height = 40;
    a.conformLayersToCanvasSize();
    const auto& l = a.layers[0];
    EXPECT_EQ(l.width, 100);
    // Only whole tiles count: 100 / 16 gives 6 columns and 40 / 16 gives 2 rows. The picture
    // follows the grid, not the canvas, hence 96 by 32.
    EXPECT_EQ(l.gridWidth, 6);
    EXPECT_EQ(l.gridHeight, 2);
    const Trace& out = *a.frames[0].trace(l.id);
    EXPECT_EQ(out.image.width(), 96);
    EXPECT_EQ(out.image.height(), 32);
    EXPECT_EQ(out.image.pixelColor(5, 5), (PixelColor {5, 5, 0, 255}));
    EXPECT_EQ(out.position, (Point {16, -16}));
    EXPECT_EQ(out.tilemapGridGeneration, 1u);
    // Cells keep their column and row: each old row of four gains two zeros, and the lower two
    // rows are dropped. Copying the list straight through would shift the second row.
    EXPECT_EQ(*out.tilemapGrid, (std::vector<std::uint32_t> {1, 2, 3, 4, 0, 0, 5, 6, 7, 8, 0, 0}));

    // Narrow canvas: one cell wider than the canvas.
    a.width = 10;
    a.conformLayersToCanvasSize();
    // 10 / 16 is 0, but the grid keeps at least one column, so the picture is 16 wide.
    EXPECT_EQ(a.layers[0].gridWidth, 1);
    EXPECT_EQ(a.frames[0].trace(l.id)->image.width(), 16);
    EXPECT_EQ(a.frames[0].trace(l.id)->tilemapGridGeneration, 2u);

    // A cel without a grid gets an all-zero one.
    auto noGrid = withCel(32, 16, layer, Trace {});
    noGrid.conformLayersToCanvasSize();
    EXPECT_EQ(*noGrid.frames[0].trace(layer.id)->tilemapGrid, (std::vector<std::uint32_t> {0, 0}));
}

TEST(CanvasConformance, LayersThatKeepOrLoseTheirOwnSize)
{
    auto reference = ArtworkLayer::make("R", 300, 200);
    reference.isReference = true;
    Trace refCel;
    refCel.image = PixelBuffer(300, 200);
    refCel.position = Point {4, 4};
    auto a = withCel(64, 64, reference, refCel);
    a.conformLayersToCanvasSize();
    // A reference layer is exempt entirely: its layer size, picture and position all stay although
    // the canvas is 64 by 64.
    EXPECT_EQ(a.layers[0].width, 300);
    EXPECT_EQ(a.frames[0].trace(reference.id)->image.width(), 300);
    EXPECT_EQ(a.frames[0].trace(reference.id)->position, (Point {4, 4}));

    // Tile sizes that are absent, zero or negative leave a tilemap layer plain.
    for (const std::optional<int> tw : {std::optional<int>(), std::optional<int>(0), std::optional<int>(-16)}) {
        auto tilemap = ArtworkLayer::make("T", 10, 10);
        tilemap.isTilemap = true;
        tilemap.tileWidth = tw;
        tilemap.tileHeight = 16;
        Trace cel;
        cel.image = PixelBuffer(10, 10);
        auto b = withCel(20, 12, tilemap, cel);
        b.conformLayersToCanvasSize();
        // Treated as an ordinary layer, the cel gets the exact canvas width of 20 instead of a
        // multiple of the tile size, and no grid is made.
        EXPECT_EQ(b.frames[0].trace(tilemap.id)->image.width(), 20);
        EXPECT_FALSE(b.frames[0].trace(tilemap.id)->tilemapGrid);
        EXPECT_FALSE(tilemapGridSize(20, 12, tw, 16));
    }

    // A canvas height of 0 leaves everything untouched.
    Trace cel;
    cel.image = PixelBuffer(5, 5);
    auto flat = withCel(10, 0, ArtworkLayer::make("L", 5, 5), cel);
    flat.conformLayersToCanvasSize();
    // The valid width of 10 is not applied on its own either.
    EXPECT_EQ(flat.layers[0].width, 5);
    EXPECT_EQ(flat.frames[0].trace(flat.layers[0].id)->image.width(), 5);
}

TEST(CanvasConformance, RunsAfterReading)
{
    auto layer = ArtworkLayer::make("L", 4, 4);
    Trace cel;
    cel.image = numbered(4, 4);
    cel.position = Point {1, 1};
    auto group = ArtworkLayer::make("G", 3, 3);
    group.isGroup = true;
    auto a = withCel(6, 6, layer, cel);
    a.layers.push_back(group);
    // The artwork is written without being fitted first, so the 6 found afterwards can only come
    // from the read. The group layer keeps its 3.
    const auto back = readJson<Artwork>(writeJson(a));
    EXPECT_EQ(back.layers[0].width, 6);
    EXPECT_EQ(back.layers[1].width, 3);
    const Trace& out = *back.frames[0].trace(layer.id);
    EXPECT_EQ(out.image.width(), 6);
    // The cel's offset of (1, 1) puts source pixel (0, 0) here.
    EXPECT_EQ(out.image.pixelColor(1, 1), (PixelColor {0, 0, 0, 255}));
}
