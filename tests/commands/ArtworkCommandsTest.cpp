/*
 * Tests run the commands that change a whole artwork (turns, mirrors, canvas size and scale,
 * colour modes, quantizing, palette generation) against a real editor session and compare the
 * artwork, history, notices and warnings with expected values. A fixture owns the environment, a
 * hand-driven worker and the session. A command either lands before it returns or leaves a job on
 * the worker, so nothing of a job's result is visible until the test runs that worker and then the
 * scheduler. That gap is used to cancel a job or to change the document under it. Most expected
 * numbers follow from the small artworks the helpers build, so changing a helper's size, colours
 * or positions shifts the figures in the tests that use it.
 */
#include "../editor/EditorTestSupport.h"

#include "canvas/ArtworkColorScan.h"
#include "canvas/LayerThumbnails.h"
#include "commands/ArtworkCommands.h"
#include "commands/ArtworkTransforms.h"
#include "commands/CanvasCommands.h"
#include "commands/ColorModeCommands.h"
#include "commands/DocumentJob.h"
#include "commands/QuantizeCommands.h"
#include "documents/CommandNames.h"
#include "documents/ProgressOperation.h"
#include "editor/CommandFrame.h"
#include "formats/ArtworkFileCodec.h"
#include "history/BackgroundWorker.h"
#include "history/HistoryManager.h"
#include "libraries/PaletteManager.h"
#include "model/ColorModeConverter.h"
#include "render/Compositor.h"
#include "shell/PaletteLibrary.h"
#include "text/FontManager.h"
#include "text/PixelFont.h"
#include "text/TextCaretGeometry.h"
#include "text/TextRasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace ferno {
namespace {

using editortest::EditorTestEnvironment;

// The session is declared last because its services point at the worker and the environment:
// members are destroyed in reverse order, so the fixture lets go of the session while both still
// exist.
struct Fixture {
    EditorTestEnvironment env;
    ManualWorker worker;
    std::shared_ptr<EditorSession> session;

