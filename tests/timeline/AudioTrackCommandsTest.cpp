/*
 * Checks that edits to audio tracks reach the document and land in the history as single named
 * steps, then that the timeline deck plays, imports and releases audio correctly. The command
 * tests note the history position, run a gesture or command, and compare the position, the step
 * name and the track values, often again after undo and redo. The deck tests add fake players and
 * move time by advancing a scheduler, so playback and background work happen at points the test
 * chooses. Gestures write to the document while they run, and their end call turns the result into
 * a step.
 */
#include "AudioTestFiles.h"
#include "FakeAudioPlayer.h"
#include "TimelineTestSupport.h"

#include "canvas/CanvasViewModel.h"
#include "commands/AudioTrackCommands.h"
#include "documents/CommandNames.h"
#include "history/BackgroundWorker.h"
#include "model/AudioTrackFile.h"
#include "platform/media/AudioFileProbe.h"
#include "timeline/AudioClipGeometry.h"
#include "timeline/AudioTrackGestures.h"
#include "timeline/AudioTrackOptions.h"
#include "timeline/TimelineAudioEngine.h"
#include "timeline/TimelineDeck.h"
#include "timeline/TimelinePlaybackRoutes.h"
#include "timeline/TimelinePlayback.h"

#include "../support/ScriptedFilePanel.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

// A 12-frame timeline (100 ms frames) with three tracks A, B, C.
struct TrackFixture : timelinetest::TimelineFixture {
    // Setup goes through edit, which writes outside the history. Tests therefore take steps() as a
    // baseline and look at the difference.
    explicit TrackFixture(int tracks = 3) : TimelineFixture(12)
    {
        edit([&](Artwork& a) {
            for (Frame& f : a.frames) f.duration = 100;
            for (int i = 0; i < tracks; ++i) {
                AudioTrack t;
                t.name = std::string(1, char('A' + i));
                t.durationInSeconds = 2;
                a.audioTracks.push_back(t);
            }
        });
    }
    const std::vector<AudioTrack>& tracks() const { return art().audioTracks; }
    const AudioTrack& track(std::size_t i) const { return tracks()[i]; }
    // Joins the one-letter names in list order, so a reorder or a removal shows up as a short
    // string such as BAC.
    std::string names() const
    {
        std::string out;
        for (const AudioTrack& t : tracks()) out += t.name;
        return out;
    }
    std::int64_t steps() const { return history().currentIndex(); }
};

TEST(AudioTrackCommands, MoveDragRecordsOneStepForTheWholeGestureAndUndoesByID)
{
    TrackFixture f;
    AudioTrackGestures g(*f.session);
    // A copy of the track as it was at the press. Every call in the drag gets this same copy,
    // because dx is the whole distance from the press and not the distance since the last call.
    const AudioTrack b = f.track(1);
    const std::int64_t steps = f.steps();
    // With columns 32 points wide, 40 points is 1.25 columns. The last distance lies far beyond
    // the timeline and is held at 11, the last index of 12 frames.
    for (double dx : {10.0, 40.0, 1.5 * 32, 1e9}) g.dragTrack(1, b, dx, 32, 10);
    EXPECT_EQ(f.track(1).startFrame, 11);
    g.endTrackDrag();
    EXPECT_EQ(f.steps(), steps + 1);
    EXPECT_EQ(f.lastStep(), "Move Audio Track");

    // The tracks change order before the undo: it still finds B.
    moveAudioTrackInList(*f.session, 1, 0);
    // The list move recorded no step, so this undo takes back the drag. B now sits at index 0; an
    // undo that kept index 1 would write to A and leave B at frame 11.
    f.history().undo();
    EXPECT_EQ(f.names(), "BAC");
    EXPECT_EQ(f.track(0).startFrame, 0);
    f.history().redo();
    EXPECT_EQ(f.track(0).startFrame, 11);

    // A drag that comes back to its column records nothing.
    const AudioTrack a = f.track(1);
    // 64 points is two columns and 5 points rounds to none, so the track ends on the column where
    // it began.
    g.dragTrack(1, a, 64, 32, 10);
    g.dragTrack(1, a, 5, 32, 10);
    g.endTrackDrag();
    EXPECT_EQ(f.steps(), steps + 1);
    // An end without a drag records nothing either.
    g.endTrackDrag();
    EXPECT_EQ(f.steps(), steps + 1);
}

