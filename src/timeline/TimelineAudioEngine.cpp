/*
 * Keeps one player per audio track and holds it to the timeline's frame. play starts the audible
 * tracks at a frame, sync corrects them as frames advance, and stopAll fades them before a delayed
 * stop. play and sync get players through one lookup that caches the resolved URL, the opened
 * player and any failure to open by track id; removePlayer forgets all of these for one track.
 * Players are shared with the delayed stop, so they can outlast their entry in the map.
 */
#include "timeline/TimelineAudioEngine.h"

#include "model/AudioTrackFile.h"
#include "model/AudioTrackPlay.h"

#include <algorithm>
#include <cmath>

namespace ferno {

TimelineAudioEngine::TimelineAudioEngine(AudioPlayerFactory& factory, Scheduler& scheduler)
    : factory_(factory), scheduler_(scheduler)
{
}

// The delayed stop owns its players, so it may outlive the engine.
TimelineAudioEngine::~TimelineAudioEngine() = default;

bool TimelineAudioEngine::isAudible(const AudioTrack& track, const std::vector<AudioTrack>& tracks)
{
    return isTrackAudible(track, tracks);
}

double TimelineAudioEngine::rate(const AudioTrack& track)
{
    return trackRate(track);
}

std::optional<double> TimelineAudioEngine::audioTime(std::int64_t frame, const AudioTrack& track, double fps)
{
    // Written as a negation so that a NaN rate is refused too.
    if (!(fps > 0) || !std::isfinite(fps))
        return std::nullopt;
    // With a start frame of 12 at 24 fps, frame 36 is 1 second into the track. Frames before the
    // start give a negative time, which trackFilePosition has to judge.
    return trackFilePosition(track, static_cast<double>(frame - track.startFrame) / fps);
}

float TimelineAudioEngine::volumeAt(const AudioTrack& track, double position)
{
    return trackVolumeAt(track, position);
}

std::string TimelineAudioEngine::unplayableMessage(const AudioTrack& track)
{
    return "The audio track \u201C" + track.name
        + "\u201D isn't played: its file is not a WAV, AIFF, MP3, AAC, M4A, FLAC or Ogg sound Ferno can read.";
}

std::optional<std::string> TimelineAudioEngine::resolvedURL(const AudioTrack& track)
{
    if (auto it = resolvedURLs_.find(track.id); it != resolvedURLs_.end())
        return it->second;
    auto url = resolveAudioTrackURL(track);
    // A failed lookup is not cached, so the track is resolved again on the next call.
    if (!url)
        return std::nullopt;
    // Access starts once per cached URL; removePlayer and teardown end it for the URLs in this
    // map, so an entry must not be dropped without that call.
    startAccessingAudioFile(*url);
    resolvedURLs_.emplace(track.id, *url);
    return url;
}

std::shared_ptr<AudioPlayer> TimelineAudioEngine::player(const AudioTrack& track)
{
    if (auto it = players_.find(track.id); it != players_.end())
        return it->second;
    auto url = resolvedURL(track);
    if (!url)
        return nullptr;
    // A file that does not open stays unopened: it is not tried again at
    // every frame, and the user hears once why the track is silent.
    if (unplayable_.contains(track.id))
        return nullptr;
    auto made = factory_.makePlayer(*url);
    if (!made) {
        // Marked before the callback runs, so a callback that leads back here does not report the
        // track twice.
        unplayable_.insert(track.id);
        if (onUnplayable)
            onUnplayable(track);
        return nullptr;
    }
    made->prepareToPlay();
    players_.emplace(track.id, made);
    return made;
}

void TimelineAudioEngine::stopPlayerOf(const Uuid& trackID)
{
    if (auto it = players_.find(trackID); it != players_.end())
        it->second->stop();
}

void TimelineAudioEngine::cancelPendingStop()
{
    // A stop still waiting would silence the players this call starts.
    if (pendingStop_) {
        scheduler_.cancel(*pendingStop_);
        pendingStop_.reset();
    }
}

void TimelineAudioEngine::play(std::int64_t frame, const std::vector<AudioTrack>& tracks, double fps)
{
    cancelPendingStop();
    for (const AudioTrack& track : tracks) {
        std::shared_ptr<AudioPlayer> p;
        std::optional<double> position;
        // Inaudible tracks never reach the lookup, so their files are not opened just to stay
        // silent.
        if (isAudible(track, tracks))
            p = player(track);
        if (p)
            position = audioTime(frame, track, fps);
        // A player left from an earlier call is stopped when its track is now muted or has no
        // sound at this frame.
        if (!p || !position) {
            stopPlayerOf(track.id);
            continue;
        }
        p->setPan(track.pan);
        p->setVolume(volumeAt(track, *position), 0);
        p->setNumberOfLoops(0);
        p->setCurrentTime(*position);
        p->setEnableRate(true);
        p->setRate(static_cast<float>(rate(track)));
        p->play();
    }
}

void TimelineAudioEngine::sync(std::int64_t frame, const std::vector<AudioTrack>& tracks, double fps)
{
    for (const AudioTrack& track : tracks) {
        const std::optional<double> position = isAudible(track, tracks) ? audioTime(frame, track, fps) : std::nullopt;
        if (!position) {
            // Looks in the map directly, because going through player() would open a file only to
            // silence it.
            if (auto it = players_.find(track.id); it != players_.end() && it->second->isPlaying())
                it->second->stop();
            lastSteps_[track.id] = SyncStep::silenced;
            continue;
        }
        auto p = player(track);
        if (!p) {
            lastSteps_[track.id] = SyncStep::noPlayer;
            continue;
        }
        p->setEnableRate(true);
        p->setRate(static_cast<float>(rate(track)));
        const double now = p->currentTime();
        SyncStep step = SyncStep::kept;
        // Tested before isPlaying, so a player that has stopped at or past its region's end counts
        // as restartedAtEnd, not as restarted.
        if (track.playableEnd() <= now) {
            // Ran to the end of its region: restart under a short dip.
            p->setVolume(0, restartFadeDown);
            p->setCurrentTime(*position);
            p->prepareToPlay();
            p->play();
            p->setPan(track.pan);
            p->setVolume(volumeAt(track, *position), restartFadeUp);
            step = SyncStep::restartedAtEnd;
        } else {
            // A running player takes the volume for where it actually is; the restart branches use
            // the position they seek to.
            p->setVolume(volumeAt(track, now), 0);
            p->setPan(track.pan);
            if (!p->isPlaying()) {
                // Volume drops to zero before the seek and fades up after play, which hides the
                // abrupt entry.
                p->setVolume(0, 0);
                p->setCurrentTime(*position);
                p->prepareToPlay();
                p->play();
                p->setVolume(volumeAt(track, *position), restartFadeUp);
                step = SyncStep::restarted;
            } else if (std::abs(now - *position) > reseekThreshold) {
                p->setCurrentTime(*position);
                step = SyncStep::reseeked;
            }
        }
        // Silenced and playerless tracks have already moved on, so the restart count covers just
        // the two kinds of restart.
        if (step == SyncStep::reseeked)
            ++reseekCount_;
        else if (step != SyncStep::kept)
            ++restartCount_;
        lastSteps_[track.id] = step;
    }
}

void TimelineAudioEngine::stopAll()
{
    std::vector<std::shared_ptr<AudioPlayer>> all;
    all.reserve(players_.size());
    for (auto& [id, p] : players_) {
        // Only playing players need the fade, but all are collected for the stop.
        if (p->isPlaying())
            p->setVolume(0, stopFade);
        all.push_back(p);
    }
    // An earlier stop is cancelled before its handle is overwritten, so at most one is pending
    // through this member.
    cancelPendingStop();
    pendingStop_ = scheduler_.after(stopDelay, [all = std::move(all)] {
        for (const auto& p : all)
            p->stop();
    });
}

void TimelineAudioEngine::removePlayer(const Uuid& trackID)
{
    // Forgetting the failure lets the file be tried again, and reported again, if the track comes
    // back.
    unplayable_.erase(trackID);
    if (auto it = players_.find(trackID); it != players_.end()) {
        it->second->stop();
        players_.erase(it);
    }
    if (auto it = resolvedURLs_.find(trackID); it != resolvedURLs_.end()) {
        stopAccessingAudioFile(it->second);
        resolvedURLs_.erase(it);
    }
    lastSteps_.erase(trackID);
}

void TimelineAudioEngine::teardown()
{
    // Must come before the map is cleared, because stopAll collects the players from it.
    stopAll();
    // The delayed stop keeps its own references; clearing here does not cut it short.
    pendingStop_.reset();
    for (auto& [id, url] : resolvedURLs_)
        stopAccessingAudioFile(url);
    players_.clear();
    resolvedURLs_.clear();
    lastSteps_.clear();
}

std::optional<TimelineAudioEngine::SyncStep> TimelineAudioEngine::lastSyncStep(const Uuid& trackID) const
{
    // Empty until sync has handled the track, and again after removePlayer or teardown.
    if (auto it = lastSteps_.find(trackID); it != lastSteps_.end())
        return it->second;
    return std::nullopt;
}

} // namespace ferno