    // Builds the document at the artwork's size, then writes the artwork itself into it. Width and
    // height are read before the artwork is moved away, so that order has to stay. A test passes
    // false for the worker to have long commands run to their end inside the call.
    explicit Fixture(Artwork artwork = Artwork::make(4, 4), bool withWorker = true)
    {
        registerArtworkCommands(env.routes);
        EditorServices services = env.services();
        if (withWorker) services.tasks = &worker;
        session = EditorSession::make(env.documents.makeDocument(artwork.width, artwork.height), services);
        // Notices sent by post() carry no sender and no document id of their own, so the focused
        // session has to be set before a test posts a command.
        env.focused = session->id();
        CommandFrame(*session).write(std::move(artwork));
        // Cleared last, so that the entry counts and step names in the tests cover only what the
        // test itself did.
        session->history().clear();
    }
    // Returns the live artwork, not a copy. A test that needs the state from before a command must
    // copy what it wants first, since a reference taken here follows or outlives later writes.
    const Artwork& art() const { return session->document().document().artwork; }
    HistoryManager& history() { return session->history(); }
    // Reads the newest entry in the list, not the current position: a step that has been undone
    // stays listed until it is replaced, so this still names it after an undo. An empty history
    // gives an empty string.
    std::string lastStep() { return history().entries().empty() ? "" : history().entries().back().actionName; }
    // Runs the worker's jobs, then what they handed back to the main thread.
    void finishJobs()
    {
        // The order matters: a job's result is handed over as scheduled work, and advancing the
        // scheduler before the worker has run would find nothing to land.
        worker.runAll();
        env.documents.scheduler.advance(0);
    }
    void post(std::string_view name, std::map<std::string, std::any> info = {})
    {
        // Advancing by zero runs work that is already due, so that a receiver which defers its
        // command has finished by the time the test looks at the result.
        env.center().post(Notification {std::string(name), nullptr, std::move(info)});
        env.documents.scheduler.advance(0);
    }
};

// Fills the first layer row by row, repeating a run of the given number of colours. Blue alone
// tells the first 256 apart; beyond that green does. Index 256 gives red 1792, which wraps to 0,
// and blue 0, just as index 0 does, but green is 256 / 37 * 50 = 300, wrapping to 44. The colours
// stay distinct for the largest count used here, 1000.
Artwork paintedArtwork(int w, int h, int colors)
{
    Artwork art = Artwork::make(w, h);
    std::vector<PixelWrite> writes;
    for (int i = 0; i < w * h; ++i)
        art.setPixel(0, i % w, i / w,
            PixelColor {
                std::uint8_t(i % colors * 7), std::uint8_t(i % colors / 37 * 50), std::uint8_t(i % colors), 255});
    return art;
}

// ---- Rotate, flip and their receivers ------------------------------------------

TEST(ArtworkCommands, RotateAndFlipReceiversNameTheirStepsAndUndoRestoresTheActiveLayer)
{
    // The sides differ so that a quarter turn shows in the width: 3 becomes 2, and the next
    // quarter turn makes it 3 again.
    Artwork art = Artwork::make(3, 2);
    art.addLayer();
    art.setPixel(0, 0, 0, PixelColor {5, 5, 5, 255});
    Fixture f(art);
    EXPECT_TRUE(f.env.routes.isReceived(command::rotateArtwork));
    // Set before the first turn so that this step has index 1 to remember. The test later sets 0,
    // so the 1 found at the end can only have come from the undo.
    f.session->toolManager().activeLayerIndex.set(1);

    struct Case {
        std::map<std::string, std::any> info;
        const char* step;
        int width;
    };
    // The cases run one after another on the same artwork, so each width depends on all the turns
    // before it: 3 goes to 2, 3, 3, 2, 3, 2. An angle of 45, an angle given as a string and a
    // missing angle are all taken as a clockwise quarter turn.
    const Case rotations[] = {
        {{{"angle", 90}}, "Rotate CW 90°", 2},
        {{{"angle", -90}}, "Rotate CCW 90°", 3},
        {{{"angle", 180}}, "Rotate 180°", 3},
        {{{"angle", 45}}, "Rotate CW 90°", 2},
        {{{"angle", std::string("90")}}, "Rotate CW 90°", 3},
        {{}, "Rotate CW 90°", 2},
    };
    for (const Case& c : rotations) {
        f.post(command::rotateArtwork, c.info);
        EXPECT_EQ(f.lastStep(), c.step);
        EXPECT_EQ(f.art().width, c.width) << c.step;
    }
    // The canvas redraws on the change notice, which names this document.
    editortest::Posts notices(f.env.center(), documentMutatedNotification);
    f.post(command::flipArtwork, {{"axis", std::string("vertical")}});
    EXPECT_EQ(f.lastStep(), "Flip Vertical");
    ASSERT_EQ(notices.seen.size(), 1u);
    EXPECT_EQ(notices.seen[0].info<Uuid>(std::string(infoKey::documentStateID)), f.session->id());
    // An axis that is not a string falls back to the horizontal flip instead of being ignored.
    f.post(command::flipArtwork, {{"axis", 3}});
    EXPECT_EQ(f.lastStep(), "Flip Horizontal");

    // Undo all the way: the first rotate's undo sets the active layer back.
    f.session->toolManager().activeLayerIndex.set(0);
    while (f.history().canUndo()) f.history().undo();
    EXPECT_EQ(f.art().width, 3);
    EXPECT_EQ(f.art().frames[0].trace(f.art().layers[0].id)->image.pixelColor(0, 0).r, 5);
    EXPECT_EQ(f.session->toolManager().activeLayerIndex(), 1);
}

// Makes a text layer named after its own text. The string is split byte by byte into one content
// entry each, so it only suits single-byte characters. All entries share the one black run in the
// built-in font.
ArtworkLayer pointText(const std::string& chars, IntPoint origin, int side)
{
    ArtworkLayer layer = ArtworkLayer::make(chars, side, side);
    layer.isText = true;
    TextContent text;
    text.runs = {{PixelFont::builtinRef(), {0, 0, 0, 255}}};
    for (const char c : chars) text.content.push_back({std::string(1, c), 0});
    text.boxMode = BoxMode::point(origin);
    layer.text = text;
    return layer;
}

// 32 x 32: "body" with a pixel at (5, 6), the texts "HI" at (2, 11) and
// "GO" at (20, 22), a 4 x 3 reference picture at (3, 4) whose top-left
// pixel alone is red, a slice, and a vertical symmetry axis placed through
// column 10.
Artwork letteredArtwork()
{
    Artwork art = Artwork::make(32, 32);
    art.layers[0].name = "body";
    art.setPixel(0, 5, 6, PixelColor {200, 0, 0, 255});
    art.layers.push_back(pointText("HI", {2, 11}, 32));
    art.layers.push_back(pointText("GO", {20, 22}, 32));
    ArtworkLayer reference = ArtworkLayer::make("Ref", 4, 3);
    reference.isReference = true;
    std::vector<std::uint8_t> bytes;
    // Twelve RGBA pixels, the first red and the rest green. Red is 0 in all the others, so one
    // look at the red channel tells where the corner pixel went after a mirror.
    for (int i = 0; i < 12; ++i)
        for (const std::uint8_t b :
            i == 0 ? std::array<std::uint8_t, 4> {255, 0, 0, 255} : std::array<std::uint8_t, 4> {0, 255, 0, 255})
            bytes.push_back(b);
    Trace cel;
    cel.image = PixelBuffer(4, 3, std::span<const std::uint8_t>(bytes));
    cel.position = Point {3, 4};
    art.frames[0].traces.insert_or_assign(reference.id, cel);
    art.layers.push_back(reference);
    Slice slice;
    slice.name = "head";
    slice.bounds = Rect {Point {1, 2}, Size {6, 5}};
    art.slices.mutableItems().push_back(slice);
    art.symmetry.enabled = true;
    art.symmetry.mode = SymmetryMode {SymmetryMode::vertical};
    art.symmetry.axisX = 10;
    // Here -1 marks an axis that has not been placed. Canvas Size has to leave it at -1 while it
    // moves the placed axisX, which is why both are checked.
    art.symmetry.axisY = -1;
    return art;
}

// Canvas Size, the mirrors and the turns take the texts, the reference
// picture, the slices and a placed symmetry axis along with the pixels; a
// mirrored text still reads forwards, a turned one is drawn turned. One
// undo gives everything back exactly.
TEST(ArtworkCommands, TextsReferencesSlicesAndTheAxisFollowCanvasSizeMirrorsAndTurns)
{
    Fixture f(letteredArtwork());
    // Encoding the artwork turns everything the file format stores into one byte string, so a
    // single comparison after an undo covers texts, cels, slices and symmetry together.
    const auto encoded = [&f] { return ArtworkFileCodec::standard().encode(f.art()); };
    const std::vector<std::uint8_t> original = encoded();
    // Both helpers return copies of the live state, so a value taken before a command stays as it
    // was when the command replaces the artwork.
    const auto text = [&f](int i) { return *f.art().layers[std::size_t(i)].text; };
    const auto referenceCel = [&f] { return *f.art().frames[0].trace(f.art().layers[3].id); };
    const FontManager& fonts = FontManager::shared();
    const Rect hi = TextCaretGeometry::textBoxRect(text(1), fonts);
    ASSERT_GT(hi.size.width, 4);

    // Growing 32 to 48 around the centre adds 8 on each side, and each expected position below is
    // the old one plus 8: the pixel (5, 6) lands on (13, 14), the text at (2, 11) on (10, 19), the
    // axis at 10 on 18.
    ASSERT_TRUE(resizeCanvas(*f.session, 48, 48, AnchorPoint::center));
    EXPECT_EQ(f.art().frames[0].trace(f.art().layers[0].id)->image.pixelColor(13, 14).r, 200);
    EXPECT_EQ(text(1).boxMode.origin, (IntPoint {10, 19}));
    EXPECT_EQ(text(2).boxMode.origin, (IntPoint {28, 30}));
    EXPECT_EQ(referenceCel().position, (Point {11, 12}));
    EXPECT_EQ(referenceCel().image.width(), 4);
    EXPECT_EQ(f.art().slices.items()[0].bounds.origin, (Point {9, 10}));
    EXPECT_EQ(f.art().symmetry.axisX, 18);
    EXPECT_EQ(f.art().symmetry.axisY, -1);
    f.history().undo();
    EXPECT_EQ(encoded(), original);

    // A mirrored text reads forwards with its ink on the mirror of its ink:
    // the spacing after its last glyph and the gap under it do not count.
    const auto ink = [&](int i) {
        // Finds the box around the drawn pixels as left, top, right, bottom. Right and bottom lie
        // one past the last pixel, so a mirrored box is 32 minus the opposite edge with no further
        // correction. A text without any drawn pixel would give 32, 32, 0, 0.
        const PixelBuffer p = flattenedTextPicture(text(i), 32, 32, fonts);
        int x0 = 32, y0 = 32, x1 = 0, y1 = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (p.pixelColor(x, y).a) {
                    x0 = std::min(x0, x), y0 = std::min(y0, y);
                    x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
                }
        return std::array {x0, y0, x1, y1};
    };
    const auto hiInk = ink(1), goInk = ink(2);
    // The ink must end short of the text box, otherwise mirroring the box and mirroring the ink
    // would give the same answer and the checks below could not tell them apart.
    ASSERT_LT(hiInk[2], hi.maxX());
    f.post(command::flipArtwork, {{"axis", std::string("horizontal")}});
    EXPECT_EQ(ink(1), (std::array {32 - hiInk[2], hiInk[1], 32 - hiInk[0], hiInk[3]}));
    EXPECT_EQ(ink(2), (std::array {32 - goInk[2], goInk[1], 32 - goInk[0], goInk[3]}));
    EXPECT_EQ(text(1).content, letteredArtwork().layers[1].text->content);
    EXPECT_EQ(text(1).rotation, Rotation90::r0);
    // The picture is 4 wide at x = 3, so its mirrored left edge is 32 - 3 - 4 = 25. The axis names
    // a column, not an edge, and therefore mirrors as 31 - 10 = 21.
    EXPECT_EQ(referenceCel().position, (Point {25, 4}));
    EXPECT_EQ(referenceCel().image.pixelColor(3, 0).r, 255);
    EXPECT_EQ(f.art().symmetry.axisX, 21);
    f.history().undo();
    EXPECT_EQ(encoded(), original);

    f.post(command::flipArtwork, {{"axis", std::string("vertical")}});
    EXPECT_EQ(ink(1), (std::array {hiInk[0], 32 - hiInk[3], hiInk[2], 32 - hiInk[1]}));
    // Mirrored top to bottom, the 3-high picture at y = 4 moves to 32 - 4 - 3 = 25, and the
    // vertical axis keeps its column because only rows change places.
    EXPECT_EQ(referenceCel().position, (Point {3, 25}));
    EXPECT_EQ(f.art().symmetry.axisX, 10);
    f.history().undo();
    EXPECT_EQ(encoded(), original);

    // A turned artwork shows each text as the turned picture of the text.
    struct Turn {
        int angle;
        ArtworkTurn turn;
        Rotation90 rotation;
        Point reference;
    };
    // The last value is the new top-left corner of the 4 x 3 picture from (3, 4). Clockwise, x
    // becomes 32 - 4 - 3 = 25 and y becomes the old x, 3. Counterclockwise, x is the old y, 4, and
    // y is 32 - 3 - 4 = 25. A half turn applies both subtractions.
    const Turn turns[] = {
        {90, ArtworkTurn::clockwise, Rotation90::r90, Point {25, 3}},
        {-90, ArtworkTurn::counterClockwise, Rotation90::r270, Point {4, 25}},
        {180, ArtworkTurn::half, Rotation90::r180, Point {25, 25}},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.angle);
        // Drawn before the turn, since the expected picture is this one turned as plain pixels.
        // Comparing whole pictures also catches a text that has the right rotation but the wrong
        // origin.
        const PixelBuffer before = flattenedTextPicture(text(2), 32, 32, fonts);
        f.post(command::rotateArtwork, {{"angle", t.angle}});
        EXPECT_EQ(text(2).rotation, t.rotation);
        const PixelBuffer after = flattenedTextPicture(text(2), 32, 32, fonts);
        const PixelBuffer expected = turnedKeepingIndices(before, t.turn);
        EXPECT_TRUE(std::ranges::equal(after.pixels(), expected.pixels()));
        EXPECT_EQ(referenceCel().position, t.reference);
        // A quarter turn makes the vertical axis a horizontal one, so its place has to be read
        // from axisY. Clockwise, column 10 becomes row 10; counterclockwise it becomes row 31 - 10
        // = 21; a half turn keeps it vertical at column 21.
        const bool quarter = t.turn != ArtworkTurn::half;
        EXPECT_EQ(f.art().symmetry.mode.rawValue, quarter ? SymmetryMode::horizontal : SymmetryMode::vertical);
        EXPECT_EQ(
            quarter ? f.art().symmetry.axisY : f.art().symmetry.axisX, t.turn == ArtworkTurn::clockwise ? 10 : 21);
        f.history().undo();
        EXPECT_EQ(encoded(), original);
    }
}

