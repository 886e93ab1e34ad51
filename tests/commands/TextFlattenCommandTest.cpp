/*
 * Checks that flattening a text layer turns it into an ordinary pixel layer without changing the
 * picture, as one step that can be undone and redone. A test builds an artwork, marks layers as
 * text, loads it into a session, and only then reads ids and cels back through the session. Most
 * tests call the flatten function directly with a shared font manager; the last two post the
 * command and let the active layer decide. Expected pixels follow from the first two rows of the
 * built-in "A", so the text origin and the coordinates checked belong together.
 */
#include "LayerCommandsTestSupport.h"

#include "commands/TextFlattenCommand.h"
#include "documents/CommandNames.h"
#include "editor/CommandFrame.h"
#include "render/FlattenFrame.h"
#include "text/FontManager.h"
#include "text/PixelFont.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using namespace layertest;

// Built on the first call and kept for the rest of the run, so the tests that flatten directly
// share one manager.
const FontManager& fonts()
{
    static FontManager library(FontManager::Options {"/nonexistent-ferno-fonts", {}, [] { return std::string(); }});
    return library;
}

// "A" in the built-in font (top row ".###.", second "#...#") at the origin.
TextContent textA(IntPoint origin, PixelColor colour = {255, 0, 0, 255})
{
    TextContent text;
    text.runs = {{PixelFont::builtinRef(), colour}};
    text.content = {{"A", 0}};
    text.boxMode = BoxMode::point(origin);
    return text;
}

// Sets the flag and the content together, as a flatten needs both; the refusal test below takes
// the content away again to get a layer with the flag alone.
void makeText(Artwork& art, int layer, TextContent text)
{
    art.layers[std::size_t(layer)].isText = true;
    art.layers[std::size_t(layer)].text = std::move(text);
}

TEST(FlattenText, WritesOneCanvasSizeCelInTheActiveFrameOnly)
{
    LayerSession s;
    Artwork art = artworkWith({"Ground", "Words"}, 5, 12, 10);
    makeText(art, 1, textA({2, 1}));
    paint(art, 1, 4, {0, 0, 255, 255}); // a cel the text layer held in another frame
    art.activeFrameIndex = 2;
    s.load(art);
    // Taken before the step, as the picture the flattened frame has to match.
    const auto shown = flattenFrame(2, s.art());
    const Uuid id = s.art().layers[1].id;
    // A copy, because the flatten clears the text of the layer in the session; the undo is
    // compared with this one.
    const ArtworkLayer before = s.art().layers[1];

    ASSERT_TRUE(flattenTextLayer(*s.session, id, fonts()));
    const ArtworkLayer& layer = s.art().layers[1];
    EXPECT_FALSE(layer.isText);
    EXPECT_FALSE(layer.text);
    EXPECT_EQ(layer.name, "Words");
    EXPECT_EQ(layer.id, id);
    const Trace* cel = s.art().frames[2].trace(id);
    ASSERT_TRUE(cel);
    EXPECT_EQ(cel->image.width(), 12);
    EXPECT_EQ(cel->image.height(), 10);
    EXPECT_EQ(cel->position, (Point {0, 0}));
    // The "A" starts at (2, 1) and its top row is ".###.", so x = 2 stays clear and x = 3 is the
    // first red pixel. The offset is in the pixels, while the cel itself sits at (0, 0).
    EXPECT_EQ(cel->image.pixelColor(3, 1), (PixelColor {255, 0, 0, 255}));
    EXPECT_EQ(cel->image.pixelColor(2, 1), (PixelColor {}));
    const Uuid celId = cel->id;
    // The frame looks as it did; the other frames keep what they had.
    EXPECT_EQ(flattenFrame(2, s.art()), shown);
    for (const int f : {0, 1, 3}) EXPECT_FALSE(s.art().frames[std::size_t(f)].trace(id)) << f;
    EXPECT_EQ(pixelOf(s.art(), 1, 4), (PixelColor {0, 0, 255, 255}));
    ASSERT_EQ(s.steps(), 1u);
    EXPECT_EQ(s.history().entries().back().actionName, "Flatten Text");

    s.history().undo();
    EXPECT_TRUE(s.art().layers[1].isText);
    EXPECT_EQ(s.art().layers[1].text, before.text);
    // Frame 2 had no cel for this layer before the step, so undo has to remove the new one and not
    // just empty it.
    EXPECT_FALSE(s.art().frames[2].trace(id));
    EXPECT_EQ(pixelOf(s.art(), 1, 4), (PixelColor {0, 0, 255, 255}));

    s.history().redo();
    EXPECT_FALSE(s.art().layers[1].isText);
    const Trace* again = s.art().frames[2].trace(id);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, celId); // the cel the step made, as every redo gives back
    EXPECT_EQ(again->image.pixelColor(3, 1), (PixelColor {255, 0, 0, 255}));
}

