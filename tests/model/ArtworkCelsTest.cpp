// Active cel access, single-pixel writes, linked cels and the tool
// pixel-write protocol.
#include "model/Artwork.h"
#include "model/DocumentLimits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ferno;

namespace {

constexpr PixelColor red {255, 0, 0, 255};
constexpr PixelColor blue {0, 0, 255, 255};

// A w x h artwork with `frameCount` empty frames and one plain layer.
Artwork artworkWith(int frameCount, int w = 100, int h = 80)
{
    Artwork a = Artwork::make(w, h);
    for (int i = 1; i < frameCount; ++i) a.insertFrame(int(a.frames.size()), 100);
    return a;
}

const Trace* celOf(const Artwork& a, int frame, int layer = 0)
{
    return a.frames[std::size_t(frame)].trace(a.layers[std::size_t(layer)].id);
}

// Gives the layer a cel with one pixel in each listed frame.
void paintIn(Artwork& a, std::vector<int> frames, PixelColor c, int layer = 0)
{
    const int saved = a.activeFrameIndex;
    for (const int f : frames) {
        a.activeFrameIndex = f;
        a.setPixel(layer, 1, 1, c);
    }
    a.activeFrameIndex = saved;
}

} // namespace

TEST(ArtworkActiveCel, SetPixelMakesALayerSizedCelWithOnePixel)
{
    Artwork a = artworkWith(1);
    a.layers[0].isReference = true;
    a.layers[0].width = 30; // a reference layer keeps its own size
    a.layers[0].height = 20;
    a.setPixel(0, 3, 4, red);
    const Trace* cel = celOf(a, 0);
    ASSERT_NE(cel, nullptr);
    EXPECT_EQ(cel->image.width(), 30);
    EXPECT_EQ(cel->image.height(), 20);
    EXPECT_EQ(cel->image.pixelColor(3, 4), red);
    EXPECT_EQ(cel->image.generation(), 1u);
    EXPECT_EQ(cel->image.dirtyRect(), (PixelRect {3, 4, 3, 4}));
    EXPECT_EQ(cel->position, (Point {0, 0}));
    EXPECT_EQ(cel->opacity, 1.0);
    EXPECT_FALSE(cel->traceContentID.has_value());
}

TEST(ArtworkActiveCel, SetPixelOutsideStillStoresTheCelAndPropagates)
{
    Artwork a = artworkWith(2);
    a.layers[0].isLinked = true;
    paintIn(a, {1}, blue);
    a.insertFrame(2, 100); // a shared copy of frame 1
    a.setPixel(0, -1, 0, red);
    const Trace* cel = celOf(a, 0);
    ASSERT_NE(cel, nullptr);
    // The new cel started from the linked picture, so propagating it kept frame 1's drawing.
    EXPECT_EQ(cel->image.generation(), 1u);
    EXPECT_EQ(cel->image.pixelColor(1, 1), blue);
    EXPECT_EQ(celOf(a, 1)->image.pixelColor(1, 1), blue);
    EXPECT_EQ(celOf(a, 2)->image.pixelColor(1, 1), blue);

    // A cel without partners is no linked picture: the new cel starts empty.
    Artwork lone = artworkWith(2);
    lone.layers[0].isLinked = true;
    paintIn(lone, {1}, blue);
    lone.setPixel(0, 5, 5, red);
    EXPECT_FALSE(celOf(lone, 0)->isShared);
    EXPECT_EQ(celOf(lone, 0)->image.pixelColor(1, 1), PixelColor {});
    EXPECT_EQ(celOf(lone, 1)->image.pixelColor(5, 5), PixelColor {});
}

