// "showExportDialog" as the Export items of the File menu post it (it
// opens the Export dialog on its mode), and the export with the defaults
// of that mode, over an editor session with a fake file panel and a worker
// run by hand.

#include "../editor/EditorTestSupport.h"
#include "support/ScriptedFilePanel.h"

#include "base/AllocationFaults.h"
#include "base/AtomicFile.h"
#include "commands/ExportCommands.h"
#include "commands/ExportDialogRun.h"
#include "documents/CommandNames.h"
#include "documents/ProgressOperation.h"
#include "editor/CommandFrame.h"
#include "export/ExportDialogModel.h"
#include "export/ExportRequest.h"
#include "export/SpriteSheetMetadata.h"
#include "history/BackgroundWorker.h"
#include "platform/image/GifCodec.h"
#include "platform/image/PngCodec.h"
#include "render/FlattenFrame.h"
#include "shell/DocumentStateShell.h"
#include "shell/FilePorts.h"
#include "shell/FileTransfers.h"
#include "shell/MenuModel.h"

#include "export/ExportFixtures.h"
#include "support/ApngReader.h"
#include "support/FakeShell.h"

#include <gtest/gtest.h>

#include <deque>

namespace ferno {
namespace {

namespace fs = std::filesystem;

using FakePanel = testing::ScriptedFilePanel;

struct Fixture {
    editortest::EditorTestEnvironment env;
    ManualWorker worker;
    FakePanel panel;
    std::vector<std::string> errors;
    std::shared_ptr<EditorSession> session;
    Artwork artwork = exporttest::animation(16, 8, {100, 40, 250});

    ExportCommandPorts ports {&panel, [this](const std::string& m) { errors.push_back(m); }};

    Fixture()
    {
        registerExportCommands(env.routes, ports);
        EditorServices services = env.services();
        services.tasks = &worker;
        session = EditorSession::make(env.documents.makeDocument(16, 8), services);
        env.focused = session->id();
        CommandFrame(*session).write(artwork);
        // The artwork's colours are gathered on the worker first: the
        // export's own jobs are what the tests count.
        env.documents.scheduler.advance(0);
        worker.runAll();
        env.documents.scheduler.advance(0);
    }
    void post(std::optional<std::string> mode)
    {
        std::map<std::string, std::any> info;
        if (mode) info["mode"] = *mode;
        env.center().post(Notification {std::string(command::showExportDialog), nullptr, std::move(info)});
        env.documents.scheduler.advance(0);
        // The dialog opens on the mode; its defaults export as the dialog
        // does without changes.
        EXPECT_TRUE(session->dialogs().showExportDialog());
        session->dialogs().showExportDialog.set(false);
        exportWithDefaults(*session, session->dialogs().exportInitialMode(), ports);
        env.documents.scheduler.advance(0);
    }
    void finishJobs()
    {
        worker.runAll();
        env.documents.scheduler.advance(0);
    }
    fs::path file(const std::string& name) { return env.documents.file(name); }
    std::vector<std::uint8_t> read(const fs::path& p)
    {
        const std::string s = readFile(p);
        return {s.begin(), s.end()};
    }
};

std::vector<std::uint8_t> normalised(std::vector<std::uint8_t> px)
{
    for (std::size_t i = 0; i < px.size(); i += 4)
        if (px[i + 3] == 0) std::fill_n(px.begin() + std::ptrdiff_t(i), 3, 0);
    return px;
}

TEST(ExportCommandsTest, ExportAnimationToAChosenGifRunsAsAJobAndDecodesBackFrameForFrame)
{
    Fixture f;
    EXPECT_TRUE(f.env.routes.isReceived(command::showExportDialog));
    f.panel.answers.push_back(f.file("out.gif"));
    f.post("Animation");
    ASSERT_EQ(f.panel.requests.size(), 1u);
    EXPECT_EQ(f.panel.requests[0].kind, FilePanelRequest::Kind::save);
    EXPECT_EQ(f.panel.requests[0].extensions, (std::vector<std::string> {"gif", "png", "apng", "webp", "mp4"}));
    EXPECT_EQ(f.session->dialogs().exportInitialMode(), ExportMode::animation);
    // The job covers the document until it lands; nothing is written before.
    ASSERT_TRUE(f.session->document().currentOperation());
    EXPECT_FALSE(fs::exists(f.file("out.gif")));
    f.finishJobs();
    EXPECT_FALSE(f.session->document().currentOperation());
    EXPECT_TRUE(f.errors.empty());
    const AnimatedImage gif = decodeGif(f.read(f.file("out.gif")));
    ASSERT_EQ(gif.frames.size(), 3u);
    const int centiseconds[] = {10, 4, 25};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(normalised(gif.frames[std::size_t(i)].image.pixels), normalised(flattenFrame(i, f.artwork))) << i;
        EXPECT_EQ(gif.frames[std::size_t(i)].gifDelayCentiseconds, centiseconds[i]);
    }
}

TEST(ExportCommandsTest, FileMenuExportAnimationReachesTheFocusedSession)
{
    // The File menu over the session's own notification centre, with the
    // session's document focused: choosing the item is the whole path.
    Fixture f;
    FocusTracker focus;
    ShortcutManager shortcuts {f.env.documents.settings->store(), f.env.center()};
    test::FakeServices services;
    RecentDocuments recent {f.env.documents.settings->store()};
    RecentlyClosedFiles closed;
    MenuEnvironment menus {focus, shortcuts, f.env.center(), services, *f.env.documents.settings, recent, closed};
    menus.isCommandReceived = [&](std::string_view name) { return f.env.routes.isReceived(name); };
    DocumentStateShell shown(f.session->document());
    focus.addWindow(1);
    focus.setFocusedDocument(1, &shown);
    focus.activateWindow(1);
    f.env.focused = shown.id();

    const auto bar = buildMenuBar(menus);
    const MenuItem* item = findMenuItem(bar, "file.export.animation");
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->enabled);
    item->action();
    f.env.documents.scheduler.advance(0);
    // The focused document's Export dialog opens on the animation.
    EXPECT_TRUE(f.session->dialogs().showExportDialog());
    EXPECT_EQ(f.session->dialogs().exportInitialMode(), ExportMode::animation);
    EXPECT_TRUE(f.panel.requests.empty());
}

