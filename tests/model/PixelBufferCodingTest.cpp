/*
 * Pins down how a pixel buffer is written to JSON and read back, including forms its own writer
 * does not produce. Writing picks one of two layouts, a flat run of all pixel bytes or a list of
 * non-empty 64 by 64 tiles, depending on how many tiles are empty. Reading prefers properly paired
 * tile keys and otherwise falls back to the flat forms. Several tests compare both the flat bytes
 * and the tiles, since these two views of one picture have to agree. Bad sizes and types raise a
 * JsonError, while a single damaged tile is tolerated.
 */
#include "model/PixelBuffer.h"

#include "base/Base64.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace ferno;

namespace {

constexpr PixelColor red {255, 0, 0, 255};

// Lists the keys in the order the object holds them, so callers can check the order of writing and
// not only which keys exist.
std::vector<std::string> keysOf(const Json& j)
{
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

// Passes through real text and not just the Json value, so formatting and parsing are covered too.
// The name image is the prefix that error messages put before a key.
PixelBuffer roundTrip(const PixelBuffer& b)
{
    return readJson<PixelBuffer>(parseJson(dumpJson(writeJson(b))), "image");
}

// Copies the bytes into a vector so that two buffers compare by content.
std::vector<std::uint8_t> flat(const PixelBuffer& b)
{
    return {b.pixels().begin(), b.pixels().end()};
}

// A 128 x 128 buffer (2 x 2 tiles) with one pixel in each of the first `n` tiles.
PixelBuffer withTiles(int n)
{
    PixelBuffer b(128, 128);
    // One spot per tile, in row order: tiles are 64 wide, so x 100 falls in the right column and y
    // 100 in the lower row. n may be 0 to 4, as there are four spots.
    const std::pair<int, int> spots[] = {{1, 1}, {100, 2}, {3, 100}, {127, 127}};
    for (int i = 0; i < n; ++i) b.writePixel(spots[i].first, spots[i].second, red);
    return b;
}

// Gives the Base64 text of a tile whose bytes all equal fill; a size other than 16384 makes a
// damaged tile.
std::string tileText(std::size_t size, std::uint8_t fill = 0)
{
    return base64::encode(std::vector<std::uint8_t>(size, fill));
}

} // namespace

TEST(PixelBufferKeyedForm, WritesTheDocumentedExample)
{
    PixelBuffer b(1, 1);
    b.writePixel(0, 0, red);
    EXPECT_EQ(dumpJson(writeJson(b)), R"({"width":1,"height":1,"pixelsData":"/wAA/w=="})");
    // An index plane's key goes between the size and the pixels, and comparing the exact text
    // fixes that order.
    b.setPixelIndicesWide(std::vector<std::uint16_t> {3});
    EXPECT_EQ(
        dumpJson(writeJson(b)), R"({"width":1,"height":1,"pixelIndicesWideData":"AwA=","pixelsData":"/wAA/w=="})");
    // A 0 by 0 buffer has no tiles and takes the flat layout, unlike the empty 64 by 64 picture in
    // the next test.
    EXPECT_EQ(dumpJson(writeJson(PixelBuffer())), R"({"width":0,"height":0,"pixelsData":""})");
}

TEST(PixelBufferKeyedForm, ChoosesFlatOrTiledByTheShareOfEmptyTiles)
{
    struct Case {
        int nonEmpty;
        bool flatLayout;
    };
    // One empty tile of four still gives the flat layout and two of four give tiles, so the switch
    // lies above a quarter and at or below a half.
    for (const auto& c : {Case {4, true}, Case {3, true}, Case {2, false}, Case {1, false}, Case {0, false}}) {
        const PixelBuffer b = withTiles(c.nonEmpty);
        const Json j = writeJson(b);
        EXPECT_EQ(j.contains("pixelsData"), c.flatLayout) << c.nonEmpty;
        EXPECT_EQ(j.contains("tilesV2Indices"), !c.flatLayout) << c.nonEmpty;
        EXPECT_EQ(j.contains("tilesV2Data"), !c.flatLayout) << c.nonEmpty;
        if (!c.flatLayout) {
            EXPECT_EQ(j["tilesV2Indices"].size(), std::size_t(c.nonEmpty));
        }
        const PixelBuffer back = roundTrip(b);
        EXPECT_EQ(flat(back), flat(b));
        EXPECT_EQ(back.tiles(), b.tiles());
    }

    // One empty 64 x 64 tile: tile layout with two empty arrays.
    const Json single = writeJson(PixelBuffer(64, 64));
    EXPECT_EQ(dumpJson(single), R"({"width":64,"height":64,"tilesV2Indices":[],"tilesV2Data":[]})");
    const PixelBuffer back = readJson<PixelBuffer>(single);
    EXPECT_EQ(back.width(), 64);
    EXPECT_EQ(back.pixel(63, 63), 0u);
}

TEST(PixelBufferKeyedForm, RoundTripKeepsTilesAsTheLayoutDictates)
{
    // Tile layout: a tile held with only zero bytes is stored as none, and
    // comes back empty.
    PixelBuffer sparse(200, 200);
    sparse.writePixel(5, 5, red);
    // Writing zeros does not release the tile: it still holds pixels in memory, which the
    // assertion confirms before the round trip drops it.
    sparse.writePixel(5, 5, {0, 0, 0, 0});
    ASSERT_TRUE(sparse.tile(0).hasPixels());
    auto back = roundTrip(sparse);
    EXPECT_FALSE(back.tile(0).hasPixels());
    EXPECT_EQ(flat(back), flat(sparse));
    // A buffer that was just read starts at generation 0 with nothing marked dirty, whatever edits
    // came before it was written.
    EXPECT_EQ(back.generation(), 0u);
    EXPECT_TRUE(back.dirtyTileCoordinates().empty());
    EXPECT_TRUE(back.dirtyRect().isEmpty());

    // Flat layout: the tiles are rebuilt, so an all-zero tile comes back empty.
    PixelBuffer dense = PixelBuffer::filled(64, 64, 0x01020304u);
    dense.writePixel(0, 0, {0, 0, 0, 0});
    // Advanced first, so that the 0 after reading shows the generation is not carried over.
    dense.advanceGeneration();
    back = roundTrip(dense);
    EXPECT_EQ(flat(back), flat(dense));
    EXPECT_EQ(back.generation(), 0u);
}

TEST(PixelBufferKeyedForm, IndexPlanes)
{
    PixelBuffer both = PixelBuffer::filled(2, 1, 0xFF000000u);
    both.setPixelIndices(std::vector<std::uint8_t> {1, 2});
    // 258 does not fit in a byte, so only the wide plane can hold it. With both planes set the
    // wide one alone is written, and the narrow one is gone after reading.
    both.setPixelIndicesWide(std::vector<std::uint16_t> {258, 3});
    const Json j = writeJson(both);
    EXPECT_EQ(keysOf(j), (std::vector<std::string> {"width", "height", "pixelIndicesWideData", "pixelsData"}));
    auto back = readJson<PixelBuffer>(j);
    EXPECT_FALSE(back.hasPixelIndices());
    ASSERT_TRUE(back.hasPixelIndicesWide());
    EXPECT_EQ(*back.pixelIndicesWide(), (std::vector<std::uint16_t> {258, 3}));

    PixelBuffer narrow = PixelBuffer::filled(2, 1, 0xFF000000u);
    narrow.setPixelIndices(std::vector<std::uint8_t> {1, 2});
    EXPECT_EQ(
        keysOf(writeJson(narrow)), (std::vector<std::string> {"width", "height", "pixelIndicesData", "pixelsData"}));
    back = roundTrip(narrow);
    EXPECT_EQ(*back.pixelIndices(), (std::vector<std::uint8_t> {1, 2}));

    struct Case {
        const char* json;
        // For both planes nullopt means the plane has to be absent, while an empty vector means it
        // is present without entries. A single byte is no full 16-bit entry, so it gives the
        // latter.
        std::optional<std::vector<std::uint16_t>> wide;
        std::optional<std::vector<std::uint8_t>> narrow;
    };
    const Case cases[] = {
        // 5 bytes: two entries, the odd byte ignored.
        {R"({"width":1,"height":1,"pixelsData":"AAAAAA==","pixelIndicesWideData":"AQACAAM="})",
            std::vector<std::uint16_t> {1, 2}, std::nullopt},
        {R"({"width":1,"height":1,"pixelsData":"AAAAAA==","pixelIndicesWideData":"AQ=="})",
            std::vector<std::uint16_t> {}, std::nullopt},
        // The first key present wins; the later ones are not even type-checked.
        {R"({"width":1,"height":1,"pixelsData":"AAAAAA==","pixelIndicesData":"Bw==","pixelIndices":"junk"})",
            std::nullopt, std::vector<std::uint8_t> {7}},
        {R"({"width":1,"height":1,"pixelsData":"AAAAAA==","pixelIndices":[4,5,6]})", std::nullopt,
            std::vector<std::uint8_t> {4, 5, 6}}, // a plane of another length is kept as it is
        {R"({"width":1,"height":1,"pixelsData":"AAAAAA==","pixelIndicesData":null})", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto b = readJson<PixelBuffer>(parseJson(c.json));
        EXPECT_EQ(b.hasPixelIndicesWide(), c.wide.has_value()) << c.json;
        // The expectation above does not stop the test, so this keeps a missing plane from being
        // dereferenced.
        if (c.wide && b.hasPixelIndicesWide()) {
            EXPECT_EQ(*b.pixelIndicesWide(), *c.wide) << c.json;
        }
        EXPECT_EQ(b.hasPixelIndices(), c.narrow.has_value()) << c.json;
        if (c.narrow && b.hasPixelIndices()) {
            EXPECT_EQ(*b.pixelIndices(), *c.narrow) << c.json;
        }
    }
}

TEST(PixelBufferKeyedForm, ReadsOlderAndMixedLayouts)
{
    // An older writer's number arrays.
    auto b = readJson<PixelBuffer>(
        parseJson(R"({"width":2,"height":1,"pixels":[255,0,0,255,0,0,0,0],"pixelIndices":[1,0]})"));
    EXPECT_EQ(b.pixel(0, 0), red.packed());
    // Flat input fills the tiles too, so reading through them gives the same pixel.
    EXPECT_EQ(b.pixelFromTiles(0, 0), red.packed());
    EXPECT_EQ(*b.pixelIndices(), (std::vector<std::uint8_t> {1, 0}));

    // Unpaired tile entries: the flat layout is read instead.
    const std::string flat1 = base64::encode(std::vector<std::uint8_t> {9, 9, 9, 9});
    b = readJson<PixelBuffer>(parseJson(R"({"width":1,"height":1,"tilesV2Indices":[0,1],"tilesV2Data":[")"
        + tileText(16384, 1) + R"("],"pixelsData":")" + flat1 + R"("})"));
    EXPECT_EQ(b.pixel(0, 0), 0x09090909u);
    b = readJson<PixelBuffer>(parseJson(R"({"width":1,"height":1,"tilesV2Indices":[0],"pixels":[1,2,3,4]})"));
    // Red is the lowest byte of a packed pixel, so the values 1, 2, 3, 4 read as 0x04030201.
    EXPECT_EQ(b.pixel(0, 0), 0x04030201u);
    // tilesV2Data without its indices is not looked at.
    b = readJson<PixelBuffer>(parseJson(R"({"width":1,"height":1,"tilesV2Data":5,"pixels":[1,2,3,4]})"));
    EXPECT_EQ(b.pixel(0, 0), 0x04030201u);

