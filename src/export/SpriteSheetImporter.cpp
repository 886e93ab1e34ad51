/*
 * Turns a sheet of RGBA pixels into a new artwork: a frame per cell, a layer per cell, or a
 * tileset with its tilemap. importSpriteSheet checks the request, clears the background if asked,
 * then either rebuilds the frames a description lists through describedFrames or counts and cuts a
 * plain grid itself. Both routes read one sheet pixel per source-scale step, and cellsArtwork
 * assembles animations and layers from the result. Sizes are checked before cells are allocated,
 * and a refusal is an outcome without artwork. spriteSheetImportEngine hands this and the grid
 * detector to the editor.
 */
#include "export/SpriteSheetImporter.h"

#include "export/SpriteSheetGuess.h"
#include "model/DocumentLimits.h"
#include "model/Tileset.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string>
#include <unordered_map>

namespace ferno {

namespace {

// Keeps the low 29 bits of a tile index, so the top three bits of a stored grid entry are clear.
constexpr std::uint32_t tileIndexMask = 0x1FFFFFFFu;

// True when the product fits; on false, out holds a wrapped value and must not be used. The size
// checks chain these calls with || so that a later step never reads such a value.
bool mul(std::int64_t a, std::int64_t b, std::int64_t& out) { return !__builtin_mul_overflow(a, b, &out); }
bool add(std::int64_t a, std::int64_t b, std::int64_t& out) { return !__builtin_add_overflow(a, b, &out); }

// width x height x 4 when it fits the bytes.
bool sheetFits(std::int64_t width, std::int64_t height, std::size_t available)
{
    std::int64_t pixels = 0, bytes = 0;
    // Sides below 1 are refused first, so bytes is positive when it is cast to unsigned below. A
    // buffer longer than needed passes: a 10 x 10 sheet needs 400 bytes, and 500 are accepted.
    if (width < 1 || height < 1 || !mul(width, height, pixels) || !mul(pixels, 4, bytes)) return false;
    return static_cast<std::uint64_t>(bytes) <= available;
}

// Has no layers or frames yet: the active frame index of 0 only becomes valid once the caller adds
// a frame. Both sides must already be within int range.
Artwork emptySheetArtwork(int width, int height)
{
    Artwork artwork;
    artwork.width = width;
    artwork.height = height;
    artwork.backgroundColor = {0, 0, 0, 0};
    artwork.colorMode = ColorMode::rgba;
    artwork.activeFrameIndex = 0;
    artwork.nextGroupNumber = 1;
    return artwork;
}

// A cut cell with its place in the grid. The place is kept because skipped cells make the list
// position useless for finding it, and the tilemap needs it.
struct KeptCell {
    PixelBuffer image;
    std::int64_t column = 0;
    std::int64_t row = 0;
};

// One frame per cell (animation) or one layer per cell in one frame
// (layers; the cells past the layer limit are counted as left out).
SpriteSheetImportOutcome cellsArtwork(
    std::vector<PixelBuffer> cells, SpriteSheetImportMode mode, std::int64_t cw, std::int64_t ch)
{
    SpriteSheetImportOutcome outcome;
    // No cells means no artwork, so front() and the first layer below can rely on at least one
    // cell.
    if (cells.empty()) return outcome;
    if (mode == SpriteSheetImportMode::animation) {
        Artwork artwork = emptySheetArtwork(int(cw), int(ch));
        artwork.layers.push_back(ArtworkLayer::make("Layer 1", int(cw), int(ch)));
        // Each frame's trace is keyed by this one id, which is what makes all the images belong to
        // the same layer.
        const Uuid layerId = artwork.layers.front().id;
        for (PixelBuffer& image : cells) {
            Frame frame;
            frame.duration = 100;
            Trace trace;
            trace.image = std::move(image);
            frame.traces.emplace(layerId, std::move(trace));
            artwork.frames.push_back(std::move(frame));
        }
        artwork.activeLayerIndex = 0;
        artwork.nextLayerNumber = 2;
        outcome.artwork = std::move(artwork);
        return outcome;
    }
    Artwork artwork = emptySheetArtwork(int(cw), int(ch));
    artwork.layers.push_back(ArtworkLayer::make("Cell 1", int(cw), int(ch)));
    artwork.nextLayerNumber = 2;
    // The first layer exists already, so the loop starts at 1 and names run from "Cell 2" up to
    // the cell count or the layer limit, whichever is smaller.
    const std::size_t wanted = std::min<std::size_t>(cells.size(), Artwork::maxLayerCount);
    for (std::size_t k = 1; k < wanted; ++k) artwork.addLayer("Cell " + std::to_string(k + 1));
    Frame frame;
    frame.duration = 100;
    // addLayer refuses past its limit; only cells that got a layer are placed.
    const std::size_t placed = std::min(cells.size(), artwork.layers.size());
    for (std::size_t k = 0; k < placed; ++k) {
        Trace trace;
        trace.image = std::move(cells[k]);
        frame.traces.emplace(artwork.layers[k].id, std::move(trace));
    }
    // placed never exceeds the cell count, so the unsigned subtraction cannot wrap. With 60 cells
    // and 50 layers this gives 10.
    outcome.cellsLeftOut = static_cast<std::int64_t>(cells.size() - placed);
    artwork.frames.push_back(std::move(frame));
    artwork.activeLayerIndex = 0;
    // Set again from the layers that really exist, whatever number the addLayer calls left behind.
    artwork.nextLayerNumber = static_cast<std::int64_t>(artwork.layers.size()) + 1;
    outcome.artwork = std::move(artwork);
    return outcome;
}

} // namespace

// Takes the most frequent colour on the sheet's edge as background, then floods inwards from the
// edge and clears the alpha of what it reaches. Matching areas enclosed by other colours stay
// opaque. Returns a full copy of the input, unchanged when the size does not fit the bytes or the
// tolerance is negative.
std::vector<std::uint8_t> removeSheetBackground(
    std::span<const std::uint8_t> rgba, std::int64_t width, std::int64_t height, std::int64_t tolerance)
{
    std::vector<std::uint8_t> out(rgba.begin(), rgba.end());
    if (!sheetFits(width, height, rgba.size())) return out;
    std::unordered_map<std::uint32_t, std::int64_t> counts;
    std::uint32_t background = 0;
    std::int64_t best = 0;
    const auto colourAt = [&](std::int64_t x, std::int64_t y) {
        const std::uint8_t* p = out.data() + (y * width + x) * 4;
        // Alpha is left out of the key, so a transparent black pixel and an opaque black one count
        // as the same colour.
        return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    };
    const auto count = [&](std::int64_t x, std::int64_t y) {
        const std::uint32_t key = colourAt(x, y);
        const std::int64_t c = ++counts[key];
        // Strictly greater, so on a tie the colour that reached the count first stays. The corners
        // are counted by both edge loops and weigh double.
        if (c > best) {
            best = c;
            background = key;
        }
    };
    for (std::int64_t x = 0; x < width; ++x) {
        count(x, 0);
        count(x, height - 1);
    }
    for (std::int64_t y = 0; y < height; ++y) {
        count(0, y);
        count(width - 1, y);
    }
    if (tolerance < 0) return out;
    const int br = int(background >> 16 & 0xFF), bg = int(background >> 8 & 0xFF), bb = int(background & 0xFF);
    const auto matches = [&](std::int64_t x, std::int64_t y) {
        const std::uint8_t* p = out.data() + (y * width + x) * 4;
        // The tolerance applies to each channel separately: with a background red of 200 and a
        // tolerance of 10, reds from 190 to 210 match.
        return std::abs(p[0] - br) <= tolerance && std::abs(p[1] - bg) <= tolerance && std::abs(p[2] - bb) <= tolerance;
    };
    std::vector<std::uint8_t> marked(static_cast<std::size_t>(width * height), 0);
    std::deque<std::int64_t> queue;
    const auto seed = [&](std::int64_t x, std::int64_t y) {
        const std::int64_t at = y * width + x;
        if (marked[static_cast<std::size_t>(at)] || !matches(x, y)) return;
        // Marked when queued, not when taken out, so a pixel enters the queue at most once even if
        // several neighbours reach it.
        marked[static_cast<std::size_t>(at)] = 1;
        queue.push_back(at);
    };
    for (std::int64_t x = 0; x < width; ++x) {
        seed(x, 0);
        seed(x, height - 1);
    }
    for (std::int64_t y = 0; y < height; ++y) {
        seed(0, y);
        seed(width - 1, y);
    }
    while (!queue.empty()) {
        const std::int64_t at = queue.front();
        queue.pop_front();
        // Only alpha changes; the colour bytes stay, so later matches against this buffer give the
        // same answer as before the flood.
        out[static_cast<std::size_t>(at * 4 + 3)] = 0;
        const std::int64_t x = at % width, y = at / width;
        // All eight neighbours are tried, so the flood also passes through diagonal gaps in an
        // outline.
        for (std::int64_t dy = -1; dy <= 1; ++dy)
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                const std::int64_t nx = x + dx, ny = y + dy;
                if ((dx || dy) && nx >= 0 && ny >= 0 && nx < width && ny < height) seed(nx, ny);
            }
    }
    return out;
}

