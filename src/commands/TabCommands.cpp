#include "commands/TabCommands.h"

#include "documents/CommandNames.h"
#include "documents/DocumentNotifications.h"
#include "documents/DocumentState.h"
#include "documents/TabManager.h"
#include "editor/CommandRoutes.h"
#include "editor/EditorSession.h"
#include "editor/EffectPanelManager.h"

namespace ferno {

void registerTabCommands(CommandRoutes& routes, TabCommandPorts ports)
{
    auto shared = std::make_shared<TabCommandPorts>(std::move(ports));
    routes.receive(command::createNewTab, [shared](EditorSession& session, const Notification&) {
        if (!session.tabManager()) return;
        if (shared->newTab) return shared->newTab(session);
        if (!shared->newDocument) return;
        // The tab opens in the window of the session that asked, if it is
        // still there by then.
        shared->newDocument([weak = session.weak_from_this()](std::shared_ptr<DocumentState> state) {
            const auto asking = weak.lock();
            if (!asking || !state) return;
            if (TabManager* tabs = asking->tabManager()) tabs->addTab(std::move(state));
        });
    });
    // Every session hears it; only the one the named tab shows acts, so a
    // tab is asked about once, and only in its own window.
    routes.receive(
        command::closeTabWithSaveCheck,
        [shared](EditorSession& session, const Notification& n) {
            TabManager* tabs = session.tabManager();
            const auto tabID = n.info<Uuid>(std::string(infoKey::object));
            if (!tabs || !tabID) return;
            const DocumentTab* tab = tabs->tab(*tabID);
            if (!tab || !tab->state || tab->state->id() != session.id()) return;
            // Before the tab is asked about, whatever the effect panel shows.
            EffectPanelManager::shared().close();
            if (shared->closeTab) return shared->closeTab(session, *tabID);
            closeTabWithSaveCheck(*tabs, *tabID, shared->closeQuestions ? shared->closeQuestions(session) : CloseQuestions {});
        },
        CommandGate::every);
}

} // namespace ferno