    // Tile entries outside the grid are dropped; a later entry for one index replaces an earlier one.
    b = readJson<PixelBuffer>(parseJson(R"({"width":70,"height":1,"tilesV2Indices":[-1,2,0,0],"tilesV2Data":[")"
        + tileText(16384, 1) + R"(",")" + tileText(16384, 2) + R"(",")" + tileText(16384, 3) + R"(",")"
        + tileText(16384, 4) + R"("]})"));
    // Width 70 gives two tiles, 0 and 1, so -1 and 2 are outside. Index 0 comes twice, filled with
    // 3 and then with 4, and the 4 stays.
    EXPECT_EQ(b.pixel(0, 0), 0x04040404u);
    EXPECT_EQ(b.pixel(63, 0), 0x04040404u);
    // Column 63 is the last of tile 0 and column 64 the first of tile 1, which got no data.
    EXPECT_EQ(b.pixel(64, 0), 0u);
    EXPECT_TRUE(b.tile(1).isEmpty());
    // Tile bytes below the buffer's edge never reach the flat array.
    EXPECT_EQ(b.pixels().size(), 70u * 4u);
}

TEST(PixelBufferKeyedForm, HostileFormsFailWithAClearError)
{
    const std::string good4 = base64::encode(std::vector<std::uint8_t>(4, 1));
    struct Case {
        std::string json;
        std::string message; // part of the error text
    };
    // The 268435456 by 1 picture has as many pixels as the 16384 by 16384 one accepted further
    // down, yet it needs 4194304 tiles instead of 65536, so the limit is not a matter of pixel
    // count alone. Two sides of 2147483647 make a product far beyond 32 bits, which the size check
    // has to handle. A flat 2 by 2 picture needs 2 * 2 * 4 = 16 bytes, so 4 are refused.
    const std::vector<Case> cases = {
        {R"({"height":1,"pixelsData":""})", "image.width: required key is missing"},
        {R"({"width":"1","height":1,"pixelsData":""})", "image.width: expected an integer"},
        {R"({"width":1.5,"height":1,"pixelsData":""})", "image.width: expected an integer"},
        {R"({"width":-1,"height":1,"pixelsData":""})", "image.width: negative width"},
        {R"({"width":1,"height":-7,"pixelsData":""})", "image.height: negative height"},
        {R"({"width":99999999999999999999,"height":1,"pixelsData":""})", "image.width"},
        {R"({"width":100000,"height":100000,"tilesV2Indices":[],"tilesV2Data":[]})", "larger than the supported"},
        {R"({"width":2147483647,"height":2147483647,"pixelsData":""})", "larger than the supported"},
        {R"({"width":268435456,"height":1,"tilesV2Indices":[],"tilesV2Data":[]})", "larger than the supported"},
        {R"({"width":2,"height":2,"pixelsData":")" + good4 + R"("})", "image.pixelsData: holds 4 bytes, expected 16"},
        {R"({"width":1,"height":1,"pixels":[1,2,3]})", "image.pixels: holds 3 values, expected 4"},
        {R"({"width":1,"height":1,"pixels":[1,2,3,256]})", "image.pixels[3]"},
        {R"({"width":1,"height":1})", "image.pixels: required key is missing"},
        {R"({"width":1,"height":1,"pixelsData":"%%%"})", "image.pixelsData: invalid Base64"},
        {R"({"width":1,"height":1,"pixelsData":7})", "image.pixelsData"},
        {R"({"width":64,"height":64,"tilesV2Indices":[0],"tilesV2Data":["%%%"]})",
            "image.tilesV2Data[0]: invalid Base64"},
        {R"({"width":64,"height":64,"tilesV2Indices":[0.5],"tilesV2Data":[""]})", "image.tilesV2Indices[0]"},
        {R"({"width":64,"height":64,"tilesV2Indices":{},"tilesV2Data":[]})", "image.tilesV2Indices"},
        {R"({"width":64,"height":64,"tilesV2Indices":[0],"tilesV2Data":"x"})", "image.tilesV2Data"},
        {R"({"width":64,"height":64,"tilesV2Indices":[0],"tilesV2Data":[1]})", "image.tilesV2Data[0]"},
        {R"({"width":1,"height":1,"pixelsData":"AAAAAA==","pixelIndicesWideData":[1]})", "pixelIndicesWideData"},
        {R"([1,2])", "image: expected an object"},
    };
    for (const auto& c : cases) {
        try {
            (void)readJson<PixelBuffer>(parseJson(c.json), "image");
            // Reached only if nothing was thrown. An exception other than JsonError is not caught
            // below and fails the test as well.
            ADD_FAILURE() << "accepted " << c.json.substr(0, 120);
        } catch (const JsonError& e) {
            // Only part of the text is matched, so the rest of the wording is free to change.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << e.what() << " -- expected to mention: " << c.message;
        }
    }
}

