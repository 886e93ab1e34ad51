// The Export dialog's state: the formats of each mode and the mode rule,
// rows per mode and format, labels, sequence names, the estimate and its
// byte texts, the preview's debounce and frame timing on a manual clock,
// the slice actions and the request the settings make.

#include "export/ExportDialogModel.h"
#include "base/ManualScheduler.h"
#include "export/ExportRequest.h"
#include "history/BackgroundWorker.h"
#include "platform/image/PngCodec.h"
#include "support/PeakMemory.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

// POSIX leaves this declaration to the program. The memory test at the end copies the list to
// build its child's environment.
extern char** environ;

namespace ferno {
namespace {

// Frames without traces, so each one is blank. The layers that make() creates stay, and callers
// that draw afterwards key their traces by layers[0].id.
Artwork frames(int count, int width = 8, int height = 8, std::int64_t duration = 100)
{
    Artwork a = Artwork::make(width, height);
    // make() brings a frame of its own. It has to go first, or the artwork would hold more than
    // count frames.
    a.frames.clear();
    for (int i = 0; i < count; ++i) {
        Frame f;
        f.duration = duration;
        a.frames.push_back(f);
    }
    return a;
}

// Two opaque blocks apart from each other on the active frame.
Artwork twoSprites(SliceList slices = {})
{
    Artwork a = Artwork::make(32, 16);
    Trace cel;
    cel.image = PixelBuffer(32, 16);
    // The red block covers x 2 to 9 and the green one x 20 to 27, both on rows 2 to 9. Ten empty
    // columns lie between them, so they count as two sprites and not one.
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x < 10; ++x) {
            cel.image.writePixel(x, y, PixelColor {255, 0, 0, 255});
            cel.image.writePixel(x + 18, y, PixelColor {0, 255, 0, 255});
        }
    a.frames[0].traces.emplace(a.layers[0].id, cel);
    a.slices = std::move(slices);
    return a;
}

// A few blocks of colour that move from frame to frame, as a small
// animation is drawn.
Artwork sketch(int count, int width, int height)
{
    // The pixels depend on the arguments alone. Tests call this once for the model and again for
    // the export, and compare the sizes of the two results, so nothing random may enter here.
    Artwork a = frames(count, width, height);
    for (int f = 0; f < count; ++f) {
        Trace cel;
        cel.image = PixelBuffer(width, height);
        for (int b = 0; b < 6; ++b) {
            // The modulo keeps each block's corner on the canvas. For block 5 of frame 3 at 32 x
            // 32, x0 is (65 + 9) % 32 = 10 and y0 is (35 + 6) % 32 = 9.
            const int x0 = (b * 13 + f * 3) % width, y0 = (b * 7 + f * 2) % height;
            // A block that reaches past the right or bottom edge is cut there by min() and does
            // not wrap round.
            for (int y = y0; y < std::min(height, y0 + height / 4); ++y)
                for (int x = x0; x < std::min(width, x0 + width / 5); ++x)
                    cel.image.writePixel(x, y,
                        PixelColor {
                            std::uint8_t(40 * b + x), std::uint8_t(200 - 20 * b), std::uint8_t(y * 3 + f), 255});
        }
        a.frames[std::size_t(f)].traces.emplace(a.layers[0].id, cel);
    }
    return a;
}

// The model is declared last, so it is destroyed first, while the scheduler it points to and the
// list its callback fills still exist. The callback holds this, so a Fixture has to stay where it
// was made.
struct Fixture {
    ManualScheduler scheduler;
    std::vector<std::pair<SliceList, std::string>> updates;
    std::unique_ptr<ExportDialogModel> model;
    // Without a worker, preview and estimate are ready as soon as the scheduler has advanced past
    // the pause. With a ManualWorker, the test must also run the queued jobs and then advance the
    // scheduler by 0 to deliver their results.
    explicit Fixture(Artwork artwork, ExportMode mode = ExportMode::currentFrame, BackgroundWorker* worker = nullptr,
        BackgroundWorker* estimateWorker = nullptr, std::shared_ptr<const CancellationToken> quitting = {})
    {
        ExportDialogModel::Ports ports;
        ports.scheduler = &scheduler;
        ports.worker = worker;
        ports.estimateWorker = estimateWorker;
        ports.quitting = std::move(quitting);
        // The model does not change its own slices. It hands over the whole new list with a name
        // for the step, and a test that wants the change applied passes the list back through
        // setArtwork().
        ports.updateSlices
            = [this](SliceList slices, std::string name) { updates.emplace_back(std::move(slices), std::move(name)); };
        model = std::make_unique<ExportDialogModel>(std::move(artwork), mode, std::move(ports));
    }
};

TEST(ExportDialogModel, TheModeRuleKeepsTheFormatInTheModesList)
{
    Fixture f(frames(12));
    ExportDialogModel& m = *f.model;
    // JPEG is not offered for animations, so the change of mode falls back to GIF. WebP is in both
    // lists and survives the change either way, while GIF falls back to PNG for a single frame.
    m.setFormat(ExportFormat::jpeg);
    m.setMode(ExportMode::animation);
    EXPECT_EQ(m.format(), ExportFormat::gif);
    m.setFormat(ExportFormat::webp);
    m.setMode(ExportMode::currentFrame);
    EXPECT_EQ(m.format(), ExportFormat::webp);
    m.setMode(ExportMode::animation);
    EXPECT_EQ(m.format(), ExportFormat::webp);
    m.setFormat(ExportFormat::gif);
    m.setMode(ExportMode::currentFrame);
    EXPECT_EQ(m.format(), ExportFormat::png);
    m.setMode(ExportMode::spriteSheet);
    EXPECT_EQ(availableFormats(ExportMode::spriteSheet), std::vector<ExportFormat> {ExportFormat::png});
    // A format outside the mode's list is ignored by setFormat() too, not only replaced when the
    // mode changes.
    m.setFormat(ExportFormat::gif);
    EXPECT_EQ(m.format(), ExportFormat::png);
    m.setMode(ExportMode::frameSequence);
    // The sequence range counts from 1 and includes its end, so 12 frames start out as 1 to 12.
    EXPECT_EQ(m.seqFrom(), 1);
    EXPECT_EQ(m.seqTo(), 12);
    EXPECT_EQ(fileExtension(ExportFormat::jpeg), "jpg");
    EXPECT_EQ(fileExtension(ExportFormat::apng), "png");

    Fixture opened(frames(12), ExportMode::animation);
    EXPECT_EQ(opened.model->format(), ExportFormat::gif);
    // With a single frame there is no mode to choose and no speed to set, yet the options section
    // stays because the GIF still has rows in it.
    Fixture single(frames(1), ExportMode::animation);
    EXPECT_FALSE(single.model->showsModeRow());
    EXPECT_FALSE(single.model->showsSpeedRow());
    EXPECT_TRUE(single.model->showsOptions());
}

TEST(ExportDialogModel, RowsPerModeAndFormat)
{
    struct Case {
        ExportMode mode;
        ExportFormat format;
        // An input like mode and format. The five flags after it are the expected rows.
        bool lossless;
        bool options, loop, losslessRow, quality, audio;
    };
    using M = ExportMode;
    using F = ExportFormat;
    // Lossless matters to the rows of WebP alone: it hides the quality row there, while JPEG and
    // MP4 show theirs with lossless set to true.
    const Case cases[] = {
        {M::currentFrame, F::png, true, false, false, false, false, false},
        {M::frameSequence, F::bmp, true, false, false, false, false, false},
        {M::currentFrame, F::jpeg, true, true, false, false, true, false},
        {M::currentFrame, F::webp, true, true, false, true, false, false},
        {M::currentFrame, F::webp, false, true, false, true, true, false},
        {M::animation, F::gif, true, true, true, false, false, false},
        {M::animation, F::apng, true, true, true, false, false, false},
        {M::animation, F::webp, false, true, true, true, true, false},
        {M::animation, F::mp4, true, true, true, false, true, true},
        {M::spriteSheet, F::png, true, false, false, false, false, false},
    };
    // Each case gets an audio track, so a hidden audio row can only come from the mode and format,
    // not from a lack of audio.
    Artwork withAudio = frames(3);
    withAudio.audioTracks.emplace_back();
    for (const Case& c : cases) {
        Fixture f(withAudio, c.mode);
        // The constructor has set the mode already. The order matters, since setFormat() takes
        // only formats of the current mode.
        f.model->setFormat(c.format);
        f.model->setLossless(c.lossless);
        SCOPED_TRACE(std::string(rawValue(c.mode)) + " " + std::string(rawValue(c.format)));
        EXPECT_EQ(f.model->showsOptions(), c.options);
        EXPECT_EQ(f.model->showsLoopRows(), c.loop);
        // A movie plays once whatever is chosen: it offers no Loop choice.
        EXPECT_EQ(f.model->showsLoopChoice(), c.loop && c.format != F::mp4);
        EXPECT_EQ(f.model->showsLosslessRow(), c.losslessRow);
        EXPECT_EQ(f.model->showsQualityRow(), c.quality);
        EXPECT_EQ(f.model->showsAudioRow(), c.audio);
    }
    EXPECT_EQ(audioLabel(1), "Include audio (1 track)");
    EXPECT_EQ(audioLabel(3), "Include audio (3 tracks)");
}

TEST(ExportDialogModel, LabelsAndSequenceNames)
{
    EXPECT_EQ(holdLabel(0), "None");
    EXPECT_EQ(holdLabel(999), "999 ms");
    EXPECT_EQ(holdLabel(1000), "1 sec");
    EXPECT_EQ(holdLabel(1500), "1.5 sec");
    // The percentage is cut down, not rounded: 0.999 gives 99%, so 100% is not shown for a quality
    // below it.
    EXPECT_EQ(qualityLabel(0.999), "99%");
    EXPECT_EQ(qualityLabel(0.9), "90%");
    EXPECT_EQ(speedLabel(0.25), "25%");
    EXPECT_EQ(speedLabel(1.25), "125%");
    EXPECT_EQ(loopLabel(0), "Forever");
    EXPECT_EQ(loopLabel(1), "Play once");
    EXPECT_EQ(loopLabel(2), "2 times");
    EXPECT_EQ(sheetLayoutLabel(SpriteSheetExportConfig::SheetLayout::grid), "Grid");

    Fixture f(frames(3));
    ExportDialogModel& m = *f.model;
    // A count of 1 means play once, so nothing loops. Counts above 1 do loop, and the label for 0
    // is "Forever".
    m.setLoopCount(1);
    EXPECT_FALSE(m.loopAnimation());
    m.setLoopCount(3);
    EXPECT_TRUE(m.loopAnimation());
    EXPECT_EQ(m.sequenceExample(), "export1.png, export2.png\u2026");
    // The padding is the least number of digits: start 0 with padding 3 gives "000".
    m.setSeqStart(0);
    m.setSeqPad(3);
    EXPECT_EQ(m.sequenceFileName(0), "export000.png");
    // Values out of range are held to the limit and not refused: 12000 becomes 9999, and below a
    // padding of 7 becomes 4.
    m.setSeqStart(12000);
    EXPECT_EQ(m.seqStart(), 9999);
    m.setSeqPad(7);
    EXPECT_EQ(m.seqPad(), 4);
    // A number longer than its padding keeps all its digits, so 100 with padding 2 stays "100".
    m.setSeqStart(100);
    m.setSeqPad(2);
    EXPECT_EQ(m.sequenceFileName(0), "export100.png");
    m.setFormat(ExportFormat::jpeg);
    m.setExportName("");
    m.setSeqPad(0);
    m.setSeqStart(1);
    // The names shown are the names written: an empty or unsafe name
    // becomes what the export cleans it to.
    EXPECT_EQ(m.sequenceFileName(0), "export1.jpg");
    EXPECT_EQ(m.sequenceExample(), "export1.jpg, export2.jpg\u2026");
    // Outer spaces, the leading "../" and the trailing slash are all dropped, which leaves "walk".
    // The name can't lead out of the chosen folder.
    m.setExportName("  ../walk/  ");
    EXPECT_EQ(m.sequenceExample(), "walk1.jpg, walk2.jpg\u2026");

    // The sheet: extrusion only with padding, columns only for the grid.
    m.setMode(ExportMode::spriteSheet);
    // sheet() returns the settings as chosen, sheetConfig() the ones in effect. The latter leaves
    // columns empty for the packed layout, which has no use for them.
    EXPECT_EQ(m.sheetConfig().layout, SpriteSheetExportConfig::SheetLayout::packed);
    EXPECT_TRUE(m.sheetConfig().extrudeEdges);
    EXPECT_FALSE(m.sheetConfig().columns);
    SpriteSheetExportConfig c = m.sheet();
    // Extrusion is not touched here. It stays on in the chosen settings and is off only in
    // sheetConfig(), because without inner padding there is no room to repeat the edges into.
    c.innerPadding = 0;
    c.layout = SpriteSheetExportConfig::SheetLayout::grid;
    m.setSheet(c);
    EXPECT_FALSE(m.extrudeAvailable());
    EXPECT_FALSE(m.sheetConfig().extrudeEdges);
    EXPECT_EQ(m.sheetConfig().columns, 3); // 4, held to the frame count
}

TEST(ExportDialogModel, EstimatesAndByteTexts)
{
    using F = ExportFormat;
    // The arguments are width, height, scale, frame count, format, lossless and quality. The scale
    // counts twice: a 512 x 512 BMP at scale 2 is 1024 x 1024 x 4 bytes, the 4.0 MB expected
    // below.
    EXPECT_EQ(formatByteCount(estimateExportBytes(32, 32, 1, 1, F::png, true, 0.9)), "682 B");
    EXPECT_EQ(formatByteCount(estimateExportBytes(32, 32, 1, 1, F::bmp, true, 0.9)), "4 KB");
    EXPECT_EQ(formatByteCount(estimateExportBytes(64, 64, 2, 10, F::gif, true, 0.9)), "80 KB");
    EXPECT_EQ(formatByteCount(estimateExportBytes(64, 64, 2, 10, F::apng, true, 0.9)), "128 KB");
    EXPECT_EQ(formatByteCount(estimateExportBytes(8, 8, 1, 1, F::mp4, true, 0.9)), "1 KB");
    EXPECT_EQ(formatByteCount(estimateExportBytes(512, 512, 2, 1, F::bmp, true, 0.9)), "4.0 MB");
    // A quality of 0 still gives a figure above zero.
    EXPECT_EQ(estimateExportBytes(32, 32, 1, 1, F::jpeg, true, 0), 128);
    // The product here is about 2.7e15 bytes, far beyond 32 bits, so the calculation has to be
    // done in 64.
    EXPECT_GT(estimateExportBytes(4096, 4096, 20, 100000, F::bmp, true, 1), 0); // no overflow
    // setlocale() returns a pointer to storage that a later call may overwrite, so the name is
    // copied before the locale changes.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // German writes a decimal comma, and the texts must keep the point all the same. The pairs
    // below sit on the rounding edges: 1535 bytes are 1.499 KB and read 1 KB, 1536 are 1.5 KB and
    // read 2 KB. 1048064 bytes are 1023.5 KB, which would round to 1024 KB, so the text moves up
    // to 1.0 MB. In the same way 1023.95 MB becomes 1.00 GB.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // The nearest in its unit: a figure cut down read 3,006 bytes as 2 KB.
    for (auto [bytes, text] : {std::pair<std::int64_t, const char*> {0, "0 B"}, {1023, "1023 B"}, {1024, "1 KB"},
             {1535, "1 KB"}, {1536, "2 KB"}, {2630, "3 KB"}, {3006, "3 KB"}, {3976, "4 KB"}, {1047039, "1022 KB"},
             {1048063, "1023 KB"}, {1048064, "1.0 MB"}, {1048575, "1.0 MB"}, {1048576, "1.0 MB"}, {1101005, "1.1 MB"},
             {1073689395, "1023.9 MB"}, {1073689396, "1.00 GB"}, {1073741824, "1.00 GB"}, {1604321280, "1.49 GB"}})
        EXPECT_EQ(formatByteCount(bytes), text) << bytes;
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_ALL, previous.c_str());

