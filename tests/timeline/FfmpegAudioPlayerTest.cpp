#include "platform/media/FfmpegAudioPlayer.h"

#include "AudioTestFiles.h"
#include "base/ManualScheduler.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ferno {
namespace {

// Stands in for a sound card: pulls the mixer in blocks and reports as
// heard everything but the last `buffered` frames.
struct NullSink {
    AudioMixer& mixer;
    std::size_t block = 480; // 10 ms
    std::int64_t buffered = 2400; // 50 ms
    std::vector<float> out;

    void pull(int blocks = 1)
    {
        out.assign(block * AudioMixer::channels, 0.0f);
        for (int i = 0; i < blocks; ++i) {
            mixer.render(out.data(), block);
            mixer.setHeardFrames(mixer.renderedFrames() - buffered);
        }
    }
};

class FfmpegAudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.path("tone.wav");
        test::writeToneWav(path, 2.0, 8000, 0.5);
    }
    test::AudioScratchDir dir;
    std::string path;
    ManualScheduler clock; // time stands still: only reports move playback
    std::shared_ptr<AudioMixer> mixer = std::make_shared<AudioMixer>(clock);
    FfmpegAudioPlayerFactory factory{mixer};
    NullSink sink{*mixer};
};

TEST_F(FfmpegAudioPlayerTest, CurrentTimeCountsWhatWasHeardAfterASeek)
{
    auto player = factory.makePlayer(path);
    ASSERT_TRUE(player);
    player->setCurrentTime(1.0);
    player->play();
    EXPECT_DOUBLE_EQ(player->currentTime(), 1.0); // exact before the seek is heard
    sink.pull(3); // 30 ms rendered, none of it heard yet
    EXPECT_NEAR(player->currentTime(), 1.0, 0.05);
    sink.pull(20); // 230 ms rendered, 180 ms heard
    EXPECT_NEAR(player->currentTime(), 1.18, 1e-3);
    EXPECT_TRUE(player->isPlaying());

    player->setEnableRate(true);
    player->setRate(2.0f);
    const double before = player->currentTime();
    sink.pull(20); // 200 ms more heard: the first 50 were rendered before the change
    EXPECT_NEAR(player->currentTime() - before, 0.05 + 0.15 * 2, 1e-3);
}

TEST_F(FfmpegAudioPlayerTest, SoundReachesTheOutputWithGainAndPan)
{
    auto player = factory.makePlayer(path);
    ASSERT_TRUE(player);
    player->setPan(1.0f); // hard right
    player->play();
    sink.pull(5);
    float leftPeak = 0, rightPeak = 0;
    for (std::size_t i = 0; i < sink.out.size(); i += 2) {
        leftPeak = std::max(leftPeak, std::abs(sink.out[i]));
        rightPeak = std::max(rightPeak, std::abs(sink.out[i + 1]));
    }
    EXPECT_EQ(leftPeak, 0.0f);
    EXPECT_NEAR(rightPeak, 0.5f, 0.05f);

    player->setVolume(0.0f, 0.012); // the stop fade: silent within 12 ms
    sink.pull(2);
    sink.pull(1);
    float last = 0;
    for (std::size_t i = 0; i < sink.out.size(); ++i)
        last = std::max(last, std::abs(sink.out[i]));
    EXPECT_EQ(last, 0.0f);
}

TEST_F(FfmpegAudioPlayerTest, PlaysOnceToTheEndThenStops)
{
    auto player = factory.makePlayer(path);
    ASSERT_TRUE(player);
    player->setNumberOfLoops(0);
    player->setCurrentTime(1.9);
    player->play();
    sink.pull(12); // 120 ms rendered: the sound ran out after 100
    EXPECT_TRUE(player->isPlaying()); // the last 50 ms are still to be heard
    sink.pull(10);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_NEAR(player->currentTime(), 2.0, 0.01);
    player->stop();
    player->setCurrentTime(0.5); // a stopped player can be started again
    player->play();
    sink.pull(1);
    EXPECT_TRUE(player->isPlaying());
}

// The main thread changes a voice while a block is being decoded: nothing
// waits for the decode (the block runs without the lock), and what was set
// meanwhile is not overwritten when the block hands its results back.
TEST_F(FfmpegAudioPlayerTest, SettersRunWhileABlockIsMixedAndAreKept)
{
    const auto voice = mixer->addVoice(path);
    ASSERT_TRUE(voice);
    voice->play();
    sink.pull(2);
    int calls = 0;
    mixer->whileMixing = [&] {
        if (calls++ > 0) return;
        voice->setVolume(0.25f, 0);
        voice->setCurrentTime(1.5);
        EXPECT_TRUE(voice->isPlaying());
        EXPECT_DOUBLE_EQ(voice->currentTime(), 1.5);
    };
    sink.pull(1);
    mixer->whileMixing = nullptr;
    EXPECT_EQ(calls, 1);
    EXPECT_FLOAT_EQ(voice->volume(), 0.25f);
    EXPECT_DOUBLE_EQ(voice->currentTime(), 1.5) << "the seek waits for the next block";
    sink.pull(3);
    float peak = 0;
    for (const float v : sink.out) peak = std::max(peak, std::abs(v));
    EXPECT_NEAR(peak, 0.5f * 0.25f, 0.02f);
}

TEST_F(FfmpegAudioPlayerTest, FilesThatAreNotSoundMakeNoPlayer)
{
    const std::string fifo = dir.path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& p : {dir.path("missing.wav"), std::string("/dev/zero"), fifo})
        EXPECT_EQ(factory.makePlayer(p), nullptr) << p;
}

} // namespace
} // namespace ferno