// One damaged tile must not make the whole picture unreadable: a stored tile
// of any length but 16384 bytes is left transparent and the others are read.
TEST(PixelBufferKeyedForm, TileOfTheWrongLengthIsLeftTransparent)
{
    // No bytes, one pixel, one byte short and one byte over: a whole tile is 64 * 64 * 4 = 16384
    // bytes, and near misses are not padded or cut to fit.
    for (const std::size_t damaged : {std::size_t {0}, std::size_t {4}, std::size_t {16383}, std::size_t {16385}}) {
        SCOPED_TRACE(damaged);
        const auto b = readJson<PixelBuffer>(parseJson(R"({"width":130,"height":1,"tilesV2Indices":[0,1,2],)"
                                                       R"("tilesV2Data":[")"
            + tileText(16384, 5) + R"(",")" + tileText(damaged, 6) + R"(",")" + tileText(16384, 7) + R"("]})"));
        // Width 130 gives three tiles starting at columns 0, 64 and 128, so these reads show the
        // damaged middle one empty and its neighbours intact; the fill of 6 never appears.
        EXPECT_EQ(b.pixel(0, 0), 0x05050505u);
        EXPECT_EQ(b.pixel(64, 0), 0u);
        EXPECT_TRUE(b.tile(1).isEmpty());
        EXPECT_EQ(b.pixel(128, 0), 0x07070707u);
    }
}

