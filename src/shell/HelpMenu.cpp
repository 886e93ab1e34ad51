/*
 * Builds the Help menu, whose page items open addresses made by HelpLinks and whose last item
 * shows the About window.
 */
#include "settings/AppSettings.h"
#include "shell/HelpLinks.h"
#include "shell/MenuItems.h"

namespace ferno::menus {

std::vector<MenuItem> helpMenu(const MenuEnvironment& env)
{
    auto page = [&env](const char* id, const char* title, const char* path) {
        // The host is read when the item is chosen, so a changed setting applies without
        // rebuilding the menu. env is held by reference and must outlive the items.
        return item(id, title, [&env, path] {
            if (auto url = HelpLinks::pageUrl(HelpLinks::host(env.settings.store()), path))
                env.services.openWebPage(*url);
        });
    };
    return {
        page("help.docs", "Ferno Help", "/docs"),
        separator(),
        page("help.gettingStarted", "Getting Started", "/getting-started"),
        page("help.whatsNew", "What's New", "/changelog"),
        page("help.reportBug", "Report a Bug", "/feedback"),
        separator(),
        item("help.about", "About Ferno", [&env] { env.services.showAbout(); }),
    };
}

} // namespace ferno::menus
