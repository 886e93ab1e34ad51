// Saving a document state: the background save with its eased progress and
// minimum display time, edits made while a save runs, failed saves that keep
// the old file and the edits, and pictures that are never written over.

#include "DocumentTestSupport.h"

#include "../platform/ImageFixtures.h"

#include "documents/DocumentCloseFlow.h"
#include "documents/DocumentNotifications.h"
#include "formats/ArtworkFileCodec.h"
#include "formats/DocumentFile.h"
#include "platform/image/PngCodec.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ferno;
using namespace ferno::doctest;
using namespace ferno::test;

namespace {

std::uint32_t savedPixel(const fs::path& file, int x)
{
    const Bytes bytes = fileBytes(file);
    const Artwork artwork = ArtworkFileCodec::standard().decode(bytes);
    return artwork.pixel(artwork.layers.front().id, x, 0).packed();
}

// A state opened from an artwork file at name, past its grace period.
std::shared_ptr<DocumentState> openedDocument(DocumentTestEnvironment& env, const std::string& name)
{
    const fs::path path = env.file(name);
    writeBytes(path, ArtworkFileCodec::standard().encode(Artwork::make(4, 1)));
    auto state = env.makeState();
    state->load(path);
    env.scheduler.advance(DocumentState::loadGracePeriod);
    return state;
}

void edit(DocumentState& state, int x, std::uint32_t colour)
{
    state.clearSilentArtwork(FernoFileDocument {withPixel(state.artwork().artwork, x, colour)});
}

} // namespace

TEST(DocumentSave, ProgressEasesTowardsFourFifthsAndTheIndicatorStaysASecond)
{
    DocumentTestEnvironment env;
    auto state = openedDocument(env, "cat.frn");
    // A stroke 0.1 s before the save, still waiting for its fold.
    state->commitArtworkSilently(withPixel(state->document().artwork, 1, 0xFF0000FFu));
    env.scheduler.advance(0.1);
    env.recent.clear();

    state->save();
    EXPECT_TRUE(state->isSaving());
    EXPECT_EQ(state->saveProgress(), 0.0);
    env.scheduler.advance(0.03);
    EXPECT_NEAR(state->saveProgress(), 0.064, 1e-12);
    for (int i = 1; i < 10; ++i) env.scheduler.advance(0.03);
    EXPECT_NEAR(state->saveProgress(), 0.8 * (1 - std::pow(0.92, 10)), 1e-9); // about 0.45 at 0.3 s

    env.saveWorker.runAll(); // the encoding ends 0.3 s after the start
    env.scheduler.runPending();
    EXPECT_EQ(savedPixel(state->fileURL().value(), 1), 0xFF0000FFu);
    EXPECT_FALSE(state->isDirty());
    EXPECT_EQ(state->saveProgress(), 1.0);
    EXPECT_EQ(env.recent, std::vector<fs::path> {env.file("cat.frn")});

    env.scheduler.advance(0.69);
    EXPECT_TRUE(state->isSaving());
    EXPECT_EQ(state->saveProgress(), 1.0);
    env.scheduler.advance(0.02);
    EXPECT_FALSE(state->isSaving());
    EXPECT_EQ(state->saveProgress(), 0.0);
    // The stroke's fold comes later and is no new edit.
    env.scheduler.advance(1);
    EXPECT_FALSE(state->isDirty());
}

TEST(DocumentSave, ASlowSaveEndsItsIndicatorRightAfterTheWrite)
{
    DocumentTestEnvironment env;
    auto state = openedDocument(env, "slow.frn");
    edit(*state, 0, 0xFF00FF00u);
    state->save();
    env.scheduler.advance(3);
    env.saveWorker.runAll();
    env.scheduler.runPending(); // the write, then a wait of 0
    env.scheduler.runPending();
    EXPECT_FALSE(state->isSaving());
    EXPECT_EQ(savedPixel(env.file("slow.frn"), 0), 0xFF00FF00u);
}

