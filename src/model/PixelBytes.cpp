#include "model/PixelBytes.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace ferno {

namespace {

std::uint8_t* allocateZeroed(std::size_t size)
{
    if (size == 0) return nullptr;
    void* p = std::calloc(size, 1);
    if (!p) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(p);
}

constexpr std::size_t hugePage = std::size_t(2) << 20;

// Memory that is about to be written whole: for large blocks, 2 MiB aligned
// and marked for transparent huge pages (a hint the kernel may ignore).
std::uint8_t* allocateForCopy(std::size_t size)
{
    if (size < 2 * hugePage) {
        if (size == 0) return nullptr;
        void* p = std::malloc(size);
        if (!p) throw std::bad_alloc();
        return static_cast<std::uint8_t*>(p);
    }
    const std::size_t rounded = (size + hugePage - 1) / hugePage * hugePage;
    void* p = std::aligned_alloc(hugePage, rounded);
    if (!p) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    (void)::madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return static_cast<std::uint8_t*>(p);
}

} // namespace

PixelBytes::PixelBytes(std::size_t size)
    : data_(allocateZeroed(size))
    , size_(size)
{
}

PixelBytes::PixelBytes(std::span<const std::uint8_t> bytes)
    : data_(allocateForCopy(bytes.size())), size_(bytes.size())
{
    if (size_) std::memcpy(data_, bytes.data(), size_);
}

PixelBytes::PixelBytes(const PixelBytes& other)
    : PixelBytes(other.span())
{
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
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

PixelBytes::~PixelBytes()
{
    std::free(data_);
}

bool operator==(const PixelBytes& a, const PixelBytes& b)
{
    return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.data_, b.data_, a.size_) == 0);
}

} // namespace ferno