TEST(AudioTrackCommands, TrimDragsClampAndRecordOneStepEach)
{
    TrackFixture f;
    AudioTrackGestures g(*f.session);
    // Two seconds over 200 points makes 100 points a second, which is the scale for the distances
    // below.
    const AudioTrack a = f.track(0); // 2 s over a 200-point clip
    const std::int64_t steps = f.steps();
    // 50 points is 0.5 s.
    g.dragTrimStart(0, a, 200, 50);
    EXPECT_DOUBLE_EQ(f.track(0).trimStart, 0.5);
    // 1000 points would be 10 s, past the end of the sound. The start is held 0.01 s before the 2
    // s end, so the clip never becomes empty.
    g.dragTrimStart(0, a, 200, 1000);
    EXPECT_DOUBLE_EQ(f.track(0).trimStart, 1.99);
    g.endTrimStart();
    EXPECT_EQ(f.lastStep(), "Trim Audio Start");

    // This drag starts from the track as already trimmed, with its start at 1.99. The end cannot
    // cross it, however far left the pointer goes.
    g.dragTrimEnd(0, f.track(0), 200, -1000);
    EXPECT_DOUBLE_EQ(f.track(0).trimEnd, 2.0); // held at trimStart + 0.01
    g.endTrimEnd();
    EXPECT_EQ(f.lastStep(), "Trim Audio End");
    EXPECT_EQ(f.steps(), steps + 2);

    // Steps come back newest first: the end trim, then the start trim. A trimEnd of 0 means the
    // end is not trimmed, rather than a clip that ends at 0 s.
    f.history().undo();
    EXPECT_EQ(f.track(0).trimEnd, 0);
    f.history().undo();
    EXPECT_EQ(f.track(0).trimStart, 0);
    f.history().redo();
    EXPECT_DOUBLE_EQ(f.track(0).trimStart, 1.99);
}

TEST(AudioTrackCommands, ReorderFollowsThePointerRowByRowAsOneStep)
{
    TrackFixture f(4); // ABCD
    AudioTrackGestures g(*f.session);
    // The gesture is keyed by id because the track's index changes while it is being dragged.
    const Uuid a = f.track(0).id;
    const std::int64_t steps = f.steps();
    g.reorder(a, 20); // half a row, rounded away from zero
    EXPECT_EQ(f.names(), "BACD");
    // Rows are 40 points high and the offset counts from the press: 59 / 40 = 1.475 rounds to 1.
    // Counting from the lane's new place would move it a second time.
    g.reorder(a, 59); // the lane moved one row: still one row from the press
    EXPECT_EQ(f.names(), "BACD");
    // 60 / 40 = 1.5 rounds to 2, so A now passes C as well.
    g.reorder(a, 60);
    EXPECT_EQ(f.names(), "BCAD");
    g.endReorder();
    EXPECT_EQ(f.steps(), steps + 1);
    EXPECT_EQ(f.lastStep(), "Reorder Audio Tracks");
    // One undo takes back both row moves, since the step holds the order from before the press and
    // not the last swap.
    f.history().undo();
    EXPECT_EQ(f.names(), "ABCD");
    f.history().redo();
    EXPECT_EQ(f.names(), "BCAD");

    // The top lane dragged upwards stays; a gesture that changes nothing is no step.
    g.reorder(f.track(0).id, -200);
    g.endReorder();
    EXPECT_EQ(f.names(), "BCAD");
    EXPECT_EQ(f.steps(), steps + 1);
}

