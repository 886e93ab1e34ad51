/*
 * Keeps finished frames in a map by index and gives them back by copy. Both store() forms end in
 * the one that takes a vector, which has makeRoom() evict before it inserts. A counter, tick_, is
 * raised on each store and each hit, so the smallest lastUsed marks the frame unused for longest.
 */
#include "render/PlaybackFrameCache.h"

#include <algorithm>
#include <cstring>

namespace ferno {

std::size_t PlaybackFrameCache::capacityFor(int width, int height) const
{
    const std::uint64_t bytes = std::uint64_t(std::max(width, 0)) * std::uint64_t(std::max(height, 0)) * 4;
    if (bytes == 0) return 2;
    // With the default budget of 268435456 bytes, a 1920 x 1080 frame takes 8294400, so 32 fit; a
    // frame bigger than the budget still gets 2.
    return std::max<std::size_t>(2, std::size_t(budget_ / bytes));
}

bool PlaybackFrameCache::restore(
    int frameIndex, std::uint64_t signature, int width, int height, std::span<std::uint8_t> pixels)
{
    const auto it = frames_.find(frameIndex);
    if (it == frames_.end()) {
        ++misses_;
        return false;
    }
    Frame& f = it->second;
    // A destination too small for the frame also drops the entry and counts as a miss.
    if (f.signature != signature || f.width != width || f.height != height || pixels.size() < f.pixels.size()) {
        frames_.erase(it);
        ++misses_;
        return false;
    }
    std::memcpy(pixels.data(), f.pixels.data(), f.pixels.size());
    f.lastUsed = ++tick_;
    ++hits_;
    return true;
}

void PlaybackFrameCache::makeRoom(int frameIndex, int width, int height)
{
    // The frame being replaced goes first, so that storing it again doesn't push out another one.
    frames_.erase(frameIndex);
    const std::size_t capacity = capacityFor(width, height);
    // Stops one below capacity, leaving a place for the frame about to be stored.
    while (frames_.size() >= capacity) {
        auto oldest = frames_.begin();
        for (auto it = frames_.begin(); it != frames_.end(); ++it)
            if (it->second.lastUsed < oldest->second.lastUsed) oldest = it;
        frames_.erase(oldest);
    }
}

void PlaybackFrameCache::store(
    int frameIndex, std::uint64_t signature, int width, int height, std::span<const std::uint8_t> pixels)
{
    if (frameIndex < 0 || width < 1 || height < 1) return;
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    // Must come before the copy, which would otherwise read past the end of the span.
    if (pixels.size() < bytes) return;
    store(frameIndex, signature, width, height, std::vector<std::uint8_t>(pixels.begin(), pixels.begin() + std::ptrdiff_t(bytes)));
}

void PlaybackFrameCache::store(
    int frameIndex, std::uint64_t signature, int width, int height, std::vector<std::uint8_t>&& pixels)
{
    if (frameIndex < 0 || width < 1 || height < 1) return;
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    if (pixels.size() < bytes) return;
    // Trims surplus bytes, so restore() copies exactly one canvas.
    pixels.resize(bytes);
    makeRoom(frameIndex, width, height);
    Frame f;
    f.signature = signature;
    f.width = width;
    f.height = height;
    f.pixels = std::move(pixels);
    f.lastUsed = ++tick_;
    frames_[frameIndex] = std::move(f);
}

bool PlaybackFrameCache::holds(int frameIndex, std::uint64_t signature, int width, int height) const
{
    const auto it = frames_.find(frameIndex);
    return it != frames_.end() && it->second.signature == signature && it->second.width == width
        && it->second.height == height;
}

void PlaybackFrameCache::clear()
{
    if (frames_.empty()) return;
    frames_.clear();
    resetCounters();
}

} // namespace ferno
