#pragma once

// The row of document tabs at the top of a window: a thin separator, the home
// button ("Home — New Artwork"), then one tab per open document of the
// window's TabManager, sharing the width by the strip's width rule. While a
// split pane of another window is dragged over the top of its own window, a
// dashed ghost tab with the pane's title follows the last tab.
//
// The strip keeps no copy of the tab list: it rebuilds from the tab manager
// and the tabs' document states whenever they change. It never removes a
// tab itself: a close goes to the window's own close flow (onCloseTab).
// A press on the strip's empty area moves the window; a press on a tab or
// the home button does not.
//
// More tabs than the strip holds at a few letters each: the row scrolls by
// whole tabs, and at the strip's right end two arrows scroll it and a list
// button offers every tab. A change of the current tab, of the tab list or
// of the strip's width brings the current tab into sight; only a scroll by
// hand (wheel or arrows) leaves it out.

#include "base/Signal.h"
#include "base/Uuid.h"

#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferno {

class DocumentState;
class DocumentTabView;
class DropdownPresenter;
class NotificationCenter;
class Scheduler;
class TabManager;

class DocumentTabStrip : public QWidget {
    Q_OBJECT
public:
    DocumentTabStrip(TabManager& tabs, NotificationCenter& center, Scheduler& scheduler, QWidget* parent = nullptr);
    ~DocumentTabStrip() override;

    // The home button's action: a new tab in this window.
    std::function<void()> onNewTab;
    // Closes one of this window's tabs with the unsaved-changes check.
    std::function<void(const Uuid& tabID)> onCloseTab;
    // Starts a move of the window by the pointer (a press on the empty
    // strip); by default the platform's system move.
    std::function<void()> onMoveWindow;

    QWidget* homeButton() const;
    // The tab views in display order (visible tabs only: those with a document).
    const std::vector<DocumentTabView*>& tabViews() const { return views_; }
    // Whether the home screen shows: no tabs, or an active tab without a document.
    bool homeIsShowing() const;
    const std::optional<QString>& ghostTitle() const { return ghostTitle_; }
    QWidget* ghostTab() const;
    // The overflow controls, shown only while some tabs are out of sight.
    QWidget* scrollBackButton() const;
    QWidget* scrollOnButton() const;
    QWidget* allTabsButton() const;
    // The list of all tabs the list button opens.
    DropdownPresenter* allTabsMenu() const { return allTabsMenu_; }
    bool overflows() const { return overflows_; }

    static constexpr int stripHeight = 40;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    class HomeButton;
    class GhostTab;
    class OverflowButton;

    void rebuild();
    void watchStates();
    void layoutRow();
    void setGhostTitle(std::optional<QString> title);
    // One whole tab back (-1) or on (+1); the current tab may leave sight.
    void scrollTabs(int direction);
    void showAllTabs();

    TabManager& tabs_;
    NotificationCenter& center_;
    Scheduler& scheduler_;
    HomeButton* home_ = nullptr;
    GhostTab* ghost_ = nullptr;
    OverflowButton* scrollBack_ = nullptr;
    OverflowButton* scrollOn_ = nullptr;
    OverflowButton* allTabs_ = nullptr;
    DropdownPresenter* allTabsMenu_ = nullptr;
    bool overflows_ = false;
    std::vector<DocumentTabView*> views_;
    std::optional<QString> ghostTitle_;
    // A row wider than the strip scrolls by whole tabs: the first one shown,
    // and the active tab last brought into sight.
    std::size_t firstShown_ = 0;
    std::optional<Uuid> keptInSight_;
    ScopedConnection tabsWatch_;
    // The watched states stay alive while their connections do: a closed
    // tab may drop the last other owner before the strip hears of it.
    std::vector<std::shared_ptr<DocumentState>> watchedStates_;
    std::vector<ScopedConnection> stateWatches_;
    std::vector<ScopedConnection> notices_;
    // Where the pointer holds the window while the strip moves it itself
    // (when the platform offers no system move).
    std::optional<QPoint> heldAt_;
};

} // namespace ferno
