// Movies decoded back with the demuxer and the decoder: sizes, times,
// colour tags, the background under transparent pixels and the sound.

#include "export/VideoExport.h"

#include "base/AtomicFile.h"
#include "export/AudioMux.h"
#include "export/ExportError.h"
#include "export/ExportFixtures.h"
#include "model/AudioTrackFile.h"
#include "platform/media/AudioFileCheck.h"

#include "../timeline/AudioTestFiles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace ferno {
namespace {

namespace fs = std::filesystem;

// What a movie holds, read back.
struct Movie {
    // The defaults are what readMovie() returns for a file it cannot open, and what stays in the
    // video or audio fields when that stream is absent.
    AVCodecID videoCodec = AV_CODEC_ID_NONE;
    int profile = 0;
    int width = 0, height = 0;
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    // Kept in the order the packets are stored, not sorted, so a test that expects rising times
    // also checks that order.
    std::vector<std::int64_t> ptsMs;
    std::int64_t videoEndMs = 0; // last pts plus its duration
    std::vector<std::vector<std::uint8_t>> luma; // each decoded picture's Y plane, rows packed
    bool hasAudio = false;
    AVCodecID audioCodec = AV_CODEC_ID_NONE;
    int sampleRate = 0, channels = 0;
    std::int64_t audioSamples = 0;
    double audioRms = 0;
    std::int64_t firstLoudSample = -1; // the first sample of magnitude above 0.1, -1 when none
};

// Rescales with rounding to the nearest millisecond, so times from different stream time bases can
// be compared as whole numbers.
std::int64_t ms(std::int64_t t, AVRational base)
{
    return av_rescale_q(t, base, AVRational {1, 1000});
}

// Opens a decoder for the best video and the best audio stream, feeds them packet by packet and
// gathers what the tests compare. Times come from the packets, while luma and sound levels come
// from the decoded frames.
Movie readMovie(const fs::path& file)
{
    Movie m;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return m;
    avformat_find_stream_info(format, nullptr);
    // The result is negative when there is no such stream. The decoder then stays null, and no
    // packet matches the index, so that branch of the read loop is never entered.
    const int v = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int a = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    AVCodecContext* vdec = nullptr;
    AVCodecContext* adec = nullptr;
    if (v >= 0) {
        const AVCodecParameters* p = format->streams[v]->codecpar;
        m.videoCodec = p->codec_id;
        m.profile = p->profile;
        m.width = p->width;
        m.height = p->height;
        m.pixelFormat = AVPixelFormat(p->format);
        m.primaries = p->color_primaries;
        m.transfer = p->color_trc;
        m.matrix = p->color_space;
        vdec = avcodec_alloc_context3(avcodec_find_decoder(p->codec_id));
        avcodec_parameters_to_context(vdec, p);
        avcodec_open2(vdec, avcodec_find_decoder(p->codec_id), nullptr);
    }
    if (a >= 0) {
        const AVCodecParameters* p = format->streams[a]->codecpar;
        m.hasAudio = true;
        m.audioCodec = p->codec_id;
        m.sampleRate = p->sample_rate;
        m.channels = p->ch_layout.nb_channels;
        adec = avcodec_alloc_context3(avcodec_find_decoder(p->codec_id));
        avcodec_parameters_to_context(adec, p);
        avcodec_open2(adec, avcodec_find_decoder(p->codec_id), nullptr);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    double sumSquares = 0;
    // Takes out every frame the decoder has ready. It runs after each packet sent, because a
    // decoder whose output is not collected can refuse the next packet. Both decoders share the
    // one frame, which is unreferenced before it is used again.
    const auto take = [&](AVCodecContext* dec, bool video) {
        while (avcodec_receive_frame(dec, frame) == 0) {
            if (video) {
                // Rows in the decoder's buffer may be padded, so linesize can exceed the width.
                // Copying just the visible bytes lets tests index a pixel as y * width + x.
                std::vector<std::uint8_t> y;
                for (int row = 0; row < frame->height; ++row)
                    y.insert(y.end(), frame->data[0] + row * frame->linesize[0],
                        frame->data[0] + row * frame->linesize[0] + frame->width);
                m.luma.push_back(std::move(y));
            } else {
                for (int c = 0; c < frame->ch_layout.nb_channels; ++c)
                    for (int i = 0; i < frame->nb_samples; ++i) {
                        // Reads one plane of floats per channel, the layout FFmpeg's own AAC
                        // decoder gives. Another sample format would need converting first.
                        const float s = reinterpret_cast<const float*>(frame->extended_data[c])[i];
                        sumSquares += double(s) * s;
                        if (m.firstLoudSample < 0 && std::abs(s) > 0.1f) m.firstLoudSample = m.audioSamples + i;
                    }
                // Must come after the loops: until then audioSamples is the number of samples
                // before this frame, which turns i into a position in the whole track.
                m.audioSamples += frame->nb_samples;
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == v) {
            const AVRational base = format->streams[v]->time_base;
            m.ptsMs.push_back(ms(packet->pts, base));
            // The end is the largest pts plus duration seen, so it does not depend on the last
            // packet read being the last one shown.
            m.videoEndMs = std::max(m.videoEndMs, ms(packet->pts + packet->duration, base));
            avcodec_send_packet(vdec, packet);
            take(vdec, true);
        } else if (packet->stream_index == a) {
            avcodec_send_packet(adec, packet);
            take(adec, false);
        }
        av_packet_unref(packet);
    }
    // A null packet tells the decoder that the input has ended, and it then gives out the frames
    // it was holding back. Without this step the last pictures could be missing from luma.
    if (vdec) avcodec_send_packet(vdec, nullptr), take(vdec, true);
    if (adec) avcodec_send_packet(adec, nullptr), take(adec, false);
    // The squares were summed over all channels, so the divisor is samples times channels. The
    // test for zero avoids dividing by it when nothing was decoded.
    if (m.audioSamples > 0) m.audioRms = std::sqrt(sumSquares / double(m.audioSamples * m.channels));
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&vdec);
    avcodec_free_context(&adec);
    avformat_close_input(&format);
    return m;
}

// A scratch directory whose count() takes in files and folders directly inside it, so a temporary
// file left beside the movie would show up.
struct Folder {
    test::AudioScratchDir dir;
    fs::path operator/(const std::string& name) const { return dir.root / name; }
    std::size_t count() const
    {
        return std::size_t(std::distance(fs::directory_iterator(dir.root), fs::directory_iterator()));
    }
};

// The duration is set by hand and not read from the file. A test that uses a file of another
// length must set durationInSeconds itself, as the one with b-short.wav does.
AudioTrack track(const std::string& name, const fs::path& file, bool muted = false)
{
    AudioTrack t;
    t.name = name;
    t.isMuted = muted;
    t.fileBookmark = makeAudioTrackBookmark(file.string());
    t.durationInSeconds = 2; // the length of the fixture's files
    return t;
}

// A WAV header declaring any rate and channel count, with a little silence.
void writeOddWav(const fs::path& path, std::uint32_t rate, std::uint16_t channels)
{
    std::vector<std::uint8_t> b;
    // WAV numbers are little-endian, so the low byte goes first: 5,000,000 is 0x4C4B40 and is
    // written as 40 4B 4C 00.
    auto u32 = [&](std::uint32_t x) {
        for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(x >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t x) { b.push_back(std::uint8_t(x)), b.push_back(std::uint8_t(x >> 8)); };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    // 64 sample frames of 16 bits: 256 bytes for 2 channels, 25,600 for 200.
    const std::uint32_t data = 2u * channels * 64;
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
    // data header make the 36 added to the data. The comma operator keeps the calls in this order,
    // which is the order of the bytes in the file.
    tag("RIFF"), u32(36 + data), tag("WAVE"), tag("fmt "), u32(16), u16(1), u16(channels), u32(rate),
        u32(rate * 2u * channels), u16(std::uint16_t(2 * channels)), u16(16), tag("data"), u32(data);
    b.resize(b.size() + data, 0);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

TEST(VideoExport, SizesTimesAndBitRates)
{
    struct SizeCase {
        int w, h, scale, frameW, frameH, encW, encH;
    };
    // A scale below 1 counts as 1, and an odd side is rounded up for the encoder alone: 10 x 7 at
    // 3 is a 30 x 21 frame encoded as 30 x 22.
    for (const SizeCase& c :
        {SizeCase {3, 5, 1, 3, 5, 4, 6}, SizeCase {3, 5, 0, 3, 5, 4, 6}, SizeCase {3, 5, -2, 3, 5, 4, 6},
            SizeCase {10, 7, 3, 30, 21, 30, 22}, SizeCase {8, 8, 2, 16, 16, 16, 16}}) {
        const VideoFrameSize s = videoFrameSize(c.w, c.h, c.scale);
        EXPECT_EQ(s.width, c.frameW) << c.w << "x" << c.h << " at " << c.scale;
        EXPECT_EQ(s.height, c.frameH) << c.w << "x" << c.h << " at " << c.scale;
        EXPECT_EQ(s.encodedWidth, c.encW) << c.w << "x" << c.h << " at " << c.scale;
        EXPECT_EQ(s.encodedHeight, c.encH) << c.w << "x" << c.h << " at " << c.scale;
    }

    struct TimeCase {
        std::int64_t duration;
        double speed;
        int hold;
        bool last;
        std::int64_t expected;
    };
    // The time is duration / speed, rounded, with the hold added on the last frame: 100 / 2 + 500
    // = 550. A negative hold adds nothing, the result is at least 1 ms (1 / 4 would round to 0),
    // and very long times stop at the largest 32-bit signed value.
    for (const TimeCase& c : {TimeCase {100, 2.0, 500, false, 50}, TimeCase {100, 2.0, 500, true, 550},
             TimeCase {3, 2.0, 0, false, 2}, // 1.5 rounds away from zero
             TimeCase {0, 4.0, 0, false, 1}, TimeCase {1, 4.0, 0, true, 1}, TimeCase {100, 1.0, -20, true, 100},
             TimeCase {100, 0.0, 0, false, 100}, // no speed counts as 1
             TimeCase {5, 2.0, 0, false, 3}, TimeCase {1'000'000'000'000, 0.001, 0, false, 2147483647}})
        EXPECT_EQ(videoDisplayTimeMs(c.duration, c.speed, c.hold, c.last), c.expected)
            << c.duration << " ms at " << c.speed << ", hold " << c.hold;

    // Ten bits a pixel times the quality: 65,536 x 10 x 0.8 = 524,288. The 4 x 6 picture would get
    // 240 and is raised to 1000.
    EXPECT_EQ(videoBitRate(256, 256, 0.8), 524288);
    EXPECT_EQ(videoBitRate(4, 6, 1.0), 1000) << "the encoder's least rate";
    EXPECT_EQ(videoBitRate(100, 100, 7.0), 100000) << "quality held at 1";
}

TEST(VideoExport, TransparentPixelsShowTheBackgroundOrBlack)
{
    struct Case {
        std::vector<std::uint8_t> background;
        std::array<std::uint8_t, 4> pixel;
        std::array<std::uint8_t, 4> expected;
    };
    // Colour is weighted by alpha and the result is always opaque. At alpha 128 over black, 200
    // becomes 200 x 128 / 255 = 100. Black at 128 over white leaves 255 x 127 / 255 = 127 of the
    // white.
    for (const Case& c : {Case {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 0, 255}}, // stale colour hidden
             Case {{10, 200, 30, 0}, {255, 255, 255, 0}, {0, 0, 0, 255}}, // a transparent colour is black
             Case {{10, 200, 30, 255}, {255, 255, 255, 0}, {10, 200, 30, 255}},
             Case {{0, 0, 0, 0}, {200, 100, 50, 255}, {200, 100, 50, 255}},
             Case {{0, 0, 0, 0}, {200, 100, 50, 128}, {100, 50, 25, 255}},
             Case {{255, 255, 255, 255}, {0, 0, 0, 128}, {127, 127, 127, 255}}}) {
        std::vector<std::uint8_t> px(c.pixel.begin(), c.pixel.end());
        // Works in place: px is both the picture and the result.
        composeOverBackground(px, c.background);
        EXPECT_EQ(std::vector<std::uint8_t>(c.expected.begin(), c.expected.end()), px)
            << int(c.pixel[0]) << " alpha " << int(c.pixel[3]) << " over alpha " << int(c.background[3]);
    }
}

TEST(VideoExport, OddCanvasHeldFramesDecodeBackWithTheirTimesAndTags)
{
    Folder folder;
    // An odd canvas with three frames of 100 ms. At speed 2 they start at 0, 50 and 100 ms, and
    // the last one lasts 50 + 500, which puts the end at 650.
    const Artwork art = exporttest::animation(3, 5, {100, 100, 100});
    VideoExportOptions options;
    options.speedMultiplier = 2.0;
    options.lastFrameHoldMs = 500;
    std::vector<double> progress;
    ASSERT_TRUE(encodeMP4(art, options, folder / "clip.mp4", {[&](double p) { progress.push_back(p); }, {}}));
    // Doubles compared exactly, so progress has to be the number of finished frames divided by the
    // total, not a running sum of thirds.
    EXPECT_EQ(progress, (std::vector<double> {1.0 / 3, 2.0 / 3, 1.0}));
    EXPECT_EQ(folder.count(), 1u) << "no temporary file left";

    const Movie m = readMovie(folder / "clip.mp4");
    EXPECT_EQ(m.videoCodec, AV_CODEC_ID_H264);
    EXPECT_EQ(m.profile, FF_PROFILE_H264_HIGH);
    EXPECT_EQ(m.width, 4);
    EXPECT_EQ(m.height, 6);
    // This format stores one colour sample for every 2 x 2 pixels, which is why the 3 x 5 canvas
    // is padded to 4 x 6.
    EXPECT_EQ(m.pixelFormat, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(m.primaries, AVCOL_PRI_BT709);
    EXPECT_EQ(m.transfer, AVCOL_TRC_BT709);
    EXPECT_EQ(m.matrix, AVCOL_SPC_BT709);
    EXPECT_EQ(m.ptsMs, (std::vector<std::int64_t> {0, 50, 100}));
    EXPECT_EQ(m.videoEndMs, 650) << "the last frame keeps its time and the hold";
    EXPECT_FALSE(m.hasAudio);
    ASSERT_EQ(m.luma.size(), 3u);
    for (const auto& y : m.luma) {
        // 4 x 6 packed luma bytes, so below y[3] is the right end of the first row and y[5 * 4 +
        // 1] lies in the sixth row.
        ASSERT_EQ(y.size(), 24u);
        // The padding column and row are black (video black is 16, give or
        // take the ringing of so small a picture); the fixture's pattern is
        // bright green, far above it.
        EXPECT_LT(y[3], 40) << "padding column";
        EXPECT_LT(y[5 * 4 + 1], 40) << "padding row";
        EXPECT_GT(y[1 * 4 + 1], 80) << "a drawn pixel";
    }
}

TEST(VideoExport, HiddenColourUnderTransparencyNeverReachesTheMovie)
{
    Folder folder;
    // A white cel whose pixels are all transparent.
    Artwork art = exporttest::animation(16, 16, {100});
    std::vector<std::uint8_t> hidden(16 * 16 * 4, 255);
    // Starts at 3 and steps by 4 to clear just the alpha bytes, leaving white in the colour bytes
    // where a careless blend would pick it up.
    for (std::size_t i = 3; i < hidden.size(); i += 4) hidden[i] = 0;
    art.frames[0].traces.begin()->second.image = PixelBuffer(16, 16, hidden);
    // In video range black is luma 16 and white is 235. The first background is white with alpha 0
    // and must still come out black, and the second is opaque and must show.
    for (const auto& [background, expectedY] : {std::pair {std::vector<std::uint8_t> {255, 255, 255, 0}, 16},
             std::pair {std::vector<std::uint8_t> {255, 255, 255, 255}, 235}}) {
        art.backgroundColor = background;
        ASSERT_TRUE(encodeMP4(art, {}, folder / "clear.mp4"));
        const Movie m = readMovie(folder / "clear.mp4");
        ASSERT_EQ(m.luma.size(), 1u);
        // The centre pixel, with a few levels allowed for rounding and lossy coding.
        EXPECT_NEAR(m.luma[0][8 * 16 + 8], expectedY, 6) << "background alpha " << int(background[3]);
    }
}

TEST(VideoExport, NothingToWriteOrCancelledLeavesTheOldFile)
{
    Folder folder;
    const fs::path out = folder / "old.mp4";
    std::ofstream(out) << "old movie";
    // No frames, then a canvas without width: both count as nothing to write, so the export
    // returns false and does not throw.
    Artwork none = exporttest::animation(8, 8, {});
    EXPECT_FALSE(encodeMP4(none, {}, out));
    Artwork flat = exporttest::animation(8, 8, {100});
    flat.width = 0;
    EXPECT_FALSE(encodeMP4(flat, {}, out));

    const Artwork art = exporttest::animation(8, 8, {100, 100, 100, 100});
    // The first three questions are answered no and the fourth yes. The count is checked
    // afterwards, since a false result alone could also mean that the export never started.
    int asked = 0;
    EXPECT_FALSE(encodeMP4(art, {}, out, {{}, [&] { return ++asked > 3; }}));
    EXPECT_GT(asked, 3) << "cancelled mid-export";
    EXPECT_EQ(fs::file_size(out), 9u) << "the old file survives";
    EXPECT_EQ(folder.count(), 1u) << "the partial movie is gone";

    // A folder in the file's place is refused before anything is written.
    fs::create_directories(folder / "taken.mp4");
    EXPECT_THROW(encodeMP4(art, {}, folder / "taken.mp4"), FileWriteError);
    // Beyond the encoder's sides.
    EXPECT_THROW(encodeMP4(exporttest::animation(3000, 2, {100}), {3}, folder / "wide.mp4"), ExportError);
    // old.mp4 and the folder taken.mp4. Neither of the refused exports left a file behind.
    EXPECT_EQ(folder.count(), 2u);
}

// The tones share one frequency and start at phase zero, so mixed tracks add up by amplitude and
// the measured RMS tells which of them sounded. a.wav and c.wav are loud at 0.8, the b files quiet
// at 0.2.
struct SoundFixture {
    Folder folder;
    Artwork art = exporttest::animation(8, 8, {100, 100, 100}); // 3 x 100 ms at speed 2, + 500 ms: 650 ms
    VideoExportOptions options;

    SoundFixture()
    {
        options.speedMultiplier = 2.0;
        options.lastFrameHoldMs = 500;
        const auto tone = [](double amplitude) {
            return [amplitude](std::size_t i) { return amplitude * std::sin(2 * M_PI * 440.0 * double(i) / 48000); };
        };
        // The files are at 48,000 Hz while the movie's sound is at 44,100, so these exports
        // resample too. 96,000 samples are 2 s, longer than the 650 ms movie, so the sound has to
        // be cut.
        test::writeWav((folder / "a.wav").string(), 48000, 96000, tone(0.8));
        test::writeWav((folder / "b.wav").string(), 48000, 96000, tone(0.2)); // 2 s, quiet
        test::writeWav((folder / "b-short.wav").string(), 48000, 9600, tone(0.2)); // 0.2 s
        test::writeWav((folder / "c.wav").string(), 48000, 96000, tone(0.8));
    }
};

TEST(VideoExport, TheAudibleTracksAreMixedAndCutAtTheEnd)
{
    SoundFixture f;
    // A muted loud track and two quiet ones: both unmuted ones sound, summed.
    f.art.audioTracks
        = {track("A", f.folder / "a.wav", true), track("B", f.folder / "b.wav"), track("B2", f.folder / "b.wav")};
    // The result holds positions in audioTracks: the muted track at 0 is left out and the others
    // keep their own numbers.
    EXPECT_EQ(audioTracksForMovie(f.art), (std::vector<std::size_t> {1, 2}));
    std::vector<std::string> notices;
    ASSERT_TRUE(encodeMP4(
        f.art, f.options, f.folder / "sound.mp4", {{}, {}, [&](const std::string& n) { notices.push_back(n); }}));
    EXPECT_TRUE(notices.empty());
    const Movie m = readMovie(f.folder / "sound.mp4");
    ASSERT_TRUE(m.hasAudio);
    EXPECT_EQ(m.audioCodec, AV_CODEC_ID_AAC);
    EXPECT_EQ(m.sampleRate, 44100);
    EXPECT_EQ(m.channels, 2);
    // 650 ms is 28,665 samples; the encoder's last frame may round it up.
    EXPECT_GE(m.audioSamples, 28665 - 1024);
    EXPECT_LE(m.audioSamples, 28665 + 1024);
    // The two 0.2 tones in phase: a tone of 0.4 (RMS 0.28), not A's loud one.
    EXPECT_NEAR(m.audioRms, 0.4 / std::sqrt(2.0), 0.03);
    EXPECT_EQ(m.videoEndMs, 650);

    // A soloed track alone, as the timeline plays it.
    f.art.audioTracks[2] = track("C", f.folder / "c.wav");
    // Solo silences B although it is not muted. With B mixed in, the amplitude would be 1.0
    // instead of 0.8, well outside the tolerance.
    f.art.audioTracks[2].isSolo = true;
    EXPECT_EQ(audioTracksForMovie(f.art), (std::vector<std::size_t> {2}));
    ASSERT_TRUE(encodeMP4(f.art, f.options, f.folder / "solo.mp4"));
    EXPECT_NEAR(readMovie(f.folder / "solo.mp4").audioRms, 0.8 / std::sqrt(2.0), 0.04);

    // A shorter file ends early; the rest of the movie is silent.
    f.art.audioTracks = {track("B", f.folder / "b-short.wav")};
    // Replaces the 2 s that track() sets, to match the 9,600 samples of this file.
    f.art.audioTracks[0].durationInSeconds = 0.2;
    ASSERT_TRUE(encodeMP4(f.art, f.options, f.folder / "short.mp4"));
    const Movie s = readMovie(f.folder / "short.mp4");
    EXPECT_NEAR(double(s.firstLoudSample), 0, 2500);
    // The 200 ms of sound must not shorten the picture.
    EXPECT_EQ(s.videoEndMs, 650);

    // Without includeAudio there is no sound track at all.
    f.options.includeAudio = false;
    ASSERT_TRUE(encodeMP4(f.art, f.options, f.folder / "mute.mp4"));
    EXPECT_FALSE(readMovie(f.folder / "mute.mp4").hasAudio);
}

TEST(VideoExport, TheSoundStartsAtItsTracksStartFrame)
{
    // Three frames of 400 ms; the track starts on the third frame (800 ms).
    // The encoder's priming adds at most a couple of thousand samples.
    SoundFixture f;
    f.art = exporttest::animation(8, 8, {400, 400, 400});
    // Goes back to the default speed and hold, so the movie lasts 3 x 400 = 1200 ms.
    f.options = {};
    struct Case {
        std::int64_t startFrame;
        std::int64_t startMs;
    };
    // The start time is the sum of the frames before it: frame 2 begins at 400 + 400 = 800 ms. A
    // negative start frame counts as 0.
    for (const Case c : {Case {0, 0}, Case {2, 800}, Case {-4, 0}}) {
        SCOPED_TRACE(c.startFrame);
        f.art.audioTracks = {track("A", f.folder / "a.wav")};
        f.art.audioTracks[0].startFrame = c.startFrame;
        ASSERT_TRUE(encodeMP4(f.art, f.options, f.folder / "late.mp4"));
        const Movie m = readMovie(f.folder / "late.mp4");
        ASSERT_TRUE(m.hasAudio);
        // 800 ms at 44,100 Hz is sample 35,280.
        const std::int64_t expected = c.startMs * 44100 / 1000;
        EXPECT_GE(m.firstLoudSample, expected);
        EXPECT_LE(m.firstLoudSample, expected + 2500);
        // Cut at the movie's end whatever the start: 1.2 s.
        EXPECT_NEAR(double(m.audioSamples), 1.2 * 44100, 1100);
        EXPECT_EQ(m.videoEndMs, 1200);
    }
    // A start past the last frame: the track never sounds, so the movie
    // has no sound, as with every track muted.
    f.art.audioTracks[0].startFrame = 3;
    // The frames are 0 to 2, so 3 is the first start that lies past the end.
    ASSERT_TRUE(encodeMP4(f.art, f.options, f.folder / "never.mp4"));
    EXPECT_FALSE(readMovie(f.folder / "never.mp4").hasAudio);
}

TEST(VideoExport, TracksWithoutAUsableFileGiveASilentMovie)
{
    SoundFixture f;
    // All muted, or the only unmuted file gone: no sound track, no notice.
    f.art.audioTracks = {track("A", f.folder / "a.wav", true)};
    EXPECT_TRUE(audioTracksForMovie(f.art).empty());
    f.art.audioTracks.push_back(track("Gone", f.folder / "gone.wav"));
    EXPECT_TRUE(audioTracksForMovie(f.art).empty());
    // A file gone is passed over; the next unmuted one is mixed.
    f.art.audioTracks.push_back(track("B", f.folder / "b.wav"));
    // Position 2, because the muted track and the missing file still take up 0 and 1.
    EXPECT_EQ(audioTracksForMovie(f.art), std::vector<std::size_t> {2});

    // A file that is no sound: a silent movie, nothing told.
    std::ofstream(f.folder / "noise.wav") << "not a sound file at all";
    f.art.audioTracks = {track("N", f.folder / "noise.wav")};
    std::vector<std::string> notices;
    // The third callback receives the notices. It holds a reference to the vector, so the same
    // control serves several exports as long as the vector is cleared between them.
    const ExportControl control {{}, {}, [&](const std::string& n) { notices.push_back(n); }};
    ASSERT_TRUE(encodeMP4(f.art, f.options, f.folder / "n.mp4", control));
    EXPECT_FALSE(readMovie(f.folder / "n.mp4").hasAudio);
    EXPECT_TRUE(notices.empty());

    // A file declaring an absurd rate or channel count is refused, and said so.
    writeOddWav(f.folder / "fast.wav", 5'000'000, 2);
    writeOddWav(f.folder / "wide.wav", 44100, 200);
    for (const char* name : {"fast.wav", "wide.wav"}) {
        f.art.audioTracks = {track("Odd", f.folder / name)};
        notices.clear();
        // A refused file does not fail the export: the movie is still written, without sound, and
        // one notice tells the user.
        ASSERT_TRUE(encodeMP4(f.art, f.options, f.folder / "odd.mp4", control)) << name;
        EXPECT_FALSE(readMovie(f.folder / "odd.mp4").hasAudio) << name;
        ASSERT_EQ(notices.size(), 1u) << name;
        // The notice names the track as the user sees it, in curly quotes, and not the file.
        EXPECT_NE(notices[0].find("“Odd”"), std::string::npos) << notices[0];
    }
}

TEST(VideoExport, AudioFileLimits)
{
    struct Case {
        AudioFileFacts facts;
        const char* mentions; // empty: taken
    };
    // The limits are inclusive: 384,000 Hz, 32 channels and 86,400 s (24 hours) are taken, and one
    // more of any is refused. A length of 0 is allowed, but a rate or channel count of 0 is not.
    // NaN is listed because it would slip past a plain "greater than" test.
    for (const Case& c : {Case {{44100, 2, 10}, ""}, Case {{384000, 32, 86400}, ""}, Case {{8000, 1, 0}, ""},
             Case {{0, 2, 1}, "sample rate"}, Case {{384001, 2, 1}, "sample rate"}, Case {{44100, 0, 1}, "channels"},
             Case {{44100, 33, 1}, "channels"}, Case {{44100, 2, 86401}, "hours"},
             Case {{44100, 2, std::nan("")}, "hours"}}) {
        const std::string refusal = audioFileRefusal(c.facts);
        // An empty text means the file is acceptable, and the refusal must then be empty too.
        // Otherwise the refusal has to mention the limit that was broken.
        if (*c.mentions == 0)
            EXPECT_EQ(refusal, "") << c.facts.sampleRate << " " << c.facts.channels;
        else
            EXPECT_NE(refusal.find(c.mentions), std::string::npos) << refusal;
    }
}

} // namespace
} // namespace ferno
