#pragma once

// Writing a movie one opaque picture at a time with FFmpeg: H.264
// (libx264) or HEVC (libx265) in MPEG-4, ProRes 422 (prores_ks) in
// QuickTime, optionally with one AAC sound track. BT.709 colour, no
// reordering, times in units of 1/600 s unless the settings say otherwise.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace ferno {

class VideoEncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class VideoCodecKind { h264, hevc, proRes422 };

struct VideoEncoderSettings {
    VideoCodecKind codec = VideoCodecKind::h264;
    int width = 0; // even
    int height = 0; // even
    // Average bits a second (H.264 and HEVC only).
    std::int64_t bitRate = 2'000'000;
    // The frame rate the source is expected to have, for the encoder's rate
    // control (H.264 and HEVC only).
    int expectedFrameRate = 12;
    // Units a second of the times addFrame takes.
    int timeScale = 600;
    // Pictures from one key frame to the next (H.264 and HEVC); 0 lets the
    // encoder choose.
    int keyFrameInterval = 1;
    // Adds the sound track addAudio feeds (MPEG-4 and QuickTime).
    bool withAudio = false;
    // "mp4" or "mov"; empty: QuickTime for ProRes, else MPEG-4.
    std::string container;
};

// The default time base of the movies written here: 600 units a second.
inline constexpr int videoTimeScale = 600;

// The sound track's form: AAC (FFmpeg's own encoder) at 44,100 Hz, stereo,
// 128 kbit/s.
inline constexpr int movieAudioSampleRate = 44100;
inline constexpr int movieAudioChannels = 2;
inline constexpr std::int64_t movieAudioBitRate = 128000;

class VideoFileWriter {
public:
    // Opens the file and writes its header. Throws VideoEncodeError when the
    // encoder is missing, the settings are refused or the file cannot be
    // made.
    VideoFileWriter(const std::filesystem::path& path, const VideoEncoderSettings& settings);
    // Without finish the file is closed as it is, unfinished.
    ~VideoFileWriter();
    VideoFileWriter(const VideoFileWriter&) = delete;
    VideoFileWriter& operator=(const VideoFileWriter&) = delete;

    // One picture of width x height RGBA bytes (alpha ignored) shown from
    // start for duration units of the time scale. Throws VideoEncodeError.
    void addFrame(std::span<const std::uint8_t> rgba, std::int64_t start, std::int64_t duration);
    // Sound that follows what came before: interleaved stereo float samples
    // at movieAudioSampleRate. Ignored without withAudio. Throws
    // VideoEncodeError.
    void addAudio(std::span<const float> interleaved);
    // Stereo samples handed to addAudio so far.
    std::int64_t audioSamples() const;
    // Drains the encoder and writes the file's index. Throws VideoEncodeError.
    void finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ferno
