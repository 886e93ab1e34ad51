// The Export Timelapse dialog's state: estimates, texts, the custom scale,
// the opening format and the stepping player on a manual clock.

#include "export/TimelapseDialogModel.h"
#include "base/ManualScheduler.h"
#include "export/SampledEstimate.h"
#include "export/TimelapseRecorder.h"
#include "model/Artwork.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace ferno {
namespace {

using namespace timelapseDialog;

// A dialog model over a recording of identical blank pictures, driven by a clock the test moves by
// hand. The model is declared last, so it is destroyed before the scheduler, recorder and token it
// was built from.
struct Dialog {
    ManualScheduler scheduler;
    TimelapseRecorder recorder;
    // Stands for the recorder's owner. Resetting it makes the model report no frames, so this has
    // to be the reference that keeps the token alive.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    std::unique_ptr<TimelapseDialogModel> model;

    explicit Dialog(int frames, int width = 64, int height = 64)
    {
        const Artwork art = Artwork::make(width, height);
        // Unchanged pictures still count: 100 captures of the same artwork give "100 frames".
        for (int i = 0; i < frames; ++i) recorder.captureFrame(i, art, "Step", "doc");
        model = std::make_unique<TimelapseDialogModel>(recorder, alive, scheduler);
    }
};

TEST(TimelapseDialogModel, TextsAndEstimates)
{
    // Below 1024 the count is exact. Kilobytes are rounded to the nearest whole one: 1535 / 1024
    // is just under 1.5 and gives 1. Megabytes get one decimal and gigabytes two.
    EXPECT_EQ(formatByteCount(1023), "1023 B");
    EXPECT_EQ(formatByteCount(1024), "1 KB");
    EXPECT_EQ(formatByteCount(1535), "1 KB");
    EXPECT_EQ(formatByteCount(2047), "2 KB"); // the nearest, not cut down
    EXPECT_EQ(formatByteCount(2197), "2 KB");
    EXPECT_EQ(formatByteCount(1048576), "1.0 MB");
    EXPECT_EQ(formatByteCount(1073741824), "1.00 GB");
    EXPECT_EQ(formatDuration(0.4), "0.4s");
    // The unit is chosen before rounding, so 59.96 stays in seconds and reads "60.0s". From 60 on,
    // whole seconds are cut, not rounded: 125.9 gives 5 seconds over two minutes.
    EXPECT_EQ(formatDuration(59.96), "60.0s");
    EXPECT_EQ(formatDuration(60), "1m 0s");
    EXPECT_EQ(formatDuration(125.9), "2m 5s");
    // Zero means that no time is known yet, which differs from a time under one second. As above,
    // 59.6 rounds to 60 within the seconds form, and the minutes form begins at 60 itself.
    const std::pair<double, const char*> remaining[] = {{0, "Starting…"}, {0.4, "<1s remaining"}, {1, "~1s remaining"},
        {59.6, "~60s remaining"}, {60, "~1m 0s remaining"}, {125.9, "~2m 5s remaining"}};
    for (const auto& [r, text] : remaining) EXPECT_EQ(remainingTimeText(3, 10, r), text) << r;
    // With the last frame done, the remaining time no longer matters.
    EXPECT_EQ(remainingTimeText(10, 10, 5), "Finishing…");
    EXPECT_EQ(holdLabel(0), "None");
    EXPECT_EQ(holdLabel(2), "2.0 s");
    EXPECT_EQ(holdLabel(0.5), "0.5 s");

    // The rough rate, where nothing can be encoded: 64², ×4, 100 frames,
    // GIF, 2 s hold at 12 fps: 65 536 · 124 · 0.4.
    Dialog d(100);
    d.model->format = TimelapseFormat::gif;
    // The 2 s hold adds 24 pictures to the 100. The product is 3,250,585.6 and its fraction is
    // dropped.
    EXPECT_EQ(d.model->roughByteEstimate(), 3250585u);
    // A blank recording is written in a few hundred bytes, and the texts
    // say so.
    const std::string measured = formatByteCount(d.model->byteEstimate());
    EXPECT_LT(d.model->byteEstimate(), 10'000u);
    EXPECT_EQ(d.model->outputSizeLine(), "256 × 256 px  •  ≈" + measured);
    EXPECT_EQ(d.model->formatSummary(), "≈" + measured + " — broadly shareable, 256-color palette per frame.");
    EXPECT_EQ(d.model->counterText(), "100 frames");
    // 100 frames at 12 a second take 8.33 s, and the hold adds 2.
    EXPECT_EQ(d.model->durationLine(), "Duration: 10.3s");
    // ProRes under a megapixel is not "0 B".
    d.model->format = TimelapseFormat::video;
    d.model->codec = TimelapseVideoCodec::proRes422;
    EXPECT_GT(d.model->roughByteEstimate(), 0u);
    EXPECT_GT(d.model->byteEstimate(), 0u);
    // The extension follows the codec, not just the format.
    EXPECT_EQ(d.model->proposedFileName(), "timelapse.mov");
    d.model->codec = TimelapseVideoCodec::h264;
    EXPECT_EQ(d.model->proposedFileName(), "timelapse.mp4");
    EXPECT_NE(d.model->formatSummary().find("H.264, no transparency"), std::string::npos);

    // An empty recording still gives usable texts: the position reads "1/1" and not "1/0", and the
    // size line is empty rather than showing a size of nothing.
    Dialog none(0);
    EXPECT_EQ(none.model->outputSizeLine(), "");
    EXPECT_EQ(none.model->byteEstimate(), 0u);
    EXPECT_EQ(none.model->positionText(), "1/1");
    EXPECT_EQ(none.model->counterText(), "0 frames");
    EXPECT_EQ(none.model->durationLine(), "Duration: 0.0s");
    EXPECT_FALSE(none.model->canConfirm());
    Dialog one(1);
    EXPECT_EQ(one.model->counterText(), "1 frame");
}

// A recording as a person makes one: a few lines drawn dot by dot on a
// 32 x 32 canvas, one picture per dot.
void drawDots(TimelapseRecorder& recorder, int dots)
{
    Artwork art = Artwork::make(32, 32);
    // Kept across the loop, so the dots pile up and each picture holds the earlier ones as well.
    Trace cel;
    cel.image = PixelBuffer(32, 32);
    for (int i = 0; i < dots; ++i) {
        // A step of 7 visits the 32 columns once before repeating. The i / 32 term then moves the
        // next pass down a row: dot 32 lands on (0, 1) and not on dot 0 at (0, 0). Without it a
        // recording of 150 dots would keep painting over the same 32 places.
        cel.image.writePixel(
            (i * 7) % 32, (i * 3 + i / 32) % 32, PixelColor {std::uint8_t(40 * (i % 6)), 90, 200, 255});
        art.frames[0].traces[art.layers[0].id] = cel;
        recorder.captureFrame(i, art, "Pencil", "pencil");
    }
}

std::uint64_t writtenBytes(const std::filesystem::path& path)
{
    // A PNG sequence is a flat folder, so its size is the sum of its direct entries; a single file
    // is measured as it is.
    if (!std::filesystem::is_directory(path)) return std::filesystem::file_size(path);
    std::uint64_t total = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path)) total += entry.file_size();
    return total;
}

