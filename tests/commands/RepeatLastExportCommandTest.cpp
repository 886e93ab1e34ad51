// "repeatLastExport" over an editor session: the least export form
// remembers frame and animation exports, and the replay writes the same
// file again from the document as it is now, whole, or says why it could
// not in a toast.

#include "../editor/EditorTestSupport.h"
#include "support/ScriptedFilePanel.h"

#include "base/AtomicFile.h"
#include "commands/ExportCommands.h"
#include "commands/RepeatLastExportCommand.h"
#include "documents/CommandNames.h"
#include "documents/ProgressOperation.h"
#include "editor/CommandFrame.h"
#include "export/RepeatLastExport.h"
#include "history/BackgroundWorker.h"
#include "kit/ToastCenter.h"
#include "platform/image/GifCodec.h"
#include "platform/image/PngCodec.h"
#include "render/FlattenFrame.h"
#include "shell/FilePorts.h"

#include "export/ExportFixtures.h"

#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <tuple>

namespace ferno {
namespace {

namespace fs = std::filesystem;

using OnePanel = testing::ScriptedFilePanel;

struct Fixture {
    editortest::EditorTestEnvironment env;
    ManualWorker worker;
    OnePanel panel;
    ToastCenter toasts;
    std::vector<std::string> errors;
    // The questions asked before a file is replaced, and the answer given.
    std::vector<std::string> questions;
    bool replace = true;
    std::shared_ptr<EditorSession> session;

    ExportCommandPorts exportPorts {&panel, [this](const std::string& m) { errors.push_back(m); },
        [this](const std::string& message, const std::string&) {
            questions.push_back(message);
            return replace;
        }};

    Fixture(int width = 16, int height = 8)
    {
        registerExportCommands(env.routes, exportPorts);
        EditorServices services = env.services();
        services.tasks = &worker;
        services.toasts = &toasts;
        session = EditorSession::make(env.documents.makeDocument(width, height), services);
        env.focused = session->id();
        CommandFrame(*session).write(exporttest::animation(width, height, {100, 40, 250}));
    }
    void exportAs(const char* mode, const fs::path& file)
    {
        panel.answers.push_back(file);
        env.center().post(
            Notification {std::string(command::showExportDialog), nullptr, {{"mode", std::string(mode)}}});
        env.documents.scheduler.advance(0);
        session->dialogs().showExportDialog.set(false);
        exportWithDefaults(*session, session->dialogs().exportInitialMode(), exportPorts);
        finish();
    }
    void repeat()
    {
        env.center().post(Notification {std::string(command::repeatLastExport), nullptr, {}});
        finish();
    }
    void finish()
    {
        env.documents.scheduler.advance(0);
        worker.runAll();
        env.documents.scheduler.advance(0);
    }
    DefaultsStore& store() { return env.documents.settings->store(); }
    std::optional<RepeatLastExport::Record> record() { return RepeatLastExport::load(store()); }
    void storeRecord(const std::string& mode, const std::string& format, int scale, const fs::path& file)
    {
        RepeatLastExport::Record r;
        r.mode = mode;
        r.format = format;
        r.scale = scale;
        r.destinationBookmark = RepeatLastExport::bookmark(file);
        RepeatLastExport::store(store(), r);
    }
    fs::path file(const std::string& name) { return env.documents.file(name); }
    std::vector<std::uint8_t> read(const fs::path& p)
    {
        const std::string s = readFile(p);
        return {s.begin(), s.end()};
    }
    std::size_t filesBeside(const fs::path& p)
    {
        return std::size_t(std::distance(fs::directory_iterator(p.parent_path()), fs::directory_iterator()));
    }
};

TEST(RepeatLastExportCommand, AnAnimationExportedAsGifIsMadeAgainFromTheDocumentAsItIsNow)
{
    Fixture f;
    EXPECT_TRUE(f.env.routes.isReceived(command::repeatLastExport));
    const fs::path out = f.file("walk.gif");
    f.exportAs("Animation", out);
    ASSERT_TRUE(f.errors.empty());
    const auto record = f.record();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->mode, "Animation");
    EXPECT_EQ(record->format, "GIF");
    EXPECT_EQ(RepeatLastExport::resolveBookmark(record->destinationBookmark), out);

    // Frames and sheets are not remembered: the record stays the GIF's.
    fs::create_directories(f.file("frames"));
    f.exportAs("Frames", f.file("frames"));
    f.exportAs("Sheet", f.file("walk_sheet.png"));
    EXPECT_EQ(f.record(), record);