// Memory runs out as the history stores a gesture's step: the document
// already held the gesture (the drag and the popover write it as they go),
// and it goes back as it was before the gesture, with no step.
TEST(AudioTrackCommands, AGestureWhoseStepCannotBeStoredIsTakenBack)
{
    // The name is also the step name expected once the gesture succeeds. The track handed to the
    // gesture is its state at the press.
    struct Case {
        const char* name;
        std::function<void(EditorSession&, AudioTrackGestures&, const AudioTrack&)> gesture;
    };
    const Case cases[] = {
        {"Move Audio Track",
            [](EditorSession&, AudioTrackGestures& g, const AudioTrack& t) {
                // Two columns of 32 points, so the start frame changes and the gesture has
                // something to record.
                g.dragTrack(0, t, 64, 32, 10);
                g.endTrackDrag();
            }},
        {"Trim Audio Start",
            [](EditorSession&, AudioTrackGestures& g, const AudioTrack& t) {
                g.dragTrimStart(0, t, 200, 50);
                g.endTrimStart();
            }},
        {"Trim Audio End",
            [](EditorSession&, AudioTrackGestures& g, const AudioTrack& t) {
                g.dragTrimEnd(0, t, 200, -50);
                g.endTrimEnd();
            }},
        {"Reorder Audio Tracks",
            [](EditorSession&, AudioTrackGestures& g, const AudioTrack& t) {
                g.reorder(t.id, 60);
                g.endReorder();
            }},
        {"Audio Track Options",
            [](EditorSession& s, AudioTrackGestures&, const AudioTrack& t) {
                AudioTrack after = t;
                AudioTrackOptions::setVolumeFraction(after, 0.25);
                // Writes a whole track value at index 0. The edit is applied first, as the
                // document already holds it when the step is recorded; recordEdit gets the old
                // value, the new value and this writer, so it can put either one back.
                const auto apply = [&s](const AudioTrack& value) { writeAudioTrack(s, 0, value); };
                apply(after);
                AudioTrackOptions::recordEdit(s.history(), t, after, apply);
            }},
    };
    // What the gestures change of the tracks, in their order.
    const auto shown = [](const std::vector<AudioTrack>& tracks) {
        std::string out;
        for (const AudioTrack& t : tracks)
            out += t.name + " " + std::to_string(t.startFrame) + " " + std::to_string(t.trimStart) + " "
                + std::to_string(t.trimEnd) + " " + std::to_string(t.volume) + "; ";
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new document and history, so nothing one gesture leaves behind can hide
        // a failure in the next.
        TrackFixture f;
        AudioTrackGestures g(*f.session);
        const std::string before = shown(f.tracks());
        const std::int64_t steps = f.steps();
        // The admission hook throws at the moment the step is to be stored, which imitates a
        // failed allocation there and leaves the edits before it untouched.
        f.history().setStepAdmission([](const Artwork&) -> bool { throw std::bad_alloc(); });
        // A copy: the gesture replaces the document's tracks as it goes.
        const AudioTrack first = f.track(0);
        // The exception has to reach the caller. Undoing the edit and swallowing the error would
        // fail here.
        EXPECT_THROW(c.gesture(*f.session, g, first), std::bad_alloc);
        EXPECT_EQ(shown(f.tracks()), before);
        EXPECT_EQ(f.steps(), steps);

        // With memory the same gesture is one step.
        f.history().setStepAdmission(nullptr);
        // The same gesture object and the same starting track are used again, so drag state left
        // over from the failed attempt would show up as a wrong result or a missing step.
        c.gesture(*f.session, g, first);
        EXPECT_NE(shown(f.tracks()), before);
        EXPECT_EQ(f.steps(), steps + 1);
        EXPECT_EQ(f.lastStep(), c.name);
    }
}

