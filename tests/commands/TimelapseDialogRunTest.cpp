// The Export Timelapse dialog's run: the panel by format, one export on the
// editor's worker, progress on the main thread, Cancel and failures kept in
// the dialog.

#include "../editor/EditorTestSupport.h"
#include "support/ScriptedFilePanel.h"

#include "base/AtomicFile.h"
#include "commands/TimelapseDialogRun.h"
#include "editor/CommandFrame.h"
#include "export/ExportFixtures.h"
#include "export/TimelapseDialogModel.h"
#include "export/TimelapseRecorder.h"
#include "history/BackgroundWorker.h"
#include "platform/image/GifCodec.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

namespace fs = std::filesystem;

// Holds a session with three captured pictures and an open dialog model. The worker runs nothing
// until told to, so a test can look at the state between start() and land(). The session and model
// are declared after the environment, worker and panel they use, so they are destroyed first.
struct Fixture {
    editortest::EditorTestEnvironment env;
    ManualWorker worker;
    testing::ScriptedFilePanel panel;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<TimelapseDialogModel> model;
    int finished = 0;

    Fixture()
    {
        EditorServices services = env.services();
        // The worker has to be in place before the session is made from these services.
        services.tasks = &worker;
        session = EditorSession::make(env.documents.makeDocument(8, 4), services);
        CommandFrame(*session).write(exporttest::animation(8, 4, {100}));
        for (int i = 0; i < 3; ++i)
            session->timelapse().captureFrame(i, CommandFrame(*session).artwork(), "Step", "doc");
        model = std::make_unique<TimelapseDialogModel>(session->timelapse(), session, env.documents.scheduler);
        model->appear();
    }
    // Returns false when no export began, for instance because the panel had no answer queued. The
    // callback counts how often the dialog would close.
    bool start()
    {
        return runTimelapseDialogExport(*session, *model, {&panel, [this] { ++finished; }});
    }
    // The order matters: the worker does the export first, then the scheduler delivers what it
    // posted to the main thread. Until the second call the model and the recorder have not heard
    // of the result.
    void land()
    {
        worker.runAll();
        env.documents.scheduler.advance(0);
    }
};

TEST(TimelapseDialogRun, GifWrittenWholeWithProgressThenTheDialogCloses)
{
    Fixture f;
    const fs::path out = f.env.documents.file("walk.gif");
    f.panel.answers.push_back(out);
    TimelapseRecorder& recorder = f.session->timelapse();
    std::vector<int> done;
    ScopedConnection watch(recorder.exportChanged, recorder.exportChanged.connect([&] {
        // Skips the signal sent when the export ends, so the last entry is the last progress
        // count.
        if (recorder.isExporting()) done.push_back(recorder.exportFramesDone());
    }));
    ASSERT_TRUE(f.start());
    ASSERT_EQ(f.panel.requests.size(), 1u);
    EXPECT_EQ(f.panel.requests[0].kind, FilePanelRequest::Kind::save);
    EXPECT_EQ(f.panel.requests[0].title, "Export Timelapse");
    EXPECT_EQ(f.panel.requests[0].proposedName, "timelapse.gif");
    EXPECT_TRUE(f.model->isExporting);
    EXPECT_FALSE(f.model->canConfirm()) << "one export at a time";
    // Three captured pictures plus one closing frame that holds the last picture.
    EXPECT_EQ(recorder.exportTotalFrames(), 4);
    f.land();
    ASSERT_FALSE(done.empty());
    EXPECT_EQ(done.back(), 4) << "progress reaches the last picture";
    EXPECT_FALSE(recorder.isExporting());
    EXPECT_FALSE(f.model->isExporting);
    EXPECT_EQ(f.finished, 1);
    const std::string bytes = readFile(out);
    EXPECT_EQ(decodeGif(std::vector<std::uint8_t>(bytes.begin(), bytes.end())).frames.size(), 4u);
}

