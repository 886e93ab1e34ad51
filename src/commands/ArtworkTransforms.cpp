/*
 * Translates turns, mirrors, resizes and scalings of the whole artwork into one CanvasChange each
 * and passes it to changeCanvas. Requested sizes arrive as 64-bit numbers and go through
 * clampedCanvasSide before they become canvas sides. Turns, mirrors and resizes clear the
 * selection afterwards. The edits work directly on the artwork passed in and record no undo step,
 * which is left to the caller. The memory and cel counts change nothing, so they can be asked for
 * ahead of a scaling.
 */
#include "commands/ArtworkTransforms.h"

#include "commands/CanvasChange.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace ferno {

// Only -90 and 180 are told apart; every other angle, 90 included, turns clockwise.
ArtworkTurn artworkTurnFromAngle(int angle)
{
    if (angle == -90) return ArtworkTurn::counterClockwise;
    if (angle == 180) return ArtworkTurn::half;
    return ArtworkTurn::clockwise;
}

// ---- Whole-artwork edits: one canvas change each ---------------------------------

void turnArtwork(Artwork& artwork, ArtworkTurn turn, std::vector<CanvasGuide>* guides, const FontManager* fonts)
{
    const auto o = turn == ArtworkTurn::clockwise ? CanvasChange::Orientation::clockwise
        : turn == ArtworkTurn::counterClockwise   ? CanvasChange::Orientation::counterClockwise
                                                  : CanvasChange::Orientation::half;
    changeCanvas(artwork, CanvasChange::oriented(artwork, o), {.guides = guides, .fonts = fonts});
    artwork.selection.reset();
}

void flipArtwork(Artwork& artwork, bool horizontal, std::vector<CanvasGuide>* guides, const FontManager* fonts)
{
    const auto o = horizontal ? CanvasChange::Orientation::mirrorX : CanvasChange::Orientation::mirrorY;
    changeCanvas(artwork, CanvasChange::oriented(artwork, o), {.guides = guides, .fonts = fonts});
    artwork.selection.reset();
}

// Reads the anchor as a cell of a three by three grid numbered row by row: the remainder is the
// column, the quotient the row, so the enum's order matters. With the middle anchor (4), growing
// from 10 to 15 shifts the content by 5 / 2 = 2, and shrinking from 15 to 10 by -2, as integer
// division drops the fraction.
std::pair<int, int> anchorOffset(AnchorPoint anchor, int oldWidth, int oldHeight, int newWidth, int newHeight)
{
    const int raw = int(anchor);
    const int dw = newWidth - oldWidth, dh = newHeight - oldHeight;
    const auto part = [](int step, int delta) { return step == 0 ? 0 : (step == 1 ? delta / 2 : delta); };
    return {part(raw % 3, dw), part(raw / 3, dh)};
}

// Too small is refused but too large is cut to the limit. The minimum is taken in 64 bits, so a
// huge request cannot wrap in the conversion to int.
std::optional<int> clampedCanvasSide(std::int64_t requested)
{
    if (requested < 1) return std::nullopt;
    return int(std::min<std::int64_t>(requested, maxCanvasSide));
}

std::optional<CanvasChange> canvasSizeChange(
    const Artwork& artwork, std::int64_t requestedWidth, std::int64_t requestedHeight, AnchorPoint anchor)
{
    const auto width = clampedCanvasSide(requestedWidth);
    const auto height = clampedCanvasSide(requestedHeight);
    // Compares the clamped sides, so asking for more than the limit on a canvas already at the
    // limit counts as no change.
    if (!width || !height || (*width == artwork.width && *height == artwork.height)) return std::nullopt;
    const auto [dx, dy] = anchorOffset(anchor, artwork.width, artwork.height, *width, *height);
    CanvasChange change = CanvasChange::placed(*width, *height, dx, dy);
    change.fillsBackground = true;
    return change;
}

bool resizeArtworkCanvas(Artwork& artwork, std::int64_t requestedWidth, std::int64_t requestedHeight,
    AnchorPoint anchor, std::vector<CanvasGuide>* guides)
{
    const std::optional<CanvasChange> change = canvasSizeChange(artwork, requestedWidth, requestedHeight, anchor);
    // A refused or unchanged size leaves the artwork alone, its selection included.
    if (!change) return false;
    changeCanvas(artwork, *change, {.guides = guides});
    artwork.selection.reset();
    return true;
}

