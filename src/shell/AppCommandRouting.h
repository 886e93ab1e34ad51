#pragma once

#include "base/Uuid.h"
#include "shell/AppCommand.h"

#include <optional>

namespace ferno {

struct Notification;

// A "FernoAppCommand" as its receiver reads it.
struct AppCommandRequest {
    AppCommand command;
    bool cycle = false;
    // The document the key was pressed for; absent when none was focused.
    std::optional<Uuid> documentStateID;
};

// Nothing when the notification is not a well-formed command.
std::optional<AppCommandRequest> appCommandRequest(const Notification& notification);

// What a document's command executor does with the commands the key monitor
// posts. Every consumed key must do something, so every command has a
// destination here.
class AppCommandTarget {
public:
    virtual ~AppCommandTarget() = default;
    // A Tools command: switch to the tool, or to the next tool bound to the
    // same key when cycling (ramp paint included).
    virtual void selectTool(AppCommand tool, bool cycle) = 0;
    virtual void toggleDitherMode() = 0;
    virtual void showReplaceColor() = 0;
    virtual void invertColors() = 0;
    // Every other command (brush size, canvas and stamp commands).
    virtual void perform(AppCommand command) = 0;
};

void routeAppCommand(const AppCommandRequest& request, AppCommandTarget& target);

} // namespace ferno
