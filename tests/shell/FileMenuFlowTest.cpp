// The File menu's items end to end over a real document state, with a fake
// file panel, clipboard and alerts.

#include "support/FakeShell.h"

#include "../documents/DocumentTestSupport.h"
#include "base/ManualScheduler.h"
#include "formats/ArtworkFileCodec.h"
#include "formats/FileFormatError.h"
#include "formats/ImageExporter.h"
#include "kit/ToastCenter.h"
#include "platform/image/PngCodec.h"
#include "shell/DocumentStateShell.h"
#include "shell/FileMenuActions.h"
#include "shell/FilePorts.h"
#include "shell/FileTransfers.h"
#include "shell/PendingOpens.h"
#include "support/TestDataDir.h"
#include "text/FontManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

using namespace ferno;
using namespace ferno::test;
using namespace ferno::doctest;

namespace {

// One object stands in for the file panel, the clipboard and the alerts. A test scripts its
// replies before choosing an item, and afterwards reads what the item asked for, showed or copied.
struct FakePorts : FilePanel, ImageClipboard, FileAlerts {
    std::vector<FilePanelRequest> requests;
    // One entry is used up per panel shown, in order. A nullopt entry stands for a cancelled
    // panel, and so does an empty queue, so a test that scripts nothing cancels by default.
    // Assigning a new list drops whatever was left over.
    std::deque<std::optional<fs::path>> answers;
    std::optional<ClipboardBitmap> bitmap;
    std::vector<std::vector<std::uint8_t>> pngs;
    // Replies to confirm(), one per question. With the queue empty the answer is No, so an item
    // that asks when a test did not expect it goes no further on a silent Yes.
    std::deque<bool> confirmations;
    std::vector<std::string> asked, errors;
    FileMenuPorts ports {*this, *this, *this};

    std::optional<fs::path> run(const FilePanelRequest& request) override
    {
        // Recorded before the answer is looked up, so cancelled panels count in requests as well.
        requests.push_back(request);
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    bool hasImage() const override { return bitmap.has_value(); }
    std::optional<ClipboardBitmap> readImage() const override { return bitmap; }
    void writePng(std::vector<std::uint8_t> png) override { pngs.push_back(std::move(png)); }
    // Keeps the message alone; the other two strings are ignored, so tests can check the wording
    // of the question but not the rest.
    bool confirm(const std::string& message, const std::string&, const std::string&) override
    {
        asked.push_back(message);
        // The emptiness test has to come first, as front() on an empty deque is undefined.
        bool yes = !confirmations.empty() && confirmations.front();
        if (!confirmations.empty()) confirmations.pop_front();
        return yes;
    }
    void showError(const std::string& message) override { errors.push_back(message); }
};

// A window showing one document, with the fake ports.
struct FileFixture {
    // The order of these members matters: docs makes the state, and focused is built on *state, so
    // each must be declared after the one it uses.
    ShellFixture shell;
    FakePorts fake;
    DocumentTestEnvironment docs;
    std::shared_ptr<DocumentState> state = docs.makeDocument(10, 10);
    DocumentStateShell focused {*state};

