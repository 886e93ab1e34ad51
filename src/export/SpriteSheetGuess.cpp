#include "export/SpriteSheetGuess.h"

#include "export/ExportedSheetLayout.h"
#include "export/SpriteSheetImportPort.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace ferno {

namespace {

constexpr std::int64_t maxGuessFrames = spriteSheetCellLimit;
constexpr std::size_t maxComponents = 20001;
constexpr std::int64_t scaleSampleLimit = 3000;

// width x height x 4, or none when it overflows or the bytes are fewer.
std::optional<std::size_t> pixelByteCount(std::int64_t width, std::int64_t height, std::size_t available)
{
    if (width < 1 || height < 1) return std::nullopt;
    std::int64_t pixels = 0;
    std::int64_t bytes = 0;
    if (__builtin_mul_overflow(width, height, &pixels) || __builtin_mul_overflow(pixels, std::int64_t {4}, &bytes))
        return std::nullopt;
    if (static_cast<std::uint64_t>(bytes) > available) return std::nullopt;
    return static_cast<std::size_t>(bytes);
}

using CancelCheck = std::function<bool()>;

bool cancelled(const CancelCheck& isCancelled)
{
    return isCancelled && isCancelled();
}

bool near(const std::uint8_t* p, const PixelColor& c)
{
    return std::abs(p[0] - c.r) <= 8 && std::abs(p[1] - c.g) <= 8 && std::abs(p[2] - c.b) <= 8
        && std::abs(p[3] - c.a) <= 8;
}

struct Sheet {
    std::span<const std::uint8_t> rgba;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::optional<PixelColor> background; // usable only: present with alpha above 0
    // Lines drawn between the cells in a colour of their own: as empty as
    // the background.
    std::optional<PixelColor> gridLines;

    const std::uint8_t* pixel(std::int64_t x, std::int64_t y) const { return rgba.data() + (y * width + x) * 4; }

