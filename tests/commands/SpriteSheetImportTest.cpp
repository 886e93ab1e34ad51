/*
 * Follows a sprite sheet from the posted pixels to an opened document. requestSpriteSheetImport
 * checks the post and fills the session's dialog state, from a description file or from the
 * engine's guess; applySpriteSheetImport turns that state into an engine request and opens the
 * artwork it gets back. The two calls share nothing but the dialog state here, so tests edit its
 * fields in between, as a user of the card would. A fake engine records what it was asked, while
 * the later tests run the real one on a worker that they step by hand.
 */
#include "../editor/EditorTestSupport.h"

#include "commands/SpriteSheetImport.h"
#include "commands/TilemapCommandRoutes.h"
#include "documents/CommandNames.h"
#include "documents/DialogState.h"
#include "documents/ProgressOperation.h"
#include "editor/EditorSession.h"
#include "export/SpriteSheetImportPort.h"
#include "export/SpriteSheetImporter.h"
#include "history/BackgroundWorker.h"
#include "kit/ToastCenter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace ferno {
namespace {

// An engine that guesses a fixed grid and builds what the test says,
// remembering what it was asked.
struct FakeEngine {
    // Empty until a test sets it, which stands for an import that built nothing.
    std::optional<Artwork> result;
    std::vector<SpriteSheetImportRequest> requests;
    int detections = 0;

