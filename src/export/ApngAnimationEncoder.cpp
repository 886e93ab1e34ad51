/*
 * Codes frames against one shared palette while the animation's colours fit it, and changes to
 * RGBA for good at the first frame that doesn't. Each picture is first cut down to its changed
 * rectangle. While the palette holds, coded frames are queued and reach the writer in finish();
 * after the change they go to it directly. Either way the writer gets them in the order they were
 * added, each clear just before its frame.
 */
#include "export/ApngAnimationEncoder.h"

#include "platform/image/PngCodec.h"

namespace ferno {

ApngAnimationEncoder::ApngAnimationEncoder(int width, int height, std::uint32_t numPlays)
    : writer_(width, height, numPlays)
    , changes_(width, height, {})
{
}

void ApngAnimationEncoder::addFrame(std::span<const std::uint8_t> rgba, std::pair<std::uint16_t, std::uint16_t> delay)
{
    const FrameChange& c = changes_.add(rgba);
    put(c.pixels, {c.x, c.y, c.width, c.height, c.blendOver}, delay, c.clearBefore);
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
            // Runs of one colour skip the map lookup. The index test is needed for the first
            // pixel, as transparent black equals the starting value 0 without having an index yet.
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
        // The queue has to be emptied before the current frame is written below, or the frames
        // would be out of order.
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
            // Each frame gets the palette as it stood when coded: one coded at 10 colours is
            // passed the first 10, even if the palette later grew to 40.
            writer_.addIndexedPng(p.png, p.region, p.delay, std::span(palette_).first(p.paletteSize));
        }
        pending_.clear();
    }
    return writer_.finish();
}

} // namespace ferno
