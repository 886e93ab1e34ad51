#pragma once

// One track's sound output, driven by the timeline's audio engine. The engine
// decides what plays where; a player only does what it is told.

#include <memory>
#include <string>

namespace ferno {

class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    virtual void prepareToPlay() = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;

    // Seconds into the file of the sample being heard now.
    virtual double currentTime() const = 0;
    virtual void setCurrentTime(double seconds) = 0;

    // Gain 0 ... 1, reached over fadeSeconds (0: at once).
    virtual void setVolume(float volume, double fadeSeconds) = 0;
    virtual float volume() const = 0;
    // -1 (left) ... 1 (right).
    virtual void setPan(float pan) = 0;
    // 0 plays the file once; a negative count loops until stopped.
    virtual void setNumberOfLoops(int loops) = 0;
    virtual void setEnableRate(bool enabled) = 0;
    // Varispeed: 0.5 ... 2 (pitch and speed together).
    virtual void setRate(float rate) = 0;
};

// Makes a player for an audio file; nothing when the file cannot be played.
class AudioPlayerFactory {
public:
    virtual ~AudioPlayerFactory() = default;
    virtual std::shared_ptr<AudioPlayer> makePlayer(const std::string& path) = 0;
};

} // namespace ferno