namespace {

// The frames a description lists, each rebuilt at its frame size with its
// pixels at their place (a rotated frame turned back), then reduced by the
// source scale as a grid's cells are.
std::optional<std::vector<PixelBuffer>> describedFrames(const SpriteSheetDescription& d,
    std::span<const std::uint8_t> sheet, std::int64_t width, std::int64_t height, std::int64_t s, std::int64_t& cw,
    std::int64_t& ch)
{
    // The scale must be at least 1, which the caller ensures. Division rounds down but never below
    // 1: a 48-pixel side at scale 3 gives 16, a 2-pixel side gives 1.
    cw = std::max<std::int64_t>(d.frameWidth / s, 1);
    ch = std::max<std::int64_t>(d.frameHeight / s, 1);
    std::int64_t cellBytes = 0, allBytes = 0;
    const auto count = static_cast<std::int64_t>(d.frames.size());
    // The order matters: both sides are bounded before cw * ch is multiplied unchecked, and the
    // total is held to the byte budget before anything is allocated.
    if (count < 1 || count > maxImportedSheetCells || d.frameWidth < 1 || d.frameHeight < 1 || cw > maxDocumentSide
        || ch > maxDocumentSide || !mul(cw * ch, 4, cellBytes) || !mul(cellBytes, count, allBytes)
        || allBytes > maxImportedSheetBytes)
        return std::nullopt;
    std::vector<PixelBuffer> frames;
    frames.reserve(d.frames.size());
    std::vector<std::uint8_t> cell(static_cast<std::size_t>(cellBytes));
    // One frame that does not lie within the sheet refuses the whole description, so the caller
    // never gets a list with frames missing.
    for (const SpriteSheetDescribedFrame& f : d.frames) {
        // Checked when read; checked again, as the description is outside input.
        if (f.width < 1 || f.height < 1 || f.x < 0 || f.y < 0 || f.sheetWidth() > width || f.sheetHeight() > height
            || f.x > width - f.sheetWidth() || f.y > height - f.sheetHeight() || f.left < 0 || f.top < 0)
            return std::nullopt;
        // The buffer is reused, and pixels outside the trimmed block are not written below.
        // Without the clear they would show the previous frame.
        std::fill(cell.begin(), cell.end(), std::uint8_t {0});
        for (std::int64_t v = 0; v < ch; ++v) {
            const std::int64_t sy = v * s - f.top;
            if (sy < 0 || sy >= f.height) continue;
            for (std::int64_t u = 0; u < cw; ++u) {
                // Position within the trimmed block. At scale 2 with left 3, u = 0 and 1 give -3
                // and -1 and stay transparent, while u = 2 reads the block's column 1.
                const std::int64_t sx = u * s - f.left;
                if (sx < 0 || sx >= f.width) continue;
                // Stored a quarter turn clockwise: the frame's pixel (sx, sy)
                // lies at (height - 1 - sy, sx) of the stored block.
                const std::int64_t x = f.rotated ? f.x + f.height - 1 - sy : f.x + sx;
                // For a rotated 4 x 2 frame stored at (10, 20), pixel (0, 0) is read from (11, 20)
                // and pixel (3, 1) from (10, 23).
                const std::int64_t y = f.rotated ? f.y + sx : f.y + sy;
                const std::uint8_t* p = sheet.data() + (y * width + x) * 4;
                std::copy(p, p + 4, cell.data() + (v * cw + u) * 4);
            }
        }
        frames.emplace_back(int(cw), int(ch), std::span<const std::uint8_t>(cell));
    }
    return frames;
}

} // namespace

