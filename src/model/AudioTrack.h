#pragma once

// An audio file placed on the animation timeline. The track holds a bookmark
// of the file, not the sound itself.

#include "base/Json.h"
#include "base/Uuid.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ferno {

enum class AudioLoopMode { once, loop, pingPong };

inline constexpr EnumEntry<AudioLoopMode> audioLoopModeTable[] = {
    {AudioLoopMode::once, "once"},
    {AudioLoopMode::loop, "loop"},
    {AudioLoopMode::pingPong, "pingPong"},
};

// A label colour carried with the track; nothing shows or edits it.
enum class AudioTrackColor { blue, green, orange, purple, red, yellow, gray };

inline constexpr EnumEntry<AudioTrackColor> audioTrackColorTable[] = {
    {AudioTrackColor::blue, "blue"},
    {AudioTrackColor::green, "green"},
    {AudioTrackColor::orange, "orange"},
    {AudioTrackColor::purple, "purple"},
    {AudioTrackColor::red, "red"},
    {AudioTrackColor::yellow, "yellow"},
    {AudioTrackColor::gray, "gray"},
};

struct AudioTrack {
    Uuid id = Uuid::random();
    std::string name;
    std::vector<std::uint8_t> fileBookmark;
    std::int64_t startFrame = 0;
    float volume = 1.0f;
    bool isMuted = false;
    bool isSolo = false;
    double durationInSeconds = 0;
    float pan = 0.0f;
    AudioLoopMode loopMode = AudioLoopMode::once;
    double trimStart = 0;
    double trimEnd = 0; // 0 means the end of the file
    double fadeInDuration = 0;
    double fadeOutDuration = 0;
    float pitchShift = 0.0f; // semitones
    AudioTrackColor color = AudioTrackColor::blue;

    // Where playing ends in the file: trimEnd when set, else the file's length.
    double playableEnd() const { return trimEnd > 0 ? trimEnd : durationInSeconds; }
    // Seconds of the file that play; 0 when the end is not after trimStart.
    double playableDuration() const { return playableEnd() > trimStart ? playableEnd() - trimStart : 0.0; }
};

template <> struct JsonCodec<AudioTrack> {
    static AudioTrack read(const Json& j, const std::string& path);
    static Json write(const AudioTrack& t);
};

} // namespace ferno
