#pragma once

// Checks an audio file before it becomes a timeline track: it must decode,
// and its length, channel count and sample rate must lie within what the
// timeline handles. The file is outside input; the probe runs off the main
// thread and never reads more than the longest allowed file.

#include <atomic>
#include <optional>
#include <string>

namespace ferno {

class Clock;

struct AudioFileLimits {
    double maxSeconds = 3600.0;
    int maxChannels = 32;
    int maxSampleRate = 384000;
    // The probe gives up after this long on `clock` (none: the steady
    // clock), or as soon as `cancel` turns true.
    double maxProbeSeconds = 20.0;
    const Clock* clock = nullptr;
    const std::atomic<bool>* cancel = nullptr;
};

struct AudioFileInfo {
    double durationSeconds = 0;
    int channels = 0;
    int sampleRate = 0;
};

struct AudioProbeResult {
    std::optional<AudioFileInfo> info;
    // Why the file was refused, for the user; empty with info.
    std::string message;
};

// The length is the sample count over the rate; when the container does
// not state it, the sound is decoded (up to the limit) and counted.
AudioProbeResult probeAudioFile(const std::string& path, const AudioFileLimits& limits = {});

} // namespace ferno