    // The estimate follows lossless and quality without a rebuild.
    Fixture f(sketch(1, 32, 32));
    f.model->setFormat(F::webp);
    // A little more than the model's pause of 0.05 s, so the rebuild that waits for it has run.
    // The other tests use the same step.
    f.scheduler.advance(0.06);
    const std::string lossless = f.model->estimatedSize();
    const int builds = f.model->previewBuilds();
    EXPECT_FALSE(lossless.empty());
    f.model->setLossless(false);
    f.model->setQuality(0.2);
    f.scheduler.advance(0.06);
    EXPECT_NE(f.model->estimatedSize(), lossless);
    // Lossless and quality change the file's size but not the preview's pictures, so the build
    // count must not move.
    EXPECT_EQ(f.model->previewBuilds(), builds);
}

TEST(ExportDialogModel, PreviewDebounceAndFrameTiming)
{
    Fixture f(frames(4, 8, 8, 100), ExportMode::animation);
    ExportDialogModel& m = *f.model;
    f.scheduler.advance(0.06);
    EXPECT_EQ(m.previewBuilds(), 1);
    ASSERT_EQ(m.previewFrames().size(), 4u);
    // Two scale changes within 0.05 s make one rebuild.
    m.setScale(2);
    // The second change arrives while the first one is still waiting. The one build that follows
    // uses scale 4, which makes the 8 pixel frame 32 wide.
    f.scheduler.advance(0.02);
    m.setScale(4);
    f.scheduler.advance(0.06);
    EXPECT_EQ(m.previewBuilds(), 2);
    EXPECT_EQ(m.previewFrames()[0].width, 32);
    // 100 ms frames at 200 % advance every 0.05 s.
    m.setSpeed(2.0);
    EXPECT_EQ(m.currentPreviewFrame(), 0);
    // The two steps stop just before and just after 0.05 s, counted from the change of speed.
    f.scheduler.advance(0.049);
    EXPECT_EQ(m.currentPreviewFrame(), 0);
    f.scheduler.advance(0.002);
    EXPECT_EQ(m.currentPreviewFrame(), 1);
    // The counter starts at 1 while the frame index starts at 0.
    EXPECT_EQ(m.previewCounterText(), "2/4");
    m.togglePreviewPlayback();
    // One second would be twenty frame steps at this speed. Paused, the preview must not move at
    // all.
    f.scheduler.advance(1);
    EXPECT_EQ(m.currentPreviewFrame(), 1);

    // 0 ms frames advance every 0.016 s.
    Fixture fast(frames(3, 4, 4, 0), ExportMode::animation);
    // A duration of 0 needs this lower bound, or the timer would fire again without any time
    // passing.
    fast.scheduler.advance(0.06);
    fast.scheduler.advance(0.016);
    EXPECT_EQ(fast.model->currentPreviewFrame(), 1);

    // Scale 20 previews at 4.
    f.model->setScale(20);
    f.scheduler.advance(0.06);
    // Only the preview's scale is held at 4, so 8 pixels still show as 32. The output size text
    // follows the real scale: 8 x 20 = 160.
    EXPECT_EQ(m.previewFrames()[0].width, 32);
    EXPECT_EQ(m.outputSizeText(), "160 \u00D7 160");
}

