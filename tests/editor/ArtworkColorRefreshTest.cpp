// The artwork-colours palette follows document changes: one refresh 0.6 s
// after the last change, none of the frequent kinds on a large canvas, none
// while the timeline plays; the scan runs on the worker.

#include "EditorTestSupport.h"

#include "history/BackgroundWorker.h"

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

} // namespace
} // namespace ferno
