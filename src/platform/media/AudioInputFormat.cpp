/*
 * Opens audio files through FFmpeg with a fixed choice of formats and protocol. The caller's guard
 * is hooked in before the open, so FFmpeg can ask it during the open and during later reads.
 */
#include "platform/media/AudioInputFormat.h"

#include "base/Clock.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace ferno {

namespace {

int interrupted(void* opaque) { return static_cast<const AudioReadGuard*>(opaque)->stopped() ? 1 : 0; }

} // namespace

bool AudioReadGuard::stopped() const
{
    // Relaxed order is enough, as the flag hands over no other data.
    if (cancel && cancel->load(std::memory_order_relaxed)) return true;
    return clock && clock->now() > deadline;
}

int openAudioInput(AVFormatContext** format, const std::string& path, const AudioReadGuard* guard)
{
    *format = avformat_alloc_context();
    if (!*format) return AVERROR(ENOMEM);
    if (guard) (*format)->interrupt_callback = {interrupted, const_cast<AudioReadGuard*>(guard)};
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", audioDemuxerWhitelist, 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // On failure the context is freed and *format set to null.
    const int result = avformat_open_input(format, path.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    return result;
}

} // namespace ferno
