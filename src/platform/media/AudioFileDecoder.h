#pragma once

// Streams an audio file as float PCM through FFmpeg: one audio stream,
// decoded packet by packet and converted by libswresample, so a file of any
// length is read with a small, fixed amount of memory.

#include "platform/media/AudioInputFormat.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ferno {

class AudioFileDecoder {
public:
    // The output form: channels (1 or 2) and sample rate; a rate of 0
    // keeps the file's own.
    struct Output {
        int channels = 2;
        int sampleRate = 0;
        // Stops the open and every later read when it says so; copied in.
        AudioReadGuard guard {};
    };

    // Nothing when the path is not a regular file, is not one of the sound
    // formats Ferno imports, holds no decodable audio, or the guard stopped it.
    static std::unique_ptr<AudioFileDecoder> open(const std::string& path, Output output);
    ~AudioFileDecoder();
    AudioFileDecoder(const AudioFileDecoder&) = delete;
    AudioFileDecoder& operator=(const AudioFileDecoder&) = delete;

    int sampleRate() const;
    int channels() const;
    // The stream's own rate and channel count, before conversion.
    int sourceSampleRate() const;
    int sourceChannels() const;
    // The container's length in seconds; 0 when it does not say.
    double durationSeconds() const;

    // Appends up to maxFrames interleaved frames to out; returns how many
    // were added (0 at the end of the file or on a decode error).
    std::size_t read(std::vector<float>& out, std::size_t maxFrames);
    // Positions the next read at the given second, sample-exactly.
    bool seek(double seconds);
    bool atEnd() const;

private:
    struct State;
    explicit AudioFileDecoder(std::unique_ptr<State> state);
    bool decodeMore();
    std::unique_ptr<State> s_;
};

} // namespace ferno
