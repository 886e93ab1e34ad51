#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ferno {

// A fixed-length block of bytes that starts out zero. Large blocks are mapped
// from the system, so one the program never writes (the flat array of an
// empty cel) stays as untouched, unbacked pages.
class PixelBytes {
public:
    PixelBytes() = default;
    // `size` zero bytes. Throws std::bad_alloc when the memory is not there.
    explicit PixelBytes(std::size_t size);
    // A copy of the bytes. Large copies ask for huge pages, since every
    // byte is written at once and 4 KiB page faults would dominate.
    explicit PixelBytes(std::span<const std::uint8_t> bytes);
    PixelBytes(const PixelBytes& other);
    PixelBytes(PixelBytes&& other) noexcept;
    PixelBytes& operator=(const PixelBytes& other);
    PixelBytes& operator=(PixelBytes&& other) noexcept;
    ~PixelBytes();

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::uint8_t& operator[](std::size_t i) { return data_[i]; }
    std::uint8_t operator[](std::size_t i) const { return data_[i]; }
    std::uint8_t* begin() { return data_; }
    std::uint8_t* end() { return data_ + size_; }
    const std::uint8_t* begin() const { return data_; }
    const std::uint8_t* end() const { return data_ + size_; }
    std::span<std::uint8_t> span() { return {data_, size_}; }
    std::span<const std::uint8_t> span() const { return {data_, size_}; }

    friend bool operator==(const PixelBytes& a, const PixelBytes& b);

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace ferno