// The second undo is the point here: it runs after a redo, so it fails if the redo spoils the
// state that the step keeps for going back. The flip drops the selection, which makes the
// selection a second witness beside the pixel. In a 4 x 4 picture the pixel (0, 1) moves under
// either mirror.
TEST(ArtworkCommands, UndoRedoUndoOfAFlipEndsWithTheDocumentAsItWasAndTheSelectionBack)
{
    Artwork art = Artwork::make(4, 4);
    art.setPixel(0, 0, 1, PixelColor {1, 0, 0, 255});
    art.selection = Selection {};
    Fixture f(art);
    ASSERT_TRUE(flipArtwork(*f.session, true));
    EXPECT_FALSE(f.art().selection);
    f.history().undo();
    f.history().redo();
    f.history().undo();
    EXPECT_TRUE(f.art().selection);
    EXPECT_EQ(f.art().frames[0].trace(f.art().layers[0].id)->image.pixelColor(0, 1).r, 1);
}

TEST(ArtworkCommands, ASnapshotStepCopiesNoPixelsAndIsNotSwallowedByTheNextStep)
{
    Fixture f(paintedArtwork(64, 64, 10));
    // A copy of the buffer shares its storage with the document's cel, so this one serves as a
    // marker for the old storage without duplicating pixels.
    const PixelBuffer before = f.art().frames[0].trace(f.art().layers[0].id)->image;
    ASSERT_TRUE(flipArtwork(*f.session, true));
    // The step holds the old artwork: its cel still shares the document's old storage.
    f.history().undo();
    const PixelBuffer& restored = f.art().frames[0].trace(f.art().layers[0].id)->image;
    EXPECT_TRUE(restored.sharesPixelsWith(before));
    EXPECT_TRUE(restored.sharesTileListWith(before));
    f.history().redo();

    // Another step after it: undoing that one leaves the flip in place.
    f.history().record(
        "Other", "", HistoryActionCategory::general, std::string("key"), std::nullopt, [] {}, [] {});
    // One undo must take back only the step recorded last. Its callbacks do nothing, so if the two
    // steps had been merged, the flip would be undone as well.
    f.history().undo();
    EXPECT_EQ(f.lastStep(), "Other");
    EXPECT_EQ(f.history().entries().size(), 2u);
    // The flipped picture has storage of its own. Sharing with the old buffer here would mean that
    // the flip had been undone too.
    EXPECT_FALSE(f.art().frames[0].trace(f.art().layers[0].id)->image.sharesPixelsWith(before));
}

// ---- Canvas size and scale -------------------------------------------------------

TEST(ArtworkCommands, CanvasSizeMovesThePanAndUndoPutsItBack)
{
    Fixture f(Artwork::make(16, 16));
    CanvasViewModel& canvas = f.session->canvasViewModel();
    canvas.zoomLevel = 4;
    canvas.panOffset = Size {10, 20};
    editortest::Posts posts(f.env.center(), documentMutatedNotification);

    // An odd growth is chosen on purpose. Of the 5 new columns 2 go to the left, while the canvas
    // centre moves by 2.5; the half pixel left over, times the zoom of 4, is the pan change of 2
    // that keeps the picture still on screen. With an even growth the centre anchor would need no
    // pan.
    ASSERT_TRUE(resizeCanvas(*f.session, 21, 21, AnchorPoint::center));
    EXPECT_EQ(f.lastStep(), "Canvas Size");
    EXPECT_DOUBLE_EQ(canvas.panOffset.width, 10 + 0.5 * 4);
    EXPECT_DOUBLE_EQ(canvas.panOffset.height, 20 + 0.5 * 4);
    EXPECT_EQ(f.art().width, 21);
    f.history().undo();
    EXPECT_EQ(f.art().width, 16);
    EXPECT_DOUBLE_EQ(canvas.panOffset.width, 10);
    f.history().redo();
    EXPECT_DOUBLE_EQ(canvas.panOffset.width, 12);
    // Announced by the command, the undo and the redo.
    EXPECT_GE(posts.seen.size(), 3u);

    // topLeft: the pan moves by half the growth; the same size records nothing.
    canvas.panOffset = Size {0, 0};
    // The width grows from 21 to 25 and the height stays. With the old pixels held at the left,
    // the centre moves by 2 pixels, which at zoom 4 is a pan of 8 across and 0 down.
    ASSERT_TRUE(resizeCanvas(*f.session, 25, 21, AnchorPoint::topLeft));
    EXPECT_DOUBLE_EQ(canvas.panOffset.width, 2 * 4);
    EXPECT_DOUBLE_EQ(canvas.panOffset.height, 0);
    const std::size_t steps = f.history().entries().size();
    EXPECT_FALSE(resizeCanvas(*f.session, 25, 21, AnchorPoint::center));
    // A negative size is turned down in the same way as an unchanged one: the call returns false
    // and leaves no step behind.
    EXPECT_FALSE(resizeCanvas(*f.session, -1, 21, AnchorPoint::center));
    EXPECT_EQ(f.history().entries().size(), steps);
}

// Runs without a worker, so the result is there when the call returns. It also pins the upper
// limit on a side: a requested width of 10000 ends as 4096. The pixel sits in the far corner,
// where a wrong size on undo would lose it.
TEST(ArtworkCommands, CanvasScaleRecordsOneStepAndUndoRestoresSizeAndPixels)
{
    Artwork art = Artwork::make(10, 10);
    art.setPixel(0, 9, 9, PixelColor {3, 3, 3, 255});
    Fixture f(art, false);
    ASSERT_TRUE(scaleCanvas(*f.session, 10000, 10, ScalingAlgorithm::nearestNeighbor));
    EXPECT_EQ(f.lastStep(), "Canvas Scale");
    EXPECT_EQ(f.art().width, 4096);
    f.history().undo();
    EXPECT_EQ(f.art().width, 10);
    EXPECT_EQ(f.art().frames[0].trace(f.art().layers[0].id)->image.pixelColor(9, 9).r, 3);
}

TEST(ArtworkCommands, CanvasScaleRunsAsACancellableJobKeepsTheSelectionAndScalesSlicesAndGuides)
{
    Artwork art = Artwork::make(8, 8);
    art.setPixel(0, 1, 1, PixelColor {9, 9, 9, 255});
    // A second frame, so that the job has more than one frame to work through. Every size doubles
    // from 8 to 16, which makes the expected positions of slices, pivot and guide twice the ones
    // set here.
    art.insertFrame(1, 100);
    art.selection = Selection {Rect {Point {1, 2}, Size {3, 4}}};
    Slice slice;
    slice.bounds = Rect {Point {2, 2}, Size {4, 4}};
    slice.pivot = Point {3, 3};
    art.slices.mutableItems().push_back(slice);
    Fixture f(art);
    CanvasViewModel& canvas = f.session->canvasViewModel();
    CanvasGuide guide;
    guide.orientation = GuideOrientation::vertical;
    guide.position = 5;
    canvas.setGuides({guide});
    f.session->toolManager().activeLayerIndex.set(0);

    ASSERT_TRUE(scaleCanvas(*f.session, 16, 16, ScalingAlgorithm::nearestNeighbor));
    // The operation is kept in a local because the document lets go of it when the job lands, and
    // its final progress is read after that.
    const auto operation = f.session->document().currentOperation();
    ASSERT_TRUE(operation);
    EXPECT_EQ(operation->title(), canvasScaleJobTitle);
    EXPECT_TRUE(operation->cancellable());
    // Nothing changes until the job lands, and nothing else edits meanwhile.
    EXPECT_EQ(f.art().width, 8);
    // Both commands would succeed on an idle document; they are refused only because an operation
    // holds it. The single history entry checked further down confirms that neither left a step.
    EXPECT_FALSE(rotateArtwork(*f.session, 90));
    EXPECT_FALSE(scaleCanvas(*f.session, 32, 32, ScalingAlgorithm::nearestNeighbor));

    f.finishJobs();
    EXPECT_FALSE(f.session->document().currentOperation());
    EXPECT_DOUBLE_EQ(operation->progress(), 1.0);
    EXPECT_EQ(f.art().width, 16);
    EXPECT_EQ(f.lastStep(), "Canvas Scale");
    EXPECT_EQ(f.history().entries().size(), 1u);
    const PixelBuffer& scaled = f.art().frames[0].trace(f.art().layers[0].id)->image;
    // The source pixel (1, 1) covers the block from (2, 2) to (3, 3) at twice the size, and the
    // two checks are that block's opposite corners.
    EXPECT_EQ(scaled.pixelColor(2, 2).r, 9);
    EXPECT_EQ(scaled.pixelColor(3, 3).r, 9);
    // The selection keeps its coordinates; the slices and the guides scale
    // with the picture.
    ASSERT_TRUE(f.art().selection);
    EXPECT_EQ(f.art().selection->bounds, (Rect {Point {1, 2}, Size {3, 4}}));
    ASSERT_EQ(f.art().slices.size(), 1u);
    EXPECT_EQ(f.art().slices[0].bounds, (Rect {Point {4, 4}, Size {8, 8}}));
    EXPECT_EQ(f.art().slices[0].pivot, (Point {6, 6}));
    ASSERT_EQ(canvas.guides().size(), 1u);
    EXPECT_DOUBLE_EQ(canvas.guides()[0].position, 10);

    f.history().undo();
    EXPECT_EQ(f.art().width, 8);
    EXPECT_EQ(f.art().frames[0].trace(f.art().layers[0].id)->image.pixelColor(1, 1).r, 9);

    // A cancelled scale changes nothing and records nothing.
    f.history().clear();
    const Artwork unscaled = f.art();
    ASSERT_TRUE(scaleCanvas(*f.session, 24, 24, ScalingAlgorithm::nearestNeighbor));
    // The token is cancelled while the job still waits on the worker. Running the jobs afterwards
    // is needed all the same, since that is what takes the operation off the document.
    f.session->document().currentOperation()->token().cancel();
    f.finishJobs();
    EXPECT_FALSE(f.session->document().currentOperation());
    EXPECT_EQ(f.art().width, 8);
    EXPECT_TRUE(sameDocumentContent(f.art(), unscaled));
    EXPECT_TRUE(f.history().entries().empty());
}