// Painting where a linked layer has no cel in the active frame adds to the
// picture its other cels share, whichever way the cel is made: the new cel is
// one more shared copy of it. An auto-linked layer's new cel starts empty and
// shares nothing, since the frames before the link keep their own pictures.
TEST(ArtworkActiveCel, MissingCelOfALinkedLayerStartsFromTheLinkedPicture)
{
    using Paint = void (*)(Artwork&);
    const std::vector<std::pair<const char*, Paint>> ways = {
        {"setPixel", [](Artwork& a) { a.setPixel(0, 5, 5, red); }},
        {"setPixels",
            [](Artwork& a) {
                const std::vector<PixelWrite> batch {{5, 5, red}};
                a.setPixels(0, batch);
            }},
        {"stroke protocol",
            [](Artwork& a) {
                const bool linked = a.prepareActiveCel(0);
                a.writePixel(0, 5, 5, red);
                a.commitActiveCelChange(0, linked);
            }},
        {"activeCel and setActiveCel",
            [](Artwork& a) {
                Trace cel = a.activeCel(a.layers[0].id);
                cel.image.writePixel(5, 5, red);
                a.setActiveCel(cel, a.layers[0].id);
            }},
    };
    for (const bool autoLink : {false, true}) {
        for (const auto& [name, paint] : ways) {
            SCOPED_TRACE(std::string(name) + (autoLink ? ", auto-link" : ", linked"));
            Artwork a = artworkWith(2);
            paintIn(a, {1}, blue);
            (autoLink ? a.layers[0].isAutoLink : a.layers[0].isLinked) = true;
            a.insertFrame(2, 100); // a shared copy of frame 1
            ASSERT_EQ(celOf(a, 0), nullptr);
            paint(a);
            if (autoLink) {
                EXPECT_EQ(celOf(a, 0)->image.pixelColor(1, 1), PixelColor {});
                EXPECT_EQ(celOf(a, 0)->image.pixelColor(5, 5), red);
                for (int f = 1; f < 3; ++f) EXPECT_EQ(celOf(a, f)->image.pixelColor(5, 5), PixelColor {}) << f;
                continue;
            }
            EXPECT_TRUE(celOf(a, 0)->isShared);
            EXPECT_EQ(celOf(a, 0)->sharedSourceID, celOf(a, 1)->id);
            for (int f = 0; f < 3; ++f) {
                EXPECT_EQ(celOf(a, f)->image.pixelColor(1, 1), blue) << "frame " << f;
                EXPECT_EQ(celOf(a, f)->image.pixelColor(5, 5), red) << "frame " << f;
            }
        }
    }
    // A layer that is not linked still starts from an empty cel.
    Artwork plain = artworkWith(2);
    paintIn(plain, {1}, blue);
    plain.setPixel(0, 5, 5, red);
    EXPECT_EQ(celOf(plain, 0)->image.pixelColor(1, 1), PixelColor {});
    EXPECT_EQ(celOf(plain, 1)->image.pixelColor(5, 5), PixelColor {});
}

TEST(ArtworkActiveCel, WritesWidenTheDirtyRectangleAndRaiseGenerationPerCall)
{
    Artwork a = artworkWith(1);
    a.setPixel(0, 5, 9, red);
    a.setPixel(0, 2, 12, red);
    const Trace* cel = celOf(a, 0);
    EXPECT_EQ(cel->image.dirtyRect(), (PixelRect {2, 9, 5, 12}));
    EXPECT_EQ(cel->image.generation(), 2u);
    EXPECT_TRUE(cel->image.mutationDirtyRect().isEmpty()); // not tracking
}

TEST(ArtworkActiveCel, WritesLandInTheirTiles)
{
    Artwork a = artworkWith(1); // 100 wide: two tiles a row
    a.setPixel(0, 64, 0, red);
    a.setPixel(0, 0, 64, PixelColor {}); // transparent black still allocates its tile
    const PixelBuffer& image = celOf(a, 0)->image;
    EXPECT_TRUE(image.tile(1).hasPixels());
    EXPECT_EQ(image.tile(1).pixels()[0], 255);
    EXPECT_TRUE(image.tile(2).hasPixels());
    EXPECT_FALSE(image.tile(0).hasPixels());
    EXPECT_FALSE(image.tile(3).hasPixels());
    EXPECT_EQ(image.dirtyTileFlags(), (std::vector<bool> {false, true, true, false}));
}