    FileFixture()
    {
        // The ports go into the environment before any menu is built, since item() builds the menu
        // bar from that environment.
        shell.env.files = &fake.ports;
        shell.openWindow(1, &focused);
    }
    // Builds a fresh menu bar on each call, so the enabled flag reflects the document, selection
    // and store as they are now. The item is returned by value because the menus it was found in
    // die with this function. An unknown id throws, which fails the test at once instead of
    // dereferencing null.
    MenuItem item(std::string_view id)
    {
        const auto menus = buildMenuBar(shell.env);
        const MenuItem* found = findMenuItem(menus, id);
        if (!found) throw std::runtime_error("no menu item " + std::string(id));
        return *found;
    }
    // Runs an enabled item.
    void choose(std::string_view id)
    {
        const MenuItem m = item(id);
        // A fatal assertion returns from this helper, not from the test: a disabled item is
        // reported and its action skipped, and the test then runs on to its next check.
        ASSERT_TRUE(m.enabled) << id;
        m.action();
    }
    // Changes a copy of the whole document and hands it back through setDocument, so the state
    // sees the change as an edit and turns dirty. Changing the artwork in place would go past
    // that.
    void edit(const std::function<void(Artwork&)>& change)
    {
        FernoFileDocument document = state->document();
        change(document.artwork);
        state->setDocument(std::move(document));
    }
};

// Collects one notification's posts.
struct Posts {
    std::vector<Notification> seen;
    // Declared after seen so that it is destroyed first: the observer writes into seen, and must
    // be disconnected before the vector goes.
    ScopedConnection connection;
    // The observer captures this, so a Posts has to stay where it was built; create it before the
    // action whose posts it should catch.
    Posts(NotificationCenter& center, const std::string& name)
        : connection(center.observe(name, [this](const Notification& n) { seen.push_back(n); }))
    {
    }
};

RgbaImage decoded(const std::vector<std::uint8_t>& png) { return decodePng(png); }

} // namespace

TEST(FileMenuFlowTest, NewNewFromClipboardAndNewSpriteFromSelection)
{
    FileFixture f;
    // Two observers on one center: a new tab and a pasted artwork are announced by posts, while a
    // new window and a beep are calls on the shell's services.
    Posts tabs(f.shell.center, "createNewTab"), pasted(f.shell.center, "pasteAsNewArtwork");
    f.shell.settings.setDocumentOpenBehavior(DocumentOpenBehavior::tab);
    f.choose("file.new");
    EXPECT_EQ(tabs.seen.size(), 1u);
    f.shell.settings.setDocumentOpenBehavior(DocumentOpenBehavior::window);
    f.choose("file.new");
    EXPECT_EQ(f.shell.services.calls, std::vector<std::string>{"openNewWindow"});

    // Text only on the clipboard: a beep and nothing else.
    EXPECT_FALSE(menus::clipboardHasImage(f.shell.env));
    // The item stays enabled without an image, or choose() would fail here; the refusal happens
    // inside the action.
    f.choose("file.newFromClipboard");
    EXPECT_EQ(f.shell.services.calls.back(), "beep");
    EXPECT_TRUE(pasted.seen.empty());

    // Clipboard colours arrive multiplied by their alpha. The first pixel is red 64 at alpha 128,
    // and 64 * 255 / 128 = 127.5, so the artwork is expected to hold 127, the fraction dropped.
    // The second pixel is opaque and would come through unchanged.
    f.fake.bitmap = ClipboardBitmap {2, 1, {64, 0, 0, 128, 1, 2, 3, 255}};
    EXPECT_TRUE(menus::clipboardHasImage(f.shell.env));
    f.choose("file.newFromClipboard");
    ASSERT_EQ(pasted.seen.size(), 1u);
    const auto art = pasted.seen[0].info<Artwork>("artwork");
    ASSERT_TRUE(art);
    EXPECT_EQ(art->width, 2);
    EXPECT_EQ(art->frames.size(), 1u);
    EXPECT_EQ(art->frames[0].duration, 100);
    EXPECT_EQ(art->layers.size(), 1u);
    EXPECT_EQ(art->layers[0].name, "Layer 1");
    EXPECT_EQ(art->pixel(art->layers[0].id, 0, 0), (PixelColor {127, 0, 0, 128}));
    EXPECT_FALSE(pasted.seen[0].info<std::string>("name")); // named "Pasted Artwork" by the receiver

    // Too large an image beeps too.
    f.fake.bitmap = ClipboardBitmap {9000, 1, std::vector<std::uint8_t>(9000 * 4)};
    f.choose("file.newFromClipboard");
    EXPECT_EQ(pasted.seen.size(), 1u);

    // New Sprite from Selection: disabled without a selection.
    EXPECT_FALSE(f.item("file.newSpriteFromSelection").enabled);
    f.edit([](Artwork& a) {
        // The marked pixel sits on the selection's origin. The selection is 3 x 2 from (5, 7), so
        // document pixel (5, 7) must turn up as (0, 0) of the new sprite.
        a.setPixel(0, 5, 7, PixelColor {9, 8, 7, 255});
        a.selection = Selection {{{5, 7}, {3, 2}}};
    });
    f.choose("file.newSpriteFromSelection");
    ASSERT_EQ(pasted.seen.size(), 2u);
    // Unlike the clipboard case, this post carries a name of its own.
    EXPECT_EQ(pasted.seen[1].info<std::string>("name"), "Selection");
    const auto sprite = pasted.seen[1].info<Artwork>("artwork");
    EXPECT_EQ(sprite->width, 3);
    EXPECT_EQ(sprite->height, 2);
    EXPECT_EQ(sprite->pixel(sprite->layers[0].id, 0, 0), (PixelColor {9, 8, 7, 255}));
}

TEST(FileMenuFlowTest, OpenSaveAsAndSaveCopyAs)
{
    FileFixture f;
    Posts opened(f.shell.center, PendingOpens::openNotification);
    // The first panel is cancelled, the second picks a file. Walk.frn is not created in this test:
    // Open posts the path and leaves the reading to the receiver, so none is needed.
    f.fake.answers = {std::nullopt, f.docs.file("Walk.frn")};
    f.choose("file.open"); // cancelled
    f.choose("file.open");
    // Two choices but one post, so the cancelled panel announced nothing.
    ASSERT_EQ(opened.seen.size(), 1u);
    EXPECT_EQ(opened.seen[0].info<std::string>("path"), f.docs.file("Walk.frn").string());
    EXPECT_EQ(f.fake.requests[0].kind, FilePanelRequest::Kind::open);
    // Every kind of file that opens is shown, under one filter.
    const std::vector<std::string> opens {"frn", "png", "jpg", "jpeg", "gif", "webp", "bmp", "tif", "tiff"};
    for (const std::string& extension : opens)
        EXPECT_NE(std::ranges::find(f.fake.requests[0].extensions, extension), f.fake.requests[0].extensions.end())
            << extension;
    EXPECT_EQ(f.fake.requests[0].filterName, "All pictures");

    // Save on an untitled document asks for a file; cancel leaves it untitled and dirty.
    f.edit([](Artwork& a) { a.setPixel(0, 0, 0, PixelColor {1, 1, 1, 255}); });
    ASSERT_TRUE(f.state->isDirty());
    // Both scripted answers are used up by now, so this panel counts as cancelled.
    f.choose("file.save");
    EXPECT_EQ(f.fake.requests.back().proposedName, "Untitled.frn");
    EXPECT_FALSE(f.state->fileURL());
    EXPECT_TRUE(f.state->isDirty());

    // Save As a picture's name is refused with a message.
    f.fake.answers = {f.docs.file("Hero.png")};
    f.choose("file.saveAs");
    ASSERT_EQ(f.fake.errors.size(), 1u);
    EXPECT_FALSE(f.state->fileURL());

    // A folder that does not exist: the document keeps its name and stays
    // untitled, so the next Save asks again.
    f.fake.answers = {f.docs.file("gone") / "Hero.frn"};
    f.choose("file.saveAs");
    // The save is queued, not done inside the menu action. The worker has to run it, and the
    // scheduler then has to pass the minimum time the saving state is shown, before the outcome is
    // read.
    f.docs.saveWorker.runAll();
    f.docs.scheduler.advance(DocumentState::minimumSavingDisplay);
    // A failed save is kept on the document as saveError(). It adds nothing to the alerts: the
    // error count is 1 before this save and 2 at the end of the test, after the blocked copy.
    EXPECT_TRUE(f.state->saveError());
    EXPECT_FALSE(f.state->fileURL());
    EXPECT_EQ(f.state->displayName(), "Untitled");
    EXPECT_TRUE(f.state->isDirty());
    // Counted just before the choice, so the check holds however many panels the steps above have
    // shown.
    const std::size_t panels = f.fake.requests.size();
    f.choose("file.save");
    EXPECT_EQ(f.fake.requests.size(), panels + 1);

    // The file becomes the document's once it is written.
    const fs::path hero = f.docs.file("Hero.frn");
    f.fake.answers = {hero};
    f.choose("file.saveAs");
    f.docs.saveWorker.runAll();
    f.docs.scheduler.advance(DocumentState::minimumSavingDisplay);
    EXPECT_EQ(f.state->fileURL(), hero);
    EXPECT_TRUE(fs::exists(hero));

    // Save Copy As: "Hero Copy.frn", written whole; the document keeps its
    // file, name and dirty flag, and the copy is no recent document.
    f.edit([](Artwork& a) { a.setPixel(0, 1, 0, PixelColor {2, 2, 2, 255}); });
    // A copy, not a reference, or the comparison below would hold the list against itself.
    const auto recentBefore = f.docs.recent;
    const fs::path copy = f.docs.file("Hero Copy.frn");
    f.fake.answers = {copy};
    f.choose("file.saveCopyAs");
    EXPECT_EQ(f.fake.requests.back().proposedName, "Hero Copy.frn");
    EXPECT_EQ(f.fake.requests.back().folder, f.docs.home.root);
    EXPECT_EQ(f.state->fileURL(), hero);
    EXPECT_TRUE(f.state->isDirty());
    EXPECT_EQ(f.docs.recent, recentBefore);
    // No worker is run between the choice and this read, so the copy must be complete when the
    // action returns. Pixel (1, 0) was set after Hero.frn was saved; finding it here shows that
    // the copy comes from the document in memory, not from the file on disk.
    const Artwork written = ArtworkFileCodec::standard().decode(fileBytes(copy));
    EXPECT_EQ(written.pixel(written.layers[0].id, 1, 0), (PixelColor {2, 2, 2, 255}));

    // A copy that cannot be written is reported.
    fs::create_directory(f.docs.file("Blocked.frn"));
    // A folder already stands at this path, so no file can be written there.
    f.fake.answers = {f.docs.file("Blocked.frn")};
    f.choose("file.saveCopyAs");
    // The second message of the test; the first was the refused picture name.
    EXPECT_EQ(f.fake.errors.size(), 2u);
}

// Saving a picture proposes an artwork file of its name beside it.
TEST(FileMenuFlowTest, SaveOnAPictureProposesItsNameInItsFolder)
{
    FileFixture f;
    const fs::path folder = f.docs.file("pictures");
    fs::create_directories(folder);
    writeBytes(folder / "small.png", encodePng(RgbaImage(2, 2)));
    f.state->load(folder / "small.png");
    // The load settles only once its grace period has passed on the manual scheduler, so the edit
    // below waits for that.
    f.docs.scheduler.advance(DocumentState::loadGracePeriod);
    f.edit([](Artwork& a) { a.setPixel(0, 0, 0, PixelColor {1, 1, 1, 255}); });
    // Save acts like Save As here, since a picture cannot take the artwork format. No answers are
    // scripted, so each panel is cancelled and the document is still small.png for the next
    // choice.
    for (const char* id : {"file.save", "file.saveAs"}) {
        SCOPED_TRACE(id);
        f.choose(id);
        EXPECT_EQ(f.fake.requests.back().proposedName, "small.frn");
        EXPECT_EQ(f.fake.requests.back().folder, folder);
    }
    f.choose("file.saveCopyAs");
    EXPECT_EQ(f.fake.requests.back().proposedName, "small Copy.frn");
    EXPECT_EQ(f.fake.requests.back().folder, folder);
}

TEST(FileMenuFlowTest, OpenedAndSavedUnchangedIsByteIdenticalAndACorruptFileOpensNothing)
{
    DocumentTestEnvironment env;
    const fs::path path = env.file("Hero.frn");
    // The file comes straight from the codec, so the bytes compared below are the codec's own
    // output for this artwork.
    writeBytes(path, ArtworkFileCodec::standard().encode(withPixel(Artwork::make(8, 4), 2, 0xFF00FF80u)));
    const Bytes original = fileBytes(path);

    auto state = env.makeState(false);
    state->load(path);
    env.scheduler.advance(DocumentState::loadGracePeriod);
    state->write();
    // Holds only while decoding keeps everything and encoding is repeatable: an id or time made
    // anew on save would change the bytes.
    EXPECT_EQ(fileBytes(path), original);

    const fs::path broken = env.file("Broken.frn");
    // The unnamed stream is closed at the end of this statement, so the text is on disk before
    // load() reads it.
    std::ofstream(broken) << "FERN and nothing more";
    EXPECT_THROW(state->load(broken), FileReadCorruptFileError);
    // The load must fail before it touches the state: the path and the 8-wide artwork are still
    // those of Hero.frn.
    EXPECT_EQ(state->fileURL(), path);
    EXPECT_EQ(state->document().artwork.width, 8);
}

// The first frame twice more, each copy with its own id.
static void threeFrames(Artwork& a)
{
        for (int i = 0; i < 2; ++i) {
            // Taken by value, so the push_back below may move the vector's storage without harm to
            // the frame being added.
            Frame frame = a.frames[0];
            frame.id = Uuid::random();
            a.frames.push_back(frame);
        }
}

// A folder that already holds a sequence (one an earlier version numbered
// from frame_0000): the export asks before replacing its files, naming how
// many, and a No writes nothing.
TEST(FileMenuFlowTest, ExportAllFramesAsksBeforeReplacingFiles)
{
    FileFixture f;
    f.edit(threeFrames);
    const fs::path folder = f.docs.file("frames");
    fs::create_directory(folder);
    // The document has three frames, exported as frame_0001 to frame_0003. The folder holds 0000
    // to 0002, so two names clash, 0001 and 0002, and the question must say 2, not 3.
    for (const char* name : {"frame_0000.png", "frame_0001.png", "frame_0002.png"})
        std::ofstream(folder / name) << "old";
    Posts allFrames(f.shell.center, "exportAllFrames");
    f.fake.answers = {folder};
    // The No must stop the export before its notification goes out, since whoever receives that
    // does the writing.
    f.fake.confirmations = {false};
    f.choose("file.export.allFrames");
    ASSERT_EQ(f.fake.asked.size(), 1u);
    EXPECT_NE(f.fake.asked[0].find("Replace 2 files"), std::string::npos) << f.fake.asked[0];
    EXPECT_TRUE(allFrames.seen.empty());
    f.fake.answers = {folder};
    f.fake.confirmations = {true};
    f.choose("file.export.allFrames");
    EXPECT_EQ(allFrames.seen.size(), 1u);
    // An empty folder is not asked about.
    const fs::path empty = f.docs.file("empty");
    fs::create_directory(empty);
    f.fake.answers = {empty};
    f.choose("file.export.allFrames");
    // Still the two questions from before. The confirmation queue is empty too, so an unexpected
    // question would be answered No and the second post would be missing.
    EXPECT_EQ(f.fake.asked.size(), 2u);
    EXPECT_EQ(allFrames.seen.size(), 2u);
}

TEST(FileMenuFlowTest, ExportAllFramesAndClipboardCopies)
{
    FileFixture f;
    f.edit([](Artwork& a) {
        threeFrames(a);
        // (6, 8) lies one pixel right of and one below the origin (5, 7) of the selection used
        // later on, so Copy Merged must show it at (1, 1).
        a.setPixel(0, 6, 8, PixelColor {200, 0, 0, 255});
    });
    const fs::path folder = f.docs.file("frames");
    fs::create_directory(folder);
    // The folder is asked for here; the frames are written by the
    // document's export commands, as a job (their own test).
    Posts allFrames(f.shell.center, "exportAllFrames");
    f.fake.answers = {folder};
    f.choose("file.export.allFrames");
    // A reference into the requests vector, which the next panel may reallocate; it is read in
    // full before another item is chosen.
    const FilePanelRequest& panel = f.fake.requests.back();
    EXPECT_EQ(panel.kind, FilePanelRequest::Kind::chooseFolder);
    EXPECT_EQ(panel.title, "Export All Frames as PNGs");
    EXPECT_EQ(panel.message, "Choose a folder to save 3 frame(s)");
    EXPECT_EQ(panel.prompt, "Export Here");
    ASSERT_EQ(allFrames.seen.size(), 1u);
    EXPECT_EQ(allFrames.seen[0].info<std::string>("folder"), folder.string());
    EXPECT_FALSE(fs::exists(folder / "frame_0001.png")) << "nothing is written on the main thread";
    f.fake.answers = {};
    f.choose("file.export.allFrames"); // the panel cancelled
    EXPECT_EQ(allFrames.seen.size(), 1u);
    EXPECT_TRUE(f.fake.errors.empty());

    // The writer itself: every frame, each failure named in the result.
    const FrameExportResult written = exportAllFrames(f.state->document().artwork, folder);
    EXPECT_EQ(written.written, 3u);
    for (const char* name : {"frame_0001.png", "frame_0002.png", "frame_0003.png"})
        EXPECT_EQ(decoded(fileBytes(folder / name)).width, 10) << name;
    // The folder is not created on demand. Each frame fails on its own and in frame order, so
    // failures[2] belongs to the third frame.
    const FrameExportResult missing = exportAllFrames(f.state->document().artwork, f.docs.file("missing"));
    ASSERT_EQ(missing.failures.size(), 3u);
    EXPECT_NE(missing.failures[2].find("frame_0003.png"), std::string::npos);

    // Copy Merged: the 3 x 2 selection at (5, 7); Copy Frame: the whole frame.
    f.edit([](Artwork& a) { a.selection = Selection {{{5, 7}, {3, 2}}}; });
    f.choose("file.export.copyMerged");
    f.choose("file.export.copyFrame");
    ASSERT_EQ(f.fake.pngs.size(), 2u);
    const RgbaImage merged = decoded(f.fake.pngs[0]);
    EXPECT_EQ(merged.width, 3);
    EXPECT_EQ(merged.height, 2);
    // The red channel of the pixel set at (6, 8).
    EXPECT_EQ(merged.pixel(1, 1)[0], 200);
    // The selection is still set, but Copy Frame ignores it and gives the full 10 pixels of width.
    EXPECT_EQ(decoded(f.fake.pngs[1]).width, 10);

    // A selection wholly off the canvas copies nothing.
    f.edit([](Artwork& a) { a.selection = Selection {{{12, 0}, {3, 2}}}; });
    f.choose("file.export.copyMerged");
    EXPECT_EQ(f.fake.pngs.size(), 2u);
    EXPECT_TRUE(f.fake.errors.empty());

    // Repeat Last Export waits for a stored record, then asks the focused
    // document's export commands to replay it.
    EXPECT_FALSE(f.item("file.export.repeatLast").enabled);
    // An empty JSON object is enough to enable the item, which therefore goes by the presence of a
    // record and not by its contents.
    f.shell.store->set("ferno.lastExportRecord", "{}");
    Posts repeat(f.shell.center, "repeatLastExport");
    f.choose("file.export.repeatLast");
    EXPECT_EQ(repeat.seen.size(), 1u);
    EXPECT_TRUE(f.fake.errors.empty());
}

TEST(FileMenuFlowTest, ImportsPicturesAndPalettes)
{
    FileFixture f;
    Posts reference(f.shell.center, "importReferenceImage"), sheet(f.shell.center, "showImportSpriteSheetDialog");
    const fs::path picture = f.docs.file("Hero Sheet.png");
    writeBytes(picture, *ImageExporter::pngData(std::vector<std::uint8_t>(4 * 2 * 4, 255), 4, 2));
    // One answer for each of the two items: requests[0] is the reference panel and requests[1] the
    // sprite sheet panel.
    f.fake.answers = {picture, picture};
    f.choose("file.import.reference");
    f.choose("file.import.spriteSheet");
    ASSERT_EQ(reference.seen.size(), 1u);
    EXPECT_EQ(f.fake.requests[0].title, "Import Reference Image");
    EXPECT_EQ(reference.seen[0].info<std::string>("name"), "Hero Sheet");
    EXPECT_EQ(reference.seen[0].info<int>("width"), 4);
    EXPECT_EQ(reference.seen[0].info<int>("height"), 2);
    // The post carries decoded pixels, four bytes each: 4 * 2 * 4 = 32.
    EXPECT_EQ(reference.seen[0].info<std::vector<std::uint8_t>>("pixels")->size(), 4u * 2 * 4);
    // The post goes out on the shell's center, so it names the document it is meant for.
    EXPECT_EQ(reference.seen[0].info<Uuid>("documentStateID"), f.state->id());
    ASSERT_EQ(sheet.seen.size(), 1u);
    for (const std::string extension : {"png", "jpg", "jpeg", "gif", "webp", "bmp", "tif", "tiff"})
        EXPECT_NE(std::ranges::find(f.fake.requests[1].extensions, extension), f.fake.requests[1].extensions.end())
            << extension;
    EXPECT_EQ(f.fake.requests[1].filterName, "All pictures");

    // A TIFF of another program imports as well.
    const fs::path tiff = f.docs.file("Scan.tif");
    writeBytes(tiff, fileBytes(fs::path(FERNO_TEST_DATA_DIR) / "tiff" / "rgba-lzw.tif"));
    f.fake.answers = {tiff};
    f.choose("file.import.reference");
    ASSERT_EQ(reference.seen.size(), 2u);
    EXPECT_EQ(reference.seen[1].info<int>("width"), 4);
    EXPECT_EQ(reference.seen[1].info<int>("height"), 3);
    EXPECT_EQ(f.fake.errors.size(), 0u);

    // A file that is no picture is reported, and nothing is posted.
    std::ofstream(f.docs.file("fake.png")) << "no";
    // The extension passes for a picture but the content does not, so the failure comes from
    // decoding.
    f.fake.answers = {f.docs.file("fake.png")};
    f.choose("file.import.reference");
    EXPECT_EQ(reference.seen.size(), 2u);
    EXPECT_EQ(f.fake.errors.size(), 1u);

    const fs::path gpl = f.docs.file("PALETTE.GPL");
    // The upper-case extension must be recognised as well. The palette is called after the Name
    // line in the file, not after PALETTE.
    std::ofstream(gpl) << "GIMP Palette\nName: Loud\n255 255 0\n";
    f.fake.answers = {gpl};
    f.choose("file.import.palette");
    // Appended after the built-in palettes, and chosen.
    const auto& imported = f.focused.palettes().palettes();
    // Fatal on purpose: if nothing was added, back() would be a built-in palette and the checks
    // below would mislead.
    ASSERT_EQ(imported.size(), Palette::builtInPalettes().size() + 1);
    EXPECT_EQ(imported.back().name, "Loud");
    EXPECT_EQ(f.focused.palettes().activeIndex(), int(imported.size()) - 1);

    // A picture gives its colours under its file name; one that gives no
    // palette is reported and adds nothing.
    const std::vector<std::uint8_t> pixels {9, 8, 7, 255, 0, 0, 0, 0};
    const fs::path dusk = f.docs.file("Dusk.png");
    const auto png = ImageExporter::pngData(pixels, 2, 1);
    std::ofstream(dusk, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), std::streamsize(png->size()));
    f.fake.answers = {dusk};
    f.choose("file.import.palette");
    EXPECT_EQ(f.focused.palettes().palettes().back().name, "Dusk");
    EXPECT_EQ(f.focused.palettes().palettes().back().colors, (std::vector<PixelColor> {{9, 8, 7, 255}}));
    const auto errors = f.fake.errors.size();
    f.fake.answers = {f.docs.file("fake.png")};
    f.choose("file.import.palette");
    EXPECT_EQ(f.fake.errors.size(), errors + 1);
    // The failed import leaves the list as it was, with Dusk still last.
    EXPECT_EQ(f.focused.palettes().palettes().back().name, "Dusk");
}

