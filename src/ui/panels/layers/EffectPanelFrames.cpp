/*
 * Locates a view relative to its editor window by climbing the parent chain, and watches that
 * chain for changes. Both frameInEditorRoot and callers elsewhere get the window from
 * editorWindowOf. ViewFrameWatch filters events on the view and its ancestors, and rebuilds that
 * set whenever one of them gets a new parent.
 */
#include "ui/panels/layers/EffectPanelFrames.h"

#include "ui/docking/DockedGroupView.h"

#include <QEvent>
#include <QMainWindow>
#include <QWidget>

namespace ferno {

QMainWindow* editorWindowOf(const QWidget* view)
{
    for (QWidget* w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* window = qobject_cast<QMainWindow*>(w)) return window;
    return nullptr;
}

std::optional<Rect> frameInEditorRoot(const QWidget* view)
{
    const QMainWindow* window = editorWindowOf(view);
    const QWidget* root = window ? window->centralWidget() : nullptr;
    // A null view leaves here too, since editorWindowOf gives null for it; view is dereferenced
    // only below this check.
    if (!root) return std::nullopt;
    const QPoint origin = root->mapFromGlobal(view->mapToGlobal(QPoint(0, 0)));
    return Rect {{double(origin.x()), double(origin.y())}, {double(view->width()), double(view->height())}};
}

std::optional<DockingSide> dockingSideOf(const QWidget* view)
{
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        if (const auto* group = dynamic_cast<const DockedGroupView*>(w)) return group->side();
        if (w->isWindow() && !qobject_cast<const QMainWindow*>(w)) return std::nullopt; // floating
    }
    return std::nullopt;
}

ViewFrameWatch::ViewFrameWatch(QWidget* view, std::function<void()> moved)
    : QObject(view)
    , view_(view)
    , moved_(std::move(moved))
{
    hook();
}

void ViewFrameWatch::hook()
{
    // Widgets that no longer hold the view must stop reporting, so the old chain is unhooked
    // before the new one is walked. QPointer turns null for those already destroyed.
    for (const QPointer<QWidget>& w : hooked_)
        if (w) w->removeEventFilter(this);
    hooked_.clear();
    for (QWidget* w = view_; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        hooked_.emplace_back(w);
        if (w->isWindow()) break;
    }
}

bool ViewFrameWatch::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        // The new ancestors need their filters before moved_ runs, or their later moves would go
        // unnoticed.
        hook();
        [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        if (moved_) moved_();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ferno
