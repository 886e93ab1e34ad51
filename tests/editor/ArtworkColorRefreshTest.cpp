// The artwork-colours palette follows document changes: one refresh 0.6 s
// after the last change, none of the frequent kinds on a large canvas, none
// while the timeline plays; the scan runs on the worker.

#include "EditorTestSupport.h"

#include "history/BackgroundWorker.h"
#include "model/PaletteIndexPlanes.h"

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

} // namespace
} // namespace ferno
