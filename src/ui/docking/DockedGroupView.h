#pragma once

// The moc cannot parse the id type's headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "docking/DockedGroupRules.h"
#include "base/Signal.h"
#include "docking/DockablePanel.h"
#endif

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QDrag;
class QVBoxLayout;
class QHBoxLayout;

namespace ferno {

class DockingLayoutEngine;
class NotificationCenter;
class PanelContentRegistry;
class PanelWarningHighlight;
class Scheduler;
class StyledMenuFrame;
class DropdownPresenter;

// The services every docking view of one window shares. The engine and the
// content registry belong to the document the window shows; the views never
// outlive them.
struct DockingViewContext {
    DockingLayoutEngine& engine;
    PanelContentRegistry& contents;
    Scheduler& scheduler;
    NotificationCenter& notifications;
};

// The private type of a panel drag: the dragged panel always comes from the
// engine, so the drag carries nothing another program could read as text.
inline constexpr char panelDragMimeType[] = "application/x-ferno-panel";
inline constexpr char panelDragStartedNotification[] = "Ferno.panelDragStarted";

class DockedGroupView;

// One tab of a group's header: the drag grip, then the panel's icon and
// title. A click on the label selects the panel; dragging the grip starts a
// panel drag; a right click opens the panel menu.
class DockedPanelTab : public QWidget {
public:
    static constexpr int gripWidth = 14;

    DockedPanelTab(DockedGroupView& group, const DockablePanel& panel, QWidget* parent);
    const DockablePanel& panel() const { return panel_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    QRect gripRect() const { return {padding, 0, gripWidth, height()}; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static constexpr int padding = 8;
    DockedGroupView& group_;
    DockablePanel panel_;
    bool selected_ = false;
    bool gripPressed_ = false;
    bool labelPressed_ = false;
    QPoint pressAt_;
    // The panel menu, opened by a right click on the tab or a click on its grip.
    std::function<void(StyledMenuFrame&)> buildMenu_;
    DropdownPresenter* menu_ = nullptr;
};

// The collapse control at the end of the header: a chevron pointing down
// while the group is expanded, right while collapsed.
class GroupCollapseButton : public QWidget {
public:
    GroupCollapseButton(std::function<void()> toggle, QWidget* parent);
    void setCollapsed(bool collapsed);
    // The symbol it shows: "chevron.down" or "chevron.right".
    QString symbol() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> toggle_;
    bool collapsed_ = false;
};

// The grip under a resizable panel in a sidebar: dragging it sets the
// panel's content height in the engine.
class PanelResizeGrip : public QWidget {
public:
    static constexpr int gripHeight = 5;
    PanelResizeGrip(DockedGroupView& group, QWidget* parent);
    bool isDragging() const { return dragging_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void dragTo(QPoint local);
    DockedGroupView& group_;
    bool dragging_ = false;
    QPoint pressAt_;
};

// One docked tab group: a 22-point header of tabs, the instructions slot and
// the collapse chevron, over the selected panel's content and its resize
// grip (a collapsed group shows a 4-point strip instead). The content comes
// from the registry and stays the registry's: the view only shows it, and
// lets it go (unparented) when it shows another panel or goes away.
// Reconciled in place by setGroup, so a tab switch never rebuilds content.
class DockedGroupView : public QWidget {
public:
    static constexpr int headerHeight = 22;
    static constexpr int collapsedStripHeight = 4;

    DockedGroupView(const DockingViewContext& context, DockingSide side, const DockablePanelGroup& group,
        bool isFirstGroup, double offeredWidth, QWidget* parent = nullptr);
    ~DockedGroupView() override;

    // Brings the view in line with the group as the engine holds it now.
    void setGroup(const DockablePanelGroup& group, bool isFirstGroup, double offeredWidth);
    const DockablePanelGroup& group() const { return group_; }
    DockingSide side() const { return side_; }
    bool isFirstGroup() const { return isFirstGroup_; }
    double groupWidth() const;
    const DockedGroupSizeBox& sizeBox() const { return size_; }
    DockingLayoutEngine& engine() const { return context_.engine; }
    Scheduler& scheduler() const { return context_.scheduler; }

    // Parts, for the window and for tests.
    QWidget* header() const { return header_; }
    const std::vector<DockedPanelTab*>& tabs() const { return tabs_; }
    GroupCollapseButton* collapseButton() const { return chevron_; }
    PanelResizeGrip* resizeGrip() const { return grip_; }
    QWidget* shownContent() const { return content_; }
    QWidget* instructionsButton() const { return instructions_; }
    GroupDecorations decorations() const;
    // The outlines of a revealed (0.3 s fades) and of a focused panel
    // (0.15 s), 0 to 1.
    double revealOutlineOpacity() const;
    double focusOutlineOpacity() const;

    // Starts a drag of the panel from its tab. The drag carries only the
    // private type; whatever the drag ends with (a drop, a cancel, a release
    // over nothing), the engine's drag state is cleared afterwards.
    void startPanelDrag(const DockablePanel& panel);
    // Runs a built drag; the platform's QDrag::exec unless a test puts its
    // own in place.
    static std::function<Qt::DropAction(QDrag&)>& dragRunner();

    // The button that shows a panel's instructions, made by the tool
    // instructions' owner; without one the header keeps no such button.
    using InstructionsButtonFactory = std::function<QWidget*(const QString& panelTitle, DockingSide side)>;
    static InstructionsButtonFactory& instructionsButtonFactory();

    // The side's column took the group away. The view hides at once, gives
    // its content back and deletes itself once no drag it started runs.
    void retire();
    bool isRetired() const { return retired_; }
    // A panel drag this view started is still running.
    bool isRunningDrag() const { return dragging_; }

    void selectPanel(const Uuid& panelId);
    void toggleCollapsed();

    // What the shown panel may give up of its height while its sidebar is
    // short of room: down to the panel's least; nothing for a collapsed
    // group or a panel that sizes itself.
    int shrinkableHeight() const;
    // Gives up that much (held to shrinkableHeight()); 0 gives the panel its
    // height back. The heights the engine keeps are left alone.
    void setShrink(int pixels);
    int shrink() const { return shrink_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Decorations;

    void rebuildTabs();
    void syncSelection();
    void syncBody();
    void syncHeight();
    void syncInstructions();
    void syncWidth();
    void releaseContent();
    void reportFrame();

    DockingViewContext context_;
    DockingSide side_;
    DockablePanelGroup group_;
    bool isFirstGroup_ = false;
    double offeredWidth_ = 0;
    DockedGroupSizeBox size_;

    QVBoxLayout* column_ = nullptr;
    QWidget* header_ = nullptr;
    QHBoxLayout* tabRow_ = nullptr;
    std::vector<DockedPanelTab*> tabs_;
    QWidget* instructions_ = nullptr;
    QString instructionsTitle_;
    GroupCollapseButton* chevron_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* contentSlot_ = nullptr;
    QPointer<QWidget> content_;
    std::optional<Uuid> contentPanel_;
    bool ownsContent_ = false;
    PanelWarningHighlight* warning_ = nullptr;
    PanelResizeGrip* grip_ = nullptr;
    QWidget* collapsedStrip_ = nullptr;
    Decorations* decorations_ = nullptr;

    int shrink_ = 0;
    bool dragging_ = false;
    bool retired_ = false;
    // Tabs taken away while a drag they started runs; deleted after it.
    std::vector<QPointer<DockedPanelTab>> deadTabs_;
    std::vector<ScopedConnection> watches_;
};

} // namespace ferno
