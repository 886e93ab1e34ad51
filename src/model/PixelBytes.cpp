#include "model/PixelBytes.h"

#include "base/AllocationFaults.h"
#include "model/PixelMemory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace ferno {

namespace {

// Large blocks are mapped straight from the system: their pages are zero and
// untouched until written. The general heap may hand back recycled memory
// that it would have to clear, touching every page of an empty picture.
constexpr std::size_t mapThreshold = std::size_t(1) << 20;

std::atomic<std::size_t> live {0};
std::atomic<std::size_t> peak {0};

void held(std::size_t size)
{
    const std::size_t now = live.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t top = peak.load(std::memory_order_relaxed);
    while (now > top && !peak.compare_exchange_weak(top, now, std::memory_order_relaxed)) { }
}

std::uint8_t* allocateBlock(std::size_t size, bool zeroed)
{
    allocationFaults::check(size);
    if (size >= mapThreshold) {
        void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        // About to be written whole: huge pages save most of the page faults (a hint only).
        if (!zeroed) (void)::madvise(p, size, MADV_HUGEPAGE);
#endif
        return static_cast<std::uint8_t*>(p);
    }
    void* p = zeroed ? std::calloc(size, 1) : std::malloc(size);
    if (!p) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(p);
}

std::uint8_t* allocate(std::size_t size, bool zeroed)
{
    if (size == 0) return nullptr;
    std::uint8_t* data = allocateBlock(size, zeroed);
    held(size);
    return data;
}

// Read-only zero pages behind every block not yet given memory: the largest
// picture a document may hold (16384 x 16384 RGBA). Mapped once, never
// written, so it takes address space only. Larger blocks get memory at once.
constexpr std::size_t zeroRegionSize = std::size_t(1) << 30;

const std::uint8_t* zeroRegion()
{
    static const std::uint8_t* region = [] {
        void* p = ::mmap(nullptr, zeroRegionSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        return p == MAP_FAILED ? nullptr : static_cast<const std::uint8_t*>(p);
    }();
    return region;
}

void release(std::uint8_t* data, std::size_t size)
{
    if (!data) return;
    live.fetch_sub(size, std::memory_order_relaxed);
    if (size >= mapThreshold)
        ::munmap(data, size);
    else
        std::free(data);
}

} // namespace

namespace pixelMemory {

std::size_t liveBytes()
{
    return live.load(std::memory_order_relaxed);
}
std::size_t peakBytes()
{
    return peak.load(std::memory_order_relaxed);
}
void resetPeak()
{
    peak.store(live.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

} // namespace pixelMemory

PixelBytes::PixelBytes(std::size_t size)
    : size_(size)
{
    if (size_ > zeroRegionSize || !zeroRegion()) allocateZeroed();
}

const std::uint8_t* PixelBytes::zeros() const
{
    return zeroRegion();
}

void PixelBytes::allocateZeroed()
{
    data_ = allocate(size_, true);
}

PixelBytes::PixelBytes(std::span<const std::uint8_t> bytes)
    : data_(allocate(bytes.size(), false))
    , size_(bytes.size())
{
    if (size_) std::memcpy(data_, bytes.data(), size_);
}

PixelBytes::PixelBytes(const PixelBytes& other)
    : PixelBytes(other.data_ ? other.span() : std::span<const std::uint8_t>())
{
    if (!other.data_) size_ = other.size_;
}

PixelBytes::PixelBytes(PixelBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr))
    , size_(std::exchange(other.size_, 0))
{
}

PixelBytes& PixelBytes::operator=(const PixelBytes& other)
{
    if (this != &other) *this = PixelBytes(other);
    return *this;
}

PixelBytes& PixelBytes::operator=(PixelBytes&& other) noexcept
{
    if (this != &other) {
        release(data_, size_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

PixelBytes::~PixelBytes()
{
    release(data_, size_);
}

bool operator==(const PixelBytes& a, const PixelBytes& b)
{
    return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.readable(), b.readable(), a.size_) == 0);
}

} // namespace ferno
