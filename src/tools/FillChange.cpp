/*
 * Collects a fill's runs with their old colours, paints the fill into an image and turns it into
 * an undo step. The order matters: addSpanFromRow must see the row before it is painted, while
 * record wants the image after writeTo. No copy of the old picture is needed, because record
 * copies the painted image and lays the old colours back over the filled pixels. The counts in
 * runs_ add up to count_, and the walks over spans_ and runs_ in step depend on that.
 */
#include "tools/FillChange.h"

#include "history/HistoryManager.h"
#include "tools/PixelStepRecording.h"
#include "tools/ToolContext.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace ferno {

namespace {

// The image's bytes over a rectangle; zero where it lies outside the image.
// Written once each, row after row: a fill's record of a whole layer is tens
// of megabytes of fresh memory, where clearing it first would cost a pass.
std::vector<std::uint8_t> copyRect(const PixelBuffer& image, std::int64_t x, std::int64_t y, std::int64_t w,
    std::int64_t h)
{
    std::vector<std::uint8_t> out;
    out.reserve(std::size_t(w * h * 4));
    const std::int64_t iw = image.width();
    const std::int64_t ih = image.height();
    // Columns x0 up to but not including x1 exist in the image. With x = -2, w = 5 and a width of
    // 10 they are 0 and 3, so each row gets 2 zero pixels, 3 copied ones and no zeros after them.
    const std::int64_t x0 = std::clamp<std::int64_t>(x, 0, iw);
    const std::int64_t x1 = std::clamp<std::int64_t>(x + w, x0, iw);
    const auto src = image.pixels();
    const auto zeros = [&out](std::int64_t pixels) { out.resize(out.size() + std::size_t(pixels) * 4, 0); };
    for (std::int64_t r = 0; r < h; ++r) {
        const std::int64_t yy = y + r;
        // The x1 <= x0 test also catches a rectangle wholly right of the image, where x0 - x would
        // be negative and must not reach zeros().
        if (yy < 0 || yy >= ih || x1 <= x0) {
            zeros(w);
            continue;
        }
        zeros(x0 - x);
        const std::uint8_t* from = src.data() + (yy * iw + x0) * 4;
        out.insert(out.end(), from, from + (x1 - x0) * 4);
        zeros(x + w - x1);
    }
    return out;
}

// n copies of one packed colour from p: one pixel, then the written part
// doubled until the run is full.
void fillPacked(std::uint8_t* p, std::size_t n, std::uint32_t packed)
{
    // The first memcpy writes a whole pixel unconditionally, so an empty run has to leave here.
    if (n == 0) return;
    const std::uint8_t rgba[4] = {std::uint8_t(packed), std::uint8_t(packed >> 8), std::uint8_t(packed >> 16),
        std::uint8_t(packed >> 24)};
    std::memcpy(p, rgba, 4);
    const std::size_t total = n * 4;
    // For n = 5 the filled bytes grow 4, 8, 16, 20. As k never exceeds done, source and
    // destination do not overlap, which memcpy requires.
    for (std::size_t done = 4; done < total;) {
        const std::size_t k = std::min(done, total - done);
        std::memcpy(p + done, p, k);
        done += k;
    }
}

void putPacked(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t packed)
{
    const PixelColor c = PixelColor::fromPacked(packed);
    bytes[offset] = c.r;
    bytes[offset + 1] = c.g;
    bytes[offset + 2] = c.b;
    bytes[offset + 3] = c.a;
}

} // namespace