// After an animation exported from the dialog, the plain Export... opens
// the document's next dialog on the animation and the format it wrote.
TEST(ExportCommandsTest, ThePlainExportOpensOnTheLastExportsModeAndFormat)
{
    Fixture f;
    const auto dialog = [&](ExportMode mode) {
        ExportDialogModel::Ports ports;
        ports.scheduler = &f.env.documents.scheduler;
        ports.remembered = f.session->dialogs().exportChoices();
        return std::make_unique<ExportDialogModel>(CommandFrame::read(*f.session), mode, std::move(ports));
    };
    const auto open = [&] {
        f.env.center().post(Notification {std::string(command::showExportDialog), nullptr, {}});
        f.env.documents.scheduler.advance(0);
        EXPECT_TRUE(f.session->dialogs().showExportDialog());
        f.session->dialogs().showExportDialog.set(false);
        return dialog(f.session->dialogs().exportInitialMode());
    };
    // Never exported: the frame, as a PNG.
    EXPECT_EQ(open()->mode(), ExportMode::currentFrame);

    auto model = dialog(ExportMode::animation);
    model->setFormat(ExportFormat::apng);
    f.panel.answers.push_back(f.file("walk.png"));
    ExportDialogRunPorts ports;
    ports.panel = &f.panel;
    ASSERT_TRUE(runExportDialog(*f.session, *model, ports));
    f.finishJobs();
    ASSERT_TRUE(fs::exists(f.file("walk.png")));

    auto next = open();
    EXPECT_EQ(next->mode(), ExportMode::animation);
    EXPECT_EQ(next->format(), ExportFormat::apng);
    // A menu item naming its mode still opens on that mode.
    f.env.center().post(
        Notification {std::string(command::showExportDialog), nullptr, {{"mode", std::string("Frame")}}});
    f.env.documents.scheduler.advance(0);
    EXPECT_EQ(f.session->dialogs().exportInitialMode(), ExportMode::currentFrame);
}

