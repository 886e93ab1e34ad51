/*
 * Judges an audio file by the rate, channels and length its container declares. checkAudioFile
 * lets only a regular file reach probe, and audioFileRefusal holds the facts probe found against
 * the limits. A file that yields no facts comes back unusable with an empty refusal, which tells
 * it apart from one refused for what it declares.
 */
#include "platform/media/AudioFileCheck.h"

#include "platform/media/AudioInputFormat.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

namespace ferno {

namespace {

// The declared facts of the file's main audio stream, read from its
// container without decoding; nothing when it holds no audio.
std::optional<AudioFileFacts> probe(const std::string& path)
{
    AVFormatContext* format = nullptr;
    if (openAudioInput(&format, path, nullptr) < 0) return std::nullopt;
    std::optional<AudioFileFacts> facts;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (index >= 0) {
            const AVStream* stream = format->streams[index];
            AudioFileFacts f;
            f.sampleRate = stream->codecpar->sample_rate;
            f.channels = stream->codecpar->ch_layout.nb_channels;
            // The stream's own length comes first, in its time base: 441000 ticks of 1/44100 s are
            // 10 s. The container's length, in microseconds, is the fallback; with neither, the
            // duration stays 0, which audioFileRefusal accepts.
            if (stream->duration > 0 && stream->time_base.num > 0 && stream->time_base.den > 0)
                f.durationSeconds = double(stream->duration) * av_q2d(stream->time_base);
            else if (format->duration > 0)
                f.durationSeconds = double(format->duration) / AV_TIME_BASE;
            facts = f;
        }
    }
    avformat_close_input(&format);
    return facts;
}

} // namespace

std::string audioFileRefusal(const AudioFileFacts& facts)
{
    if (facts.sampleRate < 1 || facts.sampleRate > maxAudioFileSampleRate)
        return "its sample rate of " + std::to_string(facts.sampleRate) + " Hz is not one Ferno takes (1 to "
            + std::to_string(maxAudioFileSampleRate) + " Hz)";
    if (facts.channels < 1 || facts.channels > maxAudioFileChannels)
        return "it has " + std::to_string(facts.channels) + " channels; Ferno takes 1 to "
            + std::to_string(maxAudioFileChannels);
    // NaN fails both comparisons, so it needs the isfinite test to be refused. Exactly 24 hours
    // still passes.
    if (!std::isfinite(facts.durationSeconds) || facts.durationSeconds < 0
        || facts.durationSeconds > maxAudioFileSeconds)
        return "it says it lasts longer than " + std::to_string(int(maxAudioFileSeconds / 3600)) + " hours";
    return {};
}

AudioFileCheck checkAudioFile(const std::string& path)
{
    AudioFileCheck check;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || ec) return check;
    const auto facts = probe(path);
    if (!facts) return check;
    check.refusal = audioFileRefusal(*facts);
    check.usable = check.refusal.empty();
    return check;
}

} // namespace ferno
