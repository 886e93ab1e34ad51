/*
 * Checks how a stroke's changed pixels become undo and redo data, and how that data is written
 * back into a document. The prepare step takes the records and the already painted image and
 * yields either one bounding box or a set of tiles; the apply functions read the artwork through a
 * getter, change it and hand it whole to an update callback. Painting has to come before
 * preparing, because the redo side is read from the image and not from the records. The remaining
 * tests cover targets that are gone or moved, linked and indexed cels, and the byte size and type
 * of each payload. Each test builds its own images or document, so no state passes between them.
 */
#include "HistoryTestSupport.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::testing;
using HM = HistoryManager;

namespace {

constexpr PixelColor red {255, 0, 0, 255};
constexpr PixelColor blue {0, 0, 255, 255};

// Yields distinct pixels only while `count` is at most box * box. The corners matter because they
// fix the bounding box: 10 pixels over a 64 box step by 455, from 0 at (0, 0) to 4095 at (63, 63),
// so the area is exactly 4096.
std::vector<ChangedPixel> spread(int count, int box, int originX = 0, int originY = 0)
{
    // `count` distinct pixels spread over a box x box area, first and last at its corners.
    std::vector<ChangedPixel> out;
    const int area = box * box;
    for (int i = 0; i < count; ++i) {
        // A count of 1 is handled apart, as it would divide by zero. The product is formed in 64
        // bits so that a large count and area do not overflow int.
        const int p = count == 1 ? 0 : static_cast<int>(std::int64_t(i) * (area - 1) / (count - 1));
        out.push_back({originX + p % box, originY + p / box, {1, 2, 3, 4}, red});
    }
    return out;
}

// False both for a box payload and for no payload at all, so a false result alone does not prove
// that a box was made.
bool isTiled(const std::optional<HM::PreparedStrokePayload>& p)
{
    return p && std::holds_alternative<HM::PreparedStrokePayload::Tiled>(p->kind);
}

} // namespace

TEST(HistoryDeltas, OnePixelStrokeIsAOneByOneBox)
{
    PixelBuffer image(8, 8);
    image.writePixel(3, 4, red);
    // A record is x, y, the colour before and the colour after; the arguments after the list are
    // the layer, the image and the frame. In the deltas the layer comes right before the frame,
    // hence the 1, 2 at their end.
    const auto p = HM::prepareStrokePayload({{3, 4, blue, red}}, 1, image, 2);
    ASSERT_TRUE(p);
    const auto& box = std::get<HM::PreparedStrokePayload::BBox>(p->kind);
    EXPECT_EQ(box.undo, (BoundingBoxDelta {3, 4, 1, 1, {0, 0, 255, 255}, 1, 2}));
    EXPECT_EQ(box.redo, (BoundingBoxDelta {3, 4, 1, 1, {255, 0, 0, 255}, 1, 2}));
    EXPECT_EQ(p->layerIndex, 1);
    EXPECT_EQ(p->frameIndex, 2);
    // A stroke without records gives no payload, rather than an empty box.
    EXPECT_FALSE(HM::prepareStrokePayload({}, 0, image, 0));
}

TEST(HistoryDeltas, BoxOrTilesByDensityAndArea)
{
    PixelBuffer image(256, 256);
    struct Case {
        const char* name;
        int count;
        int box;
        bool tiled;
    };
    // Tiles need both a box of more than 4096 pixels and a density under 0.1. 400 of 10000 is 0.04
    // and is tiled, while 1000 of 10000 sits on the limit and stays a box. Ten pixels are sparse
    // in either of the last two boxes, so there the area decides: 64 x 64 is 4096, 65 x 65 is
    // 4225.
    for (auto c : {Case {"density 0.04 over 10000", 400, 100, true}, Case {"density exactly 0.1", 1000, 100, false},
             Case {"area exactly 4096", 10, 64, false}, Case {"sparse over 65 x 65", 10, 65, true}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isTiled(HM::prepareStrokePayload(spread(c.count, c.box), 0, image, 0)), c.tiled);
    }

    // Tiles sit on the image's own 64 x 64 grid and clip at its border.
    PixelBuffer small(100, 100);
    // Two pixels over 100 x 100 are sparse enough for tiles. They touch two of the four grid
    // cells, and only those two get a delta; the second starts at 64 and has 100 - 64 = 36 pixels
    // left each way.
    const auto p = HM::prepareStrokePayload({{0, 0, {}, red}, {99, 99, {}, red}}, 0, small, 0);
    const auto& tiles = std::get<HM::PreparedStrokePayload::Tiled>(p->kind);
    ASSERT_EQ(tiles.undo.size(), 2u);
    EXPECT_EQ((std::array {
                  tiles.redo[1].boundsX, tiles.redo[1].boundsY, tiles.redo[1].boundsWidth, tiles.redo[1].boundsHeight}),
        (std::array<std::int64_t, 4> {64, 64, 36, 36}));
}