TEST(TimelapseDialogRun, DestinationsByFormatAndACancelledPanel)
{
    Fixture f;
    f.model->format = TimelapseFormat::video;
    f.model->codec = TimelapseVideoCodec::proRes422;
    EXPECT_FALSE(f.start()) << "the panel was cancelled";
    // The proposed extension follows the codec: ProRes asks for .mov. With no answer queued the
    // panel counts as cancelled, and no task may reach the worker.
    EXPECT_EQ(f.panel.requests.back().proposedName, "timelapse.mov");
    EXPECT_FALSE(f.model->isExporting);
    EXPECT_EQ(f.worker.pendingCount(), 0u);

    // A PNG sequence goes into a sub-folder named after the export.
    f.model->format = TimelapseFormat::pngSequence;
    // The name tries to climb out of the chosen folder. Only its last part is used, so the files
    // land in "walk" inside that folder.
    f.model->exportName = "../walk";
    const fs::path chosen = f.env.documents.file("pictures");
    fs::create_directories(chosen);
    f.panel.answers.push_back(chosen);
    ASSERT_TRUE(f.start());
    EXPECT_EQ(f.panel.requests.back().kind, FilePanelRequest::Kind::chooseFolder);
    EXPECT_EQ(f.panel.requests.back().title, "Choose folder for PNG sequence");
    EXPECT_EQ(f.panel.requests.back().prompt, "Export Here");
    f.land();
    for (const char* name : {"timelapse_0000.png", "timelapse_0001.png", "timelapse_0002.png"})
        EXPECT_TRUE(fs::exists(chosen / "walk" / name)) << name;
    // The closing hold adds a frame to a GIF but no file to a sequence, so three captures give
    // numbers 0000 to 0002.
    EXPECT_FALSE(fs::exists(chosen / "timelapse_0003.png"));
    EXPECT_EQ(f.finished, 1);
}

TEST(TimelapseDialogRun, CancelAndFailureStayInTheDialogAndWriteNothing)
{
    Fixture f;
    const fs::path out = f.env.documents.file("kept.gif");
    f.panel.answers.push_back(out);
    ASSERT_TRUE(f.start());
    // The export is still waiting on the worker, so the request only changes the title for now.
    // The message and the reset of both flags arrive with land().
    f.model->requestCancel();
    EXPECT_EQ(f.model->progressTitle(), "Cancelling GIF…");
    f.land();
    EXPECT_FALSE(fs::exists(out));
    EXPECT_EQ(f.finished, 0);
    EXPECT_FALSE(f.model->isExporting);
    EXPECT_FALSE(f.model->didRequestCancel);
    EXPECT_EQ(f.model->message, "The export was cancelled; nothing was written.");
    EXPECT_FALSE(f.session->timelapse().isExporting());

    // A folder that does not exist: the write fails, the message says so,
    // and no temporary file is left anywhere near.
    const fs::path missing = f.env.documents.file("nowhere") / "walk.gif";
    f.panel.answers.push_back(missing);
    ASSERT_TRUE(f.start());
    EXPECT_EQ(f.model->message, "") << "a new export clears the last message";
    f.land();
    EXPECT_EQ(f.finished, 0);
    EXPECT_NE(f.model->message.find("could not be written"), std::string::npos) << f.model->message;
    // The export must not create the missing folder on its own.
    EXPECT_FALSE(fs::exists(missing.parent_path()));
    for (const auto& entry : fs::directory_iterator(f.env.documents.file("")))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

    // A dialog closed during an export stops it; what lands later finds no dialog.
    f.panel.answers.push_back(out);
    ASSERT_TRUE(f.start());
    // The job is still queued when its dialog goes away, so its callbacks must cope with a model
    // that no longer exists. The first run was cancelled and left no file, so finding none at this
    // path is a real check.
    f.model.reset();
    f.land();
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(f.session->timelapse().isExporting());
}

} // namespace
} // namespace ferno
