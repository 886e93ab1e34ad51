// Closing with unsaved changes: the questions asked, and a close that never
// loses work when a save is cancelled or fails.

#include "DocumentTestSupport.h"

#include "documents/DocumentCloseFlow.h"
#include "documents/DocumentStateRegistry.h"
#include "documents/TabManager.h"
#include "formats/ArtworkFileCodec.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::doctest;

namespace {

// The user's answers, scripted, and what they were asked.
struct ScriptedUser {
    SaveCheckResponse answer = SaveCheckResponse::save;
    // Answers are taken from the front. Once the list is empty, a further panel counts as
    // cancelled, so a test that expects a save to a new file must supply one entry for it.
    std::vector<std::optional<fs::path>> files; // one per save panel, in order
    std::vector<std::string> asked, proposed, failures;

    // The callbacks capture this, so the ScriptedUser must stay alive and in place for as long as
    // the returned questions are in use.
    CloseQuestions questions()
    {
        return {
            [this](const std::string& name) {
                asked.push_back(name);
                return answer;
            },
            [this](const std::string& name) -> std::optional<fs::path> {
                proposed.push_back(name);
                if (files.empty()) return std::nullopt;
                auto file = files.front();
                files.erase(files.begin());
                return file;
            },
            [this](const std::string& message) { failures.push_back(message); },
        };
    }
};

// Swaps in a copy of the artwork with pixel 0 changed, which leaves the document dirty. The tests
// depend on that to make a close ask its question.
void edit(DocumentState& state)
{
    state.clearSilentArtwork(FernoFileDocument {withPixel(state.artwork().artwork, 0, 0xFF0000FFu)});
}

} // namespace

