// Exporting the timelapse through the save panel, over an editor session
// with a fake file panel and a worker run by hand.

#include "../editor/EditorTestSupport.h"
#include "support/ScriptedFilePanel.h"

#include "base/AtomicFile.h"
#include "commands/FrameCommands.h"
#include "commands/TimelapseExportCommand.h"
#include "documents/CommandNames.h"
#include "documents/DialogState.h"
#include "editor/CommandFrame.h"
#include "export/TimelapseRecorder.h"
#include "history/BackgroundWorker.h"
#include "platform/image/GifCodec.h"
#include "shell/FilePorts.h"

#include "export/ExportFixtures.h"

#include <gtest/gtest.h>

#include <deque>

namespace ferno {
namespace {

namespace fs = std::filesystem;

using FakePanel = testing::ScriptedFilePanel;

// Runs the export the way the menu command does: through the registered routes, with a port that
// opens the scripted panel and collects error messages. The ports capture the address of this
// fixture, so it must stay where it was built.
struct Fixture {
    editortest::EditorTestEnvironment env;
    ManualWorker worker;
    FakePanel panel;
    std::vector<std::string> errors;
    std::shared_ptr<EditorSession> session;

    Fixture()
    {
        FrameCommandPorts ports;
        ports.timelapse = [](EditorSession& s) -> TimelapseExport* { return &s.timelapse(); };
        ports.presentTimelapseExport = [this](EditorSession& s) {
            // Passes the session's own recorder, the same one the tests read their counters from.
            exportTimelapseWithDefaults(
                s, s.timelapse(), {&panel, [this](const std::string& m) { errors.push_back(m); }});
        };
        registerFrameCommands(env.routes, ports);
        EditorServices services = env.services();
        // Set before the session is made, so that its exports queue on the hand-run worker.
        services.tasks = &worker;
        session = EditorSession::make(env.documents.makeDocument(8, 4), services);
        env.focused = session->id();
        CommandFrame(*session).write(exporttest::animation(8, 4, {100}));
        for (int i = 0; i < 3; ++i)
            session->timelapse().captureFrame(i, CommandFrame(*session).artwork(), "Step", "doc");
    }
    // Runs one export from start to end: the command queues it, the worker writes it and the
    // scheduler delivers the outcome. A failed ASSERT here leaves only this helper; the calling
    // test carries on.
    void exportNow()
    {
        ASSERT_TRUE(session->run(command::exportTimelapse));
        worker.runAll();
        env.documents.scheduler.advance(0);
    }
};

TEST(TimelapseExportCommand, GifThroughTheSavePanelWithTheDefaults)
{
    Fixture f;
    const fs::path out = f.env.documents.file("tl.gif");
    f.panel.answers.push_back(out);
    f.exportNow();
    ASSERT_EQ(f.panel.requests.size(), 1u);
    EXPECT_EQ(f.panel.requests[0].kind, FilePanelRequest::Kind::save);
    EXPECT_EQ(f.panel.requests[0].title, "Export Timelapse");
    EXPECT_EQ(f.panel.requests[0].proposedName, "timelapse.gif");
    EXPECT_FALSE(f.session->dialogs().showTimelapseExportDialog()) << "the panel stands in for the card";
    EXPECT_TRUE(f.errors.empty());
    EXPECT_FALSE(f.session->timelapse().isExporting());
    const std::string bytes = readFile(out);
    const AnimatedImage gif = decodeGif(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(gif.frames.size(), 4u) << "three pictures and the 2 s hold";
    // The artwork is 8 × 4, so a scale of 4 gives 32 × 16.
    EXPECT_EQ(gif.width, 32) << "scale 4";
    EXPECT_EQ(gif.height, 16);
}

// The dialog reads the recorder's counters: they move with every picture on
// the main thread and go back to idle when the export ends.
TEST(TimelapseExportCommand, RecorderCountsThePicturesAsTheyAreWritten)
{
    Fixture f;
    TimelapseRecorder& recorder = f.session->timelapse();
    std::vector<int> done;
    ScopedConnection watch(recorder.exportChanged, recorder.exportChanged.connect([&] {
        // Records -1 for a signal that arrives while idle, which makes the end of the export
        // visible in the list.
        done.push_back(recorder.isExporting() ? recorder.exportFramesDone() : -1);
    }));
    f.panel.answers.push_back(f.env.documents.file("count.gif"));
    ASSERT_TRUE(f.session->run(command::exportTimelapse));
    // The total is known as soon as the command returns, before the worker has done anything.
    EXPECT_EQ(recorder.exportTotalFrames(), 4) << "three pictures and the hold";
    f.worker.runAll();
    EXPECT_EQ(recorder.exportFramesDone(), 0) << "nothing moves off the main thread";
    f.env.documents.scheduler.advance(0);
    // One signal at the start, one after each of the four frames, and one when the recorder is
    // idle again. A skipped or repeated count would show in this list.
    EXPECT_EQ(done, (std::vector<int> {0, 1, 2, 3, 4, -1}));
    EXPECT_FALSE(recorder.isExporting());
}

TEST(TimelapseExportCommand, DestinationsByFileType)
{
    struct Case {
        const char* chosen;
        // No value means that the file type is refused.
        std::optional<TimelapseFormat> format;
        const char* written;
    };
    // The extension is matched without regard to case, but the path keeps its spelling, as
    // "/x/a.GIF" shows. A .png stands for a whole sequence, so the extension is removed and the
    // rest becomes the folder name.
    const Case cases[] = {
        {"/x/a.gif", TimelapseFormat::gif, "/x/a.gif"},
        {"/x/a.GIF", TimelapseFormat::gif, "/x/a.GIF"},
        {"/x/shots.png", TimelapseFormat::pngSequence, "/x/shots"},
        {"/x/a.mp4", TimelapseFormat::video, "/x/a.mp4"},
        {"/x/a.mov", TimelapseFormat::video, "/x/a.mov"},
        {"/x/a.txt", std::nullopt, ""},
        {"/x/a", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const auto d = timelapseDestinationFor(c.chosen);
        // Both sides must agree before either is dereferenced below, so this is an ASSERT.
        ASSERT_EQ(d.has_value(), c.format.has_value()) << c.chosen;
        if (!d) continue;
        EXPECT_EQ(d->format, *c.format) << c.chosen;
        EXPECT_EQ(d->path, fs::path(c.written)) << c.chosen;
    }

    // Both extensions mean video, so the codec is what tells them apart.
    EXPECT_EQ(timelapseDestinationFor("/x/a.mov")->codec, TimelapseVideoCodec::proRes422);
    EXPECT_EQ(timelapseDestinationFor("/x/a.mp4")->codec, TimelapseVideoCodec::h264);

    // The three exports share one session, so each must leave the recorder idle for the next one
    // to start.
    Fixture f;
    f.panel.answers.push_back(f.env.documents.file("movie.mp4"));
    f.exportNow();
    // Only the size is checked, as a sign that real content was written; the video is not decoded.
    EXPECT_GT(fs::file_size(f.env.documents.file("movie.mp4")), 100u);
    f.panel.answers.push_back(f.env.documents.file("shots.png"));
    f.exportNow();
    EXPECT_TRUE(fs::exists(f.env.documents.file("shots") / "timelapse_0002.png"));
    EXPECT_FALSE(fs::exists(f.env.documents.file("shots") / "timelapse_0003.png"));

    f.panel.answers.push_back(f.env.documents.file("notes.txt"));
    f.exportNow();
    // Exactly one error also shows that the video and PNG exports before it reported none.
    ASSERT_EQ(f.errors.size(), 1u);
    // The message has to name a file type that does work, not merely refuse this one.
    EXPECT_NE(f.errors[0].find(".gif"), std::string::npos);
}

} // namespace
} // namespace ferno
