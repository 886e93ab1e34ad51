// Asking for a timelapse with nothing recorded makes one picture per
// history position, and is no edit: the document keeps its content, its
// unsaved mark and its history position, before and after the pictures are
// made on the worker, and also when the job is cancelled.

#include "EditorTestSupport.h"

#include "commands/TimelapseRequest.h"
#include "documents/DialogState.h"
#include "editor/CommandFrame.h"
#include "export/TimelapseRecorder.h"
#include "history/BackgroundWorker.h"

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
        exportTimelapse(*session, &session->timelapse(),
            [this](const std::string& message, const std::string&) { alerts.push_back(message); });
    }
    std::string content() const { return JsonCodec<Artwork>::write(session->document().shownArtwork()).dump(); }
    bool dirty() const { return session->document().isDirty(); }
    bool cardShown() const { return session->dialogs().showTimelapseExportDialog(); }
    void settle()
    {
        worker.runAll();
        env.documents.scheduler.advance(0);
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

        f.settle();
        EXPECT_FALSE(f.session->document().currentOperation());
        EXPECT_TRUE(f.cardShown());
        const auto& frames = f.session->timelapse().frames();
        ASSERT_EQ(frames.size(), 4u);
        EXPECT_EQ(frames[0].actionName, "Original");
        EXPECT_EQ(frames[0].pixels[0], 0);
        EXPECT_EQ(frames[2].pixels[0], 20);
        EXPECT_EQ(frames[3].actionName, "Paint 30");
        EXPECT_EQ(frames[3].pixels[0], 30);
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
    EXPECT_EQ(f.session->timelapse().frames().size(), 4u);
    EXPECT_TRUE(f.cardShown());
}

} // namespace
} // namespace ferno
