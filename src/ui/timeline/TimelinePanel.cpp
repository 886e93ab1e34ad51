/*
 * Builds and tears down the timeline of whichever document has the focus, and adapts its layout to
 * the side of the window where it is docked. A focus change runs through follow, which removes the
 * old widgets before the deck they refer to, then creates the grid, the deck, the lanes, the
 * toolbar and the cell views in order of dependency. While a document is shown, the clock's
 * signals lead to showPlayState, which copies the playback state into the grid. The audio output
 * and player factory belong to the panel and are reused from document to document.
 */
#include "ui/timeline/TimelinePanel.h"

#include "canvas/CanvasViewModel.h"
#include "editor/EditorSession.h"
#include "editor/FocusHolder.h"
#include "timeline/TimelineController.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/FfmpegAudioPlayer.h"
#include "platform/qt/QtAudioOutput.h"
#include "timeline/TimelineDeck.h"
#include "timeline/TimelinePlayback.h"
#include "timeline/TimelineToolbarActions.h"
#include "ui/docking/DockableBar.h"
#include "ui/docking/DockableSidebar.h"
#include "ui/docking/DockedGroupColumn.h"
#include "ui/docking/DockedGroupView.h"
#include "ui/timeline/AudioLanesView.h"
#include "ui/timeline/LabelBandStrip.h"
#include "ui/timeline/TimelineCellViews.h"
#include "ui/timeline/TimelineScrollViews.h"
#include "ui/timeline/TimelineToolbar.h"
#include "ui/timeline/TimelineWidget.h"

#include <QEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <optional>

namespace ferno {

// Members are destroyed in reverse order: the watches disconnect first, then the actions go, and
// the deck that owns the clock goes last. Reordering them would leave watches or actions on a
// destroyed clock.
struct TimelinePanel::Deck {
    std::unique_ptr<TimelineDeck> timeline;
    std::unique_ptr<TimelineToolbarActions> actions;
    ScopedConnection frameWatch;
    ScopedConnection playWatch;
};

namespace {

// The side of the window whose dock shows the widget; none when it floats.
std::optional<DockingSide> dockingSideOf(const QWidget* widget)
{
    // The walk starts at the parent and the nearest docking container decides the side. Reaching
    // the top without meeting one gives no side.
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (const auto* group = dynamic_cast<const DockedGroupView*>(w)) return group->side();
        if (const auto* column = dynamic_cast<const DockedGroupColumn*>(w)) return column->side();
        if (const auto* sidebar = dynamic_cast<const DockableSidebar*>(w)) return sidebar->side();
        if (const auto* bar = dynamic_cast<const DockableBar*>(w)) return bar->side();
    }
    return std::nullopt;
}

} // namespace

TimelinePanel::TimelinePanel(FocusHolder& focus, QWidget* parent)
    : QWidget(parent)
    , focus_(focus)
    , outer_(new QVBoxLayout(this))
    , sideScroll_(new QScrollArea(this))
    , area_(new QWidget)
    , column_(new QVBoxLayout(area_))
{
    setObjectName(QStringLiteral("timelinePanel"));
    outer_->setContentsMargins(0, 0, 0, 0);
    outer_->setSpacing(0);
    sideScroll_->setObjectName(QStringLiteral("timelineSideScroll"));
    sideScroll_->setFrameShape(QFrame::NoFrame);
    sideScroll_->setWidgetResizable(true);
    sideScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideScroll_->setWidget(area_);
    outer_->addWidget(sideScroll_, 1);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    focusWatch_ = ScopedConnection(focus_.changed, focus_.changed.connect([this] { follow(focus_.state()); }));
    // The connection reports later changes only, so a document that already has the focus is
    // picked up here.
    follow(focus_.state());
}

TimelinePanel::~TimelinePanel()
{
    // Cut first, so that no focus change can rebuild a timeline during the teardown.
    focusWatch_.reset();
    // The toolbar, the lanes and the timeline act on the deck: they go first.
    setToolbar(nullptr);
    delete bands_.data();
    delete lanes_.data();
    delete timeline_.data();
    // deck_ is the first data member and by member order would be destroyed last, after the audio
    // player factory it was built with. Resetting it here keeps the factory alive until the deck
    // is gone.
    deck_.reset();
}

TimelineWidget* TimelinePanel::timeline() const
{
    return timeline_.data();
}

void TimelinePanel::setToolbar(QWidget* toolbar)
{
    // Without this return, passing the current toolbar again would delete it and then insert the
    // dead pointer.
    if (toolbar_ == toolbar) return;
    delete toolbar_.data();
    toolbar_ = toolbar;
    if (toolbar) {
        outer_->insertWidget(0, toolbar);
        // followDockingSide passes the side on only when it changes, so a new toolbar has to be
        // told the current one.
        if (auto* strip = qobject_cast<TimelineToolbar*>(toolbar)) strip->setDockedLeftOrRight(sideways_);
    }
}

bool TimelinePanel::event(QEvent* event)
{
    // When an outer container is moved, this widget gets no ParentChange of its own; looking again
    // on Show catches that case.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) followDockingSide();
    return QWidget::event(event);
}