TEST(ArtworkActiveCel, OutOfRangeIndicesChangeNothing)
{
    Artwork a = artworkWith(1);
    a.setPixel(1, 0, 0, red); // layer index == count
    a.setPixel(-1, 0, 0, red);
    EXPECT_TRUE(a.frames[0].traces.empty());

    const Uuid layerId = a.layers[0].id;
    a.activeFrameIndex = 5;
    const Trace made = a.activeCel(layerId);
    EXPECT_EQ(made.image.width(), 100); // layer-sized, stored nowhere
    a.setActiveCel(made, layerId);
    EXPECT_TRUE(a.frames[0].traces.empty());
    EXPECT_FALSE(a.activeCelIfExists(layerId).has_value());
}

TEST(ArtworkActiveCel, ActiveCelOfAnUnknownLayerIsCanvasSizedAndNotStored)
{
    Artwork a = artworkWith(1, 40, 30);
    a.layers[0].width = 10;
    const Trace cel = a.activeCel(Uuid::random());
    EXPECT_EQ(cel.image.width(), 40);
    EXPECT_EQ(cel.image.height(), 30);
    EXPECT_TRUE(a.frames[0].traces.empty());

    const Trace stored = a.activeCel(a.layers[0].id);
    EXPECT_EQ(stored.image.width(), 10);
    ASSERT_NE(celOf(a, 0), nullptr);
    EXPECT_EQ(celOf(a, 0)->id, stored.id);
}

TEST(ArtworkActiveCel, EditedCopyIsStoredBackThroughSetActiveCel)
{
    Artwork a = artworkWith(1);
    const Uuid layerId = a.layers[0].id;
    Trace cel = a.activeCel(layerId);
    cel.image.writePixel(7, 7, red);
    EXPECT_EQ(a.pixel(layerId, 7, 7), PixelColor {}); // the document keeps its own copy
    a.setActiveCel(cel, layerId);
    EXPECT_EQ(a.pixel(layerId, 7, 7), red);
}

TEST(ArtworkLinkedCels, ContentIdentityPropagatesWhateverTheLayerFlags)
{
    Artwork a = artworkWith(3);
    paintIn(a, {0, 1, 2}, blue);
    a.linkCels(a.layers[0].id, {0, 2});
    Trace* target = a.frames[2].trace(a.layers[0].id);
    target->position = Point {5, 6};
    target->opacity = 0.5;

    a.activeFrameIndex = 0;
    a.prepareActiveCel(0);
    a.writePixel(0, 3, 3, red);
    a.commitActiveCelChange(0, false); // a content identity ignores the flag
    const Trace* source = celOf(a, 0);
    EXPECT_EQ(celOf(a, 2)->image.pixelColor(3, 3), red);
    EXPECT_TRUE(celOf(a, 2)->image.sharesPixelsWith(source->image));
    EXPECT_EQ(celOf(a, 2)->image.generation(), source->image.generation());
    EXPECT_EQ(celOf(a, 2)->position, (Point {5, 6}));
    EXPECT_EQ(celOf(a, 2)->opacity, 0.5);
    EXPECT_EQ(celOf(a, 1)->image.pixelColor(3, 3), PixelColor {}); // not in the group
}

