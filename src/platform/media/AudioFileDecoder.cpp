/*
 * Opens an audio file with FFmpeg and hands out its main audio stream as interleaved float
 * samples, in one or two channels at a chosen rate. Packets go from the demuxer through the codec
 * and the resampler into the pending buffer, which read drains, calling decodeMore when it runs
 * dry. open builds this whole chain or returns nullptr. seek moves the demuxer, empties the later
 * stages and leaves a count of frames for read to drop. The methods share one State without a
 * lock, so calls on one decoder must not overlap.
 */
#include "platform/media/AudioFileDecoder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace ferno {

// Owns the FFmpeg objects. It stays at one heap address while its unique_ptr moves, which keeps
// the guard's address valid for the format context.
struct AudioFileDecoder::State {
    AudioReadGuard guard; // the format context's interrupt callback points here
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    int outChannels = 2;
    int outRate = 0;
    std::vector<float> pending; // converted frames not yet handed out
    // Counted in samples, not frames: after 100 stereo frames it stands at 200.
    std::size_t pendingOffset = 0;
    std::int64_t skipFrames = 0; // dropped after a seek to land exactly
    // inputDone means the demuxer gave its last packet, though the codec may still hold frames;
    // ended means nothing more will enter pending, though pending may still hold samples.
    bool inputDone = false;
    bool ended = false;

    // The free functions accept null pointers, so open may return at any step with the chain half
    // built. The format is closed here, before the guard member is destroyed.
    ~State()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&swr);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

AudioFileDecoder::AudioFileDecoder(std::unique_ptr<State> state) : s_(std::move(state)) {}
AudioFileDecoder::~AudioFileDecoder() = default;

std::unique_ptr<AudioFileDecoder> AudioFileDecoder::open(const std::string& path, Output output)
{
    // Devices and FIFOs would block or never end; a folder is no sound.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || ec)
        return nullptr;
    auto s = std::make_unique<State>();
    s->guard = output.guard;
    if (openAudioInput(&s->format, path, &s->guard) < 0)
        return nullptr;
    if (avformat_find_stream_info(s->format, nullptr) < 0)
        return nullptr;
    const AVCodec* decoder = nullptr;
    s->stream = av_find_best_stream(s->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (s->stream < 0 || !decoder)
        return nullptr;
    s->codec = avcodec_alloc_context3(decoder);
    if (!s->codec || avcodec_parameters_to_context(s->codec, s->format->streams[s->stream]->codecpar) < 0)
        return nullptr;
    if (avcodec_open2(s->codec, decoder, nullptr) < 0)
        return nullptr;
    if (s->codec->sample_rate <= 0 || s->codec->sample_rate > 768000 || s->codec->ch_layout.nb_channels <= 0)
        return nullptr;
    // Lets the demuxer drop packets of the other streams early; decodeMore still checks the stream
    // index of what arrives.
    for (unsigned i = 0; i < s->format->nb_streams; ++i)
        if (int(i) != s->stream)
            s->format->streams[i]->discard = AVDISCARD_ALL;

    // A channel count other than 1 gives stereo, and a rate of 0 or below keeps the file's own.
    s->outChannels = output.channels == 1 ? 1 : 2;
    s->outRate = output.sampleRate > 0 ? output.sampleRate : s->codec->sample_rate;
    // A layout of unspecified order carries only a count, so the usual layout for that count
    // stands in: 2 channels become stereo.
    AVChannelLayout inLayout{};
    if (s->codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inLayout, s->codec->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&inLayout, &s->codec->ch_layout);
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, s->outChannels);
    int ok = swr_alloc_set_opts2(&s->swr, &outLayout, AV_SAMPLE_FMT_FLT, s->outRate, &inLayout,
        s->codec->sample_fmt, s->codec->sample_rate, 0, nullptr);
    if (ok >= 0 && s->outChannels == 1 && inLayout.nb_channels > 1) {
        // Mono output is the first channel alone, not a downmix.
        std::vector<double> matrix(std::size_t(inLayout.nb_channels), 0.0);
        // The matrix has a row per output channel and a column per input channel, so six channels
        // to mono is 1, 0, 0, 0, 0, 0. It must be set before swr_init, which builds the mixing
        // from it.
        matrix[0] = 1.0;
        ok = swr_set_matrix(s->swr, matrix.data(), inLayout.nb_channels);
    } else if (ok >= 0 && s->outChannels == 2 && inLayout.nb_channels == 1) {
        // A mono file plays at full level on both sides, not 3 dB down.
        const double matrix[2] = {1.0, 1.0};
        ok = swr_set_matrix(s->swr, matrix, 1);
    }
    // Both layouts are released before the result is tested, so the failure path frees them too.
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (ok < 0 || swr_init(s->swr) < 0)
        return nullptr;
    s->packet = av_packet_alloc();
    s->frame = av_frame_alloc();
    if (!s->packet || !s->frame)
        return nullptr;
    return std::unique_ptr<AudioFileDecoder>(new AudioFileDecoder(std::move(s)));
}

