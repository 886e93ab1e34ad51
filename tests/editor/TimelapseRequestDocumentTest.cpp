// Asking for a timelapse with nothing recorded makes one picture per
// history position up to where the history is, and is no edit: the
// document keeps its content, its unsaved mark and its history position,
// before and after the pictures are made, and also when the job is
// cancelled. The steps run on a copy, one position at a time.

#include "DocumentCanvasHost.h"
#include "EditorTestSupport.h"

#include "canvas/input/CanvasInput.h"
#include "canvas/input/ToolManagerToolSource.h"
#include "commands/TilemapCommands.h"
#include "commands/TimelapseRequest.h"
#include "documents/DialogState.h"
#include "editor/CommandFrame.h"
#include "export/TimelapseRecorder.h"
#include "history/BackgroundWorker.h"
#include "model/PixelMemory.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using editortest::EditorTestEnvironment;

struct TimelapseFixture {
    EditorTestEnvironment env;
    ManualWorker worker;
    std::shared_ptr<EditorSession> session;
    std::vector<std::string> alerts;

    TimelapseFixture()
    {
        EditorServices services = env.services();
        services.tasks = &worker;
        session = EditorSession::make(env.documents.makeDocument(4, 4), services);
        session->document().loadNewArtwork(Artwork::make(4, 4), std::nullopt);
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        for (const std::uint8_t value : {10, 20, 30}) paint(value);
        session->history().undo(); // two of three steps applied
        env.documents.scheduler.advance(1);
    }
    void paint(std::uint8_t value)
    {
        CommandFrame(*session).run({"Paint " + std::to_string(value), "drop.fill"}, [value](Artwork& a, int&) {
            Trace& cel = a.frames[0].traces[a.layers[0].id];
            if (cel.image.width() == 0) cel.image = PixelBuffer(a.width, a.height);
            cel.image.writePixel(0, 0, PixelColor {value, 0, 0, 255});
            return true;
        });
    }
    void request()
    {
        // Whatever else waits for the worker (a save) goes first.
        worker.runAll();
        env.documents.scheduler.advance(0);
        exportTimelapse(*session, &session->timelapse(),
            [this](const std::string& message, const std::string&) { alerts.push_back(message); });
    }
    std::string content() const { return JsonCodec<Artwork>::write(session->document().shownArtwork()).dump(); }
    bool dirty() const { return session->document().isDirty(); }
    bool cardShown() const { return session->dialogs().showTimelapseExportDialog(); }
    // Runs the replay to its end; the number of worker turns it took.
    int settle()
    {
        int turns = 0;
        env.documents.scheduler.advance(0);
        while (worker.pendingCount() > 0) {
            EXPECT_EQ(worker.pendingCount(), 1u) << "one position at a time";
            worker.runAll();
            env.documents.scheduler.advance(0);
            ++turns;
        }
        return turns;
    }
};

TEST(TimelapseRequestDocument, TheRequestLeavesTheDocumentAsItWas)
{
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved" : "unsaved");
        TimelapseFixture f;
        if (saved) f.session->document().writeAs(f.env.documents.file("t1.frn"));
        ASSERT_EQ(f.dirty(), !saved);
        const std::string before = f.content();

        f.request();
        EXPECT_EQ(f.dirty(), !saved) << "replaying the history is no edit";
        EXPECT_EQ(f.content(), before);
        EXPECT_EQ(f.session->history().currentIndex(), 2);
        EXPECT_TRUE(f.session->document().currentOperation()) << "the pictures are made on the worker";
        EXPECT_FALSE(f.cardShown());

        EXPECT_EQ(f.settle(), 3) << "a worker turn per position";
        EXPECT_FALSE(f.session->document().currentOperation());
        EXPECT_TRUE(f.cardShown());
        // The step undone before the request is not shown: the timelapse
        // ends on the artwork as it is.
        const auto& frames = f.session->timelapse().frames();
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[0].actionName, "Original");
        EXPECT_EQ(frames[0].pixels[0], 0);
        EXPECT_EQ(frames[1].actionName, "Paint 10");
        EXPECT_EQ(frames[1].pixels[0], 10);
        EXPECT_EQ(frames[2].actionName, "Paint 20");
        EXPECT_EQ(frames[2].historyIndex, 2);
        EXPECT_EQ(frames[2].pixels[0], 20);
        EXPECT_EQ(f.dirty(), !saved);
        EXPECT_EQ(f.content(), before);
        EXPECT_EQ(f.session->history().currentIndex(), 2);
        EXPECT_TRUE(f.alerts.empty());

        // The history still undoes and redoes from where it was.
        f.session->history().redo();
        const Artwork& art = f.session->document().shownArtwork();
        EXPECT_EQ(art.pixel(art.layers[0].id, 0, 0).r, 30);
    }
}

