// Every sheet Export Sprite Sheet writes is guessed right when it is
// imported: the sheet is exported through the dialog's own settings and
// written as its PNG, read back, guessed, and imported with the guess, and
// the imported frames are the animation's frames.

#include "base/ManualScheduler.h"
#include "commands/HomeSpriteSheetImport.h"
#include "export/ExportDialogModel.h"
#include "export/ExportRequest.h"
#include "export/ExportedSheetJson.h"
#include "export/SpriteSheetGuess.h"
#include "export/SpriteSheetImportModel.h"
#include "export/SpriteSheetImporter.h"
#include "history/BackgroundWorker.h"
#include "platform/image/PngCodec.h"
#include "render/FlattenFrame.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>

namespace ferno {
namespace {

using Layout = SpriteSheetExportConfig::SheetLayout;

// What the frames of the animation hold. Each frame reaches its canvas's
// four edges, so trimming keeps the canvas size.
enum class Art {
    opaque, // a picture over a filled background layer
    figure, // a round figure touching each edge at one spot, transparent corners
    outlined, // a one-pixel frame line round a transparent inside with a sprite in it
    dots, // a white ground with a few dots, none on an edge: flat edges hide the extrusion
};

PixelColor artPixel(Art art, int frame, int x, int y, int side)
{
    const auto tone = [&](int salt) { return std::uint8_t(40 + (x * 37 + y * 11 + frame * 53 + salt) % 180); };
    const PixelColor ink {tone(0), tone(70), tone(140), 255};
    const double c = side / 2.0 - 0.5;
    switch (art) {
    case Art::opaque:
        return (x + y + frame) % 5 == 0 ? PixelColor {20, 30, 40, 255} : ink;
    case Art::figure: {
        const double d = std::hypot(x - c, y - c);
        return d <= side / 2.0 ? ink : PixelColor {0, 0, 0, 0};
    }
    case Art::dots:
        return x == 3 + frame * 5 && y == 3 + frame * 4 ? PixelColor {255, 0, 0, 255} : PixelColor {255, 255, 255, 255};
    case Art::outlined: {
        if (x == 0 || y == 0 || x == side - 1 || y == side - 1) return {200, 40, 40, 255};
        const bool inside = std::abs(x - c - frame % 3) < side / 4.0 && std::abs(y - c) < side / 3.0;
        return inside ? ink : PixelColor {0, 0, 0, 0};
    }
    }
    return {};
}

Artwork animation(Art art, int frames, int side)
{
    Artwork a;
    a.width = side;
    a.height = side;
    a.backgroundColor = {0, 0, 0, 0};
    a.layers.push_back(ArtworkLayer::make("Layer 1", side, side));
    for (int i = 0; i < frames; ++i) {
        Frame f;
        f.duration = 100;
        Trace cel;
        cel.image = PixelBuffer(side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) cel.image.writePixel(x, y, artPixel(art, i, x, y, side));
        f.traces.emplace(a.layers[0].id, std::move(cel));
        a.frames.push_back(std::move(f));
    }
    return a;
}

struct Case {
    Art art;
    int frames;
    Layout layout;
    int columns; // the grid layout's
    int inner, outer;
    bool extrude, powerOfTwo;
    int scale = 1;
};

std::string describe(const Case& c)
{
    static const char* arts[] = {"opaque", "figure", "outlined", "dots"};
    return std::string(arts[int(c.art)]) + ", " + std::to_string(c.frames) + " frames, "
        + std::string(enumText(c.layout, sheetLayoutTable))
        + (c.layout == Layout::grid ? " " + std::to_string(c.columns) : "") + ", pad " + std::to_string(c.inner) + "/"
        + std::to_string(c.outer) + (c.extrude ? ", extruded" : "") + (c.powerOfTwo ? ", power of two" : "")
        + (c.scale > 1 ? ", x" + std::to_string(c.scale) : "");
}

// Every layout the export writes: with and without extruded edges, with
// paddings and borders, powers of two, cells left empty at the end, and
// enlarged. Frames written edge to edge, with neither padding nor
// extrusion between them, are one block whose pixels cannot tell where a
// frame ends (16 x 16 frames lay out the same sheet): not in the table;
// nor are the sheets that read as cells with inset sprites (below).
std::vector<Case> cases()
{
    std::vector<Case> out;
    // The sheet of the report: the dialog's defaults (packed, trimmed,
    // inner padding 1, extruded) on six 32 x 32 frames: 67 x 102.
    out.push_back({Art::opaque, 6, Layout::packed, 4, 1, 0, true, false});
    out.push_back({Art::dots, 6, Layout::packed, 4, 1, 0, true, false});
    for (Art art : {Art::opaque, Art::figure, Art::outlined, Art::dots})
        for (Layout layout : {Layout::packed, Layout::horizontal, Layout::vertical, Layout::grid})
            for (auto [inner, outer] : {std::pair {1, 0}, {2, 0}, {0, 2}, {1, 1}, {3, 2}, {3, 1}, {4, 2}})
                for (bool extrude : {true, false})
                    for (int frames : {6, 5}) {
                        // Unextruded frames with a border at most half
                        // their padding are sprites inset in cells drawn
                        // edge to edge, as people draw sheets.
                        if (!extrude && (inner == 0 || (outer >= 1 && 2 * outer <= inner))) continue;
                        // Flat frames with a border, extruded, are frames a
                        // pixel larger on every side, unextruded.
                        if (art == Art::dots && (!extrude || outer > 0)) continue;
                        const bool powerOfTwo = frames == 5 && inner == 1;
                        out.push_back({art, frames, layout, frames == 6 ? 3 : 4, inner, outer, extrude, powerOfTwo});
                    }
    // Enlarged by each of the export's scales.
    for (int scale : {2, 4, 8, 10})
        for (bool extrude : {true, false}) {
            out.push_back({Art::opaque, 6, Layout::packed, 4, 1, 0, extrude, false, scale});
            out.push_back({Art::outlined, 5, Layout::grid, 2, 3, 2, extrude, scale == 2, scale});
        }
    out.push_back({Art::figure, 3, Layout::horizontal, 4, 1, 0, true, false, 20});
    return out;
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct SheetRun {
    RgbaImage png;
    SpriteSheetImportGuess guess;
    std::optional<Artwork> imported;
};

// Exports the artwork through the dialog's model with the given settings
// (the dialog as it opens when none), writes and reads back the PNG,
// guesses its grid and imports it with the guess.
SheetRun exportGuessAndImport(const Artwork& art, int scale, const std::optional<SpriteSheetExportConfig>& settings,
    std::optional<int> gridColumns = std::nullopt)
{
    // A folder of each test's own: the tests may run at once.
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("ferno-exported-sheet-guess-"
            + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(folder);
    ManualScheduler scheduler;
    ExportDialogModel::Ports ports;
    ports.scheduler = &scheduler;
    ExportDialogModel model(art, ExportMode::spriteSheet, std::move(ports));
    model.setScale(scale);
    if (settings) {
        SpriteSheetExportConfig sheet = model.sheet();
        sheet.layout = settings->layout;
        sheet.innerPadding = settings->innerPadding;
        sheet.outerPadding = settings->outerPadding;
        sheet.extrudeEdges = settings->extrudeEdges;
        sheet.powerOfTwo = settings->powerOfTwo;
        sheet.trimFrames = settings->trimFrames;
        model.setSheet(sheet);
        if (gridColumns) model.setGridColumns(*gridColumns);
    }
    const std::filesystem::path file = folder / "sheet.png";
    SheetRun run;
    if (!runExport(art, 0, model.request(file))) {
        ADD_FAILURE() << "the export failed";
        return run;
    }
    run.png = decodePng(readFile(file));
    std::filesystem::remove_all(folder);
    run.guess = detectSpriteSheetGrid(run.png.pixels, run.png.width, run.png.height);
    const SpriteSheetImportGuess& g = run.guess;
    SpriteSheetImportRequest request;
    request.pixels = run.png.pixels;
    request.width = run.png.width;
    request.height = run.png.height;
    request.frameWidth = g.frameWidth;
    request.frameHeight = g.frameHeight;
    request.paddingX = g.paddingX;
    request.paddingY = g.paddingY;
    request.offsetX = g.offsetX;
    request.offsetY = g.offsetY;
    request.sourceScale = g.sourceScale;
    request.skipEmpty = true;
    run.imported = importSpriteSheet(request).artwork;
    return run;
}

using Grid = std::array<std::int64_t, 7>;

Grid gridOf(const SpriteSheetImportGuess& g)
{
    return {g.frameWidth, g.frameHeight, g.paddingX, g.paddingY, g.offsetX, g.offsetY, g.sourceScale};
}

TEST(ExportedSheetGuess, EveryLayoutTheExportWritesIsGuessedRight)
{
    constexpr int side = 32;
    const std::vector<Case> all = cases();
    for (const Case& c : all) {
        const std::string name = describe(c);
        SCOPED_TRACE(name);
        const Artwork art = animation(c.art, c.frames, side);
        // The first case is the dialog as it opens.
        std::optional<SpriteSheetExportConfig> settings;
        if (&c != &all.front()) {
            settings = SpriteSheetExportConfig::defaults();
            settings->layout = c.layout;
            settings->innerPadding = c.inner;
            settings->outerPadding = c.outer;
            settings->extrudeEdges = c.extrude;
            settings->powerOfTwo = c.powerOfTwo;
            settings->trimFrames = true;
        }
        const SheetRun run = exportGuessAndImport(
            art, c.scale, settings, c.layout == Layout::grid ? std::optional(c.columns) : std::nullopt);
        // The dialog's defaults give the sheet of the report.
        if (&c == &all.front()) {
            EXPECT_EQ((std::array {run.png.width, run.png.height}), (std::array {67, 102}));
        }
        const int frame = side * c.scale;
        const int gap = c.inner + (c.extrude && c.inner + c.outer > 0 ? 2 : 0);
        EXPECT_EQ(gridOf(run.guess), (Grid {frame, frame, gap, gap, c.outer, c.outer, c.scale}))
            << run.png.width << " x " << run.png.height;

        // Imported with the guess, the sheet gives the animation back.
        const auto& imported = run.imported;
        if (!imported || imported->frames.size() != art.frames.size() || imported->width != side
            || imported->height != side) {
            ADD_FAILURE() << "imported " << (imported ? imported->frames.size() : 0) << " frames";
            continue;
        }
        // Packing puts frames of one height in frame order, row by row.
        for (int i = 0; i < c.frames; ++i) EXPECT_EQ(flattenFrame(i, *imported), flattenFrame(i, art)) << "frame " << i;
    }
}

// A sprite of 13 x 11 pixels in many colours, its corners cut.
constexpr int spriteWidth = 13, spriteHeight = 11;

bool inSprite(int u, int v)
{
    const bool cornerX = u < 2 || u > spriteWidth - 3, cornerY = v < 2 || v > spriteHeight - 3;
    return u >= 0 && u < spriteWidth && v >= 0 && v < spriteHeight && !(cornerX && cornerY);
}

// Where the sprite lies on each frame of a 24 x 20 canvas: on the first
// four frames it touches one edge each (left, top, right, bottom), on the
// fifth none; transparent margins everywhere else.
constexpr std::array<std::array<int, 2>, 5> spritePlaces {{{0, 4}, {5, 0}, {11, 6}, {6, 9}, {4, 3}}};

Artwork marginedAnimation()
{
    constexpr int width = 24, height = 20;
    Artwork a;
    a.width = width;
    a.height = height;
    a.backgroundColor = {0, 0, 0, 0};
    a.layers.push_back(ArtworkLayer::make("Layer 1", width, height));
    for (std::size_t i = 0; i < spritePlaces.size(); ++i) {
        Frame f;
        f.duration = 100;
        Trace cel;
        cel.image = PixelBuffer(width, height);
        const auto [left, top] = spritePlaces[i];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (inSprite(x - left, y - top)) {
                    const int u = x - left, v = y - top;
                    const auto tone = [&](int salt) { return std::uint8_t(30 + (u * 41 + v * 23 + salt) % 200); };
                    cel.image.writePixel(x, y, {tone(0), tone(90), tone(170), 255});
                }
        f.traces.emplace(a.layers[0].id, std::move(cel));
        a.frames.push_back(std::move(f));
    }
    return a;
}

// The frame's picture cut to its visible pixels, as a trimmed export holds it.
std::vector<std::uint8_t> visiblePart(const std::vector<std::uint8_t>& px, int width, int left, int top, int w, int h)
{
    std::vector<std::uint8_t> out;
    for (int y = top; y < top + h; ++y)
        out.insert(out.end(), px.begin() + (std::ptrdiff_t(y) * width + left) * 4,
            px.begin() + (std::ptrdiff_t(y) * width + left + w) * 4);
    return out;
}

// Frames that do not fill their canvas, not square, touching an edge on
// some frames only: every layout, with and without trimming and
// extrusion, each padding and border, at 1x and 2x. Left out are the
// sheets the pixels cannot settle: frames edge to edge with nothing
// between them; unextruded frames with a border at most half their
// padding, which read as sprites inset in cells drawn edge to edge;
// extrusions with no padding between them, which read as the doubled
// lines of enlarged art; and unextruded rows and columns of frames with
// margins at 1x, which are sprites drawn in cells with gutters.
TEST(ExportedSheetGuess, FramesWithTransparentMarginsAreReadBackWhole)
{
    const Artwork art = marginedAnimation();
    const int frames = int(art.frames.size());
    for (Layout layout : {Layout::packed, Layout::horizontal, Layout::vertical, Layout::grid})
        for (bool trim : {false, true})
            for (bool extrude : {true, false})
                for (int inner : {0, 1, 2})
                    for (int outer : {0, 1})
                        for (int scale : {1, 2}) {
                            const bool extruded = extrude && inner + outer > 0;
                            const int gap = inner + (extruded ? 2 : 0);
                            if (gap == 0 || (!extruded && outer >= 1 && 2 * outer <= inner)) continue;
                            if (extruded && inner == 0) continue;
                            if (!extruded && !trim && scale == 1 && layout == Layout::grid) continue;
                            SpriteSheetExportConfig settings = SpriteSheetExportConfig::defaults();
                            settings.layout = layout;
                            settings.trimFrames = trim;
                            settings.extrudeEdges = extrude;
                            settings.innerPadding = inner;
                            settings.outerPadding = outer;
                            SCOPED_TRACE(std::string(enumText(layout, sheetLayoutTable)) + (trim ? ", trimmed" : "")
                                + (extrude ? ", extruded" : "") + ", pad " + std::to_string(inner) + "/"
                                + std::to_string(outer) + ", x" + std::to_string(scale));
                            const SheetRun run = exportGuessAndImport(art, scale, settings);
                            // Trimmed, every frame is its sprite.
                            const int w = trim ? spriteWidth : art.width, h = trim ? spriteHeight : art.height;
                            EXPECT_EQ(gridOf(run.guess), (Grid {w * scale, h * scale, gap, gap, outer, outer, scale}))
                                << run.png.width << " x " << run.png.height;
                            const auto& imported = run.imported;
                            if (!imported || int(imported->frames.size()) != frames || imported->width != w
                                || imported->height != h) {
                                ADD_FAILURE() << "imported " << (imported ? imported->frames.size() : 0) << " frames";
                                continue;
                            }
                            for (int i = 0; i < frames; ++i) {
                                const auto [left, top] = trim ? spritePlaces[std::size_t(i)] : std::array {0, 0};
                                EXPECT_EQ(flattenFrame(i, *imported),
                                    visiblePart(flattenFrame(i, art), art.width, left, top, w, h))
                                    << "frame " << i;
                            }
                        }
}

void expectFramesBack(const std::optional<Artwork>& imported, const Artwork& art)
{
    ASSERT_TRUE(imported);
    ASSERT_EQ(imported->frames.size(), art.frames.size());
    for (int i = 0; i < int(art.frames.size()); ++i)
        EXPECT_EQ(flattenFrame(i, *imported), flattenFrame(i, art)) << "frame " << i;
}

// Sheets people export most: packed with padding and extrusion, a
// horizontal strip enlarged, and the dialog's defaults on a scene drawn
// across whole frames.
TEST(ExportedSheetGuess, CommonExportsOfMarginedFramesAreReadBack)
{
    const Artwork small = marginedAnimation();
    SpriteSheetExportConfig packed = SpriteSheetExportConfig::defaults();
    packed.trimFrames = false;
    packed.innerPadding = 1;
    const SheetRun a = exportGuessAndImport(small, 1, packed);
    EXPECT_EQ((std::array {a.png.width, a.png.height}), (std::array {51, 66}));
    EXPECT_EQ(gridOf(a.guess), (Grid {24, 20, 3, 3, 0, 0, 1}));
    expectFramesBack(a.imported, small);

    SpriteSheetExportConfig strip = SpriteSheetExportConfig::defaults();
    strip.layout = Layout::horizontal;
    strip.trimFrames = false;
    strip.extrudeEdges = false;
    strip.innerPadding = 2;
    const SheetRun b = exportGuessAndImport(small, 2, strip);
    EXPECT_EQ((std::array {b.png.width, b.png.height}), (std::array {248, 40}));
    EXPECT_EQ(gridOf(b.guess), (Grid {48, 40, 2, 2, 0, 0, 2}));
    expectFramesBack(b.imported, small);

    // 24 frames of 256 x 256: a sky, a title, clouds drifting by, a horizon
    // and the ground under it drawn across each frame.
    Artwork scene;
    scene.width = scene.height = 256;
    scene.backgroundColor = {0, 0, 0, 0};
    scene.layers.push_back(ArtworkLayer::make("Layer 1", 256, 256));
    for (int i = 0; i < 24; ++i) {
        Frame f;
        f.duration = 100;
        Trace cel;
        cel.image = PixelBuffer(256, 256);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const bool title = y >= 20 && y < 36 && x >= 60 && x < 196 && (x / 4 + y / 4) % 3 != 0;
                const int cx = (x + 256 - i * 6) % 256;
                const bool cloud = y >= 60 && y < 80 && ((cx >= 20 && cx < 70) || (cx >= 140 && cx < 210));
                const bool horizon = y == 170;
                const bool ground = y > 170;
                if (title)
                    cel.image.writePixel(x, y, {250, 220, 40, 255});
                else if (cloud)
                    cel.image.writePixel(x, y, {240, 240, 250, 255});
                else if (horizon)
                    cel.image.writePixel(x, y, {30, 60, 30, 255});
                else if (ground)
                    cel.image.writePixel(x, y, {std::uint8_t(60 + (x * 7 + y) % 40), 140, 50, 255});
                else
                    cel.image.writePixel(x, y, {120, std::uint8_t(170 + y / 8), 235, 255});
            }
        f.traces.emplace(scene.layers[0].id, std::move(cel));
        scene.frames.push_back(std::move(f));
    }
    const SheetRun c = exportGuessAndImport(scene, 1, std::nullopt);
    EXPECT_EQ((std::array {c.png.width, c.png.height}), (std::array {1033, 1551}));
    EXPECT_EQ(gridOf(c.guess), (Grid {256, 256, 3, 3, 0, 0, 1}));
    ASSERT_TRUE(c.imported);
    EXPECT_EQ(c.imported->frames.size(), 24u);
}

// The import card opens with the sheet's guess, then looks at its rows of
// sprites: an exported sheet's rows, whose extrusions reach into the
// padding, keep the whole grid.
TEST(ExportedSheetGuess, TheImportCardKeepsTheGridOfAnExportedSheet)
{
    const Artwork small = marginedAnimation();
    SpriteSheetExportConfig packed = SpriteSheetExportConfig::defaults();
    packed.trimFrames = false;
    SpriteSheetExportConfig strip = packed;
    strip.layout = Layout::horizontal;
    strip.extrudeEdges = false;
    strip.innerPadding = 2;
    for (const auto& [settings, scale] : {std::pair {packed, 1}, {strip, 2}}) {
        const SheetRun run = exportGuessAndImport(small, scale, settings);
        SCOPED_TRACE(std::to_string(run.png.width) + " x " + std::to_string(run.png.height));
        DialogState dialogs;
        dialogs.spriteSheetPixels.set(run.png.pixels);
        dialogs.spriteSheetWidth.set(run.png.width);
        dialogs.spriteSheetHeight.set(run.png.height);
        const SpriteSheetImportGuess& g = run.guess;
        dialogs.spriteFrameWidth.set(g.frameWidth);
        dialogs.spriteFrameHeight.set(g.frameHeight);
        dialogs.spritePaddingX.set(g.paddingX);
        dialogs.spritePaddingY.set(g.paddingY);
        dialogs.spriteOffsetX.set(g.offsetX);
        dialogs.spriteOffsetY.set(g.offsetY);
        ManualScheduler scheduler;
        ManualWorker worker;
        SpriteSheetImportModel::Services services;
        services.scheduler = &scheduler;
        services.worker = &worker;
        services.detect = [](std::span<const std::uint8_t> px, std::int64_t w, std::int64_t h) {
            return detectSpriteSheetGrid(px, w, h);
        };
        SpriteSheetImportModel model(SpriteSheetImportBindings::of(dialogs), services);
        model.start();
        worker.runAll();
        scheduler.runPending();
        const SpriteSheetGrid grid = model.grid();
        EXPECT_EQ((Grid {grid.frameWidth, grid.frameHeight, grid.paddingX, grid.paddingY, grid.offsetX, grid.offsetY,
                      g.sourceScale}),
            gridOf(g));
        EXPECT_EQ(grid.cellCount(), 5 + (scale == 1 ? 1 : 0)); // the packed sheet's last cell is empty
    }
}

// Frames laid edge to edge are one block whose pixels cannot tell where a
// frame ends: the description the export writes beside the sheet settles
// it, in both its forms, through the import of the sheet's file. Without
// the description, with one of another sheet or one that does not read,
// the pixels' guess stands.
TEST(ExportedSheetGuess, TheDescriptionBesideTheSheetSettlesItsGrid)
{
    // Five opaque frames of 24 x 20, a strip and a grid of three columns.
    Artwork art;
    art.width = 24;
    art.height = 20;
    art.backgroundColor = {0, 0, 0, 0};
    art.layers.push_back(ArtworkLayer::make("Layer 1", 24, 20));
    for (int i = 0; i < 5; ++i) {
        Frame f;
        f.duration = 100;
        Trace cel;
        cel.image = PixelBuffer(24, 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 24; ++x) cel.image.writePixel(x, y, artPixel(Art::opaque, i, x, y, 24));
        f.traces.emplace(art.layers[0].id, std::move(cel));
        art.frames.push_back(std::move(f));
    }
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("ferno-sheet-description-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "sheet.png", description = folder / "sheet.json";
    auto exportSheet = [&](Layout layout, SpriteSheetExportConfig::JSONFormat format, int scale) {
        ManualScheduler scheduler;
        ExportDialogModel::Ports ports;
        ports.scheduler = &scheduler;
        ExportDialogModel model(art, ExportMode::spriteSheet, std::move(ports));
        model.setScale(scale);
        SpriteSheetExportConfig sheet = model.sheet();
        sheet.layout = layout;
        sheet.innerPadding = sheet.outerPadding = 0;
        sheet.extrudeEdges = sheet.powerOfTwo = sheet.trimFrames = false;
        sheet.exportJSON = true;
        sheet.jsonFormat = format;
        model.setSheet(sheet);
        model.setGridColumns(3);
        ASSERT_TRUE(runExport(art, 0, model.request(file)));
        ASSERT_TRUE(std::filesystem::exists(description));
    };
    auto importFile = [&](Grid expected) {
        HomeSpriteSheetImportPorts ports;
        ports.engine = spriteSheetImportEngine();
        HomeSpriteSheetImport import(std::move(ports));
        ASSERT_TRUE(import.importFile(file));
        DialogState& d = import.dialogs();
        EXPECT_EQ(
            (Grid {d.spriteFrameWidth.get(), d.spriteFrameHeight.get(), d.spritePaddingX.get(), d.spritePaddingY.get(),
                d.spriteOffsetX.get(), d.spriteOffsetY.get(), d.spriteDetectedSourceScale.get()}),
            expected);
        if (expected[0] != 24 * expected[6]) return;
        d.spriteImportSourceScale.set(expected[6]);
        d.spriteSkipEmpty.set(true);
        const auto imported = import.confirm();
        ASSERT_TRUE(imported);
        ASSERT_EQ(imported->artwork.frames.size(), art.frames.size());
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(flattenFrame(i, imported->artwork), flattenFrame(i, art)) << "frame " << i;
    };
    using Format = SpriteSheetExportConfig::JSONFormat;
    for (const auto& [layout, format, scale] : {std::tuple {Layout::horizontal, Format::hash, 1},
             {Layout::grid, Format::hash, 2}, {Layout::grid, Format::array, 1}}) {
        SCOPED_TRACE(std::string(enumText(layout, sheetLayoutTable)) + " x" + std::to_string(scale));
        exportSheet(layout, format, scale);
        importFile(Grid {24 * scale, 20 * scale, 0, 0, 0, 0, scale});
    }

    // The pixels alone guess otherwise; so does a description of another
    // sheet, or one cut short.
    const RgbaImage png = decodePng(readFile(file));
    const Grid guessed = gridOf(detectSpriteSheetGrid(png.pixels, png.width, png.height));
    ASSERT_NE(guessed, (Grid {24, 20, 0, 0, 0, 0, 1}));
    std::string text;
    {
        std::ifstream in(description, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto writeDescription = [&](const std::string& body) { std::ofstream(description, std::ios::binary) << body; };
    Json other = parseJson(text);
    other["meta"]["size"]["w"] = png.width + 1;
    for (const std::string& body : {dumpJson(other), text.substr(0, text.size() / 2), std::string("[]")}) {
        writeDescription(body);
        importFile(guessed);
    }
    std::filesystem::remove(description);
    importFile(guessed);
    std::filesystem::remove_all(folder);
}

// A description is a grid only when its frames are cells of the one grid
// the import cuts from its numbers; anything else, however it is written,
// gives no layout.
TEST(ExportedSheetGuess, ADescriptionIsTakenOnlyAsTheGridItDescribes)
{
    auto sheet = [](std::string frames, int w = 60, int h = 20, const char* scale = "1") {
        return "{\"frames\": [" + frames
            + "], \"meta\": {\"app\": \"a\", \"version\": \"1\", \"format\": \"RGBA8888\", " + "\"size\": {\"w\": "
            + std::to_string(w) + ", \"h\": " + std::to_string(h) + "}, \"scale\": \"" + scale + "\"}}";
    };
    auto frame = [](int x, int y, int w = 20, int h = 20, bool trimmed = false) {
        const std::string rect = "{\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y)
            + ", \"w\": " + std::to_string(w) + ", \"h\": " + std::to_string(h) + "}";
        return "{\"filename\": \"f\", \"frame\": " + rect
            + ", \"rotated\": false, \"trimmed\": " + (trimmed ? "true" : "false") + ", \"spriteSourceSize\": " + rect
            + ", \"sourceSize\": {\"w\": 20, \"h\": 20}, \"duration\": 100}";
    };
    const std::string three = frame(0, 0) + "," + frame(20, 0) + "," + frame(40, 0);
    ASSERT_TRUE(sheetJsonLayout(sheet(three), 60, 20));
    EXPECT_EQ(gridOf(*sheetJsonLayout(sheet(three), 60, 20)), (Grid {20, 20, 0, 0, 0, 0, 1}));
    EXPECT_EQ(gridOf(*sheetJsonLayout(sheet(frame(2, 2) + "," + frame(25, 2), 47, 24, "3"), 47, 24)),
        (Grid {20, 20, 3, 0, 2, 2, 3}));
    struct Refused {
        const char* why;
        std::string text;
        int w = 60, h = 20;
    };
    const Refused refused[] = {
        {"another sheet's size", sheet(three, 61, 20)},
        {"a trimmed frame", sheet(frame(0, 0) + "," + frame(20, 0, 20, 20, true) + "," + frame(40, 0))},
        {"frames of two sizes", sheet(frame(0, 0) + "," + frame(20, 0, 19, 20) + "," + frame(40, 0))},
        {"uneven steps", sheet(frame(0, 0) + "," + frame(20, 0) + "," + frame(41, 0), 61, 20), 61},
        {"a frame twice", sheet(frame(0, 0) + "," + frame(0, 0) + "," + frame(20, 0))},
        {"a cell left out before the last frame", sheet(frame(0, 0) + "," + frame(20, 0) + "," + frame(20, 20), 40, 40),
            40, 40},
        {"room for more cells", sheet(frame(0, 0) + "," + frame(20, 0))},
        {"a frame outside", sheet(frame(0, 0) + "," + frame(20, 0) + "," + frame(45, 0))},
        {"no frames", sheet("")},
        {"not the form", "{\"frames\": 3}"},
        {"not JSON", "{\"frames\": ["},
    };
    for (const Refused& r : refused) EXPECT_FALSE(sheetJsonLayout(r.text, r.w, r.h)) << r.why;
}

} // namespace
} // namespace ferno

namespace ferno {
namespace {

// Five 24 x 20 frames whose blocks of content do not line up with rows of
// cells: the first two sit on the bottom edge and the next two on the top
// edge, so packed two to a row their content runs from one row of cells
// into the next; the fifth floats in the middle of its frame.
Artwork straddlingAnimation()
{
    constexpr int width = 24, height = 20;
    constexpr std::array<std::array<int, 4>, 5> blocks {{// left, top, width, height
        {2, 14, 9, 6}, {12, 12, 10, 8}, {3, 0, 8, 5}, {10, 0, 12, 7}, {7, 6, 9, 7}}};
    Artwork a;
    a.width = width;
    a.height = height;
    a.backgroundColor = {0, 0, 0, 0};
    a.layers.push_back(ArtworkLayer::make("Layer 1", width, height));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        Frame f;
        f.duration = 100;
        Trace cel;
        cel.image = PixelBuffer(width, height);
        const auto [left, top, w, h] = blocks[i];
        for (int y = top; y < top + h; ++y)
            for (int x = left; x < left + w; ++x)
                cel.image.writePixel(x, y, {std::uint8_t(40 + x * 7), std::uint8_t(60 + y * 9), std::uint8_t(30 * i), 255});
        f.traces.emplace(a.layers[0].id, std::move(cel));
        a.frames.push_back(std::move(f));
    }
    return a;
}

// A sheet exported with its description is cut by that description once
// the import card is shown: the card's look at the content rows offers
// them, but guesses nothing over a grid the sheet states.
TEST(ExportedSheetGuess, TheCardKeepsTheGridTheSheetsDescriptionGives)
{
    const Artwork art = straddlingAnimation();
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("ferno-sheet-described-card-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "sheet.png";
    struct Export {
        int scale;
        bool extrude;
        Grid grid; // the description's
    };
    // Packed, five frames in 2 x 3 cells (the last empty), the dialog's inner padding of 1.
    for (const Export& e : {Export {1, true, Grid {24, 20, 3, 3, 0, 0, 1}}, Export {2, false, Grid {48, 40, 1, 1, 0, 0, 2}}}) {
        SCOPED_TRACE(std::string("x") + std::to_string(e.scale) + (e.extrude ? ", extruded" : ""));
        ManualScheduler exportScheduler;
        ExportDialogModel::Ports exportPorts;
        exportPorts.scheduler = &exportScheduler;
        ExportDialogModel exporting(art, ExportMode::spriteSheet, std::move(exportPorts));
        exporting.setScale(e.scale);
        SpriteSheetExportConfig sheet = exporting.sheet();
        sheet.layout = Layout::packed;
        sheet.trimFrames = false;
        sheet.extrudeEdges = e.extrude;
        sheet.exportJSON = true;
        exporting.setSheet(sheet);
        ASSERT_TRUE(runExport(art, 0, exporting.request(file)));
        ASSERT_TRUE(std::filesystem::exists(folder / "sheet.json"));

        ManualScheduler scheduler;
        ManualWorker worker;
        HomeSpriteSheetImportPorts ports;
        ports.engine = spriteSheetImportEngine();
        HomeSpriteSheetImport import(std::move(ports));
        ASSERT_TRUE(import.importFile(file));
        DialogState& d = import.dialogs();
        // The card is shown: its model looks at the sheet's content.
        SpriteSheetImportModel::Services services;
        services.scheduler = &scheduler;
        services.worker = &worker;
        services.detect = [](std::span<const std::uint8_t> px, std::int64_t w, std::int64_t h) {
            return detectSpriteSheetGrid(px, w, h);
        };
        SpriteSheetImportModel card(SpriteSheetImportBindings::of(d), services);
        card.start();
        worker.runAll();
        scheduler.runPending();
        worker.runAll();
        scheduler.runPending();
        EXPECT_GE(card.regionBands().size(), 2u) << "the content rows are still offered";
        EXPECT_EQ(
            (Grid {d.spriteFrameWidth.get(), d.spriteFrameHeight.get(), d.spritePaddingX.get(), d.spritePaddingY.get(),
                d.spriteOffsetX.get(), d.spriteOffsetY.get(), d.spriteDetectedSourceScale.get()}),
            e.grid);
        const SpriteSheetGrid grid = card.grid();
        EXPECT_EQ(grid.columnCount(), 2);
        EXPECT_EQ(grid.rowCount(), 3);
        d.spriteImportSourceScale.set(e.scale);
        d.spriteSkipEmpty.set(true); // the card looks for the empty cells
        worker.runAll();
        scheduler.runPending();
        EXPECT_EQ(card.importFrameCount(), 5);
        const auto imported = import.confirm();
        ASSERT_TRUE(imported);
        expectFramesBack(imported->artwork, art);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace ferno
