/*
 * Turns RGBA pictures and float sound into one movie file through FFmpeg. The constructor sets up
 * the encoders, the streams and the header; each picture is then converted, sent to its encoder,
 * and the packets that come out are written at once. Sound waits in a buffer until a whole encoder
 * frame is there. Both paths share one packet and one drain loop. The finishing call flushes both
 * encoders before it writes the index, and after it no picture is accepted.
 */
#include "platform/media/VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace ferno {

namespace {

std::string errorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// FFmpeg reports failure as a negative number. Zero and positive results pass, since some calls
// return a positive value on success.
void check(int code, const char* what)
{
    if (code < 0) throw VideoEncodeError(std::string(what) + ": " + errorText(code));
}

} // namespace

// Owns the FFmpeg objects through raw pointers that start as null. It is built before the writer's
// constructor does anything that can throw, so a constructor that fails halfway still releases
// what it had made.
struct VideoFileWriter::State {
    VideoEncoderSettings settings;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    // Belongs to format and is freed with it, as is audioStream, so neither appears in the
    // destructor.
    AVStream* stream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;
    bool finished = false;
    // Each picture's length, by its start: packets come out in order, one a
    // picture, and carry it so the last picture keeps its full time.
    std::map<std::int64_t, std::int64_t> durations;
    // The picture as the converter reads it: its vector code reads whole
    // blocks, past the end of a row and of the picture, so each row starts
    // aligned and the rows end in room it may read.
    std::vector<std::uint8_t> source;
    int sourceStride = 0;

    // The sound track, when asked for.
    AVCodecContext* audioCodec = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* audioFrame = nullptr;
    std::vector<float> audioPending; // interleaved, less than one encoder frame
    std::int64_t audioPts = 0; // samples sent to the encoder
    std::int64_t audioTotal = 0; // samples handed in

    ~State()
    {
        // The file handle hangs on format, so it is closed before format is freed. After a
        // complete finish it is already null and this does nothing.
        if (format && format->pb) avio_closep(&format->pb);
        if (format) avformat_free_context(format);
        avcodec_free_context(&codec);
        avcodec_free_context(&audioCodec);
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_frame_free(&audioFrame);
        av_packet_free(&packet);
    }

