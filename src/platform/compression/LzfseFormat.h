#pragma once

// Constants and small building blocks of the LZFSE stream format shared by
// the encoder and the decoder. Internal to the codec.

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace ferno::lzfse::detail {

// Block magics, read as little-endian 32-bit words.
inline constexpr std::uint32_t kEndOfStreamMagic = 0x24787662; // "bvx$"
inline constexpr std::uint32_t kRawMagic = 0x2d787662; // "bvx-"
inline constexpr std::uint32_t kV1Magic = 0x31787662; // "bvx1"
inline constexpr std::uint32_t kV2Magic = 0x32787662; // "bvx2"
inline constexpr std::uint32_t kLzvnMagic = 0x6e787662; // "bvxn"

inline constexpr int kLSymbols = 20;
inline constexpr int kMSymbols = 20;
inline constexpr int kDSymbols = 64;
inline constexpr int kLiteralSymbols = 256;
inline constexpr int kLStates = 64;
inline constexpr int kMStates = 64;
inline constexpr int kDStates = 256;
inline constexpr int kLiteralStates = 1024;

// What the reference decoders accept per block; our encoder stays within it.
inline constexpr std::uint32_t kMatchesPerBlock = 10000;
inline constexpr std::uint32_t kLiteralsPerBlock = 4 * kMatchesPerBlock;

inline constexpr std::uint32_t kMaxLValue = 315;
inline constexpr std::uint32_t kMaxMValue = 2359;
inline constexpr std::uint32_t kMaxDValue = 262139;

// Size of the stored (uncompressed-table) block header "bvx1": 770 bytes of
// fields and 2 bytes of padding to a multiple of 4, as other decoders read it.
inline constexpr std::size_t kV1HeaderSize = 772;
// Fixed part of the "bvx2" header before its packed frequency tables.
inline constexpr std::size_t kV2FixedHeaderSize = 32;

inline constexpr std::array<std::uint8_t, kLSymbols> kLExtraBits
    = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 5, 8};
inline constexpr std::array<std::int32_t, kLSymbols> kLBaseValue
    = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 28, 60};
inline constexpr std::array<std::uint8_t, kMSymbols> kMExtraBits
    = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 5, 8, 11};
inline constexpr std::array<std::int32_t, kMSymbols> kMBaseValue
    = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 24, 56, 312};
inline constexpr std::array<std::uint8_t, kDSymbols> kDExtraBits
    = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8, 9, 9,
        9, 9, 10, 10, 10, 10, 11, 11, 11, 11, 12, 12, 12, 12, 13, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15};
inline constexpr std::array<std::int32_t, kDSymbols> kDBaseValue = {0, 1, 2, 3, 4, 6, 8, 10, 12, 16, 20, 24, 28, 36, 44,
    52, 60, 76, 92, 108, 124, 156, 188, 220, 252, 316, 380, 444, 508, 636, 764, 892, 1020, 1276, 1532, 1788, 2044, 2556,
    3068, 3580, 4092, 5116, 6140, 7164, 8188, 10236, 12284, 14332, 16380, 20476, 24572, 28668, 32764, 40956, 49148,
    57340, 65532, 81916, 98300, 114684, 131068, 163836, 196604, 229372};

inline std::uint32_t load32(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    return v;
}

inline std::uint64_t load64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

inline void store32(std::uint8_t* p, std::uint32_t v)
{
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

inline void store64(std::uint8_t* p, std::uint64_t v)
{
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

// Bits needed by an FSE state of a symbol with normalized frequency f in a
// table of nstates states: the k with nstates <= (f << k) < 2 * nstates.
inline int fseShift(int f, int nstates)
{
    return std::countl_zero(static_cast<std::uint32_t>(f)) - std::countl_zero(static_cast<std::uint32_t>(nstates));
}

// The frequency tables of a "bvx2" header use a fixed prefix code read from
// the low bits up. Returns the value and sets nbits.
inline int decodeFreqValue(std::uint32_t bits, int& nbits)
{
    static constexpr std::int8_t kNBits[32]
        = {2, 3, 2, 5, 2, 3, 2, 8, 2, 3, 2, 5, 2, 3, 2, 14, 2, 3, 2, 5, 2, 3, 2, 8, 2, 3, 2, 5, 2, 3, 2, 14};
    static constexpr std::int8_t kValue[32]
        = {0, 2, 1, 4, 0, 3, 1, -1, 0, 2, 1, 5, 0, 3, 1, -1, 0, 2, 1, 6, 0, 3, 1, -1, 0, 2, 1, 7, 0, 3, 1, -1};
    const std::uint32_t b = bits & 31;
    nbits = kNBits[b];
    if (nbits == 8) return 8 + static_cast<int>((bits >> 4) & 0xf);
    if (nbits == 14) return 24 + static_cast<int>((bits >> 4) & 0x3ff);
    return kValue[b];
}

inline std::uint32_t encodeFreqValue(int value, int& nbits)
{
    switch (value) {
    case 0:
        nbits = 2;
        return 0;
    case 1:
        nbits = 2;
        return 2;
    case 2:
        nbits = 3;
        return 1;
    case 3:
        nbits = 3;
        return 5;
    case 4:
        nbits = 5;
        return 3;
    case 5:
        nbits = 5;
        return 11;
    case 6:
        nbits = 5;
        return 19;
    case 7:
        nbits = 5;
        return 27;
    default:
        break;
    }
    if (value < 24) {
        nbits = 8;
        return 7 + (static_cast<std::uint32_t>(value - 8) << 4);
    }
    nbits = 14;
    return (static_cast<std::uint32_t>(value - 24) << 4) + 15;
}

} // namespace ferno::lzfse::detail
