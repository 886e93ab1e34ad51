#pragma once

// How every audio file is opened: only the demuxers of the sound formats
// Ferno imports (WAV, AIFF, MP3, AAC and M4A, FLAC, Ogg) over the file
// protocol alone, so a text file named like a sound cannot be read as a
// playlist that names other files or itself; and with a way out of a read
// that takes too long or is no longer wanted.

#include <atomic>
#include <string>

struct AVFormatContext;

namespace ferno {

class Clock;

// The demuxers allowed, by FFmpeg's names ("mov" is MP4 and M4A).
inline constexpr const char* audioDemuxerWhitelist = "wav,aiff,mp3,aac,mov,flac,ogg";

// Stops an open or a read: when `cancel` turns true or, with a clock, once
// its time passes `deadline` (seconds of that clock). Must outlive the
// format context it guards.
struct AudioReadGuard {
    const std::atomic<bool>* cancel = nullptr;
    const Clock* clock = nullptr;
    double deadline = 0;
    bool stopped() const;
};

// avformat_open_input with the whitelists and the guard (none: unguarded);
// a negative FFmpeg error when it fails, *format then null.
int openAudioInput(AVFormatContext** format, const std::string& path, const AudioReadGuard* guard);

} // namespace ferno