TEST(TimelapseRequestDocument, CancellingLeavesNoPicturesAndNoCard)
{
    TimelapseFixture f;
    f.session->document().writeAs(f.env.documents.file("t1.frn"));
    const std::string before = f.content();
    f.request();
    const auto operation = f.session->document().currentOperation();
    ASSERT_TRUE(operation);
    operation->token().cancel();
    f.settle();
    EXPECT_FALSE(f.session->timelapse().hasFrames());
    EXPECT_FALSE(f.cardShown());
    EXPECT_FALSE(f.dirty());
    EXPECT_EQ(f.content(), before);

    // Asked again, it is made anew.
    f.request();
    f.settle();
    EXPECT_EQ(f.session->timelapse().frames().size(), 3u);
    EXPECT_TRUE(f.cardShown());
}

TEST(TimelapseRequestDocument, ASavedTilemapDocumentStaysClean)
{
    // A stroke, the layer converted to tiles, saved: the conversion's undo
    // and redo announce the layers, which must not mark the document once
    // the replay is over.
    TimelapseFixture f;
    f.session->history().redo();
    ASSERT_TRUE(openConvertToTilemap(*f.session, 0));
    f.session->dialogs().tilemapTileWidth.set(4);
    f.session->dialogs().tilemapTileHeight.set(4);
    ASSERT_TRUE(applyTilemapFromImage(*f.session));
    ASSERT_TRUE(CommandFrame(*f.session).artwork().layers[0].isTilemap);
    f.env.documents.scheduler.advance(1);
    f.session->document().writeAs(f.env.documents.file("tl3.frn"));
    ASSERT_FALSE(f.dirty());
    const std::string before = f.content();

    f.request();
    f.settle();
    f.env.documents.scheduler.advance(1);
    EXPECT_FALSE(f.dirty()) << "the replay marked the saved document";
    EXPECT_EQ(f.content(), before);
    const auto& frames = f.session->timelapse().frames();
    ASSERT_EQ(frames.size(), 5u);
    EXPECT_EQ(frames[4].actionName, "Convert to Tilemap");
    EXPECT_EQ(frames[4].pixels[0], 30);

    // Cancelled half way, the same.
    f.session->timelapse().reset();
    f.request();
    f.env.documents.scheduler.advance(0);
    f.worker.runAll();
    f.env.documents.scheduler.advance(0);
    const auto operation = f.session->document().currentOperation();
    ASSERT_TRUE(operation);
    operation->token().cancel();
    f.settle();
    f.env.documents.scheduler.advance(1);
    EXPECT_FALSE(f.dirty());
    EXPECT_EQ(f.content(), before);
    EXPECT_FALSE(f.session->timelapse().hasFrames());
}

TEST(TimelapseRequestDocument, TheDocumentIsNeverTheReplaysBetweenTurns)
{
    // Between two positions the window shows and edits the document itself:
    // content, history position and active layer as they were, never a
    // position of the replay.
    TimelapseFixture f;
    const std::string before = f.content();
    const Artwork& shown = f.session->document().shownArtwork();
    f.request();
    f.env.documents.scheduler.advance(0);
    int turns = 0;
    while (f.worker.pendingCount() > 0) {
        EXPECT_EQ(f.content(), before) << "after turn " << turns;
        EXPECT_EQ(shown.pixel(shown.layers[0].id, 0, 0).r, 20);
        EXPECT_EQ(f.session->history().currentIndex(), 2);
        f.worker.runAll();
        f.env.documents.scheduler.advance(0);
        ++turns;
    }
    EXPECT_EQ(turns, 3);
}

TEST(TimelapseRequestDocument, AnEditDuringTheReplayEndsIt)
{
    TimelapseFixture f;
    f.request();
    f.env.documents.scheduler.advance(0);
    f.worker.runAll();
    f.paint(40); // the history no longer matches the copy
    f.settle();
    EXPECT_FALSE(f.session->timelapse().hasFrames());
    EXPECT_FALSE(f.cardShown());
    EXPECT_FALSE(f.session->document().currentOperation());
    const Artwork& art = f.session->document().shownArtwork();
    EXPECT_EQ(art.pixel(art.layers[0].id, 0, 0).r, 40);
    EXPECT_EQ(f.session->history().currentIndex(), 3);
    EXPECT_EQ(f.alerts, std::vector<std::string> {"No Timelapse"}) << "it says why there is no dialog";
}