    // Moves the waiting packets from one encoder to the file. It returns when the encoder wants
    // more input (EAGAIN) or, after a flush, has nothing left (EOF). It runs after each send, so
    // packets do not pile up in the encoder.
    void drain(AVCodecContext* from, AVStream* to, bool video)
    {
        for (;;) {
            const int r = avcodec_receive_packet(from, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
            check(r, video ? "Encoding a video frame failed" : "Encoding the sound failed");
            if (video) {
                // The keys are start times in the encoder's time base, so the lookup has to come
                // before the packet's times are rescaled. The entry is erased once used, which
                // keeps the map small.
                const auto d = durations.find(packet->pts);
                if (d != durations.end()) {
                    packet->duration = d->second;
                    durations.erase(d);
                }
            }
            // The muxer may choose its own stream time base when the header is written, so the
            // encoder's units cannot be written as they are.
            av_packet_rescale_ts(packet, from->time_base, to->time_base);
            packet->stream_index = to->index;
            const int w = av_interleaved_write_frame(format, packet);
            // Released before the result is checked, so a throw does not leave data in the shared
            // packet.
            av_packet_unref(packet);
            check(w, "Writing the movie failed");
        }
    }

    // Adds the sound stream and opens its encoder. This must happen before the header is written,
    // because the header describes the streams.
    void openAudio()
    {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac) throw VideoEncodeError("The AAC sound encoder is not available.");
        audioStream = avformat_new_stream(format, nullptr);
        audioCodec = avcodec_alloc_context3(aac);
        audioFrame = av_frame_alloc();
        if (!audioStream || !audioCodec || !audioFrame) throw VideoEncodeError("Out of memory for the movie.");
        AVCodecContext* a = audioCodec;
        // Planar floats: each channel has its own array, which is why sendAudio splits the
        // interleaved input.
        a->sample_fmt = AV_SAMPLE_FMT_FLTP;
        a->sample_rate = movieAudioSampleRate;
        av_channel_layout_default(&a->ch_layout, movieAudioChannels);
        a->bit_rate = movieAudioBitRate;
        // One tick is one sample, so audioPts can count samples and serve directly as the time
        // stamp.
        a->time_base = AVRational {1, movieAudioSampleRate};
        if (format->oformat->flags & AVFMT_GLOBALHEADER) a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(a, aac, nullptr), "The sound encoder refused its settings");
        // Copied only after the encoder is open, because opening it fills in the setup data the
        // container stores.
        check(avcodec_parameters_from_context(audioStream->codecpar, a), "The sound stream could not be set up");
        audioStream->time_base = a->time_base;
    }

    // Encodes the first `frames` pending stereo samples and drops them.
    void sendAudio(int frames)
    {
        sendAudio(frames, 0);
        audioPending.erase(audioPending.begin(), audioPending.begin() + std::ptrdiff_t(frames) * 2);
    }

    // Encodes `frames` pending stereo samples from sample `first` on.
    void sendAudio(int frames, std::size_t first)
    {
        // Unreferencing a frame resets its form, so it is set each time.
        audioFrame->format = audioCodec->sample_fmt;
        audioFrame->sample_rate = audioCodec->sample_rate;
        check(av_channel_layout_copy(&audioFrame->ch_layout, &audioCodec->ch_layout), "Out of memory for the movie");
        audioFrame->nb_samples = frames;
        // The buffer's size follows from the format, channel layout and sample count, so all three
        // are set before this call.
        check(av_frame_get_buffer(audioFrame, 0), "Out of memory for the movie");
        float* left = reinterpret_cast<float*>(audioFrame->data[0]);
        float* right = reinterpret_cast<float*>(audioFrame->data[1]);
        for (int i = 0; i < frames; ++i) {
            // Stereo sample n sits at floats 2n and 2n + 1: with first = 1024 and i = 0, left
            // reads float 2048 and right 2049.
            left[i] = audioPending[(first + std::size_t(i)) * 2];
            right[i] = audioPending[(first + std::size_t(i)) * 2 + 1];
        }
        audioFrame->pts = audioPts;
        audioPts += frames;
        const int r = avcodec_send_frame(audioCodec, audioFrame);
        // The encoder keeps its own reference to the data, so ours can go before the result is
        // checked.
        av_frame_unref(audioFrame);
        check(r, "Encoding the sound failed");
        drain(audioCodec, audioStream, false);
    }
};