// Three 8 x 8 frames, each a differently placed block.
Artwork threeSprites()
{
    Artwork a = frames(3, 8, 8);
    for (int f = 0; f < 3; ++f) {
        Trace cel;
        cel.image = PixelBuffer(8, 8);
        // The block is 5 wide and 4 high and moves down a row per frame. The empty margin round it
        // gives the trim option something to remove.
        for (int y = f; y < f + 4; ++y)
            for (int x = 1; x < 6; ++x) cel.image.writePixel(x, y, PixelColor {std::uint8_t(80 * f), 200, 40, 255});
        a.frames[std::size_t(f)].traces.emplace(a.layers[0].id, cel);
    }
    return a;
}

TEST(ExportDialogModel, SheetModeShowsAndEstimatesTheSheetItWrites)
{
    using Layout = SpriteSheetExportConfig::SheetLayout;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ferno-sheet-preview";
    std::filesystem::create_directories(folder);
    struct Case {
        Layout layout;
        int scale, inner, outer;
        bool trim;
    };
    // The cases mix layout, scale, padding and trimming, so an option that the preview and the
    // export treat differently shows up as a difference in size or pixels.
    for (const Case c : {Case {Layout::vertical, 1, 2, 1, false}, Case {Layout::grid, 3, 1, 0, true},
             Case {Layout::packed, 2, 0, 4, true}, Case {Layout::horizontal, 1, 0, 0, false}}) {
        SCOPED_TRACE(int(c.layout));
        Fixture f(threeSprites(), ExportMode::spriteSheet);
        ExportDialogModel& m = *f.model;
        m.setScale(c.scale);
        SpriteSheetExportConfig sheet = m.sheet();
        sheet.layout = c.layout;
        sheet.innerPadding = c.inner;
        sheet.outerPadding = c.outer;
        sheet.trimFrames = c.trim;
        // All the settings are made before the clock moves, so they end up in one rebuild.
        m.setSheet(sheet);
        f.scheduler.advance(0.06);

        const std::filesystem::path file = folder / "sheet.png";
        // The expected values come from the file itself: the sheet is exported with the model's
        // own request, decoded again and compared pixel by pixel with the preview.
        ASSERT_TRUE(runExport(threeSprites(), 0, m.request(file)));
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses keep this from being read as a function declaration. The empty
        // braces are the end-of-stream iterator.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        const RgbaImage written = decodePng(bytes);

        ASSERT_EQ(m.previewFrames().size(), 1u);
        EXPECT_EQ(m.previewFrames()[0].width, written.width) << "the preview is the sheet";
        EXPECT_EQ(m.previewFrames()[0].height, written.height);
        EXPECT_EQ(m.previewFrames()[0].rgba, written.pixels);
        EXPECT_EQ(m.outputSizeText(), std::to_string(written.width) + " \u00D7 " + std::to_string(written.height));
        // For a sheet the estimate is the exact file size, so no tolerance is given.
        EXPECT_EQ(m.estimatedSize(), formatByteCount(std::int64_t(bytes.size())));
    }

    // A sheet option changed later shows at the next rebuild.
    Fixture f(threeSprites(), ExportMode::spriteSheet);
    f.scheduler.advance(0.06);
    // at() throws on an empty list, so a missing preview fails the test at this point instead of
    // reading past the end.
    const int width = f.model->previewFrames().at(0).width;
    SpriteSheetExportConfig sheet = f.model->sheet();
    sheet.layout = Layout::horizontal;
    sheet.innerPadding = 5;
    f.model->setSheet(sheet);
    f.scheduler.advance(0.06);
    EXPECT_NE(f.model->previewFrames().at(0).width, width);
    std::filesystem::remove_all(folder);
}

