/*
 * Shows the audio tracks as rows under the timeline grid and turns mouse input on them into track
 * commands and gestures. Track data is read from the session's artwork whenever it is needed. A
 * lane change runs rebuild, which matches the child widgets to the track count and then calls
 * relayout; scrolling, resizing and playback signals call relayout alone. The view paints the
 * headers itself, while waveforms, trim handles and playhead are children that let the mouse
 * through, so all hit testing happens here. A drag runs from press, through moves beyond a small
 * threshold, to release, which ends the gesture on the deck.
 */
#include "ui/timeline/AudioLanesView.h"

#include "commands/AudioTrackCommands.h"
#include "documents/DocumentState.h"
#include "editor/CommandFrame.h"
#include "editor/EditorSession.h"
#include "history/HistoryManager.h"
#include "kit/MenuModels.h"
#include "model/AudioTrackFile.h"
#include "timeline/AudioTrackGestures.h"
#include "timeline/AudioTrackOptions.h"
#include "timeline/AudioWaveformStore.h"
#include "timeline/TimelineDeck.h"
#include "timeline/TimelineGridGeometry.h"
#include "timeline/TimelinePlayback.h"
#include "ui/kit/AnchoredPopupHost.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/timeline/AudioTrackOptionsPopover.h"
#include "ui/timeline/AudioWaveformCanvas.h"
#include "ui/timeline/TimelineWidget.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

// From the left a header holds padding, grip, spacing, mute button, spacing and name. With these
// values the grip spans x 4 to 14, the mute button 17 to 33, and the name starts at 36.
constexpr double headerPadding = 4;
constexpr double headerSpacing = 3;
constexpr double gripWidth = 10;
constexpr double buttonSide = 16;
// Distances a drag must travel before it counts.
constexpr double reorderSlop = 4, trimSlop = 5, moveSlop = 2;

// Copies the durations into the flat list that audioClipGeometry takes, one entry per frame in
// frame order; artwork without frames gives an empty list.
std::vector<std::int64_t> durationsOf(const Artwork& art)
{
    std::vector<std::int64_t> out;
    for (const Frame& f : art.frames) out.push_back(f.duration);
    return out;
}

// The playhead over every lane: accent at 0.6, takes no clicks.
class LanePlayhead : public QWidget {
public:
    explicit LanePlayhead(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), kitColor(this, kitTheme().accent, 0.6));
    }
};

// Draws the icon in a centred square whose side is 0.8 of the shorter side of r, so 12.8 in the
// 16-point mute button. All points are fractions of that side and scale with it.
void paintSpeaker(QPainter& p, const QRectF& r, bool muted, const QColor& color)
{
    const double s = std::min(r.width(), r.height()) * 0.8;
    const QPointF o(r.center().x() - s / 2, r.center().y() - s / 2);
    QPainterPath body;
    body.moveTo(o + QPointF(0, s * 0.35));
    body.lineTo(o + QPointF(s * 0.25, s * 0.35));
    body.lineTo(o + QPointF(s * 0.55, s * 0.08));
    body.lineTo(o + QPointF(s * 0.55, s * 0.92));
    body.lineTo(o + QPointF(s * 0.25, s * 0.65));
    body.lineTo(o + QPointF(0, s * 0.65));
    body.closeSubpath();
    p.fillPath(body, color);
    QPen pen(color, 1.2, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (muted) {
        p.drawLine(o + QPointF(s * 0.68, s * 0.3), o + QPointF(s * 1.0, s * 0.7));
        p.drawLine(o + QPointF(s * 1.0, s * 0.3), o + QPointF(s * 0.68, s * 0.7));
    } else {
        // Qt counts arc angles in sixteenths of a degree from three o'clock. Starting at -60 and
        // sweeping 120 makes both waves bulge to the right, away from the speaker.
        p.drawArc(QRectF(o + QPointF(s * 0.4, s * 0.28), QSizeF(s * 0.4, s * 0.44)), -60 * 16, 120 * 16);
        p.drawArc(QRectF(o + QPointF(s * 0.35, s * 0.1), QSizeF(s * 0.65, s * 0.8)), -60 * 16, 120 * 16);
    }
}

} // namespace

