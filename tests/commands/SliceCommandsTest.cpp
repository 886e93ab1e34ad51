// The Slices panel's edits and the slice export's crop.

#include "LayerCommandsTestSupport.h"

#include "commands/SliceCommands.h"
#include "documents/ProgressOperation.h"
#include "history/BackgroundWorker.h"
#include "platform/image/PngCodec.h"
#include "render/FlattenFrame.h"
#include "ScriptedFilePanel.h"
#include "libraries/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace ferno {
namespace {

using namespace layertest;
using namespace sliceEdit;

Rect rect(double x, double y, double w, double h)
{
    return Rect {{x, y}, {w, h}};
}

TEST(SliceCommands, NewSlicesTheirBoxesNamesAndColours)
{
    // Half the canvas on each side, rounded down, then centred and rounded down again: 5 × 3 gives
    // a 2 × 1 box at ((5 - 2) / 2, (3 - 1) / 2) = (1, 1). A 1 × 1 canvas would halve to nothing,
    // so a side is kept at 1 or more.
    EXPECT_EQ(centredBounds(64, 64), rect(16, 16, 32, 32));
    EXPECT_EQ(centredBounds(5, 3), rect(1, 1, 2, 1));
    EXPECT_EQ(centredBounds(1, 1), rect(0, 0, 1, 1));
    const Slice fourth = newSlice(3, rect(0, 0, 1, 1));
    // The first argument counts from zero and the name from one, so 3 gives "Slice 4" but colour
    // entry 3.
    EXPECT_EQ(fourth.name, "Slice 4");
    EXPECT_EQ(fourth.color, SliceTool::sliceColors[3]);
    EXPECT_EQ(newSlice(5, rect(0, 0, 1, 1)).color, SliceTool::sliceColors[0]) << "the sixth takes entry 0 again";
    EXPECT_EQ(nextColor(PixelColor {1, 2, 3, 255}), (PixelColor {255, 130, 80, 255}));
    EXPECT_EQ(nextColor(PixelColor {255, 255, 255, 255}), (PixelColor {0, 200, 255, 255}));
    // Alpha takes part in the match: the same colour at 128 is treated like the unlisted {1, 2, 3}
    // and gets the same answer.
    EXPECT_EQ(nextColor(PixelColor {0, 200, 255, 128}), (PixelColor {255, 130, 80, 255})) << "outside the cycle";
    // Sizes are cut, not rounded (10.9 reads 10), and the origin plays no part.
    EXPECT_EQ(sizeText(rect(2.7, 3.2, 10.9, 4.0)), "10\u00D74");
    // Neither 1e300 nor NaN fits an integer, and converting them is undefined in C++, so each side
    // falls back to a question mark on its own.
    EXPECT_EQ(sizeText(rect(0, 0, 1e300, std::numeric_limits<double>::quiet_NaN())), "?\u00D7?");
}

TEST(SliceCommands, AddRenameAndUndoKeepOtherEdits)
{
    LayerSession s;
    Artwork art = artworkWith({"A"}, 1, 64, 64);
    s.load(std::move(art));
    ASSERT_TRUE(addSlice(*s.session));
    ASSERT_EQ(s.art().slices.size(), 1u);
    EXPECT_EQ(s.art().slices[0].bounds, rect(16, 16, 32, 32));
    const Uuid id = s.art().slices[0].id;
    // Surrounding spaces are trimmed before the name is stored.
    EXPECT_TRUE(renameSlice(*s.session, id, "  Hero  "));
    EXPECT_EQ(s.art().slices[0].name, "Hero");
    // Trimming leaves nothing here, and the next call repeats the current name. Both are refused
    // without a history step, so the count below stays at 2: the add and the first rename.
    EXPECT_FALSE(renameSlice(*s.session, id, " \n"));
    EXPECT_FALSE(renameSlice(*s.session, id, "Hero"));
    EXPECT_EQ(s.steps(), 2u);
    // An edit that records no step of its own (a stroke stand-in).
    Artwork edited = s.art();
    edited.layers[0].name = "Kept";
    // The silent commit leaves the rename as the newest step, so the undo that follows reverts the
    // rename while this layer name has to survive it.
    s.session->document().commitArtworkSilently(edited);
    s.history().undo();
    EXPECT_EQ(s.art().slices[0].name, "Slice 1");
    EXPECT_EQ(s.art().layers[0].name, "Kept") << "undo puts back only the slices";
    ASSERT_TRUE(cycleColor(*s.session, id));
    // The added slice had entry 0, so one cycle brings it to entry 1.
    EXPECT_EQ(s.art().slices[0].color, SliceTool::sliceColors[1]);
    deleteSlice(*s.session, id);
    EXPECT_TRUE(s.art().slices.empty());
    EXPECT_EQ(s.history().entries().back().actionName, "Delete Slice");
}

TEST(SliceCommands, AutoSliceFindsSpritesInReadingOrderOnce)
{
    LayerSession s;
    Artwork art = artworkWith({"Sheet"}, 1, 64, 48);
    Trace cel;
    cel.image = PixelBuffer(64, 48);
    // Twelve 8 × 8 sprites, four to a row, three rows.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) cel.image.writePixel(c * 16 + 2 + x, r * 16 + 2 + y, PixelColor {200, 50, 50, 255});
    // Traces are keyed by layer id within a frame, so the pixels must be filed under the id of
    // this artwork's own layer.
    art.frames[0].traces[art.layers[0].id] = cel;
    s.load(std::move(art));
    ASSERT_TRUE(autoSlice(*s.session));
    EXPECT_EQ(s.history().entries().back().actionName, "Auto-Slice (12)");
    ASSERT_EQ(s.art().slices.size(), 12u);
    EXPECT_EQ(s.art().slices[0].bounds, rect(2, 2, 8, 8));
    EXPECT_EQ(s.art().slices[1].bounds, rect(18, 2, 8, 8));
    // Four sprites fill a row, so index 4 is the first sprite of the second row: x back at 2, y =
    // 16 + 2.
    EXPECT_EQ(s.art().slices[4].bounds, rect(2, 18, 8, 8));
    EXPECT_EQ(s.art().slices[11].name, "Slice 12");
    const auto steps = s.steps();
    // Boxes that already have a slice are skipped. With none left over the call returns false and
    // records no step.
    EXPECT_FALSE(autoSlice(*s.session)) << "every sprite has its slice already";
    EXPECT_EQ(s.steps(), steps);
}

// A frame of 1024² or more is searched on the worker under the document's
// progress cover; a cancelled search adds nothing.
TEST(SliceCommands, AutoSliceOfALargeFrameRunsAsACancellableJob)
{
    editortest::EditorTestEnvironment env;
    // Jobs wait until runAll is called, which lets the test look at the document between the start
    // of the search and its end.
    ManualWorker worker;
    EditorServices services = env.services();
    services.tasks = &worker;
    auto session = EditorSession::make(env.documents.makeDocument(4, 4), services);
    Artwork art = artworkWith({"Sheet"}, 1, 1024, 1024);
    Trace cel;
    cel.image = PixelBuffer(1024, 1024);
    // Three sprites on one line, at x = 100, 400 and 700.
    for (int k = 0; k < 3; ++k)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) cel.image.writePixel(100 + k * 300 + x, 500 + y, PixelColor {9, 9, 9, 255});
    art.frames[0].traces[art.layers[0].id] = cel;
    session->document().loadNewArtwork(std::move(art), std::nullopt);
    env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    // A lambda rather than a stored reference, so each check reads the artwork the session holds
    // at that moment.
    const auto& slices = [&]() -> const SliceList& { return session->document().document().artwork.slices; };