// Writes the recording as the export does, to `out` (a folder for a PNG
// sequence).
bool writeTimelapse(const TimelapseRecorder& recorder, TimelapseFormat format, const TimelapseExportSettings& settings,
    const std::filesystem::path& out)
{
    // The GIF comes back as bytes in memory and is saved here, while the other two exports write
    // to the path themselves.
    if (format == TimelapseFormat::gif) {
        const auto gif = exportTimelapseGif(recorder, settings);
        if (!gif) return false;
        // The stream is a temporary and closes at the end of the statement, so the size on disk
        // can be read as soon as this returns.
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(gif->data()), std::streamsize(gif->size()));
        return true;
    }
    if (format == TimelapseFormat::video) return exportTimelapseVideo(recorder, out, settings);
    return exportTimelapsePngSequence(recorder, out, settings);
}

TEST(TimelapseDialogModel, EachEstimateIsWithinTwiceTheFileWritten)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ferno-timelapse-estimate";
    // Clears what an earlier run may have left, as a failed assertion below skips the removal at
    // the end.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    struct Case {
        TimelapseFormat format;
        TimelapseVideoCodec codec;
        int dots, scale;
        double hold;
    };
    // Short and long recordings, small and large scales, with and without a hold.
    const Case cases[] = {
        {TimelapseFormat::gif, TimelapseVideoCodec::h264, 5, 4, 2},
        {TimelapseFormat::gif, TimelapseVideoCodec::h264, 40, 4, 2},
        {TimelapseFormat::gif, TimelapseVideoCodec::h264, 40, 16, 0},
        {TimelapseFormat::video, TimelapseVideoCodec::h264, 40, 4, 2},
        {TimelapseFormat::video, TimelapseVideoCodec::h264, 6, 8, 0},
        {TimelapseFormat::video, TimelapseVideoCodec::h264, 150, 4, 2},
        {TimelapseFormat::pngSequence, TimelapseVideoCodec::h264, 30, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            std::to_string(int(c.format)) + " " + std::to_string(c.dots) + " dots, x" + std::to_string(c.scale));
        ManualScheduler scheduler;
        TimelapseRecorder recorder;
        drawDots(recorder, c.dots);
        auto alive = std::make_shared<int>(0);
        TimelapseDialogModel model(recorder, alive, scheduler);
        model.format = c.format;
        model.codec = c.codec;
        model.scale = c.scale;
        model.holdLast = c.hold;
        // The estimate and the export use the same model state: nothing is changed between this
        // call and settings().
        const std::uint64_t estimate = model.byteEstimate();

        // The case's index makes the name unique. It is found by pointer distance, which works
        // because c is a reference into the array; a copy would break it.
        const std::filesystem::path out = folder / ("t" + std::to_string(&c - cases) + "." + model.fileExtension());
        const TimelapseExportSettings settings = model.settings();
        ASSERT_TRUE(writeTimelapse(recorder, c.format, settings, out));
        const std::uint64_t written = writtenBytes(out);
        // Both limits multiply instead of dividing, so no remainder is lost: 1000 bytes written
        // allow an estimate from 500 to 2000.
        EXPECT_LE(estimate, written * 2) << "estimate " << estimate << ", written " << written;
        EXPECT_GE(estimate * 2, written) << "estimate " << estimate << ", written " << written;
    }
    std::filesystem::remove_all(folder);
}

