/*
 * Builds a selection from one press by marking matching pixels or tile cells in a byte mask and
 * trimming that mask to its content. The press takes the tile path on a tilemap layer with a known
 * tile size and the colour path otherwise; both can run the same flood fill and end in the same
 * trimming step. The region is then combined with the selection that stood before the press and
 * published through the context. The states before and after wait in the two pending fields until
 * the release records them as one undo step and clears them.
 */
#include "tools/MagicWandTool.h"

#include "model/DocumentLimits.h"
#include "tools/CelOrigin.h"
#include "tools/SampledPicture.h"
#include "tools/SelectionGesture.h"
#include "tools/ToolContext.h"

#include <algorithm>
#include <vector>

namespace ferno {

namespace {

// A cell that was reached but failed the match keeps visitedMark, so the fill does not queue it
// again. Only selectedMark means part of the region.
constexpr std::uint8_t visitedMark = 1;
constexpr std::uint8_t selectedMark = 255;

// The trimmed mask as a selection of type magicWand; no map when the
// region fills its box, none when it is empty.
std::optional<Selection> regionSelection(const Rect& box, std::vector<std::uint8_t> mask)
{
    // Cells the fill reached but rejected still hold 1. Left in, they would pass the nonzero test
    // below and stay in the map as faint selection.
    for (std::uint8_t& b : mask)
        if (b != selectedMark) b = 0;
    Selection s = trimmedSelection(box, std::move(mask), SelectionType::magicWand);
    // Emptiness is settled before alphaMap is dereferenced on the next line.
    if (s.isEmpty()) return std::nullopt;
    if (std::all_of(s.alphaMap->begin(), s.alphaMap->end(), [](std::uint8_t b) { return b != 0; })) s.alphaMap.reset();
    return s;
}

// A 4-connected fill over a w x h grid from the seed: `matches(index)`
// decides, `mask` holds 0 (unvisited), visitedMark or selectedMark.
template <class Matches>
void fill(std::int64_t seedX, std::int64_t seedY, std::int64_t w, std::int64_t h, std::vector<std::uint8_t>& mask,
    Matches matches)
{
    // A seed outside the grid leaves the mask untouched, so a contiguous click off the canvas
    // selects nothing.
    if (seedX < 0 || seedY < 0 || seedX >= w || seedY >= h) return;
    // The queue is never popped; next walks along it while it grows. A cell is marked when it is
    // queued, so it enters once at most and the queue cannot outgrow the grid.
    std::vector<std::uint32_t> queue;
    queue.push_back(std::uint32_t(seedY * w + seedX));
    mask[queue[0]] = visitedMark;
    for (std::size_t next = 0; next < queue.size(); ++next) {
        const std::uint32_t i = queue[next];
        // A rejected cell ends the spread here because its neighbours are not visited. The seed is
        // tested too, so one that fails yields an empty region.
        if (!matches(i)) continue;
        mask[i] = selectedMark;
        const std::int64_t x = i % std::uint32_t(w), y = i / std::uint32_t(w);
        auto visit = [&](std::int64_t nx, std::int64_t ny) {
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) return;
            const std::uint32_t j = std::uint32_t(ny * w + nx);
            if (mask[j]) return;
            mask[j] = visitedMark;
            queue.push_back(j);
        };
        visit(x + 1, y);
        visit(x - 1, y);
        visit(x, y + 1);
        visit(x, y - 1);
    }
}

} // namespace