TEST(AudioTrackCommands, MuteSoloAndResetTrimAreOneStepEach)
{
    TrackFixture f;
    // Gives track C a trim, since a reset of an untrimmed track returns false and records nothing.
    f.edit([](Artwork& a) {
        a.audioTracks[2].trimStart = 0.5;
        a.audioTracks[2].trimEnd = 1.5;
    });
    struct Case {
        const char* step;
        std::function<bool(EditorSession&)> run;
        // Must be true after the command and after redo, and false after undo.
        std::function<bool(const AudioTrack&)> changed;
    };
    const Case cases[] = {
        {"Mute Audio Track", [](EditorSession& s) { return toggleAudioMute(s, 0); },
            [](const AudioTrack& t) { return t.isMuted; }},
        {"Solo Audio Track", [](EditorSession& s) { return toggleAudioSolo(s, 1); },
            [](const AudioTrack& t) { return t.isSolo; }},
        {"Reset Audio Trim", [](EditorSession& s) { return resetAudioTrim(s, 2); },
            [](const AudioTrack& t) { return t.trimStart == 0 && t.trimEnd == 0; }},
    };
    // The index serves twice: case i acts on track i, so changed can be asked about the same
    // track.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.step);
        const std::int64_t steps = f.steps();
        // Stops the test on failure, because the undo below would otherwise take back the step of
        // an earlier case.
        ASSERT_TRUE(c.run(*f.session));
        EXPECT_EQ(f.steps(), steps + 1);
        EXPECT_EQ(f.lastStep(), c.step);
        EXPECT_TRUE(c.changed(f.track(i)));
        f.history().undo();
        EXPECT_FALSE(c.changed(f.track(i)));
        f.history().redo();
        EXPECT_TRUE(c.changed(f.track(i)));
    }
    // The second toggle names the way back; a reset of an untrimmed track,
    // or an index past the tracks, changes nothing.
    toggleAudioMute(*f.session, 0);
    // Track A is still muted from the redo in the loop, so this toggle clears the flag.
    EXPECT_EQ(f.lastStep(), "Unmute Audio Track");
    const std::int64_t steps = f.steps();
    EXPECT_FALSE(resetAudioTrim(*f.session, 0));
    EXPECT_FALSE(toggleAudioSolo(*f.session, 7));
    EXPECT_EQ(f.steps(), steps);
}

TEST(AudioTrackCommands, RemovalUndoesToItsIndexOrTheEndAndRedoesByID)
{
    TrackFixture f;
    const Uuid b = f.track(1).id;
    // Index and id must both match. A caller with an outdated index gets false instead of removing
    // the wrong track.
    EXPECT_FALSE(removeAudioTrack(*f.session, 1, f.track(0).id)); // the index no longer holds it
    ASSERT_TRUE(removeAudioTrack(*f.session, 1, b));
    EXPECT_EQ(f.names(), "AC");
    EXPECT_EQ(f.lastStep(), "Remove Audio Track");
    f.history().undo();
    EXPECT_EQ(f.names(), "ABC");
    f.history().redo();
    EXPECT_EQ(f.names(), "AC");

    // The list shrank meanwhile (outside the history): the track comes back at the end.
    f.edit([](Artwork& a) { a.audioTracks.erase(a.audioTracks.begin()); });
    // Only C is left, so B's old index 1 equals the size of the list and B is put back last.
    f.history().undo();
    EXPECT_EQ(f.names(), "CB");
    // The restored track keeps its id, which redo relies on to find it again.
    EXPECT_EQ(f.track(1).id, b);
}

// ---- The deck: playback, audio and import -------------------------------------

struct DeckFixture : TrackFixture {
    // Declared before the deck: members are destroyed in reverse order, so the deck goes first and
    // the factory it was given is still there.
    test::FakeAudioPlayerFactory players;
    ManualWorker worker;
    testing::ScriptedFilePanel panel;
    std::unique_ptr<TimelineDeck> deck;

    explicit DeckFixture(int tracks = 0) : TrackFixture(tracks)
    {
        deck = std::make_unique<TimelineDeck>(*session, players);
    }
};

// Returns a copy of the services with the worker and the panel swapped in. Both are plain
// pointers, so they must outlive a session built from the result; the import test declares them
// before its session for that reason.
EditorServices withPorts(EditorServices s, BackgroundWorker* worker, FilePanel* panel)
{
    s.tasks = worker;
    s.filePanel = panel;
    return s;
}

