// A saved history goes back only onto the exact bytes it was recorded
// against: two editors saving one file, or another program rewriting it,
// must never leave a history that rebuilds a picture the file never held.

#include "DocumentTestSupport.h"

#include "formats/ArtworkFileCodec.h"
#include "history/HistoryDiskStore.h"
#include "history/SavedHistory.h"
#include "platform/Digest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ferno;
using namespace ferno::doctest;

namespace {

// An 8 × 2 artwork file in a home whose histories outlive their documents.
struct PersistingHome {
    DocumentTestEnvironment env;
    Artwork artwork = Artwork::make(8, 2);
    fs::path path;

    explicit PersistingHome(const std::string& name)
        : path(env.file(name))
    {
        env.settings->setPersistSessionHistory(true);
        writeBytes(path, ArtworkFileCodec::standard().encode(artwork));
    }
};

// One recorded step named `name` and the pixel it "drew", as an editor would.
void drawAndSave(DocumentState& state, const std::string& name, std::uint32_t colour)
{
    state.historyManager().record(
        name, "eraser", HistoryActionCategory::pixelChange, std::nullopt, spilltest::boxPayload(4), [] {}, [] {});
    state.clearSilentArtwork(FernoFileDocument {withPixel(state.document().artwork, 0, colour)});
    state.write();
    ASSERT_FALSE(state.isDirty());
}

std::vector<std::string> stepNames(DocumentState& state)
{
    std::vector<std::string> names;
    for (const auto& entry : state.historyManager().entries()) names.push_back(entry.actionName);
    return names;
}

std::uint32_t firstPixel(const DocumentState& state)
{
    const Artwork& artwork = state.document().artwork;
    return artwork.pixel(artwork.layers[0].id, 0, 0).packed();
}

} // namespace

TEST(SharedFileHistory, TwoEditorsSavingOneFileLeaveTheHistoryOfTheLastPicture)
{
    // Both orders of quitting: the history left is that of the picture the
    // file holds, never the other editor's.
    for (const bool firstQuitsFirst : {true, false}) {
        SCOPED_TRACE(firstQuitsFirst ? "first quits first" : "second quits first");
        PersistingHome home("shared.frn");
        DocumentTestEnvironment& env = home.env;
        const fs::path& path = home.path;

        auto first = env.makeState(false);
        auto second = env.makeState(false);
        first->load(path);
        second->load(path);
        env.scheduler.advance(DocumentState::loadGracePeriod);

        drawAndSave(*first, "Erase One", 0xFF0000FFu);
        drawAndSave(*second, "Erase Two", 0x0000FFFFu);
        if (firstQuitsFirst) {
            first->keepOrDropSavedHistory();
            second->keepOrDropSavedHistory();
        } else {
            second->keepOrDropSavedHistory();
            first->keepOrDropSavedHistory();
        }
        first.reset();
        second.reset();

        auto reopened = env.makeState();
        reopened->load(path);
        EXPECT_EQ(firstPixel(*reopened), 0x0000FFFFu);
        EXPECT_EQ(stepNames(*reopened), std::vector<std::string> {"Erase Two"});
    }
}

TEST(SharedFileHistory, AHistoryIsRefusedOnceAnotherProgramRewroteTheFile)
{
    PersistingHome home("cat.frn");
    DocumentTestEnvironment& env = home.env;
    const fs::path& path = home.path;
    const Artwork& original = home.artwork;
    {
        auto editor = env.makeState(false);
        editor->load(path);
        env.scheduler.advance(DocumentState::loadGracePeriod);
        drawAndSave(*editor, "Erase", 0xFF0000FFu);
        editor->keepOrDropSavedHistory();
    }
    const fs::path historyFile = HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(path));
    ASSERT_TRUE(fs::exists(historyFile));

    // The same canvas, layers and frames, other pixels: only the digest tells.
    writeBytes(path, ArtworkFileCodec::standard().encode(withPixel(original, 1, 0x00FF00FFu)));
    auto reopened = env.makeState(false);
    reopened->load(path);
    EXPECT_EQ(reopened->historyManager().entryCount(), 0);
    EXPECT_FALSE(reopened->isDirty());
    EXPECT_TRUE(fs::exists(historyFile)); // refused, not destroyed

    // Closed clean, this editor's own (empty) history takes the file's place,
    // now that the bytes on disk are the ones it read.
    reopened->keepOrDropSavedHistory();
    EXPECT_FALSE(fs::exists(historyFile));
}

TEST(SharedFileHistory, AHistoryWithoutADigestStillComesBack)
{
    // Histories written before digests were kept carry none: the older
    // checks (canvas, layer ids, frames) decide, as they always did.
    PersistingHome home("old.frn");
    DocumentTestEnvironment& env = home.env;
    const fs::path& path = home.path;
    const Artwork& artwork = home.artwork;
    {
        HistoryManager manager(*env.settings);
        SavedHistory::documentOpened(
            manager, path, *env.settings, {}, [](Artwork) {}, [&] { return artwork; });
        manager.record(
            "Erase", "eraser", HistoryActionCategory::pixelChange, std::nullopt, spilltest::boxPayload(4), [] {},
            [] {});
        SavedHistory::documentSaved(manager, artwork, path, *env.settings);
    }
    auto reopened = env.makeState(false);
    reopened->load(path);
    EXPECT_EQ(stepNames(*reopened), std::vector<std::string> {"Erase"});
    const auto store = std::dynamic_pointer_cast<HistoryDiskStore>(reopened->historyManager().diskStore());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->fileDigest(), digest::sha256HexOfFile(path));
}

TEST(SharedFileHistory, ClosingTellsAChangedFileByItsStampWithoutReadingIt)
{
    // Rewritten with the very bytes it held, or replaced by a pipe: either
    // way the file is not the one this editor last saw, and its saved
    // history (another writer's, for all the editor knows) is left alone.
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "a pipe in its place" : "the same bytes written again");
        PersistingHome home("cat.frn");
        DocumentTestEnvironment& env = home.env;
        const fs::path& path = home.path;
        const fs::path historyFile = HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(path));

        auto editor = env.makeState(false);
        editor->load(path);
        env.scheduler.advance(DocumentState::loadGracePeriod);
        drawAndSave(*editor, "Erase", 0xFF0000FFu);
        const Bytes saved = fileBytes(path);
        // Another program's history, written while this editor had the file open.
        const Bytes otherHistory = {'o', 't', 'h', 'e', 'r'};
        fs::create_directories(historyFile.parent_path());
        writeBytes(historyFile, otherHistory);

        fs::remove(path);
        int writer = -1;
        if (pipe) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            // A writer that never writes: a read of the pipe waits for ever.
            writer = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
            ASSERT_GE(writer, 0);
        } else {
            writeBytes(path, saved);
        }
        auto closing = std::async(std::launch::async, [&] { editor->keepOrDropSavedHistory(); });
        const bool answered = closing.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        if (writer >= 0) ::close(writer); // lets a reader that waited go on
        closing.get();
        EXPECT_TRUE(answered) << "closing waited on the file";
        EXPECT_EQ(fileBytes(historyFile), otherHistory);
    }
}