TEST(HistoryDeltas, StrokeOffTheLeftEdgeWritesBackOnlyInside)
{
    auto doc = Document::make(4, 2);
    auto records = doc.paint(0, 0, {{0, 0}, {1, 0}}, red);
    // Stretches the box to x from -2 to 1, four pixels wide and one high.
    records.insert(records.begin(), {-2, 0, blue, red}); // outside: never written
    const auto before = doc.cel(0, 0).image;
    const auto p = HM::prepareStrokePayload(records, 0, doc.cel(0, 0).image, 0);
    const auto& box = std::get<HM::PreparedStrokePayload::BBox>(p->kind);
    EXPECT_EQ(box.redo.boundsX, -2);
    EXPECT_EQ(box.redo.boundsWidth, 4);
    // The first eight bytes are x = -2 and -1. They are zero although the record names red at -2,
    // since the redo side holds what the image has and the image has nothing there. The undo side
    // below does keep the record's blue.
    EXPECT_EQ(std::vector<std::uint8_t>(box.redo.pixels.begin(), box.redo.pixels.begin() + 8),
        std::vector<std::uint8_t>(8, 0));
    EXPECT_EQ(std::vector<std::uint8_t>(box.undo.pixels.begin(), box.undo.pixels.begin() + 4),
        (std::vector<std::uint8_t> {0, 0, 255, 255}));

    const auto painted = doc.bytes(0, 0);
    HM::applyBoundingBoxDelta(doc.get(), box.undo, doc.update());
    // All 32 bytes are clear again: the blue kept for x = -2 was skipped, not moved onto a pixel
    // inside.
    EXPECT_EQ(doc.bytes(0, 0), std::vector<std::uint8_t>(4 * 2 * 4, 0));
    HM::applyBoundingBoxDelta(doc.get(), box.redo, doc.update());
    EXPECT_EQ(doc.bytes(0, 0), painted);
}

// The two records for (1, 1) say clear to red, then red to blue. The undo must take the first
// one's earlier colour; taking the last would bring back red, a state from the middle of the
// stroke.
TEST(HistoryDeltas, APixelNamedTwiceGetsItsColourFromBeforeTheStroke)
{
    auto doc = Document::make(4, 4);
    auto records = doc.paint(0, 0, {{1, 1}}, red);
    auto again = doc.paint(0, 0, {{1, 1}}, blue);
    records.insert(records.end(), again.begin(), again.end());
    for (bool sparse : {false, true}) {
        auto all = records;
        if (sparse) { // push the box past 4096 pixels so tiles are used
            all.push_back({200, 200, {}, red});
        }
        const auto p = HM::prepareStrokePayload(all, 0, doc.cel(0, 0).image, 0);
        const auto& undo = sparse ? std::get<HM::PreparedStrokePayload::Tiled>(p->kind).undo.at(0)
                                  : std::get<HM::PreparedStrokePayload::BBox>(p->kind).undo;
        // Byte offset of (1, 1) within the delta, row by row from its own origin. The box is that
        // single pixel, so the offset is 0; the tile starts at (0, 0) and is clipped to the 4 x 4
        // image, so it is (1 * 4 + 1) * 4 = 20.
        const auto at = static_cast<std::size_t>(((1 - undo.boundsY) * undo.boundsWidth + (1 - undo.boundsX)) * 4);
        EXPECT_EQ(undo.pixels[at + 3], 0) << "sparse " << sparse; // transparent, not red
    }
}

