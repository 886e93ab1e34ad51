#pragma once

// The timeline's audio players on Linux: each track is a voice of one
// mixer per engine, decoded by FFmpeg on the audio thread; an output
// (QtAudioOutput in the program, the test's own loop in tests) pulls the
// mixer and reports what has been heard.

#include "platform/media/AudioMixer.h"
#include "platform/media/AudioPlayer.h"

namespace ferno {

class FfmpegAudioPlayer final : public AudioPlayer {
public:
    FfmpegAudioPlayer(std::shared_ptr<AudioMixer> mixer, std::shared_ptr<AudioMixer::Voice> voice);
    ~FfmpegAudioPlayer() override;

    void prepareToPlay() override {}
    void play() override { voice_->play(); }
    void stop() override { voice_->stop(); }
    bool isPlaying() const override { return voice_->isPlaying(); }
    double currentTime() const override { return voice_->currentTime(); }
    void setCurrentTime(double seconds) override { voice_->setCurrentTime(seconds); }
    void setVolume(float volume, double fadeSeconds) override { voice_->setVolume(volume, fadeSeconds); }
    float volume() const override { return voice_->volume(); }
    void setPan(float pan) override { voice_->setPan(pan); }
    void setNumberOfLoops(int loops) override { voice_->setLoops(loops); }
    void setEnableRate(bool enabled) override;
    void setRate(float rate) override;

private:
    std::shared_ptr<AudioMixer> mixer_;
    std::shared_ptr<AudioMixer::Voice> voice_;
    bool rateEnabled_ = false;
    float rate_ = 1;
};

class FfmpegAudioPlayerFactory final : public AudioPlayerFactory {
public:
    explicit FfmpegAudioPlayerFactory(std::shared_ptr<AudioMixer> mixer) : mixer_(std::move(mixer)) {}
    std::shared_ptr<AudioPlayer> makePlayer(const std::string& path) override;
    const std::shared_ptr<AudioMixer>& mixer() const { return mixer_; }

private:
    std::shared_ptr<AudioMixer> mixer_;
};

} // namespace ferno