TEST(ArtworkCommands, CanvasScaleIsRefusedWithTheSizeWhenItsPicturesWouldNotFitInMemory)
{
    Artwork art = Artwork::make(8, 8);
    art.setPixel(0, 0, 0, PixelColor {1, 1, 1, 255});
    art.insertFrame(1, 100);
    // This cel exists but holds no pixels, so it must add nothing to the estimate. Counted like
    // the first, it would double the expected figure.
    art.frames[1].traces[art.layers[0].id].image = PixelBuffer(8, 8); // empty: needs no pixels of its own
    Fixture f(art);
    editortest::Posts warnings(f.env.center(), "Ferno.canvasWarning");
    // One cel of 4096 x 4096 that holds anything: its flat array and its tiles.
    const std::uint64_t needed = scaledCanvasMemory(f.art(), 4096, 4096);
    // Four bytes per pixel for 4096 x 4096 pixels is 67,108,864 bytes, held twice for the one
    // filled cel: 134,217,728 in total, which the message rounds to 134 MB in decimal units.
    EXPECT_EQ(needed, std::uint64_t(4096) * 4096 * 4 * 2);
    // The second argument is the budget, which is half of the machine's memory. The message names
    // the whole memory, so a budget of about 67 MB is printed as 134 MB.
    EXPECT_EQ(canvasScaleMemoryMessage(needed, needed / 2),
        "Canvas Scale needs 134 MB of memory, more than half of this computer’s memory (134 MB).");

    const Artwork before = f.art();
    // One byte under the need is refused, and the exact need is accepted further down, which fixes
    // the limit as inclusive. The refusal has to come before anything is started: no operation, no
    // queued job, no step, and one warning with the figures in it.
    EXPECT_FALSE(scaleCanvas(*f.session, 4096, 4096, ScalingAlgorithm::nearestNeighbor, needed - 1));
    EXPECT_FALSE(f.session->document().currentOperation());
    EXPECT_EQ(f.worker.pendingCount(), 0u);
    EXPECT_TRUE(f.history().entries().empty());
    EXPECT_TRUE(sameDocumentContent(f.art(), before));
    ASSERT_EQ(warnings.seen.size(), 1u);
    EXPECT_EQ(warnings.seen[0].info<std::string>("message").value_or(""), canvasScaleMemoryMessage(needed, needed - 1));

    // Within the budget it runs; the empty cel stays without pixels.
    ASSERT_TRUE(scaleCanvas(*f.session, 4096, 4096, ScalingAlgorithm::nearestNeighbor, needed));
    f.finishJobs();
    EXPECT_EQ(f.art().width, 4096);
    EXPECT_EQ(f.art().frames[1].trace(f.art().layers[0].id)->image.nonEmptyTileCount(), 0u);
}

// The scale works from the artwork as it was when the job began. Landing it over a later edit
// would wipe that edit out, so the result is dropped, the edit stays and one warning is posted.
TEST(ArtworkCommands, ACanvasScaleIsDiscardedWhenTheDocumentChangedMeanwhile)
{
    Fixture f(paintedArtwork(8, 8, 5));
    editortest::Posts warnings(f.env.center(), "Ferno.canvasWarning");
    ASSERT_TRUE(scaleCanvas(*f.session, 16, 16, ScalingAlgorithm::scale2x));
    Artwork edited = f.art();
    edited.setPixel(0, 0, 0, PixelColor {1, 2, 3, 255});
    // Writes straight into the document, since a command would be refused while the operation is
    // held. This stands for a change that reaches the artwork by another way.
    CommandFrame(*f.session).write(edited);
    f.finishJobs();
    EXPECT_EQ(f.art().width, 8);
    EXPECT_EQ(f.art().frames[0].trace(f.art().layers[0].id)->image.pixelColor(0, 0), (PixelColor {1, 2, 3, 255}));
    EXPECT_TRUE(f.history().entries().empty());
    EXPECT_EQ(warnings.seen.size(), 1u);
}

// ---- Colour mode -------------------------------------------------------------------

TEST(ArtworkCommands, JobProgressIsHeldWithinZeroAndOne)
{
    EXPECT_EQ(clampedJobProgress(-0.5), 0.0);
    EXPECT_EQ(clampedJobProgress(1.7), 1.0);
    EXPECT_EQ(clampedJobProgress(0.25), 0.25);
    // Every ordered comparison with NaN is false, so a plain clamp may let it through. The
    // function has to turn it into a number in range, and 0 is the one expected.
    EXPECT_EQ(clampedJobProgress(std::nan("")), 0.0);
}

TEST(ArtworkCommands, ColorModeTitlesAndTheSameModeIsANoOp)
{
    EXPECT_EQ(colorModeJobTitle(ColorMode::indexed, DitherOption::bayer4), "Converting to Indexed (dithered)…");
    EXPECT_EQ(colorModeJobTitle(ColorMode::indexed, DitherOption::none), "Converting to Indexed…");
    // The dither is named only where it has an effect: converting to RGBA ignores it, so the title
    // does not mention it even when one is passed.
    EXPECT_EQ(colorModeJobTitle(ColorMode::rgba, DitherOption::bayer2), "Converting to RGBA…");
    EXPECT_EQ(colorModeStepName(ColorMode::rgba), "Color Mode: RGBA Color");

    Fixture f;
    // The new artwork is already RGBA. Passing a palette as well shows that the mode alone
    // decides, and that the palette is not brought in on the way.
    EXPECT_FALSE(convertColorMode(*f.session, ColorMode::rgba, Palette("X", {}), DitherOption::none));
    EXPECT_TRUE(f.history().entries().empty());
    EXPECT_FALSE(f.session->document().currentOperation());
}

TEST(ArtworkCommands, IndexedWithoutAPaletteUsesTheBuiltIn32AndConvertsEveryFrameAsAJob)
{
    Artwork art = paintedArtwork(8, 8, 40);
    art.insertFrame(1, 100);
    // setPixel writes into the active frame, so the second frame is made active for this one pixel
    // and the first again afterwards. The conversion then starts with the painted second frame not
    // being the active one, which shows that it does not stop at the active frame.
    art.activeFrameIndex = 1;
    art.setPixel(0, 1, 1, PixelColor {250, 10, 10, 255});
    art.activeFrameIndex = 0;
    Fixture f(art);
    ASSERT_TRUE(convertColorMode(*f.session, ColorMode::indexed, std::nullopt, DitherOption::none));
    const auto operation = f.session->document().currentOperation();
    ASSERT_TRUE(operation);
    EXPECT_EQ(operation->title(), "Converting to Indexed…");
    // The palette is in place at once; the pixels wait for the job.
    ASSERT_TRUE(f.art().activePaletteIndex);
    EXPECT_EQ(f.art().palettes[std::size_t(*f.art().activePaletteIndex)].colors.size(), 32u);
    EXPECT_EQ(f.art().colorMode, ColorMode::rgba);
    // No edits while the job holds the document.
    EXPECT_FALSE(rotateArtwork(*f.session, 90));

    f.finishJobs();
    EXPECT_FALSE(f.session->document().currentOperation());
    EXPECT_DOUBLE_EQ(operation->progress(), 1.0);
    EXPECT_EQ(f.art().colorMode, ColorMode::indexed);
    EXPECT_EQ(f.lastStep(), "Color Mode: Indexed");
    for (const Frame& frame : f.art().frames) EXPECT_TRUE(frame.trace(f.art().layers[0].id)->image.hasPixelIndices());

    f.history().undo();
    EXPECT_EQ(f.art().colorMode, ColorMode::rgba);
    // The palette was placed before the job ran, yet it belongs to the same step: one undo removes
    // it together with the converted pixels.
    EXPECT_FALSE(f.art().activePaletteIndex);
}