// A cel without content identity in a linked or auto-linked layer reaches
// the cels that share its picture: its source and the shared copies of it
// (copies of copies included), never a cel of its own (the frame before an
// auto-link start, one made separate) nor one that joined a link group.
TEST(ArtworkLinkedCels, CelWithoutIdentityReachesTheSharedCopiesOfItsSourceOnly)
{
    Artwork a = artworkWith(2);
    paintIn(a, {0, 1}, blue);
    a.layers[0].isAutoLink = true;
    a.insertFrame(2, 100); // a shared copy of frame 1
    a.insertFrame(3, 100); // a copy of that copy
    a.insertFrame(4, 100);
    a.insertFrame(5, 100);
    a.linkCels(a.layers[0].id, {4}); // a group of its own
    Trace* separate = a.frames[5].trace(a.layers[0].id);
    separate->isShared = false; // made separate, as Unlink This Trace does
    separate->sharedSourceID.reset();

    a.activeFrameIndex = 1;
    a.setPixel(0, 4, 4, red);
    EXPECT_EQ(celOf(a, 2)->image.pixelColor(4, 4), red);
    EXPECT_EQ(celOf(a, 3)->image.pixelColor(4, 4), red);
    for (const int f : {0, 4, 5}) EXPECT_EQ(celOf(a, f)->image.pixelColor(4, 4), PixelColor {}) << f;
    EXPECT_TRUE(celOf(a, 4)->traceContentID.has_value()); // identities untouched

    a.activeFrameIndex = 3; // from a copy back to its source
    a.setPixel(0, 5, 5, red);
    EXPECT_EQ(celOf(a, 1)->image.pixelColor(5, 5), red);
    EXPECT_EQ(celOf(a, 2)->image.pixelColor(5, 5), red);
    EXPECT_EQ(celOf(a, 0)->image.pixelColor(5, 5), PixelColor {});
}

TEST(ArtworkLinkedCels, LinkedFlagFalseKeepsACelWithoutIdentityToItself)
{
    Artwork a = artworkWith(1);
    a.layers[0].isLinked = true;
    paintIn(a, {0}, blue);
    a.insertFrame(1, 100); // a shared copy of frame 0
    EXPECT_TRUE(a.prepareActiveCel(0));
    a.writePixel(0, 4, 4, red);
    a.commitActiveCelChange(0, false);
    EXPECT_EQ(celOf(a, 1)->image.pixelColor(4, 4), PixelColor {});
    a.commitActiveCelChange(0, true);
    EXPECT_EQ(celOf(a, 1)->image.pixelColor(4, 4), red);
    // Shared copies of a layer whose link flags are off are left alone.
    a.layers[0].isLinked = false;
    a.setPixel(0, 6, 6, red);
    EXPECT_EQ(celOf(a, 1)->image.pixelColor(6, 6), PixelColor {});
}

TEST(ArtworkLinkedCels, LinkCelsDropsOutOfRangeIndicesAndUsesTheLowestAsSource)
{
    Artwork a = artworkWith(6);
    paintIn(a, {2}, red);
    paintIn(a, {5}, blue);
    Trace* source = a.frames[2].trace(a.layers[0].id);
    source->position = Point {-4, 3};
    source->opacity = 0.25;
    a.linkCels(a.layers[0].id, {5, 2, 9});
    const Trace* c2 = celOf(a, 2);
    const Trace* c5 = celOf(a, 5);
    ASSERT_TRUE(c2->traceContentID);
    EXPECT_EQ(c2->traceContentID, c5->traceContentID);
    EXPECT_EQ(c5->image.pixelColor(1, 1), red);
    EXPECT_EQ(c2->position, (Point {-4, 3})); // existing cels keep their placement

    // A frame without a cel gets a new one at the origin, fully opaque.
    a.linkCels(a.layers[0].id, {2, 3});
    const Trace* c3 = celOf(a, 3);
    ASSERT_NE(c3, nullptr);
    EXPECT_EQ(c3->position, (Point {0, 0}));
    EXPECT_EQ(c3->opacity, 1.0);
    EXPECT_EQ(c3->traceContentID, celOf(a, 2)->traceContentID);
    EXPECT_NE(celOf(a, 5)->traceContentID, c3->traceContentID); // left the old group behind
}

TEST(ArtworkLinkedCels, LinkCelsWithoutASourceCelChangesNothing)
{
    Artwork a = artworkWith(4);
    paintIn(a, {2, 3}, red);
    a.linkCels(a.layers[0].id, {1, 2, 3});
    EXPECT_EQ(celOf(a, 1), nullptr);
    EXPECT_FALSE(celOf(a, 2)->traceContentID);
    EXPECT_FALSE(celOf(a, 3)->traceContentID);
}

