#pragma once

// Whether an audio file can give a movie its sound. The file is outside
// input, so its declared rate, channels and length are checked before
// anything is decoded.

#include <string>

namespace ferno {

// What a file may declare and still be taken.
inline constexpr int maxAudioFileSampleRate = 384000;
inline constexpr int maxAudioFileChannels = 32;
inline constexpr double maxAudioFileSeconds = 24.0 * 60 * 60;

struct AudioFileFacts {
    int sampleRate = 0;
    int channels = 0;
    double durationSeconds = 0; // 0 when the file does not say
};

// Why a file with these facts is refused ("it has 300 channels; at most 32
// are taken"), or an empty text when it is within the limits.
std::string audioFileRefusal(const AudioFileFacts& facts);

struct AudioFileCheck {
    // A regular file with an audio stream whose facts are within the limits.
    bool usable = false;
    // Set when the file was refused for its declared facts; empty when it
    // was merely missing or held no audio.
    std::string refusal;
};
// Regular files only: devices and pipes would block or never end.
AudioFileCheck checkAudioFile(const std::string& path);

} // namespace ferno
