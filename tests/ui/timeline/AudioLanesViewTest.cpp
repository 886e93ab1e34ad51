/*
 * Drives the audio lanes with synthetic mouse events and menu actions over an editor session, a
 * timeline grid and a deck with a fake audio player. Input goes to the lanes view, the track
 * commands change the document, and the tests read the result back from the artwork and from the
 * name of the latest history step. Positions come from the view's own geometry, so a test presses
 * where the view says a control is.
 */
#include "ui/timeline/AudioLanesView.h"
#include "ui/timeline/TimelineWidget.h"

#include "../../editor/EditorTestSupport.h"
#include "../../timeline/FakeAudioPlayer.h"
#include "support/QtTestApp.h"

#include "commands/AudioTrackCommands.h"
#include "editor/CommandFrame.h"
#include "history/HistoryManager.h"
#include "kit/MenuModels.h"
#include "model/AudioTrackFile.h"
#include "timeline/TimelineDeck.h"
#include "ui/timeline/AudioWaveformCanvas.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// Lanes over a 12-frame document (100 ms frames) with 32-point columns.
struct LanesFixture {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    test::FakeAudioPlayerFactory players;
    std::unique_ptr<TimelineWidget> grid;
    std::unique_ptr<TimelineDeck> deck;
    std::unique_ptr<AudioLanesView> lanes;