namespace {

// A picture may have no filled tile and still carry an index plane, so all three are tested.
bool holdsNothing(const PixelBuffer& image)
{
    return image.nonEmptyTileCount() == 0 && !image.hasPixelIndices() && !image.hasPixelIndicesWide();
}

// The bytes of a w x h picture that holds anything: the flat array, at most
// every tile of its mirror, and its index plane.
std::uint64_t pictureMemory(std::uint64_t w, std::uint64_t h, const PixelBuffer& like)
{
    // The sides are capped at 2^30 before they turn into signed numbers.
    std::uint64_t total = PixelBuffer::fullPictureBytes(
        std::int64_t(std::min<std::uint64_t>(w, 1u << 30)), std::int64_t(std::min<std::uint64_t>(h, 1u << 30)));
    // A wide index plane takes two bytes a pixel and a narrow one takes one, so 100 by 50 adds
    // 10000 or 5000. The wide one is tested first, and only one of them is counted.
    if (like.hasPixelIndicesWide())
        total += w * h * 2;
    else if (like.hasPixelIndices())
        total += w * h;
    return total;
}

} // namespace

// Estimates the bytes the pictures and tiles take after scaling. Zero can mean a refused size as
// well as an artwork with nothing to scale.
std::uint64_t scaledCanvasMemory(const Artwork& artwork, std::int64_t requestedWidth, std::int64_t requestedHeight)
{
    const auto width = clampedCanvasSide(requestedWidth);
    const auto height = clampedCanvasSide(requestedHeight);
    if (!width || !height || artwork.width < 1 || artwork.height < 1) return 0;
    const double sx = double(*width) / artwork.width, sy = double(*height) / artwork.height;
    std::uint64_t total = 0;
    for (const Frame& frame : artwork.frames)
        for (const ArtworkLayer& layer : artwork.layers) {
            const Trace* cel = frame.trace(layer.id);
            // Tilemap cels are left out because their tiles are counted below, once for each
            // tileset.
            if (!cel || cel->tilemapGrid || holdsNothing(cel->image)) continue;
            // A reference picture scales from its own size and is rounded up: 31 wide on a canvas
            // going from 100 to 250 becomes 77.5, so 78. Other cels are counted at the full new
            // canvas size, however small their picture is now.
            if (layer.isReference)
                total += pictureMemory(std::uint64_t(std::ceil(cel->image.width() * sx)),
                    std::uint64_t(std::ceil(cel->image.height() * sy)), cel->image);
            else
                total += pictureMemory(std::uint64_t(*width), std::uint64_t(*height), cel->image);
        }
    // Tiles scale with the canvas.
    for (const Tileset& tileset : artwork.tilesets)
        total += std::uint64_t(tileset.tiles.size()) * std::uint64_t(std::ceil(tileset.tileWidth * sx))
            * std::uint64_t(std::ceil(tileset.tileHeight * sy)) * 4;
    return total;
}

std::size_t scaledCelCount(const Artwork& artwork)
{
    return resampledCelCount(artwork);
}

// Refuses only sizes below one; unlike a resize, a size equal to the present one is still passed
// on. Otherwise the result is whatever changeCanvas returns, and the cancel and progress callbacks
// are handed to it unchanged.
bool scaleArtworkCanvas(Artwork& artwork, std::int64_t requestedWidth, std::int64_t requestedHeight,
    ScalingAlgorithm algorithm, const std::function<bool()>& isCancelled, const std::function<void(double)>& report,
    std::vector<CanvasGuide>* guides)
{
    const auto width = clampedCanvasSide(requestedWidth);
    const auto height = clampedCanvasSide(requestedHeight);
    if (!width || !height) return false;
    // The selection keeps its coordinates; everything drawn scales.
    return changeCanvas(artwork, CanvasChange::scaled(*width, *height, algorithm),
        {.guides = guides, .isCancelled = isCancelled, .report = report});
}

} // namespace ferno
