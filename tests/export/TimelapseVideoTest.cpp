/*
 * Records small animations into a TimelapseRecorder, exports them as movies and checks the files
 * on disk. record() fills the recorder, movie() builds the settings, exportTimelapseVideo() writes
 * into a TempFolder, and probe() reads the result back with the demuxer as plain values to
 * compare. Durations are compared in units of 1/600 s, the unit of timelapseFrameDuration(), so 12
 * pictures a second means 50 a picture. The cancelled and refused exports run over an existing
 * file, whose size shows whether it was left alone.
 */
#include "export/TimelapseExporter.h"

#include "export/ExportError.h"
#include "export/ExportFixtures.h"
#include "export/TimelapseRecorder.h"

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

// The path holds the process id and the test's name, so tests running side by side do not share a
// folder. current_test_info() is null outside a running test, so construct this inside a test
// body. Leftovers are removed first because they would upset count().
struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("ferno-tlv-" + std::to_string(::getpid()) + "-"
        + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempFolder() { fs::remove_all(path), fs::create_directories(path); }
    ~TempFolder() { fs::remove_all(path); }
    std::size_t count() const
    {
        return std::size_t(std::distance(fs::directory_iterator(path), fs::directory_iterator()));
    }
};

// What a movie holds, read back with the demuxer and the decoder.
struct Probe {
    std::string container;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0, height = 0;
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    int packets = 0, keyPackets = 0;
    std::vector<std::int64_t> durations; // in 1/600 s
};

// A file that cannot be opened gives the default Probe, so the caller's checks on codec and sizes
// fail with a readable message.
Probe probe(const fs::path& file)
{
    Probe p;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return p;
    avformat_find_stream_info(format, nullptr);
    p.container = format->iformat->name;
    const AVStream* stream = format->streams[0];
    p.codec = stream->codecpar->codec_id;
    p.width = stream->codecpar->width;
    p.height = stream->codecpar->height;
    p.primaries = stream->codecpar->color_primaries;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        ++p.packets;
        if (packet->flags & AV_PKT_FLAG_KEY) ++p.keyPackets;
        // The container picks its own time base, so durations are rescaled before comparing: one
        // tick of 1/12 s becomes 50.
        p.durations.push_back(av_rescale_q(packet->duration, stream->time_base, AVRational {1, 600}));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return p;
}

void record(TimelapseRecorder& recorder, int n, int width, int height)
{
    for (int i = 0; i < n; ++i) {
        Artwork a = exporttest::animation(width, height, {100, 100, 100});
        // The fixture has three frames, so the index wraps: with n = 4 the last capture shows
        // frame 0 again.
        a.activeFrameIndex = i % 3;
        recorder.captureFrame(i, a, "Step", "doc");
    }
}

TimelapseExportSettings movie(TimelapseVideoCodec codec, double hold)
{
    TimelapseExportSettings s;
    s.scale = 1;
    s.codec = codec;
    s.holdSeconds = hold;
    s.frameRate = 12;
    return s;
}

TEST(TimelapseVideo, SizesRatesAndDurations)
{
    EXPECT_EQ(timelapseVideoSide(31), 32);
    EXPECT_EQ(timelapseVideoSide(18), 18);
    // 640 x 360 is 230,400 pixels, and 24 bits for each gives 5,529,600. 100 x 100 would give
    // 240,000 and is raised to the floor of 2,000,000.
    EXPECT_EQ(timelapseVideoBitRate(640, 360), 5'529'600);
    EXPECT_EQ(timelapseVideoBitRate(100, 100), 2'000'000);
    EXPECT_EQ(timelapseFrameDuration(12), 50);
    // 600 / 7 is 85.7, rounded to the nearest unit.
    EXPECT_EQ(timelapseFrameDuration(7), 86);
    EXPECT_EQ(timelapseFrameDuration(0.5), 1200) << "two seconds a picture";
    EXPECT_EQ(timelapseFrameDuration(0.25), 2400);
    EXPECT_EQ(std::string(timelapseVideoContainer(TimelapseVideoCodec::proRes422)), "mov");
    EXPECT_EQ(std::string(timelapseVideoContainer(TimelapseVideoCodec::hevc)), "mp4");
}

