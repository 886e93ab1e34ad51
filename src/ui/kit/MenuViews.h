#pragma once

#include "kit/MenuFlash.h"
#include "settings/AppTheme.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace ferno {

class DropdownPresenter;

// One line of a kit menu.
struct MenuEntry {
    enum class Kind { row, groupTitle, separator };
    Kind kind = Kind::row;
    QString text;
    // Icon resource (a path); empty for none.
    QString icon;
    bool checked = false;
};

// The body of the kit's value, grouped and action menus: rows on
// elevatedSurface with a 1-point border; the row under the pointer (or
// flashing) on accent. A click blinks the row (on, off, on at 0.04 s) and
// reports its index 0.12 s after the click; from then on the menu takes no
// clicks or hover. The menu never closes itself.
class MenuView : public QWidget {
    Q_OBJECT
public:
    // `checkSlot` reserves the 14-point checkmark column (value menus).
    MenuView(std::vector<MenuEntry> entries, bool checkSlot, std::function<void(int row)> onChoose, Scheduler& scheduler,
        QWidget* parent = nullptr);

    // A value menu: the selection's row carries the checkmark.
    static MenuView* valueMenu(const std::vector<QString>& labels, int selection, std::function<void(int)> onChange,
        Scheduler& scheduler, const std::vector<QString>& icons = {});
    // Grouped value menu: titled groups (upper case), a separator before
    // every group but the first; rows are numbered across groups.
    static MenuView* groupedMenu(const std::vector<std::pair<QString, std::vector<QString>>>& groups, int selection,
        std::function<void(int)> onChange, Scheduler& scheduler);
    // Action menu: no checkmark column.
    static MenuView* actionMenu(const std::vector<QString>& labels, std::function<void(int)> onSelect,
        Scheduler& scheduler, const std::vector<QString>& icons = {});

    const std::vector<MenuEntry>& entries() const { return entries_; }
    // Rectangle of the n-th row (rows only, in order).
    QRect rowRect(int row) const;
    const MenuFlash& flash() const { return flash_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Line {
        int entry;
        int row; // -1 for titles and separators
        QRect rect;
    };
    void layoutLines();
    int rowAt(QPoint at) const;

    std::vector<MenuEntry> entries_;
    bool checkSlot_;
    bool hasIcons_ = false;
    std::function<void(int)> onChoose_;
    MenuFlash flash_;
    std::vector<Line> lines_;
    int contentWidth_ = 0;
};

} // namespace ferno