// At every scale the dialog offers, the estimate is what the export
// writes: exact while the whole export fits the measuring budget, past it
// within the Export dialog's allowance for a sampled estimate. A GIF once
// read "≈5 KB" at 32x for 12,997 bytes written.
TEST(TimelapseDialogModel, AtEveryScaleTheEstimateIsWhatTheExportWrites)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ferno-timelapse-scales";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    struct Case {
        TimelapseFormat format;
        int dots;
    };
    for (const Case& c : {Case {TimelapseFormat::gif, 12}, Case {TimelapseFormat::gif, 30},
             Case {TimelapseFormat::pngSequence, 12}, Case {TimelapseFormat::video, 12}}) {
        std::vector<int> scales(std::begin(scalePresets), std::end(scalePresets));
        // Scale 1 is tried as well, ahead of the presets.
        scales.insert(scales.begin(), 1);
        for (const int scale : scales) {
            // A movie of many large pictures takes long to write under the
            // sanitizers; its scaling is the GIF's and the PNGs'.
            if (c.format == TimelapseFormat::video && scale > 8) continue;
            SCOPED_TRACE(
                std::to_string(int(c.format)) + ", " + std::to_string(c.dots) + " dots, x" + std::to_string(scale));
            ManualScheduler scheduler;
            TimelapseRecorder recorder;
            drawDots(recorder, c.dots);
            auto alive = std::make_shared<int>(0);
            TimelapseDialogModel model(recorder, alive, scheduler);
            model.format = c.format;
            model.scale = scale;
            const std::uint64_t estimate = model.byteEstimate();
            const TimelapseExportSettings settings = model.settings();
            const std::filesystem::path out = folder / ("t." + model.fileExtension());
            // The name is reused for each scale, and PNG files left from the round before would be
            // counted in the folder's total.
            std::filesystem::remove_all(out);
            ASSERT_TRUE(writeTimelapse(recorder, c.format, settings, out));
            const double written = double(writtenBytes(out));
            // The pixels of the whole export: at scale 32 a picture has 1024 x 1024, times the
            // number of pictures the format needs for the dots and the hold. The hold comes from
            // the settings because this test leaves it at the model's default.
            const double pixels = 32.0 * scale * 32.0 * scale
                * double(timelapsePictureCount(std::size_t(c.dots), c.format, settings.holdSeconds));
            // The same budget decides between the two promises: equality at or below it, a tenth
            // either way above it.
            if (pixels <= double(exportEstimatePixelBudget))
                EXPECT_EQ(double(estimate), written);
            else
                EXPECT_NEAR(double(estimate), written, written * 0.1) << "estimate " << estimate;
        }
    }
    std::filesystem::remove_all(folder);
}

