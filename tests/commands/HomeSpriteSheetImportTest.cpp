// The home screen's sprite-sheet import over a scripted file panel and a
// fake engine: the panel, the window's room, the checks a chosen file must
// pass, the fields each import starts from, the guess of a big sheet on the
// worker (and its cancel), and Import.

#include "commands/HomeSpriteSheetImport.h"

#include "../documents/DocumentTestSupport.h"
#include "support/ScriptedFilePanel.h"
#include "commands/SpriteSheetImport.h"
#include "documents/ProgressOperation.h"
#include "history/BackgroundWorker.h"
#include "platform/image/PngCodec.h"

#include <gtest/gtest.h>

namespace ferno {
namespace {

using doctest::Bytes;
using doctest::DocumentTestEnvironment;
using doctest::writeBytes;

struct ImportFixture : ::testing::Test {
    DocumentTestEnvironment env;
    ferno::testing::ScriptedFilePanel panel;
    ManualWorker worker;
    std::shared_ptr<DocumentState> host = env.makeState();
    std::vector<std::string> alerts;
    int grown = 0;
    int detections = 0;
    std::vector<SpriteSheetImportRequest> requests;
    std::optional<Artwork> result = Artwork::make(16, 16);
    std::unique_ptr<HomeSpriteSheetImport> import;

    void SetUp() override
    {
        HomeSpriteSheetImportPorts ports;
        ports.panel = &panel;
        ports.worker = &worker;
        ports.scheduler = &env.scheduler;
        ports.alert = [this](const std::string& message, const std::string& reason) {
            alerts.push_back(message + " | " + reason);
        };
        ports.progressHost = [this] { return host.get(); };
        ports.sheetLoaded = [this] { ++grown; };
        ports.engine.detect = [this](std::span<const std::uint8_t>, std::int64_t w, std::int64_t h) {
            ++detections;
            return SpriteSheetImportGuess {w / 4, h, 0, 0, 0, 0, 2};
        };
        ports.engine.detectCancellable = [this](std::span<const std::uint8_t>, std::int64_t w, std::int64_t h,
                                             const std::function<bool()>&) {
            ++detections;
            return SpriteSheetImportGuess {w / 8, h / 8, 0, 0, 0, 0, 1};
        };
        ports.engine.importTilesetImage = [this](const SpriteSheetImportRequest& r) {
            requests.push_back(r);
            return result;
        };
        import = std::make_unique<HomeSpriteSheetImport>(std::move(ports));
    }
    std::filesystem::path sheetFile(const std::string& name, int w, int h)
    {
        const auto path = env.file(name);
        writeBytes(path, encodePng(RgbaImage(w, h)));
        return path;
    }
    DialogState& d() { return import->dialogs(); }
};

TEST(HomeSpriteSheetImportSizes, TheWindowGrowsToFitTheDialog)
{
    struct Case {
        double w, h, grownW, grownH;
    };
    const Case cases[] = {{1000, 700, 1140, 960}, {1200, 1000, 1200, 1000}, {1200, 700, 1200, 960}};
    for (const Case& c : cases)
        EXPECT_EQ(spriteSheetImportWindowSize(c.w, c.h), std::pair(c.grownW, c.grownH)) << c.w << " x " << c.h;
    const FilePanelRequest request = homeSpriteSheetPanelRequest();
    EXPECT_EQ(request.title, "Import Sprite Sheet");
    // Every picture that opens, GIF, BMP and TIFF among them.
    EXPECT_EQ(request.extensions,
        (std::vector<std::string> {"png", "gif", "webp", "jpg", "jpeg", "bmp", "tif", "tiff"}));
    EXPECT_EQ(request.filterName, "All pictures");
}

TEST_F(ImportFixture, AChosenSheetOpensTheDialogWithItsGuessAndTheStartingFields)
{
    // What an earlier import left: the background removal carries over.
    d().spriteRemoveBackground.set(true);
    d().spriteBackgroundTolerance.set(40);
    d().spriteImportMode.set(SpriteSheetImportMode::layers);
    d().spriteReadOrder.set(SpriteSheetReadOrder::topToBottom);
    d().spriteSkipEmpty.set(true);
    d().spriteImportSourceScale.set(3);
    panel.answers.push_back(sheetFile("hero.png", 64, 16));
    import->choose();
    ASSERT_EQ(panel.requests.size(), 1u);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(grown, 1);
    EXPECT_TRUE(d().showImportSpriteSheet.get());
    EXPECT_EQ(d().spriteSheetName.get(), "hero");
    EXPECT_EQ(d().spriteSheetWidth.get(), 64);
    EXPECT_EQ(d().spriteFrameWidth.get(), 16);
    EXPECT_EQ(d().spriteFrameHeight.get(), 16);
    EXPECT_EQ(d().spriteDetectedSourceScale.get(), 2);
    EXPECT_EQ(d().spriteImportSourceScale.get(), 1);
    EXPECT_EQ(d().spriteReadOrder.get(), SpriteSheetReadOrder::leftToRight);
    EXPECT_FALSE(d().spriteSkipEmpty.get());
    EXPECT_EQ(d().spriteImportMode.get(), SpriteSheetImportMode::animation);
    EXPECT_TRUE(d().spriteRemoveBackground.get());
    EXPECT_EQ(d().spriteBackgroundTolerance.get(), 40);

    // Import cuts the sheet the fields describe and closes the dialog.
    const auto imported = import->confirm();
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->name, "hero");
    EXPECT_EQ(imported->artwork.width, 16);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].frameWidth, 16);
    EXPECT_TRUE(requests[0].removeBackground);
    EXPECT_FALSE(d().showImportSpriteSheet.get());

    // A cancelled panel does nothing.
    import->choose();
    EXPECT_FALSE(d().showImportSpriteSheet.get());
    EXPECT_EQ(detections, 1);
}