TEST(DocumentSave, AnEditDuringASlowSaveStaysDirty)
{
    DocumentTestEnvironment env;
    auto state = openedDocument(env, "cat.frn");
    edit(*state, 0, 0xFF0000FFu);
    state->save();
    env.scheduler.advance(0.5);
    edit(*state, 1, 0xFF00FF00u); // while the bytes are being made
    env.saveWorker.runAll();
    env.scheduler.advance(1);
    EXPECT_FALSE(state->isSaving());
    EXPECT_EQ(savedPixel(env.file("cat.frn"), 0), 0xFF0000FFu);
    EXPECT_EQ(savedPixel(env.file("cat.frn"), 1), 0u);
    EXPECT_TRUE(state->isDirty());

    state->save();
    env.saveWorker.runAll();
    env.scheduler.advance(1);
    EXPECT_FALSE(state->isDirty());
    EXPECT_EQ(savedPixel(env.file("cat.frn"), 1), 0xFF00FF00u);
}

// Ctrl+S pressed before the event loop has run the dirty marks an edit
// posted: the file holds the edit, so the save leaves the document clean,
// whichever way the edit came and whether the marks run before the bytes
// are written or after.
TEST(DocumentSave, AnEditWhoseMarkIsStillQueuedIsSavedAndLeavesTheDocumentClean)
{
    NotificationCenter* center = nullptr;
    const std::vector<std::pair<std::string, std::function<void(DocumentState&)>>> edits {
        {"a stroke handed over",
            [&](DocumentState& state) {
                state.commitArtworkSilently(withPixel(state.document().artwork, 2, 0xFF0000FFu));
                postDocumentMutated(*center, aspect::drawing, state.id());
            }},
        {"a command's new document",
            [&](DocumentState& state) {
                edit(state, 2, 0xFF0000FFu);
                postDocumentMutated(*center, aspect::layers, state.id());
            }},
    };
    for (const auto& [name, makeEdit] : edits)
        for (const bool marksFirst : {true, false}) {
            SCOPED_TRACE(name + (marksFirst ? ", marks before the write" : ", marks after the write"));
            DocumentTestEnvironment env;
            center = &env.center;
            auto state = openedDocument(env, "queued.frn");
            makeEdit(*state);
            state->save();
            if (marksFirst) env.scheduler.runPending();
            env.saveWorker.runAll();
            env.scheduler.advance(2);
            EXPECT_EQ(savedPixel(env.file("queued.frn"), 2), 0xFF0000FFu);
            EXPECT_FALSE(state->isDirty());
            // An edit after the save is still one.
            edit(*state, 3, 0xFF00FF00u);
            env.scheduler.advance(1);
            EXPECT_TRUE(state->isDirty());
        }
}

