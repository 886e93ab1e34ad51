/*
 * Reduces a sound to one loudness value per frame at the given fps. It decodes mono blocks at the
 * file's own rate and sums squares until the running sample number reaches the slice's end. Slices
 * after the end of the sound stay 0.
 */
#include "platform/media/AudioWaveform.h"

#include "platform/media/AudioFileDecoder.h"

#include <cmath>

namespace ferno {

std::optional<std::vector<float>> waveformSamples(const std::string& path, std::int64_t frameCount, double fps,
    const std::atomic<bool>* cancel)
{
    if (frameCount < 0 || frameCount > waveformMaxSlices || !(fps > 0) || !std::isfinite(fps))
        return std::nullopt;
    auto decoder = AudioFileDecoder::open(path, {.channels = 1, .sampleRate = 0, .guard = {.cancel = cancel}});
    if (!decoder)
        return std::nullopt;
    std::vector<float> values(std::size_t(frameCount), 0.0f);
    if (frameCount == 0)
        return values;
    const double sr = decoder->sampleRate();
    // Slice i covers samples [floor(sr * i / fps), floor(sr * (i + 1) / fps)).
    auto sliceStart = [&](std::int64_t i) { return std::int64_t(std::floor(sr * double(i) / fps)); };
    const auto maxSamples = std::int64_t(waveformMaxSeconds * sr);

    std::int64_t slice = 0;
    std::int64_t sliceEnd = sliceStart(1);
    double sum = 0;
    std::int64_t count = 0;
    std::int64_t sample = 0;
    auto closeSlice = [&] {
        // The root mean square, rooted once more to lift quiet sound: a mean square of 0.0001
        // gives 0.1, not 0.01.
        values[std::size_t(slice)] = count > 0 ? float(std::sqrt(std::sqrt(sum / double(count)))) : 0.0f;
        sum = 0;
        count = 0;
        ++slice;
        sliceEnd = sliceStart(slice + 1);
    };
    std::vector<float> block;
    while (slice < frameCount && sample < maxSamples) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return std::nullopt;
        block.clear();
        if (decoder->read(block, 4096) == 0)
            break;
        for (float v : block) {
            // A loop, since slices can be empty when fps exceeds the sample rate; those become 0.
            while (slice < frameCount && sample >= sliceEnd)
                closeSlice();
            if (slice >= frameCount || sample >= maxSamples)
                break;
            sum += double(v) * double(v);
            ++count;
            ++sample;
        }
    }
    // A cancelled read also returns 0 and leaves the loop, so the flag is asked again before a
    // partial result could be returned.
    if (cancel && cancel->load(std::memory_order_relaxed))
        return std::nullopt;
    // The slice the sound ended in is averaged over the samples it had.
    if (slice < frameCount && count > 0)
        closeSlice();
    return values;
}

} // namespace ferno
