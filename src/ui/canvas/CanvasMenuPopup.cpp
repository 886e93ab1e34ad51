/*
 * Turns the canvas's menu items, in list order, into either a plain QMenu whose actions run the
 * items' callbacks or styled rows in a frame the caller supplies, naming every row but the
 * separators after its item's id.
 */
#include "ui/canvas/CanvasMenuPopup.h"

#include "ui/kit/StyledContextMenu.h"

#include <QAction>
#include <QMenu>

namespace ferno {

namespace {

// Titles are shown as they stand: "&" is not a mnemonic marker.
QString menuText(const std::string& title) { return QString::fromStdString(title).replace('&', "&&"); }

} // namespace

QMenu* makePopupMenu(const std::vector<MenuItem>& items, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const MenuItem& item : items) {
        if (item.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(menuText(item.title));
        action->setObjectName(QString::fromStdString(item.id));
        // Only toggles are checkable, so a checked flag on an item of another kind shows no mark.
        action->setCheckable(item.kind == MenuItem::Kind::toggle);
        action->setChecked(item.checked);
        action->setEnabled(item.enabled && item.kind != MenuItem::Kind::label);
        // The callback is copied into the connection because the menu can outlive the item list;
        // with the menu as context, the connection ends when the menu is deleted. An item without
        // a callback still gets its row.
        if (item.action) QObject::connect(action, &QAction::triggered, menu, [run = item.action] { run(); });
    }
    return menu;
}

void addStyledMenuRows(StyledMenuFrame& frame, const std::vector<MenuItem>& items, double iconSize)
{
    for (const MenuItem& item : items) {
        if (item.isSeparator()) {
            frame.addRow(new StyledMenuDivider);
            continue;
        }
        StyledMenuItem::Options options;
        options.icon = QString::fromStdString(item.icon);
        options.iconSize = iconSize;
        options.isDestructive = item.isDestructive;
        options.disabled = !item.enabled;
        options.isChecked = item.checked;
        auto* row = new StyledMenuItem(QString::fromStdString(item.title), item.action, options);
        row->setObjectName(QString::fromStdString(item.id));
        frame.addRow(row);
    }
}

} // namespace ferno