TEST(ArtworkLinkedCels, UnlinkingOneOfThreeKeepsTheOtherTwoLinked)
{
    Artwork a = artworkWith(3);
    paintIn(a, {0}, red);
    a.linkCels(a.layers[0].id, {0, 1, 2});
    a.unlinkCel(a.layers[0].id, 1);
    EXPECT_FALSE(celOf(a, 1)->traceContentID);
    EXPECT_EQ(celOf(a, 0)->traceContentID, celOf(a, 2)->traceContentID);
    a.setPixel(0, 6, 6, blue);
    EXPECT_EQ(celOf(a, 2)->image.pixelColor(6, 6), blue);
    EXPECT_EQ(celOf(a, 1)->image.pixelColor(6, 6), PixelColor {});
}

// A stroke over three events: every event is one prepare, its writes and one
// commit; the dirty rectangle covers the whole stroke, generation counts the
// commits and the linked cel follows each commit.
TEST(ArtworkPixelProtocol, StrokeOfThreeEvents)
{
    Artwork a = artworkWith(2);
    a.layers[0].isLinked = true;
    paintIn(a, {1}, blue);
    a.insertFrame(2, 100); // a shared copy of frame 1
    const Uuid layerId = a.layers[0].id;
    ASSERT_EQ(celOf(a, 0), nullptr);

    const std::vector<std::vector<IntPoint>> events {{{5, 7}}, {{4, 8}, {3, 8}, {2, 9}}, {{6, 12}}};
    // The made cel starts from frame 1's linked picture, generation included.
    std::uint64_t expectedGeneration = celOf(a, 1)->image.generation();
    for (const auto& points : events) {
        const bool linked = a.prepareActiveCel(0);
        EXPECT_TRUE(linked);
        const Point at = a.activeCelPosition(0);
        for (const IntPoint p : points) {
            const int x = p.x - int(at.x), y = p.y - int(at.y);
            EXPECT_EQ(a.pixel(layerId, x, y), PixelColor {}); // the old colour for an undo delta
            a.writePixel(0, x, y, red);
            EXPECT_EQ(a.pixel(layerId, x, y), red);
        }
        EXPECT_EQ(celOf(a, 0)->image.generation(), expectedGeneration); // writes leave it alone
        a.commitActiveCelChange(0, linked);
        ++expectedGeneration;
        EXPECT_EQ(celOf(a, 0)->image.generation(), expectedGeneration);
        EXPECT_EQ(celOf(a, 1)->image.generation(), expectedGeneration);
        EXPECT_EQ(celOf(a, 2)->image.generation(), expectedGeneration);
    }
    const PixelBuffer& image = celOf(a, 0)->image;
    EXPECT_EQ(image.dirtyRect(), (PixelRect {2, 7, 6, 12}));
    EXPECT_EQ(celOf(a, 1)->image.pixelColor(6, 12), red);

    a.clearActiveCelDirtyState(0);
    EXPECT_TRUE(celOf(a, 0)->image.dirtyRect().isEmpty());
    EXPECT_EQ(celOf(a, 0)->image.dirtyTileCoordinates().size(), 0u);
    EXPECT_EQ(celOf(a, 0)->image.generation(), expectedGeneration);
    EXPECT_EQ(celOf(a, 0)->image.pixelColor(1, 1), blue); // frame 1's drawing is kept
}

