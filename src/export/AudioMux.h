#pragma once

// The sound of a movie: the mix the timeline plays. Every audible track
// (not muted, and soloed when any track is) whose file can be found plays
// from its start frame's movie time, from its trim start, at its pitch,
// volume, pan and fades, looping over its trimmed region as its loop mode
// says; the mix is cut where the pictures end. The tracks are voices of
// the timeline's own mixer, run at the movie's rate instead of live.

#include "model/Artwork.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ferno {

class AudioMixer;
class VideoFileWriter;

// The indices of the tracks the movie's sound mixes (audible, with a file
// that can be found), in list order.
std::vector<std::size_t> audioTracksForMovie(const Artwork& artwork);

class AudioMux {
public:
    // Opens the tracks' files. With no track whose file decodes, the movie
    // has no sound; a file refused for what it declares (rate, channels,
    // length) also leaves a notice for the user. `frameTimes` are the
    // movie's frame durations in milliseconds: a track starts at the sum of
    // those before its start frame (never, past the last frame).
    static AudioMux prepare(const Artwork& artwork, std::span<const std::int64_t> frameTimes = {});

    AudioMux();
    AudioMux(AudioMux&&) noexcept;
    AudioMux& operator=(AudioMux&&) noexcept;
    ~AudioMux();

    bool hasSound() const { return !voices_.empty(); }
    const std::string& notice() const { return notice_; }

    // Hands the writer the mix up to endMs of movie time. Throws
    // VideoEncodeError as the writer does.
    void copyUntil(VideoFileWriter& writer, std::int64_t endMs);

private:
    struct Voice;
    // The movie time (seconds) after t where a voice's sound next starts,
    // wraps or ends; none when it never changes again.
    static std::optional<double> nextBoundary(const Voice& voice, double t);

    std::unique_ptr<AudioMixer> mixer_;
    std::vector<Voice> voices_;
    std::string notice_;
};

} // namespace ferno
