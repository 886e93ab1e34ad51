/*
 * Lays out one or two canvas panes, a draggable divider, the rulers and the tab drop zones, with
 * the tab manager as the source of truth. Each change in the tabs runs sync(), which looks up the
 * canvases, hands them to the panes, sets the titles and focus and ends in relayout(). Resizing
 * the area or toggling the left canvas's rulers runs relayout() alone. Dragging the divider moves
 * no widget directly: it writes the position to the tabs, and relayout() reads it back from there.
 */
#include "ui/window/SplitCanvasArea.h"

#include "canvas/CanvasViewModel.h"
#include "documents/DocumentState.h"
#include "documents/TabManager.h"
#include "editor/EditorSession.h"
#include "editor/SplitPanes.h"
#include "ui/canvas/CanvasView.h"
#include "ui/docking/CanvasDropOverlay.h"
#include "ui/kit/KitStyle.h"
#include "ui/window/CanvasPane.h"
#include "ui/window/CanvasRulerOverlay.h"
#include "ui/window/SessionCanvas.h"
#include "ui/window/TabDropZoneOverlay.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <optional>

namespace ferno {

// The 1-point line between the panes inside a 6-point strip that takes the
// drag; the drag sets the active tab's divider, 10 % to 90 %.
class SplitCanvasArea::Divider : public QWidget {
public:
    Divider(SplitCanvasArea& area) : QWidget(&area), area_(area)
    {
        setCursor(Qt::SplitHCursor);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF((width() - 1) / 2.0, 0, 1, height()), kitColor(this, kitTheme().separator));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return;
        pressedAt_ = event->globalPosition();
        dragging_ = false;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!pressedAt_) return;
        // Measured in global coordinates because the strip itself moves during the drag, which
        // would shift positions local to it.
        const QPointF moved = event->globalPosition() - *pressedAt_;
        // The minimum distance holds back only the start. Once dragging_ is set, moves back
        // towards the press point still count.
        if (!dragging_ && std::hypot(moved.x(), moved.y()) < splitPane::dividerDragMinimum) return;
        dragging_ = true;
        const int ruler = area_.rulerSize();
        // The divider position is a share of the width beside the ruler, so the ruler is taken off
        // both values: with a ruler of 20 in an area 1020 wide, a pointer at 520 gives x = 500 out
        // of 1000.
        const double x = area_.mapFromGlobal(event->globalPosition()).x() - ruler;
        area_.tabs_.setActiveSplitDividerPosition(dividerPositionForDrag(x, area_.width() - ruler));
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        pressedAt_.reset();
        dragging_ = false;
    }

private:
    SplitCanvasArea& area_;
    std::optional<QPointF> pressedAt_;
    bool dragging_ = false;
};

SplitCanvasArea::SplitCanvasArea(TabManager& tabs, Environment environment,
    std::function<SessionCanvas*(const Uuid&)> canvasFor, QWidget* parent)
    : QWidget(parent)
    , tabs_(tabs)
    , env_(environment)
    , canvasFor_(std::move(canvasFor))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    CanvasPane::Environment paneEnv {env_.center, env_.scheduler, env_.inlineModal};
    // paneKey is raised after each pane is made, so the two panes get different keys. The callback
    // looks up onCardHostMade when it runs, so the owner can set it after construction.
    for (CanvasPane*& pane : panes_) {
        pane = new CanvasPane(paneEnv, this);
        ++paneEnv.paneKey;
        pane->onCardHostMade = [this](CardHost& host, SessionCanvas& canvas) {
            if (onCardHostMade) onCardHostMade(host, canvas);
        };
    }
    panes_[1]->hide();
    divider_ = new Divider(*this);
    divider_->hide();
    rulers_ = std::make_unique<CanvasRulerOverlay>(this);
    // Without a notification center there is no drop overlay, which is why relayout() checks
    // dropZones_ before using it.
    if (env_.center) dropZones_ = new TabDropZoneOverlay(tabs_, *env_.center, this);
    // Connected only now because sync() uses the panes, the divider and the rulers, which must all
    // exist by then.
    tabsWatch_ = ScopedConnection(tabs_.changed, tabs_.changed.connect([this](TabManager::Property) { sync(); }));
    sync();
}

SplitCanvasArea::~SplitCanvasArea()
{
    // The watches go first so that no signal can run sync() or relayout() on panes being deleted.
    // Left to QWidget's own child cleanup, the panes would outlive this class's members, since
    // that cleanup runs after they are destroyed.
    tabsWatch_.reset();
    primaryWatch_.reset();
    rulers_.reset();
    // The panes hand their canvases back before they go.
    for (CanvasPane*& pane : panes_) {
        delete pane;
        pane = nullptr;
    }
}

void SplitCanvasArea::setDockingLayout(const DockingViewContext* context)
{
    for (CanvasPane* pane : panes_) pane->dropOverlay()->setDockingLayout(context);
}

// isVisibleTo() tells whether the pane would show if this area did, so the answer is right even
// before the window is shown.
CanvasPane* SplitCanvasArea::secondaryPane() const { return panes_[1]->isVisibleTo(this) ? panes_[1] : nullptr; }