TEST(HistoryDeltas, WriteBackCountsGenerationsAndSkipsBadDeltas)
{
    PixelBuffer image(4, 4);
    const auto g = image.generation();
    EXPECT_TRUE(HM::writeDelta(image, {1, 1, 1, 1, {9, 9, 9, 9}, 0, 0}));
    // Four equal bytes make the packed value the same in any channel order.
    EXPECT_EQ(image.pixel(1, 1), 0x09090909u);
    EXPECT_EQ(image.pixelFromTiles(1, 1), 0x09090909u); // tiles follow
    EXPECT_EQ(image.generation(), g + 1);
    // Entirely outside: nothing written, generation still raised.
    EXPECT_TRUE(HM::writeDelta(image, {10, 10, 1, 1, {1, 1, 1, 1}, 0, 0}));
    EXPECT_EQ(image.generation(), g + 2);
    // Wrong byte count: nothing, generation untouched.
    EXPECT_FALSE(HM::writeDelta(image, {0, 0, 2, 2, {1, 2, 3}, 0, 0}));
    // -1 times -1 is one pixel, which matches the four bytes given, so comparing the byte count
    // alone would let this through. The negative size has to be refused for itself.
    EXPECT_FALSE(HM::writeDelta(image, {0, 0, -1, -1, {1, 2, 3, 4}, 0, 0}));
    EXPECT_EQ(image.generation(), g + 2);
}

TEST(HistoryDeltas, MissingLayerFrameOrCelWritesNothing)
{
    auto doc = Document::make(4, 4, 2, 2);
    int updates = 0;
    // Counts the stores, so the test can tell an artwork stored unchanged from one never stored.
    auto update = [&](Artwork a) {
        ++updates;
        doc.artwork = std::move(a);
    };
    // Each call below names a layer or frame past the two that exist, and must return before it
    // reaches the update.
    const BoundingBoxDelta d {0, 0, 1, 1, {7, 7, 7, 7}, 5, 0};
    HM::applyBoundingBoxDelta(doc.get(), d, update);
    HM::applyStrokeTiles(doc.get(), 0, 9, {d}, update);
    HM::applyTilemapDelta(doc.get(), {0, 3, {}, Tileset {}}, update);
    HM::applyFullBuffer(doc.get(), 2, {}, update);
    HM::applyOffset(doc.get(), 7, update, 1, 1);
    EXPECT_EQ(updates, 0);

    // A missing cel is not created; the artwork is still stored.
    doc.artwork.frames[1].traces.erase(doc.artwork.layers[1].id);
    HM::applyBoundingBoxDelta(doc.get(), BoundingBoxDelta {0, 0, 1, 1, {7, 7, 7, 7}, 1, 1}, update);
    EXPECT_EQ(updates, 1);
    EXPECT_FALSE(doc.artwork.frames[1].trace(doc.artwork.layers[1].id));
}

TEST(HistoryDeltas, FullBufferAndOffsetActOnTheActiveFrame)
{
    auto doc = Document::make(2, 1, 1, 2);
    doc.artwork.activeFrameIndex = 1;
    // Two pixels of four bytes. This overload takes only a layer, so the frame written is
    // whichever one is active.
    const std::vector<std::uint8_t> content {1, 2, 3, 4, 5, 6, 7, 8};
    const auto g = doc.cel(0, 1).image.generation();
    HM::applyFullBuffer(doc.get(), 0, content, doc.update());
    EXPECT_EQ(doc.bytes(0, 1), content);
    EXPECT_EQ(doc.cel(0, 1).image.generation(), g + 1);
    EXPECT_EQ(doc.bytes(0, 0), std::vector<std::uint8_t>(8, 0));

    HM::applyOffset(doc.get(), 0, doc.update(), 3.5, -2);
    EXPECT_EQ(doc.cel(0, 1).position, (Point {3.5, -2}));
    EXPECT_EQ(doc.cel(0, 0).position, (Point {0, 0}));

    // Missing in the active frame: the offset creates the cel.
    doc.artwork.frames[1].traces.clear();
    // Unlike a bounding box delta, which leaves a missing cel missing.
    HM::applyOffset(doc.get(), 0, doc.update(), 1, 1);
    EXPECT_EQ(doc.cel(0, 1).position, (Point {1, 1}));
}