void TimelinePanel::followDockingSide()
{
    const std::optional<DockingSide> side = dockingSideOf(this);
    // An empty optional equals neither side, so a floating panel counts as not sideways.
    const bool sideways = side == DockingSide::left || side == DockingSide::right;
    if (sideways == sideways_) return;
    sideways_ = sideways;
    if (auto* strip = qobject_cast<TimelineToolbar*>(toolbar_.data())) strip->setDockedLeftOrRight(sideways);
    sideScroll_->setHorizontalScrollBarPolicy(sideways ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // The minimum width is what makes the area scroll: in a side dock 300 wide the area stays at
    // 400, which leaves 100 to scroll. With 0 the area can shrink with the panel.
    area_->setMinimumWidth(sideways ? sideDockMinimumWidth : 0);
}

void TimelinePanel::follow(const std::shared_ptr<EditorSession>& session)
{
    // Nothing to do when the same document is still shown with a living grid, or when there was
    // none and still is none. If the grid was destroyed elsewhere, the same session passes this
    // test and is built again.
    if (session.get() == shown_ && (timeline_ || !session)) return;
    // Each document has its own timeline state; the view of the one that
    // lost the focus goes with it.
    setToolbar(nullptr);
    delete bands_.data();
    delete lanes_.data();
    delete timeline_.data();
    deck_.reset();
    // Kept only to compare identities; it does not keep the session alive.
    shown_ = session.get();
    if (!session) return;
    timeline_ = new TimelineWidget(session, area_);
    column_->addWidget(timeline_, 1);

    Scheduler& scheduler = *session->services().scheduler;
    deck_ = std::make_unique<Deck>();
    deck_->timeline = std::make_unique<TimelineDeck>(*session, audioPlayers());
    TimelinePlayback& playback = deck_->timeline->playback();
    // The audio lanes sit under the rows and scroll with the grid.
    auto* lanes = new AudioLanesView(*deck_->timeline, *timeline_, this);
    lanes_ = lanes;
    timeline_->setBelowRows(lanes);
    deck_->actions = std::make_unique<TimelineToolbarActions>(*session, playback, timeline_->controller());
    // The controller and the lambdas below hold references to the deck's clock, which is why the
    // teardown removes the grid and the watches no later than the clock.
    timeline_->controller().stopPlayback = [&playback] { playback.stop(); };
    CanvasViewModel& canvas = session->canvasViewModel();
    deck_->playWatch = ScopedConnection(playback.playingChanged, playback.playingChanged.connect([this, &playback, &canvas] {
        // The speed and loop switch of the view apply from each start.
        if (playback.isPlaying()) {
            playback.setSpeed(canvas.playbackSpeed());
            playback.setContinuous(canvas.continuousPlayback());
        }
        // Called after the speed and loop switch are set, so the state given to the grid already
        // includes them.
        showPlayState();
    }));
    // The deck shows the clock's frames in the document; the grid follows.
    deck_->frameWatch = ScopedConnection(playback.frameChanged, playback.frameChanged.connect([this] { showPlayState(); }));
    auto* toolbar = new TimelineToolbar(*deck_->actions, canvas, scheduler, this);
    setToolbar(toolbar);
    // The cells, their menus and popups, and the scroll bar under the grid and lanes.
    column_->addWidget((new TimelineCellViews(*timeline_, toolbar, playback))->scrollBar());
    bands_ = attachLabelBandsAndCorner(*column_, *timeline_, *session, playback, area_);
}

AudioPlayerFactory& TimelinePanel::audioPlayers()
{
    // One output per window, made the first time a timeline needs it.
    if (!audioPlayers_) {
        // The output and the factory share one mixer, so the players made for each document are
        // heard through the same output.
        auto mixer = std::make_shared<AudioMixer>();
        audioOutput_ = std::make_unique<QtAudioOutput>(mixer);
        audioPlayers_ = std::make_unique<FfmpegAudioPlayerFactory>(mixer);
    }
    return *audioPlayers_;
}

AudioLanesView* TimelinePanel::audioLanes() const
{
    // The cast holds because follow is the only place that sets lanes_, and it stores an
    // AudioLanesView. A null pointer stays null.
    return static_cast<AudioLanesView*>(lanes_.data());
}

TimelineDeck* TimelinePanel::deck() const
{
    return deck_ ? deck_->timeline.get() : nullptr;
}

void TimelinePanel::showPlayState()
{
    // Both clock signals end here, and the whole state is built anew each time, so the grid never
    // gets a mix of old and new values.
    if (!timeline_ || !deck_) return;
    const TimelinePlayback& playback = deck_->timeline->playback();
    TimelinePlayState state;
    state.isPlaying = playback.isPlaying();
    state.continuous = playback.continuous();
    state.currentFrame = playback.currentFrame();
    state.progress = playback.playbackProgress();
    state.visualDirection = playback.visualDirection();
    timeline_->setPlayState(state);
}

} // namespace ferno
