/*
 * Builds the editor window's widget tree once in the constructor, then swaps content in and out of
 * its fixed slots. Changes to settings, panes, docked groups and the running operation arrive as
 * signals, and the sync methods answer by reading the current state afresh, so calling them again
 * does no harm. The panel areas have two modes: with a docking context they hold a sidebar or bar
 * for each side that has groups, without one they hold placeholders. The progress cover and the
 * card host sit in no layout, so their geometry and stacking are set by hand. Teardown order
 * matters throughout: connections go before the objects they listen to.
 */
#include "ui/window/MainWindow.h"
#include "ui/kit/ThemedArea.h"

#include "base/Date.h"
#include "docking/DockingLayoutEngine.h"
#include "docking/LiveResizeState.h"
#include "docking/SidebarWidthFitting.h"
#include "documents/DocumentState.h"
#include "editor/EffectPanelManager.h"
#include "editor/PanelVisibility.h"
#include "settings/AppSettings.h"
#include "shell/PaneVisibilityState.h"
#include "ui/docking/DockableBar.h"
#include "ui/docking/DockableSidebar.h"
#include "ui/docking/DockedGroupColumn.h"
#include "ui/kit/FernoProgressOverlay.h"
#include "ui/kit/KitStyle.h"
#include "ui/window/CanvasFrameReport.h"
#include "ui/window/CardHost.h"
#include "ui/window/PanelPlaceholders.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

namespace ferno {

namespace {

// A panel area until the docking views fill it: it asks for its default
// size and gives way when the window is narrow.
class PanelArea : public ThemedArea {
public:
    PanelArea(QSize preferred, QWidget* parent)
        : ThemedArea(&AppTheme::panelBackground, parent)
        , preferred_(preferred)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // An axis with a positive preferred extent may shrink below it but not grow past it.
        // QSize(240, 0) gives an area at most 240 wide whose height is left to the row; QSize(0,
        // 160) is the reverse.
        setSizePolicy(preferred.width() > 0 ? QSizePolicy::Maximum : QSizePolicy::Preferred,
            preferred.height() > 0 ? QSizePolicy::Maximum : QSizePolicy::Preferred);
    }
    // While content is followed, an area with an empty layout still falls back to the preferred
    // size.
    QSize sizeHint() const override
    {
        // A docked sidebar sets its own width.
        if (followsContent_ && layout()->count() > 0) return layout()->sizeHint();
        return preferred_;
    }
    // Without this the layout's own minimum would count, and the content could stop the area from
    // shrinking in a narrow window.
    QSize minimumSizeHint() const override { return {0, 0}; }
    void setPreferred(QSize preferred)
    {
        preferred_ = preferred;
        updateGeometry();
    }
    // On while a docking layout is set. updateGeometry() makes the parent layout ask for the hint
    // again, which it would otherwise keep cached.
    void setFollowsContent(bool follows)
    {
        followsContent_ = follows;
        updateGeometry();
    }

private:
    QSize preferred_;
    bool followsContent_ = false;
};

// The bar comes with a layout from the start, so callers can add to bar->layout() without checking
// it.
QWidget* makeBar(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return bar;
}

// The owner must not have a layout yet: Qt refuses to install a second one.
QVBoxLayout* makeColumn(QWidget* owner)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

} // namespace

// Dims the whole window behind the progress card and keeps the pointer from
// what lies below while an operation runs.
class MainWindow::ProgressCover : public QWidget {
public:
    using QWidget::QWidget;