TEST(HistoryDeltas, StepsForAMovedOrDeletedLayerChangeNothing)
{
    auto doc = Document::make(4, 4, 2, 1);
    // Remembers which layer stood at position 1 when the step was made, as the delta itself holds
    // only the number.
    HM::PositionCheck check = HM::PositionCheck::capture(doc.artwork, 1, 0);
    const BoundingBoxDelta d {0, 0, 1, 1, {7, 7, 7, 7}, 1, 0};
    std::swap(doc.artwork.layers[0], doc.artwork.layers[1]); // position 1 now holds another layer
    const auto before = doc.artwork;
    HM::applyBoundingBoxDelta(doc.get(), d, doc.update(), &check);
    // Neither the layer now at position 1 nor the one that moved to 0 is painted: the step is
    // dropped, not redirected. Once the layers are swapped back, the same check lets the same
    // delta through.
    EXPECT_EQ(doc.bytes(0, 0), std::vector<std::uint8_t>(64, 0));
    EXPECT_EQ(doc.bytes(1, 0), std::vector<std::uint8_t>(64, 0));
    std::swap(doc.artwork.layers[0], doc.artwork.layers[1]);
    HM::applyBoundingBoxDelta(doc.get(), d, doc.update(), &check);
    EXPECT_EQ(doc.cel(1, 0).image.pixel(0, 0), 0x07070707u);
}

TEST(HistoryDeltas, TilemapWriteBackRestoresGridAndTileset)
{
    auto doc = Document::make(4, 4);
    auto tileset = Tileset::make("T", 2, 2);
    doc.artwork.tilesets.push_back(tileset);
    // A copy of the stored tileset with one more tile, so that undo and redo concern the same
    // tileset and differ in count, 1 against 2.
    auto after = tileset;
    after.addTile(PixelBuffer::filled(2, 2, 0xFF0000FF));
    const TilemapMutationDelta undo {0, 0, {0, 0, 0, 0}, tileset};
    // Four cells, as 2 x 2 tiles cover the 4 x 4 cel two by two.
    const TilemapMutationDelta redo {0, 0, {1, 0, 0, 1}, after};

    HM::applyTilemapDelta(doc.get(), redo, doc.update());
    EXPECT_EQ(doc.cel(0, 0).tilemapGrid, redo.grid);
    EXPECT_EQ(doc.cel(0, 0).tilemapGridGeneration, 1u);
    EXPECT_EQ(doc.artwork.tilesets[0].tileCount(), 2);
    HM::applyTilemapDelta(doc.get(), undo, doc.update());
    EXPECT_EQ(doc.artwork.tilesets[0].tileCount(), 1);

    // The tileset was deleted since: the grid alone comes back.
    doc.artwork.tilesets.clear();
    HM::applyTilemapDelta(doc.get(), redo, doc.update());
    EXPECT_EQ(doc.cel(0, 0).tilemapGrid, redo.grid);
    EXPECT_TRUE(doc.artwork.tilesets.empty());
}

TEST(HistoryDeltas, PayloadSizesAndTypes)
{
    using P = HistoryPayload;
    const BoundingBoxDelta ten {0, 0, 10, 10, std::vector<std::uint8_t>(400), 0, 0};
    Selection withoutMap;
    Tileset empty;
    struct Case {
        const char* name;
        P payload;
        std::uint8_t type;
        std::int64_t bytes;
    };
    // The type is the byte a saved record starts with, so changing one breaks reading of existing
    // files. The sizes count both sides, as in 400 + 400 for the boxes and 2 + 1 for the full
    // buffer. Selections, offsets and tilemaps are charged a fixed amount even when they hold
    // nothing.
    const Case cases[] = {
        {"noOp", P::NoOp {}, 0x00, 0},
        {"baseSnapshot", P::BaseSnapshot {std::vector<std::uint8_t>(17)}, 0xFF, 17},
        {"selection, both absent", P::SelectionChange {}, 0x05, 64},
        {"selection without maps", P::SelectionChange {withoutMap, withoutMap}, 0x05, 64},
        {"offset", P::Offset {3, {1, 2}, {3, 4}}, 0x06, 48},
        {"empty tiled", P::TiledDeltas {}, 0x02, 0},
        {"empty tilemap", P::Tilemap {{0, 0, {}, empty}, {0, 0, {}, empty}}, 0x07, 512},
        {"two 10 x 10 boxes", P::BoundingBox {ten, ten}, 0x01, 800},
        {"full buffer", P::FullBuffer {0, {1, 2}, {3}}, 0x03, 3},
        {"structural", P::Structural {{'{', '}'}}, 0x04, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.payload.entryType(), c.type);
        EXPECT_EQ(c.payload.estimatedByteSize(), c.bytes);
    }
}

