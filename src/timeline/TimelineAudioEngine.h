#pragma once

// Plays the audio tracks of one document in step with the timeline's
// playback clock. The engine never watches the clock: the timeline panel
// calls play, sync and stopAll with the frame, the tracks and the fps.
// Main thread only.

#include "base/Scheduler.h"
#include "base/Uuid.h"
#include "model/AudioTrack.h"
#include "platform/media/AudioPlayer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ferno {

class TimelineAudioEngine {
public:
    // Drift a playing track may have before it is reseeked.
    static constexpr double reseekThreshold = 0.15;
    static constexpr double restartFadeDown = 0.004;
    static constexpr double restartFadeUp = 0.008;
    static constexpr double stopFade = 0.012;
    static constexpr double stopDelay = 0.014;

    // What one sync pass did to a track's player.
    enum class SyncStep { silenced, noPlayer, kept, reseeked, restarted, restartedAtEnd };

    TimelineAudioEngine(AudioPlayerFactory& factory, Scheduler& scheduler);
    ~TimelineAudioEngine();
    TimelineAudioEngine(const TimelineAudioEngine&) = delete;
    TimelineAudioEngine& operator=(const TimelineAudioEngine&) = delete;

    void play(std::int64_t frame, const std::vector<AudioTrack>& tracks, double fps);
    void sync(std::int64_t frame, const std::vector<AudioTrack>& tracks, double fps);
    void stopAll();
    std::shared_ptr<AudioPlayer> player(const AudioTrack& track);
    std::optional<std::string> resolvedURL(const AudioTrack& track);
    void removePlayer(const Uuid& trackID);
    void teardown();

    // Silent when muted, or when some track is soloed and this one is not.
    static bool isAudible(const AudioTrack& track, const std::vector<AudioTrack>& tracks);
    // 2^(semitones / 12), pitch held to the popover's -12 ... +12.
    static double rate(const AudioTrack& track);
    // Where in the file the frame falls; nothing before the start, for an
    // empty region, or past the end of a once track.
    static std::optional<double> audioTime(std::int64_t frame, const AudioTrack& track, double fps);
    // The track's volume at a file position with its fades applied, 0 ... 1.
    static float volumeAt(const AudioTrack& track, double position);

    // The step the last sync took per track; how many drift reseeks, and
    // how many restarts (a stopped player, or one at its region's end),
    // syncs made since the engine was made (the sync bench reads them).
    std::optional<SyncStep> lastSyncStep(const Uuid& trackID) const;
    int reseekCount() const { return reseekCount_; }
    int restartCount() const { return restartCount_; }
    std::size_t playerCount() const { return players_.size(); }

    // Told once per track whose file is there but cannot be played (not a
    // sound Ferno opens, or damaged), with the track.
    std::function<void(const AudioTrack&)> onUnplayable;
    // The notice for such a track.
    static std::string unplayableMessage(const AudioTrack& track);

private:
    AudioPlayerFactory& factory_;
    Scheduler& scheduler_;
    std::unordered_map<Uuid, std::shared_ptr<AudioPlayer>> players_;
    std::unordered_map<Uuid, std::string> resolvedURLs_;
    std::unordered_map<Uuid, SyncStep> lastSteps_;
    std::unordered_set<Uuid> unplayable_;
    std::optional<Scheduler::TaskId> pendingStop_;
    int reseekCount_ = 0;
    int restartCount_ = 0;

    void stopPlayerOf(const Uuid& trackID);
    void cancelPendingStop();
};

} // namespace ferno
