// The artwork-colours palette follows document changes: one refresh 0.6 s
// after the last change, none of the frequent kinds on a large canvas, none
// while the timeline plays; the scan runs on the worker, never on the
// thread that made the change, and lands only while it tells the truth.

#include "DocumentCanvasHost.h"
#include "EditorTestSupport.h"

#include "canvas/ArtworkColorScan.h"
#include "history/BackgroundWorker.h"
#include "model/PaletteIndexPlanes.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

namespace ferno {
namespace {

using editortest::EditorTestEnvironment;

struct RefreshFixture {
    EditorTestEnvironment env;
    ManualWorker worker;
    std::shared_ptr<EditorSession> session;
    int scans = 0;
    static constexpr PixelColor painted {10, 20, 30, 255};

    explicit RefreshFixture(int width = 4, int height = 4)
    {
        EditorServices services = env.services();
        services.tasks = &worker;
        auto document = env.documents.makeDocument(width, height);
        // One painted pixel, so a scan has a colour to find.
        Artwork artwork = Artwork::make(width, height);
        artwork.setPixel(0, 0, 0, painted);
        document->loadNewArtwork(std::move(artwork), std::nullopt);
        clock().advance(DocumentState::loadGracePeriod);
        session = EditorSession::make(std::move(document), services);
        env.focused = session->id();
    }
    ManualScheduler& clock() { return env.documents.scheduler; }
    void change(std::string_view aspect) { postDocumentMutated(env.center(), aspect, session->id()); }
    // Runs the scans that were started and lands their results.
    void finishScans()
    {
        scans += int(worker.pendingCount());
        worker.runAll();
        clock().runPending();
    }
};

TEST(ArtworkColorRefresh, ABurstGivesOneRefreshAfterTheLastChange)
{
    RefreshFixture f;
    for (int i = 0; i < 10; ++i) {
        f.change(aspect::layers);
        f.clock().advance(0.1);
        f.finishScans();
    }
    EXPECT_EQ(f.scans, 0);
    f.clock().advance(0.49);
    f.finishScans();
    EXPECT_EQ(f.scans, 0) << "0.59 s after the last change";
    f.clock().advance(0.01);
    f.finishScans();
    EXPECT_EQ(f.scans, 1);
    ASSERT_TRUE(f.session->palettes().documentPalette().has_value());
    EXPECT_EQ(f.session->palettes().documentPalette()->colors, std::vector<PixelColor> {RefreshFixture::painted});
}

TEST(ArtworkColorRefresh, LargeCanvasesSkipFrequentAspects)
{
    struct Case {
        int width, height;
        std::string_view aspect;
        int scans;
    };
    const Case cases[] {
        {1000, 1000, aspect::drawing, 0},
        {1000, 1000, aspect::effects, 0},
        {1000, 1000, aspect::layers, 1},
        {999, 1000, aspect::drawing, 1},
    };
    for (const Case& c : cases) {
        RefreshFixture f(c.width, c.height);
        f.change(c.aspect);
        f.clock().advance(0.6);
        f.finishScans();
        EXPECT_EQ(f.scans, c.scans) << c.width << " x " << c.height << " " << c.aspect;
    }
}

TEST(ArtworkColorRefresh, NothingLandsWhileTheTimelinePlays)
{
    RefreshFixture f;
    bool playing = false;
    f.session->isTimelinePlaying = [&] { return playing; };
    f.change(aspect::layers);
    playing = true;
    f.change(aspect::layers); // cancels the pending refresh, schedules none
    playing = false;
    f.clock().advance(1.0);
    f.finishScans();
    EXPECT_EQ(f.scans, 0);
    EXPECT_FALSE(f.session->palettes().documentPalette().has_value());
}

TEST(ArtworkColorRefresh, FollowsAPaletteChoiceOfAnIndexedArtworkThroughUndoAndRedo)
{
    // Three frames of an indexed artwork over red and green; a palette of
    // blue and yellow chosen in the panel repaints every cel, one a turn.
    constexpr PixelColor red {255, 0, 0, 255}, green {0, 255, 0, 255};
    constexpr PixelColor blue {0, 0, 255, 255}, yellow {255, 255, 0, 255};
    EditorTestEnvironment env;
    ManualWorker worker;
    EditorServices services = env.services();
    services.tasks = &worker;
    Artwork artwork = Artwork::make(4, 4);
    artwork.insertFrame(1, 100);
    artwork.insertFrame(2, 100);
    for (int f = 0; f < 3; ++f) {
        artwork.activeFrameIndex = f;
        artwork.setPixel(0, f, 0, red);
        artwork.setPixel(0, f, 1, green);
    }
    artwork.activeFrameIndex = 0;
    artwork.palettes = {Palette("Warm", {red, green})};
    artwork.activePaletteIndex = 0;
    for (Frame& frame : artwork.frames)
        for (auto& [id, cel] : frame.traces) convertToIndexed(cel.image, artwork.palettes[0]);
    artwork.colorMode = ColorMode::indexed;
    auto document = env.documents.makeDocument(4, 4);
    document->loadNewArtwork(std::move(artwork), std::nullopt);
    env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    auto session = EditorSession::make(document, services);
    env.focused = session->id();
    session->runSetup();
    const auto settle = [&] {
        for (int turn = 0; turn < 4; ++turn) {
            env.documents.scheduler.advance(0.4);
            worker.runAll();
        }
    };
    const auto artworkColors = [&] {
        const auto& palette = session->palettes().documentPalette();
        std::set<std::uint32_t> out;
        if (palette)
            for (const PixelColor& c : palette->colors) out.insert(c.packed());
        return out;
    };
    const std::set<std::uint32_t> warm {red.packed(), green.packed()}, cold {blue.packed(), yellow.packed()};
    PaletteLibrary& library = session->palettes();
    library.addPalette(Palette("Cold", {blue, yellow}));
    const auto& list = library.manager().palettes();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == "Cold") library.manager().selectPalette(int(i));
    settle();
    ASSERT_EQ(document->shownArtwork().pixel(document->shownArtwork().layers[0].id, 0, 0), blue);
    EXPECT_EQ(artworkColors(), cold);