    // What Escape does while the card is up: the card's Cancel when it
    // offers one, else nothing.
    std::function<void()> onEscape;

protected:
    // Qt sends ShortcutOverride before it tries shortcuts; accepting it makes the key arrive as an
    // ordinary KeyPress instead. The callback runs on the KeyPress alone, so one press does not
    // cancel twice. Other keys take the normal path.
    bool event(QEvent* event) override
    {
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
        if (key && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Escape belongs to the card, never to a menu shortcut behind it.
            event->accept();
            if (event->type() == QEvent::KeyPress && onEscape) onEscape();
            return true;
        }
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 89)); } // 0.35
    // QWidget ignores mouse and wheel events by default, which passes them up to the parent.
    // Accepting them here ends their journey at the cover.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    void wheelEvent(QWheelEvent* event) override { event->accept(); }
};

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Ferno"));
    resize(1280, 800);
    setMinimumSize(minimumContentWidth, minimumContentHeight);

    content_ = new ThemedArea(&AppTheme::windowBackground, this);
    // The column's order is tab strip row 0, top bar 1, workspace 2, bottom bar 3. setHomeView()
    // inserts at index 2 and relies on it.
    QVBoxLayout* outer = makeColumn(content_);
    tabStripRow_ = makeBar(content_);
    tabStripRow_->hide();
    outer->addWidget(tabStripRow_);
    topBar_ = makeBar(content_);
    outer->addWidget(topBar_);

    auto* workspace = new QWidget(content_);
    workspace_ = new QHBoxLayout(workspace);
    workspace_->setContentsMargins(0, 0, 0, 0);
    workspace_->setSpacing(0);
    outer->addWidget(workspace, 1);
    workspaceArea_ = workspace;
    // The sidebars are fitted to the workspace's width, so eventFilter() has to hear of its
    // resizes.
    workspace->installEventFilter(this);
    bottomBar_ = makeBar(content_);
    outer->addWidget(bottomBar_);

    toolStrip_ = new ThemedArea(&AppTheme::panelBackground, workspace);
    toolStrip_->setFixedWidth(toolStripWidth);
    makeColumn(toolStrip_);
    toolDivider_ = makeThemedDivider(Qt::Vertical, workspace);

    leftPanels_ = new PanelArea(QSize(240, 0), workspace);
    leftDivider_ = makeThemedDivider(Qt::Vertical, workspace);
    rightDivider_ = makeThemedDivider(Qt::Vertical, workspace);
    rightPanels_ = new PanelArea(QSize(240, 0), workspace);

    auto* centre = new QWidget(workspace);
    QVBoxLayout* centreColumn = makeColumn(centre);
    topPanels_ = new PanelArea(QSize(0, 160), centre);
    centreColumn->addWidget(topPanels_);
    topDivider_ = makeThemedDivider(Qt::Horizontal, centre);
    centreColumn->addWidget(topDivider_);
    canvasSlot_ = new QWidget(centre);
    canvasSlot_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // In a small window the panel areas give way before the canvas does.
    canvasSlot_->setMinimumSize(160, 120);
    makeColumn(canvasSlot_);
    centreColumn->addWidget(canvasSlot_, 1);
    bottomDivider_ = makeThemedDivider(Qt::Horizontal, centre);
    centreColumn->addWidget(bottomDivider_);
    bottomPanels_ = new PanelArea(QSize(0, 160), centre);
    centreColumn->addWidget(bottomPanels_);

    // The tool strip and its divider are left out here; placeToolStrip() puts them at one end of
    // the finished row.
    workspace_->addWidget(leftPanels_);
    workspace_->addWidget(leftDivider_);
    workspace_->addWidget(centre, 1);
    workspace_->addWidget(rightDivider_);
    workspace_->addWidget(rightPanels_);

    setCentralWidget(content_);
    content_->installEventFilter(this);
    // The root the effect panel's frames are measured in.
    content_->setObjectName(QStringLiteral("fernoRoot"));
    new CanvasFrameReport(canvasSlot_, content_, EffectPanelManager::shared(), static_cast<QMainWindow*>(this));

    placeToolStrip();
    syncPaneAreas();
    AppSettings& settings = AppSettings::shared();
    // The callbacks capture this, so the connections are kept as members. settingsWatches_ is
    // declared last in the class and is therefore destroyed first, before the members the
    // callbacks use.
    settingsWatches_.emplace_back(settings.changed, settings.changed.connect([this](AppSettings::Property property) {
        if (property == AppSettings::Property::toolbarSide) placeToolStrip();
    }));
    PaneVisibilityState& panes = PaneVisibilityState::shared();
    settingsWatches_.emplace_back(panes.changed, panes.changed.connect([this](Pane pane) {
        if (pane == Pane::tools)
            placeToolStrip();
        else
            syncPaneAreas();
    }));
}