// The deck and its session are held by reference and must outlive the view. The grid sits in a
// QPointer, so it may be destroyed first; the geometry methods then use fallback values.
AudioLanesView::AudioLanesView(TimelineDeck& deck, TimelineWidget& grid, QWidget* parent)
    : QWidget(parent)
    , deck_(deck)
    , session_(deck.session())
    , grid_(&grid)
{
    setObjectName(QStringLiteral("audioLanes"));
    setMouseTracking(true);
    body_ = new QWidget(this);
    // Qt passes over a widget with this attribute together with its children, so a press on a
    // waveform or handle arrives in this view's own mouse handlers.
    body_->setAttribute(Qt::WA_TransparentForMouseEvents);
    playhead_ = new LanePlayhead(body_);
    Scheduler& scheduler = *session_.services().scheduler;
    menus_ = new DropdownPresenter(scheduler, this);
    popups_ = new AnchoredPopupHost(scheduler, this);

    connections_.emplace_back(deck.lanesChanged, deck.lanesChanged.connect([this] { rebuild(); }));
    TimelinePlayback& playback = deck.playback();
    // One handler serves all three signals because relayout works everything out from the
    // playback's present state and needs no word of what changed.
    for (Signal<>* s : {&playback.frameChanged, &playback.progressChanged, &playback.playingChanged})
        connections_.emplace_back(*s, s->connect([this] { relayout(); }));
    // Qt ends this connection and the next when the grid or this view is destroyed, so they need
    // no entry in connections_.
    connect(grid.horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { relayout(); });
    // The headers are as wide as the layer column above them.
    connect(&grid, &TimelineWidget::layerColumnWidthChanged, this, [this] { relayout(); });
    rebuild();
}

AudioLanesView::~AudioLanesView()
{
    // The callbacks capture this, so they are cut off before any member is torn down.
    connections_.clear();
}

// The reference leads into the session's current artwork and may not survive an edit. Handlers
// that need a track across a command or gesture copy it first.
const std::vector<AudioTrack>& AudioLanesView::tracks() const
{
    return CommandFrame::read(session_).audioTracks;
}

double AudioLanesView::cellWidth() const
{
    return grid_ ? grid_->cellSize() : 32;
}

double AudioLanesView::headerWidth() const
{
    return grid_ ? grid_->layerColumnWidth() : defaultTimelineLayerColumnWidth;
}

double AudioLanesView::gridLeft() const
{
    return headerWidth() + timelineColumnDivider;
}

double AudioLanesView::bodyOrigin() const
{
    // Scrolling right moves frame 0 to the left: with gridLeft at 200 and a scroll of 50 it lies
    // at view x 150, behind the header.
    const int scroll = grid_ ? grid_->horizontalScrollBar()->value() : 0;
    return gridLeft() - scroll;
}

QSize AudioLanesView::sizeHint() const
{
    // The extra point is the line painted along the top, below which the lanes start. Three lanes
    // of 40 points give a height of 121.
    return {400, int(tracks().size() * audioLaneHeight) + 1};
}

// Painting, tooltips and hit tests all take their rectangles from here, so a change moves the
// picture and its click area together. The index is not checked against the track list.
AudioLanesView::LaneControls AudioLanesView::laneControls(int index) const
{
    LaneControls c;
    const double top = 1 + index * audioLaneHeight;
    const double mid = top + audioLaneHeight / 2;
    c.lane = QRectF(0, top, width(), audioLaneHeight);
    c.grip = QRectF(headerPadding, top, gripWidth, audioLaneHeight);
    c.mute = QRectF(c.grip.right() + headerSpacing, mid - buttonSide / 2, buttonSide, buttonSide);
    // This button is placed from the header's right edge and the name gets the space left over. In
    // a 200-point header the button spans 180 to 196 and the name 36 to 177.
    c.remove = QRectF(headerWidth() - headerPadding - buttonSide, mid - buttonSide / 2, buttonSide, buttonSide);
    c.name = QRectF(c.mute.right() + headerSpacing, top,
        c.remove.left() - headerSpacing - c.mute.right() - headerSpacing, audioLaneHeight);
    // The clamp keeps the width from going negative when the view is narrower than the header.
    c.body = QRectF(gridLeft(), top, std::max(0.0, width() - gridLeft()), audioLaneHeight);
    return c;
}