// The bytes an estimate text allows, the figure being the nearest in its
// unit: "227 B" exactly, "12 KB" half a kilobyte either way, "1.2 MB" half a
// tenth of a megabyte either way.
std::pair<double, double> estimateRange(const std::string& text)
{
    // strtod() stops at the space before the unit. An empty text reads as 0, so a missing estimate
    // gives the range 0 to 0 and can't match a real file.
    const double value = std::strtod(text.c_str(), nullptr);
    if (text.ends_with(" MB")) return {(value - 0.05) * 1048576, (value + 0.05) * 1048576};
    // "12 KB" gives 11776 to 12800 bytes.
    if (text.ends_with(" KB")) return {(value - 0.5) * 1024, (value + 0.5) * 1024};
    return {value, value};
}

std::uint64_t fileOrFolderBytes(const std::filesystem::path& path)
{
    if (!std::filesystem::is_directory(path)) return std::filesystem::file_size(path);
    std::uint64_t total = 0;
    // Adds up only what lies directly in the folder, which is where a frame sequence puts its
    // files.
    for (const auto& entry : std::filesystem::directory_iterator(path)) total += entry.file_size();
    return total;
}

// The figure the dialog shows is the size of what the export then writes:
// an 8 x 8 GIF was shown as "~960 B" and written in 227 B.
TEST(ExportDialogModel, TheEstimateIsTheSizeTheExportWrites)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ferno-export-estimate";
    // Files left by an earlier run that was cut short would otherwise be added to a sequence's
    // total.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    using M = ExportMode;
    using F = ExportFormat;
    struct Case {
        M mode;
        F format;
        int frames, side, scale;
        bool lossless;
        double quality;
        // 0 allows nothing beyond the rounding of the text itself. Such a case requires the
        // estimate to be the true size.
        double tolerance; // of the bytes written
    };
    const Case cases[] = {
        {M::animation, F::gif, 3, 8, 1, true, 0.9, 0.1},
        {M::animation, F::webp, 3, 8, 1, true, 0.9, 0.1},
        {M::animation, F::apng, 4, 16, 2, true, 0.9, 0.1},
        {M::animation, F::webp, 4, 16, 2, false, 0.5, 0.1},
        {M::animation, F::mp4, 6, 16, 4, true, 0.9, 0.1},
        {M::currentFrame, F::png, 2, 32, 4, true, 0.9, 0.1},
        {M::currentFrame, F::jpeg, 1, 32, 2, true, 0.7, 0.1},
        {M::currentFrame, F::bmp, 1, 16, 1, true, 0.9, 0.1},
        {M::frameSequence, F::png, 5, 16, 2, true, 0.9, 0.1},
        // The report's 24 x 24 pair of frames at 4x.
        {M::animation, F::webp, 2, 24, 4, true, 0.9, 0},
        {M::frameSequence, F::png, 2, 24, 4, true, 0.9, 0},
        {M::animation, F::mp4, 2, 24, 4, true, 0.9, 0},
        // Past the budget an estimate encodes a part and scales it.
        {M::animation, F::gif, 24, 96, 8, true, 0.9, 0.1},
        {M::currentFrame, F::png, 1, 600, 8, true, 0.9, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.mode)) + " " + std::string(rawValue(c.format)) + " "
            + std::to_string(c.side) + " x" + std::to_string(c.scale));
        ManualWorker worker;
        Fixture f(sketch(c.frames, c.side, c.side), c.mode, &worker);
        ExportDialogModel& m = *f.model;
        m.setFormat(c.format);
        m.setScale(c.scale);
        m.setLossless(c.lossless);
        m.setQuality(c.quality);
        // Each round lets the pause pass, runs the jobs it queued and delivers their results.
        // Repeating it also finishes work that is started only by an earlier result.
        for (int i = 0; i < 4; ++i) {
            f.scheduler.advance(0.06);
            worker.runAll();
            f.scheduler.advance(0);
        }
        // The case's index in the array gives each output its own name. This works because c
        // refers to the array's element and is not a copy. A sequence gets no extension, as its
        // destination is a folder.
        const std::filesystem::path out = folder
            / (std::to_string(&c - cases)
                + (c.mode == M::frameSequence ? "" : "." + std::string(fileExtension(c.format))));
        if (c.mode == M::frameSequence) std::filesystem::create_directories(out);
        ASSERT_TRUE(runExport(sketch(c.frames, c.side, c.side), 0, m.request(out)));
        const double written = double(fileOrFolderBytes(out));
        const auto [low, high] = estimateRange(m.estimatedSize());
        // The slack is at least 64 bytes, since a tenth of a tiny file is almost nothing: for 227
        // bytes it would be 22. From 640 bytes up the tenth is the larger.
        const double slack = c.tolerance > 0 ? std::max(written * c.tolerance, 64.0) : 0.0;
        EXPECT_GE(written, low - slack) << m.estimatedSize() << " for " << written << " bytes";
        EXPECT_LE(written, high + slack) << m.estimatedSize() << " for " << written << " bytes";
    }
    std::filesystem::remove_all(folder);
}