int AudioFileDecoder::sampleRate() const { return s_->outRate; }
int AudioFileDecoder::channels() const { return s_->outChannels; }
int AudioFileDecoder::sourceSampleRate() const { return s_->codec->sample_rate; }
int AudioFileDecoder::sourceChannels() const { return s_->codec->ch_layout.nb_channels; }

// The length the file declares, not one counted by decoding; 0 when it declares none.
double AudioFileDecoder::durationSeconds() const
{
    const AVStream* st = s_->format->streams[s_->stream];
    if (st->duration > 0 && st->time_base.den > 0)
        return double(st->duration) * av_q2d(st->time_base);
    if (s_->format->duration > 0)
        return double(s_->format->duration) / AV_TIME_BASE;
    return 0;
}

// Flushing at the end sets ended while the last samples still wait in pending, so both must be
// checked.
bool AudioFileDecoder::atEnd() const { return s_->ended && s_->pendingOffset >= s_->pending.size(); }

// Converts one decoded frame (or flushes the resampler) into pending.
static bool convertInto(AudioFileDecoder* /*unused*/, SwrContext* swr, const AVFrame* frame, int outRate, int inRate,
    int channels, std::vector<float>& pending)
{
    const int inSamples = frame ? frame->nb_samples : 0;
    // Room for what the resampler still holds plus the new input, at the output rate, rounded up,
    // with 32 to spare: 1024 samples from 44100 to 48000 Hz with no delay give 1115 + 32 = 1147.
    const int capacity = int(av_rescale_rnd(swr_get_delay(swr, inRate) + inSamples, outRate, inRate, AV_ROUND_UP)) + 32;
    if (capacity <= 0)
        return false;
    const std::size_t base = pending.size();
    pending.resize(base + std::size_t(capacity) * std::size_t(channels));
    // Taken after the resize, which may move the buffer. Packed float output has a single plane,
    // so one pointer serves any channel count.
    std::uint8_t* out = reinterpret_cast<std::uint8_t*>(pending.data() + base);
    const int got = swr_convert(swr, &out, capacity, frame ? const_cast<const std::uint8_t**>(frame->extended_data) : nullptr,
        inSamples);
    // Cuts the buffer back to the frames really written; after an error it is as long as before
    // the call.
    pending.resize(base + std::size_t(std::max(got, 0)) * std::size_t(channels));
    return got >= 0;
}

// True means one frame was converted, even if the resampler kept all its samples for later. False
// means ended is set, but flushing may still have added samples, so read looks at pending before
// it stops.
bool AudioFileDecoder::decodeMore()
{
    State& s = *s_;
    while (true) {
        // The codec is emptied first; a packet is sent only once it asks for input, so it has room
        // for it.
        const int r = avcodec_receive_frame(s.codec, s.frame);
        if (r == 0) {
            const bool ok = convertInto(this, s.swr, s.frame, s.outRate, s.codec->sample_rate, s.outChannels, s.pending);
            av_frame_unref(s.frame);
            if (!ok) {
                s.ended = true;
                return false;
            }
            return true;
        }
        if (r == AVERROR_EOF) {
            // A null frame makes the resampler give up the samples it held back.
            convertInto(this, s.swr, nullptr, s.outRate, s.codec->sample_rate, s.outChannels, s.pending);
            s.ended = true;
            return false;
        }
        if (r != AVERROR(EAGAIN)) {
            s.ended = true;
            return false;
        }
        if (s.inputDone) {
            s.ended = true;
            return false;
        }
        const int rr = av_read_frame(s.format, s.packet);
        // A read error counts as the end of the input. The null packet makes the codec give out
        // the frames it still holds and then report its end.
        if (rr < 0) {
            s.inputDone = true;
            avcodec_send_packet(s.codec, nullptr);
            continue;
        }
        if (s.packet->stream_index == s.stream) {
            // A damaged packet is skipped, not the end of the file.
            avcodec_send_packet(s.codec, s.packet);
        }
        av_packet_unref(s.packet);
    }
}