MainWindow::~MainWindow()
{
    EffectPanelManager::shared().forgetWindow(static_cast<QMainWindow*>(this));
    // Done in the destructor's body, while the members and child widgets that the call works on
    // still exist.
    setDockingLayout(nullptr);
    // Both reach into the session's objects: let go of them first.
    setOperationSource(nullptr, nullptr);
    setDialogs(nullptr, nullptr);
}

void MainWindow::placeToolStrip()
{
    // removeWidget() takes an item out of the row but leaves the widget and its parent alone.
    // Removing both first lets the same code serve the first placement and a change of side.
    workspace_->removeWidget(toolStrip_);
    workspace_->removeWidget(toolDivider_);
    if (AppSettings::shared().toolbarSide() == ToolbarSide::right) {
        workspace_->addWidget(toolDivider_);
        workspace_->addWidget(toolStrip_);
    } else {
        // Both go in at index 0, so the divider is inserted first and the strip then pushes it
        // right: strip, divider, left panels.
        workspace_->insertWidget(0, toolDivider_);
        workspace_->insertWidget(0, toolStrip_);
    }
    const bool shown = PaneVisibilityState::shared().isShown(Pane::tools);
    toolStrip_->setVisible(shown);
    toolDivider_->setVisible(shown);
    // Showing or hiding the tools changes the room left for the sidebars.
    fitSidebars();
}

// The panel areas stand in for the docked groups of each side: one
// placeholder per panel that docks there by default and is wanted; a side
// shows while it has any.
void MainWindow::setPanelContent(PanelContentSource content)
{
    panelContent_ = std::move(content);
    // With a docking layout set, the content is merely stored; it shows when the placeholders
    // return.
    syncPaneAreas(true);
}

void MainWindow::setDockingLayout(const DockingViewContext* context)
{
    // The same context again keeps the built sidebars and bars as they are.
    if (context == docking_) return;
    // The watches include one on liveResize_, so they must go before it is reset below. The bars
    // were handed liveResize_ too, which is why the sides are deleted ahead of it.
    sideWatches_.clear();
    for (QWidget*& side : sides_) {
        delete side;
        side = nullptr;
    }
    // The fitter was built with a reference to *liveResize_, so it goes first.
    widthFitter_.reset();
    liveResize_.reset();
    docking_ = context;
    for (QWidget* area : {leftPanels_, rightPanels_, topPanels_, bottomPanels_})
        static_cast<PanelArea*>(area)->setFollowsContent(docking_);
    if (docking_) {
        liveResize_ = std::make_unique<LiveResizeState>(docking_->scheduler);
        widthFitter_ = std::make_unique<SidebarWidthFitter>(docking_->scheduler, *liveResize_);
        DockingLayoutEngine& engine = docking_->engine;
        // A new sidebar width in the engine and a change in the live resize state both call for a
        // new fit.
        for (Signal<>* signal :
            {&engine.leftSidebarWidth.changed, &engine.rightSidebarWidth.changed, &liveResize_->changed()})
            sideWatches_.emplace_back(*signal, signal->connect([this] { fitSidebars(); }));
        // An empty title list clears the placeholders out before docked widgets move in.
        for (QWidget* area : {leftPanels_, rightPanels_, topPanels_, bottomPanels_}) showPanelPlaceholders(area, {});
        for (DockingSide side : {DockingSide::left, DockingSide::right, DockingSide::top, DockingSide::bottom}) {
            // Only the side whose list changed is looked at again.
            auto& groups = docking_->engine.sideGroups(side);
            sideWatches_.emplace_back(groups.changed, groups.changed.connect([this, side] {
                syncDockedSide(side);
                // A bar's groups collapsed or opened: its area measures again.
                if (side == DockingSide::top) topPanels_->updateGeometry();
                if (side == DockingSide::bottom) bottomPanels_->updateGeometry();
            }));
            // The signal reports later changes; groups the layout already has are picked up here.
            syncDockedSide(side);
        }
    }
    // For nullptr this rebuilds the placeholders. With a context it just settles which areas show.
    syncPaneAreas(true);
}