TEST(HistoryDeltas, ActiveFrameWritesReachLinkedCels)
{
    auto doc = Document::make(2, 1, 1, 3);
    doc.artwork.layers[0].isLinked = true;
    const Uuid content = Uuid::random();
    doc.cel(0, 0).traceContentID = content;
    // Sharing the content id is what ties frames 0 and 1 together; frame 2 is left out to show
    // that the write stops at the link.
    doc.cel(0, 1).traceContentID = content; // linked with frame 0
    const Uuid ownId = doc.cel(0, 1).id;
    const std::vector<std::uint8_t> content8 {9, 9, 9, 9, 8, 8, 8, 8};
    HM::applyFullBuffer(doc.get(), 0, content8, doc.update());
    EXPECT_EQ(doc.bytes(0, 1), content8);
    EXPECT_EQ(doc.cel(0, 1).id, ownId); // a linked copy keeps its own id
    EXPECT_EQ(doc.bytes(0, 2), std::vector<std::uint8_t>(8, 0)); // not linked
    // Linking shares the picture, not the placement: an offset moves the active cel only.
    HM::applyOffset(doc.get(), 0, doc.update(), 5, 6);
    EXPECT_EQ(doc.cel(0, 0).position, (Point {5, 6}));
    EXPECT_EQ(doc.cel(0, 1).position, (Point {0, 0}));
    EXPECT_EQ(doc.bytes(0, 1), content8);
}

// A cel of an indexed document keeps its palette-index plane whichever way
// a step writes its picture back whole: kept as it was at the same size,
// else an empty one that is brought into step with the pixels, so the cel
// still follows the palette's swatches after an undo.
TEST(HistoryDeltas, APictureWrittenBackWholeKeepsTheCelIndexed)
{
    struct Case {
        const char* name;
        int celWidth; // of the cel before, on a 2 x 1 layer
        int width, height; // of the picture written back
        bool byGeometry;
    };
    // The second case starts from a cel one pixel wide: with no geometry given, the two-pixel
    // picture is taken at the layer's 2 x 1 size.
    for (const Case c : {Case {"the same size, no geometry", 2, 2, 1, false},
             Case {"the layer's size, no geometry", 1, 2, 1, false}, Case {"the same size, geometry", 2, 2, 1, true},
             Case {"another size, geometry", 2, 3, 2, true}}) {
        SCOPED_TRACE(c.name);
        auto doc = Document::make(2, 1);
        doc.cel(0, 0).image = PixelBuffer(c.celWidth, 1);
        std::vector<std::uint8_t> plane {1, 2};
        // One index per pixel, so the narrow cel's plane is cut to {1}.
        plane.resize(std::size_t(c.celWidth));
        doc.cel(0, 0).image.setPixelIndices(plane);
        const std::vector<std::uint8_t> pixels(std::size_t(c.width * c.height * 4), 7);
        if (c.byGeometry) {
            const auto target = HM::CelTarget::capture(doc.artwork, 0, 0);
            const CelGeometry geometry {0, 0, c.width, c.height, c.width, c.height};
            HM::applyFullBuffer(doc.get(), target, pixels, doc.update(), &geometry);
        } else {
            HM::applyFullBuffer(doc.get(), 0, pixels, doc.update());
        }
        const PixelBuffer& image = doc.cel(0, 0).image;
        ASSERT_EQ(image.width(), c.width);
        EXPECT_EQ(doc.bytes(0, 0), pixels);
        ASSERT_TRUE(image.hasPixelIndices());
        const bool sameSize = c.width == c.celWidth && c.height == 1;
        // An empty plane still counts as present, which is how a resized cel stays indexed. The
        // old indices cannot be kept there, as they no longer match the pixels in number.
        EXPECT_EQ(*image.pixelIndices(), sameSize ? plane : std::vector<std::uint8_t> {});
        EXPECT_FALSE(image.hasPixelIndicesWide());
    }
}
