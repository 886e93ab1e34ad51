/*
 * Reads each track's waveform on its own thread and posts the result through the scheduler, where
 * it is stored and announced. update() compares each entry's key with the wanted one, cancels a
 * read that no longer fits and starts a new one. Reader threads never touch entries_; only the
 * posted closure does, after checking that the store, the entry and its generation still stand.
 */
#include "timeline/AudioWaveformStore.h"

#include "model/AudioTrackFile.h"
#include "platform/media/AudioWaveform.h"

#include <algorithm>
#include <unordered_set>

namespace ferno {

AudioWaveformStore::AudioWaveformStore(Scheduler& scheduler) : scheduler_(scheduler) {}

// alive_ drops first, so a result already posted returns before it touches the destroyed store.
AudioWaveformStore::~AudioWaveformStore()
{
    *alive_ = false;
    for (auto& [id, entry] : entries_)
        cancelEntry(entry);
    // Cancelled reads stop at their next block; joining waits only for that.
    readers_.clear();
}

// Only raises the flag the reader shares; the thread stays in readers_ until it is done and is
// joined later.
void AudioWaveformStore::cancelEntry(Entry& entry)
{
    if (entry.cancel)
        entry.cancel->store(true);
    entry.cancel.reset();
    entry.reading = false;
}

void AudioWaveformStore::clear()
{
    for (auto& [id, entry] : entries_)
        cancelEntry(entry);
    entries_.clear();
}

void AudioWaveformStore::update(const std::vector<AudioTrack>& tracks, std::int64_t frameCount, double fps)
{
    // Erasing a reader joins its thread; done is the last thing a read sets, so this join hardly
    // waits.
    std::erase_if(readers_, [](Reader& r) { return r.done->load(); });
    std::unordered_set<Uuid> listed;
    for (const AudioTrack& track : tracks) {
        listed.insert(track.id);
        const auto path = resolveAudioTrackURL(track);
        Entry& entry = entries_[track.id];
        if (!path) {
            cancelEntry(entry);
            entry.key = {};
            entry.samples.reset();
            entry.finished = false;
            continue;
        }
        Key key{*path, frameCount, fps};
        // A failed read also counts as finished, so an unreadable file is not tried again until
        // its key changes.
        if (entry.key == key && (entry.reading || entry.finished))
            continue;
        cancelEntry(entry);
        entry.key = key;
        entry.samples.reset();
        entry.finished = false;
        entry.reading = true;
        // A read may pass its cancel check just before being replaced; its older number then makes
        // the posted result be dropped.
        entry.generation = ++nextGeneration_;
        entry.cancel = std::make_shared<std::atomic<bool>>(false);

        auto done = std::make_shared<std::atomic<bool>>(false);
        readers_.push_back({std::jthread([this, id = track.id, key, generation = entry.generation,
                                             cancel = entry.cancel, done, alive = alive_, &scheduler = scheduler_] {
            auto result = waveformSamples(key.path, key.frameCount, key.fps, cancel.get());
            if (!cancel->load()) {
                scheduler.post([this, id, generation, alive, result = std::move(result)]() mutable {
                    if (!*alive)
                        return;
                    auto it = entries_.find(id);
                    if (it == entries_.end() || it->second.generation != generation || !it->second.reading)
                        return;
                    it->second.reading = false;
                    it->second.finished = true;
                    it->second.cancel.reset();
                    // Taken before the signals fire, since a handler may call update() or clear()
                    // and invalidate the iterator.
                    const bool failed = !result;
                    it->second.samples = std::move(result);
                    samplesChanged.emit(id);
                    if (failed)
                        readFailed.emit(id);
                });
            }
            done->store(true);
        }),
            done});
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!listed.contains(it->first)) {
            cancelEntry(it->second);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void AudioWaveformStore::waitForReads()
{
    // Destroying a std::jthread joins it, and the reads take no stop token, so they run to their
    // end. Their results still wait for the scheduler to run them.
    readers_.clear();
}

const std::vector<float>* AudioWaveformStore::samples(const Uuid& trackID) const
{
    auto it = entries_.find(trackID);
    if (it == entries_.end() || !it->second.samples)
        return nullptr;
    // Points into the entry: a new read, clear() or dropping the track ends its validity.
    return &*it->second.samples;
}

bool AudioWaveformStore::isReading(const Uuid& trackID) const
{
    auto it = entries_.find(trackID);
    return it != entries_.end() && it->second.reading;
}

} // namespace ferno
