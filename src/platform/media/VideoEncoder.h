#pragma once

// Writing a silent movie one opaque picture at a time with FFmpeg: H.264
// (libx264) or HEVC (libx265) in MPEG-4, ProRes 422 (prores_ks) in
// QuickTime. BT.709 colour, every frame a key frame, no reordering, times
// in units of 1/600 s.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>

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
};

// The time base of every movie written here: 600 units a second.
inline constexpr int videoTimeScale = 600;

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
    // start for duration units of 1/600 s. Throws VideoEncodeError.
    void addFrame(std::span<const std::uint8_t> rgba, std::int64_t start, std::int64_t duration);
    // Drains the encoder and writes the file's index. Throws VideoEncodeError.
    void finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace ferno
