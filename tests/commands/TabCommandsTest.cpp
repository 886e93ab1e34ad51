// The window's tab commands received by the sessions: a new tab in the
// focused document's window, and a close of a named tab with the
// unsaved-changes check, in the window that holds it only.

#include "commands/TabCommands.h"
#include "documents/DocumentState.h"
#include "documents/DocumentStateRegistry.h"
#include "documents/TabManager.h"
#include "editor/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

class TabCommandsTest : public ::testing::Test {
protected:
    editortest::EditorTestEnvironment env;
    DocumentStateRegistry registry;
    int asked = 0;
    SaveCheckResponse answer = SaveCheckResponse::cancel;
    std::vector<std::shared_ptr<EditorSession>> sessions;

    void SetUp() override
    {
        TabCommandPorts ports;
        ports.newDocument = [this](TabCommandPorts::Deliver deliver) { deliver(env.documents.makeDocument(64, 64)); };
        ports.closeQuestions = [this](EditorSession&) {
            CloseQuestions questions;
            questions.askToSave = [this](const std::string&) {
                ++asked;
                return answer;
            };
            return questions;
        };
        registerTabCommands(env.routes, std::move(ports));
    }
    // A window's tabs with one session per document, as the window keeps them.
    void open(TabManager& tabs, int count)
    {
        for (int i = 0; i < count; ++i) {
            auto session = env.makeSession();
            session->setTabManager(&tabs);
            tabs.addTab(session->documentState());
            sessions.push_back(session);
        }
    }
    void TearDown() override
    {
        for (auto& s : sessions) s->setTabManager(nullptr);
    }
};

TEST_F(TabCommandsTest, ANewTabOpensInTheFocusedDocumentsWindowOnly)
{
    TabManager first(registry), second(registry);
    open(first, 1);
    open(second, 1);
    env.focused = sessions[1]->id();
    env.center().post("createNewTab");
    EXPECT_EQ(first.tabs().size(), 1u);
    ASSERT_EQ(second.tabs().size(), 2u);
    const DocumentTab& added = second.tabs().back();
    EXPECT_EQ(second.activeTabID(), added.id);
    EXPECT_EQ(added.state->document().artwork.width, 64);
    EXPECT_FALSE(added.state->isDirty());
}

TEST_F(TabCommandsTest, ACloseAsksOnceAboutADirtyTabAndKeepsItOnCancel)
{
    TabManager window(registry), other(registry);
    open(window, 2);
    open(other, 1);
    const Uuid dirtyTab = window.tabs()[0].id;
    window.tabs()[0].state->setIsDirty(true);

    // Cancel: asked once (not once per session of the window), the tab stays.
    env.center().post("closeTabWithSaveCheck", nullptr, {{"object", dirtyTab}});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(window.tabs().size(), 2u);

    // Discard: it goes; the other window is untouched.
    answer = SaveCheckResponse::discard;
    env.center().post("closeTabWithSaveCheck", nullptr, {{"object", dirtyTab}});
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(window.tabs().size(), 1u);
    EXPECT_EQ(other.tabs().size(), 1u);

    // A clean tab closes without a question; an unknown id or no id, nothing.
    env.center().post("closeTabWithSaveCheck", nullptr, {{"object", Uuid::random()}});
    env.center().post("closeTabWithSaveCheck");
    EXPECT_EQ(window.tabs().size(), 1u);
    env.center().post("closeTabWithSaveCheck", nullptr, {{"object", other.tabs()[0].id}});
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(other.tabs().empty());
}

} // namespace
} // namespace ferno
