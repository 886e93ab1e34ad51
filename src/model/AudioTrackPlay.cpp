/*
 * Works out whether a track is heard, where in its file it plays and how loud it is there. The
 * file position comes from the rate and the trimmed region, and that position, not the elapsed
 * time, is what the volume function takes.
 */
#include "model/AudioTrackPlay.h"

#include <algorithm>
#include <cmath>

namespace ferno {

bool isTrackAudible(const AudioTrack& track, const std::vector<AudioTrack>& tracks)
{
    if (track.isMuted) return false;
    const bool anySolo = std::any_of(tracks.begin(), tracks.end(), [](const AudioTrack& t) { return t.isSolo; });
    return !anySolo || track.isSolo;
}

double trackRate(const AudioTrack& track)
{
    const double p = track.pitchShift;
    if (p == 0 || !std::isfinite(p)) return 1.0;
    // A pitch of 12 gives rate 2.0, and 24 is held to the same.
    return std::pow(2.0, std::clamp(p, -12.0, 12.0) / 12.0);
}

std::optional<double> trackFilePosition(const AudioTrack& track, double seconds)
{
    const double t = trackRate(track) * seconds;
    // Written as a negation so that NaN is turned away along with negative times.
    if (!(t >= 0)) return std::nullopt;
    const double end = track.playableEnd();
    const double length = end - track.trimStart;
    if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
    // With a region from 2 to 5 and t = 7, a once track reaches 9 and yields nothing; a looping
    // one yields 2 + fmod(7, 3) = 3.
    if (track.loopMode == AudioLoopMode::once) {
        const double position = track.trimStart + t;
        if (track.trimStart <= position && position <= end) return position;
        return std::nullopt;
    }
    // pingPong audio wraps forward exactly like loop.
    return track.trimStart + std::fmod(t, length);
}

float trackVolumeAt(const AudioTrack& track, double position)
{
    double v = track.volume;
    const double end = track.playableEnd();
    if (track.fadeInDuration > 0 && position - track.trimStart < track.fadeInDuration)
        v *= (position - track.trimStart) / track.fadeInDuration;
    if (track.fadeOutDuration > 0 && end - position < track.fadeOutDuration)
        v *= (end - position) / track.fadeOutDuration;
    // Tested before the clamp, which would let NaN through.
    if (!std::isfinite(v)) return 0.0f;
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

} // namespace ferno
