#include "platform/media/AudioFileDecoder.h"
#include "platform/media/AudioFileProbe.h"
#include "platform/media/AudioWaveform.h"
#include "timeline/AudioWaveformStore.h"

#include "AudioTestFiles.h"
#include "base/ManualScheduler.h"
#include "model/AudioTrackFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ferno {
namespace {

TEST(AudioWaveformSamples, OneValuePerSliceFourthRootOfMeanSquare)
{
    test::AudioScratchDir dir;
    const std::string path = dir.path("steps.wav");
    // 1 s at 8 kHz: a constant 0.25 for the first half, silence after.
    test::writeWav(path, 8000, 8000, [](std::size_t i) { return i < 4000 ? 0.25 : 0.0; });

    auto values = waveformSamples(path, 14, 12); // 14 slices of 1/12 s: two past the end
    ASSERT_TRUE(values);
    ASSERT_EQ(values->size(), 14u);
    const float expected = std::sqrt(0.25f); // fourth root of 0.25^2
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR((*values)[std::size_t(i)], expected, 2e-3) << i;
    EXPECT_NEAR((*values)[8], 0.0f, 1e-6);
    EXPECT_EQ((*values)[12], 0.0f);
    EXPECT_EQ((*values)[13], 0.0f);

    auto none = waveformSamples(path, 0, 12);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST(AudioWaveformSamples, UnreadableInputsGiveNothingAndDoNotHang)
{
    test::AudioScratchDir dir;
    const std::string fifo = dir.path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string junk = dir.path("junk.wav");
    std::ofstream(junk) << "not a sound at all";
    const std::string good = dir.path("good.wav");
    test::writeToneWav(good, 0.1);

    for (const std::string& p : {dir.path("missing.wav"), std::string("/dev/zero"), fifo, junk, dir.root.string()}) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(waveformSamples(p, 10, 12));
    }
    EXPECT_FALSE(waveformSamples(good, 10, 0));
    EXPECT_FALSE(waveformSamples(good, -1, 12));
    std::atomic<bool> cancelled{true};
    EXPECT_FALSE(waveformSamples(good, 10, 12, &cancelled));
}

// FFmpeg's playlist reader would open whatever a text file named like a
// sound lists, itself included (until the stack overflowed), or the same
// sound over and over. Only the sound formats Ferno imports are read.
TEST(AudioFileDecoderTest, PlaylistsAndOtherFormatsAreNotOpened)
{
    test::AudioScratchDir dir;
    const std::string tone = dir.path("tone.wav");
    test::writeToneWav(tone, 1.0);
    const std::string selfNaming = dir.path("loop.mp3");
    std::ofstream(selfNaming) << "ffconcat version 1.0\nfile 'empty.wav'\nfile 'loop.mp3'\n";
    std::ofstream(dir.path("empty.wav")) << "";
    const std::string longer = dir.path("long.mp3");
    std::ofstream(longer) << "ffconcat version 1.0\nfile 'tone.wav'\nfile 'tone.wav'\nfile 'long.mp3'\n";
    // Formats FFmpeg reads but Ferno does not import: a raw video stream and
    // a subtitle file.
    const std::string subtitles = dir.path("words.mp3");
    std::ofstream(subtitles) << "1\n00:00:00,000 --> 00:00:01,000\nhello\n\n";

    for (const std::string& p : {selfNaming, longer, subtitles}) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(AudioFileDecoder::open(p, {}));
        const AudioProbeResult probe = probeAudioFile(p);
        EXPECT_FALSE(probe.info);
        EXPECT_EQ(probe.message, "The file could not be read as audio.");
        EXPECT_FALSE(waveformSamples(p, 10, 12));
    }
    EXPECT_TRUE(AudioFileDecoder::open(tone, {}));
    EXPECT_TRUE(probeAudioFile(tone).info);
}