// An estimate encodes the export on a worker of its own, apart from the
// preview's. Each of these stops it, so one waiting for its turn costs
// nothing once it runs: the next change of the settings, an export, the
// dialog's close and the program's quit.
TEST(ExportDialogModel, AnEstimateIsStoppedByTheNextChangeAnExportTheCloseAndTheQuit)
{
    using Stop = std::function<void(Fixture&, CancellationToken&)>;
    // The first case stops nothing and is the control. It proves that the job uses much memory
    // when it does run, without which the low figures of the others would mean nothing.
    const std::vector<std::pair<std::string, Stop>> cases = {
        {"nothing", [](Fixture&, CancellationToken&) {}},
        {"the next change", [](Fixture& f, CancellationToken&) { f.model->setScale(2); }},
        {"an export", [](Fixture& f, CancellationToken&) { f.model->setExporting(true); }},
        {"the close",
            [](Fixture& f, CancellationToken&) {
                // The close destroys the model while its job is still queued, so the job must be
                // able to run without it.
                f.model->stopPreview();
                f.model.reset();
            }},
        {"the quit", [](Fixture&, CancellationToken& quitting) { quitting.cancel(); }},
    };
    for (const auto& [name, stop] : cases) {
        SCOPED_TRACE(name);
        // Declared before the fixture, so both queues outlive the model that posts to them.
        ManualWorker previews, estimates;
        const auto quitting = std::make_shared<CancellationToken>();
        Fixture f(sketch(4, 512, 512), ExportMode::animation, &previews, &estimates, quitting);
        f.model->setFormat(ExportFormat::gif);
        f.scheduler.advance(0.06);
        // One job on each worker shows that the estimate does not share the preview's queue.
        ASSERT_EQ(estimates.pendingCount(), 1u);
        ASSERT_EQ(previews.pendingCount(), 1u);
        stop(f, *quitting);
        // Peak memory shows whether the encoding took place: over 16 MiB when nothing stopped the
        // job, under 4 MiB when it gave up at its start.
        const std::uint64_t peak = test::peakMemoryOf([&] { estimates.run(0); });
        if (name == "nothing")
            EXPECT_GT(peak, std::uint64_t(16) << 20);
        else
            EXPECT_LT(peak, std::uint64_t(4) << 20);
    }
}