    bool occupied(std::int64_t x, std::int64_t y) const
    {
        const std::uint8_t* p = pixel(x, y);
        if (p[3] == 0) return false;
        return !(background && near(p, *background)) && !(gridLines && near(p, *gridLines));
    }
};

std::uint32_t colourKey(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The colour of grid lines drawn between the cells of a sheet whose
// background is another: a colour that fills whole rows and whole columns
// from edge to edge. On a sheet one cell high or wide the lines run one way
// only: then two thin runs of them at least, and none as wide as a sprite,
// so a row of solid sprites is never taken for lines.
std::optional<PixelColor> gridLineColour(const Sheet& sheet)
{
    // Lines of one colour along an axis: colour -> the positions of its lines.
    const auto uniformLines = [&](bool rows) {
        std::unordered_map<std::uint32_t, std::vector<std::int64_t>> lines;
        const std::int64_t count = rows ? sheet.height : sheet.width;
        const std::int64_t length = rows ? sheet.width : sheet.height;
        for (std::int64_t i = 0; i < count; ++i) {
            const std::uint8_t* first = rows ? sheet.pixel(0, i) : sheet.pixel(i, 0);
            if (!sheet.occupied(rows ? 0 : i, rows ? i : 0)) continue;
            bool uniform = true;
            for (std::int64_t j = 1; j < length && uniform; ++j)
                uniform = std::equal(first, first + 4, rows ? sheet.pixel(j, i) : sheet.pixel(i, j));
            if (uniform) lines[colourKey(first)].push_back(i);
        }
        return lines;
    };
    const auto rows = uniformLines(true);
    const auto columns = uniformLines(false);
    const auto colour = [](std::uint32_t key) {
        return PixelColor {std::uint8_t(key >> 24), std::uint8_t(key >> 16), std::uint8_t(key >> 8), std::uint8_t(key)};
    };
    for (const auto& [key, at] : rows)
        if (columns.count(key)) return colour(key);
    const auto thinRuns = [](const std::vector<std::int64_t>& at, std::int64_t n) {
        std::int64_t runs = 0, longest = 0;
        for (std::size_t i = 0, j = 0; i < at.size(); i = j) {
            j = i + 1;
            while (j < at.size() && at[j] == at[j - 1] + 1) ++j;
            ++runs;
            longest = std::max<std::int64_t>(longest, std::int64_t(j - i));
        }
        return runs >= 2 && longest * 8 <= n && std::int64_t(at.size()) * 4 <= n;
    };
    for (const auto& [key, at] : rows)
        if (thinRuns(at, sheet.height)) return colour(key);
    for (const auto& [key, at] : columns)
        if (thinRuns(at, sheet.width)) return colour(key);
    return std::nullopt;
}

std::optional<PixelColor> usable(std::optional<PixelColor> color)
{
    if (color && color->a != 0) return color;
    return std::nullopt;
}

struct AxisGrid {
    std::int64_t cell = 0;
    std::int64_t padding = 0;
    std::int64_t offset = 0;
    // Fitted to the content already: nudging it could only cut a sprite.
    bool fitted = false;
    // Found from the empty lines between sprites.
    bool fromGaps = false;
};

std::int64_t fitCount(std::int64_t length, std::int64_t offset, std::int64_t cell, std::int64_t padding)
{
    return std::max<std::int64_t>(length - offset + padding, 0) / std::max<std::int64_t>(cell + padding, 1);
}

std::int64_t fitCountOf(std::int64_t length, const AxisGrid& grid)
{
    return fitCount(length, grid.offset, grid.cell, grid.padding);
}

double sizeBonus(std::int64_t q)
{
    switch (q) {
    case 8:
    case 16:
    case 24:
    case 32:
    case 48:
    case 64:
    case 96:
    case 128:
        return 1.2;
    default:
        break;
    }
    if (q % 8 == 0) return 1.12;
    if (q % 4 == 0) return 1.06;
    if (q % 2 == 0) return 1.02;
    return 1.0;
}

// One of the sizes sprites are most often drawn at, in art pixels.
bool isCommonCellSize(std::int64_t cell, std::int64_t s)
{
    return cell % s == 0 && sizeBonus(cell / s) >= 1.2;
}

// The grid of a found period that keeps every occupied line inside a cell.
// A sheet that is whole cells from edge to edge (a whole number of periods,
// or one gutter short of it) gets those cells, the least padding first:
// sprites drawn inside their cells with a margin keep their cells' full
// size. Any other sheet has a border: its cells are the tightest that hold
// every sprite, with the widest gutter the gaps allow, so a sprite drawn to
// its cell's edges keeps its cell and its gutter. None when no grid holds
// the content.
std::optional<AxisGrid> fitGridToPeriod(const std::vector<std::int64_t>& counts, std::int64_t period, std::int64_t s)
{
    const auto n = static_cast<std::int64_t>(counts.size());
    std::int64_t first = -1;
    std::int64_t last = -1;
    for (std::int64_t i = 0; i < n; ++i)
        if (counts[static_cast<std::size_t>(i)] > 0) {
            if (first < 0) first = i;
            last = i;
        }
    if (first < 0 || period < 2) return std::nullopt;
    const auto empty = [&](std::int64_t i) { return i < 0 || i >= n || counts[static_cast<std::size_t>(i)] == 0; };
    const auto holds = [&](std::int64_t cell, std::int64_t padding, std::int64_t offset) {
        if (offset + ((last - offset) / period) * period + cell > n) return false;
        for (std::int64_t i = first; i <= last; ++i)
            if (counts[static_cast<std::size_t>(i)] > 0 && (i - offset) % period >= cell) return false;
        // Without padding, a boundary must not cut through a sprite.
        for (std::int64_t b = offset + period; padding == 0 && b <= last; b += period)
            if (!empty(b) && !empty(b - 1)) return false;
        return true;
    };
    // Edge to edge: the first and the last cell hold sprites, else the empty
    // lines at the ends are a border.
    const bool edgeToEdge = first < period && last >= n - period;
    for (std::int64_t padding = 0; edgeToEdge && padding < period; ++padding)
        if ((n + padding) % period == 0 && holds(period - padding, padding, 0))
            return AxisGrid {period - padding, padding, 0, true, true};
    // A packer's layout: cells of a common size with a border as wide as
    // the gutters between them. Its sprites may be smaller than their cells.
    const std::int64_t packedGutter = n % period;
    if (packedGutter > 0 && first >= packedGutter && isCommonCellSize(period - packedGutter, s)
        && holds(period - packedGutter, packedGutter, packedGutter))
        return AxisGrid {period - packedGutter, packedGutter, packedGutter, true, true};
    for (std::int64_t padding = period - 1; padding >= 0; --padding)
        for (std::int64_t offset = first; offset >= 0 && offset > first - period; --offset)
            if (holds(period - padding, padding, offset))
                return AxisGrid {period - padding, padding, offset, true, true};
    return std::nullopt;
}

std::optional<AxisGrid> gridFromEmptyLines(const std::vector<std::int64_t>& counts, std::int64_t s)
{
    const auto n = static_cast<std::int64_t>(counts.size());
    const std::int64_t pmin = 4 * s;
    // The last cell of a sheet may lack its gutter: two cells of a period p
    // need only about 3p / 2 lines.
    const std::int64_t pmax = std::min(160 * s, n * 2 / 3);
    if (pmax < pmin) return std::nullopt;
    // Occupied lines before each position, so a cell's fill is one subtraction.
    std::vector<std::int64_t> before(static_cast<std::size_t>(n) + 1, 0);
    for (std::int64_t i = 0; i < n; ++i) before[i + 1] = before[i] + (counts[i] > 0 ? 1 : 0);
    const auto empty = [&](std::int64_t i) { return counts[static_cast<std::size_t>(i)] == 0; };
    // The first occupied line at or after each position (n when none).
    std::vector<std::int64_t> nextOccupied(static_cast<std::size_t>(n) + 1, n);
    for (std::int64_t i = n - 1; i >= 0; --i) nextOccupied[i] = empty(i) ? nextOccupied[i + 1] : i;
    // The last occupied line at or before each position (-1 when none).
    std::vector<std::int64_t> lastOccupied(static_cast<std::size_t>(n), -1);
    for (std::int64_t i = 0; i < n; ++i) lastOccupied[i] = empty(i) ? (i > 0 ? lastOccupied[i - 1] : -1) : i;
    std::vector<std::int64_t> leads;
    // The gaps between sprites: runs of empty lines with occupied lines on
    // both sides, as (first line, length).
    std::vector<std::pair<std::int64_t, std::int64_t>> gaps;
    for (std::int64_t i = 0; i < n;) {
        if (!empty(i)) {
            ++i;
            continue;
        }
        std::int64_t j = i;
        while (j < n && empty(j)) ++j;
        if (i > 0 && j < n) gaps.emplace_back(i, j - i);
        i = j;
    }
    std::vector<char> split;

    bool found = false;
    double bestScore = 0;
    std::int64_t bestPeriod = 0;
    std::int64_t bestOffset = 0;
    for (std::int64_t p = pmin; p <= pmax; ++p) {
        const std::int64_t offsets = std::min(std::max<std::int64_t>(n + p / 2 - 2 * p + 1, 1), p);
        for (std::int64_t o = 0; o < offsets; ++o) {
            // Whole periods, and a last cell at least half a period long
            // (its gutter, and part of the cell, may lie past the sheet's end).
            std::int64_t k = (n - o) / p;
            if ((n - o) - k * p >= (p + 1) / 2) ++k;
            if (k < 2) continue;
            std::int64_t emptyBoundaries = 0;
            std::int64_t filled = 0;
            for (std::int64_t i = 0; i < k; ++i) {
                const std::int64_t b = std::min(o + (i + 1) * p, n);
                // A cell may start right after a gap as well as on one.
                if (b >= n - 1 || empty(b) || empty(b - 1)) ++emptyBoundaries;
                if (before[b] - before[o + i * p] > 0) ++filled;
            }
            if (o == 0 || empty(o - 1) || empty(o)) ++emptyBoundaries;
            const double boundaryRatio = double(emptyBoundaries) / double(k + 1);
            const double fillRatio = double(filled) / double(k);
            if (boundaryRatio < 0.85 || fillRatio < 0.5) continue;
            // A sheet laid out on this period from edge to edge, or with an
            // equal border at both ends: k cells with one gutter fewer than
            // cells. That gutter is the part of each gap before a cell's
            // start, and the size bonus is the cell's, not the period's.
            const std::int64_t gutter = 2 * o - (n - k * p);
            bool laidOut = gutter >= 0 && gutter < p && before[o] == 0 && before[n] - before[n - o] == 0;
            for (std::int64_t i = 1; laidOut && i < k; ++i) {
                const std::int64_t b = o + i * p;
                laidOut = before[b] - before[b - gutter] == 0;
            }
            const std::int64_t cell = laidOut ? p - gutter : p;
            const std::int64_t q = cell % s == 0 ? cell / s : cell;
            // Sprites keep their place in their cells on the true period; a
            // wrong one, passing the wide gaps of sprites drawn with a
            // margin, lets them drift from cell to cell.
            const auto steadiness = [&](bool fromStart) {
                leads.clear();
                for (std::int64_t i = 0; i < k; ++i) {
                    const std::int64_t start = o + i * p, end = std::min(start + p, n);
                    if (before[end] == before[start]) continue;
                    if (fromStart) {
                        leads.push_back(nextOccupied[start] - start);
                    } else {
                        leads.push_back(start + cell - lastOccupied[end - 1]);
                    }
                }
                std::sort(leads.begin(), leads.end());
                std::size_t modal = 0;
                for (std::size_t i = 0, j = 0; i < leads.size(); i = j) {
                    while (j < leads.size() && leads[j] == leads[i]) ++j;
                    modal = std::max(modal, j - i);
                }
                return leads.empty() ? 1.0 : 0.5 + 0.5 * double(modal) / double(leads.size());
            };
            // A period of two cells (or more) passes the gaps as well, but its
            // cells hold a gap between sprites at least as wide as a gutter.
            split.assign(static_cast<std::size_t>(k), 0);
            for (const auto& [at, length] : gaps) {
                if (at - 1 < o || length < std::max<std::int64_t>(2, gutter)) continue;
                const std::int64_t i = (at - 1 - o) / p;
                if (i < k && at + length <= std::min(o + (i + 1) * p, n) - 1) split[static_cast<std::size_t>(i)] = 1;
            }
            const double splitRatio = double(std::count(split.begin(), split.end(), 1)) / double(k);
            // An offset costs, unless it is the border of a laid-out sheet.
            const double reach = laidOut ? 1.0 : double(n - o) / double(n);
            const double score = reach * std::log2(double(k + 1)) * fillRatio * boundaryRatio * sizeBonus(q)
                * std::max(steadiness(true), steadiness(false)) * (laidOut ? 1.25 : 1.0) * (1.0 - 0.5 * splitRatio);
            if (!found || score > bestScore) {
                found = true;
                bestScore = score;
                bestPeriod = p;
                bestOffset = o;
            }
        }
    }
    if (!found) return std::nullopt;

    if (const auto fitted = fitGridToPeriod(counts, bestPeriod, s)) return fitted;
    std::vector<std::int64_t> runs;
    for (std::int64_t at = bestPeriod + bestOffset; at < n; at += bestPeriod) {
        // The gap may end just before the boundary.
        if (!empty(at) && !empty(at - 1)) {
            runs.push_back(0);
            continue;
        }
        const std::int64_t from = empty(at) ? at : at - 1;
        std::int64_t lo = from;
        std::int64_t hi = from;
        while (lo > 0 && empty(lo - 1)) --lo;
        while (hi + 1 < n && empty(hi + 1)) ++hi;
        runs.push_back(hi - lo + 1);
    }
    std::sort(runs.begin(), runs.end());
    const std::int64_t median = runs.empty() ? 0 : runs[runs.size() / 2];
    const std::int64_t padding = std::min(bestPeriod - 1, median);
    return AxisGrid {bestPeriod - padding, padding, bestOffset, false, true};
}

// Transparent cells set in an opaque ground that is the sheet's border and
// its gutters: the cells are where the ground stops, however small the
// sprites inside them. The ground's lines run from edge to edge; every run
// of other lines must be as long as the others and hold transparency.
std::optional<AxisGrid> gridFromFramedCells(const Sheet& sheet, bool columns)
{
    if (!sheet.background || sheet.background->a != 255) return std::nullopt;
    const std::int64_t n = columns ? sheet.width : sheet.height;
    const std::int64_t across = columns ? sheet.height : sheet.width;
    const auto at
        = [&](std::int64_t line, std::int64_t i) { return columns ? sheet.pixel(line, i) : sheet.pixel(i, line); };
    std::vector<char> ground(static_cast<std::size_t>(n), 1), clear(static_cast<std::size_t>(n), 0);
    for (std::int64_t line = 0; line < n; ++line)
        for (std::int64_t i = 0; i < across; ++i) {
            const std::uint8_t* p = at(line, i);
            if (p[3] == 0) clear[static_cast<std::size_t>(line)] = 1;
            if (!near(p, *sheet.background)) ground[static_cast<std::size_t>(line)] = 0;
        }
    std::int64_t first = -1, cell = 0, gutter = -1;
    for (std::int64_t i = 0, previousEnd = -1; i < n;) {
        if (ground[static_cast<std::size_t>(i)]) {
            ++i;
            continue;
        }
        std::int64_t j = i;
        bool holdsClear = false;
        for (; j < n && !ground[static_cast<std::size_t>(j)]; ++j) holdsClear = holdsClear || clear[j];
        if (!holdsClear || j - i < 2 || (cell > 0 && j - i != cell)) return std::nullopt;
        if (previousEnd >= 0 && gutter >= 0 && i - previousEnd != gutter) return std::nullopt;
        if (previousEnd >= 0) gutter = i - previousEnd;
        if (first < 0) first = i;
        cell = j - i;
        previousEnd = j;
        i = j;
    }
    if (first < 0) return std::nullopt;
    return AxisGrid {cell, std::max<std::int64_t>(gutter, 0), first, true, false};
}

bool noEmptyLine(const std::vector<std::int64_t>& counts)
{
    return std::none_of(counts.begin(), counts.end(), [](std::int64_t c) { return c == 0; });
}

// A sheet without a line free of art on this axis, such as an opaque
// tileset: the tiles' edges are where the colour jumps, across the whole
// sheet, on a regular period. None unless those jumps stand well above the
// colour changes inside the tiles.
std::optional<AxisGrid> gridFromEdges(
    const Sheet& sheet, bool columns, std::int64_t s, std::optional<std::int64_t> onlyPeriod = std::nullopt)
{
    const std::int64_t n = columns ? sheet.width : sheet.height;
    const std::int64_t across = columns ? sheet.height : sheet.width;
    const std::int64_t m = n / s; // in art pixels
    const std::int64_t pmax = std::min<std::int64_t>(160, m / 2);
    if (pmax < 4) return std::nullopt;
    const auto at
        = [&](std::int64_t line, std::int64_t i) { return columns ? sheet.pixel(line, i) : sheet.pixel(i, line); };
    // jump[b]: how much the colour changes from art line b - 1 to b.
    std::vector<double> jump(static_cast<std::size_t>(m), 0.0);
    double total = 0;
    for (std::int64_t b = 1; b < m; ++b) {
        std::int64_t sum = 0;
        for (std::int64_t i = 0; i < across; i += s) {
            const std::uint8_t* p = at(b * s, i);
            const std::uint8_t* q = at(b * s - 1, i);
            for (int c = 0; c < 4; ++c) sum += std::abs(int(p[c]) - int(q[c]));
        }
        jump[static_cast<std::size_t>(b)] = double(sum);
        total += double(sum);
    }
    const double mean = total / double(m - 1);
    if (!(mean > 0)) return std::nullopt;
    // The jumps on a period's lines over the mean jump, weighed by how many
    // lines it has: a multiple of the tile size hits the same edges with
    // fewer lines, half of it misses every other edge.
    bool found = false;
    double bestScore = 0, bestContrast = 0;
    std::int64_t bestPeriod = 0, bestOffset = 0;
    const std::int64_t plo = onlyPeriod ? *onlyPeriod : 4, phi = onlyPeriod ? *onlyPeriod : pmax;
    for (std::int64_t p = plo; p <= phi; ++p)
        for (std::int64_t o = 0; o < p; ++o) {
            double sum = 0;
            std::int64_t lines = 0;
            for (std::int64_t b = o == 0 ? p : o; b < m; b += p, ++lines) sum += jump[static_cast<std::size_t>(b)];
            // One line is any strong edge, unless it halves whole tiles.
            if (lines < 1 || (lines == 1 && (o != 0 || m % p != 0))) continue;
            const double contrast = sum / double(lines) / mean;
            const double score = contrast * std::log2(double(lines + 1));
            if (!found || score > bestScore) {
                found = true;
                bestScore = score;
                bestContrast = contrast;
                bestPeriod = p;
                bestOffset = o;
            }
        }
    // A period already known from the other axis needs less to stand out.
    if (!found || bestContrast < (onlyPeriod ? 1.3 : 2.0)) return std::nullopt;
    return AxisGrid {bestPeriod * s, 0, bestOffset * s, true, false};
}

// True when cells of `cell` lines from the start, without gutters, tile the
// axis and no sprite crosses from one into the next.
bool tilesWithoutGutters(const std::vector<std::int64_t>& counts, std::int64_t cell)
{
    const auto n = static_cast<std::int64_t>(counts.size());
    if (cell < 1 || n % cell != 0) return false;
    for (std::int64_t b = cell; b < n; b += cell)
        if (counts[static_cast<std::size_t>(b)] > 0 && counts[static_cast<std::size_t>(b - 1)] > 0) return false;
    return true;
}

// A grid from the gaps whose gutters are as wide as its cells, or wider, is
// rarely what was drawn: either each cell holds a sprite of shapes with a
// gap between them (the cells of the other axis show the sprite's size), or
// the gaps are cells left empty (the cells tile the axis without gutters).
AxisGrid reconcileWithOtherAxis(
    const AxisGrid& grid, const std::vector<std::int64_t>& counts, const AxisGrid& other, std::int64_t s)
{
    if (!grid.fromGaps || grid.padding < grid.cell) return grid;
    const std::int64_t period = grid.cell + grid.padding;
    const std::int64_t otherPeriod = other.cell + other.padding;
    if (otherPeriod > period && otherPeriod % period == 0)
        if (const auto whole = fitGridToPeriod(counts, otherPeriod, s)) {
            const auto n = static_cast<std::int64_t>(counts.size());
            if (fitCountOf(n, *whole) >= 2) return *whole;
        }
    // Cells left empty between sprites: the other axis has no such gaps.
    if (other.padding >= other.cell) return grid;
    for (std::int64_t parts = 2; period / parts >= 4 * s; ++parts)
        if (period % parts == 0 && tilesWithoutGutters(counts, period / parts))
            return AxisGrid {period / parts, 0, 0, true, true};
    return grid;
}

// The runs of empty lines between art on an axis, as (first line, length),
// and the first and last line of art (-1 when there is none).
struct ArtGaps {
    std::vector<std::pair<std::int64_t, std::int64_t>> gaps;
    std::int64_t first = -1, last = -1, widest = 0, narrowest = 0;
};

ArtGaps artGaps(const std::vector<std::int64_t>& counts)
{
    ArtGaps found;
    const auto n = static_cast<std::int64_t>(counts.size());
    for (std::int64_t i = 0; i < n; ++i) {
        if (counts[static_cast<std::size_t>(i)] == 0) continue;
        if (found.last >= 0 && i > found.last + 1) found.gaps.emplace_back(found.last + 1, i - found.last - 1);
        if (found.first < 0) found.first = i;
        found.last = i;
    }
    found.narrowest = found.gaps.empty() ? 0 : n;
    for (const auto& [at, length] : found.gaps) {
        found.widest = std::max(found.widest, length);
        found.narrowest = std::min(found.narrowest, length);
    }
    return found;
}

// A single row (or column) of sprites: art in one band with no empty line
// inside it, beside an axis of two or more cells found in the art. It is
// one cell, as large as the other axis's when that holds the band.
AxisGrid singleBandOfSprites(
    const AxisGrid& grid, const std::vector<std::int64_t>& counts, const AxisGrid& other, std::int64_t otherLength)
{
    const auto n = static_cast<std::int64_t>(counts.size());
    const bool fromArt = grid.fromGaps || !grid.fitted; // not from framed cells or tile edges
    if (!fromArt || !(other.fromGaps || other.fitted) || fitCountOf(otherLength, other) < 2) return grid;
    const ArtGaps art = artGaps(counts);
    if (art.first < 0 || !art.gaps.empty()) return grid;
    const std::int64_t cell = other.cell;
    if (cell < art.last - art.first + 1 || cell > n) return grid;
    return AxisGrid {cell, 0, std::clamp((n - cell) / 2, art.last + 1 - cell, art.first), true, false};
}

// The parts of one sprite (a head above its body, two legs) lie nearer each
// other than sprites do. Cells clearly smaller than the other axis's, on an
// axis whose gaps are a quarter as wide as the other axis's or less, cut
// sprites into their parts: the narrow gaps are closed (all of them when
// they are alike, else all but the widest) and the axis is found again. One
// band of art left is a single row (or column) of sprites.
AxisGrid joinSpriteParts(const AxisGrid& grid, const std::vector<std::int64_t>& counts, const AxisGrid& other,
    const std::vector<std::int64_t>& otherCounts, std::int64_t s)
{
    if (!grid.fromGaps || !other.fromGaps) return grid;
    const ArtGaps parts = artGaps(counts);
    if (parts.gaps.empty() || artGaps(otherCounts).widest < 4 * parts.widest) return grid;
    // Rows of whole sprites are bands of art of about one length, in cells
    // not much smaller than the other axis's; parts are of any length.
    std::int64_t shortest = std::numeric_limits<std::int64_t>::max(), longest = 0;
    for (std::size_t i = 0; i <= parts.gaps.size(); ++i) {
        const std::int64_t from = i == 0 ? parts.first : parts.gaps[i - 1].first + parts.gaps[i - 1].second;
        const std::int64_t to = i == parts.gaps.size() ? parts.last + 1 : parts.gaps[i].first;
        shortest = std::min(shortest, to - from);
        longest = std::max(longest, to - from);
    }
    if (3 * grid.cell > 2 * other.cell && 2 * longest < 3 * shortest) return grid;
    const auto n = static_cast<std::int64_t>(counts.size());
    std::vector<std::int64_t> closed = counts;
    bool anyLeft = false;
    for (const auto& [at, length] : parts.gaps) {
        if (parts.narrowest < parts.widest && length == parts.widest) {
            anyLeft = true;
            continue;
        }
        std::fill(closed.begin() + at, closed.begin() + at + length, 1);
    }
    if (!anyLeft) {
        // One band: cells as large as the other axis's when they hold it,
        // else the whole axis; the band in the middle of its cell.
        const std::int64_t extent = parts.last - parts.first + 1;
        const std::int64_t cell = other.cell >= extent && other.cell <= n ? other.cell : n;
        const std::int64_t offset = std::clamp((n - cell) / 2, parts.last + 1 - cell, parts.first);
        return AxisGrid {cell, 0, offset, true, false};
    }
    const auto joined = gridFromEmptyLines(closed, s);
    if (joined && joined->cell + joined->padding > grid.cell + grid.padding) return *joined;
    return grid;
}

std::optional<AxisGrid> gridFromAutocorrelation(const std::vector<std::int64_t>& counts, std::int64_t s)
{
    const auto n = static_cast<std::int64_t>(counts.size());
    if (n < 32) return std::nullopt;
    double sum = 0;
    for (std::int64_t c : counts) sum += double(c);
    const double mean = sum / double(n);
    std::vector<double> centred(counts.size());
    for (std::size_t i = 0; i < counts.size(); ++i) centred[i] = double(counts[i]) - mean;
    const std::int64_t lagMin = 8 * s;
    const std::int64_t lagMax = std::min(512 * s, n / 2);
    if (lagMin >= lagMax) return std::nullopt;
    std::vector<double> values;
    values.reserve(static_cast<std::size_t>(lagMax - lagMin + 1));
    double largest = -std::numeric_limits<double>::infinity();
    for (std::int64_t lag = lagMin; lag <= lagMax; ++lag) {
        double total = 0;
        for (std::int64_t i = 0; i + lag < n; ++i) total += centred[i] * centred[i + lag];
        const double value = total / double(std::max<std::int64_t>(n - lag, 1));
        values.push_back(value);
        largest = std::max(largest, value);
    }
    if (!(largest > 0)) return std::nullopt;
    std::int64_t period = lagMin;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] >= 0.85 * largest) {
            period = lagMin + static_cast<std::int64_t>(i);
            break;
        }
    }
    for (std::int64_t entry : {8, 16, 24, 32, 48, 64, 96, 128}) {
        if (std::llabs(entry * s - period) <= 2) {
            period = entry * s;
            break;
        }
    }
    std::int64_t offset = 0;
    std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
    for (std::int64_t o = 0; o < period; ++o) {
        std::int64_t total = 0;
        for (std::int64_t i = o; i < n; i += period) total += counts[static_cast<std::size_t>(i)];
        if (total < smallest) {
            smallest = total;
            offset = o;
        }
    }
    return AxisGrid {period, 0, offset};
}