TEST(ArtworkCommands, CancellingAConversionRestoresThePaletteAndRecordsNothing)
{
    // A palette given in place of the active one, and one brought in where
    // the document had none: the cancel leaves the palettes as they were.
    for (const bool hadPalette : {true, false}) {
        SCOPED_TRACE(hadPalette ? "in place of the active palette" : "into a document without one");
        Artwork art = paintedArtwork(8, 8, 20);
        Palette old("Old", {PixelColor {0, 0, 0, 255}, PixelColor {255, 255, 255, 255}});
        if (hadPalette) {
            art.palettes.push_back(old);
            art.activePaletteIndex = 0;
        }
        Fixture f(art);
        const std::vector<Palette> palettesBefore = f.art().palettes;
        const std::optional<int> activeBefore = f.art().activePaletteIndex;
        // Holding a copy allows the later check on shared storage, which proves that the cancelled
        // job never replaced the cel, not merely that the colours look equal.
        const PixelBuffer pixels = f.art().frames[0].trace(f.art().layers[0].id)->image;
        ASSERT_TRUE(convertColorMode(*f.session, ColorMode::indexed,
            hadPalette ? std::optional(Palette("New", {PixelColor {255, 0, 0, 255}})) : std::nullopt,
            DitherOption::bayer2));
        ASSERT_TRUE(f.art().activePaletteIndex);
        // Confirms that starting the conversion really changed the active palette. Without this,
        // the comparison after the cancel could pass simply because nothing had ever been
        // replaced.
        EXPECT_NE(f.art().palettes[std::size_t(*f.art().activePaletteIndex)].name, "Old");
        // The worker is held until the test lets it run: cancel first.
        f.session->document().currentOperation()->token().cancel();
        f.finishJobs();
        EXPECT_FALSE(f.session->document().currentOperation());
        EXPECT_EQ(f.art().palettes, palettesBefore);
        EXPECT_EQ(f.art().activePaletteIndex, activeBefore);
        EXPECT_EQ(f.art().colorMode, ColorMode::rgba);
        EXPECT_TRUE(f.art().frames[0].trace(f.art().layers[0].id)->image.sharesPixelsWith(pixels));
        EXPECT_TRUE(f.history().entries().empty());
    }
}

// The colour mode counterpart of the discarded canvas scale. Here the mode must stay RGBA too,
// since a mode changed without its pixels would leave the document inconsistent.
TEST(ArtworkCommands, AResultIsDiscardedWhenTheDocumentChangedMeanwhile)
{
    Fixture f(paintedArtwork(8, 8, 20));
    editortest::Posts warnings(f.env.center(), "Ferno.canvasWarning");
    ASSERT_TRUE(convertColorMode(*f.session, ColorMode::grayscale, std::nullopt, DitherOption::none));
    Artwork edited = f.art();
    edited.setPixel(0, 0, 0, PixelColor {1, 2, 3, 255});
    CommandFrame(*f.session).write(edited);
    f.finishJobs();
    EXPECT_EQ(f.art().colorMode, ColorMode::rgba);
    EXPECT_EQ(f.art().frames[0].trace(f.art().layers[0].id)->image.pixelColor(0, 0), (PixelColor {1, 2, 3, 255}));
    EXPECT_TRUE(f.history().entries().empty());
    EXPECT_EQ(warnings.seen.size(), 1u);
}

// With no worker the call does the whole conversion before it returns, so no operation is left on
// the document and the step is already recorded.
TEST(ArtworkCommands, WithoutAWorkerTheConversionRunsAtOnce)
{
    Fixture f(paintedArtwork(4, 4, 5), false);
    ASSERT_TRUE(convertColorMode(*f.session, ColorMode::grayscale, std::nullopt, DitherOption::none));
    EXPECT_FALSE(f.session->document().currentOperation());
    EXPECT_EQ(f.art().colorMode, ColorMode::grayscale);
    EXPECT_EQ(f.lastStep(), "Color Mode: Grayscale");
    // Grayscale to RGBA converts no pixel but still records.
    const PixelBuffer grey = f.art().frames[0].trace(f.art().layers[0].id)->image;
    ASSERT_TRUE(convertColorMode(*f.session, ColorMode::rgba, std::nullopt, DitherOption::none));
    EXPECT_EQ(f.lastStep(), "Color Mode: RGBA Color");
    EXPECT_TRUE(f.art().frames[0].trace(f.art().layers[0].id)->image.sharesPixelsWith(grey));
}

// ---- Thumbnails after changes that replace cels -------------------------------------

// What a layer row must show: the composited frame (the only visible layer),
// reduced as thumbnails are.
std::vector<std::uint8_t> expectedThumbnail(const Artwork& art)
{
    // Builds the picture from the artwork alone and uses no cache, which makes it an independent
    // reference for the cached row thumbnail.
    const std::vector<std::uint8_t> frame = compositeFrame(art, art.activeFrameIndex);
    const ThumbnailDimensions size = thumbnailDimensions(art.width, art.height);
    return nearestNeighborResize(frame, art.width, art.height, size.width, size.height);
}

std::vector<std::uint8_t> rowThumbnail(const Artwork& art, int layer, LayerThumbnailCache& cache)
{
    const LayerThumbnail t = layerRowThumbnail(art, layer, cache);
    // A missing thumbnail becomes an empty vector. That never equals the reference picture, so the
    // comparison fails instead of reading through a null pointer.
    return t.pixels ? *t.pixels : std::vector<std::uint8_t> {};
}

// An 8 x 8 artwork whose second layer is a tilemap of 4 x 4 tiles with one
// tile stamped; the first layer is hidden, so the frame shows the tilemap alone.
Artwork tilemapArtwork()
{
    Artwork art = Artwork::make(8, 8);
    art.layers[0].isVisible = false;
    art.addTilemapLayer(std::string("Tiles"), 4, 4);
    Tileset& tileset = art.tilesets.back();
    PixelBuffer tile(4, 4);
    for (int i = 0; i < 4; ++i) tile.writePixel(i, i, PixelColor {200, 40, 40, 255});
    const auto index = tileset.addTile(tile);
    // The cell stores the index that addTile returned, so the tile has to be in the tileset before
    // it can be stamped.
    art.frames[0].trace(art.layers[1].id)->setTilemapCell(0, 0, std::uint32_t(index));
    art.activeLayerIndex = 1;
    return art;
}