// Needs x0 <= x1, both inclusive. The row is only read during the call, so the caller may
// overwrite or free it afterwards.
void FillChange::addSpanFromRow(int y, int x0, int x1, const std::uint8_t* row)
{
    spans_.push_back({y, x0, x1});
    count_ += std::int64_t(x1) - x0 + 1;
    bounds_.include(x0, y);
    bounds_.include(x1, y);
    const auto packedAt = [row](int x) {
        const std::uint8_t* p = row + std::size_t(x) * 4;
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    };
    const auto addRun = [this](std::uint32_t packed, std::uint32_t n) {
        // The limit is tested by subtraction because the sum itself could wrap. Runs also merge
        // across spans, so one entry may cover many rows; a full entry is followed by another of
        // the same colour.
        if (!runs_.empty() && runs_.back().color == packed && runs_.back().count <= UINT32_MAX - n)
            runs_.back().count += n;
        else
            runs_.push_back({n, packed});
    };
    // A row of one colour (an empty layer's) is one run: each pixel equals
    // the next exactly when the row equals itself shifted by a pixel.
    if (x1 > x0 && std::memcmp(row + std::size_t(x0) * 4, row + std::size_t(x0 + 1) * 4, std::size_t(x1 - x0) * 4) == 0) {
        addRun(packedAt(x0), std::uint32_t(x1 - x0 + 1));
        return;
    }
    // Pixels A A B give the runs (2, A) and (1, B).
    for (int x = x0; x <= x1;) {
        const std::uint8_t* p = row + std::size_t(x) * 4;
        int end = x + 1;
        while (end <= x1 && std::memcmp(row + std::size_t(end) * 4, p, 4) == 0) ++end;
        addRun(packedAt(x), std::uint32_t(end - x));
        x = end;
    }
}

void FillChange::writeTo(PixelBuffer& image, PixelColor color) const
{
    const int width = image.width();
    const int height = image.height();
    if (spans_.empty() || width <= 0 || height <= 0) return;
    const int across = image.tilesAcross();
    // Spans only mark their tiles here; each marked tile is synced once after the loop, however
    // many rows cross it.
    std::vector<bool> touched(std::size_t(across) * std::size_t(image.tilesDown()), false);
    PixelRect written;
    auto flat = image.mutablePixels();
    for (const FillSpan& s : spans_) {
        if (s.y < 0 || s.y >= height) continue;
        const int x0 = std::max(s.x0, 0);
        const int x1 = std::min(s.x1, width - 1);
        if (x1 < x0) continue;
        fillPacked(flat.data() + (std::size_t(s.y) * std::size_t(width) + std::size_t(x0)) * 4,
            std::size_t(x1 - x0 + 1), color.packed());
        // With 64-pixel tiles, 4 across, a run on row 70 from column 60 to 130 has rowBase 4 and
        // marks tiles 4, 5 and 6.
        const std::size_t rowBase = std::size_t(s.y / PixelBuffer::tileSize) * std::size_t(across);
        for (int t = x0 / PixelBuffer::tileSize; t <= x1 / PixelBuffer::tileSize; ++t) touched[rowBase + std::size_t(t)] = true;
        written.include(x0, s.y);
        written.include(x1, s.y);
    }
    constexpr int T = PixelBuffer::tileSize;
    for (std::size_t t = 0; t < touched.size(); ++t) {
        if (!touched[t]) continue;
        const int tx = int(t % std::size_t(across)) * T;
        const int ty = int(t / std::size_t(across)) * T;
        // Until this call the new colour is only in the flat bytes.
        image.syncTilesFromPixels(tx, ty, tx + T - 1, ty + T - 1);
    }
    image.includeInDirtyRect(written);
}

