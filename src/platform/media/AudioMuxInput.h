#pragma once

// The sound of one audio file as a movie takes it: decoded from the start
// of the file and converted to the movie's 44,100 Hz stereo. The file is
// outside input, so its declared rate, channels and length are checked
// before anything is decoded.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ferno {

class AudioFileDecoder;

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

class AudioMuxInput {
public:
    struct Opened {
        std::unique_ptr<AudioMuxInput> input;
        // Set when the file was refused for its declared facts; empty when
        // it was merely missing or unreadable (no input either way).
        std::string refusal;
    };
    // Regular files only.
    static Opened open(const std::string& path);

    ~AudioMuxInput();
    AudioMuxInput(const AudioMuxInput&) = delete;
    AudioMuxInput& operator=(const AudioMuxInput&) = delete;

    // Appends up to maxFrames interleaved stereo frames; 0 at the end of the
    // file or on a decode error.
    std::size_t read(std::vector<float>& out, std::size_t maxFrames);

private:
    explicit AudioMuxInput(std::unique_ptr<AudioFileDecoder> decoder);
    std::unique_ptr<AudioFileDecoder> decoder_;
};

} // namespace ferno