VideoFileWriter::VideoFileWriter(const std::filesystem::path& path, const VideoEncoderSettings& settings)
    : state_(std::make_unique<State>())
{
    State& s = *state_;
    s.settings = settings;
    // Both sides must be even because 4:2:0 colour stores one chroma sample for each 2 x 2 block
    // of pixels.
    if (settings.width < 2 || settings.height < 2 || settings.width % 2 || settings.height % 2 || settings.width > 8192
        || settings.height > 8192)
        throw VideoEncodeError("The movie size is not one the encoder takes.");
    if (settings.timeScale < 1) throw VideoEncodeError("The movie's time scale must be positive.");
    av_log_set_level(AV_LOG_ERROR);
    const bool proRes = settings.codec == VideoCodecKind::proRes422;
    const char* encoderName = settings.codec == VideoCodecKind::h264 ? "libx264"
        : settings.codec == VideoCodecKind::hevc                     ? "libx265"
                                                                     : "prores_ks";
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName);
    if (!encoder) throw VideoEncodeError(std::string("The video encoder ") + encoderName + " is not available.");
    const std::string file = path.string();
    const std::string container = !settings.container.empty() ? settings.container : proRes ? "mov" : "mp4";
    check(avformat_alloc_output_context2(&s.format, nullptr, container.c_str(), file.c_str()),
        "The movie file could not be made");
    s.stream = avformat_new_stream(s.format, nullptr);
    s.codec = avcodec_alloc_context3(encoder);
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    if (!s.stream || !s.codec || !s.frame || !s.packet) throw VideoEncodeError("Out of memory for the movie.");

    AVCodecContext* c = s.codec;
    c->width = settings.width;
    c->height = settings.height;
    c->time_base = AVRational {1, settings.timeScale};
    c->pix_fmt = proRes ? AV_PIX_FMT_YUV422P10LE : AV_PIX_FMT_YUV420P;
    // These tags only describe the colours. They must agree with the conversion set on the scaler
    // below, or players would show shifted colours.
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->colorspace = AVCOL_SPC_BT709;
    c->color_range = AVCOL_RANGE_MPEG;
    if (settings.keyFrameInterval > 0) c->gop_size = settings.keyFrameInterval;
    // Without B-frames, packets leave in the order the pictures came in. The encoder parameters
    // below repeat this for H.264 and HEVC.
    c->max_b_frames = 0; // no reordering
    if (!proRes) {
        c->bit_rate = settings.bitRate;
        c->framerate = AVRational {std::max(settings.expectedFrameRate, 1), 1};
    } else {
        av_opt_set(c->priv_data, "profile", "standard", 0); // ProRes 422
    }
    // An interval of 12 gives "keyint=12:bframes=0"; with 0 the key is left out and only
    // "bframes=0" is passed.
    const std::string keyint
        = settings.keyFrameInterval > 0 ? "keyint=" + std::to_string(settings.keyFrameInterval) + ":" : "";
    if (settings.codec == VideoCodecKind::h264) {
        av_opt_set(c->priv_data, "profile", "high", 0);
        av_opt_set(c->priv_data, "x264-params", (keyint + "bframes=0").c_str(), 0);
    } else if (settings.codec == VideoCodecKind::hevc) {
        av_opt_set(c->priv_data, "x265-params", (keyint + "bframes=0:log-level=error").c_str(), 0);
        // Under this tag the HEVC parameter sets are kept in the file's header, the form Apple's
        // players expect.
        c->codec_tag = MKTAG('h', 'v', 'c', '1');
    }
    // Containers with this flag want the codec's setup data in the file header instead of in the
    // packets. The encoder has to know before it is opened.
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(c, encoder, nullptr), "The video encoder refused its settings");
    check(avcodec_parameters_from_context(s.stream->codecpar, c), "The video stream could not be set up");
    s.stream->time_base = c->time_base;

    s.frame->format = c->pix_fmt;
    s.frame->width = c->width;
    s.frame->height = c->height;
    s.frame->color_primaries = c->color_primaries;
    s.frame->color_trc = c->color_trc;
    s.frame->colorspace = c->colorspace;
    s.frame->color_range = c->color_range;
    check(av_frame_get_buffer(s.frame, 0), "Out of memory for the movie");
    s.scaler = sws_getContext(
        c->width, c->height, AV_PIX_FMT_RGBA, c->width, c->height, c->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
    if (!s.scaler) throw VideoEncodeError("The picture converter could not be made.");
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // The source is full range (1) and the target limited range (0), so in 8-bit luma black 0
    // becomes 16 and white 255 becomes 235. The last three values leave brightness, contrast and
    // saturation unchanged; 1 << 16 is 1.0 in fixed point.
    sws_setColorspaceDetails(s.scaler, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);

    if (settings.withAudio) s.openAudio();

    check(avio_open(&s.format->pb, file.c_str(), AVIO_FLAG_WRITE), "The movie file could not be opened");
    check(avformat_write_header(s.format, nullptr), "The movie header could not be written");
    s.headerWritten = true;
}

VideoFileWriter::~VideoFileWriter() = default;

