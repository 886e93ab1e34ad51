/*
 * Checks the menu bar as a whole: its order, unique ids, key ownership, and how items depend on
 * the focused document and the current bindings. buildMenuBar makes a fresh value from the
 * environment on each call, so a test changes some state, builds again and looks an item up by id.
 * Actions are run directly, and their effects are read from the notification center or from the
 * calls the fake services recorded.
 */
#include "support/FakeShell.h"

#include "shell/HelpLinks.h"

#include <gtest/gtest.h>

#include <set>

using namespace ferno;
using namespace ferno::test;

namespace {

// Menu titles in bar order, for comparing the whole bar at once.
std::vector<std::string> titles(const std::vector<Menu>& menus)
{
    std::vector<std::string> out;
    for (const auto& m : menus) out.push_back(m.title);
    return out;
}

// The result points into the menus passed in. With a temporary menu bar it is valid just to the
// end of the full expression, so a test that needs an item longer keeps the menus in a variable.
const MenuItem& find(const std::vector<Menu>& menus, std::string_view id)
{
    const MenuItem* item = findMenuItem(menus, id);
    // Throwing makes a mistyped id fail the test by name instead of dereferencing null.
    if (!item) throw std::runtime_error("no menu item " + std::string(id));
    return *item;
}

} // namespace

TEST(MenuModelTest, MenuBarOrderAndPlacementOfSettingsQuitAndAbout)
{
    ShellFixture f;
    const auto menus = buildMenuBar(f.env);
    EXPECT_EQ(titles(menus), (std::vector<std::string>{"File", "Edit", "View", "Artwork", "Layer", "Animate", "Effects",
                                 "Select", "Window", "Help"}));
    EXPECT_EQ(find(menus, "file.settings").title, "Settings\u2026");
    EXPECT_EQ(find(menus, "file.quit").shortcut, KeyCombo("q", KeyModifiers::command));
    EXPECT_EQ(find(menus, "help.about").title, "About Ferno");
    std::set<std::string> ids;
    for (const auto& menu : menus) {
        // An explicit stack walks submenus to any depth. The order of the visit does not matter,
        // since the check is only that an id is not met twice.
        std::vector<const MenuItem*> stack;
        for (const auto& i : menu.items) stack.push_back(&i);
        while (!stack.empty()) {
            const MenuItem* i = stack.back();
            stack.pop_back();
            // Separators are left out because they are not looked up by id.
            if (!i->isSeparator()) {
                EXPECT_TRUE(ids.insert(i->id).second) << "duplicate id " << i->id;
            }
            for (const auto& c : i->children) stack.push_back(&c);
        }
    }
}

TEST(MenuModelTest, DocumentItemsFollowTheFocusedDocument)
{
    ShellFixture f;
    FakeDocument doc;
    EXPECT_FALSE(find(buildMenuBar(f.env), "file.save").enabled); // no window focused
    f.openWindow(1, &doc);
    EXPECT_TRUE(find(buildMenuBar(f.env), "file.save").enabled);
    doc.present = false; // the home screen
    EXPECT_FALSE(find(buildMenuBar(f.env), "effects.blur").enabled);
    doc.present = true;
    // The document window is still open but no longer focused: document items go off, New stays
    // on, and all ten menus remain.
    f.focus.activateOtherWindow(); // the settings window
    const auto menus = buildMenuBar(f.env);
    EXPECT_FALSE(find(menus, "artwork.rotateCCW").enabled);
    EXPECT_TRUE(find(menus, "file.new").enabled);
    EXPECT_EQ(titles(menus).size(), 10u);
}

TEST(MenuModelTest, BoundItemsShowTheCurrentBinding)
{
    ShellFixture f;
    EXPECT_EQ(find(buildMenuBar(f.env), "layer.duplicate").shortcut, KeyCombo("j", KeyModifiers::command));
    // A changed or removed binding shows in the next menu bar built; nothing has to be told to the
    // menus.
    f.shortcuts.setBinding(AppCommand::duplicateLayer, KeyCombo("d", KeyModifiers::command | KeyModifiers::option));
    f.shortcuts.removeBinding(AppCommand::deleteLayer);
    const auto menus = buildMenuBar(f.env);
    EXPECT_EQ(find(menus, "layer.duplicate").shortcut->linuxText(), "Ctrl+Alt+D");
    EXPECT_FALSE(find(menus, "layer.delete").shortcut);
    EXPECT_EQ(find(menus, "artwork.mode.indexPainting").shortcut, KeyCombo("i", 5));
}

