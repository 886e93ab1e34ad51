/*
 * Follows key bindings from stored text to posted commands. A manager loads, migrates and merges
 * its map while it is constructed, so each test that needs stored data seeds the store before
 * building one, and builds a second manager on the same store to imitate a restart. Key presses go
 * through handleKeyDown, which posts a notification when it consumes the key; the fixture's
 * observer decodes these into a list the tests inspect. The routing test covers the last step,
 * from a decoded request to the method called on a target.
 */
#include "base/NotificationCenter.h"
#include "settings/InMemoryDefaultsStore.h"
#include "shell/AppCommandRouting.h"
#include "shell/ShortcutManager.h"

#include <gtest/gtest.h>

using namespace ferno;

namespace {

constexpr std::uint64_t cmd = KeyModifiers::command, sh = KeyModifiers::shift;

// A flat copy of one decoded request, kept so that it can be checked after the notification has
// been delivered.
struct Posted {
    AppCommand command;
    bool cycle;
    std::optional<Uuid> document;
};

// The observer captures this fixture, so the object must stay where it was built. Being declared
// last, the connection is destroyed before the list it fills and the center it listens to.
struct Fixture {
    InMemoryDefaultsStore store;
    NotificationCenter center;
    std::vector<Posted> posted;
    ScopedConnection observer;

    Fixture()
    {
        observer = center.observe(ShortcutManager::commandNotification, [this](const Notification& n) {
            auto request = appCommandRequest(n);
            // The assertion returns from the lambda only, which must therefore return void. A
            // notification that does not decode fails the test and is not recorded.
            ASSERT_TRUE(request);
            posted.push_back({request->command, request->cycle, request->documentStateID});
        });
    }
    // Has to run before a manager is constructed, since that is when the map is read.
    void storeBindings(const std::string& json) { store.set(ShortcutManager::bindingsKey, json); }
    // Returns an empty string when nothing is persisted, so text searches on the result fail
    // instead of dereferencing an empty optional.
    std::string stored() const
    {
        auto v = store.persistedValue(ShortcutManager::bindingsKey);
        return v ? std::get<std::string>(*v) : std::string();
    }
};

} // namespace

TEST(ShortcutManagerTest, NoStoredMapGivesDefaultsAndWritesNothing)
{
    Fixture f;
    ShortcutManager manager(f.store, f.center);
    EXPECT_EQ(manager.bindings(), ShortcutPreset::defaultPreset().bindings);
    // A first start leaves the map itself unwritten, although the migration flag on the next line
    // is already set.
    EXPECT_FALSE(f.store.persistedValue(ShortcutManager::bindingsKey));
    EXPECT_TRUE(f.store.boolean(ShortcutManager::textMigrationKey));
    EXPECT_EQ(manager.shortcutText(AppCommand::deleteLayer), "Ctrl+Shift+Backspace");
    EXPECT_EQ(manager.shortcutText(AppCommand::newLayer), "Ctrl+Shift+N");
    // The manager gives empty text for an unbound command; the dash seen in the draft tests is
    // added there.
    EXPECT_EQ(manager.shortcutText(AppCommand::slice), "");
    // Ellipse and Rectangle share a key by default. They form one pair, not two mirrored ones.
    const auto conflicts = ShortcutManager::conflicts(manager.bindings());
    ASSERT_EQ(conflicts.size(), 1u);
    EXPECT_EQ(conflicts[0], std::make_pair(AppCommand::ellipse, AppCommand::rectangle));
}

TEST(ShortcutManagerTest, TextKeyMigrationOfAnOldMap)
{
    Fixture f;
    // The old map uses T for Transform and Shift+T for Pencil Select. The migration gives T to
    // Text and drops both old bindings, and merging the defaults then fills the gaps: Transform
    // gets Shift+V and Pencil Select gets K. Brush on O has nothing to do with T and is kept.
    f.storeBindings(R"(["transform",{"key":"t","modifiers":0},"pencilSelect",{"key":"t","modifiers":2},)"
                    R"("brush",{"key":"o","modifiers":0}])");
    ShortcutManager manager(f.store, f.center);
    EXPECT_EQ(manager.binding(AppCommand::text), KeyCombo("t", 0));
    EXPECT_EQ(manager.binding(AppCommand::transform), KeyCombo("v", sh));
    EXPECT_EQ(manager.binding(AppCommand::pencilSelect), KeyCombo("k", 0)); // removed, then restored by the merge
    EXPECT_EQ(manager.binding(AppCommand::brush), KeyCombo("o", 0));         // the user's own binding stays
    EXPECT_TRUE(f.store.boolean(ShortcutManager::textMigrationKey));

    // The migration runs once: a later T binding of another command survives.
    manager.setBinding(AppCommand::line, KeyCombo("t", sh));
    manager.save();
    ShortcutManager again(f.store, f.center);
    EXPECT_EQ(again.binding(AppCommand::line), KeyCombo("t", sh));
}

