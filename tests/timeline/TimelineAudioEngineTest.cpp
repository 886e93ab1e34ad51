/*
 * Checks how timeline frames become audio playback. The first tests call the static calculations
 * for file position, rate, audibility and volume on tracks built in memory. The fixture tests then
 * run an engine on fake players and a hand-driven scheduler: addTrack writes a WAV file and
 * appends to the shared tracks vector, which is what play and sync receive. A test changes that
 * vector, or the fake's time and playing flag, and reads the outcome from the fake and from the
 * engine's step and counters. Delayed stops take effect only when the test advances the scheduler.
 */
#include "timeline/TimelineAudioEngine.h"

#include "FakeAudioPlayer.h"
#include "AudioTestFiles.h"
#include "base/ManualScheduler.h"
#include "model/AudioTrackFile.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using test::FakeAudioPlayer;
using Step = TimelineAudioEngine::SyncStep;

// Leaves the file bookmark unset, which is enough for the static calculations. A test that needs a
// player has to add one, as addTrack does.
AudioTrack trackAt(std::int64_t startFrame, double duration = 3.0, AudioLoopMode mode = AudioLoopMode::once)
{
    AudioTrack t;
    t.startFrame = startFrame;
    t.durationInSeconds = duration;
    t.loopMode = mode;
    return t;
}

TEST(TimelineAudioEngineTime, MapsFramesToFilePositions)
{
    AudioTrack late = trackAt(10);
    late.trimStart = 0.25;
    // The region runs from 1.0 to 2.5 s. Frame 28 is 24 frames after the start, or 2 s at 12 fps;
    // 2 s wraps to 0.5 s in a 1.5 s region, and adding trimStart gives 1.5.
    AudioTrack looped = trackAt(4, 5.0, AudioLoopMode::loop);
    looped.trimStart = 1.0;
    looped.trimEnd = 2.5; // 1.5 s region
    AudioTrack pingPong = looped;
    pingPong.loopMode = AudioLoopMode::pingPong;
    // Twelve semitones double the rate and minus twelve halve it, so 12 frames at 12 fps, 1 s of
    // timeline, cover 2 s or 0.5 s of the file.
    AudioTrack up = trackAt(0, 10.0);
    up.pitchShift = 12;
    AudioTrack down = trackAt(0, 10.0);
    down.pitchShift = -12;
    AudioTrack empty = trackAt(0);
    empty.trimStart = 2.0;
    empty.trimEnd = 2.0;
    AudioTrack wholeFile = trackAt(0, 3.0);
    // A trimEnd of 0 means the end of the file, not an empty region. The end itself still counts
    // as sounding: frame 36 gives exactly 3.0 s, while frame 37 gives about 3.08 s and is silent.
    wholeFile.trimEnd = 0;

    struct Case {
        const char* name;
        const AudioTrack* track;
        std::int64_t frame;
        double fps;
        // No value means silence, which keeps it distinct from a valid position of 0.
        std::optional<double> expected;
    } cases[] = {
        {"before start is silent", &late, 9, 12, std::nullopt},
        {"frame 0 before start", &late, 0, 12, std::nullopt},
        {"start frame plays trimStart", &late, 10, 12, 0.25},
        {"loop wraps: start+24 at 12 fps", &looped, 4 + 24, 12, 1.5},
        {"pingPong wraps forward like loop", &pingPong, 4 + 24, 12, 1.5},
        {"+12 semitones reaches 2 s in 12 frames", &up, 12, 12, 2.0},
        {"-12 semitones reaches 0.5 s in 12 frames", &down, 12, 12, 0.5},
        {"once ends at its end", &wholeFile, 36, 12, 3.0},
        {"once past the end is silent", &wholeFile, 37, 12, std::nullopt},
        {"empty region never sounds", &empty, 0, 12, std::nullopt},
        {"zero fps is silent", &wholeFile, 3, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = TimelineAudioEngine::audioTime(c.frame, *c.track, c.fps);
        // Must be an ASSERT: once both sides agree, a value in got guarantees one in expected, so
        // the dereference below is valid.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.expected, 1e-9);
        }
    }
    EXPECT_DOUBLE_EQ(TimelineAudioEngine::rate(up), 2.0);
    EXPECT_DOUBLE_EQ(TimelineAudioEngine::rate(down), 0.5);
    AudioTrack wild = trackAt(0);
    wild.pitchShift = 400; // from a file; held to the slider's range
    EXPECT_DOUBLE_EQ(TimelineAudioEngine::rate(wild), 2.0);
}

