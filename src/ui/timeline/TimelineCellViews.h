#pragma once

#include "base/Signal.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

namespace ferno {

class AnchoredPopupHost;
class EditorSession;
class MiddleButtonDragScroller;
class TimelineHScrollBar;
class TimelinePlayback;
class TimelineToolbar;
class TimelineWidget;
class TraceCells;

// The views that live with one document's timeline grid: its cel cells
// (painting, flash, menu), the onion range band under the frame headers,
// the thin scroll indicator (in place of the grid's own horizontal bar),
// drags with the middle or further buttons, the layer search's scroll
// request, and the toolbar's two settings popups. A child of the grid; the
// toolbar and the clock must outlive it or go first.
class TimelineCellViews : public QObject {
    Q_OBJECT
public:
    TimelineCellViews(TimelineWidget& timeline, TimelineToolbar* toolbar, TimelinePlayback& playback);
    ~TimelineCellViews() override;

    TraceCells& cells() const { return *cells_; }
    // The indicator; its owner places it (under the grid).
    TimelineHScrollBar* scrollBar() const { return scrollBar_; }
    AnchoredPopupHost& popups() const { return *popups_; }
    MiddleButtonDragScroller& dragScroller() const { return *dragScroller_; }

    // The popups' contents, as the toolbar's settings buttons open them.
    QWidget* makeOnionSettings();
    QWidget* makeTimelineSettings();

private:
    void updateScrollBar();
    void scrollToLayer(int layerIndex);

    QPointer<TimelineWidget> timeline_;
    std::shared_ptr<EditorSession> session_;
    TimelinePlayback& playback_;
    TraceCells* cells_;
    QPointer<TimelineHScrollBar> scrollBar_;
    AnchoredPopupHost* popups_;
    MiddleButtonDragScroller* dragScroller_;
    ScopedConnection scrollWatch_;
    // The popup contents made here: they watch the clock and the session,
    // so none may outlive these views (a closing popup lingers while it
    // fades out).
    std::vector<QPointer<QWidget>> madePopups_;
};

} // namespace ferno
