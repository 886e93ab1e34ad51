#pragma once

#include "base/Scheduler.h"
#include "base/Signal.h"
#include "shell/MenuModel.h"

#include <optional>
#include <string>
#include <vector>

namespace ferno {

// Keeps the menus current while they are closed, so a disabled item never
// takes its key: watches what the menus read (the focused document's
// published values, its canvas and tabs, the clipboard, panel visibility,
// the toolbar side), and after a burst of changes compares what the menus
// would show with what they showed. Only a real difference tells the menu
// bar, once, through the focus tracker's `changed`; a stroke that changes
// pixels but no menu state costs one comparison on the next turn, not a
// rebuild per pixel.
//
// The focused document, canvas and tabs must stay alive while focused (the
// window clears the focus before it lets them go).
class MenuStateWatch {
public:
    MenuStateWatch(const MenuEnvironment& env, Scheduler& scheduler);
    ~MenuStateWatch();
    MenuStateWatch(const MenuStateWatch&) = delete;
    MenuStateWatch& operator=(const MenuStateWatch&) = delete;

    // What the menus show, as one comparable text: every item's id, title,
    // enabled state, check mark and key.
    static std::string signature(const std::vector<Menu>& menus);

private:
    void focusChanged();
    void hookFocused();
    void somethingChanged();
    void check();

    const MenuEnvironment& env_;
    Scheduler& scheduler_;
    std::string shown_;
    std::optional<Scheduler::TaskId> pending_;
    bool telling_ = false;
    std::vector<ScopedConnection> global_;
    std::vector<ScopedConnection> focused_;
};

} // namespace ferno
