#pragma once

// The audio track options' mappings between their controls (fractions
// 0 ... 1 and fade seconds) and the track, and the texts they show.

#include "model/AudioTrack.h"

#include <functional>
#include <string>

namespace ferno {

class HistoryManager;

namespace AudioTrackOptions {

inline constexpr double fadeMax = 5.0;
inline constexpr double fadeSensitivity = 0.005;
// The shortest region the trim end may leave: an end of 0 would mean the
// whole file.
inline constexpr double minimumRegion = 0.01;

// max(duration, 0.01), so the trims stay usable for a file of no length.
double trimLength(const AudioTrack& track);

double volumeFraction(const AudioTrack& track);
void setVolumeFraction(AudioTrack& track, double fraction);
std::string volumeText(double fraction); // "75%"

double pitchFraction(const AudioTrack& track);
void setPitchFraction(AudioTrack& track, double fraction);
std::string pitchText(double fraction); // "+0.0"

double trimStartFraction(const AudioTrack& track, double length);
void setTrimStartFraction(AudioTrack& track, double fraction, double length);
double trimEndFraction(const AudioTrack& track, double length);
void setTrimEndFraction(AudioTrack& track, double fraction, double length);
// An end the track may store: at least trimStart + 0.01, never 0.
double storableTrimEnd(const AudioTrack& track, double seconds);

std::string secondsText(double seconds); // "3.00s"

// Whether any field the options edit differs: the popover records one undo
// step on close only then.
bool editedFieldsDiffer(const AudioTrack& a, const AudioTrack& b);

// The options' one undo step, recorded when they close with the track
// changed; apply writes a track back into the document by its id. Returns
// whether a step was recorded.
bool recordEdit(HistoryManager& history, const AudioTrack& before, const AudioTrack& after,
    std::function<void(const AudioTrack&)> apply);
double clampedFade(double seconds);      // 0 ... 5

} // namespace AudioTrackOptions

} // namespace ferno
