/*
 * Measures an audio file and refuses it, with a message for the user, when it falls outside the
 * given limits. One guard, built first, covers both the open and the reads. The declared channel
 * count, rate and length are checked before any sample is asked for; counting decoded samples is
 * the fallback for a file without a usable length.
 */
#include "platform/media/AudioFileProbe.h"

#include "platform/media/AudioFileDecoder.h"

#include "base/Clock.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace ferno {

namespace {

AudioProbeResult refused(std::string message) { return {std::nullopt, std::move(message)}; }

std::string wholeNumber(double v)
{
    // The cast drops the fraction: 60.0 becomes "60", where to_string on the double would give
    // "60.000000", and 1.5 becomes "1".
    return std::to_string(static_cast<long long>(v));
}

} // namespace

AudioProbeResult probeAudioFile(const std::string& path, const AudioFileLimits& limits)
{
    const Clock& clock = limits.clock ? *limits.clock : SteadyClock::shared();
    const AudioReadGuard guard {limits.cancel, &clock, clock.now() + limits.maxProbeSeconds};
    const auto stopped = [&] {
        return refused(limits.cancel && limits.cancel->load() ? "Reading the audio file was cancelled."
                                                              : "Reading the audio file took too long.");
    };
    auto decoder = AudioFileDecoder::open(path, {.channels = 1, .sampleRate = 0, .guard = guard});
    // Asked before the null check, because open() also returns nothing when the guard stopped it
    // and the user should read that reason.
    if (guard.stopped()) return stopped();
    if (!decoder) return refused("The file could not be read as audio.");
    AudioFileInfo info;
    info.channels = decoder->sourceChannels();
    info.sampleRate = decoder->sourceSampleRate();
    if (info.channels < 1 || info.channels > limits.maxChannels)
        return refused("The audio file has more than " + std::to_string(limits.maxChannels) + " channels.");
    if (info.sampleRate < 1 || info.sampleRate > limits.maxSampleRate)
        return refused("The audio file's sample rate of " + std::to_string(info.sampleRate) + " Hz is not supported.");
    const std::string tooLong = "The audio file is longer than " + wholeNumber(limits.maxSeconds / 60) + " minutes.";

    double seconds = decoder->durationSeconds();
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    if (seconds > limits.maxSeconds) return refused(tooLong);
    if (seconds == 0) {
        // The container does not say: count the samples, never past the limit.
        const auto maxFrames = std::int64_t(limits.maxSeconds * decoder->sampleRate());
        std::int64_t frames = 0;
        std::vector<float> block;
        // At exactly the limit one more read is made, to tell a file that ends there from a longer
        // one. With 3600 s at 44,100 Hz, 158,760,000 frames pass and one more is refused.
        while (frames <= maxFrames) {
            if (guard.stopped()) return stopped();
            block.clear();
            const std::size_t got = decoder->read(block, 8192);
            if (got == 0) break;
            frames += std::int64_t(got);
        }
        if (frames > maxFrames) return refused(tooLong);
        seconds = double(frames) / double(decoder->sampleRate());
    }
    info.durationSeconds = seconds;
    return {info, {}};
}

} // namespace ferno