TEST(TimelineDeck, ImportAddsANamedTrackAtTheActiveFrameAsOneStep)
{
    test::AudioScratchDir dir;
    const std::string loop = dir.path("loop.wav");
    test::writeToneWav(loop, 0.5);
    // The session runs the file check on a worker the test drives.
    editortest::EditorTestEnvironment env;
    ManualWorker worker;
    testing::ScriptedFilePanel panel;
    auto session = EditorSession::make(env.documents.makeDocument(4, 4), withPorts(env.services(), &worker, &panel));
    Artwork artwork = Artwork::make(4, 4);
    artwork.frames.resize(5);
    // A frame other than the first, so that a track placed at frame 0 by default would be noticed.
    artwork.activeFrameIndex = 3;
    session->document().loadNewArtwork(std::move(artwork), std::nullopt);
    env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    // The shown artwork's colours are gathered on the worker first.
    worker.runAll();
    // Finishes what the load left behind, so that the import's file check is the one task pending
    // further down.
    env.documents.scheduler.advance(0);
    test::FakeAudioPlayerFactory players;
    TimelineDeck deck(*session, players);
    panel.answers.push_back(std::filesystem::path(loop));

    deck.requestAudioImport();
    ASSERT_EQ(panel.requests.size(), 1u);
    EXPECT_EQ(panel.requests[0].extensions.front(), "wav");
    EXPECT_TRUE(session->document().document().artwork.audioTracks.empty()); // not before the check
    ASSERT_EQ(worker.pendingCount(), 1u);
    // The check runs on the worker, and the scheduler turn after it lets the result reach the
    // document.
    worker.runAll();
    env.documents.scheduler.advance(0);

    const Artwork& art = session->document().document().artwork;
    ASSERT_EQ(art.audioTracks.size(), 1u);
    // A copy, because the undo below removes the track from the list and a reference into it would
    // dangle.
    const AudioTrack track = art.audioTracks[0];
    EXPECT_EQ(track.name, "loop");
    EXPECT_EQ(track.startFrame, 3);
    EXPECT_EQ(track.volume, 1.0f);
    EXPECT_EQ(track.loopMode, AudioLoopMode::once);
    EXPECT_EQ(track.color, AudioTrackColor::blue);
    EXPECT_NEAR(track.durationInSeconds, 0.5, 1e-3);
    EXPECT_EQ(resolveAudioTrackURL(track), std::filesystem::absolute(loop).string());
    EXPECT_EQ(session->history().entries().back().actionName, "Add Audio Track");

    session->history().undo();
    EXPECT_TRUE(session->document().document().artwork.audioTracks.empty());
    session->history().redo();
    ASSERT_EQ(session->document().document().artwork.audioTracks.size(), 1u);
    EXPECT_EQ(session->document().document().artwork.audioTracks[0].id, track.id);
}

TEST(TimelineDeck, AFileThatIsNotAudioGivesAMessageAndNoTrack)
{
    test::AudioScratchDir dir;
    const std::string fake = dir.path("notes.wav");
    // The name ends in wav but the content is text, so a check of the extension alone would let it
    // through. The temporary stream closes at the end of this statement, so the text is on disk
    // before the import.
    std::ofstream(fake) << "not a sound";
    DeckFixture f;
    editortest::Posts warnings(f.env.center(), canvasWarningNotification);
    std::vector<std::string> refused;
    ScopedConnection c(f.deck->importRefused, f.deck->importRefused.connect([&](const std::string& m) {
        refused.push_back(m);
    }));
    const std::int64_t steps = f.steps();
    f.deck->importAudioFile(fake);
    f.deck->importAudioFile(dir.path("missing.wav"));
    EXPECT_TRUE(f.tracks().empty());
    EXPECT_EQ(f.steps(), steps);
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0], "The file could not be read as audio.");
    EXPECT_EQ(warnings.seen.size(), 2u);
}

