#pragma once

#include "ui/docking/DockedGroupView.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QBoxLayout;
class QScrollArea;

namespace ferno {

class DropdownPresenter;

// The strip at the end of a sidebar: a panel dragged onto it becomes the
// side's last group; a click opens the side's panel menu. Its frame stays
// in the engine's hit registry for floating panels dragged over it.
class SidebarDropZone : public QWidget {
public:
    SidebarDropZone(const DockingViewContext& context, DockingSide side, QWidget* parent = nullptr);
    ~SidebarDropZone() override;

    bool isTargeted() const { return targeted_; }
    bool isHovered() const { return hovered_; }
    DropdownPresenter& menuPresenter() const { return *presenter_; }
    DropdownPresenter* presenter() const { return presenter_; }
    // A click: closes the open menu, else opens it under the zone.
    void toggleMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void reportFrame();
    void setTargeted(bool targeted);

    DockingViewContext context_;
    DockingSide side_;
    DropdownPresenter* presenter_ = nullptr;
    bool targeted_ = false;
    bool hovered_ = false;
};

// The docked groups of one side, built from the engine and kept in step with
// it: group views are matched by group id and updated in place, new groups
// get a view, gone ones retire. Sidebars stack their groups (with the end
// zone after the last) in a column that scrolls when they outgrow it; bars
// lay them side by side.
class DockedGroupColumn : public QWidget {
public:
    DockedGroupColumn(const DockingViewContext& context, DockingSide side, QWidget* parent = nullptr);
    ~DockedGroupColumn() override;

    DockingSide side() const { return side_; }
    bool isEmpty() const;
    // The views in the engine's order.
    std::vector<DockedGroupView*> groupViews() const;
    DockedGroupView* viewFor(const Uuid& groupId) const;
    SidebarDropZone* endZone() const { return endZone_; }
    // The scroll area of a sidebar's column (its scrollers stay hidden);
    // none for a bar.
    QScrollArea* scrollArea() const { return scroll_; }
    // Told after a sync that emptied or filled the side.
    std::function<void(bool empty)> onEmptyChanged;

    // Views whose group shows the same (by the group key) are left alone,
    // unless `force` (the panels were registered again: their content is
    // new).
    void sync(bool force = false);
    QSize sizeHint() const override;
    // A sidebar's column is drawn at the width its window fits it to, when
    // narrower than the one the user set; none for the set width.
    void setFittedWidth(std::optional<double> width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double offeredWidth() const;
    // The group of a sidebar that the bottom edge cuts gives up height, down
    // to its panel's least, when that shows it whole; the column still
    // scrolls to the groups past it. A group last brought into the side is
    // made room for instead: it and the groups above it give up height.
    void fitGroupsToHeight();
    // Scrolls a sidebar so that the view is in sight, once the layout has
    // placed it, unless its header already is. Of the views asked for meanwhile (a preset re-docks a whole
    // side at once), the one highest in the side wins.
    void bringIntoView(DockedGroupView* view);

    DockingViewContext context_;
    DockingSide side_;
    QScrollArea* scroll_ = nullptr;
    QWidget* stack_ = nullptr;
    QBoxLayout* layout_ = nullptr;
    SidebarDropZone* endZone_ = nullptr;
    std::map<Uuid, QPointer<DockedGroupView>> views_;
    std::map<Uuid, DockedGroupKey> keys_;
    std::vector<DockedGroupView*> order_;
    // Each panel of the side and the group that held it at the last sync.
    std::map<Uuid, Uuid> panelGroups_;
    bool synced_ = false;
    std::vector<QPointer<DockedGroupView>> toBringIntoView_;
    bool wasEmpty_ = true;
    std::optional<double> fittedWidth_;
    // The group a panel last came to, while it is on this side.
    std::optional<Uuid> roomFor_;
    std::vector<ScopedConnection> watches_;
};

} // namespace ferno