// A side has a sidebar or bar exactly while it has groups.
void MainWindow::syncDockedSide(DockingSide side)
{
    if (!docking_) return;
    // A reference into sides_, so the assignments below update what dockedSide() returns.
    QWidget*& widget = sides_[std::size_t(side)];
    const bool empty = docking_->engine.groups(side).empty();
    // Nothing to do when the two already agree: no groups and no widget, or groups and a widget. A
    // side going from one group to two has empty false and a widget present, so it returns here;
    // going from one to none goes on and deletes the widget.
    if (empty == (widget == nullptr)) return;
    QWidget* area = nullptr;
    switch (side) {
    case DockingSide::left: area = leftPanels_; break;
    case DockingSide::right: area = rightPanels_; break;
    case DockingSide::top: area = topPanels_; break;
    case DockingSide::bottom: area = bottomPanels_; break;
    }
    if (empty) {
        delete widget;
        widget = nullptr;
    } else {
        if (side == DockingSide::left || side == DockingSide::right)
            widget = new DockableSidebar(*docking_, side, area);
        else
            widget = new DockableBar(*docking_, side, liveResize_.get(), area);
        area->layout()->addWidget(widget);
    }
    // Must follow the change to widget, because visibility is read from dockedSide().
    syncPaneAreas();
    // A side that gained or lost its sidebar changes the fit of the opposite one too.
    fitSidebars();
}

void MainWindow::fitSidebars()
{
    // placeToolStrip() and the workspace's resizes also lead here when no docking layout is set.
    if (!docking_ || !widthFitter_) return;
    const DockingLayoutEngine& engine = docking_->engine;
    SidebarWidthFitter::Input input;
    // The width of the workspace row, tool strip included; showTools tells the fitter whether the
    // strip is there.
    input.rowWidth = double(workspaceArea_->width());
    input.showTools = PaneVisibilityState::shared().isShown(Pane::tools);
    input.leftHasGroups = !engine.groups(DockingSide::left).empty();
    input.rightHasGroups = !engine.groups(DockingSide::right).empty();
    input.leftSidebarWidth = engine.leftSidebarWidth.get();
    input.rightSidebarWidth = engine.rightSidebarWidth.get();
    const SidebarWidths fitted = widthFitter_->fittedSidebarWidths(input);
    // The engine's widths are read but not changed, so a narrow window does not overwrite the set
    // width. With 300 set, a fitted 300 passes nullopt and the sidebar has no override; a fitted
    // 220 passes 220. A side without a sidebar fails the cast and is skipped.
    const auto apply = [&](DockingSide side, double width, double set) {
        if (auto* sidebar = dynamic_cast<DockableSidebar*>(dockedSide(side)))
            sidebar->setFittedWidth(width == set ? std::nullopt : std::optional<double>(width));
    };
    apply(DockingSide::left, fitted.left, input.leftSidebarWidth);
    apply(DockingSide::right, fitted.right, input.rightSidebarWidth);
}

// A side without groups has a null widget; both casts then give null and so does the result.
DockedGroupColumn* MainWindow::dockedColumn(DockingSide side) const
{
    QWidget* widget = dockedSide(side);
    if (auto* sidebar = dynamic_cast<DockableSidebar*>(widget)) return sidebar->column();
    if (auto* bar = dynamic_cast<DockableBar*>(widget)) return bar->column();
    return nullptr;
}

// The rebuild flag matters to the placeholders alone: with a docking layout the method returns
// before using it.
void MainWindow::syncPaneAreas(bool rebuild)
{
    if (docking_) {
        const auto show = [&](QWidget* area, QWidget* divider, DockingSide side) {
            const bool shown = dockedSide(side) != nullptr;
            area->setVisible(shown);
            divider->setVisible(shown);
        };
        show(leftPanels_, leftDivider_, DockingSide::left);
        show(rightPanels_, rightDivider_, DockingSide::right);
        show(topPanels_, topDivider_, DockingSide::top);
        show(bottomPanels_, bottomDivider_, DockingSide::bottom);
        return;
    }
    // The top has no placeholders, so it stays hidden until a docking layout brings top groups.
    topPanels_->setVisible(false);
    topDivider_->setVisible(false);
    const PaneVisibilityState& panes = PaneVisibilityState::shared();
    const auto show = [&](QWidget* area, DockingSide side) {
        // The result says whether the area has anything to show, and decides the visibility of the
        // area and its divider together.
        return showPanelPlaceholders(area, shownPanelTitles(panes, side), panelContent_, rebuild);
    };
    const bool left = show(leftPanels_, DockingSide::left);
    const bool right = show(rightPanels_, DockingSide::right);
    const bool bottom = show(bottomPanels_, DockingSide::bottom);
    leftPanels_->setVisible(left);
    leftDivider_->setVisible(left);
    rightPanels_->setVisible(right);
    rightDivider_->setVisible(right);
    bottomPanels_->setVisible(bottom);
    bottomDivider_->setVisible(bottom);
}