TEST(PixelBufferKeyedForm, LargestAcceptedSparseSizeStaysCheap)
{
    // 16384 x 16384 with no stored tile: accepted; the flat array stays unwritten.
    const auto b
        = readJson<PixelBuffer>(parseJson(R"({"width":16384,"height":16384,"tilesV2Indices":[],"tilesV2Data":[]})"));
    // 16384 / 64 = 256 tiles each way makes 65536. Writing the flat array in full would touch
    // 16384 * 16384 * 4 bytes, which is 1 GiB.
    EXPECT_EQ(b.tileCount(), 65536u);
    EXPECT_EQ(b.pixel(16383, 16383), 0u);
}

// A stored tile is 64 full rows whatever the picture's height: a tile of a
// picture one or two rows high is written with zero rows below it, and a
// file's whole tile reads back into the picture's rows.
TEST(PixelBufferKeyedForm, TilesOfThinAndNarrowPicturesAreStoredWhole)
{
    struct Dot {
        int x, y;
        PixelColor color;
    };
    // The dots in each case touch at most half of the tiles, which the tile layout depends on: 200
    // by 1 uses two of four, 200 by 65 three of eight. A case that fills most tiles would be
    // written flat and stop at the assertion on tilesV2Data.
    const struct {
        int width, height;
        std::vector<Dot> dots;
    } cases[] = {
        // 4 tiles across (the last 8 columns wide), some written: the tile layout.
        {200, 1, {{130, 0, red}, {191, 0, PixelColor {1, 2, 3, 4}}, {199, 0, PixelColor {5, 6, 7, 8}}}},
        {200, 2, {{130, 1, red}, {191, 0, PixelColor {1, 2, 3, 4}}, {192, 1, PixelColor {9, 9, 9, 9}}}},
        {200, 65, {{130, 64, red}, {191, 0, PixelColor {1, 2, 3, 4}}, {199, 64, PixelColor {5, 6, 7, 8}}}},
        {1, 300, {{0, 299, red}}},
        {65, 65, {{64, 64, red}, {64, 0, PixelColor {1, 2, 3, 4}}}},
        {3, 200, {{2, 199, red}, {1, 3, PixelColor {1, 2, 3, 4}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        PixelBuffer b(c.width, c.height);
        // The map keeps tile indices ascending, the order in which the written form has to list
        // them, so the two can be walked together.
        std::map<std::size_t, std::vector<std::uint8_t>> stored; // tile index -> its 16384 bytes
        // Rounds up: (200 + 63) / 64 gives 4, so the last, partial column counts as a tile.
        const std::size_t across = std::size_t((c.width + 63) / 64);
        for (const Dot& d : c.dots) {
            b.writePixel(d.x, d.y, d.color);
            // Tiles are numbered row by row: in the 200 by 65 case the dot at 199, 64 lies in tile
            // 1 * 4 + 3 = 7.
            auto& tile = stored[std::size_t(d.y / 64) * across + std::size_t(d.x / 64)];
            // Zero-fills on the first dot only; a later dot in the same tile, such as column 191
            // after column 130, finds the earlier bytes kept.
            tile.resize(PixelTile::byteCount, 0);
            // A tile row is 64 * 4 = 256 bytes even if the picture is narrower. For the dot at 2,
            // 199 the offset is 7 * 256 + 2 * 4 = 1800.
            const std::size_t at = std::size_t(d.y % 64) * 256 + std::size_t(d.x % 64) * 4;
            tile[at] = d.color.r, tile[at + 1] = d.color.g, tile[at + 2] = d.color.b, tile[at + 3] = d.color.a;
        }
        const Json j = writeJson(b);
        ASSERT_TRUE(j.contains("tilesV2Data"));
        ASSERT_EQ(j["tilesV2Indices"].size(), stored.size());
        std::size_t k = 0;
        for (const auto& [index, bytes] : stored) {
            EXPECT_EQ(j["tilesV2Indices"][k], index);
            EXPECT_EQ(j["tilesV2Data"][k].get<std::string>(), base64::encode(bytes));
            ++k;
        }

        const PixelBuffer back = roundTrip(b);
        EXPECT_EQ(flat(back), flat(b));
        EXPECT_EQ(back.tiles(), b.tiles());
        // Writing what was read gives the same text again, so repeated saving does not alter the
        // stored form.
        EXPECT_EQ(dumpJson(writeJson(back)), dumpJson(j));
    }
}