TEST(TimelineDeck, ProbeRefusesFilesBeyondItsLimits)
{
    test::AudioScratchDir dir;
    const std::string tone = dir.path("tone.wav");
    test::writeToneWav(tone, 2.0, 8000);
    EXPECT_NEAR(probeAudioFile(tone).info.value().durationSeconds, 2.0, 1e-3);
    EXPECT_EQ(probeAudioFile(tone).info->sampleRate, 8000);
    // The limit is shown in whole minutes, and one second is 0 of them.
    EXPECT_EQ(probeAudioFile(tone, {.maxSeconds = 1.0}).message, "The audio file is longer than 0 minutes.");
    EXPECT_FALSE(probeAudioFile(tone, {.maxSampleRate = 4000}).info);
    EXPECT_FALSE(probeAudioFile(tone, {.maxChannels = 0}).info);
}

TEST(TimelineDeck, FrameRateFromTheMeanDuration)
{
    DeckFixture f;
    struct Case {
        std::vector<std::int64_t> durations;
        double fps;
    };
    // Mean of 100, 100 and 200 ms is 133.3 ms, and 1000 / 133.3 = 7.5. Two frames of 5 ms would
    // give 200 but the rate stops at 120, and durations of zero give 10 instead of a division by
    // zero.
    const Case cases[] = {{{100, 100, 200}, 7.5}, {{5, 5}, 120}, {{0, 0}, 10}};
    for (const Case& c : cases) {
        f.edit([&](Artwork& a) {
            a.frames.resize(c.durations.size());
            for (std::size_t i = 0; i < c.durations.size(); ++i) a.frames[i].duration = c.durations[i];
        });
        EXPECT_DOUBLE_EQ(f.deck->frameRate(), c.fps);
    }
}

TEST(TimelineDeck, ToggleNeedsTwoFramesAndStopsWithProgressZero)
{
    DeckFixture f;
    f.edit([](Artwork& a) {
        a.frames.resize(1);
        a.activeFrameIndex = 0;
    });
    f.deck->togglePlayback();
    EXPECT_FALSE(f.deck->playback().isPlaying());

    f.edit([](Artwork& a) {
        a.frames.resize(2);
        a.frames[1].duration = 100;
        a.activeFrameIndex = 1;
    });
    f.deck->togglePlayback();
    EXPECT_TRUE(f.deck->playback().isPlaying());
    EXPECT_EQ(f.deck->playback().currentFrame(), 1);
    // Half of a 100 ms frame, so there is progress for the stop to reset.
    f.env.documents.scheduler.advance(0.05);
    f.deck->togglePlayback();
    EXPECT_FALSE(f.deck->playback().isPlaying());
    EXPECT_EQ(f.deck->playback().playbackProgress(), 0);
}

TEST(TimelineDeck, TheClockDrivesTheActiveFrameOfTheFocusedDocumentOnly)
{
    DeckFixture f;
    // The toggle below is posted as a command, and these routes carry it to the deck of the
    // focused document.
    registerTimelinePlaybackCommands(f.env.routes);
    // A second document with its own timeline, not focused.
    auto second = f.env.makeSession(4, 4);
    second->document().loadNewArtwork(f.art(), std::nullopt);
    f.env.documents.scheduler.advance(DocumentState::loadGracePeriod);
    TimelineDeck otherDeck(*second, f.players);
    f.env.focused = f.session->id();
    // Cleared so that the checks below can tell whether playback marks the document as changed.
    // Moving the active frame while playing must not.
    f.session->document().setIsDirty(false);
    editortest::Posts active(f.env.center(), documentMutatedNotification);
    editortest::Posts started(f.env.center(), "playbackDidStart");

    f.env.center().post(std::string(command::togglePlayback));
    ASSERT_TRUE(f.deck->playback().isPlaying());
    EXPECT_FALSE(otherDeck.playback().isPlaying());
    ASSERT_EQ(started.seen.size(), 1u);
    EXPECT_EQ(started.seen[0].info<Uuid>(std::string(infoKey::documentStateID)), f.session->id());

    // At 100 ms a frame, 0.35 s is three whole frames and half of the fourth, which is index 3.
    f.env.documents.scheduler.advance(0.35);
    EXPECT_EQ(f.art().activeFrameIndex, 3);
    EXPECT_FALSE(f.session->document().isDirty());
    EXPECT_EQ(second->document().document().artwork.activeFrameIndex, 0);
    ASSERT_FALSE(active.seen.empty());
    EXPECT_EQ(mutatedAspect(active.seen.back()), "activeFrame");
    EXPECT_EQ(active.seen.back().info<Uuid>(std::string(infoKey::documentStateID)), f.session->id());

    f.env.center().post(std::string(command::togglePlayback));
    EXPECT_FALSE(f.deck->playback().isPlaying());
    EXPECT_FALSE(f.session->document().isDirty());
}

