/*
 * Ties one timeline grid to its helper views, the session's notifications and an optional toolbar.
 * Horizontal scrolling flows one way: the grid's own bar is hidden but still holds range and
 * value, and its signals make the thin indicator read the grid's fractions again. Layer scroll
 * requests take the other path, from a session notification to the grid's vertical bar. The
 * toolbar receives factories for its two settings popups, and what they build is tracked by
 * guarded pointers, so that the destructor can delete whatever still exists while the session is
 * held.
 */
#include "ui/timeline/TimelineCellViews.h"

#include "canvas/CanvasViewModel.h"
#include "documents/DocumentNotifications.h"
#include "editor/EditorSession.h"
#include "timeline/OnionSkinSettings.h"
#include "timeline/TimelineGridGeometry.h"
#include "ui/kit/AnchoredPopupHost.h"
#include "ui/timeline/OnionSkinPopover.h"
#include "ui/timeline/TimelineScrollViews.h"
#include "ui/timeline/TimelineSettingsPopover.h"
#include "ui/timeline/TimelineToolbar.h"
#include "ui/timeline/TimelineWidget.h"
#include "ui/timeline/TraceCellPainter.h"

#include <QScrollBar>

#include <algorithm>

namespace ferno {

TimelineCellViews::TimelineCellViews(TimelineWidget& timeline, TimelineToolbar* toolbar, TimelinePlayback& playback)
    : QObject(&timeline)
    , timeline_(&timeline)
    , session_(timeline.session().shared_from_this())
    , playback_(playback)
    , cells_(new TraceCells(timeline, session_))
    , scrollBar_(new TimelineHScrollBar)
    , popups_(new AnchoredPopupHost(*session_->services().scheduler, this))
{
    setObjectName(QStringLiteral("timelineCellViews"));
    CanvasViewModel& view = session_->canvasViewModel();
    TimelineWidget* grid = &timeline;
    // The painter reads the view model and the artwork anew on each call, so the band follows the
    // active frame and the onion range without any state kept here.
    timeline.setHeaderUnderlayPainter([grid, &view](QPainter& painter, double cellSize) {
        if (!view.onionSkinning()) return;
        const Artwork& art = grid->controller().artwork();
        paintOnionRangeBand(painter,
            onionRangeBand(art.activeFrameIndex, int(art.frames.size()), view.onionPrevFrames(),
                view.onionNextFrames(), cellSize),
            grid->viewport());
    });

    // The thin indicator stands in for the grid's own bar, which keeps
    // the scroll range and value.
    timeline.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QScrollBar* bar = timeline.horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { updateScrollBar(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { updateScrollBar(); });
    connect(&timeline, &TimelineWidget::layerColumnWidthChanged, this, [this] { updateScrollBar(); });
    // The connections report later changes only; this call gives the indicator its first inset and
    // fractions.
    updateScrollBar();

    dragScroller_ = new MiddleButtonDragScroller([grid](double dx) { grid->middleDragScrolled(dx); }, this);
    // The filter sits on the viewport, so p is in viewport coordinates and a drag that starts left
    // of the frame columns is refused.
    dragScroller_->accepts = [grid](QPointF p) { return p.x() >= grid->gridLeft(); };
    timeline.viewport()->installEventFilter(dragScroller_);

    scrollWatch_ = session_->notifications().observe(
        std::string(timelineScrollToLayerNotification), [this](const Notification& n) {
            // Requests for another document are dropped here, and one that carries no int under
            // the object key does nothing.
            if (!concernsDocument(n, session_->id())) return;
            if (const auto layer = n.info<int>(std::string(infoKey::object))) scrollToLayer(*layer);
        });

    if (toolbar) {
        toolbar->setPopupHost(popups_);
        toolbar->onionSettingsContent = [this] { return makeOnionSettings(); };
        toolbar->timelineSettingsContent = [this] { return makeTimelineSettings(); };
    }
}

TimelineCellViews::~TimelineCellViews()
{
    // The callback captures this, so it is cut first. The popup contents follow in the body,
    // before session_ is released with the members.
    scrollWatch_.reset();
    for (const QPointer<QWidget>& made : madePopups_) delete made.data();
    // The indicator sits in its owner's layout; it goes with the grid.
    delete scrollBar_.data();
}

void TimelineCellViews::updateScrollBar()
{
    if (!timeline_ || !scrollBar_) return;
    // Under the grid only, not under the layer column.
    scrollBar_->setLeadingInset(timeline_->gridLeft());
    const HorizontalScrollFractions f = timeline_->hScrollFractions();
    scrollBar_->setFractions(f.fraction, f.visibleFraction);
}

void TimelineCellViews::scrollToLayer(int layerIndex)
{
    if (!timeline_) return;
    const auto& rows = timeline_->controller().visibleLayerIndices();
    const auto it = std::find(rows.begin(), rows.end(), layerIndex);
    if (it == rows.end()) return; // inside a collapsed group: no row to show
    const double s = timeline_->cellSize();
    const int top = int((it - rows.begin()) * s);
    QScrollBar* bar = timeline_->verticalScrollBar();
    const int visible = std::max(0, timeline_->viewport()->height() - int(timelineHeaderHeight));
    // The bar moves only as far as needed, and a row already in full view leaves it alone. With a
    // cell size of 24, row 10 starts at 240 and ends at 264; with 100 visible and the bar at 0,
    // the value becomes 164, which puts the row at the lower edge.
    if (top < bar->value())
        bar->setValue(top);
    else if (top + s > bar->value() + visible)
        bar->setValue(int(top + s) - visible);
}

QWidget* TimelineCellViews::makeOnionSettings()
{
    const std::string id = TimelineToolbar::onionSettingsId;
    AnchoredPopupHost* popups = popups_;
    EditorSession* session = session_.get();
    auto close = [popups, id] { popups->closePopup(id); };
    // On completion the popup is closed before the change from the initial to the current settings
    // is recorded. The callbacks hold a raw session pointer, which is one reason the contents must
    // not outlive session_.
    auto* popover = new OnionSkinPopover(
        session->canvasViewModel(), *session->services().scheduler,
        [session, close](const OnionSkinSnapshot& initial, const OnionSkinSnapshot& current) {
            close();
            recordOnionSkinSettings(*session, initial, current);
        },
        close);
    auto* panel = new TimelineFloatingSettingsPanel(
        QStringLiteral("Onion Skinning"), TimelineToolbar::onionSettingsWidth, close, popover);
    // Entries whose widget is already gone are dropped before the new one is added, so the list
    // does not grow with every opening.
    std::erase_if(madePopups_, [](const QPointer<QWidget>& made) { return !made; });
    madePopups_.emplace_back(panel);
    return panel;
}

QWidget* TimelineCellViews::makeTimelineSettings()
{
    const std::string id = TimelineToolbar::timelineSettingsId;
    AnchoredPopupHost* popups = popups_;
    auto close = [popups, id] { popups->closePopup(id); };
    auto* panel = new TimelineFloatingSettingsPanel(QStringLiteral("Timeline Settings"),
        TimelineToolbar::timelineSettingsWidth, close, new TimelineSettingsPopover(*session_, playback_));
    // Same pruning as for the onion settings; both kinds of contents share the list.
    std::erase_if(madePopups_, [](const QPointer<QWidget>& made) { return !made; });
    madePopups_.emplace_back(panel);
    return panel;
}

} // namespace ferno