// Each case shows a row once, changes the document and asks the same cache again. A cache that
// failed to notice the change would hand back the first picture and differ from the freshly
// composited one. To add a command that replaces cels, add a row to the table.
TEST(ArtworkCommands, EveryChangeThatReplacesCelsGivesTheRowsAFreshThumbnail)
{
    using Change = std::function<void(Fixture&)>;
    // Turns a change to an artwork into a change to a fixture: copy the live artwork, edit the
    // copy, write it back whole. The result holds its own copy of the function, because the cases
    // keep it and call it later.
    const auto edit = [](std::function<void(Artwork&)> change) {
        return [change](Fixture& f) {
            Artwork art = f.art();
            change(art);
            CommandFrame(*f.session).write(std::move(art));
        };
    };
    // Adds a second, solid tile and stamps it in the cell at (1, 1), so the cells change as well
    // as the tileset.
    const auto stampTile = [](Artwork& art) {
        Tileset& tileset = art.tilesets.back();
        const auto index = tileset.addTile(PixelBuffer::filled(4, 4, PixelColor {20, 200, 20, 255}.packed()));
        art.frames[0].trace(art.layers[1].id)->setTilemapCell(1, 1, std::uint32_t(index));
    };
    const auto repaintTile = [](Artwork& art) {
        // A tile edit: the cells stay, the tile's picture changes.
        art.tilesets.back().tiles[1] = PixelBuffer::filled(4, 4, PixelColor {20, 20, 220, 255}.packed());
        // The cells keep the same values after a repaint, so the tileset's generation is raised
        // together with the new picture to mark the tile as changed.
        ++art.tilesets.back().contentGeneration;
    };
    struct Case {
        const char* name;
        bool tilemap;
        bool changesPicture;
        Change change;
    };
    // The third value is false where the change ends on the picture it began with. These cases
    // guard the way back: the cache must be right for a restored document too, not only for a new
    // picture.
    const Case cases[] = {
        {"indexed conversion", false, true,
            [](Fixture& f) { convertColorMode(*f.session, ColorMode::indexed, std::nullopt, DitherOption::bayer2); }},
        {"grayscale conversion", false, true,
            [](Fixture& f) { convertColorMode(*f.session, ColorMode::grayscale, std::nullopt, DitherOption::none); }},
        {"quantise", false, true,
            [](Fixture& f) { quantizeActiveLayer(*f.session, 2, QuantizeAlgorithm::medianCut, QuantizeDither::none); }},
        {"rotate", false, true, [](Fixture& f) { rotateArtwork(*f.session, 90); }},
        {"flip", false, true, [](Fixture& f) { flipArtwork(*f.session, true); }},
        {"canvas scale", false, true,
            [](Fixture& f) { scaleCanvas(*f.session, 16, 12, ScalingAlgorithm::nearestNeighbor); }},
        {"undo of a conversion", false, false,
            [](Fixture& f) {
                convertColorMode(*f.session, ColorMode::indexed, std::nullopt, DitherOption::none);
                // The conversion has to land before it can be undone, so this case runs the jobs
                // itself. The call in the loop below then has nothing of it left to do.
                f.finishJobs();
                f.history().undo();
            }},
        {"tile stamped", true, true, edit(stampTile)},
        {"tile repainted", true, true, edit(repaintTile)},
        {"tilemap scaled", true, true,
            [](Fixture& f) { scaleCanvas(*f.session, 16, 16, ScalingAlgorithm::nearestNeighbor); }},
        {"tile edit undone", true, false,
            [edit, repaintTile](Fixture& f) {
                // Writing this copy back returns the old tile and the old generation together, as
                // an undo of a tile edit would.
                const Artwork before = f.art();
                edit(repaintTile)(f);
                CommandFrame(*f.session).write(before);
            }},
        {"tilemap reopened", true, false,
            [](Fixture& f) {
                // Encoding and decoding gives an artwork built anew from bytes, equal in content
                // but sharing no storage with the one the cache has seen.
                const ArtworkFileCodec& codec = ArtworkFileCodec::standard();
                CommandFrame(*f.session).write(codec.decode(codec.encode(f.art())));
            }},
    };
    for (const Case& c : cases) {
        Fixture f(c.tilemap ? tilemapArtwork() : paintedArtwork(8, 8, 6));
        const int layer = c.tilemap ? 1 : 0;
        LayerThumbnailCache cache;
        // The rows have shown the document before the change.
        EXPECT_EQ(rowThumbnail(f.art(), layer, cache), expectedThumbnail(f.art())) << c.name << " (before)";
        // Keeps the picture from before the change. The comparison with it after the change makes
        // sure that a case marked as changing the picture really does so; otherwise a stale
        // thumbnail would pass unnoticed.
        const std::vector<std::uint8_t> shown = expectedThumbnail(f.art());
        c.change(f);
        f.finishJobs();
        // Each change but the undoes and the reopening shows a new picture.
        EXPECT_EQ(expectedThumbnail(f.art()) != shown, c.changesPicture) << c.name;
        EXPECT_EQ(rowThumbnail(f.art(), layer, cache), expectedThumbnail(f.art())) << c.name;
    }
}

// ---- Quantize and generate palette ---------------------------------------------------

TEST(ArtworkCommands, QuantizeRunsAtOnceUpTo65536PixelsAndAsAJobAbove)
{
    struct Case {
        int w, h;
        bool job;
    };
    // The two sizes lie on either side of the limit: 256 x 256 is exactly 65536 pixels and still
    // runs inside the call, while 257 x 256 is 65792 and becomes a job.
    for (const Case& c : {Case {256, 256, false}, Case {257, 256, true}}) {
        Fixture f(paintedArtwork(c.w, c.h, 300));
        ASSERT_TRUE(quantizeActiveLayer(*f.session, 4, QuantizeAlgorithm::medianCut, QuantizeDither::none));
        const auto operation = f.session->document().currentOperation();
        EXPECT_EQ(bool(operation), c.job) << c.w;
        if (operation) {
            EXPECT_EQ(operation->title(), "Quantizing…");
            EXPECT_TRUE(f.history().entries().empty());
            f.finishJobs();
        }
        EXPECT_EQ(f.lastStep(), "Quantize");
        // Each opaque pixel's channels are packed into one number, so the size of the set is the
        // number of distinct colours. The callback's comma expression drops the result of the
        // insert and returns true, so that the walk goes on to the next pixel.
        std::set<std::uint32_t> colors;
        f.art()
            .frames[0]
            .trace(f.art().layers[0].id)
            ->image.forEachOpaquePixel(
                [&](int, int, auto r, auto g, auto b, auto) { return colors.insert(r | g << 8 | b << 16), true; });
        EXPECT_LE(colors.size(), 4u);
    }
}

// The Quantize card's preview is the cel the apply leaves, within the
// selection too; a cel too large to quantise at once is previewed from a
// sample of at most that many pixels.
TEST(ArtworkCommands, TheQuantizePreviewIsWhatTheApplyLeaves)
{
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "a selection" : "no selection");
        Fixture f(paintedArtwork(16, 12, 300));
        if (selected) {
            Artwork art = f.art();
            Selection area;
            area.bounds = Rect {{2, 2}, {8, 6}};
            art.selection = area;
            CommandFrame(*f.session).write(std::move(art));
        }
        // Taken before the apply, from the same artwork and with the same settings. The two must
        // agree pixel for pixel, so a change to the quantizing in one path alone makes this test
        // fail.
        const auto preview = quantizePreview(f.art(), 0, 3, QuantizeAlgorithm::wu, QuantizeDither::bayer4);
        ASSERT_TRUE(preview);
        ASSERT_TRUE(quantizeActiveLayer(*f.session, 3, QuantizeAlgorithm::wu, QuantizeDither::bayer4));
        f.finishJobs();
        const PixelBuffer& applied = f.art().frames[0].trace(f.art().layers[0].id)->image;
        EXPECT_EQ(preview->width(), applied.width());
        EXPECT_TRUE(std::ranges::equal(preview->pixels(), applied.pixels()));
    }

    // 600 x 300 is 180000 pixels, too many to quantize at once, so the preview comes from a
    // reduced picture. Taking every second pixel both ways, for example, gives 300 x 150 = 45000,
    // which fits the bounds checked below. The lower bound on the width stops a preview too coarse
    // to be of use.
    Fixture large(paintedArtwork(600, 300, 300));
    const auto sampled = quantizePreview(large.art(), 0, 4, QuantizeAlgorithm::octree, QuantizeDither::none);
    ASSERT_TRUE(sampled);
    EXPECT_LE(std::int64_t(sampled->width()) * sampled->height(), quantizeAtOnceLimit);
    EXPECT_GE(sampled->width(), 150);
    std::set<std::uint32_t> colors;
    sampled->forEachOpaquePixel(
        [&](int, int, auto r, auto g, auto b, auto) { return colors.insert(r | g << 8 | b << 16), true; });
    EXPECT_GE(colors.size(), 2u);
    EXPECT_LE(colors.size(), 4u);
    // The artwork has one layer, so index 5 names none; the answer is an empty result, not a
    // failure.
    EXPECT_FALSE(quantizePreview(large.art(), 5, 4, QuantizeAlgorithm::octree, QuantizeDither::none));
}

TEST(ArtworkCommands, QuantizeRefusesALockedLayerAndACancelledJobChangesNothing)
{
    // 300 x 300 is 90000 pixels, above the limit for running at once, so the unlocked attempt
    // leaves a job that can be cancelled.
    Artwork art = paintedArtwork(300, 300, 50);
    art.layers[0].isLocked = true;
    Fixture f(art);
    editortest::Posts warnings(f.env.center(), "Ferno.canvasWarning");
    EXPECT_FALSE(quantizeActiveLayer(*f.session, 4, QuantizeAlgorithm::octree, QuantizeDither::bayer4));
    ASSERT_EQ(warnings.seen.size(), 1u);

    // Unlocks by writing the artwork directly, which adds no history entry; the empty history at
    // the end therefore speaks for the quantizing alone.
    Artwork open = f.art();
    open.layers[0].isLocked = false;
    CommandFrame(*f.session).write(open);
    ASSERT_TRUE(quantizeActiveLayer(*f.session, 4, QuantizeAlgorithm::octree, QuantizeDither::bayer4));
    EXPECT_EQ(f.session->document().currentOperation()->title(), "Quantizing (dithered)…");
    const PixelBuffer pixels = f.art().frames[0].trace(f.art().layers[0].id)->image;
    f.session->document().currentOperation()->token().cancel();
    f.finishJobs();
    EXPECT_FALSE(f.session->document().currentOperation());
    EXPECT_TRUE(f.art().frames[0].trace(f.art().layers[0].id)->image.sharesPixelsWith(pixels));
    EXPECT_TRUE(f.history().entries().empty());
}

