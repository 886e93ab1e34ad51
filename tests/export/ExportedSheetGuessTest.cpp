// Every sheet Export Sprite Sheet writes is guessed right when it is
// imported: the sheet is exported through the dialog's own settings and
// written as its PNG, read back, guessed, and imported with the guess, and
// the imported frames are the animation's frames.

#include "base/ManualScheduler.h"
#include "export/ExportDialogModel.h"
#include "export/ExportRequest.h"
#include "export/SpriteSheetGuess.h"
#include "export/SpriteSheetImporter.h"
#include "platform/image/PngCodec.h"
#include "render/FlattenFrame.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

TEST(ExportedSheetGuess, EveryLayoutTheExportWritesIsGuessedRight)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ferno-exported-sheet-guess";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    constexpr int side = 32;
    const std::vector<Case> all = cases();
    for (const Case& c : all) {
        const std::string name = describe(c);
        SCOPED_TRACE(name);
        const Artwork art = animation(c.art, c.frames, side);
        ManualScheduler scheduler;
        ExportDialogModel::Ports ports;
        ports.scheduler = &scheduler;
        ExportDialogModel model(art, ExportMode::spriteSheet, std::move(ports));
        model.setScale(c.scale);
        // The first case is the dialog as it opens.
        if (&c != &all.front()) {
            SpriteSheetExportConfig sheet = model.sheet();
            sheet.layout = c.layout;
            sheet.innerPadding = c.inner;
            sheet.outerPadding = c.outer;
            sheet.extrudeEdges = c.extrude;
            sheet.powerOfTwo = c.powerOfTwo;
            sheet.trimFrames = true;
            model.setSheet(sheet);
            if (c.layout == Layout::grid) model.setGridColumns(c.columns);
        }
        const std::filesystem::path file = folder / "sheet.png";
        ASSERT_TRUE(runExport(art, 0, model.request(file)));
        const RgbaImage png = decodePng(readFile(file));
        // The dialog's defaults give the sheet of the report.
        if (&c == &all.front()) {
            EXPECT_EQ((std::array {png.width, png.height}), (std::array {67, 102}));
        }

        const SpriteSheetImportGuess g = detectSpriteSheetGrid(png.pixels, png.width, png.height);
        const int frame = side * c.scale;
        const int gap = c.inner + (c.extrude && c.inner + c.outer > 0 ? 2 : 0);
        using Grid = std::array<std::int64_t, 7>;
        EXPECT_EQ((Grid {g.frameWidth, g.frameHeight, g.paddingX, g.paddingY, g.offsetX, g.offsetY, g.sourceScale}),
            (Grid {frame, frame, gap, gap, c.outer, c.outer, c.scale}))
            << png.width << " x " << png.height;

        // Imported with the guess, the sheet gives the animation back.
        SpriteSheetImportRequest request;
        request.pixels = png.pixels;
        request.width = png.width;
        request.height = png.height;
        request.frameWidth = g.frameWidth;
        request.frameHeight = g.frameHeight;
        request.paddingX = g.paddingX;
        request.paddingY = g.paddingY;
        request.offsetX = g.offsetX;
        request.offsetY = g.offsetY;
        request.sourceScale = g.sourceScale;
        request.skipEmpty = true;
        const auto imported = importSpriteSheet(request).artwork;
        if (!imported || imported->frames.size() != art.frames.size() || imported->width != side
            || imported->height != side) {
            ADD_FAILURE() << "imported " << (imported ? imported->frames.size() : 0) << " frames";
            continue;
        }
        // Packing puts frames of one height in frame order, row by row.
        for (int i = 0; i < c.frames; ++i) EXPECT_EQ(flattenFrame(i, *imported), flattenFrame(i, art)) << "frame " << i;
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace ferno
