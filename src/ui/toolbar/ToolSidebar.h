#pragma once

#include "base/Signal.h"
#include "tools/ToolSidebarModel.h"

#include <QWidget>

#include <memory>
#include <vector>

namespace ferno {

class AnchoredPopupHost;
class AppSettings;
class EditorSession;
class FocusHolder;
class Scheduler;
class ShortcutManager;
class SidebarCell;
class SidebarColorPair;

// The 68-point strip beside the canvas: the tool buttons (two a column, the
// group buttons with their flyouts on a long press), a divider, the mode
// cells with the symmetry menu, and the colour pair. It follows the focused
// document of its window; everything it changes lives in that document's
// tool manager.
class ToolSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int cellSide = 28;

    ToolSidebar(FocusHolder& focus, AppSettings& settings, Scheduler& scheduler, const ShortcutManager* shortcuts,
        QWidget* parent = nullptr);
    ~ToolSidebar() override;

    ToolSidebarModel* model() const { return model_.get(); }
    // The cells of the shown document, tools then modes (none without one).
    SidebarCell* toolCell(const std::string& name) const;
    SidebarCell* modeCell(const std::string& key) const;
    SidebarColorPair* colorPair() const { return colors_; }
    AnchoredPopupHost& popups() const { return *popups_; }

    static constexpr const char* toolFlyoutId = "sidebar.toolFlyout";
    static constexpr const char* modeFlyoutId = "sidebar.modeFlyout";

private:
    void follow(const std::shared_ptr<EditorSession>& session);
    void build();
    void refresh();
    void syncToolFlyout();
    void syncModeFlyout();

    FocusHolder& focus_;
    AppSettings& settings_;
    Scheduler& scheduler_;
    const ShortcutManager* shortcuts_;
    std::unique_ptr<AnchoredPopupHost> popups_;
    std::shared_ptr<EditorSession> session_;
    std::unique_ptr<ToolSidebarModel> model_;
    QWidget* content_ = nullptr;
    std::vector<SidebarCell*> toolCells_;
    std::vector<SidebarCell*> modeCells_;
    SidebarColorPair* colors_ = nullptr;
    std::vector<ScopedConnection> watches_;
    ScopedConnection focusWatch_;
};

// One 28-point cell of the sidebar: a tinted icon on a rounded plate (the
// accent while selected, the hover fill under the pointer), the flyout
// marker in its corner, and the press that the model tells apart as a click
// or a long press.
class SidebarCell : public QWidget {
    Q_OBJECT
public:
    struct Look {
        std::string icon;
        double iconSide = 14;
        bool dimmed = false;
        ToolSidebarModel::Fill fill = ToolSidebarModel::Fill::clear;
        bool border = false;
        bool marker = false;
        bool operator==(const Look&) const = default;
    };

    SidebarCell(std::string key, bool mode, ToolSidebarModel& model, QWidget* parent);
    const std::string& key() const { return key_; }
    const Look& look() const { return look_; }
    void setLook(Look look);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::string key_;
    bool mode_;
    ToolSidebarModel& model_;
    Look look_;
};

} // namespace ferno