AudioClipGeometry AudioLanesView::clipGeometry(int index) const
{
    const auto& list = tracks();
    // An index outside the list yields a default geometry instead of an error.
    if (index < 0 || std::size_t(index) >= list.size()) return {};
    AudioClipGeometry g
        = audioClipGeometry(list[std::size_t(index)], durationsOf(CommandFrame::read(session_)), cellWidth());
    const double origin = bodyOrigin();
    // Widths and step counts do not depend on the origin, so just the three x positions shift.
    // Afterwards they can be compared directly with mouse positions.
    g.x0 += origin;
    g.leadingHandleX += origin;
    g.trailingHandleX += origin;
    return g;
}

QString AudioLanesView::laneLabel(const AudioTrack& track)
{
    QString label = QString::fromStdString(track.name);
    // A bookmark this system cannot read (another machine's, a moved file)
    // leaves a silent lane that says why.
    if (!resolveAudioTrackURL(track)) label += QStringLiteral(" (file missing)");
    return label;
}

AudioWaveformCanvas* AudioLanesView::waveform(int index) const
{
    // The bound is the widget list, not the track list, because the two can differ until the next
    // rebuild.
    return index >= 0 && std::size_t(index) < lanes_.size() ? lanes_[std::size_t(index)].canvas : nullptr;
}

bool AudioLanesView::isOptionsOpen() const
{
    // Two things must hold: the gestures name a track, and the popup host still shows a popup
    // under that track's key. The text before the id must stay the same as the prefix in
    // openOptions.
    const auto& id = deck_.gestures().optionsTrackID();
    return id && popups_->isPopupOpen("timeline.audio-track-options." + id->toString());
}

// Widgets belong to a lane position, not to a track. Surplus ones are taken off the end and
// missing ones appended, then relayout gives each position its current track, so a pure reorder
// creates and deletes nothing.
void AudioLanesView::rebuild()
{
    const std::size_t count = tracks().size();
    // The height first: the grid places the lanes as they show.
    setFixedHeight(int(count * audioLaneHeight) + 1);
    setVisible(count > 0);
    // body_ would delete its children only when it dies itself, so the widgets of a vanished lane
    // are deleted here. Deleting a child also detaches it from its parent.
    while (lanes_.size() > count) {
        delete lanes_.back().canvas;
        delete lanes_.back().leading;
        delete lanes_.back().trailing;
        lanes_.pop_back();
    }
    while (lanes_.size() < count) {
        LaneWidgets lane {new AudioWaveformCanvas(body_), new AudioTrimHandle(AudioTrimHandle::Edge::leading, body_),
            new AudioTrimHandle(AudioTrimHandle::Edge::trailing, body_)};
        for (QWidget* w : {static_cast<QWidget*>(lane.canvas), lane.leading, lane.trailing}) {
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Qt leaves a child hidden when it is added to a parent that is already visible, so it
            // has to be shown explicitly.
            w->show();
        }
        lanes_.push_back(lane);
    }
    relayout();
}

