// A sheet with its own JSON description beside it is cut by that
// description, whatever the export's options: each frame rebuilt at its
// full size with its trimmed pixels at their place. A description that
// cannot be read, or that reaches outside the sheet, is refused with a
// note and the pixels' guess stands.

#include "../editor/EditorTestSupport.h"
#include "base/AtomicFile.h"
#include "base/ManualScheduler.h"
#include "commands/HomeSpriteSheetImport.h"
#include "commands/SpriteSheetImport.h"
#include "editor/EditorSession.h"
#include "export/ExportDialogModel.h"
#include "export/ExportRequest.h"
#include "export/ExportedSheetJson.h"
#include "export/SpriteSheetGuess.h"
#include "export/SpriteSheetImportModel.h"
#include "export/SpriteSheetImporter.h"
#include "platform/image/PngCodec.h"
#include "render/FlattenFrame.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace ferno {
namespace {

using Layout = SpriteSheetExportConfig::SheetLayout;
using Format = SpriteSheetExportConfig::JSONFormat;

// Five 24 x 20 frames, each a block of its own size and colours at its own
// place: on the edges of some frames, inside others, so trimming gives
// five different rectangles. `emptyAt` leaves that frame transparent.
Artwork fiveFrames(int emptyAt = -1)
{
    constexpr int width = 24, height = 20;
    constexpr std::array<std::array<int, 4>, 5> blocks {{// left, top, width, height
        {0, 3, 9, 11}, {6, 0, 13, 7}, {15, 9, 9, 11}, {4, 5, 16, 10}, {9, 12, 5, 4}}};
    Artwork a;
    a.width = width;
    a.height = height;
    a.backgroundColor = {0, 0, 0, 0};
    a.layers.push_back(ArtworkLayer::make("Layer 1", width, height));
    for (int i = 0; i < int(blocks.size()); ++i) {
        Frame f;
        f.duration = 100;
        Trace cel;
        cel.image = PixelBuffer(width, height);
        const auto [left, top, w, h] = blocks[std::size_t(i)];
        if (i != emptyAt)
            for (int y = top; y < top + h; ++y)
                for (int x = left; x < left + w; ++x) {
                    // A hole in each block, so no frame is one flat rectangle.
                    if ((x - left) == 2 && (y - top) == 1) continue;
                    cel.image.writePixel(x, y,
                        {std::uint8_t(30 + 9 * x), std::uint8_t(20 + 11 * y), std::uint8_t(40 * i + 20),
                            std::uint8_t(255 - 20 * i)});
                }
        f.traces.emplace(a.layers[0].id, std::move(cel));
        a.frames.push_back(std::move(f));
    }
    return a;
}

class SheetFolder {
public:
    SheetFolder()
        : folder_(std::filesystem::temp_directory_path()
            / ("ferno-described-sheet-" + std::to_string(::getpid()) + "-"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    ~SheetFolder() { std::filesystem::remove_all(folder_); }
    std::filesystem::path sheet() const { return folder_ / "sheet.png"; }
    std::filesystem::path description() const { return folder_ / "sheet.json"; }

private:
    std::filesystem::path folder_;
};

// Exports through the dialog's model as the user does: its settings, the
// sheet's PNG and the JSON written beside it.
void exportSheet(
    const Artwork& art, const std::filesystem::path& file, int scale, const SpriteSheetExportConfig& settings)
{
    ManualScheduler scheduler;
    ExportDialogModel::Ports ports;
    ports.scheduler = &scheduler;
    ExportDialogModel model(art, ExportMode::spriteSheet, std::move(ports));
    model.setScale(scale);
    SpriteSheetExportConfig sheet = model.sheet();
    sheet.layout = settings.layout;
    sheet.trimFrames = settings.trimFrames;
    sheet.extrudeEdges = settings.extrudeEdges;
    sheet.innerPadding = settings.innerPadding;
    sheet.outerPadding = settings.outerPadding;
    sheet.powerOfTwo = settings.powerOfTwo;
    sheet.exportJSON = true;
    sheet.jsonFormat = settings.jsonFormat;
    model.setSheet(sheet);
    if (settings.layout == Layout::grid) model.setGridColumns(2);
    ASSERT_TRUE(runExport(art, 0, model.request(file)));
}

std::string textOf(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> scaledRender(const Artwork& art, int frame, int scale)
{
    const PixelBuffer big = PixelBuffer(art.width, art.height, flattenFrame(frame, art)).scaledUp(scale);
    return {big.pixels().begin(), big.pixels().end()};
}

std::vector<std::uint8_t> bytesOf(const PixelBuffer& buffer)
{
    return {buffer.pixels().begin(), buffer.pixels().end()};
}

TEST(DescribedSheetImport, EveryExportIsReadBackFrameForFrame)
{
    const Artwork art = fiveFrames();
    SheetFolder folder;
    int index = 0;
    for (Layout layout : {Layout::packed, Layout::horizontal, Layout::vertical, Layout::grid})
        for (bool trim : {true, false})
            for (bool extrude : {true, false})
                for (int scale : {1, 2}) {
                    ++index;
                    SpriteSheetExportConfig settings = SpriteSheetExportConfig::defaults();
                    settings.layout = layout;
                    settings.trimFrames = trim;
                    settings.extrudeEdges = extrude;
                    settings.outerPadding = index % 3 == 0 ? 1 : 0;
                    settings.powerOfTwo = index % 4 == 0;
                    settings.jsonFormat = index % 2 ? Format::hash : Format::array;
                    SCOPED_TRACE(std::string(enumText(layout, sheetLayoutTable)) + (trim ? ", trimmed" : "")
                        + (extrude ? ", extruded" : "") + ", x" + std::to_string(scale) + ", border "
                        + std::to_string(settings.outerPadding) + (settings.powerOfTwo ? ", power of two" : "")
                        + (settings.jsonFormat == Format::hash ? ", hash" : ", array"));
                    exportSheet(art, folder.sheet(), scale, settings);

                    HomeSpriteSheetImportPorts ports;
                    ports.engine = spriteSheetImportEngine();
                    HomeSpriteSheetImport import(std::move(ports));
                    ASSERT_TRUE(import.importFile(folder.sheet()));
                    DialogState& d = import.dialogs();
                    EXPECT_EQ(d.spriteSheetDescriptionNote.get(), "");
                    // The card offers the described frames, at the described scale.
                    EXPECT_EQ(spriteSheetImportFrameCount(d), 5);
                    EXPECT_EQ(d.spriteDetectedSourceScale.get(), scale);
                    EXPECT_TRUE(spriteSheetImportEnabled(d));

                    // Imported at full size, each frame is the render at that scale.
                    const auto enlarged = import.confirm();
                    ASSERT_TRUE(enlarged);
                    ASSERT_EQ(enlarged->artwork.frames.size(), 5u);
                    ASSERT_EQ((std::array {enlarged->artwork.width, enlarged->artwork.height}),
                        (std::array {24 * scale, 20 * scale}));
                    for (int i = 0; i < 5; ++i)
                        EXPECT_EQ(flattenFrame(i, enlarged->artwork), scaledRender(art, i, scale)) << "frame " << i;

                    // Reduced by the detected scale, each is the render itself.
                    ASSERT_TRUE(import.importFile(folder.sheet()));
                    d.spriteImportSourceScale.set(d.spriteDetectedSourceScale.get());
                    const auto imported = import.confirm();
                    ASSERT_TRUE(imported);
                    ASSERT_EQ(imported->artwork.frames.size(), 5u);
                    ASSERT_EQ((std::array {imported->artwork.width, imported->artwork.height}), (std::array {24, 20}));
                    for (int i = 0; i < 5; ++i)
                        EXPECT_EQ(flattenFrame(i, imported->artwork), flattenFrame(i, art)) << "frame " << i;
                }
}

// The report's case, through each way in: Import Sprite Sheet of the
// window (a posted request with the sheet's path) and its card, as layers
// too; an empty frame among them is kept, as the sheet lists it.
TEST(DescribedSheetImport, TheDialogsDefaultsThroughTheCardAndTheRequest)
{
    const Artwork art = fiveFrames(2);
    SheetFolder folder;
    exportSheet(art, folder.sheet(), 1, SpriteSheetExportConfig::defaults());
    const RgbaImage png = decodePng(readFileBytes(folder.sheet()));
    // The pixels alone would be cut along another grid.
    const SpriteSheetImportGuess guess = detectSpriteSheetGrid(png.pixels, png.width, png.height);
    EXPECT_NE((std::array {guess.frameWidth, guess.frameHeight}), (std::array<std::int64_t, 2> {24, 20}));

    for (SpriteSheetImportMode mode : {SpriteSheetImportMode::animation, SpriteSheetImportMode::layers}) {
        SCOPED_TRACE(mode == SpriteSheetImportMode::layers ? "layers" : "animation");
        editortest::EditorTestEnvironment env;
        const std::shared_ptr<EditorSession> owned = env.makeSession(8, 8);
        env.focused = owned->id();
        EditorSession& session = *owned;
        DialogState& d = session.dialogs();
        d.spriteImportMode.set(mode);
        d.spriteSkipEmpty.set(true); // the described frames are all kept
        const SpriteSheetImportEngine engine = spriteSheetImportEngine();
        ASSERT_TRUE(requestSpriteSheetImport(session, engine,
            {{"pixels", png.pixels}, {"width", int(png.width)}, {"height", int(png.height)},
                {"name", std::string("sheet")}, {"path", folder.sheet().string()}}));
        ASSERT_TRUE(d.showImportSpriteSheet.get());
        d.spriteSkipEmpty.set(true);
        EXPECT_EQ(spriteSheetImportFrameCount(d), 5);
        EXPECT_EQ(
            (std::array {d.spriteFrameWidth.get(), d.spriteFrameHeight.get()}), (std::array<std::int64_t, 2> {24, 20}));

        // The card shows the description's frames and keeps them.
        ManualScheduler scheduler;
        SpriteSheetImportModel::Services services;
        services.scheduler = &scheduler;
        services.detect = [](std::span<const std::uint8_t> px, std::int64_t w, std::int64_t h) {
            return detectSpriteSheetGrid(px, w, h);
        };
        SpriteSheetImportModel card(SpriteSheetImportBindings::of(d), services);
        card.start();
        scheduler.runPending();
        ASSERT_TRUE(card.descriptionInUse());
        EXPECT_EQ(card.descriptionInUse()->fileName, "sheet.json");
        EXPECT_EQ(card.importFrameCount(), 5);

        const SpriteSheetImportResult result = runSpriteSheetImport(d, engine);
        ASSERT_TRUE(result.artwork);
        const Artwork& got = *result.artwork;
        ASSERT_EQ((std::array {got.width, got.height}), (std::array {24, 20}));
        if (mode == SpriteSheetImportMode::animation) {
            ASSERT_EQ(got.frames.size(), 5u);
            for (int i = 0; i < 5; ++i) EXPECT_EQ(flattenFrame(i, got), flattenFrame(i, art)) << "frame " << i;
        } else {
            ASSERT_EQ(got.layers.size(), 5u);
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(bytesOf(got.frames[0].traces.at(got.layers[std::size_t(i)].id).image), flattenFrame(i, art))
                    << "layer " << i;
        }

        // A grid the user sets cuts instead, and so does a tileset.
        d.spriteFrameWidth.set(12);
        EXPECT_FALSE(card.descriptionInUse());
        EXPECT_EQ(spriteSheetImportFrameCount(d), card.grid().cellCount());
        d.spriteFrameWidth.set(24);
        EXPECT_TRUE(card.descriptionInUse());
        d.spriteImportMode.set(SpriteSheetImportMode::tileset);
        EXPECT_FALSE(card.descriptionInUse());
    }
}

SpriteSheetDescribedFrame described(const SheetDescriptionRead& read, std::size_t i)
{
    return read.description ? read.description->frames.at(i) : SpriteSheetDescribedFrame {};
}

// Sheets written by other packers: the frames as an object of named
// entries (in the order of their names, numbers compared as numbers) or as
// an array of entries carrying only what they need, frames stored turned a
// quarter clockwise, trimmed ones placed in their frame, integral numbers
// written with a fraction, unknown keys.
TEST(DescribedSheetImport, TheCommonSheetLayoutOfOtherProgramsIsRead)
{
    // A 3 x 2 sprite ABC / DEF, and the same stored a quarter turn
    // clockwise as 2 x 3: DA / EB / FC.
    const PixelColor A {255, 0, 0, 255}, B {0, 255, 0, 255}, C {0, 0, 255, 255}, D {255, 255, 0, 255},
        E {0, 255, 255, 255}, F {255, 0, 255, 255}, G {9, 9, 9, 255};
    // A 6 x 4 sheet: the upright sprite at (0, 0), the turned one at (4, 0),
    // a single pixel G at (0, 3).
    PixelBuffer sheet(6, 4);
    const PixelColor upright[2][3] = {{A, B, C}, {D, E, F}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) sheet.writePixel(x, y, upright[y][x]);
    const PixelColor turned[3][2] = {{D, A}, {E, B}, {F, C}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) sheet.writePixel(4 + x, y, turned[y][x]);
    sheet.writePixel(0, 3, G);

    const std::string hash = R"({
      "frames": {
        "walk 10.png": {"frame": {"x": 0, "y": 3, "w": 1, "h": 1}, "rotated": false, "trimmed": true,
                        "spriteSourceSize": {"x": 4, "y": 2, "w": 1, "h": 1}, "sourceSize": {"w": 5, "h": 4},
                        "pivot": {"x": 0.5, "y": 0.5}},
        "walk 2.png": {"frame": {"x": 4.0, "y": 0, "w": 3, "h": 2}, "rotated": true, "trimmed": true,
                       "spriteSourceSize": {"x": 1, "y": 1, "w": 3, "h": 2}, "sourceSize": {"w": 5, "h": 4}},
        "walk 1.png": {"frame": {"x": 0, "y": 0, "w": 3, "h": 2}, "rotated": false, "trimmed": false,
                       "spriteSourceSize": {"x": 0, "y": 0, "w": 3, "h": 2}, "sourceSize": {"w": 3, "h": 2}}
      },
      "meta": {"app": "another packer", "image": "sheet.png", "size": {"w": 6, "h": 4}, "scale": "1",
               "smartupdate": "x"}
    })";
    const SheetDescriptionRead read = readSheetDescription(hash, 6, 4);
    ASSERT_TRUE(read.description) << read.refusal;
    const SpriteSheetDescription& d = *read.description;
    EXPECT_EQ((std::array {d.frameWidth, d.frameHeight, d.scale}), (std::array<std::int64_t, 3> {5, 4, 1}));
    ASSERT_EQ(d.frames.size(), 3u);
    EXPECT_EQ(described(read, 0), (SpriteSheetDescribedFrame {0, 0, 3, 2, false, 0, 0}));
    EXPECT_EQ(described(read, 1), (SpriteSheetDescribedFrame {4, 0, 3, 2, true, 1, 1}));
    EXPECT_EQ(described(read, 2), (SpriteSheetDescribedFrame {0, 3, 1, 1, false, 4, 2}));

    SpriteSheetImportRequest request;
    const std::vector<std::uint8_t> sheetBytes = bytesOf(sheet);
    request.pixels = sheetBytes;
    request.width = 6;
    request.height = 4;
    request.description = &d;
    const auto artwork = importSpriteSheet(request).artwork;
    ASSERT_TRUE(artwork);
    ASSERT_EQ(artwork->frames.size(), 3u);
    ASSERT_EQ((std::array {artwork->width, artwork->height}), (std::array {5, 4}));
    const auto expect = [&](int frame, std::vector<std::pair<std::array<int, 2>, PixelColor>> pixels) {
        PixelBuffer want(5, 4);
        for (const auto& [at, colour] : pixels) want.writePixel(at[0], at[1], colour);
        EXPECT_EQ(flattenFrame(frame, *artwork), bytesOf(want)) << "frame " << frame;
    };
    expect(0, {{{0, 0}, A}, {{1, 0}, B}, {{2, 0}, C}, {{0, 1}, D}, {{1, 1}, E}, {{2, 1}, F}});
    expect(1, {{{1, 1}, A}, {{2, 1}, B}, {{3, 1}, C}, {{1, 2}, D}, {{2, 2}, E}, {{3, 2}, F}});
    expect(2, {{{4, 2}, G}});

    // The array form with nothing but the rectangles; no meta at all.
    const std::string bare
        = R"({"frames": [{"frame": {"x": 4, "y": 0, "w": 2, "h": 3}}, {"frame": {"x": 0, "y": 0, "w": 3, "h": 2}}]})";
    const SheetDescriptionRead plain = readSheetDescription(bare, 6, 4);
    ASSERT_TRUE(plain.description) << plain.refusal;
    EXPECT_EQ((std::array {plain.description->frameWidth, plain.description->frameHeight}),
        (std::array<std::int64_t, 2> {3, 3}));
    EXPECT_EQ(described(plain, 0), (SpriteSheetDescribedFrame {4, 0, 2, 3, false, 0, 0}));

    // Our own hash form past frame 999 reads in frame order.
    std::string many = R"({"frames": {)";
    for (int i = 0; i < 1002; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "sprite_%03d.png", i);
        many += std::string(i ? "," : "") + "\"" + name + "\": {\"frame\": {\"x\": " + std::to_string(i % 6)
            + ", \"y\": 0, \"w\": 1, \"h\": 1}}";
    }
    many += "}}";
    const SheetDescriptionRead ordered = readSheetDescription(many, 6, 4);
    ASSERT_TRUE(ordered.description) << ordered.refusal;
    ASSERT_EQ(ordered.description->frames.size(), 1002u);
    for (std::size_t i : {99u, 100u, 999u, 1000u, 1001u}) EXPECT_EQ(described(ordered, i).x, std::int64_t(i % 6)) << i;
}

// Outside input: every rectangle is checked against the sheet and its
// frame, every size against what an import may hold; anything else is
// refused whole, saying why, and never reaches the pixels.
TEST(DescribedSheetImport, ADescriptionThatDoesNotFitTheSheetIsRefused)
{
    const auto frame = [](const std::string& rect, const std::string& rest = "") {
        return R"({"frames": [{"frame": )" + rect + rest + "}]}";
    };
    std::string tooMany = R"({"frames": [)";
    for (int i = 0; i < 8193; ++i)
        tooMany += std::string(i ? "," : "") + R"({"frame": {"x": 0, "y": 0, "w": 1, "h": 1}})";
    tooMany += "]}";
    std::string huge = R"({"frames": [)";
    for (int i = 0; i < 8192; ++i)
        huge += std::string(i ? "," : "")
            + R"({"frame": {"x": 0, "y": 0, "w": 1, "h": 1}, "sourceSize": {"w": 16384, "h": 16384}})";
    huge += "]}";
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    struct Case {
        const char* why;
        std::string text;
        const char* said; // a part of the refusal
    };
    const Case cases[] = {
        {"not JSON", "{\"frames\": [", ""},
        {"not an object", "[]", ""},
        {"no frames", R"({"frames": []})", "no frames"},
        {"frames of another type", R"({"frames": 3})", "frames"},
        {"a frame without its rectangle", R"({"frames": [{"rotated": false}]})", "frame"},
        {"past the right edge", frame(R"({"x": 20, "y": 0, "w": 5, "h": 4})"), "outside"},
        {"past the bottom edge", frame(R"({"x": 0, "y": 8, "w": 5, "h": 4})"), "outside"},
        {"a turned frame past the edge", frame(R"({"x": 18, "y": 0, "w": 2, "h": 6})", R"(, "rotated": true)"),
            "outside"},
        {"a negative place", frame(R"({"x": -1, "y": 0, "w": 5, "h": 4})"), "outside"},
        {"an empty rectangle", frame(R"({"x": 0, "y": 0, "w": 0, "h": 4})"), "outside"},
        {"a size past any number", frame(R"({"x": 0, "y": 0, "w": 9223372036854775807, "h": 4})"), "outside"},
        {"a number out of range", frame(R"({"x": 0, "y": 0, "w": 1e300, "h": 4})"), "frames[0].frame.w"},
        {"a fraction", frame(R"({"x": 0.5, "y": 0, "w": 5, "h": 4})"), "frames[0].frame.x"},
        {"a trim outside its frame",
            frame(R"({"x": 0, "y": 0, "w": 5, "h": 4})",
                R"(, "spriteSourceSize": {"x": 2, "y": 0}, "sourceSize": {"w": 6, "h": 4})"),
            "spriteSourceSize"},
        {"a negative trim", frame(R"({"x": 0, "y": 0, "w": 5, "h": 4})", R"(, "spriteSourceSize": {"x": -1, "y": 0})"),
            "spriteSourceSize"},
        {"a frame size of nothing", frame(R"({"x": 0, "y": 0, "w": 5, "h": 4})", R"(, "sourceSize": {"w": 0, "h": 4})"),
            "sourceSize"},
        {"a frame size past any canvas",
            frame(R"({"x": 0, "y": 0, "w": 5, "h": 4})", R"(, "sourceSize": {"w": 100000, "h": 4})"), "sourceSize"},
        {"a mistyped flag", frame(R"({"x": 0, "y": 0, "w": 5, "h": 4})", R"(, "rotated": "yes")"), "rotated"},
        {"another sheet",
            R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 5, "h": 4}}], "meta": {"size": {"w": 21, "h": 8}}})", "21"},
        {"more frames than a sheet is cut into", tooMany, "8192"},
        {"frames larger than an import may hold", huge, "memory"},
        {"nested past the limit", deep, ""},
    };
    for (const Case& c : cases) {
        const SheetDescriptionRead read = readSheetDescription(c.text, 20, 8);
        EXPECT_FALSE(read.description) << c.why;
        EXPECT_FALSE(read.refusal.empty()) << c.why;
        EXPECT_NE(read.refusal.find(c.said), std::string::npos) << c.why << ": " << read.refusal;
    }

    // Beside a real sheet, a refused description is named in the card's
    // note and the pixels' guess opens the card.
    const Artwork art = fiveFrames();
    SheetFolder folder;
    exportSheet(art, folder.sheet(), 1, SpriteSheetExportConfig::defaults());
    const RgbaImage png = decodePng(readFileBytes(folder.sheet()));
    const SpriteSheetImportGuess guess = detectSpriteSheetGrid(png.pixels, png.width, png.height);
    for (const char* body : {"{\"frames\": [", R"({"frames": [{"frame": {"x": 0, "y": 0, "w": 500, "h": 4}}]})"}) {
        std::ofstream(folder.description(), std::ios::binary | std::ios::trunc) << body;
        HomeSpriteSheetImportPorts ports;
        ports.engine = spriteSheetImportEngine();
        HomeSpriteSheetImport import(std::move(ports));
        ASSERT_TRUE(import.importFile(folder.sheet()));
        const DialogState& d = import.dialogs();
        EXPECT_FALSE(d.spriteSheetDescription.get());
        EXPECT_NE(d.spriteSheetDescriptionNote.get().find("sheet.json"), std::string::npos);
        EXPECT_NE(d.spriteSheetDescriptionNote.get().find("guessed from the pixels"), std::string::npos);
        EXPECT_EQ((std::array {d.spriteFrameWidth.get(), d.spriteFrameHeight.get()}),
            (std::array {guess.frameWidth, guess.frameHeight}));
    }
    // No description: no note.
    std::filesystem::remove(folder.description());
    HomeSpriteSheetImportPorts ports;
    ports.engine = spriteSheetImportEngine();
    HomeSpriteSheetImport import(std::move(ports));
    ASSERT_TRUE(import.importFile(folder.sheet()));
    EXPECT_EQ(import.dialogs().spriteSheetDescriptionNote.get(), "");
}

} // namespace
} // namespace ferno