    // True means that the search has started; the slices arrive later.
    ASSERT_TRUE(autoSlice(*session));
    EXPECT_TRUE(session->document().currentOperation()) << "the progress cover shows";
    EXPECT_TRUE(slices().empty());
    // The worker goes first and the scheduler second; the result is checked after both have had
    // their turn.
    worker.runAll();
    env.documents.scheduler.advance(0);
    ASSERT_EQ(slices().size(), 3u);
    EXPECT_EQ(session->history().entries().back().actionName, "Auto-Slice (3)");
    EXPECT_FALSE(session->document().currentOperation());

    // Cancelled: nothing lands.
    const auto steps = session->history().entries().size();
    Artwork cleared = session->document().document().artwork;
    // With the three slices still in place a new search would find nothing to add, and the cancel
    // would prove nothing.
    cleared.slices.mutableItems().clear();
    session->document().commitArtworkSilently(cleared);
    ASSERT_TRUE(autoSlice(*session));
    ASSERT_TRUE(session->document().currentOperation());
    // The cancel comes before runAll, so the job meets an already cancelled token when it runs.
    session->document().currentOperation()->token().cancel();
    worker.runAll();
    env.documents.scheduler.advance(0);
    EXPECT_TRUE(slices().empty());
    EXPECT_EQ(session->history().entries().size(), steps);
}