// Hands the present artwork, playback and scroll state to every lane's widgets. Their x positions
// are relative to body_, which already starts at gridLeft, so just the scroll is subtracted here,
// unlike in clipGeometry.
void AudioLanesView::relayout()
{
    const Artwork& art = CommandFrame::read(session_);
    const int left = int(gridLeft());
    // Children are clipped to body_, so a waveform scrolled to the left disappears at the column's
    // edge instead of covering the header.
    body_->setGeometry(left, 0, std::max(0, width() - left), height());
    const TimelinePlayback& playback = deck_.playback();
    // The playhead follows the fractional position only while continuous playback runs; otherwise
    // it is placed by the active frame.
    const bool gliding = playback.isPlaying() && playback.continuous();
    const double playheadFrame
        = audioPlayheadFrame(playback.currentFrame(), playback.playbackProgress(), playback.visualDirection());
    const double cw = cellWidth();
    // bodyOrigin is gridLeft minus the scroll, so this difference gives the scroll back, or 0 once
    // the grid is gone.
    const double scroll = gridLeft() - bodyOrigin();
    const double fps = deck_.frameRate();
    const auto durations = durationsOf(art);
    // The lists can differ in length: the height change in rebuild may send a resize, and so a
    // relayout, before the widgets are matched to the tracks. The loop stops at the shorter list.
    for (std::size_t i = 0; i < art.audioTracks.size() && i < lanes_.size(); ++i) {
        const AudioTrack& track = art.audioTracks[i];
        const AudioClipGeometry g = audioClipGeometry(track, durations, cw);
        AudioWaveformInput in;
        in.track = track;
        in.frameCount = std::int64_t(art.frames.size());
        in.cellWidth = cw;
        in.activeFrame = art.activeFrameIndex;
        in.loopMode = playback.loopMode();
        in.fps = fps;
        in.visibleSteps = g.visibleSteps;
        in.visibleStepsFraction = g.span;
        // The half puts the position in the middle of the active column, so active frame 3 gives
        // 3.5.
        in.fractionalFrame = gliding ? playheadFrame : art.activeFrameIndex + 0.5;
        in.height = audioLaneHeight;
        // The samples are copied for the canvas to own, so it holds no pointer into the store. A
        // track without samples there passes an empty optional.
        std::optional<std::vector<float>> samples;
        if (const auto* s = deck_.waveforms().samples(track.id)) samples = *s;
        AudioWaveformCanvas* canvas = lanes_[i].canvas;
        canvas->setInput(in, std::move(samples));
        const int top = int(1 + double(i) * audioLaneHeight);
        // The canvas begins with frame 0 at its left edge, so moving it by the negative scroll
        // lines its columns up with the grid.
        canvas->move(int(-scroll), top);
        const QPointF origin = AudioTrimHandle::frameOrigin();
        // The handle widget is larger than the bar it draws. Taking off frameOrigin, the offset
        // its painter uses, puts the drawn frame rather than the widget's corner on the handle's
        // x.
        lanes_[i].leading->move(int(std::lround(g.leadingHandleX - scroll - origin.x())), int(top - origin.y()));
        lanes_[i].trailing->move(int(std::lround(g.trailingHandleX - scroll - origin.x())), int(top - origin.y()));
    }
    playhead_->setVisible(!art.audioTracks.empty());
    // The line is 2 points wide and set back by 1 to centre it: a playhead x of 112 without scroll
    // covers 111 to 113.
    playhead_->setGeometry(
        int(std::lround(audioPlayheadX(gliding, playheadFrame, art.activeFrameIndex, cw) - scroll - 1)), 0, 2, height());
    // Lanes added by rebuild are younger than the playhead and would stack above it, so it is
    // lifted again after each pass.
    playhead_->raise();
    update();
}

// The top line belongs to no lane. With 40-point lanes y 40.9 falls in lane 0 and y 41 in lane 1.
// The early test is needed because the cast rounds toward zero and would put y 0.5 in lane 0.
int AudioLanesView::laneAt(QPointF p) const
{
    if (p.y() < 1) return -1;
    const int lane = int((p.y() - 1) / audioLaneHeight);
    return lane >= 0 && std::size_t(lane) < tracks().size() ? lane : -1;
}