bool MagicWandTool::colorsMatch(std::uint32_t c, std::uint32_t t, int tolerance)
{
    // Alpha sits in the top byte of a packed colour.
    const std::uint32_t ca = c >> 24, ta = t >> 24;
    // The colour bytes of fully transparent pixels are ignored. When just one side is transparent,
    // the distance is not consulted either: alpha 0 against alpha 1 with equal RGB still needs
    // tolerance 255.
    if (ca == 0 && ta == 0) return tolerance >= 0;
    if (ca == 0 || ta == 0) return tolerance >= 255;
    // This has to come before the squaring below: a tolerance of -5 would give a limit of -4,
    // whose square of 16 would accept close colours.
    if (tolerance < 0) return false;
    std::int64_t sum = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::int64_t d = std::int64_t((c >> shift) & 0xFF) - std::int64_t((t >> shift) & 0xFF);
        sum += d * d;
    }
    // trunc(sqrt(sum)) <= tolerance exactly when sum < (tolerance + 1)^2.
    const std::int64_t limit = std::int64_t(tolerance) + 1;
    // With tolerance 32 the limit is 33 and its square 1089. Channel differences of 20, 20, 15 and
    // 0 sum to 1025 and match; 20, 20, 20 and 0 sum to 1200 and do not.
    return sum < limit * limit;
}

std::optional<Selection> MagicWandTool::matchingPixels(std::int64_t seedX, std::int64_t seedY, std::uint32_t target,
    int tolerance, bool contiguous, const Artwork& artwork, int layerIndex, const PixelBuffer* sampled)
{
    const std::int64_t W = std::clamp(artwork.width, 0, maxDocumentSide);
    const std::int64_t H = std::clamp(artwork.height, 0, maxDocumentSide);
    if (W == 0 || H == 0) return std::nullopt;
    // The cel's flat bytes, read at canvas pixel minus cel position.
    const bool validLayer = layerIndex >= 0 && std::size_t(layerIndex) < artwork.layers.size();
    // A sampled picture takes precedence over the cel. With neither, the width and height below
    // become 0 and each canvas pixel reads as transparent, which a transparent target still
    // matches.
    const std::optional<PixelBuffer> image = sampled ? std::optional<PixelBuffer>(*sampled)
        : validLayer                                 ? artwork.activeCelImage(layerIndex)
                                                     : std::nullopt;
    const CelOrigin cel = validLayer && !sampled ? CelOrigin::of(artwork, layerIndex) : CelOrigin {};
    // The span owns nothing; image has to stay in scope as long as colorAt is used.
    const std::span<const std::uint8_t> px = image ? image->pixels() : std::span<const std::uint8_t> {};
    const std::int64_t cw = image ? image->width() : 0, ch = image ? image->height() : 0;
    auto colorAt = [&](std::int64_t x, std::int64_t y) -> std::uint32_t {
        // With the cel at x 10, canvas column 12 reads cel column 2, while column 5 gives -5 and
        // counts as transparent.
        const std::int64_t lx = x - cel.x, ly = y - cel.y;
        if (lx < 0 || ly < 0 || lx >= cw || ly >= ch) return 0;
        const std::uint8_t* p = px.data() + std::size_t(ly * cw + lx) * 4;
        // The first byte goes to the low end and the fourth to the top, the order in which
        // colorsMatch looks for alpha.
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    };
    // The mask starts at zero because fill takes any other value as already visited.
    std::vector<std::uint8_t> mask(std::size_t(W * H), 0);
    if (contiguous) {
        fill(seedX, seedY, W, H, mask,
            [&](std::uint32_t i) { return colorsMatch(colorAt(i % W, i / W), target, tolerance); });
    } else {
        // The global search ignores the seed and depends on the target colour alone.
        for (std::int64_t y = 0; y < H; ++y)
            for (std::int64_t x = 0; x < W; ++x)
                if (colorsMatch(colorAt(x, y), target, tolerance)) mask[std::size_t(y * W + x)] = selectedMark;
    }
    return regionSelection(Rect {{0, 0}, {double(W), double(H)}}, std::move(mask));
}