SpriteSheetImportOutcome importSpriteSheet(const SpriteSheetImportRequest& request)
{
    SpriteSheetImportOutcome outcome;
    // A tileset ignores the description, since its tilemap needs a regular grid.
    if (request.description && request.mode != SpriteSheetImportMode::tileset) {
        if (!sheetFits(request.width, request.height, request.pixels.size())) return outcome;
        // Declared outside the if because sheet may point into it and is read until the frames are
        // built.
        std::vector<std::uint8_t> cleaned;
        std::span<const std::uint8_t> sheet = request.pixels;
        if (request.removeBackground) {
            cleaned = removeSheetBackground(sheet, request.width, request.height, request.backgroundTolerance);
            sheet = cleaned;
        }
        std::int64_t cw = 0, ch = 0;
        auto frames = describedFrames(*request.description, sheet, request.width, request.height,
            std::max<std::int64_t>(request.sourceScale, 1), cw, ch);
        if (!frames) return outcome;
        return cellsArtwork(std::move(*frames), request.mode, cw, ch);
    }
    const std::int64_t width = request.width, height = request.height;
    const std::int64_t fw = request.frameWidth, fh = request.frameHeight;
    const std::int64_t padX = request.paddingX, padY = request.paddingY;
    if (fw < 1 || fh < 1 || !sheetFits(width, height, request.pixels.size())) return outcome;
    // Grid values past any real sheet would only overflow the cell positions.
    constexpr std::int64_t farOut = std::int64_t {1} << 40;
    for (std::int64_t v : {padX, padY, request.offsetX, request.offsetY})
        if (v < -farOut || v > farOut) return outcome;

    std::vector<std::uint8_t> cleaned;
    std::span<const std::uint8_t> sheet = request.pixels;
    if (request.removeBackground) {
        cleaned = removeSheetBackground(sheet, width, height, request.backgroundTolerance);
        sheet = cleaned;
    }

    const std::int64_t s = std::max<std::int64_t>(request.sourceScale, 1);
    const std::int64_t cw = std::max<std::int64_t>(fw / s, 1), ch = std::max<std::int64_t>(fh / s, 1);
    std::int64_t aw = 0, ah = 0;
    if (__builtin_sub_overflow(width, request.offsetX, &aw) || __builtin_sub_overflow(height, request.offsetY, &ah))
        return outcome;
    // An offset at or past the sheet's far edge leaves no room for a cell. A negative offset
    // enlarges the room instead, and the part of a cell before the edge stays transparent.
    if (aw < 1 || ah < 1) return outcome;
    const auto fitting = [](std::int64_t available, std::int64_t frame, std::int64_t padding) -> std::int64_t {
        if (padding < 1) return available / frame;
        std::int64_t span = 0, step = 0;
        if (!add(available, padding, span) || !add(frame, padding, step)) return 0;
        // The last cell needs no padding after it, so one padding is added to the room first. For
        // 50 pixels, frame 16 and padding 1, 51 / 17 gives 3 cells; 50 / 17 would lose the last
        // one.
        return span / step;
    };
    const std::int64_t columns = fitting(aw, fw, padX), rows = fitting(ah, fh, padY);
    std::int64_t cellCount = 0;
    if (columns < 1 || rows < 1 || !mul(columns, rows, cellCount)) return outcome;
    // Sizes from a file: refuse a grid whose cells would take more than the budget.
    std::int64_t cellBytes = 0, allBytes = 0;
    if (cellCount > maxImportedSheetCells || cw > maxDocumentSide || ch > maxDocumentSide || !mul(cw * ch, 4, cellBytes)
        || !mul(cellBytes, cellCount, allBytes) || allBytes > maxImportedSheetBytes)
        return outcome;
    // The tilemap's canvas spans all cells side by side, so its sides need their own limit beyond
    // that of a single cell.
    if (request.mode == SpriteSheetImportMode::tileset && (columns * cw > maxDocumentSide || rows * ch > maxDocumentSide))
        return outcome;

    // Sampled after the background was cleared, so the emptiness test sees the same pixels that
    // are cut. A fully transparent border colour is dropped below, and then alpha alone decides.
    const std::optional<PixelColor> border = sampledBorderColor(width, height, sheet);
    const std::optional<PixelColor> background = border && border->a >= 1 ? border : std::nullopt;
    const auto emptyPixel = [&](const std::uint8_t* p) {
        if (p[3] == 0) return true;
        if (!background) return false;
        return std::abs(p[0] - background->r) <= 8 && std::abs(p[1] - background->g) <= 8
            && std::abs(p[2] - background->b) <= 8 && std::abs(p[3] - background->a) <= 8;
    };

    const bool layersMode = request.mode == SpriteSheetImportMode::layers;
    std::vector<KeptCell> kept;
    std::vector<std::uint8_t> cell(static_cast<std::size_t>(cellBytes));
    for (std::int64_t i = 0; i < cellCount; ++i) {
        // With 3 columns and 2 rows, i = 3 is column 0 of row 1 when read across, but column 1 of
        // row 1 when read downwards.
        const std::int64_t row = request.topToBottom ? i % rows : i / columns;
        const std::int64_t column = request.topToBottom ? i / rows : i % columns;
        const std::int64_t x0 = request.offsetX + column * (fw + padX);
        const std::int64_t y0 = request.offsetY + row * (fh + padY);
        std::fill(cell.begin(), cell.end(), std::uint8_t {0});
        bool allEmpty = true;
        for (std::int64_t v = 0; v < ch; ++v) {
            // Takes the top-left pixel of each source-scale block: at scale 3 the cell's rows come
            // from y0, y0 + 3, y0 + 6 and so on.
            const std::int64_t y = y0 + v * s;
            if (y < 0 || y >= height) continue;
            for (std::int64_t u = 0; u < cw; ++u) {
                const std::int64_t x = x0 + u * s;
                if (x < 0 || x >= width) continue;
                const std::uint8_t* p = sheet.data() + (y * width + x) * 4;
                std::copy(p, p + 4, cell.data() + (v * cw + u) * 4);
                // Only sampled pixels are tested, and those outside the sheet are passed over, so
                // a cell wholly outside counts as empty.
                if (allEmpty && !emptyPixel(p)) allEmpty = false;
            }
        }
        if (request.skipEmpty && allEmpty) continue;
        // Past the limit the loop goes on without storing images, because the left-out count must
        // still exclude cells that skip-empty drops.
        if (layersMode && kept.size() >= Artwork::maxLayerCount) {
            ++outcome.cellsLeftOut;
            continue;
        }
        kept.push_back({PixelBuffer(int(cw), int(ch), std::span<const std::uint8_t>(cell)), column, row});
    }
    if (kept.empty()) return outcome;

    switch (request.mode) {
    case SpriteSheetImportMode::animation: {
        std::vector<PixelBuffer> images;
        for (KeptCell& k : kept) images.push_back(std::move(k.image));
        outcome = cellsArtwork(std::move(images), request.mode, cw, ch);
        break;
    }
    case SpriteSheetImportMode::tileset: {
        const int canvasWidth = int(columns * cw), canvasHeight = int(rows * ch);
        Artwork artwork = emptySheetArtwork(canvasWidth, canvasHeight);
        Tileset tileset = Tileset::make("Imported Tileset", int(cw), int(ch));
        // Cells dropped as empty keep 0 here.
        std::vector<std::uint32_t> grid(static_cast<std::size_t>(cellCount), 0);
        for (const KeptCell& k : kept) {
            const std::int64_t index = tileset.addTile(k.image);
            // Placed by row and column, so the read order changes the order in which tiles are
            // added but not where they appear on the canvas.
            grid[static_cast<std::size_t>(k.row * columns + k.column)] = std::uint32_t(index) & tileIndexMask;
        }
        ArtworkLayer layer = ArtworkLayer::make("Tilemap", canvasWidth, canvasHeight);
        layer.isTilemap = true;
        layer.tilesetID = tileset.id;
        layer.tileWidth = int(cw);
        layer.tileHeight = int(ch);
        layer.gridWidth = int(columns);
        layer.gridHeight = int(rows);
        Trace trace;
        trace.image = PixelBuffer(canvasWidth, canvasHeight);
        trace.tilemapGrid = std::move(grid);
        trace.tilemapGridGeneration = 1;
        trace.tilemapGridWidth = int(columns);
        trace.tilemapGridHeight = int(rows);
        trace.tilesetID = tileset.id;
        Frame frame;
        frame.duration = 100;
        // The ids of the layer and the tileset are read before both are moved into the artwork
        // below.
        frame.traces.emplace(layer.id, std::move(trace));
        artwork.frames.push_back(std::move(frame));
        artwork.layers.push_back(std::move(layer));
        artwork.tilesets.push_back(std::move(tileset));
        artwork.activeLayerIndex = 0;
        artwork.nextLayerNumber = 2;
        outcome.artwork = std::move(artwork);
        break;
    }
    case SpriteSheetImportMode::layers: {
        std::vector<PixelBuffer> images;
        for (KeptCell& k : kept) images.push_back(std::move(k.image));
        // Saved first because the assignment below replaces the whole outcome. With 60 kept cells
        // and 50 layers, the loop counted 10, cellsArtwork adds 0, and the sum is 10.
        const std::int64_t leftOut = outcome.cellsLeftOut;
        outcome = cellsArtwork(std::move(images), request.mode, cw, ch);
        outcome.cellsLeftOut += leftOut;
        break;
    }
    }
    return outcome;
}

SpriteSheetImportEngine spriteSheetImportEngine()
{
    SpriteSheetImportEngine engine;
    engine.detect = [](std::span<const std::uint8_t> pixels, std::int64_t width, std::int64_t height) {
        return detectSpriteSheetGrid(pixels, width, height);
    };
    engine.detectCancellable = [](std::span<const std::uint8_t> pixels, std::int64_t width, std::int64_t height,
                                   const std::function<bool()>& isCancelled) {
        return detectSpriteSheetGrid(pixels, width, height, isCancelled);
    };
    // Returns the artwork alone; the count of cells left out reaches the caller only through
    // importSheet.
    engine.importTilesetImage = [](const SpriteSheetImportRequest& request) {
        return importSpriteSheet(request).artwork;
    };
    engine.importSheet = [](const SpriteSheetImportRequest& request) { return importSpriteSheet(request); };
    return engine;
}

} // namespace ferno