// A probe gives up when its budget runs out or it is cancelled, so neither
// the one background worker nor Quit waits on a file for minutes.
TEST(AudioFileDecoderTest, AProbeStopsAtItsBudgetOrWhenCancelled)
{
    test::AudioScratchDir dir;
    const std::string tone = dir.path("tone.wav");
    test::writeToneWav(tone, 1.0);
    ManualScheduler clock;
    AudioFileLimits spent;
    spent.clock = &clock.clock();
    spent.maxProbeSeconds = -1; // already past
    EXPECT_EQ(probeAudioFile(tone, spent).message, "Reading the audio file took too long.");
    std::atomic<bool> cancelled {true};
    AudioFileLimits cancelling;
    cancelling.cancel = &cancelled;
    EXPECT_EQ(probeAudioFile(tone, cancelling).message, "Reading the audio file was cancelled.");
    cancelled = false;
    EXPECT_TRUE(probeAudioFile(tone, cancelling).info);
}

TEST(AudioFileDecoderTest, SeeksExactlyAndReadsToTheEnd)
{
    test::AudioScratchDir dir;
    const std::string path = dir.path("ramp.wav");
    // A rising ramp tells positions apart: sample i holds i / 16000.
    test::writeWav(path, 8000, 8000, [](std::size_t i) { return double(i) / 16000.0; });
    auto d = AudioFileDecoder::open(path, {.channels = 2, .sampleRate = 0});
    ASSERT_TRUE(d);
    EXPECT_EQ(d->sampleRate(), 8000);
    EXPECT_NEAR(d->durationSeconds(), 1.0, 1e-3);
    ASSERT_TRUE(d->seek(0.5));
    std::vector<float> out;
    ASSERT_EQ(d->read(out, 10), 10u);
    EXPECT_NEAR(out[0], 4000.0 / 16000.0, 1e-3);
    EXPECT_EQ(out[0], out[1]); // mono spreads to both channels
    out.clear();
    std::size_t total = 10;
    while (std::size_t n = d->read(out, 1000))
        total += n;
    EXPECT_EQ(total, 4000u);
    EXPECT_TRUE(d->atEnd());
}

TEST(AudioWaveformStoreTest, ReadsOffTheMainThreadAndRereadsOnRetiming)
{
    test::AudioScratchDir dir;
    const std::string path = dir.path("tone.wav");
    test::writeToneWav(path, 1.0);
    AudioTrack track;
    track.fileBookmark = makeAudioTrackBookmark(path);
    AudioTrack missing;
    missing.fileBookmark = makeAudioTrackBookmark(dir.path("gone.wav"));
    std::vector<AudioTrack> tracks{track, missing};

    ManualScheduler scheduler;
    AudioWaveformStore store(scheduler);
    int changes = 0;
    store.samplesChanged.connect([&](const Uuid&) { ++changes; });
    store.update(tracks, 12, 12);
    EXPECT_TRUE(store.isReading(track.id));
    EXPECT_FALSE(store.isReading(missing.id));
    store.waitForReads();
    EXPECT_EQ(store.samples(track.id), nullptr); // handed back on the main thread only
    scheduler.runPending();
    ASSERT_NE(store.samples(track.id), nullptr);
    EXPECT_EQ(store.samples(track.id)->size(), 12u);
    EXPECT_EQ(changes, 1);

    store.update(tracks, 12, 12); // nothing changed: no new read
    EXPECT_FALSE(store.isReading(track.id));
    store.update(tracks, 12, 24); // frames retimed: the fps moved
    EXPECT_TRUE(store.isReading(track.id));
    store.waitForReads();
    scheduler.runPending();
    EXPECT_EQ(store.samples(track.id)->size(), 12u);
    EXPECT_EQ(changes, 2);

    store.update({}, 12, 24); // track removed: forgotten
    EXPECT_EQ(store.samples(track.id), nullptr);
}

TEST(AudioWaveformStoreTest, CancelledOrDestroyedStoreDropsLateResults)
{
    test::AudioScratchDir dir;
    const std::string path = dir.path("tone.wav");
    test::writeToneWav(path, 1.0);
    AudioTrack track;
    track.fileBookmark = makeAudioTrackBookmark(path);

    ManualScheduler scheduler;
    {
        AudioWaveformStore store(scheduler);
        store.update({track}, 12, 12);
        store.clear();
        store.waitForReads();
        scheduler.runPending();
        EXPECT_EQ(store.samples(track.id), nullptr);
        store.update({track}, 12, 12);
    } // gone with a read in flight
    scheduler.runPending(); // a late hand-back must not touch the dead store
}

} // namespace
} // namespace ferno