    document->historyManager().undo();
    settle();
    EXPECT_EQ(artworkColors(), warm);
    document->historyManager().redo();
    settle();
    EXPECT_EQ(artworkColors(), cold);
}

// A session over two layers and six frames, each frame with colours of
// its own, wired as the program wires it: a worker for the scans and the
// canvas input for strokes.
struct ScanFixture {
    EditorTestEnvironment env;
    ManualWorker worker;
    std::shared_ptr<DocumentState> document;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<editortest::DocumentCanvas> canvas;

    static Artwork sixFrames(std::uint8_t tint)
    {
        Artwork art = Artwork::make(16, 16);
        art.addLayer();
        for (int f = 1; f < 6; ++f) art.insertFrame(f, 100);
        for (int f = 0; f < 6; ++f) {
            art.activeFrameIndex = f;
            art.setPixel(0, f, 0, {std::uint8_t(10 * f), tint, 2, 255});
            art.setPixel(1, f, 1, {std::uint8_t(10 * f), tint, 4, 128});
        }
        art.activeFrameIndex = 0;
        return art;
    }

    ScanFixture()
    {
        EditorServices services = env.services();
        services.tasks = &worker;
        document = env.documents.makeDocument(16, 16);
        document->loadNewArtwork(sixFrames(1), std::nullopt);
        clock().advance(DocumentState::loadGracePeriod);
        session = EditorSession::make(document, services);
        env.focused = session->id();
        canvas = std::make_unique<editortest::DocumentCanvas>(env, *session);
    }
    ManualScheduler& clock() { return env.documents.scheduler; }
    const Artwork& shown() const { return document->shownArtwork(); }
    std::vector<PixelColor> palette() const
    {
        const auto& generated = session->palettes().documentPalette();
        return generated ? generated->colors : std::vector<PixelColor> {};
    }
    bool holds(PixelColor color) const
    {
        const auto colors = palette();
        return std::find(colors.begin(), colors.end(), color) != colors.end();
    }
    static std::vector<std::uint32_t> sorted(const std::vector<PixelColor>& colors)
    {
        std::vector<std::uint32_t> out;
        for (const PixelColor& c : colors) out.push_back(c.packed());
        std::sort(out.begin(), out.end());
        return out;
    }
    // The palette holds exactly the colours the artwork shows (in the order
    // the palette keeps, which follows the order it had).
    bool showsTheArtworksColours() const
    {
        const auto exact = uniqueArtworkColors(shown(), ArtworkColorScan::maxColors);
        return sorted(palette()) == sorted(exact) && palette().size() == exact.size();
    }
    void stroke(PixelColor color, int y)
    {
        ToolManager& tools = session->toolManager();
        tools.setCurrentTool(tools.pencilTool);
        tools.setForegroundColor(color);
        canvas->input.mouseDown(editortest::pointerAt(2.5, y + 0.5));
        canvas->input.mouseDragged(editortest::pointerAt(9.5, y + 0.5));
        canvas->input.mouseUp(editortest::pointerAt(9.5, y + 0.5));
        // The stroke's hand-over and its step; the scan waits for the worker.
        clock().advance(0);
        document->historyManager().flushPendingStrokes();
    }
    // Writes the artwork without telling anyone, as a repaint does.
    template <class Edit> void silently(Edit change)
    {
        FernoFileDocument edited = document->artwork();
        change(edited.artwork);
        document->clearSilentArtwork(std::move(edited));
    }
    // Timers, scans and their landings until nothing is left.
    void settle()
    {
        for (int turn = 0; turn < 4; ++turn) {
            clock().advance(1.0);
            worker.runAll();
            clock().runPending();
        }
    }
};

TEST(ArtworkColorRefresh, ShowingOrReplacingTheArtworkGathersItsColoursOnTheWorker)
{
    ScanFixture f;
    f.session->runSetup();
    // The palette comes, and is chosen, when the scan lands.
    EXPECT_TRUE(f.palette().empty()) << "gathered on the thread that showed the artwork";
    f.settle();
    EXPECT_EQ(f.palette(), uniqueArtworkColors(f.shown(), ArtworkColorScan::maxColors));
    ASSERT_TRUE(f.session->palettes().activePalette().has_value());
    EXPECT_EQ(f.session->palettes().activePalette()->id, PaletteLibrary::documentPaletteID);

    // Another artwork put in the document: its colours come the same way.
    const std::vector<PixelColor> before = f.palette();
    f.document->loadNewArtwork(ScanFixture::sixFrames(7), std::nullopt);
    EXPECT_EQ(f.palette(), before);
    f.settle();
    EXPECT_TRUE(f.showsTheArtworksColours());
}

TEST(ArtworkColorRefresh, StrokesLandTheirColoursCompositingOnlyTheFramesTheyReach)
{
    ScanFixture f;
    f.session->runSetup();
    f.settle();
    const int afterSetup = f.session->colorScanFramesComposited();
    EXPECT_EQ(afterSetup, 6);

    const PixelColor red {250, 0, 0, 255}, blue {0, 0, 250, 255};
    f.stroke(red, 5);
    EXPECT_TRUE(!f.holds(red)) << "gathered by the stroke itself";
    f.settle();
    EXPECT_TRUE(f.showsTheArtworksColours());
    EXPECT_TRUE(f.holds(red));
    EXPECT_EQ(f.session->colorScanFramesComposited(), afterSetup + 1);

    // On another frame, then undone: each scan composites the one frame.
    f.silently([](Artwork& art) { art.activeFrameIndex = 4; });
    f.stroke(blue, 8);
    f.settle();
    EXPECT_TRUE(f.showsTheArtworksColours());
    EXPECT_EQ(f.session->colorScanFramesComposited(), afterSetup + 2);
    f.document->historyManager().undo();
    f.settle();
    EXPECT_TRUE(f.showsTheArtworksColours());
    EXPECT_TRUE(!f.holds(blue));
    EXPECT_TRUE(f.holds(red));
    EXPECT_EQ(f.session->colorScanFramesComposited(), afterSetup + 3);
}

TEST(ArtworkColorRefresh, AScanOfAnArtworkChangedSinceNeverLands)
{
    ScanFixture f;
    f.session->runSetup();
    f.settle();
    const PixelColor stale {90, 90, 90, 255}, fresh {60, 60, 60, 255};
    // A change is told, its scan starts on a copy; then the artwork changes
    // again without a word (the grey it scanned painted over).
    f.silently([&](Artwork& art) { art.frames[3].trace(art.layers[0].id)->image.writePixel(5, 5, stale); });
    postDocumentMutated(f.env.center(), aspect::layers, f.session->id());
    f.clock().advance(EditorSession::artworkColorsDelay);
    ASSERT_EQ(f.worker.pendingCount(), 1u);
    f.silently([&](Artwork& art) { art.frames[3].trace(art.layers[0].id)->image.writePixel(5, 5, fresh); });
    f.worker.runAll();
    f.clock().runPending();
    EXPECT_TRUE(!f.holds(stale)) << "a stale scan landed";
    // It is scanned again, and that one lands.
    f.settle();
    EXPECT_TRUE(f.showsTheArtworksColours());
    EXPECT_TRUE(f.holds(fresh));

    // A scan that finishes while a stroke waits for its hand-over is dropped.
    bool holding = false;
    f.session->strokeAwaitingCommit = [&] { return holding; };
    f.silently([&](Artwork& art) { art.frames[3].trace(art.layers[0].id)->image.writePixel(6, 6, stale); });
    postDocumentMutated(f.env.center(), aspect::layers, f.session->id());
    f.clock().advance(EditorSession::artworkColorsDelay);
    holding = true;
    f.worker.runAll();
    f.clock().runPending();
    holding = false;
    EXPECT_TRUE(!f.holds(stale));
}

TEST(ArtworkColorRefresh, ClosingTheDocumentWhileAScanRunsIsSafe)
{
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "scan on the worker" : "scan waiting for its timer");
        ScanFixture f;
        f.session->runSetup();
        postDocumentMutated(f.env.center(), aspect::layers, f.session->id());
        if (started) f.clock().advance(EditorSession::artworkColorsDelay);
        f.canvas.reset();
        f.session.reset();
        f.document.reset();
        f.worker.runAll();
        f.clock().advance(1.0);
        f.clock().runPending();
        EXPECT_EQ(f.worker.pendingCount(), 0u);
    }
}

} // namespace
} // namespace ferno
