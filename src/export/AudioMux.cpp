#include "export/AudioMux.h"

#include "model/AudioTrackFile.h"
#include "platform/media/AudioMuxInput.h"
#include "platform/media/VideoEncoder.h"

#include <algorithm>
#include <vector>

namespace ferno {

std::optional<std::size_t> audioTrackForMovie(const Artwork& artwork)
{
    // A track whose file has gone is passed over, as playback passes it.
    for (std::size_t i = 0; i < artwork.audioTracks.size(); ++i)
        if (!artwork.audioTracks[i].isMuted && resolveAudioTrackURL(artwork.audioTracks[i])) return i;
    return std::nullopt;
}

AudioMux::AudioMux() = default;
AudioMux::AudioMux(AudioMux&&) noexcept = default;
AudioMux& AudioMux::operator=(AudioMux&&) noexcept = default;
AudioMux::~AudioMux() = default;

AudioMux AudioMux::prepare(const Artwork& artwork, std::span<const std::int64_t> frameTimes)
{
    AudioMux mux;
    const auto index = audioTrackForMovie(artwork);
    if (!index) return mux;
    const AudioTrack& track = artwork.audioTracks[*index];
    // A start frame from a file may lie anywhere: before the first frame is
    // frame 0, past the last the sound never starts.
    const std::size_t before
        = std::size_t(std::clamp<std::int64_t>(track.startFrame, 0, std::int64_t(frameTimes.size())));
    for (std::size_t i = 0; i < before; ++i) mux.startMs_ += std::max<std::int64_t>(frameTimes[i], 0);
    const auto path = resolveAudioTrackURL(track);
    if (!path) return mux;
    AudioMuxInput::Opened opened = AudioMuxInput::open(*path);
    if (!opened.refusal.empty())
        mux.notice_ = "The movie has no sound: the file of the audio track “" + track.name + "” was refused because "
            + opened.refusal + ".";
    mux.input_ = std::move(opened.input);
    return mux;
}

void AudioMux::copyUntil(VideoFileWriter& writer, std::int64_t endMs)
{
    if (!input_ || ended_) return;
    // Whole samples up to the end time, rounded to the nearest.
    // (No file lasts the 35 years the clamp allows, so it cuts nothing.)
    const std::int64_t ms = std::clamp<std::int64_t>(endMs, 0, std::int64_t {1} << 40);
    const std::int64_t target = (ms * movieAudioSampleRate + 500) / 1000;
    // Silence until the track's start, then the file.
    const std::int64_t start = std::min(
        (std::clamp<std::int64_t>(startMs_, 0, std::int64_t {1} << 40) * movieAudioSampleRate + 500) / 1000, target);
    if (writer.audioSamples() < start) {
        const std::vector<float> silence(
            std::size_t(std::min<std::int64_t>(start - writer.audioSamples(), 8192)) * 2, 0.0f);
        while (writer.audioSamples() < start) {
            const std::size_t frames = std::size_t(std::min<std::int64_t>(start - writer.audioSamples(), 8192));
            writer.addAudio(std::span<const float>(silence).first(frames * 2));
        }
    }
    std::vector<float> chunk;
    while (writer.audioSamples() < target) {
        chunk.clear();
        const std::size_t want = std::size_t(std::min<std::int64_t>(target - writer.audioSamples(), 8192));
        if (input_->read(chunk, want) == 0) {
            ended_ = true;
            return;
        }
        writer.addAudio(chunk);
    }
}

} // namespace ferno
