#pragma once

// The sound of a movie: the artwork's first unmuted audio track whose file
// can be found, played from the start of its file at the movie time of the
// track's start frame (silence before it, as in playback) and cut where the
// pictures end. The track's mixing settings (trim, volume, pan, fades, loop,
// solo) play no part.

#include "model/Artwork.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace ferno {

class AudioMuxInput;
class VideoFileWriter;

// The index of the track a movie takes its sound from, or nothing.
std::optional<std::size_t> audioTrackForMovie(const Artwork& artwork);

class AudioMux {
public:
    // Opens the chosen track's file. Without a track, or with a file that
    // cannot be decoded, the movie has no sound; a file refused for what it
    // declares (rate, channels, length) also leaves a notice for the user.
    // `frameTimes` are the movie's frame durations in milliseconds: the
    // sound starts at the sum of those before the track's start frame.
    static AudioMux prepare(const Artwork& artwork, std::span<const std::int64_t> frameTimes = {});
    // Movie time in milliseconds where the sound begins.
    std::int64_t startMs() const { return startMs_; }

    AudioMux();
    AudioMux(AudioMux&&) noexcept;
    AudioMux& operator=(AudioMux&&) noexcept;
    ~AudioMux();

    bool hasSound() const { return input_ != nullptr; }
    const std::string& notice() const { return notice_; }

    // Hands the writer the sound up to endMs of movie time (nothing past the
    // end of the file). Throws VideoEncodeError as the writer does.
    void copyUntil(VideoFileWriter& writer, std::int64_t endMs);

private:
    std::unique_ptr<AudioMuxInput> input_;
    std::string notice_;
    std::int64_t startMs_ = 0;
    bool ended_ = false;
};

} // namespace ferno
