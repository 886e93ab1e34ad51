#pragma once

#include "model/PixelBytes.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <utility>

namespace ferno {

// A picture's flat array that may be built later from the picture's tiles.
// A picture read from a file holds its tiles only; most cels of a long
// animation are never read flat, so they never pay for a second copy of
// their pixels. The first reader builds the bytes, whichever thread it runs
// on; every holder of the shared block then sees the same bytes.
//
// Whoever holds an unbuilt block must keep its tiles unchanged until the
// block is built (the tiles are what the block stands for).
class LazyPixelBytes {
public:
    explicit LazyPixelBytes(PixelBytes bytes)
        : bytes_(std::move(bytes))
        , size_(bytes_.size())
        , built_(true)
    {
    }
    // `size` bytes that the first reader builds.
    static LazyPixelBytes deferred(std::size_t size) { return LazyPixelBytes(size); }

    // A copy of an unbuilt block is unbuilt as well.
    LazyPixelBytes(const LazyPixelBytes& other)
        : bytes_(other.isBuilt() ? other.bytes_ : PixelBytes())
        , size_(other.size_)
        , built_(other.isBuilt())
    {
    }
    LazyPixelBytes& operator=(const LazyPixelBytes&) = delete;

    std::size_t size() const { return size_; }
    bool isBuilt() const { return built_.load(std::memory_order_acquire); }

    // The bytes; when not built yet, `build()` (returning PixelBytes of
    // size()) makes them first, once, under a lock.
    template <class Build> const PixelBytes& get(Build&& build) const
    {
        if (!isBuilt()) {
            const std::lock_guard lock(mutex_);
            if (!built_.load(std::memory_order_relaxed)) {
                bytes_ = build();
                built_.store(true, std::memory_order_release);
            }
        }
        return bytes_;
    }
    // Writable bytes for the block's only holder; the block must be built.
    PixelBytes& builtBytes() { return bytes_; }

private:
    explicit LazyPixelBytes(std::size_t size)
        : size_(size)
    {
    }

    mutable PixelBytes bytes_;
    std::size_t size_ = 0;
    mutable std::atomic<bool> built_ {false};
    mutable std::mutex mutex_;
};

} // namespace ferno