// Appends to out without clearing it and returns the frames added, not samples. Fewer than
// maxFrames means the sound has ended.
std::size_t AudioFileDecoder::read(std::vector<float>& out, std::size_t maxFrames)
{
    State& s = *s_;
    const std::size_t ch = std::size_t(s.outChannels);
    std::size_t added = 0;
    while (added < maxFrames) {
        if (s.pendingOffset >= s.pending.size()) {
            s.pending.clear();
            s.pendingOffset = 0;
            if (s.ended || !decodeMore()) {
                if (s.pending.empty())
                    break;
            }
            continue;
        }
        std::size_t available = (s.pending.size() - s.pendingOffset) / ch;
        // Frames dropped for a seek do not count as added. With 1500 to skip and blocks of 1024,
        // the first block goes whole and 476 frames of the second.
        if (s.skipFrames > 0) {
            const std::size_t skip = std::min<std::size_t>(available, std::size_t(s.skipFrames));
            s.pendingOffset += skip * ch;
            s.skipFrames -= std::int64_t(skip);
            continue;
        }
        const std::size_t take = std::min(available, maxFrames - added);
        out.insert(out.end(), s.pending.begin() + std::ptrdiff_t(s.pendingOffset),
            s.pending.begin() + std::ptrdiff_t(s.pendingOffset + take * ch));
        s.pendingOffset += take * ch;
        added += take;
    }
    return added;
}

bool AudioFileDecoder::seek(double seconds)
{
    State& s = *s_;
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    const AVStream* st = s.format->streams[s.stream];
    // Seconds become stream ticks by way of microseconds: 1.5 s is 66150 ticks of 1/44100 s. The
    // stream's start time is added below, as its timestamps need not begin at 0.
    const std::int64_t ts = av_rescale_q(std::int64_t(seconds * AV_TIME_BASE), AVRational{1, AV_TIME_BASE}, st->time_base);
    const std::int64_t start = st->start_time == AV_NOPTS_VALUE ? 0 : st->start_time;
    // When the target is refused the stream's start is tried. If that fails too, the codec and
    // pending are left as they were.
    if (av_seek_frame(s.format, s.stream, start + ts, AVSEEK_FLAG_BACKWARD) < 0
        && av_seek_frame(s.format, s.stream, start, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    // Also takes the codec out of its drained state, so decoding can go on after the end was
    // reached. Restarting the resampler drops samples kept from the old position.
    avcodec_flush_buffers(s.codec);
    swr_init(s.swr);
    s.pending.clear();
    s.pendingOffset = 0;
    s.inputDone = false;
    s.ended = false;
    // Decode from the keyframe before the target and drop what comes before it.
    std::int64_t landed = -1;
    // Pumps packets as decodeMore does, but stops at the first frame, since its timestamp tells
    // how far before the target decoding began.
    while (landed < 0) {
        const int r = avcodec_receive_frame(s.codec, s.frame);
        if (r == 0) {
            const std::int64_t pts = s.frame->best_effort_timestamp;
            const double at = pts == AV_NOPTS_VALUE ? 0.0 : double(pts - start) * av_q2d(st->time_base);
            // Counted at the output rate, because read drops converted frames: a target of 2.0 s
            // and a frame at 1.98 s at 48000 Hz skip 960. A frame past the target skips none.
            const double skip = std::max(0.0, seconds - at) * s.outRate;
            convertInto(this, s.swr, s.frame, s.outRate, s.codec->sample_rate, s.outChannels, s.pending);
            av_frame_unref(s.frame);
            s.skipFrames = std::int64_t(std::llround(skip));
            landed = 1;
            break;
        }
        if (r == AVERROR_EOF || (r != AVERROR(EAGAIN))) {
            // The stream ended before a frame came. The seek still succeeds; pending is empty, so
            // atEnd is true at once and read adds nothing.
            s.ended = true;
            return true;
        }
        const int rr = av_read_frame(s.format, s.packet);
        if (rr < 0) {
            s.inputDone = true;
            avcodec_send_packet(s.codec, nullptr);
            continue;
        }
        if (s.packet->stream_index == s.stream)
            avcodec_send_packet(s.codec, s.packet);
        av_packet_unref(s.packet);
    }
    return true;
}

} // namespace ferno
