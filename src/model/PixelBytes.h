#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace ferno {

// A fixed-length block of bytes that starts out zero. A block is given
// memory only when it is first reached for writing (a non-const accessor):
// until then it reads as zeros from one shared read-only zero region, so the
// flat array of an empty cel reserves nothing. Large blocks are mapped from
// the system, so a block that is written in a few places stays mostly as
// untouched, unbacked pages.
class PixelBytes {
public:
    PixelBytes() = default;
    // `size` zero bytes, not yet given memory. Throws std::bad_alloc when
    // the memory is not there at the first write.
    explicit PixelBytes(std::size_t size);
    // A copy of the bytes. Large copies ask for huge pages, since every
    // byte is written at once and 4 KiB page faults would dominate.
    explicit PixelBytes(std::span<const std::uint8_t> bytes);
    // A copy of a block not yet given memory is not given any either.
    PixelBytes(const PixelBytes& other);
    PixelBytes(PixelBytes&& other) noexcept;
    PixelBytes& operator=(const PixelBytes& other);
    PixelBytes& operator=(PixelBytes&& other) noexcept;
    ~PixelBytes();

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Whether the block holds memory of its own (it has been reached for writing).
    bool isAllocated() const { return data_ != nullptr; }
    std::uint8_t* data() { return writable(); }
    const std::uint8_t* data() const { return readable(); }
    std::uint8_t& operator[](std::size_t i) { return writable()[i]; }
    std::uint8_t operator[](std::size_t i) const { return readable()[i]; }
    std::uint8_t* begin() { return writable(); }
    std::uint8_t* end() { return writable() + size_; }
    const std::uint8_t* begin() const { return readable(); }
    const std::uint8_t* end() const { return readable() + size_; }
    std::span<std::uint8_t> span() { return {writable(), size_}; }
    std::span<const std::uint8_t> span() const { return {readable(), size_}; }

    friend bool operator==(const PixelBytes& a, const PixelBytes& b);

private:
    const std::uint8_t* readable() const { return data_ || size_ == 0 ? data_ : zeros(); }
    std::uint8_t* writable()
    {
        if (!data_ && size_ != 0) allocateZeroed();
        return data_;
    }
    const std::uint8_t* zeros() const;
    void allocateZeroed();

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace ferno
