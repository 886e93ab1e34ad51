#include "shell/MenuItems.h"

#include <set>

namespace ferno {

void postDocumentCommand(const MenuEnvironment& env, const std::string& name, const void* object,
    std::map<std::string, std::any> userInfo)
{
    postDocumentCommand(env.center, name, env.focus.focusedDocumentId(), object, std::move(userInfo));
}

void postDocumentCommand(NotificationCenter& center, const std::string& name, std::optional<Uuid> documentID,
    const void* object, std::map<std::string, std::any> userInfo)
{
    if (documentID) userInfo.emplace("documentStateID", *documentID);
    center.post(name, object, std::move(userInfo));
}

namespace {

// One key, one owner. A key that the key monitor takes first (a tool or
// canvas command is bound to it) never reaches a menu item; of two items on
// one key, the first in menu-bar order answers it, as a menu bar searches
// its items. The others show the key but do not register it.
void assignKeyOwners(std::vector<MenuItem>& items, const ShortcutManager& shortcuts, std::set<KeyCombo>& taken)
{
    for (auto& item : items) {
        if (item.shortcut && !item.shortcutShownOnly) {
            const auto owners = shortcuts.commandsBoundTo(*item.shortcut);
            const bool monitorOwns = !owners.empty() && !isMenuCommand(owners.front());
            if (monitorOwns || (item.enabled && !taken.insert(*item.shortcut).second)) item.shortcutShownOnly = true;
        }
        assignKeyOwners(item.children, shortcuts, taken);
    }
}

// No enabled item does nothing: one whose command nobody receives yet is
// disabled (and its key, if any, is not registered), and says why.
void disableUnreceived(std::vector<MenuItem>& items, const MenuEnvironment& env)
{
    for (auto& item : items) {
        if (!item.command.empty() && !env.isCommandReceived(item.command)) {
            item.enabled = false;
            item.toolTip = std::string(notAvailableYetToolTip);
        }
        disableUnreceived(item.children, env);
    }
}

} // namespace

std::vector<Menu> buildMenuBar(const MenuEnvironment& env)
{
    using namespace menus;
    std::vector<Menu> menus = {
        {"File", fileMenu(env)},
        {"Edit", editMenu(env)},
        {"View", viewMenu(env)},
        {"Artwork", artworkMenu(env)},
        {"Layer", layerMenu(env)},
        {"Animate", animateMenu(env)},
        {"Effects", effectsMenu(env)},
        {"Select", selectMenu(env)},
        {"Window", windowMenu(env)},
        {"Help", helpMenu(env)},
    };
    if (env.isCommandReceived)
        for (auto& menu : menus) disableUnreceived(menu.items, env);
    std::set<KeyCombo> taken;
    for (auto& menu : menus) assignKeyOwners(menu.items, env.shortcuts, taken);
    return menus;
}

namespace {

const MenuItem* findIn(const std::vector<MenuItem>& items, std::string_view id)
{
    for (const auto& item : items) {
        if (!item.id.empty() && item.id == id) return &item;
        if (const MenuItem* found = findIn(item.children, id)) return found;
    }
    return nullptr;
}

void collectKeys(const std::vector<MenuItem>& items, std::vector<const MenuItem*>& out)
{
    for (const auto& item : items) {
        if (item.shortcut) out.push_back(&item);
        collectKeys(item.children, out);
    }
}

} // namespace

const MenuItem* findMenuItem(const std::vector<Menu>& menus, std::string_view id)
{
    for (const auto& menu : menus)
        if (const MenuItem* found = findIn(menu.items, id)) return found;
    return nullptr;
}

std::vector<const MenuItem*> itemsWithShortcuts(const std::vector<Menu>& menus)
{
    std::vector<const MenuItem*> out;
    for (const auto& menu : menus) collectKeys(menu.items, out);
    return out;
}

} // namespace ferno