TEST(ShortcutManagerTest, UnreadableStoredMapsFallBackToDefaultsAndStayStored)
{
    // The first three cannot be read as a list of pairs at all, so the whole map is ignored. The
    // fourth is a proper list whose only name is a number, which costs just that pair.
    for (const char* bad : {"not json", R"({"pencil":1})", R"(["pencil"])", R"([1,{"key":"b","modifiers":0}])"}) {
        SCOPED_TRACE(bad);
        Fixture f;
        f.storeBindings(bad);
        ShortcutManager manager(f.store, f.center);
        if (std::string(bad).starts_with("[1")) {
            // A pair that names no command is skipped and kept; the rest loads.
            EXPECT_EQ(manager.bindings(), ShortcutPreset::defaultPreset().bindings);
            EXPECT_NE(f.stored().find(R"(1,{"key":"b","modifiers":0})"), std::string::npos);
            continue;
        }
        EXPECT_EQ(manager.bindings(), ShortcutPreset::defaultPreset().bindings);
        // The stored text must stay identical to the byte: loading falls back to defaults without
        // overwriting what it could not read.
        EXPECT_EQ(f.stored(), bad);
    }
}

TEST(ShortcutManagerTest, UnknownEntriesAreSkippedAndKeptOnSave)
{
    Fixture f;
    // Marks the migration as done, so that what follows depends on loading alone.
    f.store.set(ShortcutManager::textMigrationKey, true);
    // Mixes an unknown command, a repeated one and one whose modifiers are out of range. Only the
    // two Pencil pairs are usable.
    f.storeBindings(R"(["futureTool",{"key":"b","modifiers":0},"pencil",{"key":"n","modifiers":0},)"
                    R"("eraser",{"key":"e","modifiers":99},"pencil",{"key":"o","modifiers":0}])");
    ShortcutManager manager(f.store, f.center);
    EXPECT_EQ(manager.binding(AppCommand::pencil), KeyCombo("o", 0)); // the later pair wins
    EXPECT_EQ(manager.binding(AppCommand::eraser), KeyCombo("e", 0)); // malformed: the default
    manager.save();
    const std::string saved = f.stored();
    EXPECT_NE(saved.find(R"("futureTool",{"key":"b","modifiers":0})"), std::string::npos);
    // The unusable Eraser pair is written back as it was, although Eraser currently runs on its
    // default key.
    EXPECT_NE(saved.find(R"("eraser",{"key":"e","modifiers":99})"), std::string::npos);
    // Reading the saved text again must give the same table, so the kept entries do not disturb
    // the good ones.
    ShortcutManager again(f.store, f.center);
    EXPECT_EQ(again.bindings(), manager.bindings());
}

TEST(ShortcutManagerTest, RemovedBindingsStayRemovedAfterARestart)
{
    Fixture f;
    {
        // This manager lives in its own scope, so the one built afterwards can know about the
        // removals only through the store.
        ShortcutManager manager(f.store, f.center);
        int changes = 0;
        manager.bindingsChanged.connect([&] { ++changes; });
        manager.removeBinding(AppCommand::newLayer);
        manager.removeBinding(AppCommand::newLayer);
        manager.setBinding(AppCommand::slice, KeyCombo("s", 0));
        manager.removeBinding(AppCommand::slice);
        // Four calls but three signals: removing New Layer a second time changes nothing and stays
        // silent.
        EXPECT_EQ(changes, 3);
        manager.save();
    }
    ShortcutManager restarted(f.store, f.center);
    // A command merely missing from the stored map would get its default back in the merge, so a
    // removal has to be stored explicitly.
    EXPECT_FALSE(restarted.binding(AppCommand::newLayer));
    EXPECT_FALSE(restarted.binding(AppCommand::slice));
    EXPECT_EQ(restarted.binding(AppCommand::mergeDown), KeyCombo("e", cmd));
    // The defaults bind 49 commands. New Layer is gone, and Slice was bound and then removed,
    // which leaves 48.
    EXPECT_EQ(restarted.bindings().size(), 48u);
}