struct Box {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

std::int64_t percentile90(std::vector<std::int64_t> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t count = values.size();
    return values[std::min(count * 9 / 10, count - 1)];
}

struct ComponentGrid {
    AxisGrid x;
    AxisGrid y;
};

std::optional<ComponentGrid> gridFromComponents(const Sheet& sheet, std::int64_t s, const CancelCheck& cancel)
{
    const std::int64_t w = sheet.width;
    const std::int64_t h = sheet.height;
    std::vector<std::uint8_t> state(static_cast<std::size_t>(w * h), 0); // 1 occupied, 2 visited
    for (std::int64_t y = 0; y < h; ++y)
        for (std::int64_t x = 0; x < w; ++x)
            if (sheet.occupied(x, y)) state[static_cast<std::size_t>(y * w + x)] = 1;
    std::vector<Box> boxes;
    std::vector<std::int64_t> queue;
    for (std::int64_t start = 0; start < w * h && boxes.size() < maxComponents; ++start) {
        if (state[static_cast<std::size_t>(start)] != 1) continue;
        if ((boxes.size() & 255) == 0 && cancelled(cancel)) return std::nullopt;
        std::int64_t minX = start % w, maxX = minX, minY = start / w, maxY = minY;
        queue.clear();
        queue.push_back(start);
        state[static_cast<std::size_t>(start)] = 2;
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::int64_t at = queue[head];
            const std::int64_t x = at % w;
            const std::int64_t y = at / w;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            const auto visit = [&](std::int64_t next) {
                if (state[static_cast<std::size_t>(next)] == 1) {
                    state[static_cast<std::size_t>(next)] = 2;
                    queue.push_back(next);
                }
            };
            if (x > 0) visit(at - 1);
            if (x + 1 < w) visit(at + 1);
            if (y > 0) visit(at - w);
            if (y + 1 < h) visit(at + w);
        }
        boxes.push_back({minX, minY, maxX - minX + 1, maxY - minY + 1});
    }
    if (boxes.size() < 4) return std::nullopt;
    std::vector<std::int64_t> areas;
    areas.reserve(boxes.size());
    for (const Box& b : boxes) areas.push_back(b.width * b.height);
    const std::int64_t floor = std::max<std::int64_t>(percentile90(areas) / 4, 1);
    std::vector<Box> kept;
    for (const Box& b : boxes)
        if (b.width * b.height >= floor) kept.push_back(b);
    if (kept.size() < 4) kept = boxes;
    std::vector<std::int64_t> widths, heights;
    std::int64_t left = std::numeric_limits<std::int64_t>::max();
    std::int64_t top = std::numeric_limits<std::int64_t>::max();
    for (const Box& b : kept) {
        widths.push_back(b.width);
        heights.push_back(b.height);
        left = std::min(left, b.left);
        top = std::min(top, b.top);
    }
    // A common size, but never one smaller than the sprites: that would cut
    // every one of them.
    const auto frameSize = [&](const std::vector<std::int64_t>& sizes, std::int64_t length) {
        const std::int64_t size = percentile90(sizes);
        return std::clamp<std::int64_t>(std::max(snapToCommonCellSize(size, s), size), 1, length);
    };
    const std::int64_t frameWidth = frameSize(widths, w);
    const std::int64_t frameHeight = frameSize(heights, h);
    ComponentGrid grid;
    grid.x = {frameWidth, 0, std::min(std::max<std::int64_t>(w - frameWidth, 0), left)};
    grid.y = {frameHeight, 0, std::min(std::max<std::int64_t>(h - frameHeight, 0), top)};
    return grid;
}

