/*
 * Runs recorded frames through the GIF and PNG-sequence exports, then decodes what came out to
 * check sizes, delays, the closing hold and what a cancel leaves behind. Tests fill a recorder
 * with record(), build settings with plain() and pass both to an export function. Tests that write
 * to disk work under a TempFolder. The last test damages the spill file behind a recorder and
 * expects an exception instead of an empty result.
 */
#include "export/TimelapseExporter.h"

#include "base/AtomicFile.h"
#include "export/ExportError.h"
#include "export/ExportFixtures.h"
#include "export/TimelapseRecorder.h"
#include "platform/image/GifCodec.h"
#include "platform/image/PngCodec.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ferno {
namespace {

namespace fs = std::filesystem;

// The path is built from the process id and the test name, so two instances in one test name the
// same directory.
struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("ferno-tlx-" + std::to_string(::getpid()) + "-"
        + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers but does not create the directory, so the code under test has to do that.
    TempFolder() { fs::remove_all(path); }
    ~TempFolder() { fs::remove_all(path); }
};

// A recording of n opaque pictures that each differ.
void record(TimelapseRecorder& recorder, int n, int width = 8, int height = 6)
{
    for (int i = 0; i < n; ++i) {
        Artwork a = exporttest::animation(width, height, {100, 100, 100});
        // Cycles through three animation frames, so neighbours differ while pictures 0 and 3 show
        // the same one.
        a.activeFrameIndex = i % 3;
        recorder.captureFrame(i, a, "Step " + std::to_string(i), "doc");
    }
}

TimelapseExportSettings plain(double rate, double hold, int scale = 1)
{
    TimelapseExportSettings s;
    s.frameRate = rate;
    s.holdSeconds = hold;
    s.scale = scale;
    s.background = TimelapseBackground::black;
    return s;
}

TEST(TimelapseExporter, GifHasOnePicturePerFrameAndTheHold)
{
    TimelapseRecorder recorder;
    record(recorder, 10);
    std::vector<double> progress;
    // Scale 2 turns 8x6 into 16x12, and the 2 s hold adds an eleventh picture with a delay of 200
    // centiseconds.
    const auto bytes = exportTimelapseGif(recorder, plain(12, 2, 2), {[&](double p) { progress.push_back(p); }, {}});
    ASSERT_TRUE(bytes);
    const AnimatedImage gif = decodeGif(*bytes);
    ASSERT_EQ(gif.frames.size(), 11u);
    EXPECT_EQ(gif.width, 16);
    EXPECT_EQ(gif.height, 12);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(gif.frames[std::size_t(i)].gifDelayCentiseconds, 8) << i; // 1/12 s
    EXPECT_EQ(gif.frames[10].gifDelayCentiseconds, 200);
    EXPECT_EQ(gif.frames[10].image.pixels, gif.frames[9].image.pixels) << "the hold repeats the last picture";
    EXPECT_NE(gif.frames[0].image.pixels, gif.frames[1].image.pixels);
    // Progress is reported once per written picture, the hold included, and ends at exactly 1.
    ASSERT_EQ(progress.size(), 11u);
    EXPECT_EQ(progress.back(), 1.0);

    EXPECT_EQ(decodeGif(*exportTimelapseGif(recorder, plain(12, 0))).frames.size(), 10u) << "no hold";
}

TEST(TimelapseExporter, GifDelaysAndPictureCounts)
{
    struct Case {
        double rate, seconds;
    };
    // Rate 100 would give 0.01 s but is held to 0.02, and 0.05 would give 20 s but is held to 10.
    // Rate 0 also gives 10 instead of dividing by zero.
    for (const Case& c : {Case {12, 1.0 / 12}, Case {100, 0.02}, Case {0.05, 10}, Case {0, 10}, Case {0.1, 10}})
        EXPECT_DOUBLE_EQ(timelapseGifDelaySeconds(c.rate), c.seconds) << c.rate;
    // Only the GIF count includes the hold, and an empty recording stays at 0 even when a hold is
    // asked for.
    EXPECT_EQ(timelapsePictureCount(10, TimelapseFormat::gif, 2), 11);
    EXPECT_EQ(timelapsePictureCount(10, TimelapseFormat::video, 0), 10);
    EXPECT_EQ(timelapsePictureCount(10, TimelapseFormat::pngSequence, 2), 10);
    EXPECT_EQ(timelapsePictureCount(0, TimelapseFormat::gif, 2), 0);
    EXPECT_EQ(timelapseSequenceName(0), "timelapse_0000.png");
    // Four digits are a minimum width, so larger numbers are not cut.
    EXPECT_EQ(timelapseSequenceName(12345), "timelapse_12345.png");
}

TEST(TimelapseExporter, GifWithoutFramesOrCancelledGivesNothing)
{
    TimelapseRecorder empty;
    EXPECT_FALSE(exportTimelapseGif(empty, plain(12, 2)));
    TimelapseRecorder recorder;
    record(recorder, 3);
    int asked = 0;
    // The second callback is polled for cancelling: it answers false twice and true on the third
    // call.
    EXPECT_FALSE(exportTimelapseGif(recorder, plain(12, 2), {{}, [&] { return ++asked > 2; }}));
}

TEST(TimelapseExporter, PngSequenceWritesNumberedPicturesAndKeepsThemOnCancel)
{
    TempFolder folder;
    TimelapseRecorder recorder;
    record(recorder, 3);
    ASSERT_TRUE(exportTimelapsePngSequence(recorder, folder.path, plain(12, 2, 3)));
    for (int i = 0; i < 3; ++i) {
        const std::string bytes = readFile(folder.path / timelapseSequenceName(std::size_t(i)));
        const RgbaImage image = decodePng(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        EXPECT_EQ(image.width, 24);
        EXPECT_EQ(image.height, 18);
        EXPECT_EQ(image.pixels, renderTimelapseFrame(recorder, i, 3, TimelapseBackground::black, {})->pixels);
    }
    EXPECT_FALSE(fs::exists(folder.path / "timelapse_0003.png")) << "no hold in a sequence";

    // Same path as the first folder, so constructing it wipes the three pictures written above.
    // Checks on those must come before this line.
    TempFolder other;
    int asked = 0;
    // Two polls answer false, so two pictures are written before the third poll stops the export.
    EXPECT_FALSE(exportTimelapsePngSequence(recorder, other.path, plain(12, 2), {{}, [&] { return ++asked > 2; }}));
    EXPECT_TRUE(fs::exists(other.path / "timelapse_0000.png"));
    EXPECT_TRUE(fs::exists(other.path / "timelapse_0001.png"));
    EXPECT_FALSE(fs::exists(other.path / "timelapse_0002.png"));

    TimelapseRecorder empty;
    TempFolder none;
    // Nothing to export counts as success, unlike the GIF export, and no folder is made.
    EXPECT_TRUE(exportTimelapsePngSequence(empty, none.path, plain(12, 2)));
    EXPECT_FALSE(fs::exists(none.path));
}

TEST(TimelapseExporter, DamagedSpillFileEndsTheExportWithAMessage)
{
    TempFolder folder;
    TimelapseRecorder recorder;
    recorder.spillFolder = folder.path;
    // With room for one picture, three captures leave frames 0 and 1 in the spill file.
    recorder.ramFrameWindow = 1;
    record(recorder, 3);
    ASSERT_TRUE(recorder.frames()[0].isSpilled());
    // A snapshot reads the same file, and survives a later reset.
    const auto snapshot = recorder.snapshot();
    EXPECT_EQ(decodeGif(*exportTimelapseGif(*snapshot, plain(12, 0))).frames.size(), 3u);
    // Cuts the file that the snapshot and the recorder both read, so the two exports below fail on
    // it.
    fs::resize_file(recorder.spillFilePath(), 5);
    try {
        exportTimelapseGif(*snapshot, plain(12, 0));
        FAIL() << "a damaged spill file must end the export";
    } catch (const ExportError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot be read back"), std::string::npos) << e.what();
    }
    EXPECT_THROW(exportTimelapsePngSequence(recorder, folder.path / "seq", plain(12, 0)), ExportError);
}

} // namespace
} // namespace ferno