// The order of the tests settles overlaps. On a short clip the two handle zones can meet, and the
// leading one wins; both win over moving.
AudioLanesView::Drag AudioLanesView::dragAt(int lane, QPointF p) const
{
    if (lane < 0) return Drag::none;
    const LaneControls c = laneControls(lane);
    if (c.grip.contains(p)) return Drag::reorder;
    if (!c.body.contains(p)) return Drag::none;
    const AudioClipGeometry g = clipGeometry(lane);
    // Widens each handle's zone on both sides, so a press just beside the bar still trims.
    const double out = AudioTrimHandleGeometry::hitOutset;
    if (p.x() >= g.leadingHandleX - out && p.x() <= g.leadingHandleX + audioTrimHandleWidth + out) return Drag::trimStart;
    if (p.x() >= g.trailingHandleX - out && p.x() <= g.trailingHandleX + audioTrimHandleWidth + out) return Drag::trimEnd;
    // The clip's own extent is not tested, so the rest of the lane body also starts a move, even
    // beside the clip.
    return Drag::move;
}

void AudioLanesView::updateCursor(QPointF p)
{
    // Plain cursor changes on the view: no stack that a vanished lane
    // could leave unbalanced.
    switch (dragAt(laneAt(p), p)) {
    case Drag::reorder: setCursor(Qt::ClosedHandCursor); break;
    case Drag::trimStart:
    case Drag::trimEnd: setCursor(Qt::SizeHorCursor); break;
    case Drag::move: setCursor(Qt::OpenHandCursor); break;
    case Drag::none: unsetCursor(); break;
    }
}

void AudioLanesView::leaveEvent(QEvent* event)
{
    // Qt keeps sending moves to the widget that took the press, even outside its bounds, so a
    // running drag keeps its cursor.
    if (press_.drag == Drag::none) unsetCursor();
    QWidget::leaveEvent(event);
}

void AudioLanesView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const AppTheme theme = kitTheme();
    const auto& list = tracks();
    const QColor line = kitColor(this, theme.secondaryText, 0.25);
    p.fillRect(QRectF(0, 0, width(), 1), line);
    QFont grip = font();
    grip.setPointSizeF(8);
    grip.setBold(true);
    QFont caption = font();
    caption.setPointSizeF(theme.captionFont.size);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const AudioTrack& track = list[i];
        const LaneControls c = laneControls(int(i));
        p.fillRect(c.lane, kitColor(this, track.isMuted ? theme.secondaryText : theme.accent, 0.05));
        p.setFont(grip);
        p.setPen(kitColor(this, theme.secondaryText, 0.5));
        p.drawText(c.grip, Qt::AlignCenter, QStringLiteral("="));
        paintSpeaker(p, c.mute, track.isMuted,
            kitColor(this, track.isMuted ? theme.secondaryText : theme.primaryText, 1));
        p.setFont(caption);
        p.setPen(kitColor(this, theme.primaryText, 1));
        // The name is shortened with an ellipsis to the width between the two buttons, so a long
        // one does not run under the remove cross.
        p.drawText(c.name, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(caption).elidedText(laneLabel(track), Qt::ElideRight, int(c.name.width())));
        // The inset leaves an 8-point cross in the 16-point button, but the whole button takes the
        // click.
        const QRectF x = c.remove.adjusted(4, 4, -4, -4);
        p.setPen(QPen(kitColor(this, theme.secondaryText, 1), 1.3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(x.topLeft(), x.bottomRight());
        p.drawLine(x.topRight(), x.bottomLeft());
        p.fillRect(QRectF(headerWidth(), c.lane.top(), timelineColumnDivider, audioLaneHeight), line);
        p.fillRect(QRectF(0, c.lane.bottom() - 1, width(), 1), line);
    }
}

bool AudioLanesView::event(QEvent* event)
{
    // The header controls are painted, not widgets, so the tip is chosen from the position under
    // the pointer.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int lane = laneAt(help->pos());
        QString tip;
        if (lane >= 0) {
            const LaneControls c = laneControls(lane);
            if (c.mute.contains(help->pos()))
                tip = tracks()[std::size_t(lane)].isMuted ? QStringLiteral("Unmute Audio") : QStringLiteral("Mute Audio");
            else if (c.remove.contains(help->pos()))
                tip = QStringLiteral("Remove Audio Track");
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        // Reports the event as handled, which keeps QWidget's own tooltip handling out.
        return true;
    }
    if (event->type() == QEvent::Resize) relayout();
    return QWidget::event(event);
}

