#include "model/PixelBytes.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace ferno {

namespace {

std::uint8_t* allocateZeroed(std::size_t size)
{
    if (size == 0) return nullptr;
    void* p = std::calloc(size, 1);
    if (!p) throw std::bad_alloc();
    return static_cast<std::uint8_t*>(p);
}

} // namespace

PixelBytes::PixelBytes(std::size_t size)
    : data_(allocateZeroed(size))
    , size_(size)
{
}

PixelBytes::PixelBytes(std::span<const std::uint8_t> bytes)
    : PixelBytes(bytes.size())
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