TEST(DocumentSave, AFailedSaveIsReportedAndKeepsTheOldFileAndTheEdits)
{
    enum class Failure { encoding, writing };
    for (const Failure failure : {Failure::encoding, Failure::writing}) {
        SCOPED_TRACE(failure == Failure::encoding ? "encoding" : "writing");
        DocumentTestEnvironment env;
        ArtworkFileCodec failing = ArtworkFileCodec::standard();
        failing.encode = [](const Artwork&) -> Bytes { throw std::runtime_error("The disk is full."); };
        // A save streams its bytes: the failure comes after the first piece went to the disk.
        failing.encodeTo = [](const Artwork&, const std::function<void(std::span<const std::uint8_t>)>& write) {
            write(Bytes(64, 7));
            throw std::runtime_error("The disk is full.");
        };
        auto state = openedDocument(env, "cat.frn");
        const fs::path file = env.file("cat.frn");
        const Bytes before = fileBytes(file);
        if (failure == Failure::encoding) {
            DocumentEnvironment broken = env.environment();
            broken.document.codec = &failing;
            state = std::make_shared<DocumentState>(broken);
            state->load(file);
            env.scheduler.advance(DocumentState::loadGracePeriod);
        } else {
            // Writing fails: the saved file's place is taken by a folder.
            state->setFileURL(env.file("taken"));
            fs::create_directories(env.file("taken"));
        }
        edit(*state, 0, 0xFF0000FFu);

        EXPECT_THROW(state->write(), DocumentSaveError);
        EXPECT_TRUE(state->isDirty());

        state->save();
        env.saveWorker.runAll();
        env.scheduler.advance(1);
        EXPECT_FALSE(state->isSaving());
        EXPECT_EQ(state->saveProgress(), 0.0);
        EXPECT_TRUE(state->isDirty());
        ASSERT_TRUE(state->saveError());
        EXPECT_NE(state->saveError()->find("could not be saved"), std::string::npos);
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_TRUE(fs::is_directory(env.file("taken")) || failure == Failure::encoding);
        // Nor is the half-written temporary file left beside it.
        for (const auto& entry : fs::directory_iterator(file.parent_path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
}

TEST(DocumentSave, AnUntitledDocumentAsksForAFileInstead)
{
    DocumentTestEnvironment env;
    auto state = env.makeDocument();
    edit(*state, 0, 0xFF0000FFu);
    state->write(); // nothing to write to
    EXPECT_TRUE(state->isDirty());
    state->save();
    EXPECT_FALSE(state->isSaving());
    ASSERT_TRUE(state->saveAsRequest());
    EXPECT_EQ(state->saveAsRequest()->proposedFileName, "Untitled.frn");
    EXPECT_EQ(env.saveWorker.pendingCount(), 0u);
}

// Opening a picture and saving must never put artwork-file bytes into the
// picture: its first save asks for a new artwork file.
TEST(PictureSave, APictureIsNeverWrittenOverByTheDocumentState)
{
    DocumentTestEnvironment env;
    const fs::path picture = env.file("cat.png");
    const Bytes png = encodePng(patternImage(4, 1, true));
    writeBytes(picture, png);
    auto state = env.makeState();
    state->load(picture);
    env.scheduler.advance(DocumentState::loadGracePeriod);
    edit(*state, 0, 0xFF0000FFu);

    state->write();
    state->save();
    env.saveWorker.runAll();
    env.scheduler.advance(1);
    ASSERT_TRUE(state->saveAsRequest());
    EXPECT_EQ(state->saveAsRequest()->proposedFileName, "cat.frn");

    // Cancelled: nothing written, still dirty.
    EXPECT_FALSE(state->answerSaveAs(std::nullopt));
    EXPECT_FALSE(state->saveAsRequest());
    EXPECT_TRUE(state->isDirty());

    // The picture's own name is refused; the request stays open.
    state->save();
    EXPECT_FALSE(state->answerSaveAs(picture));
    EXPECT_TRUE(state->saveAsRequest());
    EXPECT_TRUE(state->saveError());
    EXPECT_FALSE(state->fileURL());

    EXPECT_TRUE(state->answerSaveAs(env.file("cat.frn")));
    env.saveWorker.runAll();
    env.scheduler.advance(1);
    EXPECT_EQ(savedPixel(env.file("cat.frn"), 0), 0xFF0000FFu);
    EXPECT_EQ(state->fileURL(), env.file("cat.frn"));
    EXPECT_EQ(state->displayName(), "cat");
    EXPECT_FALSE(state->isDirty());
    EXPECT_FALSE(state->saveError());
    EXPECT_EQ(fileBytes(picture), png);
}

TEST(PictureSave, APictureOpenedAsADocumentFileHasNoFileToSaveInto)
{
    const Bytes png = encodePng(patternImage(2, 1, true));
    const Bytes artworkFile = ArtworkFileCodec::standard().encode(Artwork::make(2, 1));
    const struct {
        const char* name;
        const Bytes& bytes;
        bool untitled;
    } cases[] = {
        {"cat.png", png, true},
        {"cat.frn", png, true}, // a picture by content, whatever its name
        {"art.webp", artworkFile, true}, // a picture's name is never written with artwork
        {"art.frn", artworkFile, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentTestEnvironment env;
        const fs::path path = env.file(c.name);
        writeBytes(path, c.bytes);
        DocumentFile file = DocumentFile::open(path);
        EXPECT_EQ(!file.path(), c.untitled);
        file.updateArtwork(withPixel(file.artwork(), 0, 0xFF0000FFu));
        if (c.untitled) {
            EXPECT_EQ(file.name(), std::optional<std::string>(path.stem().string()));
            EXPECT_THROW(file.save(), DocumentSaveError);
        } else {
            file.save();
        }
        if (openRouteForFileName(path) != ImageOpenRoute::document) {
            EXPECT_THROW(file.saveAs(path), DocumentSaveError);
        }
        EXPECT_EQ(fileBytes(path) == c.bytes, c.untitled);
        file.saveAs(env.file("saved.frn"));
        EXPECT_EQ(file.path(), env.file("saved.frn"));
        EXPECT_FALSE(file.isDirty());
        EXPECT_EQ(savedPixel(env.file("saved.frn"), 0), 0xFF0000FFu);
    }
}

TEST(DocumentSave, ProposesItsNameInTheFolderOfItsFileOrPicture)
{
    DocumentTestEnvironment env;
    fs::create_directories(env.file("art"));
    fs::create_directories(env.file("pictures"));
    const fs::path hero = env.file("art") / "Hero.frn";
    writeBytes(hero, ArtworkFileCodec::standard().encode(Artwork::make(2, 1)));
    const fs::path small = env.file("pictures") / "small.png";
    writeBytes(small, encodePng(patternImage(2, 1, true)));

    auto state = env.makeState();
    const struct {
        std::function<void()> open;
        fs::path save, copy;
    } cases[] = {
        {[&] { state->loadNewArtwork(Artwork::make(2, 1), std::nullopt); }, "Untitled.frn", "Untitled Copy.frn"},
        {[&] { state->load(hero); }, env.file("art") / "Hero.frn", env.file("art") / "Hero Copy.frn"},
        // A picture has no file of its own: its name, in its folder.
        {[&] { state->load(small); }, env.file("pictures") / "small.frn", env.file("pictures") / "small Copy.frn"},
        // A pasted artwork after the picture: nothing of the picture stays.
        {[&] { state->loadNewArtwork(Artwork::make(2, 1), "Pasted Artwork"); }, "Pasted Artwork.frn",
            "Pasted Artwork Copy.frn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.save.string());
        c.open();
        EXPECT_EQ(state->proposedSaveFile(".frn"), c.save);
        EXPECT_EQ(state->proposedSaveFile(" Copy.frn"), c.copy);
    }
}

// A Save As that cannot write leaves the document as it was: the next Save
// asks again (untitled) or writes the old file (titled), never the bad path.
TEST(DocumentSave, AFailedSaveAsKeepsTheFileNameAndDirtyFlag)
{
    for (const bool titled : {false, true}) {
        SCOPED_TRACE(titled ? "titled" : "from a picture");
        DocumentTestEnvironment env;
        std::shared_ptr<DocumentState> state;
        if (titled) {
            state = openedDocument(env, "cat.frn");
        } else {
            writeBytes(env.file("small.png"), encodePng(patternImage(4, 1, true)));
            state = env.makeState();
            state->load(env.file("small.png"));
            env.scheduler.advance(DocumentState::loadGracePeriod);
        }
        const auto fileBefore = state->fileURL();
        const std::string nameBefore = state->displayName();
        edit(*state, 0, 0xFF0000FFu);

        const fs::path nowhere = env.file("no such folder") / "renamed.frn";
        EXPECT_TRUE(state->answerSaveAs(nowhere));
        env.saveWorker.runAll();
        env.scheduler.advance(1);
        EXPECT_FALSE(state->isSaving());
        ASSERT_TRUE(state->saveError());
        EXPECT_EQ(state->fileURL(), fileBefore);
        EXPECT_EQ(state->displayName(), nameBefore);
        EXPECT_TRUE(state->isDirty());
        EXPECT_FALSE(fs::exists(nowhere));
        state->clearSaveError();

        // The quit prompt's save: a panel again for the untitled one.
        std::vector<fs::path> proposed;
        CloseQuestions questions;
        questions.chooseFile = [&](const fs::path& file) -> std::optional<fs::path> {
            proposed.push_back(file);
            return std::nullopt;
        };
        questions.reportFailure = [](const std::string& message) { ADD_FAILURE() << message; };
        EXPECT_EQ(saveBeforeClose(*state, questions), titled ? SaveBeforeClose::saved : SaveBeforeClose::cancelled);
        if (titled) {
            EXPECT_TRUE(proposed.empty());
            EXPECT_EQ(savedPixel(env.file("cat.frn"), 0), 0xFF0000FFu);
        } else {
            EXPECT_EQ(proposed, std::vector<fs::path> {env.file("small.frn")});
            state->save();
            ASSERT_TRUE(state->saveAsRequest());
            EXPECT_EQ(state->saveAsRequest()->proposedFileName, "small.frn");
        }
    }
}
