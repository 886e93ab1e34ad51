/*
 * Replaces real sound output with public fields that tests read, and can also set, such as the
 * current time. No clock runs here, so the position moves when someone writes it and playing stays
 * true until stop. The factory files its players by path, so a test can reach a player it did not
 * create itself.
 */
#pragma once

// A player that records what the audio engine tells it, for engine tests.

#include "platform/media/AudioPlayer.h"

#include <map>
#include <string>
#include <vector>

namespace ferno::test {

class FakeAudioPlayer final : public AudioPlayer {
public:
    struct VolumeSet {
        float volume;
        double fade;
    };
    void prepareToPlay() override { ++prepares; }
    void play() override { playing = true; ++plays; }
    void stop() override { playing = false; ++stops; }
    bool isPlaying() const override { return playing; }
    double currentTime() const override { return time; }
    void setCurrentTime(double seconds) override { time = seconds; seeks.push_back(seconds); }
    // The new volume holds at once; the fade length is logged but not acted out.
    void setVolume(float v, double fade) override { vol = v; volumes.push_back({v, fade}); }
    float volume() const override { return vol; }
    void setPan(float p) override { pan = p; }
    void setNumberOfLoops(int n) override { loops = n; }
    void setEnableRate(bool e) override { rateEnabled = e; }
    void setRate(float r) override { rate = r; }

    bool playing = false;
    double time = 0;
    float vol = 1;
    float pan = 0;
    int loops = -5;
    bool rateEnabled = false;
    float rate = 1;
    int prepares = 0, plays = 0, stops = 0;
    std::vector<double> seeks;
    std::vector<VolumeSet> volumes;
};

class FakeAudioPlayerFactory final : public AudioPlayerFactory {
public:
    std::shared_ptr<AudioPlayer> makePlayer(const std::string& path) override
    {
        // Counted before the failure check, so refused attempts are included.
        ++made;
        if (failing)
            return nullptr;
        auto p = std::make_shared<FakeAudioPlayer>();
        // A second player for the same path replaces the first one here.
        byPath[path] = p;
        return p;
    }
    bool failing = false;
    int made = 0;
    std::map<std::string, std::shared_ptr<FakeAudioPlayer>> byPath;
};

} // namespace ferno::test
