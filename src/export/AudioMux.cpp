#include "export/AudioMux.h"

#include "model/AudioTrackFile.h"
#include "model/AudioTrackPlay.h"
#include "platform/media/AudioFileCheck.h"
#include "platform/media/AudioMixer.h"
#include "platform/media/VideoEncoder.h"

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

// The mix is made ahead of time, not heard: no output reports back, so the
// mixer's clock never needs to move.
class StillClock final : public Clock {
public:
    double now() const override { return 0; }
};

const StillClock stillClock;

// The mix is set anew this often (movie samples): fades ramp linearly
// between these points, as finely as a person hears them.
constexpr std::int64_t settingSamples = movieAudioSampleRate / 100;

} // namespace

struct AudioMux::Voice {
    AudioTrack track;
    std::shared_ptr<AudioMixer::Voice> voice;
    double startSeconds = 0; // movie time of the track's start frame
    // The file position the voice reaches at the end of the last block when
    // it plays on; none while it is silent.
    std::optional<double> expected;
};

std::vector<std::size_t> audioTracksForMovie(const Artwork& artwork)
{
    std::vector<std::size_t> out;
    // A track whose file has gone is passed over, as playback passes it.
    for (std::size_t i = 0; i < artwork.audioTracks.size(); ++i)
        if (isTrackAudible(artwork.audioTracks[i], artwork.audioTracks) && resolveAudioTrackURL(artwork.audioTracks[i]))
            out.push_back(i);
    return out;
}

AudioMux::AudioMux() = default;
AudioMux::AudioMux(AudioMux&&) noexcept = default;
AudioMux& AudioMux::operator=(AudioMux&&) noexcept = default;
AudioMux::~AudioMux() = default;

AudioMux AudioMux::prepare(const Artwork& artwork, std::span<const std::int64_t> frameTimes)
{
    AudioMux mux;
    mux.mixer_ = std::make_unique<AudioMixer>(stillClock, movieAudioSampleRate);
    for (const std::size_t index : audioTracksForMovie(artwork)) {
        const AudioTrack& track = artwork.audioTracks[index];
        // A start frame from a file may lie anywhere: before the first frame
        // is frame 0, past the last the track never starts.
        if (track.startFrame >= std::int64_t(frameTimes.size()) && !frameTimes.empty()) continue;
        const auto before = std::size_t(std::clamp<std::int64_t>(track.startFrame, 0, std::int64_t(frameTimes.size())));
        std::int64_t startMs = 0;
        for (std::size_t i = 0; i < before; ++i) startMs += std::max<std::int64_t>(frameTimes[i], 0);
        const auto path = resolveAudioTrackURL(track);
        if (!path) continue;
        const AudioFileCheck check = checkAudioFile(*path);
        if (!check.refusal.empty() && mux.notice_.empty())
            mux.notice_ = "The movie lacks the sound of the audio track “" + track.name
                + "”: its file was refused because " + check.refusal + ".";
        if (!check.usable) continue;
        auto voice = mux.mixer_->addVoice(*path);
        if (!voice) continue;
        mux.voices_.push_back({track, std::move(voice), double(startMs) / 1000.0, std::nullopt});
    }
    return mux;
}

std::optional<double> AudioMux::nextBoundary(const Voice& v, double t)
{
    const double rate = trackRate(v.track);
    const double length = v.track.playableEnd() - v.track.trimStart;
    if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
    if (t < v.startSeconds) return v.startSeconds;
    const double pass = length / rate; // movie seconds of one pass over the region
    const double passes = std::floor((t - v.startSeconds) / pass) + 1;
    if (v.track.loopMode == AudioLoopMode::once && passes > 1) return std::nullopt;
    return v.startSeconds + passes * pass;
}

void AudioMux::copyUntil(VideoFileWriter& writer, std::int64_t endMs)
{
    if (voices_.empty()) return;
    // Whole samples up to the end time, rounded to the nearest.
    // (No movie lasts the 35 years the clamp allows, so it cuts nothing.)
    const std::int64_t ms = std::clamp<std::int64_t>(endMs, 0, std::int64_t {1} << 40);
    const std::int64_t target = (ms * movieAudioSampleRate + 500) / 1000;
    std::vector<float> block;
    while (writer.audioSamples() < target) {
        const std::int64_t at = writer.audioSamples();
        const double t = double(at) / movieAudioSampleRate;
        // A block ends where any voice starts, wraps or ends, so each of
        // these falls on a block's first sample.
        std::int64_t count = std::min(target - at, settingSamples);
        for (const Voice& v : voices_)
            if (const auto b = nextBoundary(v, t)) {
                const auto boundary = std::int64_t(std::ceil(*b * movieAudioSampleRate - 1e-6));
                if (boundary > at) count = std::min(count, boundary - at);
            }
        const double seconds = double(count) / movieAudioSampleRate;
        for (Voice& v : voices_) {
            const auto position = trackFilePosition(v.track, t - v.startSeconds);
            if (!position) {
                if (v.expected) v.voice->stop();
                v.expected.reset();
                continue;
            }
            const double rate = trackRate(v.track);
            // Seek only where playing on would not be there (the start, a
            // wrap): elsewhere the voice plays on without a seam.
            if (!v.expected || std::abs(*v.expected - *position) > 1e-4) {
                v.voice->setCurrentTime(*position);
                v.voice->play();
                v.voice->setVolume(trackVolumeAt(v.track, *position), 0);
            }
            v.voice->setRate(float(rate));
            v.voice->setPan(v.track.pan);
            const double end = *position + rate * seconds;
            v.voice->setVolume(trackVolumeAt(v.track, end), seconds);
            v.expected = end;
        }
        block.assign(std::size_t(count) * AudioMixer::channels, 0.0f);
        mixer_->render(block.data(), std::size_t(count));
        // Heard at once: the voices forget the positions they have passed.
        mixer_->setHeardFrames(mixer_->renderedFrames());
        // What the output would clip, the movie clips.
        for (float& s : block) s = std::clamp(s, -1.0f, 1.0f);
        writer.addAudio(block);
    }
}

} // namespace ferno