double gapScore(std::int64_t f, std::int64_t p, std::int64_t o, const std::vector<std::int64_t>& counts)
{
    const auto n = static_cast<std::int64_t>(counts.size());
    if (f < 1 || o + f + p > n) return std::numeric_limits<double>::max();
    double total = 0;
    std::int64_t cells = 0;
    for (std::int64_t end = o + f + p; end <= n; end += f + p) {
        std::int64_t sum = 0;
        for (std::int64_t line = end - std::max<std::int64_t>(p, 1); line < end; ++line)
            if (line >= 0 && line < n) sum += counts[static_cast<std::size_t>(line)];
        total += double(sum);
        ++cells;
        if (f + p < 1) break; // a step of 0 would never leave this cell
    }
    return total / double(cells);
}

AxisGrid refineAxisGrid(AxisGrid grid, const std::vector<std::int64_t>& counts)
{
    const auto n = static_cast<std::int64_t>(counts.size());
    const std::int64_t p = grid.padding;
    AxisGrid best = grid;
    double bestScore = gapScore(grid.cell, p, grid.offset, counts);
    for (std::int64_t dOffset = -3; dOffset <= 3; ++dOffset) {
        for (std::int64_t dCell = -2; dCell <= 2; ++dCell) {
            const std::int64_t o = grid.offset + dOffset;
            const std::int64_t f = grid.cell + dCell;
            if (o < 0 || f < 2 || o + f > n || o + f + p > n) continue;
            const double score = gapScore(f, p, o, counts);
            if (score < bestScore - 0.0001) {
                bestScore = score;
                best = {f, p, o};
            }
        }
    }
    return best;
}

