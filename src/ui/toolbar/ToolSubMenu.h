#pragma once

#include "tools/ToolFlyout.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

namespace ferno {

class ToolManager;

// The flyout of a tool group of the tool sidebar: one row per tool of the
// group (icon, name, shortcut). A click makes that tool current (the full
// tool switch, also for the current tool) and then dismisses the flyout.
// The current tool is not marked. A root name without a group shows nothing.
class ToolSubMenu : public QWidget {
    Q_OBJECT
public:
    ToolSubMenu(std::string rootToolName, ToolManager& toolManager, ShortcutLookup shortcuts,
        std::function<void()> dismiss, QWidget* parent = nullptr);

    const std::vector<ToolFlyoutRow>& rows() const { return rows_; }
    // The row buttons, in order.
    const std::vector<QAbstractButton*>& buttons() const { return buttons_; }

private:
    ToolManager& tools_;
    std::vector<ToolFlyoutRow> rows_;
    std::vector<QAbstractButton*> buttons_;
    std::function<void()> dismiss_;
};

} // namespace ferno