    // Two frames fewer; the replay writes them, as GIF, over the old file.
    CommandFrame(*f.session).write(exporttest::animation(16, 8, {60}));
    const std::size_t files = f.filesBeside(out);
    f.repeat();
    const AnimatedImage gif = decodeGif(f.read(out));
    ASSERT_EQ(gif.frames.size(), 1u);
    EXPECT_EQ(gif.frames[0].gifDelayCentiseconds, 6);
    EXPECT_EQ(f.filesBeside(out), files) << "no temporary file left";
    EXPECT_EQ(f.record(), record) << "replaying keeps the record";
    EXPECT_FALSE(f.toasts.message());
}

TEST(RepeatLastExportCommand, AStillPngAtScaleThreeReplacesTheFileWhole)
{
    Fixture f(10, 10);
    Artwork art = exporttest::animation(10, 10, {100, 100});
    art.activeFrameIndex = 1;
    CommandFrame(*f.session).write(art);
    const fs::path out = f.file("still.png");
    std::ofstream(out) << "old picture";
    f.storeRecord("Frame", "PNG", 3, out);
    f.repeat();
    const RgbaImage png = decodePng(f.read(out));
    EXPECT_EQ(png.width, 30);
    EXPECT_EQ(png.height, 30);
    const auto flat = flattenFrame(1, art);
    EXPECT_TRUE(std::equal(
        png.pixels.begin() + (3 * 30 + 3) * 4, png.pixels.begin() + (3 * 30 + 4) * 4, flat.begin() + (1 * 10 + 1) * 4))
        << "pixel (1, 1) of the active frame fills the block at (3, 3)";
    EXPECT_EQ(f.filesBeside(out), 1u);
}

TEST(RepeatLastExportCommand, RecordsThatAreNotReplayedChangeNothingAndSayNothing)
{
    Fixture f;
    const fs::path out = f.file("keep.gif");
    std::ofstream(out) << "old";
    // No record; a lower-case format; a record without includeAudio; a
    // frame as GIF; a sheet.
    f.repeat();
    f.storeRecord("Animation", "gif", 1, out);
    f.repeat();
    Json partial = parseJson(RepeatLastExport::encode(*RepeatLastExport::load(f.store())));
    partial["format"] = "GIF";
    partial.erase("includeAudio");
    f.store().set(RepeatLastExport::recordKey, dumpJson(partial));
    f.repeat();
    f.storeRecord("Frame", "GIF", 1, out);
    f.repeat();
    f.storeRecord("Sheet", "PNG", 1, out);
    f.repeat();
    EXPECT_EQ(readFile(out), "old");
    EXPECT_EQ(f.worker.pendingCount(), 0u);
    EXPECT_FALSE(f.toasts.message());
}

TEST(RepeatLastExportCommand, AFailingDestinationKeepsTheOldFileAndShowsAToast)
{
    Fixture f;
    // The remembered folder has gone.
    f.storeRecord("Animation", "GIF", 1, f.file("gone/walk.gif"));
    f.repeat();
    ASSERT_TRUE(f.toasts.message());
    EXPECT_NE(f.toasts.message()->find("“walk.gif” was not exported again"), std::string::npos) << *f.toasts.message();

    // A folder now stands where the file was.
    fs::create_directories(f.file("taken.gif"));
    f.storeRecord("Animation", "GIF", 1, f.file("taken.gif"));
    f.toasts.showMessage("");
    f.repeat();
    EXPECT_NE(f.toasts.message()->find("could not be written"), std::string::npos) << *f.toasts.message();
    EXPECT_TRUE(fs::is_directory(f.file("taken.gif")));

    // An export beyond the limits leaves the old file as it was.
    const fs::path old = f.file("old.png");
    std::ofstream(old) << "old picture";
    f.storeRecord("Frame", "PNG", 100000, old);
    f.toasts.showMessage("");
    f.repeat();
    EXPECT_NE(f.toasts.message()->find("“old.png”"), std::string::npos) << *f.toasts.message();
    EXPECT_EQ(readFile(old), "old picture");
    EXPECT_TRUE(f.errors.empty()) << "toasts, not alerts";
}

TEST(RepeatLastExportCommand, AMovieReplaysAsAJobAndCancelLeavesTheOldFile)
{
    Fixture f;
    const fs::path out = f.file("walk.mp4");
    f.exportAs("Animation", out);
    ASSERT_TRUE(f.errors.empty()) << f.errors[0];
    EXPECT_EQ(f.record()->format, "MP4");
    EXPECT_TRUE(f.record()->includeAudio);
    const auto first = f.read(out);
    EXPECT_GT(first.size(), 100u);

    f.env.center().post(Notification {std::string(command::repeatLastExport), nullptr, {}});
    f.env.documents.scheduler.advance(0);
    ASSERT_TRUE(f.session->document().currentOperation()) << "the replay runs as a job";
    // A second repeat while it runs starts nothing more.
    f.env.center().post(Notification {std::string(command::repeatLastExport), nullptr, {}});
    EXPECT_EQ(f.worker.pendingCount(), 1u);
    f.session->document().currentOperation()->token().cancel();
    f.finish();
    EXPECT_FALSE(f.session->document().currentOperation());
    EXPECT_EQ(f.read(out), first) << "the old movie is intact";
    EXPECT_EQ(f.filesBeside(out), 1u) << "no partial movie left";
    EXPECT_FALSE(f.toasts.message());
}

// The stored record is outside input: it may name any file. One whose
// extension is not the recorded format's is never written, and a file this
// run did not write is replaced only when the user agrees.
TEST(RepeatLastExportCommand, ADestinationOfAnotherKindOrNotWrittenThisRunIsGuarded)
{
    Fixture f(10, 10);
    // An artwork named as a PNG frame's destination: untouched, the record
    // dropped, the user told; a second repeat does nothing at all.
    const fs::path artwork = f.file("scene.frn");
    std::ofstream(artwork) << "artwork bytes";
    f.storeRecord("Frame", "PNG", 1, artwork);
    f.repeat();
    EXPECT_EQ(readFile(artwork), "artwork bytes");
    EXPECT_FALSE(f.record()) << "the record is dropped";
    ASSERT_TRUE(f.toasts.message());
    EXPECT_EQ(*f.toasts.message(),
        "The last export can't be repeated: “scene.frn” is not a PNG file. Export again to choose the file.");
    EXPECT_TRUE(f.questions.empty());
    EXPECT_EQ(f.worker.pendingCount(), 0u);
    f.toasts.showMessage("");
    f.repeat();
    EXPECT_EQ(f.toasts.message(), "");

    // A still JPEG record onto an animation's file; an animation as GIF onto a PNG.
    for (const auto& [mode, format, name] : {std::tuple {"Frame", "JPEG", "walk.gif"}, {"Animation", "GIF", "still.png"}}) {
        const fs::path other = f.file(name);
        std::ofstream(other) << "other";
        f.storeRecord(mode, format, 1, other);
        f.repeat();
        EXPECT_EQ(readFile(other), "other") << name;
        EXPECT_FALSE(f.record()) << name;
    }

    // A picture of the right kind that this run did not write: asked; no
    // leaves it, yes replaces it.
    const fs::path picture = f.file("Picture.PNG");
    std::ofstream(picture) << "someone's picture";
    f.storeRecord("Frame", "PNG", 1, picture);
    f.replace = false;
    f.repeat();
    ASSERT_EQ(f.questions, (std::vector<std::string> {"Replace “Picture.PNG”?"}));
    EXPECT_EQ(readFile(picture), "someone's picture");
    EXPECT_TRUE(f.record()) << "a declined replay keeps the record";
    f.replace = true;
    f.repeat();
    EXPECT_EQ(f.questions.size(), 2u);
    EXPECT_EQ(decodePng(f.read(picture)).width, 10);

    // Written once in this run (by the replay or by an export): not asked again.
    f.repeat();
    EXPECT_EQ(f.questions.size(), 2u);
    const fs::path exported = f.file("exported.png");
    f.exportAs("Frame", exported);
    f.repeat();
    EXPECT_EQ(f.questions.size(), 2u);
    EXPECT_EQ(decodePng(f.read(exported)).width, 10);

    // A new file is written without a question.
    const fs::path fresh = f.file("fresh.png");
    f.storeRecord("Frame", "PNG", 1, fresh);
    f.repeat();
    EXPECT_EQ(f.questions.size(), 2u);
    EXPECT_TRUE(fs::exists(fresh));
}

// Without anyone to ask, a file this run did not write stays as it is.
TEST(RepeatLastExportCommand, WithoutAQuestionAnExistingFileIsLeft)
{
    Fixture f(10, 10);
    const fs::path picture = f.file("theirs.png");
    std::ofstream(picture) << "theirs";
    f.storeRecord("Frame", "PNG", 1, picture);
    EXPECT_FALSE(repeatLastExport(*f.session, {}));
    EXPECT_EQ(readFile(picture), "theirs");
}

} // namespace
} // namespace ferno
