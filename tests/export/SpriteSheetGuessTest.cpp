#include "export/SpriteSheetGuess.h"

#include "export/SheetFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>

namespace ferno {
namespace {

using test::Rgba;
using test::SheetPicture;

struct Expected {
    std::int64_t frameWidth, frameHeight, paddingX, paddingY, offsetX, offsetY, sourceScale;
};

void expectGuess(const SpriteSheetImportGuess& g, const Expected& e, const char* name)
{
    // Frame, padding, offset (x and y each), scale.
    using Grid = std::array<std::int64_t, 7>;
    EXPECT_EQ((Grid {g.frameWidth, g.frameHeight, g.paddingX, g.paddingY, g.offsetX, g.offsetY, g.sourceScale}),
        (Grid {e.frameWidth, e.frameHeight, e.paddingX, e.paddingY, e.offsetX, e.offsetY, e.sourceScale}))
        << name;
}

SpriteSheetImportGuess guess(const SheetPicture& p)
{
    return detectSpriteSheetGrid(p.bytes, p.width, p.height);
}

// Twelve 16 x 16 sprites, 4 across and 3 down with 2-pixel gaps.
SheetPicture twelveSprites(Rgba background)
{
    SheetPicture sheet(70, 52, background);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            sheet.noise(column * 18, row * 18, 16, 16, unsigned(row * 4 + column + 1));
    return sheet;
}

TEST(SpriteSheetGuessTest, UnusableInputGivesTheDefaultGuess)
{
    const std::vector<std::uint8_t> bytes(64 * 4, 255);
    struct Case {
        std::int64_t width, height;
        std::size_t byteCount;
    };
    for (const Case& c : {Case {0, 16, 256}, Case {16, 0, 256}, Case {8, 8, 255}, Case {-4, -4, 256},
             Case {std::int64_t {1} << 40, std::int64_t {1} << 40, 256}}) {
        expectGuess(detectSpriteSheetGrid(std::span(bytes).first(c.byteCount), c.width, c.height),
            {32, 32, 0, 0, 0, 0, 1}, "bad input");
    }
}

TEST(SpriteSheetGuessTest, GridsOfTheExampleSheets)
{
    SheetPicture four(256, 64);
    for (int i = 0; i < 4; ++i) four.noise(i * 64 + 1, 1, 62, 62, unsigned(i + 7));
    // The x axis comes from the empty columns: the sprites keep their whole
    // 64-pixel cells; the y axis from the four sprites, whose height 62
    // snaps to 64.
    expectGuess(guess(four), {64, 64, 0, 0, 0, 0, 1}, "four sprites");

    // A cell starting right after its gap is on the period 18, not on a
    // period of two cells.
    expectGuess(guess(twelveSprites({0, 0, 0, 0})), {16, 16, 2, 2, 0, 0, 1}, "twelve sprites");
    // An opaque magenta background is the border colour, and counts as empty.
    expectGuess(guess(twelveSprites({255, 0, 255, 255})), {16, 16, 2, 2, 0, 0, 1}, "magenta background");
}

// A plain grid: cols x rows cells of `cell` pixels, `gutter` pixels apart,
// on a transparent background; the cells listed in `empty` stay empty.
enum class Sprite { flat, noise, disc };
SheetPicture plainGrid(int cols, int rows, int cell, int gutter, Sprite sprite, std::vector<int> empty)
{
    const Rgba colours[] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {200, 200, 30}, {30, 200, 200}, {200, 30, 200},
        {120, 120, 120}, {250, 140, 20}, {90, 40, 160}, {20, 90, 40}, {240, 240, 240}, {60, 60, 60}};
    SheetPicture sheet(cols * cell + (cols - 1) * gutter, rows * cell + (rows - 1) * gutter);
    for (int i = 0; i < cols * rows; ++i) {
        if (std::find(empty.begin(), empty.end(), i) != empty.end()) continue;
        const int x = (i % cols) * (cell + gutter), y = (i / cols) * (cell + gutter), margin = cell / 5;
        switch (sprite) {
        case Sprite::flat:
            sheet.box(x + margin, y + margin, cell - 2 * margin, cell - 2 * margin, colours[i % 12]);
            break;
        case Sprite::noise:
            sheet.noise(x + margin, y + margin, cell - 2 * margin, cell - 2 * margin, unsigned(i + 1));
            break;
        case Sprite::disc: {
            // A filled disc with a dark outline, as drawn by hand.
            const double centre = cell / 2.0 - 0.5, radius = cell * 0.4;
            for (int v = 0; v < cell; ++v)
                for (int u = 0; u < cell; ++u) {
                    const double d = (u - centre) * (u - centre) + (v - centre) * (v - centre);
                    if (d <= radius * radius)
                        sheet.set(
                            x + u, y + v, d > (radius - 1.5) * (radius - 1.5) ? Rgba {20, 20, 20} : colours[i % 12]);
                }
            break;
        }
        }
    }
    return sheet;
}

TEST(SpriteSheetGuessTest, PlainGridsGetTheirCells)
{
    // The sheet of the report: 4 x 2 cells of 16, flat squares drawn with a
    // 3-pixel margin, the last cell empty. Flat fills are no enlargement.
    SheetPicture reported(64, 32);
    for (int i = 0; i < 7; ++i)
        reported.box((i % 4) * 16 + 3, (i / 4) * 16 + 3, 10, 10, {std::uint8_t(30 * i), 90, 200});
    expectGuess(guess(reported), {16, 16, 0, 0, 0, 0, 1}, "reported sheet");

    for (int cell : {8, 16, 32})
        for (int gutter : {0, 2})
            for (Sprite sprite : {Sprite::flat, Sprite::noise, Sprite::disc})
                for (bool withEmpty : {false, true}) {
                    const std::string name = std::to_string(cell) + " px, gutter " + std::to_string(gutter)
                        + ", sprite " + std::to_string(int(sprite)) + (withEmpty ? ", empty cells" : "");
                    const SheetPicture sheet = plainGrid(
                        4, 3, cell, gutter, sprite, withEmpty ? std::vector<int> {5, 7, 11} : std::vector<int> {});
                    expectGuess(guess(sheet), {cell, cell, gutter, gutter, 0, 0, 1}, name.c_str());
                }
    // Cells filled to their edges, with a gutter between them.
    for (int cell : {8, 16, 32}) {
        SheetPicture sheet(4 * cell + 6, 3 * cell + 4);
        for (int i = 0; i < 12; ++i)
            if (i != 6) sheet.noise((i % 4) * (cell + 2), (i / 4) * (cell + 2), cell, cell, unsigned(i + 3));
        expectGuess(guess(sheet), {cell, cell, 2, 2, 0, 0, 1}, "filled cells");
    }
}

// The sheet of a report: 4 x 2 cells of 32 pixels filled to their edges,
// 4 pixels apart (140 x 68), on magenta and on a transparent background.
TEST(SpriteSheetGuessTest, GuttersBetweenFullCellsAreFound)
{
    for (const Rgba background : {Rgba {255, 0, 255, 255}, Rgba {0, 0, 0, 0}}) {
        SheetPicture sheet(140, 68, background);
        for (int i = 0; i < 8; ++i) sheet.noise((i % 4) * 36, (i / 4) * 36, 32, 32, unsigned(i + 5));
        expectGuess(guess(sheet), {32, 32, 4, 4, 0, 0, 1}, background.a ? "magenta" : "transparent");
    }
}

// Plain sheets: cols x rows cells of `cell` pixels, `gutter` apart, inside a
// border of `margin` on every side, on a transparent or magenta ground.
// Sprites fill their cells (full), sit a pixel or more inside them (inset,
// varying from cell to cell) or are discs with a dark rim (flat fills, no
// enlargement); some cells may be left empty.
enum class PlainSprite { full, inset, disc };
struct PlainSheet {
    int cols, rows, cell, gutter, margin;
    PlainSprite sprite;
    bool withEmptyCells, opaque;
};

bool leftEmpty(const PlainSheet& p, int i)
{
    return p.withEmptyCells && i % 7 == 3;
}

SheetPicture plainSheet(const PlainSheet& p)
{
    const auto side = [&](int count) { return 2 * p.margin + count * p.cell + (count - 1) * p.gutter; };
    SheetPicture sheet(side(p.cols), side(p.rows), p.opaque ? Rgba {255, 0, 255, 255} : Rgba {0, 0, 0, 0});
    for (int i = 0; i < p.cols * p.rows; ++i) {
        if (leftEmpty(p, i)) continue;
        const int x = p.margin + (i % p.cols) * (p.cell + p.gutter), y = p.margin + (i / p.cols) * (p.cell + p.gutter);
        switch (p.sprite) {
        case PlainSprite::full:
            sheet.noise(x, y, p.cell, p.cell, unsigned(i + 1));
            break;
        case PlainSprite::inset: {
            const int in = 1 + (i * 7 / 3) % std::max(1, p.cell / 16);
            sheet.noise(x + in, y + in, p.cell - 2 * in, p.cell - 2 * in, unsigned(i + 1));
            break;
        }
        case PlainSprite::disc: {
            const double centre = p.cell / 2.0 - 0.5, radius = p.cell * 0.4;
            const Rgba fill {std::uint8_t(40 + 17 * (i % 9)), 200, 90};
            for (int v = 0; v < p.cell; ++v)
                for (int u = 0; u < p.cell; ++u) {
                    const double d = (u - centre) * (u - centre) + (v - centre) * (v - centre);
                    if (d <= radius * radius)
                        sheet.set(x + u, y + v, d > (radius - 1.5) * (radius - 1.5) ? Rgba {20, 20, 20} : fill);
                }
            break;
        }
        }
    }
    return sheet;
}

// A guess is right on an axis when its period is the sheet's, it has as
// many whole cells as the sheet (counted as the import dialog counts them)
// and every sprite lies wholly in its own cell, so imported frames neither
// jitter nor cut a sprite.
::testing::AssertionResult rightOnAxis(const SheetPicture& sheet, const PlainSheet& p, bool xAxis, std::int64_t frame,
    std::int64_t padding, std::int64_t offset)
{
    const int n = xAxis ? sheet.width : sheet.height, count = xAxis ? p.cols : p.rows;
    const auto fail = [&](const std::string& why) {
        return ::testing::AssertionFailure() << (xAxis ? "x: " : "y: ") << why << " (frame " << frame << ", padding "
                                             << padding << ", offset " << offset << ")";
    };
    if (frame + padding != p.cell + p.gutter) return fail("period");
    const std::int64_t cells = padding < 1 ? (n - offset) / frame : (n - offset + padding) / (frame + padding);
    if (cells != count) return fail("cell count " + std::to_string(cells));
    const auto occupied = [&](int along, int across) {
        const Rgba c = xAxis ? sheet.at(along, across) : sheet.at(across, along);
        return c.a != 0 && !(p.opaque && c.r == 255 && c.g == 0 && c.b == 255);
    };
    for (int i = 0; i < count; ++i) {
        const int start = p.margin + i * (p.cell + p.gutter);
        int lo = n, hi = -1;
        for (int u = start; u < start + p.cell; ++u)
            for (int v = 0; v < (xAxis ? sheet.height : sheet.width); ++v)
                if (occupied(u, v)) lo = std::min(lo, u), hi = std::max(hi, u);
        const std::int64_t cellStart = offset + i * (frame + padding);
        if (hi >= 0 && (lo < cellStart || hi >= cellStart + frame)) return fail("sprites of cell " + std::to_string(i));
    }
    return ::testing::AssertionSuccess();
}

TEST(SpriteSheetGuessTest, PlainSheetsOfAnyCellGutterAndBorder)
{
    for (int cell : {8, 12, 16, 24, 32, 48, 64})
        for (int gutter : {0, 1, 4, 8})
            for (int margin : {0, 3, 8})
                for (PlainSprite sprite : {PlainSprite::full, PlainSprite::inset, PlainSprite::disc})
                    for (bool opaque : {false, true}) {
                        // Empty cells on a transparent ground, all cells on magenta.
                        const bool withEmptyCells = !opaque;
                        // Sprites filling cells with no gutter are one
                        // block; a border of more than half a cell may as
                        // well be a ring of empty cells.
                        if ((sprite == PlainSprite::full && gutter == 0) || 2 * margin > cell) continue;
                        const bool wide = (cell + gutter + margin) % 2 == 0;
                        const PlainSheet p {
                            wide ? 4 : 3, wide ? 2 : 4, cell, gutter, margin, sprite, withEmptyCells, opaque};
                        const SheetPicture sheet = plainSheet(p);
                        const std::string name = std::to_string(cell) + " px, gutter " + std::to_string(gutter)
                            + ", border " + std::to_string(margin) + ", sprite " + std::to_string(int(sprite))
                            + (withEmptyCells ? ", empty cells" : "") + (opaque ? ", magenta" : "");
                        SCOPED_TRACE(name);
                        const SpriteSheetImportGuess g = guess(sheet);
                        EXPECT_EQ(g.sourceScale, 1);
                        EXPECT_TRUE(rightOnAxis(sheet, p, true, g.frameWidth, g.paddingX, g.offsetX));
                        EXPECT_TRUE(rightOnAxis(sheet, p, false, g.frameHeight, g.paddingY, g.offsetY));
                        // Full cells say their size exactly, unless a
                        // border of half a gutter reads as cells edge to
                        // edge with their sprites inset.
                        if (sprite == PlainSprite::full && (margin == 0 || 2 * margin > gutter))
                            expectGuess(g, {cell, cell, gutter, gutter, margin, margin, 1}, name.c_str());
                    }
}

// A character of a walk cycle in a 32 x 32 cell at (x, y): head, body and
// two legs, each part apart from the next by a transparent row, so that no
// part alone is the sprite. `tall` draws four bands on an 8-pixel rhythm
// (head, body, legs, boots); otherwise three of uneven height. `narrow`
// keeps it within 24 x 28 pixels of its cell, drawn 4 pixels in and 2 down.
void drawCharacter(SheetPicture& sheet, int x, int y, int frame, bool tall, bool narrow = false)
{
    const unsigned seed = unsigned(frame * 5 + 1);
    const int step = frame % 2; // the legs swing from frame to frame
    if (narrow) {
        sheet.noise(x + 10, y + 2, 12, 8, seed);
        sheet.noise(x + 4, y + 11, 24, 10, seed + 1);
        sheet.noise(x + 7 + step, y + 22, 6, 8, seed + 2);
        sheet.noise(x + 19 - step, y + 22, 6, 8, seed + 3);
    } else if (tall) {
        sheet.noise(x + 11, y + 1, 10, 6, seed);
        sheet.noise(x + 8, y + 8, 16, 7, seed + 1);
        sheet.noise(x + 10 + step, y + 16, 4, 7, seed + 2);
        sheet.noise(x + 18 - step, y + 16, 4, 7, seed + 3);
        sheet.noise(x + 9 + step, y + 24, 6, 7, seed + 4);
        sheet.noise(x + 17 - step, y + 24, 6, 7, seed + 5);
    } else {
        sheet.noise(x + 11, y + 2, 10, 7, seed);
        sheet.noise(x + 9, y + 10, 14, 10, seed + 1);
        sheet.noise(x + 10 + step, y + 21, 4, 10, seed + 2);
        sheet.noise(x + 18 - step, y + 21, 4, 10, seed + 3);
    }
}

// An opaque tileset without gaps: cols x rows tiles of `tile` pixels, each a
// textured ground colour (neighbours may share one), some with a darker
// brick edge.
SheetPicture opaqueTileset(int cols, int rows, int tile = 16)
{
    const Rgba grounds[] = {{70, 140, 60}, {110, 90, 60}, {60, 90, 170}, {150, 150, 150}, {200, 180, 110}, {90, 60, 40},
        {40, 110, 90}, {170, 80, 70}, {120, 160, 200}, {80, 80, 90}};
    SheetPicture sheet(cols * tile, rows * tile);
    std::mt19937 random(11);
    for (int t = 0; t < cols * rows; ++t) {
        const int x0 = (t % cols) * tile, y0 = (t / cols) * tile;
        const Rgba ground = grounds[(t * 7 + t / cols * 3) % 10];
        for (int v = 0; v < tile; ++v)
            for (int u = 0; u < tile; ++u) {
                const int grain = int(random() % 21) - 10, edge = (t % 3 == 0 && (u == 0 || v == 0)) ? -35 : 0;
                const auto shade = [&](int c) { return std::uint8_t(std::clamp(c + grain + edge, 0, 255)); };
                sheet.set(x0 + u, y0 + v, {shade(ground.r), shade(ground.g), shade(ground.b)});
            }
    }
    return sheet;
}

// Sheets as people draw them: sprites of two shapes with a gap between them,
// cells left empty inside a row, grid lines in a colour of their own
// between transparent cells.
TEST(SpriteSheetGuessTest, SheetsAsPeopleDrawThem)
{
    const Rgba magenta {255, 0, 255};
    struct Case {
        std::string name;
        SheetPicture sheet;
        Expected want;
    };
    std::vector<Case> cases;

    // 4 x 2 cells of 16 without gutters; each sprite is a pair of legs three
    // pixels wide, the empty band between them as wide as the legs' margin.
    SheetPicture legs(64, 32);
    for (int i = 0; i < 8; ++i) {
        const int x = (i % 4) * 16, y = (i / 4) * 16;
        const Rgba c {std::uint8_t(40 + 25 * i), 90, 200};
        legs.box(x + 6, y + 4, 3, 12, c);
        legs.box(x + 13, y + 4, 3, 12, c);
    }
    cases.push_back({"pairs of legs", legs, {16, 16, 0, 0, 0, 0, 1}});

    // 3 x 2 cells of 20 x 12 on transparent with 2-pixel magenta grid lines:
    // sprites drawn inside their cells, or filling them.
    for (bool filled : {false, true}) {
        SheetPicture lines(64, 26);
        lines.box(20, 0, 2, 26, magenta);
        lines.box(42, 0, 2, 26, magenta);
        lines.box(0, 12, 64, 2, magenta);
        for (int i = 0; i < 6; ++i) {
            const int x = (i % 3) * 22, y = (i / 3) * 14;
            if (filled)
                lines.noise(x, y, 20, 12, unsigned(i + 1));
            else
                lines.box(x + 3, y + 2, 14, 8, {std::uint8_t(40 + 30 * i), 160, 60});
        }
        cases.push_back({filled ? "grid lines, filled cells" : "grid lines", lines, {20, 12, 2, 2, 0, 0, 1}});
    }
    // One row of 10 x 10 cells between 1-pixel magenta lines.
    SheetPicture strip(54, 10);
    for (int i = 1; i < 5; ++i) strip.box(i * 11 - 1, 0, 1, 10, magenta);
    for (int i = 0; i < 5; ++i) strip.noise(i * 11, 0, 10, 10, unsigned(i + 9));
    cases.push_back({"one row between lines", strip, {10, 10, 1, 0, 0, 0, 1}});

    // Five 8 x 8 cells in a row, the second and fourth left empty; and two
    // such rows.
    for (int rows : {1, 2})
        for (bool margin : {true, false}) {
            if (rows == 2 && !margin) continue; // cells touching in both axes are one block
            SheetPicture gaps(40, 8 * rows);
            for (int r = 0; r < rows; ++r)
                for (int i : {0, 2, 4}) {
                    if (margin)
                        gaps.box(i * 8 + 1, r * 8 + 1, 6, 6, {std::uint8_t(60 * i), 200, std::uint8_t(90 + r)});
                    else
                        gaps.noise(i * 8, r * 8, 8, 8, unsigned(i + 3 + r));
                }
            cases.push_back({"empty cells in a row", gaps, {8, 8, 0, 0, 0, 0, 1}});
        }

    // A walk cycle in one row of 32 x 32 cells, the characters' parts apart
    // by transparent rows: one row of whole characters, with or without
    // gutters between them.
    for (int frames : {4, 6, 8})
        for (int gutter : {0, 2})
            for (bool tall : {false, true}) {
                SheetPicture walk(frames * (32 + gutter) - gutter, 32);
                for (int i = 0; i < frames; ++i) drawCharacter(walk, i * (32 + gutter), 0, i, tall);
                cases.push_back({std::to_string(frames) + " characters in a row, gutter " + std::to_string(gutter)
                        + (tall ? ", four bands" : ""),
                    walk, {32, 32, gutter, 0, 0, 0, 1}});
            }

    // Four transparent 32 x 32 cells on grey, 4 pixels in from the edge and
    // 3 apart: the cells show where the grey stops, not where the sprites do.
    SheetPicture framed(145, 40, {128, 128, 128});
    for (int i = 0; i < 4; ++i) {
        framed.box(4 + i * 35, 4, 32, 32, {0, 0, 0, 0});
        drawCharacter(framed, 4 + i * 35, 4, i, false);
    }
    cases.push_back({"transparent cells on grey", framed, {32, 32, 3, 0, 4, 4, 1}});

    // An opaque 8 x 4 tileset of 16 x 16 tiles: only the tiles' edges show
    // the grid. Other tile sizes, and a single row of tiles, likewise.
    cases.push_back({"opaque tileset", opaqueTileset(8, 4), {16, 16, 0, 0, 0, 0, 1}});
    cases.push_back({"opaque tileset of 24", opaqueTileset(6, 3, 24), {24, 24, 0, 0, 0, 0, 1}});
    cases.push_back({"one row of tiles", opaqueTileset(8, 1), {16, 16, 0, 0, 0, 0, 1}});

    // Characters taller than wide, one row of 16 x 32 cells: head, body and
    // legs apart by a transparent row each.
    SheetPicture thin(8 * 16, 32);
    for (int i = 0; i < 8; ++i) {
        thin.noise(i * 16 + 4, 1, 8, 6, unsigned(i + 1));
        thin.noise(i * 16 + 3, 8, 10, 12, unsigned(i + 20));
        thin.noise(i * 16 + 4 + i % 2, 21, 3, 10, unsigned(i + 40));
        thin.noise(i * 16 + 9 - i % 2, 21, 3, 10, unsigned(i + 60));
    }
    cases.push_back({"tall characters in a row", thin, {16, 32, 0, 0, 0, 0, 1}});

    // 4 x 2 cells of 32 x 32, 2 pixels apart and 2 in from the edge, the
    // characters smaller than their cells.
    SheetPicture roomy(138, 70);
    for (int i = 0; i < 8; ++i) drawCharacter(roomy, 2 + (i % 4) * 34, 2 + (i / 4) * 34, i, false, true);
    cases.push_back({"sprites smaller than their cells", roomy, {32, 32, 2, 2, 2, 2, 1}});

    for (const Case& c : cases) expectGuess(guess(c.sheet), c.want, c.name.c_str());
}

TEST(SpriteSheetGuessTest, ArtSavedEnlargedFourTimesHasScaleFour)
{
    const Rgba colours[] = {
        {200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {200, 200, 30}, {30, 200, 200}, {200, 30, 200}, {120, 120, 120}};
    SheetPicture sheet(64, 64);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) sheet.box(x * 4, y * 4, 4, 4, colours[(x * 3 + y * 5) % 7]);
    EXPECT_EQ(detectSourceScale(sheet.bytes, 64, 64, std::nullopt), 4);
    expectGuess(guess(sheet), {64, 64, 0, 0, 0, 0, 4}, "enlarged art");

    // Noise has no uniform blocks: no enlargement.
    SheetPicture noisy(64, 64);
    noisy.noise(0, 0, 64, 64, 3);
    EXPECT_EQ(detectSourceScale(noisy.bytes, 64, 64, std::nullopt), 1);
}

TEST(SpriteSheetGuessTest, CommonCellSizes)
{
    struct Case {
        std::int64_t length, preferred;
    };
    for (const Case& c : {Case {96, 48}, Case {72, 24}, Case {100, 32}, Case {20, 20}, Case {128, 64}, Case {80, 16},
             Case {40, 8}, Case {0, 0}}) {
        EXPECT_EQ(preferredCellSize(c.length), c.preferred) << c.length;
    }
    // The nearest of 8 ... 128 times the scale; the smaller on a tie.
    EXPECT_EQ(snapToCommonCellSize(62, 1), 64);
    EXPECT_EQ(snapToCommonCellSize(14, 1), 12);
    EXPECT_EQ(snapToCommonCellSize(18, 1), 16);
    EXPECT_EQ(snapToCommonCellSize(500, 1), 128);
    EXPECT_EQ(snapToCommonCellSize(60, 2), 64);
}

TEST(SpriteSheetGuessTest, BorderColourIsTheMostCommonSampledColour)
{
    SheetPicture sheet(20, 10, {0, 0, 255, 255});
    sheet.box(0, 0, 20, 1, {9, 9, 9, 255}); // the top row: 20 of 60 samples
    const auto colour = sampledBorderColor(sheet.width, sheet.height, sheet.bytes);
    ASSERT_TRUE(colour);
    EXPECT_EQ(*colour, (PixelColor {0, 0, 255, 255}));
    EXPECT_FALSE(sampledBorderColor(0, 10, sheet.bytes));
    EXPECT_FALSE(sampledBorderColor(20, 10, std::span(sheet.bytes).first(100)));
}

TEST(SpriteSheetGuessTest, TooManyFramesAreGrownToFit)
{
    // 8 x 8 sprites one pixel apart: the empty lines give an 8-pixel grid with
    // 16,384 frames, doubled once to 4,096.
    SheetPicture sheet(1024, 1024);
    for (int y = 0; y < 1024; y += 8)
        for (int x = 0; x < 1024; x += 8) sheet.noise(x, y, 7, 7, unsigned(x * 131 + y));
    const SpriteSheetImportGuess g = guess(sheet);
    const auto columns = (1024 - g.offsetX + g.paddingX) / (g.frameWidth + g.paddingX);
    const auto rows = (1024 - g.offsetY + g.paddingY) / (g.frameHeight + g.paddingY);
    EXPECT_LE(columns * rows, 8192);
    EXPECT_GT(columns * rows, 8192 / 4) << "grown more than once";
}

TEST(SpriteSheetGuessTest, CancelGivesTheDefaultGuess)
{
    const SheetPicture sheet = twelveSprites({0, 0, 0, 0});
    expectGuess(detectSpriteSheetGrid(sheet.bytes, sheet.width, sheet.height, [] { return true; }),
        {32, 32, 0, 0, 0, 0, 1}, "cancelled");
}

} // namespace
} // namespace ferno
