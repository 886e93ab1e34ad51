#pragma once

// Mixes the voices of one audio engine into a single stereo float stream
// for one output. Voices are driven from the main thread; render() runs on
// the audio thread and is the only place that decodes, so the main thread
// never waits for a file. The lock guards only the voices' settings: a
// block takes them at its start and hands back its results at its end,
// and decodes and mixes in between without the lock, so a setter never
// waits for a decode. Positions are reported for the sample being heard:
// the output tells the mixer how many frames it has really played.

#include "base/Clock.h"
#include "platform/media/AudioFileDecoder.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class AudioMixer {
public:
    // The rate of the playback output.
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;

    explicit AudioMixer(const Clock& clock = SteadyClock::shared(), int rate = sampleRate);
    // The rate the voices are decoded to and mixed at (a movie's sound
    // is mixed at the movie's rate).
    int rate() const { return mixRate_; }

    class Voice;
    // Nothing when the file holds no decodable audio.
    std::shared_ptr<Voice> addVoice(const std::string& path);
    void removeVoice(const std::shared_ptr<Voice>& voice);

    // Audio thread: fills frames of interleaved stereo.
    void render(float* out, std::size_t frames);
    // Audio thread: how many rendered frames have reached the listener.
    void setHeardFrames(std::int64_t heard);
    std::int64_t renderedFrames() const { return rendered_.load(); }
    // Runs on the audio thread while each block is decoded and mixed,
    // without the lock (for tests: what the main thread may do meanwhile).
    std::function<void()> whileMixing;

    class Voice {
    public:
        void play();
        void stop();
        bool isPlaying() const;
        double currentTime() const;
        void setCurrentTime(double seconds);
        void setVolume(float volume, double fadeSeconds);
        float volume() const;
        void setPan(float pan);
        void setRate(float rate);
        void setLoops(int loops);
        double duration() const { return duration_; }

    private:
        friend class AudioMixer;
        struct Mark {
            std::int64_t outFrame; // first output frame of a rendered block
            double fileTime;       // file position it started at
            double rate;
        };
        AudioMixer* mixer_ = nullptr;
        std::unique_ptr<AudioFileDecoder> decoder_; // audio thread only
        double duration_ = 0;
        // Guarded by the mixer's lock. The counters grow with each
        // main-thread change of the transport, the gain and the loops, so a
        // block hands back only what nobody changed while it was mixed.
        std::uint64_t transportChanges_ = 0, gainChanges_ = 0, loopChanges_ = 0;
        bool playing_ = false;
        std::optional<double> pendingSeek_;
        double position_ = 0; // file seconds of the next frame to render
        float target_ = 1, gain_ = 1, gainStep_ = 0;
        std::int64_t rampLeft_ = 0;
        float pan_ = 0;
        double rate_ = 1;
        int loops_ = 0;
        std::deque<Mark> marks_;
        std::optional<std::int64_t> endedAt_; // output frame where the sound ran out
        // Audio thread only.
        std::vector<float> source_; // decoded frames from sourceStart_
        double sourceStart_ = 0;    // file seconds of source_[0]
        double sourceOffset_ = 0;   // fractional read index into source_

        void renderInto(float* out, std::size_t frames, std::int64_t outStart, std::int64_t heard);
        bool fill(std::size_t framesNeeded);
        double heardTime(std::int64_t heard, double elapsed) const;
    };

private:
    const Clock& clock_;
    int mixRate_;
    mutable std::mutex lock_;
    std::vector<std::shared_ptr<Voice>> voices_;
    std::atomic<std::int64_t> rendered_{0};
    std::int64_t heard_ = 0;
    double heardAt_ = 0; // clock time of the last heard report
    bool heardKnown_ = false;
};

} // namespace ferno