void MainWindow::setTabStrip(QWidget* strip)
{
    if (strip == tabStrip_) return;
    // The strip is held by a QPointer, so one already destroyed elsewhere reads as null and the
    // delete does nothing.
    delete tabStrip_.data();
    tabStrip_ = strip;
    if (strip) {
        strip->setParent(tabStripRow_);
        tabStripRow_->layout()->addWidget(strip);
        // setParent() hides a widget, so it has to be shown again.
        strip->show();
    }
    tabStripRow_->setVisible(strip != nullptr);
}

void MainWindow::setHomeView(QWidget* home)
{
    if (home == home_) return;
    if (QWidget* old = home_.data()) {
        // deleteLater() leaves the old view alive until control returns to the event loop; hiding
        // it takes it out of the column at once.
        old->hide();
        old->deleteLater();
    }
    home_ = home;
    const bool editor = home == nullptr;
    topBar_->setVisible(editor);
    workspaceArea_->setVisible(editor);
    bottomBar_->setVisible(editor);
    if (home) {
        home->setParent(content_);
        // Index 2 is just below the tab strip row and the hidden top bar. The stretch of 1 gives
        // the home view the height the workspace had.
        static_cast<QVBoxLayout*>(content_->layout())->insertWidget(2, home, 1);
        home->show();
    }
}

void MainWindow::setCanvas(QWidget* canvas)
{
    if (canvas == canvas_) return;
    if (QWidget* old = canvas_.data()) {
        canvasSlot_->layout()->removeWidget(old);
        old->hide();
        // Unparenting ends the window's ownership: a canvas still in its slot when the window is
        // destroyed would be deleted with it.
        old->setParent(nullptr);
    }
    canvas_ = canvas;
    if (canvas) {
        canvas->setParent(canvasSlot_);
        canvasSlot_->layout()->addWidget(canvas);
        canvas->show();
    }
}

void MainWindow::setDialogs(DialogState* dialogs, Scheduler* scheduler)
{
    // Deleting the host also drops its cardChanged connection. There is no check for the same
    // dialogs, so a repeated call builds a fresh host.
    delete cardHost_;
    cardHost_ = nullptr;
    if (!dialogs || !scheduler) return;
    cardHost_ = new CardHost(*dialogs, *scheduler, content_);
    // No layout manages the host; from here on eventFilter() keeps it the size of content_.
    cardHost_->setGeometry(content_->rect());
    cardHost_->show();
    cardHost_->raise();
    // The progress card stays above any card that opens.
    connect(cardHost_, &CardHost::cardChanged, this, [this] {
        if (progressCover_ && progressCover_->isVisible()) progressCover_->raise();
    });
    if (progressCover_ && progressCover_->isVisible()) progressCover_->raise();
}

void MainWindow::setOperationSource(DocumentState* state, Scheduler* scheduler, OperationCancel cancel)
{
    cancelAtOnce_ = cancel == OperationCancel::atOnce;
    // Must run before operationScheduler_ is replaced, since the ticker can be cancelled only on
    // the scheduler that started it.
    stopOperationWatch();
    sourceWatch_.reset();
    // The overlay is a child of the cover and is deleted with it, so progress_ is cleared as well.
    delete progressCover_;
    progressCover_ = nullptr;
    progress_ = nullptr;
    // Source and scheduler are set together or not at all, so a source implies a scheduler for
    // syncOperation().
    operationSource_ = state && scheduler ? state : nullptr;
    operationScheduler_ = operationSource_ ? scheduler : nullptr;
    if (!operationSource_) return;

    progressCover_ = new ProgressCover(this);
    auto* centred = new QGridLayout(progressCover_);
    progress_ = new FernoProgressOverlay(*scheduler, progressCover_);
    centred->addWidget(progress_, 0, 0, Qt::AlignCenter);
    progressCover_->hide();

    sourceWatch_ = ScopedConnection(state->changed, state->changed.connect([this](DocumentState::Property property) {
        if (property == DocumentState::Property::currentOperation) syncOperation();
    }));
    // An operation may already be running when the source is set, and no signal would announce it.
    syncOperation();
}