// Too many frames for one import: the frames grow until the count fits.
SpriteSheetImportGuess withFewEnoughFrames(SpriteSheetImportGuess guess, std::int64_t width, std::int64_t height)
{
    for (;;) {
        const std::int64_t columns = fitCount(width, guess.offsetX, guess.frameWidth, guess.paddingX);
        const std::int64_t rows = fitCount(height, guess.offsetY, guess.frameHeight, guess.paddingY);
        if (columns * rows <= maxGuessFrames) break;
        const bool wider = guess.frameWidth < width;
        const bool taller = guess.frameHeight < height;
        if (!wider && !taller) break;
        guess.frameWidth = std::min(guess.frameWidth * 2, width);
        guess.frameHeight = std::min(guess.frameHeight * 2, height);
    }
    return guess;
}

} // namespace

SpriteSheetImportGuess defaultSpriteSheetGuess()
{
    SpriteSheetImportGuess guess;
    guess.frameWidth = 32;
    guess.frameHeight = 32;
    guess.sourceScale = 1;
    return guess;
}

std::optional<PixelColor> sampledBorderColor(
    std::int64_t width, std::int64_t height, std::span<const std::uint8_t> rgba)
{
    if (!pixelByteCount(width, height, rgba.size())) return std::nullopt;
    const std::int64_t step = std::max<std::int64_t>(std::min(width, height) / 512, 1);
    std::unordered_map<std::uint32_t, std::int64_t> counts;
    std::uint32_t best = 0;
    std::int64_t bestCount = 0;
    const auto count = [&](std::int64_t x, std::int64_t y) {
        const std::uint8_t* p = rgba.data() + (y * width + x) * 4;
        const std::uint32_t key
            = std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
        const std::int64_t c = ++counts[key];
        if (c > bestCount) { // the first to reach the highest count keeps it on a tie
            bestCount = c;
            best = key;
        }
    };
    for (std::int64_t x = 0; x < width; x += step) {
        count(x, 0);
        count(x, height - 1);
    }
    for (std::int64_t y = 0; y < height; y += step) {
        count(0, y);
        count(width - 1, y);
    }
    if (bestCount == 0) return std::nullopt;
    return PixelColor {std::uint8_t(best >> 24), std::uint8_t(best >> 16), std::uint8_t(best >> 8), std::uint8_t(best)};
}