TEST(FileMenuFlowTest, HistoryExportAndImportWithConfirmation)
{
    FileFixture f;
    f.state->setDocumentName(std::string("Walk Cycle"));
    EXPECT_FALSE(f.item("file.export.history").enabled); // empty history
    // The undo and redo functions do nothing, and functions cannot be stored in a file anyway.
    // What the exported history can carry is the box payload, and the undo after the import
    // depends on it.
    f.state->historyManager().record("Pencil Stroke", "pencil", HistoryActionCategory::pixelChange, std::nullopt,
        spilltest::boxPayload(4), [] {}, [] {});
    const fs::path file = f.docs.file("Walk Cycle.fernohist");
    f.fake.answers = {file};
    f.choose("file.export.history");
    EXPECT_EQ(f.fake.requests.back().proposedName, "Walk Cycle.fernohist");
    ASSERT_TRUE(fs::exists(file));

    // Into a fresh document of the same artwork: asked first, then replaced.
    auto target = f.docs.makeState();
    // The target gets the very artwork the history was recorded on, which is what lets the import
    // accept it; the 3 x 3 document further down is refused.
    target->loadNewArtwork(f.state->document().artwork, std::nullopt);
    f.docs.scheduler.advance(DocumentState::loadGracePeriod);
    DocumentStateShell targetShell(*target);
    // Window 1 now points at the target, so the import and undo items act on it and no longer on
    // the fixture's own document.
    f.shell.focus.setFocusedDocument(1, &targetShell);

    f.fake.answers = {file};
    f.fake.confirmations = {false};
    f.choose("file.import.history");
    EXPECT_EQ(f.fake.asked, std::vector<std::string>{"Import History?"});
    EXPECT_EQ(target->historyManager().entryCount(), 0);

    f.fake.answers = {file};
    f.fake.confirmations = {true};
    f.choose("file.import.history");
    EXPECT_EQ(target->historyManager().entryCount(), 1);
    // The position is after the single entry, so the entry counts as done and can be undone,
    // although importing it changed no pixels.
    EXPECT_EQ(target->historyManager().currentIndex(), 1);
    EXPECT_FALSE(target->isDirty()); // nothing applied yet
    EXPECT_TRUE(f.item("edit.undo").enabled);
    f.choose("edit.undo");
    // The first real change to the target: undoing applies the stored payload to the artwork.
    EXPECT_TRUE(target->isDirty());

    // A history that belongs to another document is refused with a message.
    auto other = f.docs.makeDocument(3, 3);
    DocumentStateShell otherShell(*other);
    f.shell.focus.setFocusedDocument(1, &otherShell);
    f.fake.answers = {file};
    // A Yes is scripted so that a refusal must come from the mismatch, not from an unanswered
    // question.
    f.fake.confirmations = {true};
    f.choose("file.import.history");
    EXPECT_EQ(other->historyManager().entryCount(), 0);
    ASSERT_EQ(f.fake.errors.size(), 1u);

    // Not a history file at all: the reader's message.
    const fs::path png = f.docs.file("fake.fernohist");
    // A valid PNG under a history file's name: the extension lets it be picked, and the reader has
    // to notice the content.
    writeBytes(png, *ImageExporter::pngData(std::vector<std::uint8_t>(4, 0), 1, 1));
    f.fake.answers = {png};
    f.fake.confirmations = {true};
    f.choose("file.import.history");
    ASSERT_EQ(f.fake.errors.size(), 2u);
    EXPECT_NE(f.fake.errors[1].find("history"), std::string::npos) << f.fake.errors[1];
}

