#pragma once

// How a track sounds at a moment: whether it is heard, where in its file it
// is and how loud. The timeline's playback and a movie's sound both follow
// these rules, so the movie has the mix the timeline plays.

#include "model/AudioTrack.h"

#include <optional>
#include <vector>

namespace ferno {

// Silent when muted, or when some track is soloed and this one is not.
bool isTrackAudible(const AudioTrack& track, const std::vector<AudioTrack>& tracks);
// 2^(semitones / 12), pitch held to -12 ... +12.
double trackRate(const AudioTrack& track);
// Where in the file the track is `seconds` after its start (its start
// frame): from the trim start on, at its rate, wrapping over the trimmed
// region unless it plays once. Nothing before the start, for an empty
// region, or past the end of a once track.
std::optional<double> trackFilePosition(const AudioTrack& track, double seconds);
// The track's volume at a file position with its fades applied, 0 ... 1.
float trackVolumeAt(const AudioTrack& track, double position);

} // namespace ferno
