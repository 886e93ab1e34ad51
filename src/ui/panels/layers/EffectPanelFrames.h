#pragma once

// Where a view of the Layers panel lies for the effect panel: its frame in
// the root of its editor window (the window's central widget, "fernoRoot"),
// measured through screen coordinates so that a floating Layers panel
// measures right too, and the side its docked group lies on.

#include "base/Geometry.h"
#include "docking/DockablePanel.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QMainWindow;
class QWidget;

namespace ferno {

// The editor window that holds the view, through floating windows too.
QMainWindow* editorWindowOf(const QWidget* view);
// The view's frame in its editor window's root; none outside one.
std::optional<Rect> frameInEditorRoot(const QWidget* view);
// The side of the docked group that holds the view; none when floating.
std::optional<DockingSide> dockingSideOf(const QWidget* view);

// Calls `moved` whenever the view may have moved in its window's root: it,
// or anything holding it up to its window, moved, changed size, showed or
// was put elsewhere (docked, floated).
class ViewFrameWatch : public QObject {
public:
    ViewFrameWatch(QWidget* view, std::function<void()> moved);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void hook();

    QPointer<QWidget> view_;
    std::function<void()> moved_;
    std::vector<QPointer<QWidget>> hooked_;
};

} // namespace ferno