void AudioLanesView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPointF at = event->position();
    const int lane = laneAt(at);
    if (lane < 0) return;
    const AudioTrack track = tracks()[std::size_t(lane)];
    const LaneControls c = laneControls(lane);
    // Both buttons act on the press and return with press_ still idle, so moving the mouse
    // afterwards starts no drag.
    if (c.mute.contains(at)) {
        toggleAudioMute(session_, std::size_t(lane));
        return;
    }
    if (c.remove.contains(at)) {
        removeAudioTrack(session_, std::size_t(lane), track.id);
        return;
    }
    // No gesture is told yet; the move handler waits for the threshold first. A press on the name
    // stores Drag::none and so leads to nothing.
    press_ = Press {dragAt(lane, at), lane, track.id, at, clipGeometry(lane).width, false};
}

void AudioLanesView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // Mouse tracking delivers moves without a button held, and these just update the cursor.
    if (press_.drag == Drag::none) {
        updateCursor(at);
        return;
    }
    // Measured from the press, not from the last move, so each gesture call gets the whole offset.
    const QPointF delta = at - press_.at;
    if (!press_.started) {
        const double slop = press_.drag == Drag::reorder ? reorderSlop
            : press_.drag == Drag::move                  ? moveSlop
                                                         : trimSlop;
        // Direction does not matter: 3 across and 3 down is about 4.24, enough for a reorder at 4
        // but not for a trim at 5.
        if (std::hypot(delta.x(), delta.y()) < slop) return;
        // Stays set until release, so dragging back toward the start still sends the small offsets
        // and can return the gesture to zero.
        press_.started = true;
    }
    // The lane as drawn now: its index and track may have moved since the press.
    const auto& list = tracks();
    const auto it = std::find_if(list.begin(), list.end(), [&](const AudioTrack& t) { return t.id == press_.trackID; });
    // The move is dropped when the track is gone, but press_ stays, so the release still ends the
    // gesture.
    if (it == list.end()) return;
    const std::size_t index = std::size_t(it - list.begin());
    // A copy, because the gesture may edit the list that the iterator points into.
    const AudioTrack track = *it;
    AudioTrackGestures& g = deck_.gestures();
    switch (press_.drag) {
    case Drag::reorder: g.reorder(track.id, delta.y()); break;
    case Drag::move: g.dragTrack(index, track, delta.x(), cellWidth(), deck_.frameRate()); break;
    case Drag::trimStart: g.dragTrimStart(index, track, press_.clipWidth, delta.x()); break;
    case Drag::trimEnd: g.dragTrimEnd(index, track, press_.clipWidth, delta.x()); break;
    case Drag::none: break;
    }
}

void AudioLanesView::mouseReleaseEvent(QMouseEvent* event)
{
    // The press is cleared before the end calls, so whatever they trigger finds no drag under way.
    const Press press = std::exchange(press_, Press {});
    AudioTrackGestures& g = deck_.gestures();
    // A press that stayed within its threshold began no gesture and must end none.
    if (press.started) {
        switch (press.drag) {
        case Drag::reorder: g.endReorder(); break;
        case Drag::move: g.endTrackDrag(); break;
        case Drag::trimStart: g.endTrimStart(); break;
        case Drag::trimEnd: g.endTrimEnd(); break;
        case Drag::none: break;
        }
    }
    updateCursor(event->position());
}