// A short recording is encoded whole for its estimate: the figure shown
// is the file written (a three-stroke GIF once read "≈1 KB" for 3,207 B).
TEST(TimelapseDialogModel, AShortRecordingsEstimateIsTheFileWritten)
{
    // The first entry names std::tuple so that the list has a type to deduce; the bare braces
    // after it convert to that type.
    for (const auto& [dots, scale, format] :
        {std::tuple {3, 4, TimelapseFormat::gif}, {8, 8, TimelapseFormat::gif}, {5, 4, TimelapseFormat::pngSequence}}) {
        SCOPED_TRACE(std::to_string(dots) + " dots x" + std::to_string(scale));
        ManualScheduler scheduler;
        TimelapseRecorder recorder;
        drawDots(recorder, dots);
        auto alive = std::make_shared<int>(0);
        TimelapseDialogModel model(recorder, alive, scheduler);
        model.format = format;
        model.scale = scale;
        std::uint64_t written = 0;
        if (format == TimelapseFormat::gif) {
            const auto gif = exportTimelapseGif(recorder, model.settings());
            ASSERT_TRUE(gif);
            written = gif->size();
        } else {
            const std::filesystem::path out = std::filesystem::temp_directory_path() / "ferno-timelapse-short";
            std::filesystem::remove_all(out);
            ASSERT_TRUE(exportTimelapsePngSequence(recorder, out, model.settings()));
            written = writtenBytes(out);
            std::filesystem::remove_all(out);
        }
        EXPECT_EQ(model.byteEstimate(), written);
        // Compared from the "≈" on, which leaves out the dimensions. A line without that sign
        // would throw from substr and fail the test.
        EXPECT_EQ(model.outputSizeLine().substr(model.outputSizeLine().find("≈")), "≈" + formatByteCount(written));
    }
}

TEST(TimelapseDialogModel, GifWarningOpeningFormatAndSizeRefusal)
{
    // 300 frames is the last count that opens as a GIF, and 301 opens as a video. The 2 x 2 canvas
    // keeps hundreds of captures cheap.
    for (const auto& [frames, opens, warns] :
        {std::tuple {300, TimelapseFormat::gif, false}, {301, TimelapseFormat::video, false}}) {
        Dialog d(frames, 2, 2);
        d.model->appear();
        EXPECT_EQ(d.model->format, opens) << frames;
        EXPECT_EQ(d.model->showsGifSizeWarning(), warns);
    }
    Dialog many(501, 2, 2);
    many.model->appear();
    // 501 frames opened as a video, so GIF is chosen by hand to bring up the warning. It is also a
    // choice that the second appear() below must leave alone.
    many.model->format = TimelapseFormat::gif;
    EXPECT_TRUE(many.model->showsGifSizeWarning());
    EXPECT_NE(many.model->formatSummary().find("GIF will be huge at 501 frames"), std::string::npos);
    // The opening rule runs once per dialog.
    many.model->appear();
    EXPECT_EQ(many.model->format, TimelapseFormat::gif);
    many.model->format = TimelapseFormat::pngSequence;
    // The first 15 characters end at the bracket; what follows it is not checked here.
    EXPECT_EQ(many.model->formatSummary().substr(0, 15), "501 PNG files (");

    // Past the renderer's side the export is refused with a message.
    Dialog big(2, 2048, 16);
    // 2048 x 16 is a width of 32,768 and is accepted. The next preset doubles it to 65,536, which
    // is refused although the height is just 512, so one side is enough.
    big.model->choosePresetScale(16);
    EXPECT_FALSE(big.model->sizeProblem());
    big.model->choosePresetScale(32);
    ASSERT_TRUE(big.model->sizeProblem());
    EXPECT_NE(big.model->sizeProblem()->find("65536 × 512"), std::string::npos);
    EXPECT_FALSE(big.model->canConfirm());
}

