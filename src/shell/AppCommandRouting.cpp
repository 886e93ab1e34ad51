/*
 * Turns a posted command notification into a typed request, then calls the one target method that
 * handles it. A notification with another name or without a command gives no request, while a
 * missing cycle flag counts as false.
 */
#include "shell/AppCommandRouting.h"

#include "base/NotificationCenter.h"
#include "shell/ShortcutManager.h"

namespace ferno {

std::optional<AppCommandRequest> appCommandRequest(const Notification& notification)
{
    if (notification.name != ShortcutManager::commandNotification) return std::nullopt;
    auto command = notification.info<AppCommand>("command");
    if (!command) return std::nullopt;
    return AppCommandRequest{*command, notification.info<bool>("cycle").value_or(false),
        notification.info<Uuid>("documentStateID")};
}

void routeAppCommand(const AppCommandRequest& request, AppCommandTarget& target)
{
    // These three are Canvas commands, so without their own cases they would end up in perform().
    switch (request.command) {
    case AppCommand::toggleDither: target.toggleDitherMode(); return;
    case AppCommand::replaceColor: target.showReplaceColor(); return;
    case AppCommand::invertColors: target.invertColors(); return;
    default: break;
    }
    if (category(request.command) == CommandCategory::tools) target.selectTool(request.command, request.cycle);
    else target.perform(request.command);
}

} // namespace ferno