// Fifty one-pixel pencil strokes on a filled canvas, drawn through the
// canvas as a person draws them, then the request: the replay moves one
// artwork through the history, each position made into its picture and
// dropped before the next step runs, so the pixel arrays alive at once stay
// a few canvases above the document's whatever the number of steps; the
// pictures themselves keep to the recorder's memory window.
TEST(TimelapseRequestDocument, TheReplayHoldsAFewCanvasesWhateverTheSteps)
{
    constexpr int side = 256;
    constexpr int strokes = 50;
    constexpr std::size_t canvas = std::size_t(side) * side * 4;
    EditorTestEnvironment env;
    ManualWorker worker;
    EditorServices services = env.services();
    services.tasks = &worker;
    auto session = EditorSession::make(env.documents.makeDocument(side, side), services);
    Artwork art = Artwork::make(side, side);
    art.frames[0].traces[art.layers[0].id].image = PixelBuffer::filled(side, side, 0xFF'28'5A'A0u);
    session->document().loadNewArtwork(std::move(art), std::nullopt);
    env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    session->canvasViewModel().zoomLevel = 1;
    editortest::DocumentCanvasHost host {session->document()};
    ToolManagerToolSource source {session->toolManager()};
    CanvasInput input(host, session->canvasViewModel(), source,
        CanvasInput::Environment {&env.documents.scheduler, &env.center(), env.documents.settings.get()},
        session->id());
    session->toolManager().setCurrentTool(session->toolManager().pencilTool);
    for (int i = 0; i < strokes; ++i) {
        PointerEvent e;
        e.location = {i + 2.5, i + 2.5};
        e.pressure = 1;
        input.mouseDown(e);
        input.mouseUp(e);
        env.documents.scheduler.advance(0);
        session->history().flushPendingStrokes();
        env.documents.scheduler.advance(1);
        while (worker.pendingCount() > 0) {
            worker.runAll();
            env.documents.scheduler.advance(0);
        }
    }
    ASSERT_EQ(session->history().entryCount(), strokes);

    TimelapseRecorder& recorder = session->timelapse();
    recorder.ramWindowBytes = 3 * canvas; // a lowered window: most pictures spill
    recorder.spillFolder = env.documents.file("spill");
    const std::size_t before = pixelMemory::liveBytes();
    pixelMemory::resetPeak();
    // What the pictures hold, spilled ones included: a spilled picture
    // that kept its block would still cost a canvas.
    std::size_t mostInMemory = 0;
    ScopedConnection watch(recorder.framesChanged, recorder.framesChanged.connect([&] {
        std::size_t held = 0;
        for (const auto& frame : recorder.frames()) held += frame.pixels.capacity();
        mostInMemory = std::max(mostInMemory, held);
    }));
    // The pictures that leave the window come with their PNG, made on the
    // worker; the main thread only writes it to the spill file.
    struct Counting final : TimelapseExport {
        TimelapseRecorder& real;
        int plain = 0, spilled = 0;
        explicit Counting(TimelapseRecorder& r)
            : real(r)
        {
        }
        bool hasFrames() const override { return real.hasFrames(); }
        void reset() override { real.reset(); }
        void addFrame(TimelapseFrame frame) override
        {
            ++plain;
            real.addFrame(std::move(frame));
        }
        std::size_t picturesInMemory(std::size_t bytes) const override { return real.picturesInMemory(bytes); }
        void addSpilledFrame(TimelapseFrame frame, std::vector<std::uint8_t> png) override
        {
            ++spilled;
            real.addSpilledFrame(std::move(frame), std::move(png));
        }
    } counting(recorder);
    exportTimelapse(*session, &counting, [](const std::string&, const std::string&) {});
    env.documents.scheduler.advance(0);
    while (worker.pendingCount() > 0) {
        worker.runAll();
        env.documents.scheduler.advance(0);
    }
    ASSERT_EQ(recorder.frames().size(), std::size_t(strokes + 1));
    EXPECT_TRUE(session->dialogs().showTimelapseExportDialog());
    const double peakCanvases = double(pixelMemory::peakBytes() - before) / double(canvas);
    EXPECT_LE(peakCanvases, 3.0) << "pixel arrays alive at once, in canvases above the document";
    EXPECT_LE(mostInMemory, 3 * canvas) << "pictures in memory beyond the window";
    EXPECT_EQ(counting.spilled, strokes + 1 - 3);
    EXPECT_EQ(counting.plain, 3);
    for (int i = 0; i <= strokes; ++i)
        EXPECT_EQ(recorder.frames()[std::size_t(i)].isSpilled(), i < strokes + 1 - 3) << i;

    // Each picture shows its own position: the dot of step i is in picture
    // i and not in picture i - 1, spilled or not.
    const auto at = [&](const std::vector<std::uint8_t>& pixels, int x) {
        const std::size_t o = (std::size_t(x) * side + std::size_t(x)) * 4;
        return pixels.size() == canvas ? std::vector(pixels.begin() + o, pixels.begin() + o + 4) : std::vector<std::uint8_t>();
    };
    const std::vector<std::uint8_t> background = at(recorder.framePixels(0), 2);
    ASSERT_EQ(background.size(), 4u);
    for (const int i : {1, 2, 25, 47, 48, 49, 50}) {
        SCOPED_TRACE(i);
        const std::vector<std::uint8_t> picture = recorder.framePixels(i);
        ASSERT_EQ(picture.size(), canvas);
        EXPECT_NE(at(picture, i + 1), background) << "the dot of its own step";
        if (i < strokes) EXPECT_EQ(at(picture, i + 2), background) << "no dot of a later step";
    }
}

} // namespace
} // namespace ferno
