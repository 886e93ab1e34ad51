#pragma once

// The sound of a movie: the artwork's first unmuted audio track whose file
// can be found, played from the start of its file at movie time 0 and cut
// where the pictures end. The track's placement and mixing settings (start
// frame, trim, volume, pan, fades, loop, solo) play no part.

#include "model/Artwork.h"

#include <cstdint>
#include <memory>
#include <optional>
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
    static AudioMux prepare(const Artwork& artwork);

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
    bool ended_ = false;
};

} // namespace ferno