TEST(TimelapseDialogModel, CustomScaleAndSafeNames)
{
    Dialog d(2);
    // Blanks around the number and a leading plus are accepted.
    const std::pair<const char*, int> accepted[] = {{" 5 ", 5}, {"+7", 7}, {"64", 64}, {"\t3", 3}};
    for (const auto& [text, value] : accepted) {
        d.model->setCustomScaleText(text);
        EXPECT_EQ(d.model->scale, value) << text;
        EXPECT_EQ(d.model->customScaleText(), text) << "the text is kept as typed";
    }
    // Text that is no whole number leaves the scale at 3, the last one accepted above; "5.5" is
    // not cut to 5.
    for (const char* text : {"5.5", "abc", ""}) {
        d.model->setCustomScaleText(text);
        EXPECT_EQ(d.model->scale, 3) << text;
    }
    // A preset empties the field, so old text cannot disagree with the scale in use.
    d.model->choosePresetScale(8);
    EXPECT_EQ(d.model->scale, 8);
    EXPECT_EQ(d.model->customScaleText(), "");
}

// Typed key by key, "99" once left the scale at 9, the last prefix in
// range, while the field showed 99. An integer now sets the scale held to
// 1...64 with the limit said beside the field, and the commit shows the
// scale used.
TEST(TimelapseDialogModel, CustomScaleOutOfRangeIsHeldToItsLimitAndSaysSo)
{
    // The text typed, the scale it gives, the note beside the field, and the text after the
    // commit. The 23-digit entry is too large for a 64-bit integer, yet it must count as too big
    // and not as unreadable.
    const struct {
        const char* text;
        int scale;
        const char* note;
        const char* shown;
    } cases[] = {
        {"99", 64, "At most 64", "64"},
        {"65", 64, "At most 64", "64"},
        {"99999999999999999999999", 64, "At most 64", "64"},
        {"0", 1, "At least 1", "1"},
        {"-3", 1, "At least 1", "1"},
        {"12", 12, "", "12"},
        {"abc", 4, "Not a number", "4"},
        {"", 4, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh dialog for each case, since "abc" and the empty text expect the opening scale of
        // 4.
        Dialog d(2);
        std::string typed;
        // Each prefix is sent as the field would send it: "99" first sets 9, and the second key
        // must move the scale on to 64. "-3" starts as a lone minus sign, which is no number yet.
        for (const char ch : std::string(c.text)) {
            typed += ch;
            d.model->setCustomScaleText(typed);
        }
        // Empty text never enters the loop, so it is sent once here.
        if (typed.empty()) d.model->setCustomScaleText(typed);
        EXPECT_EQ(d.model->scale, c.scale);
        EXPECT_EQ(d.model->settings().scale, c.scale);
        EXPECT_EQ(d.model->customScaleNote(), c.note);
        EXPECT_EQ(d.model->customScaleText(), c.text);
        // The commit replaces the text with the scale in use but keeps the note, so the reason for
        // the change stays visible. An empty field stays empty.
        d.model->commitCustomScaleText();
        EXPECT_EQ(d.model->customScaleText(), c.shown);
        EXPECT_EQ(d.model->customScaleNote(), c.note);
    }
    Dialog d(2);
    d.model->setCustomScaleText("99");
    // A preset clears the note along with the text.
    d.model->choosePresetScale(8);
    EXPECT_EQ(d.model->customScaleNote(), "");
}

TEST(TimelapseDialogModel, SafeExportNames)
{
    Dialog d(2);

    // Slashes, backslashes and leading dots are dropped while inner blanks stay. If nothing is
    // left, as with "  ..  ", the default name steps in.
    const std::pair<const char*, const char*> names[] = {{"timelapse", "timelapse"}, {"../../etc", "etc"},
        {"a/b\\c", "abc"}, {"", "timelapse"}, {"  ..  ", "timelapse"}, {".hidden", "hidden"}, {"My Art", "My Art"}};
    for (const auto& [name, safe] : names) EXPECT_EQ(safeExportName(name), safe) << name;
    // The name is cleaned before it is joined, so the folder stays inside the chosen one instead
    // of climbing to its parent.
    d.model->exportName = "../up";
    EXPECT_EQ(d.model->pngSequenceFolder("/tmp/out"), std::filesystem::path("/tmp/out/up"));
}

TEST(TimelapseDialogModel, PlayerStepsAndTimesOnTheClock)
{
    Dialog d(5);
    int renders = 0;
    // Disconnects before the counter and the dialog go, as it is declared after both.
    ScopedConnection watch(d.model->previewChanged, d.model->previewChanged.connect([&] { ++renders; }));
    d.model->appear();
    EXPECT_TRUE(d.model->isPlaying());
    EXPECT_EQ(renders, 1);
    // 12 fps: a frame every twelfth of a second.
    d.scheduler.advance(1.0 / 12 + 1e-9);
    EXPECT_EQ(d.model->currentFrame(), 1);
    // One advance has to play three steps, so each step must set the timer for the next while the
    // clock is still moving.
    d.scheduler.advance(3.0 / 12 + 1e-6);
    EXPECT_EQ(d.model->currentFrame(), 4);
    // The last frame stays the hold longer.
    EXPECT_NEAR(d.model->playInterval(), 1.0 / 12 + 2, 1e-12);
    // 1.983 s have passed of the 2.083 s due. The further 0.11 s makes 2.093 and crosses the line.
    d.scheduler.advance(1.0 / 12 + 1.9);
    EXPECT_EQ(d.model->currentFrame(), 4);
    d.scheduler.advance(0.11);
    EXPECT_EQ(d.model->currentFrame(), 0) << "round to the start";

    // Back from the first shows the last and pauses.
    d.model->stepBack();
    EXPECT_EQ(d.model->positionText(), "5/5");
    EXPECT_FALSE(d.model->isPlaying());
    d.scheduler.advance(10);
    EXPECT_EQ(d.model->currentFrame(), 4) << "paused";
    // Stepping wraps forwards as well, from the last frame to the first, and leaves the player
    // paused.
    d.model->stepForward();
    EXPECT_EQ(d.model->currentFrame(), 0);
    // A rate change while paused starts nothing.
    d.model->frameRate = 120;
    // The rate is a plain field, so the model has to be told after it is set.
    d.model->timingChanged();
    d.scheduler.advance(1);
    EXPECT_EQ(d.model->currentFrame(), 0);
    d.model->togglePlayback();
    // 1/120 s lies under the 0.016 s floor.
    EXPECT_DOUBLE_EQ(d.model->playInterval(), 0.016);
    d.scheduler.advance(0.016 + 1e-9);
    EXPECT_EQ(d.model->currentFrame(), 1);
    d.model->frameRate = 0.05;
    d.model->timingChanged();
    // 0.05 frames a second would mean 20 s a frame, so the interval is held to its upper limit of
    // 10. Frame 1 is not the last, so no hold is added.
    EXPECT_DOUBLE_EQ(d.model->playInterval(), 10);
    d.model->disappear();
    // 100 s is ten such intervals, so a timer still running would have moved the frame.
    d.scheduler.advance(100);
    EXPECT_EQ(d.model->currentFrame(), 1) << "the timer goes with the dialog";

    // The recorder's editor gone: no frames, nothing to export.
    d.alive.reset();
    EXPECT_EQ(d.model->frameCount(), 0u);
    EXPECT_FALSE(d.model->canConfirm());
}

TEST(TimelapseDialogModel, CancelOnceAndTitles)
{
    Dialog d(3);
    // No export runs in this test; the flag and the cancel switch are set by hand to the state it
    // would have.
    d.model->isExporting = true;
    d.model->exportCancel = std::make_shared<std::atomic<bool>>(false);
    EXPECT_EQ(d.model->progressTitle(), "Exporting GIF…");
    EXPECT_EQ(d.model->confirmLabel(), "Exporting...");
    int told = 0;
    ScopedConnection watch(d.model->changed, d.model->changed.connect([&] { ++told; }));
    // The second request finds the cancel already asked for and stays silent, so one change is
    // reported.
    d.model->requestCancel();
    d.model->requestCancel();
    EXPECT_EQ(told, 1);
    // This shared flag carries the request; the titles turn to "Cancelling" while the export still
    // counts as running.
    EXPECT_TRUE(d.model->exportCancel->load());
    EXPECT_EQ(d.model->progressTitle(), "Cancelling GIF…");
    EXPECT_EQ(d.model->cancelLabel(), "Cancelling…");
}

} // namespace
} // namespace ferno