    // Both functions capture this, so the fake must stay in place for as long as a port is in use.
    // In return, a result set later is seen by ports made earlier.
    SpriteSheetImportEngine port()
    {
        SpriteSheetImportEngine e;
        e.detect = [this](std::span<const std::uint8_t>, std::int64_t, std::int64_t) {
            ++detections;
            // Frame size, padding and offset are 16, 8, 1, 2, 3 and 4, all different, so that two
            // swapped fields would show up in a test.
            return SpriteSheetImportGuess {16, 8, 1, 2, 3, 4, 2};
        };
        e.importTilesetImage = [this](const SpriteSheetImportRequest& r) {
            requests.push_back(r);
            return result;
        };
        return e;
    }
};

struct SheetSession {
    // Declared before the session because the session's initializer calls into it, and members are
    // built in declaration order.
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session = env.makeSession(8, 8);
    FakeEngine engine;
    // Commands posted to the center name no session, so the one they are meant for has to be the
    // focused one.
    SheetSession() { env.focused = session->id(); }
    DialogState& dialogs() const { return session->dialogs(); }
};

// The byte count is separate from the size so that a test can post pixels that don't fit it; a
// matching post has w * h * 4 bytes. Width and height are stored as int, and the type held in the
// std::any counts.
std::map<std::string, std::any> sheetPost(int w, int h, std::size_t bytes, std::string name = "Hero")
{
    return {{"pixels", std::vector<std::uint8_t>(bytes, 7)}, {"width", w}, {"height", h}, {"name", std::move(name)}};
}

TEST(SpriteSheetImport, CellCountAndTheImportLimit)
{
    struct Case {
        std::int64_t w, h, fw, fh, px, py, ox, oy;
        std::int64_t count;
    };
    DialogState d;
    // In the first case (100 - 2) / 16 gives 6 columns and (40 - 2) / 16 gives 2 rows, 12 cells.
    // With padding 2 the columns start at 2, 20, 38, 56 and 74; a sixth at 92 would end at 108,
    // past the sheet, so 5 × 2 = 10. An offset at the sheet's edge leaves no cells, and a zero
    // frame width counts 0 instead of dividing by it.
    for (const Case& c : std::vector<Case> {
             {100, 40, 16, 16, 0, 0, 2, 2, 12},
             {100, 40, 16, 16, 2, 2, 2, 2, 10},
             {100, 40, 16, 16, 0, 0, 100, 0, 0},
             {100, 40, 0, 16, 0, 0, 0, 0, 0},
             {8193, 1, 1, 1, 0, 0, 0, 0, 8193},
             {8192, 1, 1, 1, 0, 0, 0, 0, 8192},
         }) {
        d.spriteSheetWidth.set(c.w);
        d.spriteSheetHeight.set(c.h);
        d.spriteFrameWidth.set(c.fw);
        d.spriteFrameHeight.set(c.fh);
        d.spritePaddingX.set(c.px);
        d.spritePaddingY.set(c.py);
        d.spriteOffsetX.set(c.ox);
        d.spriteOffsetY.set(c.oy);
        EXPECT_EQ(spriteSheetImportFrameCount(d), c.count) << c.w << " " << c.fw << " " << c.ox;
        // A count of 0 doesn't disable the import by itself: the case with offset 100 stays
        // enabled, while the one with frame width 0 does not. The limit is inclusive, 8192 passes
        // and 8193 fails.
        EXPECT_EQ(spriteSheetImportEnabled(d), c.fw >= 1 && c.count <= 8192) << c.w << " " << c.fw;
    }
}

TEST(SpriteSheetImport, RequestChecksThePostBeforeWritingAnything)
{
    SheetSession s;
    auto wrongType = sheetPost(4, 2, 32);
    wrongType["width"] = std::string("4");
    auto noName = sheetPost(4, 2, 32);
    noName.erase("name");
    // A 4 × 2 sheet needs exactly 32 bytes, so 31 and 33 both fail. The 4097 and zero-width posts
    // carry the right number of bytes, which leaves their size as the one reason to refuse them.
    for (const auto& bad : {wrongType, noName, sheetPost(4, 2, 31), sheetPost(4, 2, 33), sheetPost(4097, 1, 4097 * 4),
             sheetPost(0, 2, 0)}) {
        EXPECT_FALSE(requestSpriteSheetImport(*s.session, s.engine.port(), bad));
    }
    // A refused post leaves the card closed, the stored pixels empty and the engine unasked, so
    // the checks have to come before the first field is set.
    EXPECT_FALSE(s.dialogs().showImportSpriteSheet.get());
    EXPECT_TRUE(s.dialogs().spriteSheetPixels.get().empty());
    EXPECT_EQ(s.engine.detections, 0);
}

// A sheet beyond the card's side says why nothing opens, instead of nothing at all.
TEST(SpriteSheetImport, ASheetOver4096ASideIsToldNotDropped)
{
    editortest::EditorTestEnvironment env;
    ToastCenter toasts;
    EditorServices services = env.services();
    services.toasts = &toasts;
    const auto session = EditorSession::make(env.documents.makeDocument(8, 8), services);
    FakeEngine engine;
    // The byte count is correct, so the refusal and its toast can come from nothing but the side
    // of 5000.
    EXPECT_FALSE(requestSpriteSheetImport(*session, engine.port(), sheetPost(5000, 10, 5000 * 10 * 4)));
    ASSERT_TRUE(toasts.message());
    EXPECT_EQ(*toasts.message(), spriteSheetTooLargeMessage(5000, 10));
    EXPECT_NE(toasts.message()->find("5000 \u00d7 10 px"), std::string::npos);
    EXPECT_FALSE(session->dialogs().showImportSpriteSheet.get());
    EXPECT_EQ(engine.detections, 0);
}

TEST(SpriteSheetImport, RequestFillsTheCardFromTheGuessAndKeepsTheLastMode)
{
    SheetSession s;
    // Each field starts away from its default, which shows which ones a new request resets and
    // which it keeps.
    s.dialogs().spriteImportMode.set(SpriteSheetImportMode::tileset);
    s.dialogs().spriteRemoveBackground.set(true);
    s.dialogs().spriteReadOrder.set(SpriteSheetReadOrder::topToBottom);
    s.dialogs().spriteSkipEmpty.set(true);
    s.dialogs().spriteImportSourceScale.set(3);

    ASSERT_TRUE(requestSpriteSheetImport(*s.session, s.engine.port(), sheetPost(4, 2, 32, "Walk")));
    const DialogState& d = s.dialogs();
    EXPECT_TRUE(d.showImportSpriteSheet.get());
    EXPECT_EQ(d.spriteSheetPixels.get().size(), 32u);
    EXPECT_EQ(d.spriteSheetName.get(), "Walk");
    EXPECT_EQ((std::array {d.spriteFrameWidth.get(), d.spriteFrameHeight.get(), d.spritePaddingX.get(),
                  d.spritePaddingY.get(), d.spriteOffsetX.get(), d.spriteOffsetY.get(),
                  d.spriteDetectedSourceScale.get()}),
        (std::array<std::int64_t, 7> {16, 8, 1, 2, 3, 4, 2}));
    // The guessed scale of 2 goes into its own field; the scale chosen for the import goes from 3
    // back to 1 and doesn't take the guess over.
    EXPECT_EQ(d.spriteImportSourceScale.get(), 1);
    EXPECT_EQ(d.spriteReadOrder.get(), SpriteSheetReadOrder::leftToRight);
    EXPECT_FALSE(d.spriteSkipEmpty.get());
    // Mode and background removal carry over from the last import, unlike the scale, the reading
    // order and the skip setting above.
    EXPECT_EQ(d.spriteImportMode.get(), SpriteSheetImportMode::tileset);
    EXPECT_TRUE(d.spriteRemoveBackground.get());
}

// The menu's post names the sheet's file: the description beside it, when
// it describes this sheet, gives the grid and nothing is guessed.
TEST(SpriteSheetImport, TheDescriptionBesideThePostedFileGivesTheGrid)
{
    SheetSession s;
    // The process id in the name keeps test runs at the same time out of each other's folder.
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("ferno-sheet-post-description-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // No image is written at this path. It serves to find walk.json beside it, while the pixels
    // come from the post.
    const std::filesystem::path sheet = folder / "walk.png";
    // Builds the entry of one untrimmed 2 × 2 frame, which is why the same box can serve as both
    // frame and spriteSourceSize.
    auto frame = [](int x) {
        const std::string rect = "{\"x\": " + std::to_string(x) + ", \"y\": 0, \"w\": 2, \"h\": 2}";
        return "{\"filename\": \"walk " + std::to_string(x) + "\", \"frame\": " + rect
            + ", \"rotated\": false, \"trimmed\": false, \"spriteSourceSize\": " + rect
            + ", \"sourceSize\": {\"w\": 2, \"h\": 2}, \"duration\": 100}";
    };
    // Two frames at x = 0 and 2 fill the 4 × 2 sheet without gaps, hence a 2 × 2 grid with no
    // padding or offset. The stream is a temporary, so the file is flushed and closed at the end
    // of this statement, before the request reads it.
    std::ofstream(folder / "walk.json") << "{\"frames\": [" + frame(0) + "," + frame(2)
            + "], \"meta\": {\"app\": \"a\", \"version\": \"1\", \"format\": \"RGBA8888\", "
              "\"size\": {\"w\": 4, \"h\": 2}, \"scale\": \"1\"}}";
    auto post = sheetPost(4, 2, 32, "walk");
    post.emplace("path", sheet.string());
    ASSERT_TRUE(requestSpriteSheetImport(*s.session, s.engine.port(), post));
    const DialogState& d = s.dialogs();
    EXPECT_TRUE(d.showImportSpriteSheet.get());
    EXPECT_EQ(s.engine.detections, 0);
    EXPECT_EQ((std::array {d.spriteFrameWidth.get(), d.spriteFrameHeight.get(), d.spritePaddingX.get(),
                  d.spritePaddingY.get(), d.spriteOffsetX.get(), d.spriteOffsetY.get()}),
        (std::array<std::int64_t, 6> {2, 2, 0, 0, 0, 0}));
    // A sheet of another size than described: the guess.
    ASSERT_TRUE(requestSpriteSheetImport(*s.session, s.engine.port(), [&] {
        // The path is the same but the sheet is 8 × 2, while the description says 4 × 2, so it is
        // passed over and the engine is asked for the first time.
        auto other = sheetPost(8, 2, 64, "walk");
        other.emplace("path", sheet.string());
        return other;
    }()));
    EXPECT_EQ(s.engine.detections, 1);
    EXPECT_EQ(d.spriteFrameWidth.get(), 16);
    std::filesystem::remove_all(folder);
}

TEST(SpriteSheetImport, ApplyOpensTheResultOrJustCloses)
{
    SheetSession s;
    ASSERT_TRUE(requestSpriteSheetImport(*s.session, s.engine.port(), sheetPost(32, 16, 32 * 16 * 4, "")));
    s.dialogs().spriteReadOrder.set(SpriteSheetReadOrder::topToBottom);
    s.dialogs().spriteImportMode.set(SpriteSheetImportMode::layers);

    // Nothing built (every cell skipped): the card closes, nothing opens.
    ASSERT_TRUE(applySpriteSheetImport(*s.session, s.engine.port()));
    // Apply returned true although the engine built nothing: true means that the request was
    // carried out, not that a document opened.
    EXPECT_FALSE(s.dialogs().showImportSpriteSheet.get());
    EXPECT_TRUE(s.env.opened.empty());
    ASSERT_EQ(s.engine.requests.size(), 1u);
    // A reference into the request vector, which the next apply may reallocate; read it before
    // that call.
    const SpriteSheetImportRequest& asked = s.engine.requests[0];
    EXPECT_TRUE(asked.topToBottom);
    EXPECT_EQ(asked.mode, SpriteSheetImportMode::layers);
    // The frame width comes from the guess and the sheet width from the post, so both had to
    // travel through the dialog state.
    EXPECT_EQ(asked.frameWidth, 16);
    EXPECT_EQ(asked.width, 32);

    // A built artwork opens as a new document; an empty sheet name is replaced.
    s.dialogs().showImportSpriteSheet.set(true);
    s.engine.result = Artwork::make(16, 8);
    // The engine hands out a copy of its result, so the id is what ties the opened document to it.
    const Uuid built = s.engine.result->id;
    ASSERT_TRUE(applySpriteSheetImport(*s.session, s.engine.port()));
    EXPECT_FALSE(s.dialogs().showImportSpriteSheet.get());
    ASSERT_EQ(s.env.opened.size(), 1u);
    EXPECT_EQ(s.env.opened[0].first.id, built);
    EXPECT_EQ(s.env.opened[0].second, "Imported Sprite Sheet");
    // The import opens a document of its own and leaves no step in the history of the session it
    // was started from.
    EXPECT_EQ(s.session->history().entries().size(), 0u);

    // Past 8192 cells the apply refuses and the card stays.
    s.dialogs().showImportSpriteSheet.set(true);
    // A frame width of 0 disables the import, so apply returns false before it reaches the engine
    // and the request count stays at 2.
    s.dialogs().spriteFrameWidth.set(0);
    EXPECT_FALSE(applySpriteSheetImport(*s.session, s.engine.port()));
    EXPECT_TRUE(s.dialogs().showImportSpriteSheet.get());
    EXPECT_EQ(s.engine.requests.size(), 2u);
}

TEST(SpriteSheetImport, TheRequestIsReceivedOnlyWithAnEngine)
{
    {
        editortest::EditorTestEnvironment env;
        registerTilemapCommands(env.routes);
        EXPECT_FALSE(env.routes.isReceived(command::showImportSpriteSheetDialog));
        // Leaving out the engine drops just the import command; this other tilemap command is
        // still received.
        EXPECT_TRUE(env.routes.isReceived(command::showNewTilemapLayerDialog));
    }
    SheetSession s;
    registerTilemapCommands(s.env.routes, s.engine.port());
    s.env.center().post(std::string(command::showImportSpriteSheetDialog), nullptr, sheetPost(2, 2, 16));
    EXPECT_TRUE(s.dialogs().showImportSpriteSheet.get());
}

// The real engine behind the card: a big sheet is guessed in a cancellable
// job, and a layers import past 50 cells says how many it left out.
struct EngineSession {
    editortest::EditorTestEnvironment env;
    // The worker and the toasts are declared before the session, which gets pointers to them, so
    // they are destroyed after it.
    ManualWorker worker;
    ToastCenter toasts;
    std::shared_ptr<EditorSession> session;
    SpriteSheetImportEngine engine = spriteSheetImportEngine();

    EngineSession()
    {
        EditorServices services = env.services();
        // The services must be filled in before the session is made from them.
        services.tasks = &worker;
        services.toasts = &toasts;
        session = EditorSession::make(env.documents.makeDocument(8, 8), services);
        env.focused = session->id();
    }
    DialogState& dialogs() const { return session->dialogs(); }
    // Runs the queued jobs and then what the scheduler has due, in that order, so that a finished
    // guess can reach the dialog state.
    void finishJobs()
    {
        worker.runAll();
        env.documents.scheduler.advance(0);
    }
};

std::map<std::string, std::any> stripedSheet(int w, int h, int stripe)
{
    // Opaque columns `stripe - 2` wide, two transparent columns apart.
    std::vector<std::uint8_t> pixels(std::size_t(w) * std::size_t(h) * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x % stripe < stripe - 2) {
                std::uint8_t* p = pixels.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
                // The casts wrap at 256, which gives neighbouring pixels different colours; alpha
                // alone separates the stripes from the gaps.
                p[0] = std::uint8_t(x * 7 + y * 13);
                p[1] = std::uint8_t(x * 3);
                p[2] = std::uint8_t(y * 5);
                p[3] = 255;
            }
    return {{"pixels", std::move(pixels)}, {"width", w}, {"height", h}, {"name", std::string("Sheet")}};
}

TEST(SpriteSheetImport, BigSheetsAreGuessedInACancellableJob)
{
    {
        EngineSession s;
        ASSERT_TRUE(requestSpriteSheetImport(*s.session, s.engine, stripedSheet(1024, 1024, 32)));
        EXPECT_FALSE(s.dialogs().showImportSpriteSheet.get()) << "the card waits for the guess";
        // The request has returned true with the card still closed; the running operation is the
        // sign that a guess is on its way.
        ASSERT_TRUE(s.session->document().currentOperation());
        s.finishJobs();
        EXPECT_FALSE(s.session->document().currentOperation());
        EXPECT_TRUE(s.dialogs().showImportSpriteSheet.get());
        // Just the sum is checked, because frames of 30 with padding 2 and frames of 32 with none
        // describe the same 32 pixel step.
        EXPECT_EQ(s.dialogs().spriteFrameWidth.get() + s.dialogs().spritePaddingX.get(), 32);
    }
    {
        EngineSession s;
        ASSERT_TRUE(requestSpriteSheetImport(*s.session, s.engine, stripedSheet(1024, 1024, 32)));
        // Cancelled before the worker runs, so the finished job must end the operation without
        // opening the card.
        s.session->document().currentOperation()->token().cancel();
        s.finishJobs();
        EXPECT_FALSE(s.session->document().currentOperation());
        EXPECT_FALSE(s.dialogs().showImportSpriteSheet.get()) << "cancelled: no card";
    }
    {
        // A small sheet is guessed at once.
        EngineSession s;
        ASSERT_TRUE(requestSpriteSheetImport(*s.session, s.engine, stripedSheet(64, 16, 16)));
        EXPECT_TRUE(s.dialogs().showImportSpriteSheet.get());
        // Nothing was queued: the card is open without any call to finishJobs.
        EXPECT_EQ(s.worker.pendingCount(), 0u);
    }
}

TEST(SpriteSheetImport, LayersImportPastFiftyCellsSaysHowManyWereLeftOut)
{
    EngineSession s;
    // 240 × 4 pixels hold 60 cells of 4 × 4, ten more than a document has room for as layers.
    ASSERT_TRUE(requestSpriteSheetImport(*s.session, s.engine, stripedSheet(60 * 4, 4, 4)));
    DialogState& d = s.dialogs();
    // The grid is set by hand so that the cell count doesn't depend on what the engine guessed.
    d.spriteFrameWidth.set(4);
    d.spriteFrameHeight.set(4);
    d.spritePaddingX.set(0);
    d.spritePaddingY.set(0);
    d.spriteOffsetX.set(0);
    d.spriteOffsetY.set(0);
    d.spriteImportMode.set(SpriteSheetImportMode::layers);
    ASSERT_TRUE(applySpriteSheetImport(*s.session, s.engine));
    ASSERT_EQ(s.env.opened.size(), 1u);
    // The import still succeeds with the first 50 layers' worth of room used up; the toast reports
    // the other 60 - 50 = 10.
    EXPECT_EQ(s.env.opened[0].first.layers.size(), 50u);
    EXPECT_EQ(s.toasts.message(), "A document holds at most 50 layers: 10 cells were left out");
    // One cell takes the singular, in both the noun and the verb.
    EXPECT_EQ(spriteSheetCellsLeftOutMessage(1), "A document holds at most 50 layers: 1 cell was left out");
}

} // namespace
} // namespace ferno