std::optional<Selection> MagicWandTool::matchingTilePixels(
    std::int64_t column, std::int64_t row, bool contiguous, const Artwork& artwork, int layerIndex)
{
    if (layerIndex < 0 || std::size_t(layerIndex) >= artwork.layers.size()) return std::nullopt;
    const ArtworkLayer& layer = artwork.layers[std::size_t(layerIndex)];
    // The tile size divides and multiplies coordinates on this path, so a missing or non-positive
    // one ends it here.
    if (!layer.tileWidth || !layer.tileHeight || *layer.tileWidth < 1 || *layer.tileHeight < 1) return std::nullopt;
    const auto cel = artwork.activeCelIfExists(layer.id);
    if (!cel || !cel->tilemapGrid || !cel->tilemapGridWidth || !cel->tilemapGridHeight) return std::nullopt;
    const std::int64_t gw = *cel->tilemapGridWidth, gh = *cel->tilemapGridHeight;
    if (gw < 1 || gh < 1 || gw > maxDocumentSide || gh > maxDocumentSide) return std::nullopt;
    if (column < 0 || row < 0 || column >= gw || row >= gh) return std::nullopt;
    const std::vector<std::uint32_t>& grid = *cel->tilemapGrid;
    // The stored grid may be shorter than width times height, so an index past its end gives no
    // value instead of being read.
    auto cellValue = [&](std::int64_t i) -> std::optional<std::uint32_t> {
        if (i < 0 || std::size_t(i) >= grid.size()) return std::nullopt;
        // Dropping the top three bits makes flipped copies equal: 0x80000005 and 0x00000005 both
        // give 5.
        return grid[std::size_t(i)] & 0x1FFFFFFFu;
    };
    const auto key = cellValue(row * gw + column);
    // Without this return an absent key would equal the absent value of other cells beyond the
    // stored grid, and those would be selected.
    if (!key) return std::nullopt;
    auto matches = [&](std::int64_t i) { return cellValue(i) == key; };
    std::vector<std::uint8_t> cells(std::size_t(gw * gh), 0);
    if (contiguous) {
        fill(column, row, gw, gh, cells, [&](std::uint32_t i) { return matches(i); });
    } else {
        for (std::int64_t i = 0; i < gw * gh; ++i)
            if (matches(i)) cells[std::size_t(i)] = selectedMark;
    }
    // The matched cells' box, then every pixel of each matched cell.
    std::int64_t c0 = gw, c1 = -1, r0 = gh, r1 = -1;
    for (std::int64_t r = 0; r < gh; ++r)
        for (std::int64_t c = 0; c < gw; ++c)
            if (cells[std::size_t(r * gw + c)] == selectedMark) {
                c0 = std::min(c0, c);
                c1 = std::max(c1, c);
                r0 = std::min(r0, r);
                // Rows are walked in ascending order, so the latest match is also the lowest row
                // and needs no max.
                r1 = r;
            }
    if (c1 < 0) return std::nullopt;
    const std::int64_t tw = *layer.tileWidth, th = *layer.tileHeight;
    const std::int64_t w = (c1 - c0 + 1) * tw, h = (r1 - r0 + 1) * th;
    // The grid limits alone do not bound the pixel size, since each cell is multiplied by the tile
    // size. The area is checked before the mask is allocated.
    if (w * h > std::int64_t(maxDocumentSide) * maxDocumentSide) return std::nullopt;
    std::vector<std::uint8_t> mask(std::size_t(w * h), 0);
    for (std::int64_t r = r0; r <= r1; ++r)
        for (std::int64_t c = c0; c <= c1; ++c) {
            if (cells[std::size_t(r * gw + c)] != selectedMark) continue;
            // Writes one run of tw bytes per pixel row, relative to the box corner. With 16 x 16
            // tiles, a box two cells wide (w = 32) and the second cell, row 1 starts at 1 * 32 +
            // 16 = 48.
            for (std::int64_t y = 0; y < th; ++y)
                std::fill_n(mask.data() + std::size_t(((r - r0) * th + y) * w + (c - c0) * tw), tw, selectedMark);
        }
    // Cells are counted from the cel's corner, so its position is added to bring the box into
    // canvas space.
    const CelOrigin origin = CelOrigin::of(artwork, layerIndex);
    const Rect box {{double(c0 * tw + origin.x), double(r0 * th + origin.y)}, {double(w), double(h)}};
    return regionSelection(box, std::move(mask));
}