TEST(FileMenuFlowTest, ItemsNeedADocumentAndThePorts)
{
    ShellFixture shell;
    FakePorts fake;
    shell.env.files = &fake.ports;
    // No window is opened, so nothing is focused. One menu bar serves both loops, as nothing
    // changes between them.
    const auto menus = buildMenuBar(shell.env);
    for (const char* id : {"file.saveAs", "file.saveCopyAs", "file.import.reference", "file.import.history",
             "file.import.palette", "file.export.copyFrame", "file.export.allFrames", "file.export.history",
             "file.export.repeatLast", "file.newSpriteFromSelection"})
        EXPECT_FALSE(findMenuItem(menus, id)->enabled) << id;
    // These work without a document: they make or open one, or, for the sprite sheet, have an
    // import of their own for that case.
    for (const char* id : {"file.new", "file.newFromClipboard", "file.open", "file.import.spriteSheet"})
        EXPECT_TRUE(findMenuItem(menus, id)->enabled) << id;
}

TEST(FileMenuFlowTest, SpriteSheetWithoutADocumentIsTheWindowsOwnImport)
{
    ShellFixture shell;
    FakePorts fake;
    shell.env.files = &fake.ports;
    int homeImports = 0;
    // The hook for an import with no document. Its counter shows which of the two routes the item
    // took.
    shell.env.importSpriteSheetWithoutDocument = [&] {
        ++homeImports;
        return true;
    };
    Posts sheet(shell.center, "showImportSpriteSheetDialog");
    // The menu bar is a temporary that lives until the end of the full expression, so the pointer
    // found in it is valid while the action runs. Storing the pointer would need the menus kept as
    // well.
    findMenuItem(buildMenuBar(shell.env), "file.import.spriteSheet")->action();
    EXPECT_EQ(homeImports, 1);
    EXPECT_TRUE(fake.requests.empty()) << "the window's import asks for the file itself";
    EXPECT_TRUE(sheet.seen.empty());

    // With a document focused the picture goes to its editor.
    DocumentTestEnvironment docs;
    auto state = docs.makeDocument(4, 4);
    DocumentStateShell focused(*state);
    shell.openWindow(1, &focused);
    const fs::path picture = docs.file("Sheet.png");
    writeBytes(picture, *ImageExporter::pngData(std::vector<std::uint8_t>(4 * 2 * 4, 255), 4, 2));
    fake.answers = {picture};
    findMenuItem(buildMenuBar(shell.env), "file.import.spriteSheet")->action();
    // The count has not moved, so with a document focused the hook is left alone and the post is
    // made instead.
    EXPECT_EQ(homeImports, 1);
    ASSERT_EQ(sheet.seen.size(), 1u);
    EXPECT_EQ(sheet.seen[0].info<Uuid>("documentStateID"), state->id());
}