TEST(TimelapseVideo, EachCodecWritesEvenSizedKeyFramesThatDecodeBack)
{
    TimelapseRecorder recorder;
    // Both sides are odd on purpose: 31 x 17 must come out as 32 x 18.
    record(recorder, 3, 31, 17);
    struct Case {
        TimelapseVideoCodec codec;
        const char* name;
        AVCodecID id;
    };
    for (const Case& c : {Case {TimelapseVideoCodec::h264, "a.mp4", AV_CODEC_ID_H264},
             Case {TimelapseVideoCodec::hevc, "b.mp4", AV_CODEC_ID_HEVC},
             Case {TimelapseVideoCodec::proRes422, "c.mov", AV_CODEC_ID_PRORES}}) {
        TempFolder folder;
        const fs::path out = folder.path / c.name;
        std::vector<double> progress;
        ASSERT_TRUE(exportTimelapseVideo(
            recorder, out, movie(c.codec, 2), {[&](double p) { progress.push_back(p); }, {}}))
            << c.name;
        const Probe p = probe(out);
        EXPECT_EQ(p.codec, c.id) << c.name;
        EXPECT_EQ(p.width, 32) << c.name;
        EXPECT_EQ(p.height, 18) << c.name;
        EXPECT_EQ(p.primaries, AVCOL_PRI_BT709) << c.name;
        EXPECT_EQ(p.packets, 4) << c.name << ": three pictures and the hold";
        EXPECT_EQ(p.keyPackets, 4) << c.name;
        ASSERT_EQ(p.durations.size(), 4u);
        EXPECT_EQ(p.durations[0], 50) << c.name;
        EXPECT_EQ(p.durations[3], 1200) << c.name << ": the 2 s hold";
        // The hold counts as a picture here too, so three captures report progress four times.
        EXPECT_EQ(progress.size(), 4u);
        EXPECT_EQ(folder.count(), 1u) << "no temporary file left";
    }
}

// Rates below one picture a second are allowed: each picture lasts longer.
TEST(TimelapseVideo, ARateBelowOneGivesLongPictures)
{
    TimelapseRecorder recorder;
    record(recorder, 2, 8, 8);
    TempFolder folder;
    const fs::path out = folder.path / "slow.mp4";
    TimelapseExportSettings s = movie(TimelapseVideoCodec::h264, 0);
    s.frameRate = 0.5;
    ASSERT_TRUE(exportTimelapseVideo(recorder, out, s));
    const Probe p = probe(out);
    ASSERT_EQ(p.durations.size(), 2u);
    EXPECT_EQ(p.durations[0], 1200);
    EXPECT_EQ(p.durations[1], 1200);
}

TEST(TimelapseVideo, CancelAndBadRatesLeaveTheOldFile)
{
    TimelapseRecorder recorder;
    record(recorder, 4, 8, 8);
    TempFolder folder;
    const fs::path out = folder.path / "old.mp4";
    std::ofstream(out) << "old movie";
    int asked = 0;
    // The callback says no three times and yes from the fourth call, so the export is stopped
    // after it has begun.
    EXPECT_FALSE(
        exportTimelapseVideo(recorder, out, movie(TimelapseVideoCodec::h264, 0), {{}, [&] { return ++asked > 3; }}));
    EXPECT_EQ(fs::file_size(out), 9u) << "the old file survives";
    EXPECT_EQ(folder.count(), 1u) << "the partial movie is gone";

    // NaN needs its own case: it compares false with everything, so a plain "rate <= 0" test would
    // let it through.
    for (double rate : {0.0, -3.0, std::nan("")}) {
        TimelapseExportSettings s = movie(TimelapseVideoCodec::h264, 0);
        s.frameRate = rate;
        EXPECT_THROW(exportTimelapseVideo(recorder, out, s), ExportError) << rate;
    }
    EXPECT_EQ(fs::file_size(out), 9u);
    // A recorder with no captures is not an error: the export returns false and does not throw.
    TimelapseRecorder empty;
    EXPECT_FALSE(exportTimelapseVideo(empty, out, movie(TimelapseVideoCodec::h264, 0)));
}

} // namespace
} // namespace ferno
