#include "export/ApngAnimationEncoder.h"

#include "platform/image/ImageCodingError.h"
#include "platform/image/PngCodec.h"

#include <algorithm>
#include <cstring>

namespace ferno {

namespace {

std::uint8_t alphaOf(std::uint32_t v)
{
    std::uint8_t bytes[4];
    std::memcpy(bytes, &v, 4);
    return bytes[3];
}

struct Bounds {
    int minX, maxX, minY = -1, maxY = -1;
    explicit Bounds(int width)
        : minX(width)
        , maxX(-1)
    {
    }
    void addRow(int y, int lo, int hi)
    {
        if (hi < 0) return;
        minX = std::min(minX, lo);
        maxX = std::max(maxX, hi);
        if (minY < 0) minY = y;
        maxY = y;
    }
    bool empty() const { return minY < 0; }
    std::int64_t area() const { return empty() ? 0 : std::int64_t(maxX - minX + 1) * (maxY - minY + 1); }
};

// Columns where a row of the new frame differs from what is shown below it;
// pixels in [clearFrom, clearTo) count as cleared to transparent.
void rowDifference(const std::uint32_t* next, const std::uint32_t* shown, int width, int clearFrom, int clearTo,
    int& lo, int& hi)
{
    lo = width;
    hi = -1;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t below = x >= clearFrom && x < clearTo ? 0 : shown[x];
        if (next[x] != below) {
            lo = x;
            break;
        }
    }
    if (lo == width) return;
    for (int x = width - 1; x >= lo; --x) {
        const std::uint32_t below = x >= clearFrom && x < clearTo ? 0 : shown[x];
        if (next[x] != below) {
            hi = x;
            break;
        }
    }
}

} // namespace

ApngAnimationEncoder::ApngAnimationEncoder(int width, int height, std::uint32_t numPlays)
    : width_(width)
    , height_(height)
    , writer_(width, height, numPlays)
{
}

void ApngAnimationEncoder::addFrame(std::span<const std::uint8_t> rgba, std::pair<std::uint16_t, std::uint16_t> delay)
{
    const std::size_t count = std::size_t(width_) * std::size_t(height_);
    if (rgba.size() < count * 4)
        throw ImageCodingError(ImageCodingError::Kind::invalidInput, "Not enough pixels for a PNG frame");
    next_.resize(count);
    std::memcpy(next_.data(), rgba.data(), count * 4);
    for (std::uint32_t& v : next_)
        if (alphaOf(v) == 0) v = 0;

    if (!started_) {
        last_ = {0, 0, width_, height_, false};
        put(next_, last_, delay, false);
        shown_.swap(next_);
        started_ = true;
        return;
    }

    // Leave the last frame, or clear its rectangle: whichever leaves the
    // smaller rectangle of change.
    const std::size_t w = std::size_t(width_);
    Bounds kept(width_), cleared(width_);
    for (int y = 0; y < height_; ++y) {
        const std::uint32_t* n = next_.data() + std::size_t(y) * w;
        const std::uint32_t* s = shown_.data() + std::size_t(y) * w;
        int lo, hi;
        rowDifference(n, s, width_, 0, 0, lo, hi);
        kept.addRow(y, lo, hi);
        if (y >= last_.y && y < last_.y + last_.height)
            rowDifference(n, s, width_, last_.x, last_.x + last_.width, lo, hi);
        cleared.addRow(y, lo, hi);
    }
    const bool clear = cleared.area() < kept.area();
    if (clear) {
        for (int y = last_.y; y < last_.y + last_.height; ++y)
            std::fill_n(shown_.begin() + std::ptrdiff_t(std::size_t(y) * w + std::size_t(last_.x)), last_.width, 0u);
    }
    const Bounds& change = clear ? cleared : kept;
    ApngRegion region = change.empty()
        ? ApngRegion {0, 0, 1, 1, true} // nothing changed: one pixel drawn over, changing nothing
        : ApngRegion {change.minX, change.minY, change.maxX - change.minX + 1, change.maxY - change.minY + 1, true};

    // Drawing over is exact where the new pixel is opaque or lands on a
    // transparent one; elsewhere the rectangle replaces what lies below.
    for (int y = region.y; y < region.y + region.height && region.blendOver; ++y)
        for (int x = region.x; x < region.x + region.width; ++x) {
            const std::size_t i = std::size_t(y) * w + std::size_t(x);
            if (next_[i] != shown_[i] && alphaOf(next_[i]) != 255 && alphaOf(shown_[i]) != 0) {
                region.blendOver = false;
                break;
            }
        }
    std::vector<std::uint32_t> pixels(std::size_t(region.width) * std::size_t(region.height));
    std::size_t at = 0;
    for (int y = region.y; y < region.y + region.height; ++y)
        for (int x = region.x; x < region.x + region.width; ++x) {
            const std::size_t i = std::size_t(y) * w + std::size_t(x);
            pixels[at++] = region.blendOver && next_[i] == shown_[i] ? 0 : next_[i];
        }
    put(pixels, region, delay, clear);
    shown_.swap(next_);
    last_ = region;
}

namespace {

std::span<const std::uint8_t> bytesOf(const std::vector<std::uint32_t>& pixels)
{
    return {reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size() * 4};
}

} // namespace

void ApngAnimationEncoder::put(const std::vector<std::uint32_t>& pixels, const ApngRegion& region,
    std::pair<std::uint16_t, std::uint16_t> delay, bool clearBefore)
{
    if (indexing_) {
        std::vector<std::uint8_t> indices(pixels.size());
        bool fits = true;
        std::uint32_t lastColour = 0;
        int lastIndex = -1;
        for (std::size_t i = 0; i < pixels.size() && fits; ++i) {
            const std::uint32_t c = pixels[i];
            if (c != lastColour || lastIndex < 0) {
                const auto it = paletteIndex_.find(c);
                if (it != paletteIndex_.end()) {
                    lastIndex = it->second;
                } else if (palette_.size() < 256) {
                    lastIndex = int(palette_.size());
                    paletteIndex_.emplace(c, std::uint8_t(lastIndex));
                    palette_.push_back(c);
                } else {
                    fits = false;
                    break;
                }
                lastColour = c;
            }
            indices[i] = std::uint8_t(lastIndex);
        }
        if (fits) {
            // Coded now against the palette so far: indices keep their
            // colours as it grows, so only the small coding is kept.
            pending_.push_back({region, delay, clearBefore,
                encodePngIndexed(indices, region.width, region.height, palette_), palette_.size()});
            return;
        }
        // More colours than a palette holds: what was kept goes out as
        // RGBA, and so does everything after.
        indexing_ = false;
        for (const Pending& p : pending_) {
            const RgbaImage image = decodePng(p.png);
            if (p.clearBefore) writer_.clearPreviousFrame();
            writer_.addFrame(image.pixels, p.region, p.delay);
        }
        pending_.clear();
        paletteIndex_.clear();
    }
    if (clearBefore) writer_.clearPreviousFrame();
    writer_.addFrame(bytesOf(pixels), region, delay);
}

std::vector<std::uint8_t> ApngAnimationEncoder::finish()
{
    if (indexing_) {
        for (const Pending& p : pending_) {
            if (p.clearBefore) writer_.clearPreviousFrame();
            writer_.addIndexedPng(p.png, p.region, p.delay, std::span(palette_).first(p.paletteSize));
        }
        pending_.clear();
    }
    return writer_.finish();
}

} // namespace ferno