TEST(TimelineDeck, AudioPlaysWithTheClockAndLetsGoOfRemovedTracks)
{
    test::AudioScratchDir dir;
    const std::string tone = dir.path("tone.wav");
    test::writeToneWav(tone, 2.0);
    DeckFixture f(1);
    f.edit([&](Artwork& a) { a.audioTracks[0].fileBookmark = makeAudioTrackBookmark(tone); });
    f.deck->togglePlayback();
    // Checked before the lookups below: operator[] on a missing path would insert a null pointer,
    // and the test would then crash on it.
    ASSERT_EQ(f.players.byPath.count(tone), 1u);
    EXPECT_TRUE(f.players.byPath[tone]->isPlaying());
    EXPECT_EQ(f.deck->audio().playerCount(), 1u);
    f.deck->togglePlayback();
    // Time passes before the check, which leaves room for a fade before the player is stopped.
    f.env.documents.scheduler.advance(1);
    EXPECT_FALSE(f.players.byPath[tone]->isPlaying());

    removeAudioTrack(*f.session, 0, f.track(0).id);
    EXPECT_EQ(f.deck->audio().playerCount(), 0u);
}


TEST(TimelineDeck, PlayingMovesTheSelectedCelAndSpeedAndStyleApplyAtOnce)
{
    DeckFixture f;
    f.timeline->selectTraceCell(0, 0, ModifierFlags {});
    f.deck->togglePlayback();
    ASSERT_TRUE(f.deck->playback().isPlaying());
    f.env.documents.scheduler.advance(0.35); // frames of 100, 110, 120 ms
    EXPECT_EQ(f.art().activeFrameIndex, 3);
    // One more scheduler turn with no time passing, after which the selection must have caught up
    // with the playhead.
    f.env.documents.scheduler.advance(0);
    EXPECT_EQ(f.art().selectedTraceCoordinates, (std::set<TraceCoordinate> {{0, 3}}));

    // A new speed re-plans the running clock; the playhead style follows too.
    CanvasViewModel& canvas = f.session->canvasViewModel();
    // Read before the speed changes, as the reference for the halved cycle.
    const double cycle = f.deck->playback().cycleDuration();
    canvas.setPlaybackSpeed(2.0);
    EXPECT_DOUBLE_EQ(f.deck->playback().speed(), 2.0);
    EXPECT_NEAR(f.deck->playback().cycleDuration(), cycle / 2, 1e-9);
    EXPECT_TRUE(f.deck->playback().isPlaying());
    // The new speed must keep the playhead where it is and not start the cycle over.
    EXPECT_EQ(f.deck->playback().currentFrame(), 3);
    canvas.setContinuousPlayback(false);
    EXPECT_FALSE(f.deck->playback().continuous());
    f.deck->togglePlayback();

    // A new deck starts from the view's settings.
    TimelineDeck fresh(*f.session, f.players);
    EXPECT_DOUBLE_EQ(fresh.playback().speed(), 2.0);
    EXPECT_FALSE(fresh.playback().continuous());
}

} // namespace
} // namespace ferno