TEST(ExportDialogModel, ALatePreviewForOldSettingsIsDropped)
{
    ManualWorker worker;
    Fixture f(threeSprites(), ExportMode::animation, &worker);
    f.scheduler.advance(0.06);
    ASSERT_EQ(worker.pendingCount(), 2u); // the size's measure, the frames
    f.model->setScale(2);
    f.scheduler.advance(0.06);
    // The two jobs for the old scale are still queued. They are not taken back, so their results
    // have to be recognised as out of date when they arrive.
    ASSERT_EQ(worker.pendingCount(), 4u);
    // The jobs are run from the highest index down, so the lower indices keep naming the same
    // jobs.
    worker.run(3); // the new settings' frames and size come first
    worker.run(2);
    f.scheduler.advance(0);
    ASSERT_EQ(f.model->previewFrames().size(), 3u);
    EXPECT_EQ(f.model->previewFrames()[0].width, 16);
    const std::string estimate = f.model->estimatedSize();
    // The size is worked out here independently, for the settings in force now. No file is
    // written, so the request's destination stays empty.
    EXPECT_EQ(estimate, formatByteCount(std::int64_t(*exportedBytes(threeSprites(), 0, f.model->request({})))));
    worker.run(1); // the old ones, late
    worker.run(0);
    f.scheduler.advance(0);
    // Still 8 x 2 = 16. The old result would have brought the width back to 8.
    EXPECT_EQ(f.model->previewFrames()[0].width, 16);
    EXPECT_EQ(f.model->estimatedSize(), estimate);
    // Gone before its result lands: nothing happens.
    f.model->setScale(4);
    f.scheduler.advance(0.06);
    // The model goes while its jobs are queued. Both running them and delivering their results
    // must do without it.
    f.model.reset();
    worker.runAll();
    f.scheduler.advance(0);
}

// Preview pictures are made at about the size the box shows them: small art
// in whole blocks up to 4, larger art sampled down, all frames within the
// budget.
TEST(ExportDialogModel, PreviewPicturesFitTheBoxAndTheBudget)
{
    // factor is the scale asked for, expectedFactor the whole-number scale used, with 0 for a
    // picture that is sampled down. 200 x 100 at 4 would be 800 wide, so it drops to 2 and 400 x
    // 200. 4096 x 16 keeps its shape as 512 x 2. With 100,000 frames the budget decides: 12 x 12 x
    // 4 bytes each makes 57,600,000.
    const struct {
        int width, height, factor;
        std::int64_t frames;
        int expectedWidth, expectedHeight, expectedFactor;
    } cases[] = {
        {8, 8, 4, 4, 32, 32, 4},
        {8, 8, 1, 4, 8, 8, 1},
        {200, 100, 4, 1, 400, 200, 2},
        {4096, 4096, 4, 8, 512, 512, 0},
        {4096, 16, 4, 1, 512, 2, 0},
        {1, 1, 4, 100000, 4, 4, 4},
        {4096, 4096, 4, 100000, 12, 12, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " x" + std::to_string(c.frames));
        const PreviewPictureSize size = previewPictureSize(c.width, c.height, c.factor, c.frames);
        EXPECT_EQ(size.width, c.expectedWidth);
        EXPECT_EQ(size.height, c.expectedHeight);
        EXPECT_EQ(size.factor, c.expectedFactor);
        // The cast comes first, so the whole product is worked out in 64 bits.
        EXPECT_LE(std::int64_t(size.width) * size.height * 4 * c.frames, maxPreviewBytes);
    }
    // Sampling down takes the pixel under each picture pixel's centre.
    std::vector<std::uint8_t> canvas(4 * 4 * 4);
    // The red byte of each pixel holds its index, so the result tells which source pixel was
    // taken.
    for (int i = 0; i < 16; ++i) canvas[std::size_t(i) * 4] = std::uint8_t(i);
    const ExportPreviewImage half = previewPicture(canvas, 4, 4, PreviewPictureSize {2, 2, 0});
    ASSERT_EQ(half.rgba.size(), 16u);
    // Each picture pixel covers 2 x 2 source pixels, and the first one's centre falls on (1, 1),
    // which is index 1 x 4 + 1 = 5. The next ones are (3, 1), (1, 3) and (3, 3), so 7, 13 and 15.
    EXPECT_EQ(half.rgba[0], 5);
    EXPECT_EQ(half.rgba[4], 7);
    EXPECT_EQ(half.rgba[8], 13);
    EXPECT_EQ(half.rgba[12], 15);
}