TEST(DocumentCloseFlow, ATabClosesOnlyWhenItsWorkIsSafe)
{
    struct Case {
        const char* name;
        SaveCheckResponse answer;
        bool titled;
        // Left empty, it gives the script no file, so a panel that opens is cancelled.
        std::optional<const char*> chosen; // the save panel's answer
        bool failEncoding;
        bool closes;
        // Closing and being clean are separate results: a discard closes the tab while the
        // document stays dirty.
        bool dirtyAfter;
        std::size_t failures;
    };
    const Case cases[] = {
        {"discard", SaveCheckResponse::discard, true, {}, false, true, true, 0},
        {"cancel", SaveCheckResponse::cancel, true, {}, false, false, true, 0},
        {"save in place", SaveCheckResponse::save, true, {}, false, true, false, 0},
        {"save untitled", SaveCheckResponse::save, false, "new.frn", false, true, false, 0},
        {"save panel cancelled", SaveCheckResponse::save, false, {}, false, false, true, 0},
        {"failed save", SaveCheckResponse::save, true, {}, true, false, true, 1},
        {"picture name", SaveCheckResponse::save, false, "new.png", false, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own environment, so a file saved by one case cannot satisfy a check
        // in another.
        DocumentTestEnvironment env;
        // Declared ahead of the document state, so it is destroyed later and the codec pointer
        // handed over below stays valid for the state's whole life.
        ArtworkFileCodec failing = ArtworkFileCodec::standard();
        failing.encode = [](const Artwork&) -> Bytes { throw std::runtime_error("The disk is full."); };
        // A save streams its bytes: the failure comes after the first piece went to the disk.
        failing.encodeTo = [](const Artwork&, const std::function<void(std::span<const std::uint8_t>)>& write) {
            // These 64 bytes go out before the throw. A save writing straight over cat.frn would
            // already have damaged it, which the byte comparison at the end of the case would
            // show.
            write(Bytes(64, 7));
            throw std::runtime_error("The disk is full.");
        };
        DocumentEnvironment setup = env.environment();
        if (c.failEncoding) setup.document.codec = &failing;
        auto state = std::make_shared<DocumentState>(setup);
        const fs::path file = env.file("cat.frn");
        // The standard codec writes the starting file even in the failing case, so loading works
        // and only the later save breaks.
        writeBytes(file, ArtworkFileCodec::standard().encode(Artwork::make(4, 1)));
        const Bytes before = fileBytes(file);
        // A titled document takes its name from the file, "cat" for cat.frn. An untitled one is
        // called "Sprite" and has no file yet, so saving it needs the panel.
        if (c.titled)
            state->load(file);
        else
            state->loadNewArtwork(Artwork::make(4, 1), std::string("Sprite"));
        // The load grace period runs out on the test's scheduler before the edit, so the change
        // does not fall inside it.
        env.scheduler.advance(DocumentState::loadGracePeriod);
        edit(*state);

        DocumentStateRegistry registry;
        TabManager tabs(registry);
        tabs.addTab(state);
        ScriptedUser user;
        user.answer = c.answer;
        if (c.chosen) user.files.push_back(env.file(*c.chosen));
        const bool closed = closeTabWithSaveCheck(tabs, tabs.tabs().front().id, user.questions());

        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(tabs.tabs().empty(), c.closes);
        // The test's own shared pointer keeps the state readable after its tab has gone.
        EXPECT_EQ(state->isDirty(), c.dirtyAfter);
        // Comparing the whole list also proves that the question came exactly once, under the name
        // without an extension.
        EXPECT_EQ(user.asked, std::vector<std::string> {c.titled ? "cat" : "Sprite"});
        EXPECT_EQ(user.failures.size(), c.failures);
        // The panel is offered the document's name plus the extension, so "Sprite" becomes
        // "Sprite.frn".
        if (!c.titled && c.answer == SaveCheckResponse::save) {
            EXPECT_EQ(user.proposed, std::vector<std::string> {"Sprite.frn"});
        }
        if (c.chosen && c.closes) {
            EXPECT_EQ(state->fileURL(), env.file(*c.chosen));
        }
        if (c.failEncoding) {
            EXPECT_EQ(fileBytes(file), before);
        }
        // For the picture name, the refusal must come without leaving a file behind.
        EXPECT_FALSE(fs::exists(env.file("new.png")));
    }
}

TEST(DocumentCloseFlow, ACleanTabClosesWithoutAQuestion)
{
    DocumentTestEnvironment env;
    DocumentStateRegistry registry;
    TabManager tabs(registry);
    tabs.addTab(env.makeDocument());
    tabs.addTab(env.makeState()); // a placeholder without a document
    ScriptedUser user;
    // The later tab closes first, so index 0 still means the real document on the next line.
    EXPECT_TRUE(closeTabWithSaveCheck(tabs, tabs.tabs()[1].id, user.questions()));
    EXPECT_TRUE(closeTabWithSaveCheck(tabs, tabs.tabs()[0].id, user.questions()));
    EXPECT_TRUE(user.asked.empty());
    EXPECT_TRUE(tabs.tabs().empty());
}

TEST(DocumentCloseFlow, AWindowAsksOnceAndStopsAtTheFirstUnsavedDocument)
{
    DocumentTestEnvironment env;
    std::vector<std::shared_ptr<DocumentState>> states;
    // The order matters: index 0 stays clean, while 1 and 2 are edited and handled in that order.
    for (const char* name : {"Clean", "First", "Second"}) {
        auto state = env.makeState();
        state->loadNewArtwork(Artwork::make(2, 2), std::string(name));
        env.scheduler.advance(DocumentState::loadGracePeriod);
        if (std::string(name) != "Clean") edit(*state);
        states.push_back(state);
    }
    ScriptedUser user;
    user.files = {env.file("first.frn")}; // the second panel is cancelled
    EXPECT_FALSE(confirmWindowClose(states, user.questions()));
    // The one answer covers both unsaved documents: Second gets a save panel without a question of
    // its own.
    EXPECT_EQ(user.asked, std::vector<std::string> {"First"});
    EXPECT_EQ(user.proposed, (std::vector<std::string> {"First.frn", "Second.frn"}));
    // The cancelled panel stops the close but does not undo the save already made for First.
    EXPECT_FALSE(states[1]->isDirty());
    EXPECT_EQ(states[1]->fileURL(), env.file("first.frn"));
    EXPECT_TRUE(states[2]->isDirty());
    // Saved for the first time, its history now lives with its file.
    EXPECT_TRUE(states[1]->historyManager().diskStore());

    ScriptedUser discarding;
    discarding.answer = SaveCheckResponse::discard;
    // Second is still dirty at this point, so it is the discard answer that lets the window close.
    EXPECT_TRUE(confirmWindowClose(states, discarding.questions()));
    // Second is left out because discarding need not make it clean. The temporary user lives until
    // the whole call has finished, so its callbacks stay valid.
    EXPECT_TRUE(confirmWindowClose({states[0], states[1]}, ScriptedUser().questions())); // all clean
}

TEST(DocumentCloseFlow, DiscardedEditsTakeTheirSavedHistoryAlong)
{
    for (const bool discard : {false, true}) {
        SCOPED_TRACE(discard ? "discard" : "save");
        DocumentTestEnvironment env;
        // The save case expects a history file afterwards, so keeping history between sessions is
        // switched on first.
        env.settings->setPersistSessionHistory(true);
        const fs::path file = env.file("cat.frn");
        writeBytes(file, ArtworkFileCodec::standard().encode(Artwork::make(8, 2)));
        auto state = env.makeState();
        state->load(file);
        env.scheduler.advance(DocumentState::loadGracePeriod);
        // This entry gives the history something to store, while the edit below makes the document
        // dirty so that the close has to ask.
        state->historyManager().record(
            "Pencil Stroke", "pencil", HistoryActionCategory::pixelChange, std::nullopt, spilltest::boxPayload(4),
            [] {}, [] {});
        edit(*state);

        DocumentStateRegistry registry;
        TabManager tabs(registry);
        tabs.addTab(state);
        ScriptedUser user;
        user.answer = discard ? SaveCheckResponse::discard : SaveCheckResponse::save;
        // If the tab stayed open, the check on the history file would mean nothing, so a failure
        // here ends the test.
        ASSERT_TRUE(closeTabWithSaveCheck(tabs, tabs.tabs().front().id, user.questions()));
        // The location follows from the artwork's path alone, so it can be worked out after the
        // tab has closed.
        const fs::path saved = HistoryDiskStore::historyFilePath(HistoryDiskStore::documentIDForFile(file));
        // Saving must leave the history file in place, and discarding must leave none, since its
        // steps would describe edits that cat.frn does not contain.
        EXPECT_EQ(fs::exists(saved), !discard);
    }
}
