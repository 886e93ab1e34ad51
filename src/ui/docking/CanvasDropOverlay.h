#pragma once

// The moc cannot parse the id type's headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "base/Scheduler.h"
#include "base/Signal.h"
#include "docking/FloatingPanelGeometry.h"
#endif

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ferno {

struct DockingViewContext;

// Lies over one canvas pane and turns it into a drop target for a panel
// being dragged: near an edge it shows the 65-point band of the side the
// panel would dock on, elsewhere an outline meaning the panel will float.
// Dragged docked panels arrive as drops; a floating window dragged by its
// grip is followed through the layout's drag point. With no panel drag it
// takes no input at all, so the canvas beneath gets every click.
class CanvasDropOverlay : public QWidget {
public:
    static constexpr double refocusDelay = 0.1;

    // The key of its pane among the window's canvas areas (a split window
    // has two).
    CanvasDropOverlay(int paneKey, QWidget* parent);
    ~CanvasDropOverlay() override;

    // The layout whose panel drags it follows: the one the window shows.
    // None: it never takes input.
    void setDockingLayout(const DockingViewContext* context);
    // Gives the keyboard back to the pane's canvas, a moment after a drop.
    std::function<void()> refocusCanvas;

    bool isTargeted() const { return targeted_; }
    QPointF dragPosition() const { return position_; }
    // The side a drop at the current drag position would dock on.
    std::optional<DockingSide> chosenSide() const;
    CanvasDropIndicator indicator() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void dragChanged();
    void followFloatingDrag();
    void reportFrame();
    void setTargeted(bool targeted);
    void scheduleRefocus();

    int paneKey_;
    const DockingViewContext* context_ = nullptr;
    std::vector<ScopedConnection> watches_;
    bool targeted_ = false;
    // Targeted by a floating window's drag rather than a drop.
    bool floatingTargeted_ = false;
    QPointF position_;
    Scheduler* refocusScheduler_ = nullptr;
    std::optional<Scheduler::TaskId> refocus_;
};

} // namespace ferno