std::int64_t preferredCellSize(std::int64_t length)
{
    if (length > 0) {
        for (std::int64_t size : {64, 48, 32, 16, 24, 8})
            if (length % size == 0) return size;
    }
    return std::min<std::int64_t>(length, 32);
}

std::int64_t snapToCommonCellSize(std::int64_t value, std::int64_t scale)
{
    std::int64_t best = 0;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (std::int64_t base : {8, 12, 16, 20, 24, 32, 40, 48, 64, 80, 96, 112, 128}) {
        const std::int64_t candidate = base * scale;
        const std::int64_t distance = std::llabs(candidate - value);
        if (distance < bestDistance) { // ascending candidates: the smaller wins a tie
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

namespace {

// Enlarged art shows its single art pixels as runs of exactly `scale` equal
// pixels, and every run of equal pixels is a whole number of art pixels;
// art drawn at its own size with flat fills has uniform blocks too, but runs
// of any length. True when at least a tenth of the runs of equal occupied
// pixels along the rows and the columns are `scale` long and nine in ten
// are multiples of it.
bool hasArtPixelDetail(const Sheet& sheet, std::int64_t scale)
{
    std::int64_t runs = 0;
    std::int64_t artPixels = 0;
    std::int64_t whole = 0;
    const auto walk = [&](std::int64_t length, std::int64_t lines, auto&& at) {
        for (std::int64_t line = 0; line < lines; ++line) {
            std::int64_t run = 0;
            const std::uint8_t* previous = nullptr;
            for (std::int64_t i = 0; i <= length; ++i) {
                const std::uint8_t* p = i < length ? at(i, line) : nullptr;
                if (p && previous && std::equal(p, p + 4, previous)) {
                    ++run;
                    continue;
                }
                if (previous) {
                    ++runs;
                    if (run == scale) ++artPixels;
                    if (run % scale == 0) ++whole;
                }
                previous = p;
                run = p ? 1 : 0;
            }
        }
    };
    walk(sheet.width, sheet.height,
        [&](std::int64_t x, std::int64_t y) { return sheet.occupied(x, y) ? sheet.pixel(x, y) : nullptr; });
    walk(sheet.height, sheet.width,
        [&](std::int64_t y, std::int64_t x) { return sheet.occupied(x, y) ? sheet.pixel(x, y) : nullptr; });
    return runs > 0 && artPixels * 10 >= runs && whole * 10 >= runs * 9;
}

} // namespace

namespace {

std::int64_t detectSourceScale(const Sheet& sheet)
{
    const std::int64_t width = sheet.width;
    const std::int64_t height = sheet.height;
    for (std::int64_t s : {4, 3, 2}) {
        std::int64_t bestUniform = -1;
        std::int64_t bestSamples = 0;
        std::size_t bestColours = 0;
        for (std::int64_t oy = 0; oy < s; ++oy) {
            for (std::int64_t ox = 0; ox < s; ++ox) {
                std::int64_t samples = 0;
                std::int64_t uniform = 0;
                std::unordered_set<std::uint32_t> colours;
                for (std::int64_t y = oy; y + s <= height && samples < scaleSampleLimit; y += s) {
                    for (std::int64_t x = ox; x + s <= width && samples < scaleSampleLimit; x += s) {
                        if (!sheet.occupied(x, y)) continue;
                        ++samples;
                        const std::uint8_t* origin = sheet.pixel(x, y);
                        bool same = true;
                        for (std::int64_t v = 0; v < s && same; ++v)
                            for (std::int64_t u = 0; u < s && same; ++u)
                                same = std::equal(origin, origin + 4, sheet.pixel(x + u, y + v));
                        if (same) {
                            ++uniform;
                            colours.insert(std::uint32_t(origin[0]) << 24 | std::uint32_t(origin[1]) << 16
                                | std::uint32_t(origin[2]) << 8 | origin[3]);
                        }
                    }
                }
                if (uniform > bestUniform) {
                    bestUniform = uniform;
                    bestSamples = samples;
                    bestColours = colours.size();
                }
            }
        }
        if (bestSamples > 23 && bestColours >= 6 && double(bestUniform) / double(bestSamples) >= 0.82
            && hasArtPixelDetail(sheet, s))
            return s;
    }
    return 1;
}

} // namespace

std::int64_t detectSourceScale(
    std::span<const std::uint8_t> rgba, std::int64_t width, std::int64_t height, std::optional<PixelColor> background)
{
    if (!pixelByteCount(width, height, rgba.size())) return 1;
    return detectSourceScale(Sheet {rgba, width, height, usable(background)});
}

SpriteSheetImportGuess detectSpriteSheetGrid(
    std::span<const std::uint8_t> rgba, std::int64_t width, std::int64_t height, const CancelCheck& cancel)
{
    const SpriteSheetImportGuess fallback = defaultSpriteSheetGuess();
    if (!pixelByteCount(width, height, rgba.size())) return fallback;
    // A sheet the editor exported is its own layout.
    if (const auto exported = exportedSheetLayout(rgba, width, height, cancel))
        return withFewEnoughFrames(*exported, width, height);
    if (cancelled(cancel)) return fallback;
    Sheet sheet {rgba, width, height, usable(sampledBorderColor(width, height, rgba))};
    sheet.gridLines = gridLineColour(sheet);

    std::vector<std::int64_t> columnCounts(static_cast<std::size_t>(width), 0);
    std::vector<std::int64_t> rowCounts(static_cast<std::size_t>(height), 0);
    for (std::int64_t y = 0; y < height; ++y) {
        if ((y & 63) == 0 && cancelled(cancel)) return fallback;
        for (std::int64_t x = 0; x < width; ++x) {
            if (!sheet.occupied(x, y)) continue;
            ++columnCounts[static_cast<std::size_t>(x)];
            ++rowCounts[static_cast<std::size_t>(y)];
        }
    }
    const std::int64_t s = detectSourceScale(sheet);
    if (cancelled(cancel)) return fallback;

    std::optional<AxisGrid> gx = gridFromFramedCells(sheet, true);
    if (!gx) gx = gridFromEmptyLines(columnCounts, s);
    std::optional<AxisGrid> gy = gridFromFramedCells(sheet, false);
    if (!gy) gy = gridFromEmptyLines(rowCounts, s);
    // Tiles with no gap between them: their edges, on square tiles when
    // only one axis shows its edges clearly.
    const bool edgesX = !gx && noEmptyLine(columnCounts), edgesY = !gy && noEmptyLine(rowCounts);
    if (edgesX) gx = gridFromEdges(sheet, true, s);
    if (edgesY) gy = gridFromEdges(sheet, false, s);
    if (edgesX && !gx && edgesY && gy) gx = gridFromEdges(sheet, true, s, gy->cell / s);
    if (edgesY && !gy && edgesX && gx) gy = gridFromEdges(sheet, false, s, gx->cell / s);
    if (!gx) gx = gridFromAutocorrelation(columnCounts, s);
    if (!gy) gy = gridFromAutocorrelation(rowCounts, s);
    if (cancelled(cancel)) return fallback;
    if (!gx || !gy) {
        if (const auto components = gridFromComponents(sheet, s, cancel)) {
            if (!gx) gx = AxisGrid {components->x.cell, 0, components->x.offset};
            if (!gy) gy = AxisGrid {components->y.cell, 0, components->y.offset};
        } else {
            if (cancelled(cancel)) return fallback;
            if (!gx) gx = AxisGrid {preferredCellSize(width) * s, 0, 0};
            if (!gy) gy = AxisGrid {preferredCellSize(height) * s, 0, 0};
        }
    }
    const AxisGrid foundX = *gx;
    gx = singleBandOfSprites(*gx, columnCounts, *gy, height);
    gy = singleBandOfSprites(*gy, rowCounts, foundX, width);
    gx = joinSpriteParts(*gx, columnCounts, *gy, rowCounts, s);
    gy = joinSpriteParts(*gy, rowCounts, foundX, columnCounts, s);
    gx = reconcileWithOtherAxis(*gx, columnCounts, *gy, s);
    gy = reconcileWithOtherAxis(*gy, rowCounts, foundX, s);
    gx->cell = std::max<std::int64_t>(std::min(gx->cell, width), 1);
    gy->cell = std::max<std::int64_t>(std::min(gy->cell, height), 1);
    const AxisGrid x = gx->fitted ? *gx : refineAxisGrid(*gx, columnCounts);
    const AxisGrid y = gy->fitted ? *gy : refineAxisGrid(*gy, rowCounts);

    SpriteSheetImportGuess guess;
    guess.frameWidth = x.cell;
    guess.frameHeight = y.cell;
    guess.paddingX = x.padding;
    guess.paddingY = y.padding;
    guess.offsetX = x.offset;
    guess.offsetY = y.offset;
    guess.sourceScale = s;
    return withFewEnoughFrames(guess, width, height);
}

} // namespace ferno