TEST(ExportCommandsTest, CancelledPanelOrJobWritesNothing)
{
    Fixture f;
    f.post("Animation"); // the panel is cancelled
    EXPECT_EQ(f.panel.requests.size(), 1u);
    EXPECT_FALSE(f.session->document().currentOperation());
    EXPECT_EQ(f.worker.pendingCount(), 0u);

    f.panel.answers.push_back(f.file("out.webp"));
    f.post("Animation");
    ASSERT_TRUE(f.session->document().currentOperation());
    f.session->document().currentOperation()->token().cancel();
    f.finishJobs();
    EXPECT_FALSE(fs::exists(f.file("out.webp")));
    EXPECT_TRUE(f.errors.empty());
}

// "Export All Frames as PNGs" writes its frames on the worker while the
// document's progress covers the window, so a long export never freezes it,
// and Cancel stops it between frames.
TEST(ExportCommandsTest, ExportAllFramesRunsAsACancellableJob)
{
    Fixture f;
    EXPECT_TRUE(f.env.routes.isReceived(command::exportAllFrames));
    const fs::path folder = f.file("frames");
    fs::create_directory(folder);
    const auto post = [&f](const fs::path& to) {
        f.env.center().post(Notification {std::string(command::exportAllFrames), nullptr, {{"folder", to.string()}}});
        f.env.documents.scheduler.advance(0);
    };
    post(folder);
    ASSERT_TRUE(f.session->document().currentOperation());
    EXPECT_TRUE(f.session->document().currentOperation()->cancellable());
    EXPECT_FALSE(fs::exists(folder / "frame_0001.png"));
    f.finishJobs();
    EXPECT_FALSE(f.session->document().currentOperation());
    for (int i = 0; i < 3; ++i) {
        const fs::path file = folder / exportedSequenceName(std::size_t(i));
        const RgbaImage image = decodePng(f.read(file));
        EXPECT_EQ(normalised(image.pixels), normalised(flattenFrame(i, f.artwork))) << file;
    }
    EXPECT_TRUE(f.errors.empty());

    // Cancelled before it starts: nothing is written, nothing is told.
    const fs::path other = f.file("other");
    fs::create_directory(other);
    post(other);
    ASSERT_TRUE(f.session->document().currentOperation());
    f.session->document().currentOperation()->token().cancel();
    f.finishJobs();
    EXPECT_FALSE(fs::exists(other / "frame_0001.png"));
    EXPECT_TRUE(f.errors.empty());

    // A folder that is gone: one message naming every frame.
    post(f.file("missing"));
    f.finishJobs();
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_NE(f.errors[0].find("frame_0003.png"), std::string::npos);
}

TEST(ExportCommandsTest, AnExportThatMakesNothingIsTold)
{
    Fixture f;
    ExportRequest request;
    request.mode = ExportMode::frameSequence;
    request.destination = f.env.documents.file("nothing");
    // Frames 7 to 9 of a three-frame artwork: nothing to write.
    request.sequence = ExportRequest::Sequence {7, 9, 1, 0, "export"};
    std::vector<std::string> failures;
    bool succeeded = false, ended = false;
    startExportJob(
        *f.session, request, [&](const std::string& m) { failures.push_back(m); },
        [&](EditorSession&) { succeeded = true; }, [&](EditorSession&) { ended = true; });
    f.finishJobs();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("nothing to write"), std::string::npos);
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(ended);
}