// The artwork has 1000 pixels in 1000 different colours, so the generated palette must be reduced
// to its limit of 32. The step touches two places, the document's palettes and the library, and
// the undo has to put back both.
TEST(ArtworkCommands, GeneratePaletteMakesAGeneratedPaletteOfAtMost32AndUndoPutsTheOldStateBack)
{
    Fixture f(paintedArtwork(40, 25, 1000));
    // The shown artwork's colours are gathered on the worker first, as in
    // the window before a person reaches the menu.
    f.env.documents.scheduler.advance(ArtworkColorScan::delay);
    f.finishJobs();
    ASSERT_EQ(f.session->palettes().activePalette()->name, "Artwork Colors");
    // Counted after the scan has added its own palette, so that the growth checked below comes
    // from the command.
    const std::size_t libraryBefore = f.session->palettes().palettes().size();
    const std::vector<Palette> artworkPalettesBefore = f.art().palettes;
    f.post(command::generatePaletteFromCanvas);
    EXPECT_EQ(f.lastStep(), "Generate Palette");
    ASSERT_TRUE(f.art().activePaletteIndex);
    const Palette& made = f.art().palettes[std::size_t(*f.art().activePaletteIndex)];
    EXPECT_EQ(made.name, "Generated");
    EXPECT_EQ(made.colors.size(), 32u);
    for (const PixelColor& c : made.colors) EXPECT_EQ(c.a, 255);
    const auto& library = f.session->palettes();
    // The generated palette is appended, made active and present exactly once. The count would
    // catch a second copy, such as one added by the library and another by the document's change
    // notice.
    EXPECT_EQ(library.palettes().back().name, "Generated");
    EXPECT_EQ(std::count_if(library.palettes().begin(), library.palettes().end(),
                  [](const Palette& p) { return p.name == "Generated"; }),
        1);
    EXPECT_EQ(library.activeIndex(), int(library.palettes().size()) - 1);
    const std::size_t libraryAfter = library.palettes().size();
    EXPECT_GT(libraryAfter, libraryBefore);
    EXPECT_EQ(f.history().entries().size(), 1u);

    f.history().undo();
    EXPECT_FALSE(f.art().activePaletteIndex);
    EXPECT_EQ(f.art().palettes, artworkPalettesBefore) << "the generated palette leaves the document";
    // This reads the live library, so it shows the undo taking out the one generated palette and
    // leaving the others in place.
    EXPECT_EQ(library.palettes().size(), libraryAfter - 1);
    f.history().redo();
    EXPECT_EQ(f.art().palettes[std::size_t(*f.art().activePaletteIndex)].name, "Generated");

    // Five colours give those five.
    Fixture few(paintedArtwork(5, 1, 5));
    ASSERT_TRUE(generatePaletteFromCanvas(*few.session));
    EXPECT_EQ(few.art().palettes[std::size_t(*few.art().activePaletteIndex)].colors.size(), 5u);
    // A transparent cel makes nothing.
    Fixture empty;
    // The default artwork has no painted pixel and so no colour to collect. The command returns
    // false and must not leave an empty palette or a step.
    EXPECT_FALSE(generatePaletteFromCanvas(*empty.session));
    EXPECT_TRUE(empty.history().entries().empty());
}

// A palette step gives the document back its own palettes. The copy an
// edit of a locked built-in makes is the document's palette within that
// edit's step: undone, the document holds what it held before (here no
// palette, the library showing Kiln32); after Generate Palette, walking
// back past both and forward again ends on the copy, which the library
// still holds.
TEST(ArtworkCommands, PaletteStepsGiveTheDocumentBackItsOwnPalettes)
{
    // Removes the first swatch of the built-in palette by way of the library. ASSERT_NE returns
    // only from this lambda, which is why it returns nothing and why the callers check the history
    // or the palettes themselves.
    const auto removeFirstSwatchOfKiln32 = [](Fixture& f) {
        PaletteManager& m = f.session->palettes().manager();
        const auto& list = m.palettes();
        const auto kiln = std::ranges::find(list, std::string("Kiln32"), &Palette::name);
        ASSERT_NE(kiln, list.end());
        // Selecting a palette can record a step of its own, so it is skipped when the palette is
        // already active. The step counts in the callers depend on this: the first call makes two
        // steps, a later one with the palette still active makes one.
        if (m.activePaletteIndex() != int(kiln - list.begin())) m.selectPalette(int(kiln - list.begin()));
        f.env.documents.scheduler.advance(0);
        m.selectedColorIndex.set(0);
        m.removeSelectedSwatch();
        f.env.documents.scheduler.advance(0);
    };
    const auto countNamed = [](const std::vector<Palette>& list, const std::string& name) {
        return std::ranges::count(list, name, &Palette::name);
    };
    {
        // Blank: no "Artwork Colors" palette takes the library's choice.
        Fixture f;
        removeFirstSwatchOfKiln32(f);
        // The library's choice of Kiln32 made a step of its own; undone,
        // the document holds no palette and the library still shows Kiln32.
        ASSERT_EQ(f.lastStep(), "Remove Swatch");
        // Two undos, one for the removed swatch and one for the choice of palette made before it.
        f.history().undo();
        f.history().undo();
        ASSERT_TRUE(f.art().palettes.empty());
        ASSERT_EQ(f.session->palettes().activePalette()->name, "Kiln32");
        f.history().clear();
        // The library still shows the built-in palette, so this time there is only the removal,
        // and the copy and the edit have to fit into that one step.
        removeFirstSwatchOfKiln32(f);
        ASSERT_EQ(f.history().entries().size(), 1u);
        ASSERT_EQ(f.art().palettes.size(), 1u);
        EXPECT_EQ(f.art().palettes[0].name, "Kiln32 (Custom)");
        f.history().undo();
        EXPECT_TRUE(f.art().palettes.empty()) << "the copy stays in the document";
        EXPECT_FALSE(f.art().activePaletteIndex);
        f.history().redo();
        ASSERT_TRUE(f.art().activePaletteIndex);
        // The built-in palette has 32 colours and the copy lost one, so 31 shows that the redo
        // brought back the edited copy, not a plain copy of the original.
        EXPECT_EQ(f.art().palettes[std::size_t(*f.art().activePaletteIndex)].colors.size(), 31u);
    }
    {
        Fixture f(paintedArtwork(4, 4, 3));
        ASSERT_TRUE(generatePaletteFromCanvas(*f.session));
        removeFirstSwatchOfKiln32(f);
        // Position 0 lies before the first step and a position equal to the count lies after the
        // last, so the two jumps walk the whole history back and then forward again.
        const std::int64_t steps = std::int64_t(f.history().entries().size());
        f.history().jump(0);
        f.history().jump(steps);
        ASSERT_TRUE(f.art().activePaletteIndex);
        const Palette& shown = f.art().palettes[std::size_t(*f.art().activePaletteIndex)];
        EXPECT_EQ(shown.name, "Kiln32 (Custom)");
        EXPECT_EQ(shown.colors.size(), 31u);
        // Each step adds its palette again on the way forward. A count of 1 shows that it was
        // either taken out on the way back or recognised, and not added twice.
        EXPECT_EQ(countNamed(f.session->palettes().palettes(), "Kiln32 (Custom)"), 1);
        EXPECT_EQ(countNamed(f.session->palettes().palettes(), "Generated"), 1);
    }
}

