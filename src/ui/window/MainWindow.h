#pragma once

#include "base/Scheduler.h"
#include "base/Signal.h"
#include "docking/DockablePanel.h"
#include "ui/window/PanelPlaceholders.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace ferno {

class CardHost;
class DialogState;
class DockedGroupColumn;
struct DockingViewContext;
class LiveResizeState;
class SidebarWidthFitter;
class DocumentState;
class FernoProgressOverlay;
class ProgressOperation;

// An editor window: the document's canvas in the centre of a workspace row
// of tool strip and panel areas, between a top bar and a bottom bar, with the
// document's dialog cards and its long operation's progress laid over it.
//
// The window keeps no document of its own: the session hands it the canvas,
// the dialog flags and the document state, and takes them back (nullptr)
// before they go.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Asked before the window closes (the unsaved-changes check): false
    // keeps it open.
    std::function<bool()> shouldClose;

    // The document area: the canvas goes in the centre and belongs to the
    // window while there. Another canvas or nullptr hands the previous one
    // back unparented and hidden; its owner then deletes it.
    void setCanvas(QWidget* canvas);
    QWidget* canvas() const { return canvas_; }

    // The home screen in place of the editor (top bar, workspace and bottom
    // bar go; the tab strip stays); the window owns it. nullptr brings the
    // editor back and lets the home screen go once the event that asked is
    // over (a click inside it may be what asked).
    void setHomeView(QWidget* home);
    QWidget* homeView() const { return home_; }

    // The session's dialog flags drive the card host; nullptr hides every
    // card. Each call builds a new host (its card builders go with it).
    void setDialogs(DialogState* dialogs, Scheduler* scheduler);
    // The host of the current dialogs; none without them.
    CardHost* cardHost() const { return cardHost_; }

    // The document's long operation: while state->currentOperation() is set,
    // its progress card covers the whole window and refreshes every second;
    // Cancel (offered once the operation allows, or at once for an opening
    // file, which may take as long as its file) and Escape set its token.
    // nullptr: none.
    enum class OperationCancel { afterDelay, atOnce };
    void setOperationSource(
        DocumentState* state, Scheduler* scheduler, OperationCancel cancel = OperationCancel::afterDelay);

    // The row of document tabs across the top of the window, above the top
    // bar; the window owns the strip. nullptr removes it.
    void setTabStrip(QWidget* strip);
    QWidget* tabStrip() const { return tabStrip_; }

    // Areas later views fill: empty containers with a layout, never null.
    QWidget* topBar() const { return topBar_; } // tool options bar
    QWidget* bottomBar() const { return bottomBar_; } // utilities and status bar
    // 68 wide, at the left or right edge of the workspace as the settings
    // say; hidden while the tools pane is off.
    QWidget* toolStrip() const { return toolStrip_; }
    // Until the docking views come, one titled placeholder per shown panel.
    QWidget* leftPanels() const { return leftPanels_; }
    QWidget* rightPanels() const { return rightPanels_; }
    QWidget* bottomPanels() const { return bottomPanels_; }
    // What the panels show under their headers; rebuilt at once.
    void setPanelContent(PanelContentSource content);
    // The docked groups of a document's layout take the panel areas over
    // (a top area shows while the layout has top groups); nullptr gives
    // the areas back to the placeholders. The context must outlive its use
    // here: hand nullptr (or another) before it goes.
    void setDockingLayout(const DockingViewContext* context);
    const DockingViewContext* dockingLayout() const { return docking_; }
    DockedGroupColumn* dockedColumn(DockingSide side) const;
    // The sidebar or bar of a side: only while the side has groups.
    QWidget* dockedSide(DockingSide side) const { return sides_[std::size_t(side)]; }

    static constexpr int minimumContentWidth = 960;
    static constexpr int minimumContentHeight = 660;
    static constexpr int toolStripWidth = 68;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ProgressCover;

    void placeToolStrip();
    void syncPaneAreas(bool rebuild = false);
    void syncDockedSide(DockingSide side);
    // Draws the sidebars at the widths that leave the canvas its room in
    // this window's width, held still during a live resize.
    void fitSidebars();
    void syncOperation();
    void refreshProgress();
    void stopOperationWatch();

    QWidget* content_ = nullptr;
    QWidget* tabStripRow_ = nullptr;
    QPointer<QWidget> tabStrip_;
    QWidget* topBar_ = nullptr;
    QWidget* bottomBar_ = nullptr;
    QWidget* toolStrip_ = nullptr;
    QWidget* toolDivider_ = nullptr;
    QWidget* leftPanels_ = nullptr;
    QWidget* leftDivider_ = nullptr;
    PanelContentSource panelContent_;
    QWidget* rightPanels_ = nullptr;
    QWidget* rightDivider_ = nullptr;
    QWidget* bottomPanels_ = nullptr;
    QWidget* bottomDivider_ = nullptr;
    QWidget* topPanels_ = nullptr;
    QWidget* topDivider_ = nullptr;
    const DockingViewContext* docking_ = nullptr;
    std::array<QWidget*, 4> sides_ {};
    std::vector<ScopedConnection> sideWatches_;
    std::unique_ptr<LiveResizeState> liveResize_;
    std::unique_ptr<SidebarWidthFitter> widthFitter_;
    QWidget* canvasSlot_ = nullptr;
    QWidget* workspaceArea_ = nullptr;
    QPointer<QWidget> home_;
    QHBoxLayout* workspace_ = nullptr;
    QPointer<QWidget> canvas_;

    CardHost* cardHost_ = nullptr;

    DocumentState* operationSource_ = nullptr;
    Scheduler* operationScheduler_ = nullptr;
    bool cancelAtOnce_ = false;
    std::shared_ptr<ProgressOperation> operation_;
    std::optional<Scheduler::TaskId> ticker_;
    ProgressCover* progressCover_ = nullptr;
    FernoProgressOverlay* progress_ = nullptr;
    ScopedConnection sourceWatch_;
    std::vector<ScopedConnection> operationWatches_;

    std::vector<ScopedConnection> settingsWatches_;
};

} // namespace ferno