void MainWindow::stopOperationWatch()
{
    // The connections are to signals inside the operation, so they go before operation_ gives up
    // its share of it. With nothing being watched, every step here is harmless.
    operationWatches_.clear();
    if (ticker_ && operationScheduler_) operationScheduler_->cancel(*ticker_);
    ticker_.reset();
    operation_.reset();
}

void MainWindow::syncOperation()
{
    const std::shared_ptr<ProgressOperation> next = operationSource_->currentOperation();
    // Also covers no operation before and none now. The same operation keeps its ticker and
    // connections.
    if (next == operation_) return;
    stopOperationWatch();
    operation_ = next;
    if (!operation_) {
        progressCover_->hide();
        return;
    }
    for (Signal<>* signal : {&operation_->progressChanged, &operation_->nowChanged})
        operationWatches_.emplace_back(*signal, signal->connect([this] { refreshProgress(); }));
    // The elapsed time, its estimate and the Cancel button move with `now`.
    ticker_ = operationScheduler_->every(1.0, [this] {
        if (!operation_) return;
        operation_->setNow(Date::now());
        refreshProgress(); // a cancel shows even when the clock stood still
    });
    // The card is filled before the cover shows, so it does not appear with the previous
    // operation's state.
    refreshProgress();
    progressCover_->setGeometry(rect());
    progressCover_->show();
    progressCover_->raise();
    // Key events go to the focused widget, so the cover needs the focus for Escape to reach it.
    progressCover_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::refreshProgress()
{
    if (!operation_ || !progress_) return;
    const ProgressOperation& operation = *operation_;
    ProgressOverlayState state;
    state.title = toQString(operation.title());
    state.progress = operation.progress();
    // The line keeps its height before it has anything to say.
    // A cancel is told at once, however early.
    const bool says = operation.showsStatusLine() || operation.token().isCancelled();
    state.detailLeft = says ? toQString(operation.statusText()) : QStringLiteral(" ");
    // Cleared on each refresh, so Escape does nothing unless the branch below finds a cancel that
    // can still be made.
    progressCover_->onEscape = nullptr;
    // With afterDelay the button waits for offersCancel(); with atOnce a cancellable operation
    // gets it from the first refresh.
    if (operation.offersCancel() || (cancelAtOnce_ && operation.cancellable())) {
        // Pressing it sets the token; the next tick shows "Cancelling…".
        std::weak_ptr<ProgressOperation> weak = operation_;
        // The overlay may hold this callback longer than the operation lives; the weak pointer
        // neither prolongs its life nor reaches it once gone.
        state.onCancel = [weak] {
            if (auto shown = weak.lock()) shown->token().cancel();
        };
        state.cancelDisabled = operation.token().isCancelled();
        // After a cancel the button stays but is disabled, and Escape is left without an action.
        // The copy is taken before state is moved into the overlay.
        if (!state.cancelDisabled) progressCover_->onEscape = state.onCancel;
    }
    progress_->setState(std::move(state));
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (progressCover_) progressCover_->setGeometry(rect());
    // liveResize_ exists only while a docking layout is set.
    if (liveResize_) liveResize_->noteResize();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_ && event->type() == QEvent::Resize && cardHost_) cardHost_->setGeometry(content_->rect());
    if (watched == workspaceArea_ && event->type() == QEvent::Resize) fitSidebars();
    // The resizes are merely observed; the base class decides, so the watched widgets still get
    // their events.
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Before the unsaved-changes check, whatever the panel shows.
    EffectPanelManager::shared().close();
    // Without a callback the window closes unasked. A refusal ignores the event, which keeps the
    // window open, though the effect panel has been closed by then.
    if (shouldClose && !shouldClose()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace ferno