TEST_F(ImportFixture, ImportFollowsTheGridAndNamesAnUnnamedSheet)
{
    ASSERT_TRUE(import->importFile(sheetFile("sheet.png", 32, 8)));
    d().spriteFrameWidth.set(0);
    // Disabled: the dialog stays.
    EXPECT_FALSE(import->confirm());
    EXPECT_TRUE(d().showImportSpriteSheet.get());
    EXPECT_TRUE(requests.empty());
    d().spriteFrameWidth.set(8);
    d().spriteSheetName.set("");
    const auto imported = import->confirm();
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->name, "Imported Sprite Sheet");
    // A grid that keeps no cell: the dialog closes, nothing opens.
    ASSERT_TRUE(import->importFile(sheetFile("sheet.png", 32, 8)));
    result.reset();
    EXPECT_FALSE(import->confirm());
    EXPECT_FALSE(d().showImportSpriteSheet.get());
    // Cancel keeps the sheet.
    ASSERT_TRUE(import->importFile(sheetFile("kept.png", 32, 8)));
    import->cancel();
    EXPECT_FALSE(d().showImportSpriteSheet.get());
    EXPECT_EQ(d().spriteSheetName.get(), "kept");
}

TEST_F(ImportFixture, RefusedFilesSayWhyAndOpenNothing)
{
    const auto wide = sheetFile("wide.png", 4097, 1);
    const auto text = env.file("notes.png");
    writeBytes(text, Bytes {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
    for (const std::filesystem::path& file : std::vector<std::filesystem::path> {wide, text, env.file("missing.png")}) {
        alerts.clear();
        EXPECT_FALSE(import->importFile(file)) << file;
        ASSERT_EQ(alerts.size(), 1u) << file;
        EXPECT_EQ(alerts[0].find("The sprite sheet “" + file.filename().string() + "” couldn’t be imported. | "), 0u)
            << alerts[0];
        EXPECT_GT(alerts[0].size(), alerts[0].find(" | ") + 3);
    }
    EXPECT_FALSE(d().showImportSpriteSheet.get());
    EXPECT_EQ(d().spriteSheetWidth.get(), 0);
    EXPECT_EQ(grown, 0);
}

TEST_F(ImportFixture, ABigSheetIsGuessedOnTheWorkerAndACancelOpensNothing)
{
    const auto big = sheetFile("big.png", 1024, 1024);
    ASSERT_TRUE(import->importFile(big));
    // Under the progress cover, not open yet.
    ASSERT_TRUE(host->currentOperation());
    EXPECT_EQ(host->currentOperation()->title(), "Detecting Sprite Grid");
    EXPECT_FALSE(d().showImportSpriteSheet.get());
    worker.runAll();
    env.scheduler.runPending();
    EXPECT_FALSE(host->currentOperation());
    EXPECT_TRUE(d().showImportSpriteSheet.get());
    EXPECT_EQ(d().spriteFrameWidth.get(), 128);
    import->cancel();

    ASSERT_TRUE(import->importFile(big));
    host->currentOperation()->token().cancel();
    worker.runAll();
    env.scheduler.runPending();
    EXPECT_FALSE(host->currentOperation());
    EXPECT_FALSE(d().showImportSpriteSheet.get());

    // An import gone before its guess lands is left alone.
    ASSERT_TRUE(import->importFile(big));
    import.reset();
    worker.runAll();
    env.scheduler.runPending();
}

} // namespace
} // namespace ferno