// A setting the export refuses builds no preview and shows no estimate (it
// would write nothing), and a rebuild lets the old pictures go before it
// makes new ones.
TEST(ExportDialogModel, ARefusedSettingHasNoPreviewAndNoEstimate)
{
    ManualWorker worker;
    Fixture f(frames(2, 4096, 4096), ExportMode::animation, &worker);
    f.scheduler.advance(0.06);
    worker.runAll();
    f.scheduler.advance(0);
    ASSERT_EQ(f.model->previewFrames().size(), 2u);
    EXPECT_EQ(f.model->previewFrames()[0].width, 512);
    EXPECT_FALSE(f.model->estimatedSize().empty());
    // 4096 x 20 is 81,920 pixels a side, which the export refuses.
    f.model->setScale(20);
    ASSERT_FALSE(f.model->sizeProblem().empty());
    EXPECT_EQ(f.model->estimatedSize(), ""); // at once, not after the pause
    f.scheduler.advance(0.06);
    EXPECT_TRUE(f.model->previewFrames().empty());
    // The refusal comes before any work is posted, so the worker has nothing queued.
    EXPECT_EQ(worker.pendingCount(), 0u);
    EXPECT_EQ(f.model->estimatedSize(), "");
    f.model->setScale(2);
    f.scheduler.advance(0.06);
    EXPECT_TRUE(f.model->previewFrames().empty()); // gone while the new one is made
    worker.runAll();
    f.scheduler.advance(0);
    EXPECT_EQ(f.model->previewFrames().size(), 2u);
    EXPECT_FALSE(f.model->estimatedSize().empty());
    // A refusal by the format's side limit, in a single frame, the same.
    Fixture wide(frames(1, 4000, 8), ExportMode::currentFrame, &worker);
    wide.model->setFormat(ExportFormat::jpeg);
    // 4000 x 20 is 80,000 pixels, and a JPEG stores each side in 16 bits, at most 65,535.
    wide.model->setScale(20);
    wide.scheduler.advance(0.06);
    worker.runAll();
    wide.scheduler.advance(0);
    ASSERT_FALSE(wide.model->sizeProblem().empty());
    EXPECT_EQ(wide.model->estimatedSize(), "");
}

namespace {

// Reads one figure from lines such as "VmRSS:   1234 kB". atoll() skips the blanks and stops at
// the unit. A field that is not found gives -1.
std::int64_t statusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // With the colon included, a field whose name merely starts with the same letters does not
    // match.
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::atoll(line.c_str() + prefix.size());
    return -1;
}

} // namespace

// The Export dialog on a 4096 x 4096 artwork of 8 frames once held every
// frame at 4 times its size, 9.5 GB, and more while the scale changed. Run
// in a child process of its own (the sanitizer's quarantine turned off, so
// freed frames count as freed), whose peak resident memory is read from
// the kernel.
TEST(ExportDialogModelMemory, APreviewOfALargeAnimationStaysWithinItsBudget)
{
    // The variable marks the child. The parent starts this same test again with it set, and the
    // child skips this block and measures. Without the mark each child would start another.
    if (std::getenv("FERNO_PREVIEW_MEMORY_CHILD") == nullptr) {
        std::vector<std::string> environment;
        // The old ASAN_OPTIONS entry is left out because an extended one is added below. With two
        // entries of one name it would be unclear which counts.
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("ASAN_OPTIONS=", 0) != 0) environment.emplace_back(*e);
        const char* asan = std::getenv("ASAN_OPTIONS");
        environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : std::string())
            + "quarantine_size_mb=0:thread_local_quarantine_size_kb=0:detect_leaks=0");
        environment.emplace_back("FERNO_PREVIEW_MEMORY_CHILD=1");
        // The pointers are taken only once the list of strings is complete. Adding another string
        // could move them and leave the pointers dangling. posix_spawn() needs the null at the end
        // of both lists.
        std::vector<char*> envp;
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe";
        std::string filter = "--gtest_filter=ExportDialogModelMemory.APreviewOfALargeAnimationStaysWithinItsBudget";
        char* argv[] = {self.data(), filter.data(), nullptr};
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit code, so this is checked before the code is read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's preview passed its budget (see its output above)";
        return;
    }

    constexpr int side = 4096;
    Artwork artwork = frames(8, side, side);
    {
        // The inner block frees this 64 MiB buffer before the baseline is read. It would otherwise
        // raise the baseline and hide as much of the preview's own use.
        std::vector<std::uint8_t> pixels(std::size_t(side) * side * 4);
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 7 + 1);
        Trace cel;
        cel.image = PixelBuffer(side, side, pixels);
        // One picture shared by every frame, as copies share their pixels.
        for (Frame& frame : artwork.frames) frame.traces.emplace(artwork.layers[0].id, cel);
    }
    // Read with the artwork already in memory, so that only what the model adds is counted.
    const std::int64_t baseline = statusKilobytes("VmRSS");
    // The peak starts again from here.
    std::ofstream("/proc/self/clear_refs") << "5";
    // There is no worker, so the previews are made on this thread inside advance(), and the peak
    // read afterwards includes them.
    Fixture f(std::move(artwork), ExportMode::animation);
    // Scale 20 is refused and must leave no pictures. The peak is not reset between scales, so
    // each reading also covers the earlier ones and the changes from one to the next.
    for (const int scale : {4, 20, 2}) {
        f.model->setScale(scale);
        f.scheduler.advance(0.06);
        EXPECT_EQ(f.model->previewFrames().empty(), scale == 20) << scale;
        const std::int64_t peak = statusKilobytes("VmHWM");
        std::printf("preview at %dx: %lld KB over the baseline\n", scale, static_cast<long long>(peak - baseline));
        // Both figures are in kilobytes, so the limit is 256 MiB.
        EXPECT_LT(peak - baseline, 256 * 1024) << scale;
    }
}