void FillChange::record(const std::string& actionName, const std::string& iconName, int layerIndex,
    const PixelBuffer& image, const ToolContext& context) const
{
    HistoryManager* history = context.historyManager;
    if (!history || spans_.empty()) return;
    const std::int64_t frameIndex = context.artwork.activeFrameIndex;
    const std::int64_t minX = bounds_.minX;
    const std::int64_t minY = bounds_.minY;
    const std::int64_t w = std::int64_t(bounds_.maxX) - minX + 1;
    const std::int64_t h = std::int64_t(bounds_.maxY) - minY + 1;
    // There is at least one span here, so the box holds at least one pixel and the division below
    // is never by zero.
    const std::int64_t area = w * h;
    // 500 filled pixels in a 100 x 100 box give 0.05, below a tenth in a box over 4096 pixels, so
    // that fill is stored by tiles.
    const double density = double(count_) / double(area);
    const auto check = std::make_shared<const HistoryManager::PositionCheck>(
        HistoryManager::PositionCheck::capture(context.artwork, layerIndex, frameIndex));
    if (density >= HistoryManager::sparseDensity || area <= HistoryManager::sparseArea) {
        auto redo = copyRect(image, minX, minY, w, h);
        // Both sides start as the painted picture, so unfilled pixels in the box are equal in undo
        // and redo. Only the filled runs are then set back.
        auto undo = redo;
        forEachRun([&](int y, int x0, int x1, std::uint32_t old) {
            // Offsets are relative to the box: with its corner at (10, 5) and w = 8, pixel (12, 6)
            // starts at byte (1 * 8 + 2) * 4 = 40.
            fillPacked(undo.data() + std::size_t(((y - minY) * w + (x0 - minX)) * 4), std::size_t(x1 - x0 + 1), old);
        });
        recordBoundingBoxStep(actionName, iconName, {minX, minY, w, h, std::move(undo), layerIndex, frameIndex},
            {minX, minY, w, h, std::move(redo), layerIndex, frameIndex}, *check, context);
        return;
    }

    // Copied out because the closures below outlive this call, and context is only a reference.
    auto get = context.getArtwork;
    auto update = context.updateArtwork;
    // Sparse over a large box: one rectangle per touched tile of the image.
    constexpr std::int64_t T = HistoryManager::captureTileSize;
    const std::int64_t iw = image.width();
    const std::int64_t ih = image.height();
    // Maps a tile's row and column to its index in tiles.undo. The redo entry has the same index,
    // since the two are always appended together.
    std::map<std::pair<std::int64_t, std::int64_t>, std::size_t> tileSlot;
    HistoryPayload::TiledDeltas tiles;
    forEachPixel([&](int x, int y, std::uint32_t old) {
        const std::int64_t row = y / T;
        const std::int64_t column = x / T;
        const std::int64_t x0 = column * T;
        const std::int64_t y0 = row * T;
        if (x0 >= iw || y0 >= ih) return;
        // Tiles at the right and bottom edges are cut to the image: at a width of 100 the second
        // column starts at 64 and is 36 wide.
        const std::int64_t tw = std::min(T, iw - x0);
        const std::int64_t th = std::min(T, ih - y0);
        auto [it, added] = tileSlot.try_emplace({row, column}, tiles.undo.size());
        if (added) {
            // Taken at the tile's first filled pixel and already complete for redo; later pixels
            // of the tile change only the undo copy.
            auto redo = copyRect(image, x0, y0, tw, th);
            tiles.undo.push_back({x0, y0, tw, th, redo, layerIndex, frameIndex});
            tiles.redo.push_back({x0, y0, tw, th, std::move(redo), layerIndex, frameIndex});
        }
        const std::int64_t dx = x - x0;
        const std::int64_t dy = y - y0;
        if (dx < tw && dy < th) putPacked(tiles.undo[it->second].pixels, std::size_t((dy * tw + dx) * 4), old);
    });
    const HistoryPayload payload(std::move(tiles));
    // data owns nothing: it points into the deltas held by payload, which is why each closure
    // carries payload as well.
    const auto* data = payload.get<HistoryPayload::TiledDeltas>();
    history->record(
        actionName, iconName, HistoryActionCategory::pixelChange, std::nullopt, payload,
        [payload, data, get, update, check, layerIndex, frameIndex] {
            // The artwork is fetched through get when the step is replayed, so the closure holds
            // no artwork of its own.
            HistoryManager::applyStrokeTiles(get, layerIndex, frameIndex, data->undo, update, check.get());
        },
        [payload, data, get, update, check, layerIndex, frameIndex] {
            HistoryManager::applyStrokeTiles(get, layerIndex, frameIndex, data->redo, update, check.get());
        });
}

} // namespace ferno
