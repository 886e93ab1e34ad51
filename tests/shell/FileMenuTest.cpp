/*
 * Tests the quit walk over unsaved documents, the File and Edit menu items, and the adapter that
 * shows a real document state to the menus. The quit tests feed confirmQuit scripted answers and
 * compare the log of prompt calls, so the order of calls is checked along with the reply. The menu
 * tests change the fixture's state, build the menu bar anew, look an item up by id and run its
 * action. Opening a file is seen through a notification, while undo and redo act on the fake
 * document.
 */
#include "support/FakeShell.h"

#include "documents/TabManager.h"
#include "shell/PendingOpens.h"
#include "shell/QuitWalk.h"

#include <gtest/gtest.h>

using namespace ferno;
using namespace ferno::test;

namespace {

// The result refers into menus. Passing a temporary menu bar works only within one full
// expression, so a caller that needs the item longer keeps the bar in a variable or copies the
// item. An unknown id throws, which fails the test with the id in the message.
const MenuItem& find(const std::vector<Menu>& menus, std::string_view id)
{
    const MenuItem* item = findMenuItem(menus, id);
    if (!item) throw std::runtime_error("no menu item " + std::string(id));
    return *item;
}

// Answers and save results are used up from the front, so a case must list at least one for each
// prompt it expects. The log takes its entry before the answer is read.
struct FakePrompts : QuitPrompts {
    std::vector<SaveCheckResponse> answers;
    std::vector<SaveBeforeClose> saves;
    std::vector<std::string> log;
    std::function<void()> onCommit;