TEST(SliceCommands, CropClipsTruncatesAndEqualsTheFrame)
{
    Artwork art = artworkWith({"A"}, 1, 16, 16);
    paint(art, 0, 0, PixelColor {10, 20, 30, 255});
    // This clear pixel is the top left corner of the second crop below, which lets the alpha check
    // find it at byte 3.
    art.frames[0].traces[art.layers[0].id].image.writePixel(1, 2, PixelColor {0, 0, 0, 0});
    const auto frame = flattenFrame(0, art);
    // The box spans -4 to 6 on both axes; clipped to the frame, 0 to 6 remains.
    const auto a = sliceCrop(art, rect(-4, -4, 10, 10));
    ASSERT_TRUE(a);
    EXPECT_EQ((std::pair {a->width, a->height}), (std::pair {6, 6}));
    // Origin and size are truncated separately. The right edge lies at 5.4, so truncating edges
    // instead would give a width of 5 - 1 = 4, not 3.
    const auto b = sliceCrop(art, rect(1.5, 2.5, 3.9, 2.2));
    ASSERT_TRUE(b);
    EXPECT_EQ((std::vector {b->x, b->y, b->width, b->height}), (std::vector {1, 2, 3, 2}));
    // A crop row is 3 pixels or 12 bytes, while a frame row is 16 pixels. Crop row 0 therefore
    // starts at frame byte (2 * 16 + 1) * 4 = 132.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3 * 4; ++i)
            EXPECT_EQ(b->rgba[std::size_t(j * 12 + i)], frame[std::size_t(((2 + j) * 16 + 1) * 4 + i)]);
    EXPECT_EQ(b->rgba[3], 0) << "transparent pixels stay transparent";
    // Four of these leave no pixels: two lie past the frame, a width of 0.5 truncates to 0, and
    // one has a NaN origin. The last reaches from -1e300 to 1e300 and so clips to the whole frame.
    for (const Rect& r : {rect(20, 20, 4, 4), rect(1e300, 1e300, 1e300, 1e300), rect(0, 0, 0.5, 8),
             rect(std::nan(""), 0, 4, 4), rect(-1e300, -1e300, 2e300, 2e300)}) {
        const auto c = sliceCrop(art, r);
        // NaN compares unequal to everything, so the NaN box takes the refusal branch as intended.
        if (r.origin.x == -1e300) {
            ASSERT_TRUE(c);
            EXPECT_EQ(c->width, 16);
        } else {
            EXPECT_FALSE(c) << r.origin.x;
        }
    }
    EXPECT_EQ(exportFileName("Slice 3"), "Slice 3.png");
    // Slashes and the dots between them are dropped, so a slice name can't add folders to the
    // path. If nothing but spaces remains, "Slice" stands in.
    EXPECT_EQ(exportFileName("a/../b"), "ab.png");
    EXPECT_EQ(exportFileName(" / .. "), "Slice.png");
}


TEST(SliceCommands, ExportWritesTheCropAsPng)
{
    LayerSession s;
    Artwork art = artworkWith({"A"}, 1, 16, 16);
    paint(art, 0, 0, PixelColor {10, 20, 30, 255});
    Slice slice = newSlice(2, rect(4, 4, 5, 3));
    art.slices.mutableItems().push_back(slice);
    Slice outside = newSlice(3, rect(1e300, 0, 4, 4));
    art.slices.mutableItems().push_back(outside);
    s.load(std::move(art));
    librarytest::TempFolder temp;
    test::ScriptedFilePanel panel;
    panel.answer = temp.path / "out.png";
    // The return value is an optional error message, so false means the export succeeded.
    EXPECT_FALSE(exportSliceAsPng(*s.session, panel, slice.id));
    EXPECT_EQ(panel.asked.proposedName, "Slice 3.png");
    std::ifstream in(*panel.answer, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them C++ reads this line
    // as a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const RgbaImage image = decodePng(bytes);
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 3);
    EXPECT_EQ(image.pixels[0], 10);
    // A box beyond the frame has no crop to write, and the caller gets a message to show instead.
    const auto message = exportSliceAsPng(*s.session, panel, outside.id);
    ASSERT_TRUE(message);
    EXPECT_NE(message->find("outside"), std::string::npos);
}

} // namespace
} // namespace ferno