void MagicWandTool::pointerDown(ToolContext context, double x, double y)
{
    const PixelPoint p = context.pixelPoint(x, y);
    const Artwork& artwork = context.artwork;
    const int layerIndex = context.activeLayerIndex;
    if (layerIndex < 0 || std::size_t(layerIndex) >= artwork.layers.size()) return;
    // A copy of the state before the press, needed both as the base of the combination and for the
    // undo step.
    const std::optional<Selection> old = artwork.selection;
    const ArtworkLayer& layer = artwork.layers[std::size_t(layerIndex)];
    const CelOrigin cel = CelOrigin::of(artwork, layerIndex);

    std::optional<Selection> region;
    const auto tile = context.activeLayerTileSize();
    if (layer.isTilemap && tile) {
        // The clicked cell in the cel's own space, where its rectangles are placed.
        const std::int64_t lx = p.x - cel.x, ly = p.y - cel.y;
        // Plain division would round -1 / 16 to 0 and pick the first cell for a press just left of
        // the cel. This gives -1, which matchingTilePixels rejects as off the grid.
        auto floorDiv = [](std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
        region = matchingTilePixels(floorDiv(lx, tile->first), floorDiv(ly, tile->second), contiguous, artwork, layerIndex);
    } else {
        // Stays transparent when the press falls outside the picture, so clicking beside a small
        // cel selects the empty area around it.
        std::uint32_t target = 0;
        std::optional<PixelBuffer> sampled;
        if (sampleMode == "All") {
            sampled = shownFramePicture(artwork);
        } else if (sampleMode == "Selected") {
            std::set<int> layers = selectedLayers ? selectedLayers() : std::set<int> {};
            if (layers.empty()) layers.insert(layerIndex);
            sampled = layersFramePicture(artwork, layers);
        }
        // A sampled picture is addressed by canvas pixel, a cel by canvas pixel minus its
        // position. These local coordinates serve only to pick the target; the seed goes on in
        // canvas pixels.
        const std::int64_t lx = sampled ? p.x : p.x - cel.x, ly = sampled ? p.y : p.y - cel.y;
        if (const auto image = sampled ? sampled : artwork.activeCelImage(layerIndex))
            if (lx >= 0 && ly >= 0 && lx < image->width() && ly < image->height()) target = image->pixel(int(lx), int(ly));
        region = matchingPixels(p.x, p.y, target, tolerance, contiguous, artwork, layerIndex, sampled ? &*sampled : nullptr);
    }
    // When nothing matched, the existing selection stays, in replace mode too, and the pending
    // fields are not set.
    if (!region) return;

    const SelectionOperation operation = selectionOperationFor(context.modifierFlags, context.selectionMode, old.has_value());
    std::optional<Selection> result
        = combineSelection(operation, old, std::move(*region), context.inverseSelection, artwork.width, artwork.height);
    if (context.updateArtwork) {
        Artwork copy = artwork;
        copy.selection = result;
        context.updateArtwork(std::move(copy));
    }
    pendingOldSelection = old;
    pendingNewSelection = result;
}

void MagicWandTool::pointerUp(ToolContext context, double, double)
{
    // Either one is enough: the old state is none for a first selection, and the new one can be
    // none when a combination leaves nothing.
    if (pendingOldSelection || pendingNewSelection)
        recordSelectionStep(context, "Magic Wand", iconName(), pendingOldSelection, pendingNewSelection);
    reset();
}

// Clears the gesture only; tolerance, contiguity and sample mode survive.
void MagicWandTool::reset()
{
    pendingOldSelection.reset();
    pendingNewSelection.reset();
}

} // namespace ferno