TEST(ArtworkPixelProtocol, WritePixelNeverMakesACelAndIgnoresPixelsOutside)
{
    Artwork a = artworkWith(1, 65, 65);
    a.writePixel(0, 1, 1, red);
    EXPECT_EQ(celOf(a, 0), nullptr);

    EXPECT_FALSE(a.prepareActiveCel(0));
    for (const IntPoint p : {IntPoint {-1, 0}, IntPoint {65, 0}, IntPoint {0, -1}, IntPoint {0, 65}})
        a.writePixel(0, p.x, p.y, red);
    const PixelBuffer& untouched = celOf(a, 0)->image;
    EXPECT_TRUE(untouched.dirtyRect().isEmpty());
    EXPECT_EQ(untouched.nonEmptyTileCount(), 0u);

    a.writePixel(0, 64, 64, red); // 2 x 2 tiles: tile 3, byte 0
    const PixelBuffer& image = celOf(a, 0)->image;
    EXPECT_EQ(image.nonEmptyTileCount(), 1u);
    EXPECT_EQ(image.tile(3).pixels()[0], 255);
    EXPECT_EQ(image.tile(3).pixels()[4], 0);
}

TEST(ArtworkPixelProtocol, CommitsCountEvenWithoutWrites)
{
    Artwork a = artworkWith(1);
    a.layers[0].isAutoLink = true;
    EXPECT_TRUE(a.prepareActiveCel(0));
    a.writePixel(0, 0, 0, red);
    a.commitActiveCelChange(0, true);
    a.commitActiveCelChange(0, true);
    EXPECT_EQ(celOf(a, 0)->image.generation(), 2u);
}

TEST(ArtworkPixelProtocol, SetPixelsBatch)
{
    Artwork a = artworkWith(1);
    a.setPixels(0, {});
    EXPECT_EQ(celOf(a, 0), nullptr); // an empty batch makes no cel

    const std::vector<PixelWrite> outside {{-1, 0, red}, {500, 0, red}};
    a.setPixels(0, outside);
    ASSERT_NE(celOf(a, 0), nullptr);
    EXPECT_EQ(celOf(a, 0)->image.generation(), 1u);

    const std::vector<PixelWrite> batch {{1, 1, red}, {2, 2, red}, {1, 1, blue}};
    a.setPixels(0, batch);
    EXPECT_EQ(celOf(a, 0)->image.pixelColor(1, 1), blue); // the later entry wins
    EXPECT_EQ(celOf(a, 0)->image.generation(), 2u);
}

TEST(ArtworkPixelProtocol, MutateActiveCelImageSyncsTilesOverTheTrackedArea)
{
    Artwork a = artworkWith(1);
    EXPECT_FALSE(a.mutateActiveCelImage(0, [](PixelBuffer&) { FAIL() << "no cel to edit"; }));
    a.prepareActiveCel(0);
    const bool ran = a.mutateActiveCelImage(0, [](PixelBuffer& image) {
        EXPECT_TRUE(image.isTrackingMutationDirty());
        auto bytes = image.mutablePixels();
        const std::size_t at = (std::size_t(10) * 100 + 70) * 4;
        bytes[at] = 9;
        bytes[at + 3] = 255;
        image.includeInMutationDirtyRect(PixelRect {70, 10, 70, 10});
    });
    EXPECT_TRUE(ran);
    const PixelBuffer& image = celOf(a, 0)->image;
    EXPECT_FALSE(image.isTrackingMutationDirty());
    EXPECT_FALSE(image.mutationTilesAlreadySynced());
    EXPECT_TRUE(image.mutationDirtyRect().isEmpty());
    EXPECT_EQ(image.pixelFromTiles(70, 10), image.pixel(70, 10));
    EXPECT_EQ(image.generation(), 0u); // left to the caller's commit
}

TEST(ArtworkPixelProtocol, ReadsWithoutACel)
{
    Artwork a = artworkWith(1);
    EXPECT_EQ(a.pixel(a.layers[0].id, 0, 0), PixelColor {});
    EXPECT_FALSE(a.activeCelImage(0).has_value());
    EXPECT_EQ(a.activeCelPosition(0), (Point {0, 0}));
    EXPECT_EQ(a.activeCelPosition(3), (Point {0, 0}));
    EXPECT_FALSE(a.prepareActiveCel(7));
}