int SplitCanvasArea::rulerSize() const
{
    return primary_ && primary_->session().canvasViewModel().showRulers() ? int(splitPane::rulerSize) : 0;
}

void SplitCanvasArea::watchPrimary(SessionCanvas* canvas)
{
    // An unchanged canvas keeps its connection. For a new one, the old connection is dropped
    // before the next is made, so only the left canvas's ruler setting triggers a relayout.
    if (canvas == primary_) return;
    primary_ = canvas;
    primaryWatch_.reset();
    if (!canvas) return;
    CanvasViewModel& model = canvas->session().canvasViewModel();
    primaryWatch_ = ScopedConnection(model.changed, model.changed.connect([this](CanvasViewModel::Property p) {
        if (p == CanvasViewModel::Property::showRulers) relayout();
    }));
}

void SplitCanvasArea::sync()
{
    const DocumentTab* active = tabs_.activeTab();
    const DocumentTab* partner = tabs_.splitTab();
    SessionCanvas* first = active && active->state ? canvasFor_(active->state->id()) : nullptr;
    SessionCanvas* second = partner && partner->state ? canvasFor_(partner->state->id()) : nullptr;
    const bool split = active && active->splitTabID.has_value();
    // A canvas moving to the other pane leaves its old pane first.
    if (panes_[0]->shownCanvas() == second && second) panes_[0]->showCanvas(nullptr);
    // Both checks matter in a swap: with panes showing A and B and the tabs now asking for B and
    // A, each pane is emptied before either is given its new canvas.
    if (panes_[1]->shownCanvas() == first && first) panes_[1]->showCanvas(nullptr);
    panes_[0]->showCanvas(first);
    panes_[1]->showCanvas(second);
    watchPrimary(first);

    const bool primaryFocused = isPrimaryPaneFocused(&tabs_);
    TabManager* tabs = &tabs_;
    const auto title = [](const DocumentTab* t) {
        return t && t->state ? QString::fromStdString(t->state->displayName()) : QString();
    };
    // Both panes get their split state even when the partner has no canvas, so the left pane can
    // be marked as split while the right one stays hidden. Missing tabs or states become empty
    // titles and nullopt ids.
    panes_[0]->setSplit(split, primaryFocused, title(active), active ? std::optional(active->id) : std::nullopt,
        active && active->state ? std::optional(active->state->id()) : std::nullopt,
        [tabs] { closePrimaryPane(*tabs); });
    panes_[1]->setSplit(split, !primaryFocused, title(partner), partner ? std::optional(partner->id) : std::nullopt,
        partner && partner->state ? std::optional(partner->state->id()) : std::nullopt,
        [tabs] { closeSecondaryPane(*tabs); });
    // Visibility is settled before relayout(), which places the right pane and the divider only if
    // that pane is visible.
    panes_[1]->setVisible(split && second);
    divider_->setVisible(split && second);
    relayout();
}

void SplitCanvasArea::resizeEvent(QResizeEvent*) { relayout(); }

void SplitCanvasArea::relayout()
{
    const int ruler = rulerSize();
    // An area smaller than the ruler gives a canvas size of 0, not a negative one.
    const int canvasWidth = std::max(0, width() - ruler);
    const int canvasHeight = std::max(0, height() - ruler);
    const DocumentTab* active = tabs_.activeTab();
    const bool split = active && active->splitTabID.has_value();
    const double divider = clampDividerPosition(tabs_.activeSplitDividerPosition());
    // The left pane takes its share even when its partner is not open.
    const int primaryWidth = split ? int(std::round(canvasWidth * divider)) : canvasWidth;
    panes_[0]->setGeometry(ruler, ruler, primaryWidth, canvasHeight);
    if (panes_[1]->isVisibleTo(this)) {
        // The right pane takes what is left, not a rounded share of its own: a canvas width of
        // 1001 at 0.5 gives 501 and 500, with no gap or overlap.
        panes_[1]->setGeometry(ruler + primaryWidth, ruler, canvasWidth - primaryWidth, canvasHeight);
        const int hit = int(splitPane::dividerHitWidth);
        // Centred on the seam, the strip overlaps the edges of both panes, so it is raised to stay
        // on top and receive the mouse.
        divider_->setGeometry(ruler + primaryWidth - hit / 2, ruler, hit, canvasHeight);
        divider_->raise();
    }
    const bool showRulers = ruler > 0;
    if (showRulers && primary_) {
        // The rulers are given the left pane's document, view model and view together, and all
        // three are cleared when there is nothing to measure.
        rulers_->setSource(&primary_->session().document(), &primary_->session().canvasViewModel(),
            panes_[0]->canvasView());
        rulers_->place(ruler, primaryWidth, canvasHeight);
    } else {
        rulers_->setSource(nullptr, nullptr, nullptr);
    }
    rulers_->setVisible(showRulers && primary_);
    // Over everything, the rulers too: the whole canvas area is the drop area.
    if (dropZones_) {
        dropZones_->setGeometry(rect());
        dropZones_->raise();
    }
}

} // namespace ferno