    void commitTextEdits() override
    {
        log.push_back("commit");
        // Runs inside the commit, which lets a test change a document at the moment pending text
        // would be written.
        if (onCommit) onCommit();
    }
    void showDocument(ShellDocument& d) override { log.push_back("show " + quitPromptName(d)); }
    SaveCheckResponse askToSave(const std::string& name) override
    {
        log.push_back("ask " + name);
        auto a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    SaveBeforeClose save(ShellDocument& d) override
    {
        log.push_back("save " + quitPromptName(d));
        auto s = saves.front();
        saves.erase(saves.begin());
        // The cast holds because the documents these tests pass in are FakeDocuments. Failed and
        // cancelled saves leave the flag as it was.
        if (s == SaveBeforeClose::saved) static_cast<FakeDocument&>(d).dirty = false;
        return s;
    }
};

} // namespace

TEST(QuitWalkTest, VisitsDirtyDocumentsInOrderAndStopsOnCancelOrFailure)
{
    FakeDocument clean, a, b, home;
    a.dirty = b.dirty = true;
    a.name = "Hero";
    b.path = "/art/Villain.frn";
    home.dirty = true;
    home.present = false; // dirty but empty: never asked
    auto docs = [&] { return std::vector<ShellDocument*>{&clean, &a, &home, &b}; };

    struct Case {
        const char* what;
        std::vector<SaveCheckResponse> answers;
        std::vector<SaveBeforeClose> saves;
        QuitReply reply;
        std::vector<std::string> log;
        // True even for discard, since discarding does not touch the flag. Only a successful save
        // of Hero clears it.
        bool heroStaysDirty = true;
    };
    using R = SaveCheckResponse;
    using S = SaveBeforeClose;
    const Case cases[] = {
        {"cancel on the first asks nothing more", {R::cancel}, {}, QuitReply::cancel,
            {"commit", "show Hero", "ask Hero"}},
        {"discard all quits", {R::discard, R::discard}, {}, QuitReply::terminate,
            {"commit", "show Hero", "ask Hero", "show Villain", "ask Villain"}},
        {"a failed save stops the quit", {R::save}, {S::failed}, QuitReply::cancel,
            {"commit", "show Hero", "ask Hero", "save Hero"}},
        {"a cancelled save panel stops the quit", {R::discard, R::save}, {S::cancelled}, QuitReply::cancel,
            {"commit", "show Hero", "ask Hero", "show Villain", "ask Villain", "save Villain"}},
        {"save both", {R::save, R::save}, {S::saved, S::saved}, QuitReply::terminate,
            {"commit", "show Hero", "ask Hero", "save Hero", "show Villain", "ask Villain", "save Villain"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The documents are shared by the cases and a successful save clears the flag, so both are
        // made dirty again each time.
        a.dirty = b.dirty = true;
        FakePrompts prompts;
        prompts.answers = c.answers;
        prompts.saves = c.saves;
        EXPECT_EQ(confirmQuit(docs, prompts), c.reply);
        EXPECT_EQ(prompts.log, c.log);
        EXPECT_EQ(a.dirty, c.heroStaysDirty); // a failed save leaves it dirty
    }
}

TEST(QuitWalkTest, NoDirtyDocumentQuitsWithoutAskingAndTheCommitCounts)
{
    FakeDocument doc;
    FakePrompts prompts;
    EXPECT_EQ(confirmQuit([&] { return std::vector<ShellDocument*>{&doc}; }, prompts), QuitReply::terminate);
    EXPECT_EQ(prompts.log, std::vector<std::string>{"commit"});

    // The text commit makes the document dirty: it is visited.
    prompts.log.clear();
    prompts.onCommit = [&] { doc.dirty = true; };
    prompts.answers = {SaveCheckResponse::discard};
    EXPECT_EQ(confirmQuit([&] { return std::vector<ShellDocument*>{&doc}; }, prompts), QuitReply::terminate);
    // The outer parentheses are needed because the macro would split its arguments at the commas
    // inside the braces. With neither a name nor a path given, the prompt says Untitled.
    EXPECT_EQ(prompts.log, (std::vector<std::string>{"commit", "show Untitled", "ask Untitled"}));

    FakeDocument named;
    named.name = "";
    named.path = "/x/Hero.frn";
    EXPECT_EQ(quitPromptName(named), ""); // a given name counts even when empty
}

TEST(FileMenuTest, ReopenClosedFileKeepsTenNewestFirst)
{
    ShellFixture f;
    std::vector<std::string> opened;
    auto c = f.center.observe(PendingOpens::openNotification,
        [&](const Notification& n) { opened.push_back(n.info<std::string>("path").value_or("?")); });
    // This is a static call, so entries from an earlier test could still be present and would
    // enable the item.
    TabManager::clearRecentlyClosedFiles();
    EXPECT_FALSE(find(buildMenuBar(f.env), "file.reopenClosed").enabled);
    // A tab closed in a window is what the menu offers.
    TabManager::rememberClosedFile("/art/tab.frn");
    ASSERT_TRUE(find(buildMenuBar(f.env), "file.reopenClosed").enabled);
    find(buildMenuBar(f.env), "file.reopenClosed").action();
    ASSERT_EQ(opened, std::vector<std::string> {"/art/tab.frn"});
    opened.clear();
    // Recording 0 to 10 makes eleven entries, so 0 drops out. Recording 5 again moves it to the
    // front, leaving 5, 10, 9, 8, 7, 6, 4, 3, 2, 1.
    for (int i = 0; i < 11; ++i) f.closed.record("/art/" + std::to_string(i) + ".frn");
    f.closed.record("/art/5.frn"); // closed again: one entry, now the newest
    EXPECT_EQ(f.closed.paths().size(), 10u);
    // Each action uses up the newest entry, so the menu is rebuilt every round, and after ten
    // rounds the item is disabled.
    for (int i = 0; i < 10; ++i) {
        const auto menus = buildMenuBar(f.env);
        ASSERT_TRUE(find(menus, "file.reopenClosed").enabled);
        find(menus, "file.reopenClosed").action();
    }
    EXPECT_FALSE(find(buildMenuBar(f.env), "file.reopenClosed").enabled);
    EXPECT_EQ(opened, (std::vector<std::string>{"/art/5.frn", "/art/10.frn", "/art/9.frn", "/art/8.frn", "/art/7.frn",
                          "/art/6.frn", "/art/4.frn", "/art/3.frn", "/art/2.frn", "/art/1.frn"}));
}

TEST(FileMenuTest, OpenRecentListsFilesAndClears)
{
    ShellFixture f;
    // Copies the children, because the menu bar they come from is gone at the end of this
    // statement.
    auto recent = find(buildMenuBar(f.env), "file.openRecent").children;
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].title, "No Recent Documents");
    EXPECT_FALSE(recent[0].enabled);

    f.recent.note("/art/Hero.frn");
    f.recent.note("/art/Sheet.v2.png");
    // Noting Hero again puts it back ahead of the sheet that was noted after it.
    f.recent.note("/art/Hero.frn");
    std::vector<std::string> opened;
    auto c = f.center.observe(PendingOpens::openNotification,
        [&](const Notification& n) { opened.push_back(n.info<std::string>("path").value_or("?")); });
    const auto menus = buildMenuBar(f.env);
    recent = find(menus, "file.openRecent").children;
    ASSERT_EQ(recent.size(), 4u);
    EXPECT_EQ(recent[0].title, "Hero");
    // Only the last extension is cut from a title, so Sheet.v2.png keeps its ".v2".
    EXPECT_EQ(recent[1].title, "Sheet.v2");
    recent[1].action();
    EXPECT_EQ(opened, std::vector<std::string>{"/art/Sheet.v2.png"});
    find(menus, "file.openRecent.clear").action();
    EXPECT_EQ(find(buildMenuBar(f.env), "file.openRecent").children[0].title, "No Recent Documents");

    // A stored value of the wrong type must read as an empty list and not throw.
    f.store->set(RecentDocuments::key, "not a list");
    EXPECT_TRUE(f.recent.paths().empty());
}

TEST(FileMenuTest, UndoAndRedoFollowTheFocusedHistory)
{
    ShellFixture f;
    FakeDocument doc;
    f.openWindow(1, &doc);
    // An item's enabled flag is fixed when the menu is built, so each query builds a new one.
    auto enabled = [&](const char* id) { return find(buildMenuBar(f.env), id).enabled; };
    EXPECT_FALSE(enabled("edit.undo"));
    EXPECT_FALSE(enabled("edit.redo"));
    // Two of two steps are applied, so Undo is possible. Undo leaves one of two, which enables
    // Redo, and Redo returns to two.
    doc.applied = doc.steps = 2;
    EXPECT_TRUE(enabled("edit.undo"));
    find(buildMenuBar(f.env), "edit.undo").action();
    EXPECT_EQ(doc.applied, 1);
    EXPECT_TRUE(enabled("edit.redo"));
    find(buildMenuBar(f.env), "edit.redo").action();
    EXPECT_EQ(doc.applied, 2);

    // With a transform open, Undo cancels it and undoes nothing.
    int cancels = 0;
    auto c = f.center.observe("cancelTransformIfActive", [&](const Notification& n) {
        ++cancels;
        // The notification carries the document's id, so that a listener can tell which transform
        // is meant.
        EXPECT_EQ(n.info<Uuid>("documentStateID"), doc.id());
    });
    doc.transforming = true;
    // With no step applied, the history alone would leave Undo disabled. The open transform is
    // what enables it here.
    doc.applied = 0;
    EXPECT_TRUE(enabled("edit.undo"));
    find(buildMenuBar(f.env), "edit.undo").action();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(doc.applied, 0);
}

#include "documents/DocumentTestSupport.h"
#include "shell/DocumentStateShell.h"

TEST(DocumentStateShellTest, ADocumentStateAsTheMenusSeeIt)
{
    doctest::DocumentTestEnvironment env;
    auto shared = env.makeState();
    DocumentState& state = *shared;
    // The shell is made before any artwork is loaded, yet its answers change after the load, so it
    // must read the state at each call and not keep a copy.
    DocumentStateShell shell(state);
    EXPECT_EQ(shell.id(), state.id());
    EXPECT_FALSE(shell.hasDocument());
    // Freshly loaded artwork counts as a document but is neither dirty nor undoable, and a name
    // alone gives it no file path.
    state.loadNewArtwork(Artwork(), std::string("Hero"));
    EXPECT_TRUE(shell.hasDocument());
    EXPECT_FALSE(shell.isDirty());
    EXPECT_EQ(shell.documentName(), "Hero");
    EXPECT_EQ(shell.filePath(), std::nullopt);
    EXPECT_FALSE(shell.canUndo());
    EXPECT_FALSE(shell.canRedo());
    EXPECT_EQ(quitPromptName(shell), "Hero");
    env.scheduler.advance(1.0);
}