TEST(TimelineAudioEngineAudibility, MuteAndSoloTable)
{
    // Audibility depends on the whole list, because a solo on one track silences the others. Mute
    // wins over solo on the same track, yet the solo flag of a muted track still counts against
    // the rest.
    auto make = [](bool muted, bool solo) {
        AudioTrack t;
        t.isMuted = muted;
        t.isSolo = solo;
        return t;
    };
    struct Case {
        const char* name;
        std::vector<AudioTrack> tracks;
        std::vector<bool> audible;
    } cases[] = {
        {"plain tracks sound", {make(false, false), make(false, false)}, {true, true}},
        {"muted is silent", {make(true, false), make(false, false)}, {false, true}},
        {"one solo silences others", {make(false, true), make(false, false)}, {true, false}},
        {"two solos both sound", {make(false, true), make(false, true), make(false, false)}, {true, true, false}},
        {"muted solo is silent and still silences others", {make(true, true), make(false, false)}, {false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t i = 0; i < c.tracks.size(); ++i)
            EXPECT_EQ(TimelineAudioEngine::isAudible(c.tracks[i], c.tracks), c.audible[i]) << i;
    }
}

TEST(TimelineAudioEngineVolume, FadesScaleTheVolume)
{
    // volumeAt takes a position in the file, not the time since the track started. The fade-in
    // therefore runs from trimStart at 1.0 to 2.0, and the fade-out from 2.0 to the end at 4.0. At
    // 1.5 the factor is 0.5, and 0.5 times 0.8 gives 0.4.
    AudioTrack t = trackAt(0, 4.0);
    t.volume = 0.8f;
    t.trimStart = 1.0;
    t.fadeInDuration = 1.0;
    t.fadeOutDuration = 2.0;
    EXPECT_NEAR(TimelineAudioEngine::volumeAt(t, 1.5), 0.4, 1e-6); // half way into the fade-in
    EXPECT_NEAR(TimelineAudioEngine::volumeAt(t, 1.0), 0.0, 1e-6);
    EXPECT_NEAR(TimelineAudioEngine::volumeAt(t, 2.0), 0.8, 1e-6);
    EXPECT_NEAR(TimelineAudioEngine::volumeAt(t, 3.0), 0.4, 1e-6); // 1 s before the end of a 2 s fade-out
    EXPECT_NEAR(TimelineAudioEngine::volumeAt(t, 5.0), 0.0, 1e-6); // clamped, never negative
    // With the fades off only the volume itself is left, and a value above 1 is held to 1.
    t.volume = 3.0f;
    t.fadeInDuration = t.fadeOutDuration = 0;
    EXPECT_EQ(TimelineAudioEngine::volumeAt(t, 2.0), 1.0f);
}

class TimelineAudioEngineTest : public ::testing::Test {
protected:
    // The file must exist or the track would not resolve, and the vector's size gives it a name of
    // its own, since fakes are looked up by path. The returned track is a copy: change tracks[i]
    // to affect the engine, and use the copy for its id and path.
    AudioTrack addTrack(std::int64_t startFrame, double duration = 3.0)
    {
        const std::string path = dir.path("t" + std::to_string(tracks.size()) + ".wav");
        test::writeToneWav(path, 0.01);
        AudioTrack t = trackAt(startFrame, duration);
        t.fileBookmark = makeAudioTrackBookmark(path);
        tracks.push_back(t);
        return t;
    }
    // Finds the fake by the track's resolved path. A player must already have been made for the
    // track, through play or player, or the lookup fails.
    FakeAudioPlayer& fake(const AudioTrack& t)
    {
        return *factory.byPath.at(*resolveAudioTrackURL(t));
    }

    // The engine is built from the factory and the scheduler, so it is declared after them; it is
    // also destroyed before them.
    test::AudioScratchDir dir;
    test::FakeAudioPlayerFactory factory;
    ManualScheduler scheduler;
    TimelineAudioEngine engine{factory, scheduler};
    std::vector<AudioTrack> tracks;
};

TEST_F(TimelineAudioEngineTest, PlaySetsUpEveryAudibleTrack)
{
    AudioTrack early = addTrack(0);
    AudioTrack late = addTrack(10);
    tracks[0].pan = -0.5f;
    tracks[0].pitchShift = 12;
    // Makes both players up front. The count of 2 at the end shows that play reused them.
    for (const auto& t : tracks)
        ASSERT_NE(engine.player(t), nullptr);
    engine.play(6, tracks, 12);

    FakeAudioPlayer& a = fake(early);
    EXPECT_TRUE(a.playing);
    EXPECT_NEAR(a.time, 1.0, 1e-9); // rate 2: 6 frames at 12 fps is 1 s of file
    EXPECT_FLOAT_EQ(a.rate, 2.0f);
    EXPECT_TRUE(a.rateEnabled);
    EXPECT_FLOAT_EQ(a.pan, -0.5f);
    EXPECT_EQ(a.loops, 0);
    EXPECT_EQ(a.volumes.back().fade, 0.0);
    EXPECT_FALSE(fake(late).playing); // starts at frame 10
    EXPECT_EQ(factory.made, 2);
}

TEST_F(TimelineAudioEngineTest, SyncKeepsSmallDriftAndReseeksLargeDrift)
{
    AudioTrack t = addTrack(0, 10.0);
    engine.play(0, tracks, 12);
    FakeAudioPlayer& p = fake(t);
    const double at12 = 1.0; // frame 12 at 12 fps

    // The tolerance lies between 0.1 and 0.2 s and applies in both directions. Within it the
    // player's own time is left alone; beyond it the player is moved to the computed position.
    struct Case {
        double playerTime;
        Step step;
        double timeAfter;
    } cases[] = {
        {at12 - 0.1, Step::kept, at12 - 0.1},
        {at12 + 0.1, Step::kept, at12 + 0.1},
        {at12 + 0.2, Step::reseeked, at12},
        {at12 - 0.2, Step::reseeked, at12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playerTime);
        p.time = c.playerTime;
        engine.sync(12, tracks, 12);
        EXPECT_EQ(engine.lastSyncStep(t.id), c.step);
        EXPECT_NEAR(p.time, c.timeAfter, 1e-9);
    }
    EXPECT_EQ(engine.reseekCount(), 2);
    EXPECT_EQ(factory.made, 1); // sync creates nothing after the first pass
}

TEST_F(TimelineAudioEngineTest, SyncRestartsStoppedAndFinishedPlayersUnderRamps)
{
    AudioTrack t = addTrack(0, 10.0);
    tracks[0].loopMode = AudioLoopMode::loop;
    tracks[0].trimEnd = 2.0;
    engine.play(0, tracks, 12);
    FakeAudioPlayer& p = fake(t);

    // Frame 6 is 0.5 s, the time the fake already shows, so being stopped is the only reason for
    // this restart.
    p.playing = false; // e.g. reached the file's end by itself
    p.time = 0.5;
    p.volumes.clear();
    engine.sync(6, tracks, 12);
    EXPECT_EQ(engine.lastSyncStep(t.id), Step::restarted);
    EXPECT_TRUE(p.playing);
    ASSERT_GE(p.volumes.size(), 2u);
    EXPECT_EQ(p.volumes[p.volumes.size() - 2].volume, 0.0f);
    EXPECT_EQ(p.volumes.back().fade, TimelineAudioEngine::restartFadeUp);

    p.time = 2.05; // ran past the region's end
    // Cleared so that the indexes below refer to this sync alone: down to silence, then up again
    // after the jump.
    p.volumes.clear();
    engine.sync(30, tracks, 12); // 2.5 s into a 2 s loop: 0.5
    EXPECT_EQ(engine.lastSyncStep(t.id), Step::restartedAtEnd);
    EXPECT_NEAR(p.time, 0.5, 1e-9);
    ASSERT_EQ(p.volumes.size(), 2u);
    EXPECT_EQ(p.volumes[0].volume, 0.0f);
    EXPECT_EQ(p.volumes[0].fade, TimelineAudioEngine::restartFadeDown);
    EXPECT_EQ(p.volumes[1].fade, TimelineAudioEngine::restartFadeUp);
    // The jump from 2.05 to 0.5 is larger than the drift tolerance but counts as a restart, not as
    // a reseek.
    EXPECT_EQ(engine.restartCount(), 2);
    EXPECT_EQ(engine.reseekCount(), 0);
}

TEST_F(TimelineAudioEngineTest, SyncStopsTracksThatFallSilent)
{
    AudioTrack t = addTrack(0, 1.0);
    engine.play(0, tracks, 12);
    FakeAudioPlayer& p = fake(t);
    engine.sync(13, tracks, 12); // past the end of a 1 s once track
    EXPECT_FALSE(p.playing);
    EXPECT_EQ(engine.lastSyncStep(t.id), Step::silenced);

    // A silenced track is not finished for good: going back to a frame inside it starts the player
    // again.
    engine.sync(2, tracks, 12);
    EXPECT_TRUE(p.playing);
    tracks[0].isMuted = true;
    engine.sync(3, tracks, 12);
    EXPECT_FALSE(p.playing);
}

TEST_F(TimelineAudioEngineTest, StopAllFadesThenStopsOnTheScheduler)
{
    AudioTrack a = addTrack(0);
    AudioTrack b = addTrack(50); // not playing: still stopped later
    engine.play(0, tracks, 12);
    // Playback at frame 0 does not reach this track, so its player is requested here for fake to
    // find.
    engine.player(tracks[1]);
    FakeAudioPlayer& pa = fake(a);
    FakeAudioPlayer& pb = fake(b);
    engine.stopAll();
    EXPECT_EQ(pa.volumes.back().volume, 0.0f);
    EXPECT_EQ(pa.volumes.back().fade, TimelineAudioEngine::stopFade);
    EXPECT_TRUE(pa.playing);
    // The player must outlive the fade: it still runs at 13 ms and has stopped by 15 ms.
    scheduler.advance(0.013);
    EXPECT_TRUE(pa.playing);
    scheduler.advance(0.002);
    EXPECT_FALSE(pa.playing);
    EXPECT_GE(pb.stops, 1);
    EXPECT_EQ(engine.playerCount(), 2u); // kept for the next play
}

TEST_F(TimelineAudioEngineTest, PlayRightAfterStopIsNotCutOff)
{
    AudioTrack a = addTrack(0);
    engine.play(0, tracks, 12);
    engine.stopAll();
    // The stop scheduled by stopAll is still pending here. It must not reach the restarted player,
    // even once its time has passed.
    engine.play(3, tracks, 12);
    scheduler.advance(0.1);
    EXPECT_TRUE(fake(a).playing);
}

TEST_F(TimelineAudioEngineTest, UnresolvableTracksStaySilent)
{
    AudioTrack missing = trackAt(0);
    missing.fileBookmark = makeAudioTrackBookmark(dir.path("gone.wav"));
    AudioTrack untagged = trackAt(0);
    const std::string s = dir.path("x.wav");
    // A bare path in the bookmark is refused. The file is written below, so the form of the
    // bookmark is the reason, not a missing file.
    untagged.fileBookmark.assign(s.begin(), s.end());
    AudioTrack folder = trackAt(0);
    folder.fileBookmark = makeAudioTrackBookmark(dir.root.string());
    AudioTrack relative = trackAt(0);
    relative.fileBookmark = makeAudioTrackBookmark("x.wav");
    test::writeToneWav(s, 0.01);
    for (const auto* t : {&missing, &untagged, &folder, &relative}) {
        EXPECT_FALSE(resolveAudioTrackURL(*t));
        EXPECT_EQ(engine.player(*t), nullptr);
    }
    std::vector<AudioTrack> list{missing, untagged, folder};
    engine.play(0, list, 12);
    engine.sync(1, list, 12);
    EXPECT_EQ(factory.made, 0);

    AudioTrack ok = addTrack(0);
    // Here the track resolves and only making the player fails; sync reports that as noPlayer.
    factory.failing = true; // a player that cannot be made
    EXPECT_EQ(engine.player(ok), nullptr);
    engine.sync(0, tracks, 12);
    EXPECT_EQ(engine.lastSyncStep(ok.id), Step::noPlayer);
}

TEST_F(TimelineAudioEngineTest, RemoveAndTeardownDropPlayers)
{
    AudioTrack a = addTrack(0);
    AudioTrack b = addTrack(0);
    engine.play(0, tracks, 12);
    FakeAudioPlayer& pa = fake(a);
    // Removing one player stops it at once, without the scheduler. Teardown empties the engine's
    // set immediately, and its player is checked only after stopDelay has passed.
    engine.removePlayer(a.id);
    EXPECT_FALSE(pa.playing);
    EXPECT_EQ(engine.playerCount(), 1u);
    auto pb = factory.byPath.at(*resolveAudioTrackURL(b));
    engine.teardown();
    EXPECT_EQ(engine.playerCount(), 0u);
    scheduler.advance(TimelineAudioEngine::stopDelay);
    EXPECT_FALSE(pb->playing);
}

} // namespace
} // namespace ferno
