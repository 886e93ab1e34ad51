/*
 * Checks how a recorder keeps recent pictures in memory and moves the oldest to a spill file once
 * a frame count or byte limit is passed. Tests set the folder and limits first, capture frames,
 * then compare the frame list, the pixels read back and the file on disk. Two tests break the
 * storage, one by damaging the file and one by making its folder impossible to create. The last
 * follows the export counters, with clock times passed in as plain numbers.
 */
#include "export/TimelapseRecorder.h"

#include "export/ExportFixtures.h"
#include "render/FlattenFrame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ferno {
namespace {

namespace fs = std::filesystem;

// Tests declare this before the recorder, so it is destroyed after it and the folder outlives the
// recorder's use of it.
struct SpillFolder {
    fs::path path = fs::temp_directory_path() / ("ferno-timelapse-" + std::to_string(::getpid()) + "-"
        + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    SpillFolder() { fs::remove_all(path); }
    ~SpillFolder() { fs::remove_all(path); }
    std::size_t fileCount() const
    {
        // A directory iterator throws on a missing path, and the folder does not exist before the
        // first spill.
        if (!fs::exists(path)) return 0;
        return std::size_t(std::distance(fs::directory_iterator(path), fs::directory_iterator()));
    }
};

// Three distinct frames, so neighbouring captures differ.
Artwork sample(int frame)
{
    Artwork a = exporttest::animation(4, 3, {100, 100, 100});
    a.activeFrameIndex = frame % 3;
    return a;
}

TEST(TimelapseRecorder, CountWindowSpillsTheOldestOneAtATime)
{
    SpillFolder folder;
    TimelapseRecorder recorder;
    recorder.spillFolder = folder.path;
    recorder.ramFrameWindow = 100;
    // Exactly 100 captures still fit the window; the next one pushes out frame 0 alone.
    for (int i = 0; i < 100; ++i) recorder.captureFrame(i, sample(i), "Step", "doc");
    EXPECT_EQ(folder.fileCount(), 0u) << "no spill file before the first spill";
    recorder.captureFrame(100, sample(100), "Step", "doc");
    EXPECT_TRUE(recorder.frames()[0].isSpilled());
    EXPECT_TRUE(recorder.frames()[0].pixels.empty());
    EXPECT_FALSE(recorder.frames()[1].isSpilled());

    for (int i = 101; i < 150; ++i) recorder.captureFrame(i, sample(i), "Step", "doc");
    for (int i = 0; i < 150; ++i) {
        const TimelapseFrame& f = recorder.frames()[std::size_t(i)];
        // 150 captures less a window of 100 leaves the 50 oldest, indices 0 to 49, on disk.
        EXPECT_EQ(f.isSpilled(), i < 50) << i;
        EXPECT_EQ(f.pixels.empty(), i < 50) << i;
        // Spilled or not, each picture reads back exactly as captured.
        EXPECT_EQ(recorder.framePixels(i), flattenFrame(i % 3, sample(i))) << i;
    }
    // Indices outside the recording give an empty picture instead of failing.
    EXPECT_TRUE(recorder.framePixels(150).empty());
    EXPECT_TRUE(recorder.framePixels(-1).empty());
    EXPECT_GT(recorder.estimatedDiskBytes(), 0u);
    EXPECT_EQ(fs::file_size(recorder.spillFilePath()), recorder.estimatedDiskBytes());
    const std::string name = recorder.spillFilePath().filename().string();
    // rfind with position 0 can only match at the start, which makes this a prefix test. The next
    // check fixes the length, leaving eight characters between prefix and extension.
    EXPECT_EQ(name.rfind("Ferno-Timelapse-", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("Ferno-Timelapse-12345678.bin").size()) << name;

    recorder.reset();
    EXPECT_TRUE(recorder.frames().empty());
    EXPECT_EQ(recorder.estimatedDiskBytes(), 0u);
    EXPECT_EQ(folder.fileCount(), 0u) << "reset deletes the spill file";
}

TEST(TimelapseRecorder, ByteBudgetBoundsTheMemoryWindow)
{
    SpillFolder folder;
    TimelapseRecorder recorder;
    recorder.spillFolder = folder.path;
    // 4x3 pixels of four bytes make 48 bytes, so the budget is 144. Five captures therefore leave
    // three in memory and spill two.
    const std::size_t frameBytes = 4 * 3 * 4;
    recorder.ramWindowBytes = 3 * frameBytes;
    for (int i = 0; i < 5; ++i) recorder.captureFrame(i, sample(i), "Step", "doc");
    std::vector<bool> spilled;
    for (const auto& f : recorder.frames()) spilled.push_back(f.isSpilled());
    EXPECT_EQ(spilled, (std::vector<bool> {true, true, false, false, false}));
    std::size_t held = 0;
    // Sums capacity instead of size, because a cleared vector can still hold on to its allocation.
    for (const auto& f : recorder.frames()) held += f.pixels.capacity();
    EXPECT_EQ(held, 3 * frameBytes) << "a spilled picture gives its memory back";

    // A budget smaller than one picture still keeps the newest in memory.
    TimelapseRecorder tight;
    tight.spillFolder = folder.path;
    // One byte is less than any picture here, yet only frame 0 is spilled when frame 1 arrives.
    tight.ramWindowBytes = 1;
    tight.captureFrame(0, sample(0), "A", "doc");
    tight.captureFrame(1, sample(1), "B", "doc");
    EXPECT_TRUE(tight.frames()[0].isSpilled());
    EXPECT_FALSE(tight.frames()[1].isSpilled());
    EXPECT_EQ(folder.fileCount(), 2u) << "each recorder has a file of its own";
}

TEST(TimelapseRecorder, DamagedSpillFileReadsBackAsNothing)
{
    SpillFolder folder;
    TimelapseRecorder recorder;
    recorder.spillFolder = folder.path;
    recorder.ramFrameWindow = 1;
    for (int i = 0; i < 3; ++i) recorder.captureFrame(i, sample(i), "Step", "doc");
    ASSERT_TRUE(recorder.frames()[1].isSpilled());
    const fs::path file = recorder.spillFilePath();

    // Cut short: the second picture's bytes are gone.
    fs::resize_file(file, *recorder.frames()[1].spillOffset + 10);
    // Frame 0 lies before the cut and is unharmed, while only 10 bytes of frame 1 remain.
    EXPECT_FALSE(recorder.framePixels(0).empty());
    EXPECT_TRUE(recorder.framePixels(1).empty());
    // Overwritten with other bytes.
    {
        // Opening for both input and output keeps the existing contents; output alone would empty
        // the file.
        std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(0);
        out << std::string(16, 'x');
    }
    // The file has kept its length here, so damage is noticed from the content and not only from
    // missing bytes.
    EXPECT_TRUE(recorder.framePixels(0).empty());
    EXPECT_FALSE(recorder.framePixels(2).empty()) << "the newest is in memory";
}

TEST(TimelapseRecorder, SpillFailureKeepsPicturesInMemory)
{
    SpillFolder folder;
    fs::create_directories(folder.path);
    std::ofstream(folder.path / "plain-file") << "x";
    TimelapseRecorder recorder;
    // A directory cannot be created beneath a regular file, so spilling fails whatever permissions
    // the user has.
    recorder.spillFolder = folder.path / "plain-file" / "below";
    recorder.ramFrameWindow = 1;
    for (int i = 0; i < 4; ++i) recorder.captureFrame(i, sample(i), "Step", "doc");
    // When spilling fails the window of 1 is exceeded; no picture is dropped.
    ASSERT_EQ(recorder.frames().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(recorder.frames()[std::size_t(i)].isSpilled());
        EXPECT_EQ(recorder.framePixels(i), flattenFrame(i % 3, sample(i)));
    }
    EXPECT_EQ(recorder.estimatedDiskBytes(), 0u);
}

TEST(TimelapseRecorder, ExportProgressAndDuration)
{
    TimelapseRecorder recorder;
    EXPECT_EQ(recorder.estimatedDuration(12, 2), 0.0) << "no frames";
    for (int i = 0; i < 10; ++i) recorder.captureFrame(i, sample(i), "Step", "doc");

    struct Case {
        double rate, hold, seconds;
    };
    // Ten frames at rate 10 plus a 2 s hold make 3 s. Rate 0 gives 10 s a frame, as does 0.05,
    // which adds its 1 s hold to reach 101. A negative hold counts as none, so rate 5 gives 2 s.
    for (const Case& c : {Case {10, 2, 3.0}, Case {0, 0, 100.0}, Case {5, -3, 2.0}, Case {0.05, 1, 101.0}})
        EXPECT_DOUBLE_EQ(recorder.estimatedDuration(c.rate, c.hold), c.seconds) << c.rate << " " << c.hold;

    EXPECT_EQ(recorder.exportProgress(), 0.0);
    // Eleven pictures are expected, and the clock reads 100 s at the start.
    recorder.beginExport(11, 100.0);
    EXPECT_TRUE(recorder.isExporting());
    for (int i = 0; i < 3; ++i) recorder.frameExported();
    EXPECT_EQ(recorder.estimatedSecondsRemaining(106.0), 0.0) << "fewer than 4 done";
    recorder.frameExported();
    EXPECT_DOUBLE_EQ(recorder.exportProgress(), 4.0 / 11.0);
    // Four pictures took 8 s, so 2 s each for the 7 that are left.
    EXPECT_DOUBLE_EQ(recorder.estimatedSecondsRemaining(108.0), 2.0 * 7);
    // Brings the count to 13 of 11, so the raw fraction would pass 1.
    for (int i = 0; i < 9; ++i) recorder.frameExported();
    EXPECT_EQ(recorder.exportProgress(), 1.0) << "held at 1";
    recorder.endExport();
    EXPECT_FALSE(recorder.isExporting());
    EXPECT_EQ(recorder.exportTotalFrames(), 0);
    EXPECT_EQ(recorder.exportFramesDone(), 0);
    EXPECT_EQ(recorder.estimatedSecondsRemaining(200.0), 0.0);
}

} // namespace
} // namespace ferno