// Two items registered for one key would make it ambiguous which command runs. Items marked
// shortcutShownOnly display a key without registering it, so they are left out of the count.
TEST(MenuModelTest, EveryRegisteredKeyHasOneOwner)
{
    ShellFixture f;
    FakeDocument doc;
    f.openWindow(1, &doc);
    const auto menus = buildMenuBar(f.env);
    std::map<KeyCombo, std::string> owners;
    for (const MenuItem* item : itemsWithShortcuts(menus)) {
        if (item->shortcutShownOnly) continue;
        // emplace keeps the first owner when the key is taken, so the message can name both items.
        auto [it, inserted] = owners.emplace(*item->shortcut, item->id);
        EXPECT_TRUE(inserted) << item->shortcut->linuxText() << " on " << it->second << " and " << item->id;
    }
    // Monitor-owned keys are never registered by a menu item.
    for (const auto& [command, combo] : f.shortcuts.bindings())
        if (!isMenuCommand(command)) {
            // A command outside the menus handles its key elsewhere; a menu item with the same key
            // would compete for it.
            EXPECT_FALSE(owners.contains(combo)) << combo.linuxText();
        }
    // The two keys the defaults bound twice: each has one command.
    EXPECT_EQ(owners.at(KeyCombo("n", 3)), "layer.new");
    EXPECT_EQ(owners.at(KeyCombo("c", 3)), "file.export.copyMerged");
    // New from Clipboard goes without a key, because the one it would share belongs to layer.new.
    EXPECT_FALSE(find(menus, "file.newFromClipboard").shortcut);
    // Edit's Copy Merged shows the key it shares with the Export submenu's.
    EXPECT_EQ(find(menus, "edit.copyMerged").shortcut, KeyCombo("c", 3));
    EXPECT_TRUE(find(menus, "edit.copyMerged").shortcutShownOnly);
    // Clear shows Backspace, which Delete Contents takes first.
    EXPECT_TRUE(find(menus, "edit.clear").shortcutShownOnly);
}

// A key bound to a tool is no longer registered by the menu item that has it too: with the pencil
// on Command-S, Save still shows the key but does not own it. The reverse holds as well: once
// Delete Contents moves to another key, Clear registers its own.
TEST(MenuModelTest, ATemporaryToolKeyTakesAMenuKey)
{
    ShellFixture f;
    f.shortcuts.setBinding(AppCommand::pencil, KeyCombo("s", KeyModifiers::command));
    EXPECT_TRUE(find(buildMenuBar(f.env), "file.save").shortcutShownOnly);
    f.shortcuts.setBinding(AppCommand::deleteContents, KeyCombo("delete", KeyModifiers::control));
    EXPECT_FALSE(find(buildMenuBar(f.env), "edit.clear").shortcutShownOnly);
}

// The id sent is that of the document focused when the menu was built. Opening window 2 focuses
// it, so the first rotation carries b; after window 1 is activated, the second carries a.
TEST(MenuModelTest, CommandsCarryTheFocusedDocumentId)
{
    ShellFixture f;
    FakeDocument a, b;
    f.openWindow(1, &a);
    f.openWindow(2, &b);
    // Both the angle and the id are kept, so the order and the target of the two rotations can be
    // checked together.
    std::vector<std::pair<int, std::optional<Uuid>>> seen;
    auto c = f.center.observe("rotateArtwork", [&](const Notification& n) {
        seen.emplace_back(n.info<int>("angle").value_or(0), n.info<Uuid>("documentStateID"));
    });
    find(buildMenuBar(f.env), "artwork.rotateCCW").action();
    f.focus.activateWindow(1);
    find(buildMenuBar(f.env), "artwork.rotateCW").action();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(-90, std::optional<Uuid>(b.id())));
    EXPECT_EQ(seen[1], std::make_pair(90, std::optional<Uuid>(a.id())));

    // Save reaches the document through the services, not through a notification.
    find(buildMenuBar(f.env), "file.save").action();
    EXPECT_EQ(f.services.saved, std::vector<Uuid>{a.id()});
}

TEST(MenuModelTest, HelpPagesAreHttpsOnTheConfiguredHost)
{
    ShellFixture f;
    find(buildMenuBar(f.env), "help.reportBug").action();
    f.store->set(HelpLinks::hostKey, "docs.example.org");
    find(buildMenuBar(f.env), "help.docs").action();
    // A configured value that is not a bare host name is ignored, and the page opens on the
    // default host.
    f.store->set(HelpLinks::hostKey, "evil.example/x?y=");
    find(buildMenuBar(f.env), "help.whatsNew").action();
    EXPECT_EQ(f.services.calls, (std::vector<std::string>{"open https://ferno.example.com/feedback",
                                    "open https://docs.example.org/docs", "open https://ferno.example.com/changelog"}));
    // pageUrl gives nothing for a host with an empty label or for a path without a leading slash.
    EXPECT_FALSE(HelpLinks::pageUrl("a..b", "/docs"));
    EXPECT_FALSE(HelpLinks::pageUrl("example.com", "docs"));
}
