/*
 * Maps an audio track's volume, pitch, trims and fades to control values and back, formats the
 * readouts, and records the finished edit as one history step. Fractions pass through clamp01 on
 * the way in and out, so a damaged track value still gives a control position between 0 and 1. The
 * trim functions expect the length from trimLength, which is never below 0.01 and so can be
 * divided by.
 */
#include "timeline/AudioTrackOptions.h"

#include "history/HistoryManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ferno::AudioTrackOptions {

namespace {

// Infinity gives 0, not 1: the finite test comes before the clamp, which could not order NaN
// either.
double clamp01(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// std::to_chars ignores the locale, so the decimal mark is a point; a value too long for the
// buffer reads "0".
std::string fixed(double value, int digits)
{
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, digits);
    if (error != std::errc())
        return "0";
    std::string s(buffer, end);
    // "-0.0" would read as a negative pitch.
    if (s.find_first_not_of("-0.") == std::string::npos && s.front() == '-')
        s.erase(0, 1);
    return s;
}

} // namespace

double trimLength(const AudioTrack& track)
{
    return std::isfinite(track.durationInSeconds) ? std::max(track.durationInSeconds, 0.01) : 0.01;
}

double volumeFraction(const AudioTrack& track) { return clamp01(track.volume); }
void setVolumeFraction(AudioTrack& track, double fraction) { track.volume = float(clamp01(fraction)); }
std::string volumeText(double fraction) { return fixed(fraction * 100, 0) + "%"; }

// Maps -12 ... 12 onto 0 ... 1: a shift of 0 sits at 0.5, a shift of 6 at 18 / 24 = 0.75.
double pitchFraction(const AudioTrack& track) { return clamp01((double(track.pitchShift) + 12) / 24); }
void setPitchFraction(AudioTrack& track, double fraction) { track.pitchShift = float(clamp01(fraction) * 24 - 12); }

std::string pitchText(double fraction)
{
    const std::string body = fixed(fraction * 24 - 12, 1);
    // A small negative that rounds to zero has already lost its sign in fixed, so it shows as
    // "+0.0".
    return body.front() == '-' ? body : "+" + body;
}

double trimStartFraction(const AudioTrack& track, double length) { return clamp01(track.trimStart / length); }
void setTrimStartFraction(AudioTrack& track, double fraction, double length)
{
    track.trimStart = clamp01(fraction) * length;
}

double trimEndFraction(const AudioTrack& track, double length) { return clamp01(track.playableEnd() / length); }

double storableTrimEnd(const AudioTrack& track, double seconds)
{
    // With trimStart at 2, a requested end of 1 is stored as 2.01; a negative trimStart counts as
    // 0.
    return std::max(seconds, std::max(track.trimStart, 0.0) + minimumRegion);
}

void setTrimEndFraction(AudioTrack& track, double fraction, double length)
{
    track.trimEnd = storableTrimEnd(track, clamp01(fraction) * length);
}

std::string secondsText(double seconds) { return fixed(seconds, 2) + "s"; }

bool editedFieldsDiffer(const AudioTrack& a, const AudioTrack& b)
{
    // Compares just the fields listed here, so a track that differs only in its start frame counts
    // as unedited.
    return a.volume != b.volume || a.pitchShift != b.pitchShift || a.trimStart != b.trimStart || a.trimEnd != b.trimEnd
        || a.fadeInDuration != b.fadeInDuration || a.fadeOutDuration != b.fadeOutDuration || a.loopMode != b.loopMode;
}

bool recordEdit(HistoryManager& history, const AudioTrack& before, const AudioTrack& after,
    std::function<void(const AudioTrack&)> apply)
{
    if (!editedFieldsDiffer(before, after))
        return false;
    // The popover wrote the track as it went: a step the history cannot
    // store (memory ran out) takes the edit back before the failure goes on.
    try {
        // The closures hold copies of both tracks and of apply, because undo and redo run long
        // after the caller's references have ended.
        history.record("Audio Track Options", "chart.bar.fill", HistoryActionCategory::general, std::nullopt,
            std::nullopt, [apply, before] { apply(before); }, [apply, after] { apply(after); });
    } catch (...) {
        history.takeBackUnrecorded([&] { apply(before); });
        throw;
    }
    return true;
}

double clampedFade(double seconds) { return std::isfinite(seconds) ? std::clamp(seconds, 0.0, fadeMax) : 0.0; }

} // namespace ferno::AudioTrackOptions