    explicit LanesFixture(std::vector<AudioTrack> tracks)
    {
        test::qtApp();
        session = env.makeSession(8, 8);
        Artwork artwork = Artwork::make(8, 8);
        artwork.frames.resize(12);
        for (Frame& f : artwork.frames) f.duration = 100;
        artwork.audioTracks = std::move(tracks);
        session->document().loadNewArtwork(std::move(artwork), std::nullopt);
        // Lets the grace period after a load pass on the scheduler, so that the test's edits come
        // after it.
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        grid = std::make_unique<TimelineWidget>(session);
        grid->resize(int(defaultTimelineGridLeft) + 12 * 32, 200);
        deck = std::make_unique<TimelineDeck>(*session, players);
        lanes = std::make_unique<AudioLanesView>(*deck, *grid);
        // Same width as the grid, so that the 12 columns of 32 points fit in both.
        lanes->resize(int(defaultTimelineGridLeft) + 12 * 32, lanes->height());
    }
    ~LanesFixture()
    {
        // The lanes were built on the deck and the grid, and the deck on the session and the
        // players, so each user goes before what it uses.
        lanes.reset();
        deck.reset();
    }
    const Artwork& art() const { return CommandFrame(*session).artwork(); }
    void send(QEvent::Type type, QPointF p, Qt::MouseButtons buttons) const
    {
        // Qt expects NoButton as the cause of a move, while `buttons` is the state after the
        // event: still held during a move, empty on release.
        QMouseEvent event(type, p, lanes->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            buttons, Qt::NoModifier);
        // sendEvent delivers before it returns, so a test can check the document right after.
        QApplication::sendEvent(lanes.get(), &event);
    }
    void drag(QPointF from, QPointF to) const
    {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // The stop halfway gives the view two moves per drag; the outcome must match the full
        // distance, not the sum of both offsets.
        const QPointF mid = from + (to - from) / 2;
        send(QEvent::MouseMove, mid, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    std::string lastStep() const
    {
        // The current index counts the applied steps here: at 1 the latest is entries()[0], and
        // below 1 there is no step to name.
        const auto at = session->history().currentIndex();
        return at < 1 ? std::string() : session->history().entries()[std::size_t(at - 1)].actionName;
    }
};

AudioTrack track(std::string name, double seconds, std::int64_t start = 0)
{
    AudioTrack t;
    t.name = std::move(name);
    t.durationInSeconds = seconds;
    t.startFrame = start;
    return t;
}

TEST(AudioLanesView, HiddenWithoutTracksAndOneLanePerTrack)
{
    LanesFixture none({});
    EXPECT_TRUE(none.lanes->isHidden());

    LanesFixture two({track("a", 0.25, 2), track("b", 1)});
    EXPECT_FALSE(two.lanes->isHidden());
    // Two lanes of 40 points plus 1; with one track left the height is 40 + 1 = 41.
    EXPECT_EQ(two.lanes->height(), 81);
    const AudioClipGeometry g = two.lanes->clipGeometry(0);
    // A quarter second over 100 ms frames is 2.5 columns, and start frame 2 puts the left edge 2 *
    // 32 = 64 points into the grid.
    EXPECT_DOUBLE_EQ(g.span, 2.5);
    EXPECT_DOUBLE_EQ(g.x0, defaultTimelineGridLeft + 64);
    ASSERT_NE(two.lanes->waveform(1), nullptr);
    // The canvas spans all 12 columns, although this one-second track fills only 10 of them.
    EXPECT_EQ(two.lanes->waveform(1)->width(), 12 * 32);
    // Neither track names a file this system can find.
    EXPECT_EQ(AudioLanesView::laneLabel(two.art().audioTracks[0]), QStringLiteral("a (file missing)"));

    // Removing the last-but-one track leaves one lane.
    removeAudioTracksWithID(*two.session, two.art().audioTracks[0].id);
    EXPECT_EQ(two.lanes->height(), 41);
}

TEST(AudioLanesView, MenuNamesFollowTheTrackAndRemoveTrackUndoes)
{
    AudioTrack muted = track("m", 1);
    muted.isMuted = true;
    muted.isSolo = true;
    LanesFixture f({track("a", 1), muted});
    std::vector<std::string> titles;
    for (const StyledMenuRow& row : f.lanes->laneMenu(1))
        titles.push_back(row.kind == StyledMenuRow::Kind::divider ? "-" : row.title);
    EXPECT_EQ(titles, (std::vector<std::string> {
        "Track Options\u2026", "-", "Reset Trim", "-", "Unmute", "Unsolo", "-", "Remove Track"}));
    // Row 4 is the mute entry, counting the dividers; it reads "Unmute" above because that track
    // is muted.
    EXPECT_EQ(f.lanes->laneMenu(0)[4].title, "Mute");

    // Runs the last row, "Remove Track"; one undo must bring the track back at its old index.
    f.lanes->laneMenu(1).back().action();
    EXPECT_EQ(f.art().audioTracks.size(), 1u);
    EXPECT_EQ(f.lastStep(), "Remove Audio Track");
    f.session->history().undo();
    ASSERT_EQ(f.art().audioTracks.size(), 2u);
    EXPECT_EQ(f.art().audioTracks[1].name, "m");
}

TEST(AudioLanesView, HeaderButtonsAndDragsRunTheTrackCommands)
{
    LanesFixture f({track("a", 2), track("b", 2)});
    // Taken once and used again after the reorder: the rectangles belong to the top lane's place,
    // not to a track.
    const auto lane0 = f.lanes->laneControls(0);
    f.send(QEvent::MouseButtonPress, lane0.mute.center(), Qt::LeftButton);
    f.send(QEvent::MouseButtonRelease, lane0.mute.center(), Qt::NoButton);
    EXPECT_TRUE(f.art().audioTracks[0].isMuted);
    EXPECT_EQ(f.lastStep(), "Mute Audio Track");

    // A move drag from inside the clip by 1.5 columns moves it two frames.
    const QPointF inClip(defaultTimelineGridLeft + 3 * 32, lane0.lane.center().y());
    // The press lands in column 3 of a clip 20 columns long, away from both trim handles; 48 / 32
    // = 1.5 columns rounds to 2 frames.
    f.drag(inClip, inClip + QPointF(48, 0));
    EXPECT_EQ(f.art().audioTracks[0].startFrame, 2);
    EXPECT_EQ(f.lastStep(), "Move Audio Track");

    // The grip of the second lane dragged up a row puts it on top.
    const auto lane1 = f.lanes->laneControls(1);
    // 40 points is the height of one lane, so the grip ends level with the lane above.
    f.drag(lane1.grip.center(), lane1.grip.center() - QPointF(0, 40));
    EXPECT_EQ(f.art().audioTracks[0].name, "b");
    EXPECT_EQ(f.lastStep(), "Reorder Audio Tracks");

    // The remove button of the top lane.
    f.send(QEvent::MouseButtonPress, lane0.remove.center(), Qt::LeftButton);
    // The press alone removes the track, with no release sent. After the reorder the top lane
    // holds "b", so "a" is left.
    EXPECT_EQ(f.art().audioTracks.size(), 1u);
    EXPECT_EQ(f.art().audioTracks[0].name, "a");
}

TEST(AudioLanesView, ATrimHandleDragTrimsInsteadOfMoving)
{
    LanesFixture f({track("a", 1)}); // 10 columns wide
    const AudioClipGeometry g = f.lanes->clipGeometry(0);
    // Three points past the handle's left edge, so the press must start a trim and not a move.
    const QPointF handle(g.trailingHandleX + 3, f.lanes->laneControls(0).lane.center().y());
    f.drag(handle, handle - QPointF(160, 0));
    EXPECT_EQ(f.art().audioTracks[0].startFrame, 0);
    // 160 points are 5 columns of 100 ms, so the end goes from 1 second to 0.5. The unchanged
    // start frame above shows that the clip did not move.
    EXPECT_NEAR(f.art().audioTracks[0].trimEnd, 0.5, 1e-9);
    EXPECT_EQ(f.lastStep(), "Trim Audio End");
}

} // namespace
} // namespace ferno