TEST(ExportDialogModel, SizeProblemsDisableTheConfirm)
{
    Fixture f(frames(1, 4096, 4096));
    EXPECT_TRUE(f.model->canConfirm());
    f.model->setScale(20);
    EXPECT_FALSE(f.model->canConfirm());
    EXPECT_FALSE(f.model->sizeProblem().empty());
    // The refusal is not sticky: a scale that fits makes the confirm available again.
    f.model->setScale(1);
    EXPECT_TRUE(f.model->canConfirm());
}

TEST(ExportDialogModel, SliceActions)
{
    std::vector<Slice> three(3);
    // One-pixel slices on row 20, away from both blocks. None has the bounds of a found sprite, so
    // both sprites count as new.
    for (int i = 0; i < 3; ++i) three[std::size_t(i)].bounds = Rect {{double(i), 20}, {1, 1}};
    Fixture f(twoSprites(three));
    EXPECT_TRUE(f.model->autoSliceCurrentFrame());
    ASSERT_EQ(f.updates.size(), 1u);
    // These names refer into f.updates and are valid only until the next update is added. That is
    // why the id is copied out before the first rename.
    const auto& [list, name] = f.updates[0];
    EXPECT_EQ(name, "Auto-Slice (2)");
    ASSERT_EQ(list.size(), 5u);
    // The number comes from the count of slices: three exist, so the new ones are 4 and 5.
    EXPECT_EQ(list[3].name, "Slice 4");
    EXPECT_EQ(list[3].color, (PixelColor {255, 220, 90, 255}));
    EXPECT_EQ(list[4].name, "Slice 5");
    // Found again: nothing new, nothing recorded.
    f.model->setArtwork(twoSprites(list));
    // Both sprites now have slices with the same bounds. The call returns false and sends no
    // update, so no empty step is recorded.
    EXPECT_FALSE(f.model->autoSliceCurrentFrame());
    EXPECT_EQ(f.updates.size(), 1u);
    EXPECT_EQ(sliceBoundsKey(Rect {{8, 0}, {16, 24}}), "8,0,16,24");

    // "Slice 1" and "Slice 7": the next is named by the count.
    std::vector<Slice> named(2);
    named[0].name = "Slice 1";
    named[1].name = "Slice 7";
    named[0].bounds = Rect {{0, 14}, {1, 1}};
    named[1].bounds = Rect {{1, 14}, {1, 1}};
    Fixture g(twoSprites(named));
    g.model->autoSliceCurrentFrame();
    ASSERT_EQ(g.updates.size(), 1u);
    EXPECT_EQ(g.updates[0].first[2].name, "Slice 3");

    // Renames keep 64 characters; the same name records nothing.
    const Uuid id = list[3].id;
    f.model->renameSlice(id, std::string(70, 'a'));
    ASSERT_EQ(f.updates.size(), 2u);
    EXPECT_EQ(f.updates[1].second, "Rename Slice");
    EXPECT_EQ(f.updates[1].first[3].name, std::string(64, 'a'));
    // The renamed list is handed back first, because the model compares a new name with the
    // artwork it holds.
    f.model->setArtwork(twoSprites(f.updates[1].first));
    f.model->renameSlice(id, std::string(64, 'a'));
    EXPECT_EQ(f.updates.size(), 2u);
    // The letter and its combining accent count as one character. They are the 64th and stay
    // together, although the result is 66 bytes long.
    EXPECT_EQ(sliceNameCut(std::string(63, 'a') + "e\u0301xyz"), std::string(63, 'a') + "e\u0301");
    f.model->deleteSlice(id);
    ASSERT_EQ(f.updates.size(), 3u);
    EXPECT_EQ(f.updates[2].second, "Delete Slice");
    EXPECT_EQ(f.updates[2].first.size(), 4u);
}

TEST(ExportDialogModel, TheRequestCarriesTheSettings)
{
    Fixture f(frames(4), ExportMode::animation);
    ExportDialogModel& m = *f.model;
    m.setScale(2);
    // The loop count reaches the request as a flag: 1 means play once, so loop is false.
    m.setLoopCount(1);
    m.setHoldMs(500);
    m.setSpeed(1.5);
    m.setQuality(0.5);
    // Building a request writes nothing. The path is only carried along as the destination.
    const ExportRequest r = m.request("/tmp/x.gif");
    EXPECT_EQ(r.mode, ExportMode::animation);
    EXPECT_EQ(r.format, ExportFormat::gif);
    EXPECT_EQ(r.scale, 2);
    EXPECT_FALSE(r.loop);
    EXPECT_EQ(r.lastFrameHoldMs, 500);
    EXPECT_DOUBLE_EQ(r.speedMultiplier, 1.5);
    EXPECT_DOUBLE_EQ(r.quality, 0.5);
    EXPECT_EQ(r.destination, "/tmp/x.gif");
    EXPECT_EQ(m.exportingTitle(), "Exporting GIF\u2026");
}

} // namespace
} // namespace ferno
