// The menus over a real editor session: enabled states follow the values
// the session publishes, and items whose command nothing receives yet are
// disabled.

#include "EditorTestSupport.h"
#include "support/FakeShell.h"

#include "shell/MenuModel.h"
#include "tools/ToolManager.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// Joins the menu test environment to an editor environment: menu items ask env whether a command
// is received, and env passes the question to the editor's routes. The lambda captures this, so a
// fixture has to stay where it was constructed. editor is declared before session, so the session
// pointer is released first, while the editor environment still exists.
struct MenusOverSession : test::ShellFixture {
    editortest::EditorTestEnvironment editor;
    std::shared_ptr<EditorSession> session;

    MenusOverSession()
    {
        session = editor.makeSession();
        env.isCommandReceived = [this](std::string_view name) { return editor.routes.isReceived(name); };
        openWindow(1, &session->shell());
    }
    // Builds the menu bar anew on each call, so the answer reflects the state at that moment. An
    // unknown id throws instead of returning false; otherwise a misspelt id would satisfy
    // EXPECT_FALSE.
    bool enabled(std::string_view id) const
    {
        const auto menus = buildMenuBar(env);
        const MenuItem* item = findMenuItem(menus, id);
        if (!item) throw std::runtime_error("no menu item " + std::string(id));
        return item->enabled;
    }
    // An empty handler is enough, because these tests only ask whether a name is received and
    // never post the command.
    void receive(std::string_view name)
    {
        editor.routes.receive(name, [](EditorSession&, const Notification&) {});
    }
};

TEST(EditorMenus, PendingCommandsAreDisabledUntilReceived)
{
    MenusOverSession f;
    EXPECT_FALSE(f.enabled("layer.new"));
    EXPECT_FALSE(f.enabled("animate.newFrame"));
    f.receive("addLayer");
    f.receive("addFrame");
    EXPECT_TRUE(f.enabled("layer.new"));
    EXPECT_TRUE(f.enabled("animate.newFrame"));
}

TEST(EditorMenus, EnabledStatesFollowThePublishedBundles)
{
    MenusOverSession f;
    // Registered first, so that an item found disabled below is disabled by the session's values
    // and not by a pending command.
    for (const char* name : {"mergeDown", "deleteLayer", "cutSelection", "copySelection", "deselect"}) f.receive(name);
    EditorSession& s = *f.session;

    // One layer, the bottom one active, no selection.
    EXPECT_FALSE(f.enabled("layer.mergeDown"));
    EXPECT_FALSE(f.enabled("layer.delete"));
    EXPECT_FALSE(f.enabled("edit.cut"));
    EXPECT_FALSE(f.enabled("select.deselect"));

    FernoFileDocument doc = s.document().document();
    doc.artwork.addLayer();
    doc.artwork.selection = Selection {Rect {{0, 0}, {1, 1}}};
    // doc is a copy; an edit to it reaches the session only through setDocument.
    s.document().setDocument(doc);
    EXPECT_TRUE(f.enabled("layer.delete"));
    EXPECT_FALSE(f.enabled("layer.mergeDown")); // still the bottom layer
    EXPECT_TRUE(f.enabled("edit.cut"));
    EXPECT_TRUE(f.enabled("edit.copy"));
    EXPECT_TRUE(f.enabled("select.deselect"));

    s.toolManager().activeLayerIndex.set(1);
    EXPECT_TRUE(f.enabled("layer.mergeDown"));

    // Merge Selected wants two selected layers, neither a group nor a reference.
    f.receive("mergeSelected");
    // The command is received and two layers exist, so the missing layer selection is what
    // disables the item here.
    EXPECT_FALSE(f.enabled("layer.mergeSelected"));
    s.toolManager().selectedLayerIndices.set({0, 1});
    EXPECT_TRUE(f.enabled("layer.mergeSelected"));
    doc.artwork.layers[1].isReference = true;
    s.document().setDocument(doc);
    EXPECT_FALSE(f.enabled("layer.mergeSelected"));
    doc.artwork.layers[1].isReference = false;
    s.document().setDocument(doc);

    doc.artwork.selection.reset();
    s.document().setDocument(doc);
    EXPECT_FALSE(f.enabled("edit.cut"));
}

} // namespace
} // namespace ferno