std::vector<StyledMenuRow> AudioLanesView::laneMenu(int index)
{
    const auto& list = tracks();
    if (index < 0 || std::size_t(index) >= list.size()) return {};
    const AudioTrack track = list[std::size_t(index)];
    const auto i = std::size_t(index);
    // The actions run after this method has returned, so they capture the pointer, the index and
    // the track by value.
    EditorSession* s = &session_;
    auto item = [](std::string title, std::string icon, std::function<void()> action, bool destructive = false) {
        return styledMenuItem(std::move(title), std::move(icon), std::move(action), destructive);
    };
    const StyledMenuRow divider = styledMenuDivider();
    QPointer<AudioLanesView> self(this);
    // The mute and solo titles are fixed from the track's state now, so each names what its click
    // will do.
    return {
        item("Track Options\u2026", "slider.horizontal.3",
            [self, track] {
                if (self) self->openOptions(track);
            }),
        divider,
        item("Reset Trim", "arrow.uturn.backward", [s, i] { resetAudioTrim(*s, i); }),
        divider,
        item(track.isMuted ? "Unmute" : "Mute", track.isMuted ? "speaker.wave.2" : "speaker.slash",
            [s, i] { toggleAudioMute(*s, i); }),
        item(track.isSolo ? "Unsolo" : "Solo", track.isSolo ? "headphones.slash" : "headphones",
            [s, i] { toggleAudioSolo(*s, i); }),
        divider,
        // Undoable like the header's button.
        item("Remove Track", "trash", [s, i, id = track.id] { removeAudioTrack(*s, i, id); }, true),
    };
}

void AudioLanesView::contextMenuEvent(QContextMenuEvent* event)
{
    const int lane = laneAt(event->pos());
    if (lane < 0) return;
    auto* frame = new StyledMenuFrame(menus_->thenDismiss({}));
    frame->setObjectName(QStringLiteral("audioLaneMenu"));
    std::vector<StyledMenuRow> rows = laneMenu(lane);
    // Dividers have no action and are left alone. Wrapping happens here, so laneMenu itself
    // returns the bare commands.
    for (StyledMenuRow& row : rows)
        if (row.action) row.action = menus_->thenDismiss(std::move(row.action));
    addStyledMenuRows(*frame, rows);
    menus_->showAtPointer(event->globalPos(), frame, this);
}

void AudioLanesView::openOptions(const AudioTrack& track)
{
    AudioTrackGestures& g = deck_.gestures();
    const std::string prefix = "timeline.audio-track-options.";
    // One popover at a time: another track's closes first.
    if (const auto open = g.optionsTrackID(); open && *open != track.id) popups_->closePopup(prefix + open->toString());
    // Recorded before the popup is shown, because isOptionsOpen finds the popup through this id.
    g.openOptions(track.id);
    const Uuid id = track.id;
    const std::weak_ptr<EditorSession> weak = session_.weak_from_this();
    AudioTrackOptionsPopover::Binding binding;
    // Searches by id at every read, so a reordered track is still found. With the session or the
    // track gone, it returns the copy taken at opening.
    binding.read = [weak, id, track] {
        const auto s = weak.lock();
        if (!s) return track;
        for (const AudioTrack& t : CommandFrame::read(*s).audioTracks)
            if (t.id == id) return t;
        return track;
    };
    // Writes the track with the id, wherever it now stands; a removed
    // track takes no edits.
    auto apply = [weak, id](const AudioTrack& value) {
        const auto s = weak.lock();
        if (!s) return;
        const auto& list = CommandFrame::read(*s).audioTracks;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].id == id) {
                AudioTrack copy = value;
                // The id is put back on the copy, so an edited value cannot change which track
                // this entry is.
                copy.id = id;
                writeAudioTrack(*s, i, copy);
                return;
            }
    };
    binding.write = apply;
    auto* popover = new AudioTrackOptionsPopover(binding);
    connect(popover, &AudioTrackOptionsPopover::finished, this,
        [weak, apply](const AudioTrack& before, const AudioTrack& after) {
            if (const auto s = weak.lock()) AudioTrackOptions::recordEdit(s->history(), before, after, apply);
        });
    QPointer<AudioLanesView> self(this);
    // The callback clears the open id only if it still names this track, so a late close cannot
    // clear the id of a popover opened since.
    popups_->showPopup(prefix + id.toString(), this, popover, [self, id] {
        if (self && self->deck_.gestures().optionsTrackID() == id) self->deck_.gestures().closeOptions();
    }, 260, 240);
}

} // namespace ferno