TEST(ExportCommandsTest, EachModeWritesWhatItsFileTypeAsksFor)
{
    Fixture f;
    // The plain "Export..." is a frame: the active one, as PNG.
    f.panel.answers.push_back(f.file("still.png"));
    f.post(std::nullopt);
    EXPECT_EQ(f.panel.requests.back().proposedName, f.session->document().displayName() + ".png");
    f.finishJobs();
    EXPECT_EQ(normalised(decodePng(f.read(f.file("still.png"))).pixels), normalised(flattenFrame(0, f.artwork)));

    // An animated PNG for a .png file in the animation mode.
    f.panel.answers.push_back(f.file("moving.png"));
    f.post("Animation");
    f.finishJobs();
    EXPECT_EQ(apngtest::readApng(f.read(f.file("moving.png"))).frames.size(), 3u);

    // Frames into a chosen folder.
    fs::create_directories(f.file("frames"));
    f.panel.answers.push_back(f.file("frames"));
    f.post("Frames");
    EXPECT_EQ(f.panel.requests.back().kind, FilePanelRequest::Kind::chooseFolder);
    f.finishJobs();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(fs::exists(f.file("frames") / ("frame_000" + std::to_string(i + 1) + ".png"))) << i;

    // A sheet with its description beside it, naming the picture.
    f.panel.answers.push_back(f.file("walk_sheet.png"));
    f.post("Sheet");
    EXPECT_EQ(f.panel.requests.back().proposedName, f.session->document().displayName() + "_sheet.png");
    f.finishJobs();
    const RgbaImage sheet = decodePng(f.read(f.file("walk_sheet.png")));
    const auto meta = readJson<SpriteSheetMetadata>(parseJson(readFile(f.file("walk_sheet.json"))));
    EXPECT_EQ(meta.meta.image, "walk_sheet.png");
    EXPECT_EQ(meta.meta.size, (SpriteSheetMetadata::Size {sheet.width, sheet.height}));
    EXPECT_EQ(std::get<0>(meta.frames).size(), 3u);
    EXPECT_TRUE(f.errors.empty());

    // A file type the mode does not write: told, nothing written.
    f.panel.answers.push_back(f.file("clip.mov"));
    f.post("Animation");
    EXPECT_EQ(f.worker.pendingCount(), 0u);
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_NE(f.errors[0].find("clip.mov"), std::string::npos);
    EXPECT_FALSE(fs::exists(f.file("clip.mov")));
}

TEST(ExportCommandsTest, AFailedWriteIsToldAndLeavesTheOldFile)
{
    Fixture f;
    // A folder where the file should go cannot be replaced.
    fs::create_directories(f.file("taken.gif"));
    f.panel.answers.push_back(f.file("taken.gif"));
    f.post("Animation");
    f.finishJobs();
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_NE(f.errors[0].find("could not be written"), std::string::npos) << f.errors[0];
    EXPECT_TRUE(fs::is_directory(f.file("taken.gif")));
}

// An export whose frames' memory is not there fails with its message; no
// file is written, the document stays, and with memory back it exports.
TEST(ExportCommandsTest, AnExportWithoutMemoryIsToldAndWritesNothing)
{
    struct Case {
        const char* name;
        std::optional<std::string> mode;
        const char* file;
    };
    for (const Case& c : {Case {"frame", std::nullopt, "still.png"}, Case {"animation", "Animation", "moving.png"},
             Case {"frames", "Frames", "frames"}, Case {"sheet", "Sheet", "walk_sheet.png"}}) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const fs::path target = f.file(c.file);
        const bool folder = c.mode == "Frames";
        if (folder) fs::create_directories(target);
        f.panel.answers.push_back(target);
        {
            const allocationFaults::Scope noMemory(256);
            EXPECT_NO_THROW({
                f.post(c.mode);
                f.finishJobs();
            });
        }
        ASSERT_EQ(f.errors.size(), 1u);
        EXPECT_NE(f.errors[0].find("not enough memory"), std::string::npos) << f.errors[0];
        EXPECT_TRUE(folder ? fs::is_empty(target) : !fs::exists(target));
        EXPECT_EQ(f.session->document().artwork().artwork.frames.size(), f.artwork.frames.size());

        f.panel.answers.push_back(target);
        f.post(c.mode);
        f.finishJobs();
        EXPECT_EQ(f.errors.size(), 1u);
        EXPECT_TRUE(folder ? !fs::is_empty(target) : fs::exists(target));
    }
}

} // namespace
} // namespace ferno