TEST(ArtworkPixelProtocol, ClearActiveFrameDirtyStateClearsEveryCel)
{
    Artwork a = artworkWith(1);
    a.addLayer();
    a.setPixel(0, 1, 1, red);
    a.setPixel(1, 2, 2, red);
    a.clearActiveFrameDirtyState();
    EXPECT_TRUE(celOf(a, 0, 0)->image.dirtyRect().isEmpty());
    EXPECT_TRUE(celOf(a, 0, 1)->image.dirtyRect().isEmpty());
    EXPECT_EQ(celOf(a, 0, 1)->image.generation(), 1u);
}

TEST(ArtworkPixelProtocol, ReplaceActiveCelPixels)
{
    Artwork a = artworkWith(1, 80, 80);
    Trace small;
    small.image = PixelBuffer(64, 64);
    small.position = Point {3, 5};
    a.setActiveCel(small, a.layers[0].id);

    // Bytes of the image's size: replaced in place, all dirty, generation + 1.
    std::vector<std::uint8_t> inPlace(64 * 64 * 4, 0);
    inPlace[0] = 200;
    inPlace[3] = 255;
    a.replaceActiveCelPixels(0, inPlace);
    const PixelBuffer* image = &celOf(a, 0)->image;
    EXPECT_EQ(image->width(), 64);
    EXPECT_EQ(image->generation(), 1u);
    EXPECT_EQ(image->dirtyRect(), (PixelRect {0, 0, 63, 63}));
    EXPECT_EQ(image->pixelFromTiles(0, 0), image->pixel(0, 0));
    EXPECT_EQ(image->dirtyTileCoordinates().size(), 1u);

    // Bytes of the layer's size: a new 80 x 80 image at the old position.
    std::vector<std::uint8_t> layerSized(80 * 80 * 4, 7);
    a.replaceActiveCelPixels(0, layerSized);
    image = &celOf(a, 0)->image;
    EXPECT_EQ(image->width(), 80);
    EXPECT_EQ(image->generation(), 0u);
    EXPECT_EQ(celOf(a, 0)->position, (Point {3, 5}));

    // Any other count is refused.
    const std::vector<std::uint8_t> wrong(10, 1);
    a.replaceActiveCelPixels(0, wrong);
    EXPECT_EQ(celOf(a, 0)->image.pixel(0, 0), 0x07070707u);

    // A 2 x 4 cel on a 4 x 2 layer (turned across): bytes that fit both
    // go into the cel as it is.
    Artwork turned = artworkWith(1, 4, 2);
    Trace across;
    across.image = PixelBuffer(2, 4);
    turned.setActiveCel(across, turned.layers[0].id);
    std::vector<std::uint8_t> bytes(2 * 4 * 4, 0);
    bytes[(3 * 2 + 1) * 4 + 3] = 255; // the bottom-right pixel of the 2 x 4 picture
    turned.replaceActiveCelPixels(0, bytes);
    ASSERT_EQ(celOf(turned, 0)->image.width(), 2);
    EXPECT_EQ(celOf(turned, 0)->image.height(), 4);
    EXPECT_EQ(celOf(turned, 0)->image.pixelColor(1, 3).a, 255);
}

TEST(ArtworkPixelProtocol, ReplaceActiveCelPixelsMakesTheMissingCel)
{
    Artwork a = artworkWith(1, 2, 1);
    const std::vector<std::uint8_t> bytes {1, 2, 3, 4, 5, 6, 7, 8};
    a.replaceActiveCelPixels(0, bytes);
    ASSERT_NE(celOf(a, 0), nullptr);
    EXPECT_EQ(celOf(a, 0)->image.pixel(1, 0), 0x08070605u);
    EXPECT_EQ(celOf(a, 0)->image.generation(), 1u);
}