TEST(ShortcutManagerTest, KeyMonitorDispatch)
{
    Fixture f;
    ShortcutManager manager(f.store, f.center);
    const Uuid doc = Uuid::random();
    // The callback supplies the document id that every posted command in the table below must
    // carry.
    manager.setTargetDocument([&] { return std::optional<Uuid>(doc); });

    // An empty command means that nothing may be posted for the key.
    struct Case {
        KeyCombo key;
        bool consumed;
        std::optional<AppCommand> command;
        bool cycle;
    };
    // An exact binding is tried first. Shift+V matches Transform and is posted without cycling,
    // while Shift+U has no binding of its own, so it falls back to plain U and asks for cycling.
    const Case cases[] = {
        {{"u", 0}, true, AppCommand::ellipse, false},          // first of ellipse and rectangle
        {{"u", sh}, true, AppCommand::ellipse, true},          // Shift cycles the tools on plain U
        {{"v", sh}, true, AppCommand::transform, false},       // bound itself: no cycling
        {{"a", cmd}, false, std::nullopt, false},              // a menu command: left to the menus
        {{"delete", 0}, true, AppCommand::deleteContents, false},
        {{"x", sh}, true, AppCommand::resetColors, false},
        {{"d", sh}, false, std::nullopt, false},               // D is not a Tools command: no cycling
        {{"9", 0}, false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.linuxText());
        // Cleared for each case, so the count of one below refers to this key press alone.
        f.posted.clear();
        EXPECT_EQ(manager.handleKeyDown(c.key, false), c.consumed);
        if (!c.command) {
            EXPECT_TRUE(f.posted.empty());
            continue;
        }
        // One press posts one command, even on U, where two commands share the key.
        ASSERT_EQ(f.posted.size(), 1u);
        EXPECT_EQ(f.posted[0].command, *c.command);
        EXPECT_EQ(f.posted[0].cycle, c.cycle);
        EXPECT_EQ(f.posted[0].document, doc);
    }

    // A text field, or an open text edit, lets every key through.
    f.posted.clear();
    // The second argument says that a text field has the focus. B is Pencil's default key and
    // would otherwise be consumed.
    EXPECT_FALSE(manager.handleKeyDown({"b", 0}, true));
    manager.setSuppressToolShortcuts(true);
    // Suppression reaches beyond the tools: clearing the contents and swapping colors are held
    // back as well.
    EXPECT_FALSE(manager.handleKeyDown({"delete", 0}, false));
    EXPECT_FALSE(manager.handleKeyDown({"x", 0}, false));
    EXPECT_TRUE(f.posted.empty());
    // Lifted again because the next check also expects false, and would get it from the
    // suppression alone.
    manager.setSuppressToolShortcuts(false);

    // Two commands on Ctrl+D: deselect sorts first and is a menu command.
    manager.setBinding(AppCommand::toggleDither, KeyCombo("d", cmd));
    // The first command on the key decides. Once Deselect leaves the press to the menus, Toggle
    // Dither is not tried in its place.
    EXPECT_FALSE(manager.handleKeyDown({"d", cmd}, false));
    EXPECT_TRUE(f.posted.empty());
}

TEST(AppCommandRoutingTest, EveryMonitorCommandHasADestination)
{
    // Records each call as text. The "tool:" prefix shows that a command arrived through
    // selectTool, and a bare raw name that it went through perform.
    struct Target : AppCommandTarget {
        std::vector<std::string> calls;
        void selectTool(AppCommand tool, bool cycle) override
        {
            calls.push_back(std::string("tool:") + std::string(rawValue(tool)) + (cycle ? "+cycle" : ""));
        }
        void toggleDitherMode() override { calls.push_back("dither"); }
        void showReplaceColor() override { calls.push_back("replaceColor"); }
        void invertColors() override { calls.push_back("invertColors"); }
        void perform(AppCommand c) override { calls.push_back(std::string(rawValue(c))); }
    } target;
    // The empty last member means no document. The cycle flag is passed on to selectTool, where it
    // shows up as "+cycle".
    routeAppCommand({AppCommand::ellipse, true, {}}, target);
    routeAppCommand({AppCommand::rampPaint, false, {}}, target);
    routeAppCommand({AppCommand::slice, false, {}}, target);
    routeAppCommand({AppCommand::toggleDither, false, {}}, target);
    routeAppCommand({AppCommand::replaceColor, false, {}}, target);
    routeAppCommand({AppCommand::swapColors, false, {}}, target);
    // Slice is routed as a tool although it has no default key. Swapping colors has no method of
    // its own and ends in perform.
    EXPECT_EQ(target.calls, (std::vector<std::string>{"tool:ellipse+cycle", "tool:rampPaint", "tool:slice", "dither",
                                "replaceColor", "swapColors"}));

    // The command is given here as plain text, and decoding answers with an empty optional.
    Notification wrong{"FernoAppCommand", nullptr, {{"command", std::string("pencil")}}};
    EXPECT_FALSE(appCommandRequest(wrong));
}

// Delete does what Backspace does (clear the selection) while nothing is
// bound to Delete itself; a binding of its own wins.
TEST(ShortcutManagerTest, DeleteActsAsBackspaceUnlessBoundItself)
{
    Fixture f;
    ShortcutManager manager(f.store, f.center);
    // "forwarddelete" is the Delete key and "delete" is Backspace. Nothing is bound to the former,
    // so the press is looked up as the latter and clears the contents.
    EXPECT_TRUE(manager.handleKeyDown({"forwarddelete", 0}, false));
    ASSERT_EQ(f.posted.size(), 1u);
    EXPECT_EQ(f.posted[0].command, AppCommand::deleteContents);

    f.posted.clear();
    manager.setBinding(AppCommand::resetColors, KeyCombo("forwarddelete", 0));
    EXPECT_TRUE(manager.handleKeyDown({"forwarddelete", 0}, false));
    ASSERT_EQ(f.posted.size(), 1u);
    EXPECT_EQ(f.posted[0].command, AppCommand::resetColors);
    // In a text field Delete stays the field's.
    f.posted.clear();
    // Removing the binding brings the fallback back into play, so the refusal below is due to the
    // text field and not to an unbound key.
    manager.removeBinding(AppCommand::resetColors);
    EXPECT_FALSE(manager.handleKeyDown({"forwarddelete", 0}, true));
    EXPECT_TRUE(f.posted.empty());
}
