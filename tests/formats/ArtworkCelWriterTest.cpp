#include "formats/ArtworkCelWriter.h"

#include "formats/ArtworkFileFormat.h"
#include "formats/BigEndian.h"

#include "support/ByteFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace ferno;
using namespace ferno::test;
namespace aff = ferno::artworkFileFormat;

namespace {

Artwork fixtureArtwork()
{
    std::ifstream in(std::string(FERNO_TEST_DATA_DIR) + "/model/every-record-kind.json", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return readJson<Artwork>(parseJson(s.str()));
}

// Every byte differs from its neighbours, so a byte read from the wrong
// place (row, tile, piece or plane) shows.
PixelBuffer noise(int w, int h, std::uint32_t seed)
{
    PixelBuffer image(w, h);
    auto pixels = image.mutablePixels();
    std::uint32_t v = seed;
    for (auto& byte : pixels) {
        v = v * 1664525u + 1013904223u;
        byte = std::uint8_t(v >> 24);
    }
    image.remakeTilesFromPixels();
    return image;
}

// A picture with a few opaque dots: more than a quarter of its tiles empty.
PixelBuffer sparse(int w, int h)
{
    PixelBuffer image(w, h);
    for (int k = 0; k < 7; ++k) image.writePixel(k * 131 % w, k * 71 % h, PixelColor {std::uint8_t(k), 9, 200, 255});
    return image;
}

// The chunks as the keyed-form tree gives them: what every earlier file holds.
Bytes treeChunks(const Artwork& a)
{
    Bytes out;
    for (std::size_t f = 0; f < a.frames.size(); ++f)
        for (const auto& [layerId, cel] : a.frames[f].traces) {
            const std::string json = dumpJson(writeJson(cel));
            Bytes payload = u32(std::uint32_t(f));
            payload.insert(payload.end(), layerId.bytes().begin(), layerId.bytes().end());
            payload.insert(payload.end(), json.begin(), json.end());
            aff::writeChunk(aff::ChunkKind::trac, payload, out);
        }
    return out;
}

Bytes directChunks(const Artwork& a)
{
    const aff::TraceChunkWriter writer(a);
    Bytes out(writer.size(), 0xEE);
    writer.write(out.data());
    return out;
}

} // namespace

// The direct writer's bytes are the tree's, cel by cel, for every field kind
// (the fixture's cels: effects, a tilemap, shared and linked cels, a
// fractional position) and every picture layout: none, all tiles empty, odd
// sizes with partial edge tiles, sparse tiles, flat text longer than one
// piece, both index planes.
TEST(ArtworkCelWriter, BytesAreTheKeyedFormTreesForEveryKindOfCel)
{
    Artwork a = fixtureArtwork();
    const std::size_t fixtureFrames = a.frames.size();
    const struct {
        const char* name;
        PixelBuffer image;
    } pictures[] = {
        {"no pixels", PixelBuffer()},
        {"one transparent pixel", PixelBuffer(1, 1)},
        {"one row", noise(5, 1, 1)},
        {"odd sides, all tiles full", noise(67, 65, 2)},
        {"odd sides, sparse", sparse(301, 203)},
        {"flat over two pieces", noise(301, 203, 3)},
        {"filled with an invisible colour", PixelBuffer::filled(70, 3, 0x00123456)},
        {"narrow plane", noise(129, 64, 4)},
        {"wide plane over two pieces, sparse", sparse(400, 300)},
        {"narrow plane, sparse", sparse(130, 190)},
        {"one row, sparse tiles", sparse(8192, 1)},
        {"two rows, sparse tiles", sparse(2048, 2)},
        {"a partial tile row of 3, sparse",
            [] {
                PixelBuffer b = sparse(400, 131);
                b.writePixel(390, 130, PixelColor {1, 2, 3, 4});
                return b;
            }()},
        {"one column, sparse tiles", sparse(1, 8192)},
        {"one column past a tile, sparse", sparse(65, 300)},
        {"three columns, all tiles full", noise(3, 100, 5)},
        {"a tile of zeros held", PixelBuffer::fromTiles(70, 3, {PixelTile::zeroed(3, 64), PixelTile::zeroed(3, 6)})},
        {"tiles of zeros held beside a painted one",
            [] {
                std::vector<PixelTile> tiles(20, PixelTile::zeroed());
                PixelBuffer b = PixelBuffer::fromTiles(300, 300, std::move(tiles));
                b.writePixel(299, 299, PixelColor {1, 2, 3, 4});
                return b;
            }()},
    };
    for (std::size_t i = 0; i < std::size(pictures); ++i) {
        Frame frame;
        Trace cel;
        cel.image = pictures[i].image;
        if (i == 7) cel.image.setPixelIndices(std::vector<std::uint8_t>(129 * 64, 7));
        if (i == 8) {
            std::vector<std::uint16_t> plane(400 * 300);
            for (std::size_t k = 0; k < plane.size(); ++k) plane[k] = std::uint16_t(k * 40503u);
            cel.image.setPixelIndicesWide(std::move(plane));
        }
        if (i == 9) cel.image.setPixelIndices(std::vector<std::uint8_t>(130 * 190 - 1, 3));
        cel.opacity = 0.1 * double(i);
        frame.traces.insert_or_assign(Uuid::random(), std::move(cel));
        a.frames.push_back(std::move(frame));
    }
    const Bytes expected = treeChunks(a);
    const Bytes written = directChunks(a);
    ASSERT_EQ(written.size(), expected.size());
    // Compared chunk by chunk first, so a failure names the picture.
    std::size_t at = 0;
    for (std::size_t f = 0; f < a.frames.size(); ++f)
        for (const auto& entry : a.frames[f].traces) {
            (void)entry;
            const std::size_t size = 8 + bigEndian::readU32(expected, at + 4);
            SCOPED_TRACE(f < fixtureFrames ? "fixture cel" : pictures[f - fixtureFrames].name);
            ASSERT_TRUE(std::equal(expected.begin() + std::ptrdiff_t(at), expected.begin() + std::ptrdiff_t(at + size),
                written.begin() + std::ptrdiff_t(at)));
            at += size;
        }
    EXPECT_EQ(written, expected);
}

// A stream large enough to be written on several threads, cels of very
// different sizes among them, comes out the same as from the tree, and the
// whole file reads back to the same pictures.
TEST(ArtworkCelWriter, ManyThreadsWriteTheSameBytes)
{
    Artwork a = Artwork::make(1024, 1024);
    const Uuid layer = a.layers[0].id;
    a.frames.clear();
    for (int f = 0; f < 9; ++f) {
        Frame frame;
        Trace cel;
        cel.image = f % 3 == 0 ? noise(1024, 700 + f, std::uint32_t(f))
            : f % 3 == 1       ? sparse(1024, 1024)
                               : noise(3, 2, 9);
        frame.traces.insert_or_assign(layer, std::move(cel));
        a.frames.push_back(std::move(frame));
    }
    const Bytes written = directChunks(a);
    ASSERT_GT(written.size(), std::size_t(8) << 20);
    EXPECT_EQ(written, treeChunks(a));

    const Artwork back = aff::decode(aff::encode(a));
    for (std::size_t f = 0; f < a.frames.size(); ++f)
        EXPECT_TRUE(
            std::ranges::equal(back.frames[f].trace(layer)->image.pixels(), a.frames[f].trace(layer)->image.pixels()));
}

// However a picture's tiles came to be held (a stroke erased, a piece lifted
// away), tiles of zeros are what no tile is: the same bytes written, the
// same memory measured against the file's bound.
TEST(ArtworkCelWriter, TilesOfZerosAreWrittenAndMeasuredAsNone)
{
    const Uuid layer = Uuid::random(), celId = Uuid::random();
    const auto artworkOf = [&](PixelBuffer image) {
        Artwork a = Artwork::make(image.width(), image.height());
        Frame frame;
        Trace cel;
        cel.id = celId;
        cel.image = std::move(image);
        frame.traces.insert_or_assign(layer, std::move(cel));
        a.frames = {std::move(frame)};
        return a;
    };
    const auto dotted = [](PixelBuffer b) {
        b.writePixel(130, 5, PixelColor {9, 8, 7, 255});
        return b;
    };
    const struct {
        const char* name;
        PixelBuffer held;
        PixelBuffer none;
    } rows[] = {
        {"one tile", PixelBuffer::fromTiles(24, 21, {PixelTile::zeroed(21, 24)}), PixelBuffer(24, 21)},
        {"every tile", PixelBuffer::fromTiles(200, 70, std::vector<PixelTile>(8, PixelTile::zeroed())),
            PixelBuffer(200, 70)},
        {"beside a painted tile",
            dotted(PixelBuffer::fromTiles(200, 70, std::vector<PixelTile>(8, PixelTile::zeroed()))),
            dotted(PixelBuffer(200, 70))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_GT(row.held.nonEmptyTileCount(), row.none.nonEmptyTileCount());
        EXPECT_EQ(row.held.paintedTileCount(), row.none.paintedTileCount());
        EXPECT_EQ(aff::pictureMemoryWhenRead(row.held), aff::pictureMemoryWhenRead(row.none));
        EXPECT_EQ(directChunks(artworkOf(row.held)), directChunks(artworkOf(row.none)));
        EXPECT_EQ(treeChunks(artworkOf(row.held)), treeChunks(artworkOf(row.none)));
    }
}
