#pragma once

// The moc cannot parse the id type's headers; it needs none of them.
#ifndef Q_MOC_RUN
#include "base/Signal.h"
#include "base/Uuid.h"
#endif

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

namespace ferno {

class CanvasPane;
class CanvasRulerOverlay;
class CardHost;
struct DockingViewContext;
class InlineModalManager;
class NotificationCenter;
class Scheduler;
class SessionCanvas;
class TabDropZoneOverlay;
class TabManager;

// The middle of an editor window: the active tab's document in one pane,
// or, when the tab is split, beside it the split partner's document in a
// second pane, with a divider the user drags (10 % to 90 % of the width).
// The rulers lie along the top and left, measuring the left pane. The split
// itself lives in the window's tabs; this view follows them.
class SplitCanvasArea : public QWidget {
    Q_OBJECT
public:
    struct Environment {
        NotificationCenter* center = nullptr;
        Scheduler* scheduler = nullptr;
        InlineModalManager* inlineModal = nullptr;
    };
    // canvasFor gives the canvas of an open document by its state id (none
    // for a document the window does not show).
    SplitCanvasArea(TabManager& tabs, Environment environment, std::function<SessionCanvas*(const Uuid&)> canvasFor,
        QWidget* parent = nullptr);
    ~SplitCanvasArea() override;

    // Shows the tabs as they are now: which documents, the split, the focus.
    void sync();

    CanvasPane* primaryPane() const { return panes_[0]; }
    // None while the active tab is not split (or its partner is not open).
    CanvasPane* secondaryPane() const;
    QWidget* divider() const { return divider_; }
    CanvasRulerOverlay& rulers() const { return *rulers_; }
    // What a tab dragged over the window would do; none without notifications.
    TabDropZoneOverlay* dropZoneOverlay() const { return dropZones_; }
    int rulerSize() const;

    // The layout whose panel drags the panes' drop targets follow (the one
    // the window shows); nullptr before it goes.
    void setDockingLayout(const DockingViewContext* context);

    // A pane made a card host for a session's dialogs.
    std::function<void(CardHost&, SessionCanvas&)> onCardHostMade;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Divider;
    void relayout();
    void watchPrimary(SessionCanvas* canvas);

    TabManager& tabs_;
    Environment env_;
    std::function<SessionCanvas*(const Uuid&)> canvasFor_;
    std::array<CanvasPane*, 2> panes_ {};
    QWidget* divider_ = nullptr;
    TabDropZoneOverlay* dropZones_ = nullptr;
    std::unique_ptr<CanvasRulerOverlay> rulers_;
    SessionCanvas* primary_ = nullptr;
    ScopedConnection primaryWatch_;
    ScopedConnection tabsWatch_;
};

} // namespace ferno