TEST(ArtworkPixelProtocol, ExpandActiveCelToCanvas)
{
    Artwork a = artworkWith(2, 16, 16);
    a.layers[0].isLinked = true;
    paintIn(a, {1}, blue);
    Trace cel;
    cel.image = PixelBuffer(10, 10);
    cel.image.writePixel(0, 0, red);
    cel.position = Point {-3, 4};
    cel.isShared = true; // shows frame 1's picture
    cel.sharedSourceID = celOf(a, 1)->id;
    a.setActiveCel(cel, a.layers[0].id);

    a.expandActiveCelToCanvas(0);
    const Trace* grown = celOf(a, 0);
    EXPECT_EQ(grown->image.width(), 19);
    EXPECT_EQ(grown->image.height(), 16);
    EXPECT_EQ(grown->position, (Point {-3, 0}));
    EXPECT_EQ(grown->image.pixelColor(0, 4), red);
    EXPECT_EQ(a.layers[0].width, 19);
    EXPECT_EQ(a.layers[0].height, 16);
    EXPECT_EQ(celOf(a, 1)->image.width(), 19); // propagated

    // A canvas-sized cel at the origin stays as it is.
    Artwork b = artworkWith(1, 16, 16);
    b.setPixel(0, 1, 1, red);
    const PixelBuffer before = celOf(b, 0)->image;
    b.expandActiveCelToCanvas(0);
    EXPECT_TRUE(celOf(b, 0)->image.sharesPixelsWith(before));

    // At the origin but smaller than the canvas: grown to cover it.
    Artwork c = artworkWith(1, 16, 16);
    Trace corner;
    corner.image = PixelBuffer(4, 4);
    c.setActiveCel(corner, c.layers[0].id);
    EXPECT_EQ(c.expandActiveCelToCanvas(0), std::nullopt);
    EXPECT_EQ(celOf(c, 0)->image.width(), 16);
    EXPECT_EQ(celOf(c, 0)->image.height(), 16);
}

// A layer grows at most to the side an artwork file can hold, so every
// document saved opens again.
TEST(ArtworkPixelProtocol, ExpandingToTheCanvasNeverGrowsALayerPastTheFileLimit)
{
    struct Case {
        Point position;
        bool grows;
    };
    const Case cases[] = {
        {Point {16384 - 100, 0}, true}, // exactly at the limit
        {Point {16384 - 99, 0}, false},
        {Point {0, -16384}, false}, // above the canvas: 16384 + 16 tall
        {Point {-16384 + 16 + 100, -10}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position.x) + ", " + std::to_string(c.position.y));
        Artwork a = artworkWith(1, 16, 16);
        a.layers[0].name = "Sky";
        Trace cel;
        cel.image = PixelBuffer(100, 10);
        cel.position = c.position;
        a.setActiveCel(cel, a.layers[0].id);
        const auto refusal = a.expandActiveCelToCanvas(0);
        EXPECT_EQ(refusal.has_value(), !c.grows);
        EXPECT_LE(a.layers[0].width, maxDocumentSide);
        EXPECT_LE(a.layers[0].height, maxDocumentSide);
        if (c.grows) continue;
        EXPECT_NE(refusal->find("\"Sky\""), std::string::npos) << *refusal;
        EXPECT_NE(refusal->find("16384"), std::string::npos) << *refusal;
        EXPECT_EQ(a.layers[0].width, 16); // unchanged
        EXPECT_EQ(celOf(a, 0)->image.width(), 100);
        EXPECT_EQ(celOf(a, 0)->position, c.position);
    }
}

TEST(ArtworkPixelProtocol, WritesNeverReachACopyOfTheArtwork)
{
    Artwork a = artworkWith(1);
    a.setPixel(0, 1, 1, red);
    const Artwork snapshot = a;
    a.prepareActiveCel(0);
    a.writePixel(0, 1, 1, blue);
    a.commitActiveCelChange(0, false);
    EXPECT_EQ(snapshot.frames[0].trace(snapshot.layers[0].id)->image.pixelColor(1, 1), red);
    EXPECT_EQ(snapshot.frames[0].trace(snapshot.layers[0].id)->image.generation(), 1u);
    EXPECT_EQ(celOf(a, 0)->image.pixelColor(1, 1), blue);
}