TEST(FlattenText, UndoBringsBackTheCelTheFrameHeld)
{
    LayerSession s;
    Artwork art = artworkWith({"Words"}, 2, 8, 8);
    makeText(art, 0, textA({0, 0}));
    paint(art, 0, 1, {9, 9, 9, 255});
    art.activeFrameIndex = 1;
    s.load(art);
    // Copied by value, since the flatten replaces the cel that the pointer from trace() leads to.
    const Trace held = *s.art().frames[1].trace(s.art().layers[0].id);
    ASSERT_TRUE(flattenTextLayer(*s.session, s.art().layers[0].id, fonts()));
    // The top left pixel of the "A" is clear, so the old grey would still show here if the text
    // were drawn over the held cel.
    EXPECT_EQ(pixelOf(s.art(), 0, 1, 0, 0), (PixelColor {})); // replaced, not painted over
    s.history().undo();
    const Trace* back = s.art().frames[1].trace(s.art().layers[0].id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, held.id);
    EXPECT_EQ(back->image.pixelColor(0, 0), (PixelColor {9, 9, 9, 255}));
}

TEST(FlattenText, KeepsAlphaAndCutsWhatLiesOffTheCanvas)
{
    struct Case {
        const char* name;
        IntPoint origin;
        PixelColor colour;
        int x, y; // a canvas pixel
        PixelColor expected;
    };
    // With origin (-2, -1), canvas (2, 0) is column 4, row 1 of the "A": the last "#" of "#...#".
    // Canvas (1, 0) is column 3 of that row, which is clear. With origin (6, 0), column 1 lands on
    // x = 7, the last canvas column, and the columns after it are cut off.
    const Case cases[] = {
        {"half alpha kept", {0, 0}, {10, 20, 30, 128}, 1, 0, {10, 20, 30, 128}},
        {"alpha 0 leaves nothing", {0, 0}, {10, 20, 30, 0}, 1, 0, {}},
        {"left of and above the canvas", {-2, -1}, {255, 0, 0, 255}, 2, 0, {255, 0, 0, 255}},
        {"left of and above: its clear pixel", {-2, -1}, {255, 0, 0, 255}, 1, 0, {}},
        {"right of the canvas", {6, 0}, {255, 0, 0, 255}, 7, 0, {255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        const PixelBuffer picture = flattenedTextPicture(textA(c.origin, c.colour), 8, 6, fonts());
        EXPECT_EQ(picture.width(), 8) << c.name;
        EXPECT_EQ(picture.height(), 6) << c.name;
        EXPECT_EQ(picture.pixelColor(c.x, c.y), c.expected) << c.name;
    }
}

TEST(FlattenText, RefusesWhatIsNoTextAndStepsAsideOfMovedFrames)
{
    LayerSession s;
    Artwork art = artworkWith({"Plain", "Words"}, 3, 8, 8);
    makeText(art, 1, textA({0, 0}));
    art.layers[1].text.reset(); // marked as text but without one
    s.load(art);
    // A plain layer, a layer flagged as text without content, and an unknown id are each refused,
    // and none of them leaves a history step.
    EXPECT_FALSE(flattenTextLayer(*s.session, s.art().layers[0].id, fonts()));
    EXPECT_FALSE(flattenTextLayer(*s.session, s.art().layers[1].id, fonts()));
    EXPECT_FALSE(flattenTextLayer(*s.session, Uuid::random(), fonts()));
    EXPECT_EQ(s.steps(), 0u);

    // An active frame outside the frames: the text goes, no cel is written.
    Artwork outside = artworkWith({"Words"}, 2, 8, 8);
    makeText(outside, 0, textA({0, 0}));
    outside.activeFrameIndex = 7;
    s.load(outside);
    ASSERT_TRUE(flattenTextLayer(*s.session, s.art().layers[0].id, fonts()));
    EXPECT_FALSE(s.art().layers[0].isText);
    for (const Frame& f : s.art().frames) EXPECT_TRUE(f.traces.empty());
    s.history().undo();
    EXPECT_TRUE(s.art().layers[0].isText);

    // Undo and redo address the frame by id: when another frame has moved
    // into its place they leave the frames alone.
    Artwork moved = artworkWith({"Words"}, 3, 8, 8);
    makeText(moved, 0, textA({0, 0}));
    moved.activeFrameIndex = 1;
    s.load(moved);
    const Uuid id = s.art().layers[0].id;
    ASSERT_TRUE(flattenTextLayer(*s.session, id, fonts()));
    Artwork swapped = s.art();
    std::swap(swapped.frames[1], swapped.frames[2]);
    // Written without a history step, so the undo below still reverts the flatten. The flattened
    // frame is now at index 2, and index 1 holds a frame with another id.
    CommandFrame(*s.session).write(swapped);
    s.history().undo();
    EXPECT_TRUE(s.art().layers[0].isText);
    EXPECT_TRUE(s.art().frames[2].trace(id)); // the flattened cel, where its frame went
    EXPECT_FALSE(s.art().frames[1].trace(id));
}

TEST(FlattenText, TheCommandFlattensTheActiveLayer)
{
    LayerSession s;
    registerTextFlattenCommand(s.env.routes);
    Artwork art = artworkWith({"Plain", "Words"}, 1, 8, 8);
    makeText(art, 1, textA({0, 0}));
    s.load(art);
    s.env.focused = s.session->id();
    // The post names no layer, so activeLayerIndex picks the target: the plain layer 0 records
    // nothing, the text layer 1 gives one step.
    s.tools().activeLayerIndex.set(0);
    s.env.center().post(std::string(command::flattenTextLayer), nullptr, {});
    EXPECT_EQ(s.steps(), 0u);
    s.tools().activeLayerIndex.set(1);
    s.env.center().post(std::string(command::flattenTextLayer), nullptr, {});
    EXPECT_FALSE(s.art().layers[1].isText);
    EXPECT_EQ(s.steps(), 1u);
}

TEST(FlattenText, TheCommandEndsAnOpenTextEditFirst)
{
    LayerSession s;
    registerTextFlattenCommand(s.env.routes);
    Artwork art = artworkWith({"Words"}, 1, 16, 8);
    makeText(art, 0, textA({0, 0}));
    s.load(art);
    s.env.focused = s.session->id();
    // Gives the text tool a context that reads and writes this session's artwork. The lambdas
    // capture s by reference, which holds because they are used only while the test runs.
    s.session->toolContextSource = [&]() -> std::optional<ToolContext> {
        ToolContext context;
        context.artwork = s.art();
        context.getArtwork = [&] { return s.art(); };
        context.updateArtwork = [&](Artwork a) { CommandFrame(*s.session).write(std::move(a)); };
        context.historyManager = &s.history();
        return context;
    };
    TextTool& tool = s.tools().textTool;
    const Uuid id = s.art().layers[0].id;
    tool.beginEditing(id, *s.tools().makeToolContext());
    ASSERT_TRUE(tool.isEditing());
    // Puts the caret after the "A", so the typed letter lands to its right, where the pixel scan
    // looks for it.
    tool.caretIndex = 1;
    tool.insertCharacter("B", *s.tools().makeToolContext());
    s.tools().activeLayerIndex.set(0);
    s.env.center().post(std::string(command::flattenTextLayer), nullptr, {});
    EXPECT_FALSE(tool.isEditing());
    EXPECT_FALSE(s.art().layers[0].isText);
    // The typed letter is in the pixels: something lies right of the "A".
    const Trace* cel = s.art().frames[0].trace(id);
    ASSERT_TRUE(cel);
    // The "A" covers x = 0 to 4, so a pixel with alpha from x = 6 on can only come from the typed
    // "B". The scan accepts a hit anywhere there and assumes nothing about that letter's shape.
    bool right = false;
    for (int y = 0; y < 8; ++y)
        for (int x = 6; x < 16; ++x) right = right || cel->image.pixelColor(x, y).a != 0;
    EXPECT_TRUE(right);
}

} // namespace
} // namespace ferno