TEST(FileMenuFlowTest, FontImportsIntoTheLibraryWithOrWithoutADocument)
{
    ShellFixture shell;
    FakePorts fake;
    shell.env.files = &fake.ports;
    EXPECT_FALSE(findMenuItem(buildMenuBar(shell.env), "file.import.font")->enabled) << "no font library given";
    DocumentTestEnvironment docs;
    FontManager fonts({docs.file("Fonts"), {}, {}});
    // Declared before the toasts, which are given a pointer to it.
    ManualScheduler scheduler;
    ToastCenter toasts(&scheduler);
    shell.env.fonts = &fonts;
    shell.env.toasts = &toasts;
    // Built again after the library and toasts are set, because the enabled flag is fixed when the
    // menu is built. The menus are kept in a variable, as font points into them.
    const auto menus = buildMenuBar(shell.env);
    const MenuItem* font = findMenuItem(menus, "file.import.font");
    ASSERT_TRUE(font->enabled) << "with no document open too";
    const fs::path bdf = docs.file("Tiny.bdf");
    // A tiny font with one glyph, code 97 or "a", in a 1 x 1 box. It has no line giving a font
    // name, so the name in the toast must come from the file name, Tiny.
    std::ofstream(bdf) << "STARTFONT\nSTARTCHAR a\nENCODING 97\nBBX 1 1 0 0\nENDCHAR\n";
    fake.answers = {bdf};
    font->action();
    ASSERT_EQ(fake.requests.size(), 1u);
    EXPECT_EQ(fake.requests[0].message, "Select a pixel font (.bdf, .fnt, or .png + .json)");
    EXPECT_EQ(toasts.message(), "Imported 'Tiny'");
}

