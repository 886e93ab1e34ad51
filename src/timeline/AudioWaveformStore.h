#pragma once

// The audio lane's waveforms, one per track, read off the main thread.
// Each read is keyed by the file, the frame count and the fps it was made
// for, so retiming frames (which changes the fps) reads it again. A store
// going away cancels its reads. Main thread only, but for the reads.

#include "base/Scheduler.h"
#include "base/Signal.h"
#include "base/Uuid.h"
#include "model/AudioTrack.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ferno {

class AudioWaveformStore {
public:
    explicit AudioWaveformStore(Scheduler& scheduler);
    ~AudioWaveformStore();
    AudioWaveformStore(const AudioWaveformStore&) = delete;
    AudioWaveformStore& operator=(const AudioWaveformStore&) = delete;

    // Starts a read for every track whose samples are missing or were made
    // for another file, frame count or fps; forgets tracks no longer listed.
    void update(const std::vector<AudioTrack>& tracks, std::int64_t frameCount, double fps);
    // Nothing while a read runs or when the file could not be read.
    const std::vector<float>* samples(const Uuid& trackID) const;
    bool isReading(const Uuid& trackID) const;
    // Cancels every read and forgets every waveform.
    void clear();
    // Blocks until every running read has handed its result to the
    // scheduler (tests; the program never waits).
    void waitForReads();

    // Fires on the main thread when a read has delivered samples.
    Signal<const Uuid&> samplesChanged;
    // Then, when the file could not be read as sound.
    Signal<const Uuid&> readFailed;

private:
    struct Key {
        std::string path;
        std::int64_t frameCount = 0;
        double fps = 0;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        std::optional<std::vector<float>> samples;
        std::shared_ptr<std::atomic<bool>> cancel;
        std::uint64_t generation = 0;
        bool reading = false;
        bool finished = false; // read and handed back, samples or not
    };

    void cancelEntry(Entry& entry);

    Scheduler& scheduler_;
    std::unordered_map<Uuid, Entry> entries_;
    struct Reader {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Reader> readers_;
    std::uint64_t nextGeneration_ = 0;
    // Handed-back results check this: the store may be gone by then.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ferno