void VideoFileWriter::addFrame(std::span<const std::uint8_t> rgba, std::int64_t start, std::int64_t duration)
{
    State& s = *state_;
    if (s.finished) throw VideoEncodeError("The movie is already finished.");
    // Rows must be packed without padding: a 100 x 50 picture is exactly 20,000 bytes.
    if (rgba.size() != std::size_t(s.settings.width) * std::size_t(s.settings.height) * 4)
        throw VideoEncodeError("A movie picture has the wrong size.");
    // The encoder may still hold the previous picture's buffer. This gives the frame a buffer of
    // its own in that case, so the conversion cannot overwrite a picture being encoded.
    check(av_frame_make_writable(s.frame), "Out of memory for the movie");
    const std::size_t row = std::size_t(s.settings.width) * 4;
    if (s.source.empty()) {
        // Rounded up to a multiple of 64: a width of 100 has rows of 400 bytes and a stride of
        // 448. The size is fixed for the whole movie, so the buffer is made once. Of the extra 128
        // bytes, up to 63 go to aligning the start and at least 64 remain behind the last row.
        s.sourceStride = int((row + 63) / 64 * 64);
        s.source.assign(std::size_t(s.sourceStride) * std::size_t(s.settings.height) + 64 + 64, 0);
    }
    // 64-byte aligned inside the vector, whatever its own alignment.
    std::uint8_t* base = s.source.data() + (64 - reinterpret_cast<std::uintptr_t>(s.source.data()) % 64) % 64;
    for (int y = 0; y < s.settings.height; ++y)
        std::memcpy(base + std::size_t(y) * std::size_t(s.sourceStride), rgba.data() + std::size_t(y) * row, row);
    const std::uint8_t* source[1] = {base};
    const int stride[1] = {s.sourceStride};
    sws_scale(s.scaler, source, stride, 0, s.settings.height, s.frame->data, s.frame->linesize);
    s.frame->pts = start;
    if (s.settings.keyFrameInterval == 1) s.frame->pict_type = AV_PICTURE_TYPE_I;
    // Recorded before the send, because the drain that follows may already look it up. A length of
    // 0 or less becomes 1 unit.
    s.durations[start] = std::max<std::int64_t>(duration, 1);
    check(avcodec_send_frame(s.codec, s.frame), "Encoding a video frame failed");
    s.drain(s.codec, s.stream, true);
}

void VideoFileWriter::addAudio(std::span<const float> interleaved)
{
    State& s = *state_;
    if (!s.audioCodec) return;
    if (s.finished) throw VideoEncodeError("The movie is already finished.");
    // A trailing float without its partner is dropped, which keeps left and right from changing
    // places.
    const std::size_t frames = interleaved.size() / 2;
    s.audioPending.insert(s.audioPending.end(), interleaved.begin(), interleaved.begin() + std::ptrdiff_t(frames * 2));
    s.audioTotal += std::int64_t(frames);
    // A frame size of 0 means the encoder takes any number of samples; 1024 is then used.
    const int chunk = s.audioCodec->frame_size > 0 ? s.audioCodec->frame_size : 1024;
    std::size_t first = 0;
    // Sends whole chunks by offset and erases them together afterwards, so the remainder moves
    // only once. With 2500 samples pending and a chunk of 1024, it sends from 0 and 1024 and keeps
    // 452.
    for (; s.audioPending.size() >= (first + std::size_t(chunk)) * 2; first += std::size_t(chunk))
        s.sendAudio(chunk, first);
    s.audioPending.erase(s.audioPending.begin(), s.audioPending.begin() + std::ptrdiff_t(first) * 2);
}

std::int64_t VideoFileWriter::audioSamples() const
{
    return state_->audioTotal;
}

void VideoFileWriter::finish()
{
    State& s = *state_;
    if (s.finished) return;
    // Set before the work starts, so a call after a failure returns at once instead of flushing
    // the encoders a second time.
    s.finished = true;
    // A null frame tells the encoder that no more input follows; the drain then runs until it
    // reports its end.
    check(avcodec_send_frame(s.codec, nullptr), "Finishing the video failed");
    s.drain(s.codec, s.stream, true);
    if (s.audioCodec) {
        if (!s.audioPending.empty()) {
            const int chunk = s.audioCodec->frame_size > 0 ? s.audioCodec->frame_size : 1024;
            const int rest = int(s.audioPending.size() / 2);
            // An encoder that wants whole frames gets the last one padded
            // with silence.
            if (!(s.audioCodec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME))
                s.audioPending.resize(std::size_t(chunk) * 2, 0.0f);
            // With 452 samples left and a chunk of 1024, this sends 1024 if the buffer was padded
            // and 452 if not.
            s.sendAudio(std::max(rest, int(s.audioPending.size() / 2)));
        }
        check(avcodec_send_frame(s.audioCodec, nullptr), "Finishing the sound failed");
        s.drain(s.audioCodec, s.audioStream, false);
    }
    // The index covers the packets written so far, so both encoders must be drained first and the
    // file must still be open.
    check(av_write_trailer(s.format), "The movie index could not be written");
    // Closed here and not left to the destructor, so that an error on closing reaches the caller.
    check(avio_closep(&s.format->pb), "The movie file could not be closed");
}

} // namespace ferno
