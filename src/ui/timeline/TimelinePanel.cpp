#include "ui/timeline/TimelinePanel.h"

#include "editor/EditorSession.h"
#include "editor/FocusHolder.h"
#include "canvas/CanvasViewModel.h"
#include "timeline/TimelineController.h"
#include "timeline/TimelinePlayback.h"
#include "timeline/TimelineToolbarActions.h"
#include "ui/timeline/LabelBandStrip.h"
#include "ui/timeline/TimelineToolbar.h"
#include "ui/timeline/TimelineWidget.h"

#include <QVBoxLayout>

namespace ferno {

struct TimelinePanel::Deck {
    std::unique_ptr<TimelinePlayback> playback;
    std::unique_ptr<TimelineToolbarActions> actions;
    ScopedConnection frameWatch;
    ScopedConnection playWatch;
};

TimelinePanel::TimelinePanel(FocusHolder& focus, QWidget* parent)
    : QWidget(parent)
    , focus_(focus)
    , column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("timelinePanel"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    focusWatch_ = ScopedConnection(focus_.changed, focus_.changed.connect([this] { follow(focus_.state()); }));
    follow(focus_.state());
}

TimelinePanel::~TimelinePanel()
{
    focusWatch_.reset();
    // The toolbar and the timeline act on the deck: they go first.
    setToolbar(nullptr);
    delete bands_.data();
    delete timeline_.data();
    deck_.reset();
}

TimelineWidget* TimelinePanel::timeline() const
{
    return timeline_.data();
}

void TimelinePanel::setToolbar(QWidget* toolbar)
{
    if (toolbar_ == toolbar) return;
    delete toolbar_.data();
    toolbar_ = toolbar;
    if (toolbar) column_->insertWidget(0, toolbar);
}

void TimelinePanel::follow(const std::shared_ptr<EditorSession>& session)
{
    if (session.get() == shown_ && (timeline_ || !session)) return;
    // Each document has its own timeline state; the view of the one that
    // lost the focus goes with it.
    setToolbar(nullptr);
    delete bands_.data();
    delete timeline_.data();
    deck_.reset();
    shown_ = session.get();
    if (!session) return;
    timeline_ = new TimelineWidget(session, this);
    column_->addWidget(timeline_, 1);

    Scheduler& scheduler = *session->services().scheduler;
    deck_ = std::make_unique<Deck>();
    deck_->playback = std::make_unique<TimelinePlayback>(scheduler, session->notifications());
    TimelinePlayback& playback = *deck_->playback;
    playback.followDocument(session->document());
    deck_->actions = std::make_unique<TimelineToolbarActions>(*session, playback, timeline_->controller());
    timeline_->controller().stopPlayback = [&playback] { playback.stop(); };
    CanvasViewModel& canvas = session->canvasViewModel();
    deck_->playWatch = ScopedConnection(playback.playingChanged, playback.playingChanged.connect([this, &playback, &canvas] {
        // The speed and loop switch of the view apply from each start.
        if (playback.isPlaying()) {
            playback.setSpeed(canvas.playbackSpeed());
            playback.setContinuous(canvas.continuousPlayback());
        }
        showPlayState();
    }));
    deck_->frameWatch = ScopedConnection(playback.frameChanged, playback.frameChanged.connect([this, &playback] {
        if (playback.isPlaying()) deck_->actions->setActiveFrame(playback.currentFrame());
        showPlayState();
    }));
    setToolbar(new TimelineToolbar(*deck_->actions, canvas, scheduler, this));
    bands_ = attachLabelBandsAndCorner(*column_, *timeline_, *session, playback, this);
}

void TimelinePanel::showPlayState()
{
    if (!timeline_ || !deck_) return;
    const TimelinePlayback& playback = *deck_->playback;
    TimelinePlayState state;
    state.isPlaying = playback.isPlaying();
    state.continuous = playback.continuous();
    state.currentFrame = playback.currentFrame();
    state.progress = playback.playbackProgress();
    state.visualDirection = playback.visualDirection();
    timeline_->setPlayState(state);
}

} // namespace ferno
