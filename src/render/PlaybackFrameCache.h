#pragma once

// Composited frames kept while the timeline plays, so that a loop shows a
// frame it has already made by copying it back instead of compositing again.
//
// Entries are keyed by frame index and carry the signature of what the
// frame showed and the canvas size; one whose signature or size no longer
// matches is dropped when it is asked for. So neither a change of the
// shown frame nor a rebuilt layer stack has to empty the cache for it to
// stay correct, and the cache can hit on the second pass of a loop.
// Bounded by a byte budget, yet never fewer than two frames; the least
// recently used frame goes first.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace ferno {

class PlaybackFrameCache {
public:
    static constexpr std::size_t defaultBudgetBytes = std::size_t(256) << 20;

    explicit PlaybackFrameCache(std::size_t budgetBytes = defaultBudgetBytes) : budget_(budgetBytes) {}

    // How many frames of that canvas size the budget holds (at least 2).
    std::size_t capacityFor(int width, int height) const;

    // Copies the cached frame into `pixels` (width x height x 4 bytes) when
    // one with this signature and size is kept. Counts a hit or a miss.
    bool restore(int frameIndex, std::uint64_t signature, int width, int height, std::span<std::uint8_t> pixels);
    // Keeps a copy of the frame, evicting the least recently used ones
    // over capacity. Negative indices and empty canvases are not kept.
    void store(int frameIndex, std::uint64_t signature, int width, int height, std::span<const std::uint8_t> pixels);
    // The same, keeping the bytes given (width x height x 4 of them).
    void store(int frameIndex, std::uint64_t signature, int width, int height, std::vector<std::uint8_t>&& pixels);
    // Whether restore would succeed, counting nothing.
    bool holds(int frameIndex, std::uint64_t signature, int width, int height) const;

    // Empties the cache and zeroes the counters (an empty cache stays as it is).
    void clear();
    void resetCounters() { hits_ = misses_ = 0; }

    std::size_t size() const { return frames_.size(); }
    bool contains(int frameIndex) const { return frames_.contains(frameIndex); }
    std::uint64_t hits() const { return hits_; }
    std::uint64_t misses() const { return misses_; }

private:
    void makeRoom(int frameIndex, int width, int height);

    struct Frame {
        std::uint64_t signature = 0;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels;
        std::uint64_t lastUsed = 0;
    };
    std::size_t budget_;
    std::unordered_map<int, Frame> frames_;
    std::uint64_t tick_ = 0;
    std::uint64_t hits_ = 0;
    std::uint64_t misses_ = 0;
};

} // namespace ferno