// An Indexed cel whose plane is behind its pixels (grown since the plane was
// made) is brought into step within Generate Palette's step, against the
// palette its pixels were drawn with. Left behind, it was read against the
// generated palette when the file was written and against the old one in
// the live document, and the two named other swatches of a colour the old
// palette holds twice.
TEST(ArtworkCommands, GeneratePaletteBringsAPlaneBehindItsPixelsIntoStepWithinItsStep)
{
    // Green stands in the palette twice, first and last, so a pixel of that colour could be named
    // by either swatch. This is what makes the choice of swatch visible in the indices.
    const PixelColor green {20, 200, 40, 255}, red {220, 20, 20, 255}, blue {20, 20, 220, 255};
    Artwork art = Artwork::make(3, 1);
    art.colorMode = ColorMode::indexed;
    art.palettes = {Palette("Twice", {green, red, blue, green})};
    art.activePaletteIndex = 0;
    Trace cel;
    cel.image = PixelBuffer(3, 1);
    cel.image.writePixel(0, 0, green);
    cel.image.writePixel(1, 0, red);
    cel.image.writePixel(2, 0, green);
    // Sets a plane that is present but empty, while the picture has three pixels. The pixels are
    // written first, so that the plane is the part left behind.
    cel.image.setPixelIndices(std::vector<std::uint8_t> {});
    art.frames[0].traces.insert_or_assign(art.layers[0].id, cel);
    Fixture f(art);
    f.env.documents.scheduler.advance(0);
    // The scheduler runs first, so that anything still due from opening the document is over and
    // cannot land in the history after it is cleared.
    f.history().clear();
    const PixelBuffer before = f.art().frames[0].trace(f.art().layers[0].id)->image;
    ASSERT_TRUE(generatePaletteFromCanvas(*f.session));
    const PixelBuffer& made = f.art().frames[0].trace(f.art().layers[0].id)->image;
    ASSERT_TRUE(made.pixelIndices());
    ASSERT_EQ(made.pixelIndices()->size(), 3u) << "the plane covers the picture";
    // The indices count from 1: green is the first swatch and gives 1, red the second and gives 2.
    // Had the last swatch been chosen for green, the plane would read 4, 2, 4.
    EXPECT_EQ(*made.pixelIndices(), (std::vector<std::uint8_t> {1, 2, 1}))
        << "named as drawn: each colour's first swatch";
    f.history().undo();
    const PixelBuffer& undone = f.art().frames[0].trace(f.art().layers[0].id)->image;
    EXPECT_EQ(undone.pixels()[0], before.pixels()[0]);
    // The 99 stands for having no plane at all, which keeps a missing plane apart from an empty
    // one of size 0. The undo has to return whichever of the two the cel had.
    EXPECT_EQ(undone.pixelIndices() ? undone.pixelIndices()->size() : 99u,
        before.pixelIndices() ? before.pixelIndices()->size() : 99u);
}

// The palette takes the colours the canvas shows, every visible layer as
// composited: a red outline on the active layer over a white fill below
// gives red and white; a hidden layer's colour is left out.
TEST(ArtworkCommands, GeneratePaletteTakesEveryVisibleLayerAsComposited)
{
    Artwork art = Artwork::make(8, 8);
    art.addLayer();
    art.addLayer();
    const PixelColor white {255, 255, 255, 255};
    const PixelColor red {255, 0, 0, 255};
    // The fill covers rows and columns 1 to 6, and the red rows lie at 0 and 7. The outer columns
    // between them stay transparent, so the exact comparison below also shows that transparency
    // adds no entry.
    for (int y = 1; y < 7; ++y)
        for (int x = 1; x < 7; ++x) art.setPixel(0, x, y, white);
    for (int i = 0; i < 8; ++i) {
        art.setPixel(1, i, 0, red);
        art.setPixel(1, i, 7, red);
    }
    // This pixel lies over the white fill. If hidden layers were read, its green would appear as a
    // third colour.
    art.setPixel(2, 3, 3, PixelColor {0, 200, 0, 255});
    art.layers[2].isVisible = false;
    Fixture f(art);
    // The active layer holds only red, so a command that looked at the active layer alone would
    // miss the white.
    f.session->toolManager().activeLayerIndex.set(1);
    ASSERT_TRUE(generatePaletteFromCanvas(*f.session));
    const Palette& made = f.art().palettes[std::size_t(*f.art().activePaletteIndex)];
    std::vector<std::uint32_t> packed;
    for (const PixelColor& c : made.colors) packed.push_back(c.packed());
    // Both lists are sorted because only the set of colours matters here. Comparing whole lists
    // still fails on an additional or a repeated entry.
    std::sort(packed.begin(), packed.end());
    std::vector<std::uint32_t> expected {white.packed(), red.packed()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(packed, expected);
}

} // namespace
} // namespace ferno

namespace ferno {
namespace {

// Every pixel the artwork shows is a colour of the palette after a
// conversion to indexed colour, the text's as well (its colour maps to the
// nearest entry, as a pixel layer's do, whatever the dither); saved and
// read back it shows the same. Grayscale makes the text grey the same way.
TEST(ArtworkCommands, AConversionMapsTheTextsColourAsThePixelLayers)
{
    const Palette* sweetie = nullptr;
    for (const Palette& p : Palette::builtInPalettes())
        if (p.name == "Sweetie 16") sweetie = &p;
    ASSERT_TRUE(sweetie);
    // Each mode is run with and without a dither, since the text's colour must come out the same
    // way in both cases while the pixel layer is free to mix entries.
    for (const ColorMode target : {ColorMode::indexed, ColorMode::grayscale}) {
        for (const DitherOption dither : {DitherOption::none, DitherOption::bayer4}) {
            SCOPED_TRACE(std::string(target == ColorMode::indexed ? "indexed" : "grayscale") + ", "
                + std::string(displayName(dither)));
            Artwork art = Artwork::make(32, 32);
            // Red runs from 120 to 213 and green from 200 down to 138, so neither wraps. The layer
            // is filled completely, so every composited pixel has a colour to be checked.
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    art.setPixel(0, x, y, PixelColor {std::uint8_t(120 + x * 3), std::uint8_t(200 - y * 2), 90, 255});
            ArtworkLayer text = ArtworkLayer::make("WALK", 32, 32);
            text.isText = true;
            TextContent content;
            content.runs = {{PixelFont::builtinRef(), PixelColor {0, 0, 0, 255}}};
            for (const char* c : {"W", "A", "L", "K"}) content.content.push_back({c, 0});
            content.boxMode = BoxMode::point({2, 2});
            text.text = content;
            art.layers.push_back(text);
            Fixture f(art);
            ASSERT_TRUE(convertColorMode(*f.session, target, *sweetie, dither));
            f.finishJobs();
            ASSERT_EQ(f.art().colorMode, target);

            // Decides whether a shown pixel fits the mode: equal channels for grayscale, an exact
            // palette entry, alpha included, for indexed. A blend of two entries or a text left in
            // its old colour would therefore be counted.
            const auto allowed = [&](const Artwork& a, int x, int y, const std::vector<std::uint8_t>& shown) {
                // The composited picture is row by row with four bytes to a pixel, so (1, 2) at
                // width 32 starts at (2 * 32 + 1) * 4 = 260.
                const std::size_t i = (std::size_t(y) * std::size_t(a.width) + std::size_t(x)) * 4;
                const PixelColor c {shown[i], shown[i + 1], shown[i + 2], shown[i + 3]};
                if (target == ColorMode::grayscale) return c.r == c.g && c.g == c.b;
                return std::find(sweetie->colors.begin(), sweetie->colors.end(), c) != sweetie->colors.end();
            };
            const ArtworkFileCodec& codec = ArtworkFileCodec::standard();
            // The converted artwork is checked again after a trip through the file format, because
            // a text is stored as text and drawn anew from its own colour when it is read.
            const Artwork reread = codec.decode(codec.encode(f.art()));
            for (const Artwork* a : {&f.art(), &reread}) {
                const std::vector<std::uint8_t> shown = compositeFrame(*a, 0);
                // Counting the misfits gives one failure with a number in it, where checking pixel
                // by pixel could report up to 1024.
                int off = 0;
                for (int y = 0; y < 32; ++y)
                    for (int x = 0; x < 32; ++x)
                        if (!allowed(*a, x, y, shown)) ++off;
                EXPECT_EQ(off, 0) << (a == &reread ? "read back" : "converted");
            }
            // The text is still text, in the palette's darkest colour.
            ASSERT_TRUE(f.art().layers[1].isText);
            // The expected colour comes from the converter itself, applied to the text's original
            // black, so this holds the text to the same mapping that a lone pixel gets.
            if (target == ColorMode::indexed)
                EXPECT_EQ(f.art().layers[1].text->runs[0].color,
                    ColorModeConverter::convertColor({0, 0, 0, 255}, ColorMode::indexed, sweetie));
            f.history().undo();
            EXPECT_EQ(f.art().layers[1].text->runs[0].color, (PixelColor {0, 0, 0, 255}));
        }
    }
}

} // namespace
} // namespace ferno
