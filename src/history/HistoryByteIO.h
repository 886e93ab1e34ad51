#pragma once

// Big-endian fields of the history stream, with every read checked against
// the bytes that remain.

#include "history/HistoryFileError.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ferno::historyio {

// Whether n bytes remain at offset (no overflow for any n).
inline bool has(std::span<const std::uint8_t> bytes, std::size_t offset, std::uint64_t n)
{
    return offset <= bytes.size() && n <= bytes.size() - offset;
}

inline void need(std::span<const std::uint8_t> bytes, std::size_t offset, std::uint64_t n)
{
    if (!has(bytes, offset, n)) throw HistoryFileError::invalidFormat();
}

template <class T> T readBig(std::span<const std::uint8_t> bytes, std::size_t& offset)
{
    need(bytes, offset, sizeof(T));
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v = v << 8 | bytes[offset + i];
    offset += sizeof(T);
    return static_cast<T>(v);
}

template <class T> void writeBig(std::vector<std::uint8_t>& out, T value)
{
    const auto v = static_cast<std::uint64_t>(value);
    for (std::size_t i = sizeof(T); i-- > 0;) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void append(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Checked narrowing for the writer: a value outside the field fails.
template <class T> T fit(std::int64_t value, const char* field)
{
    if (!std::in_range<T>(value)) throw HistoryFileError::valueOutOfRange(field);
    return static_cast<T>(value);
}
template <class T> T fitSize(std::size_t value, const char* field)
{
    if (!std::in_range<T>(value)) throw HistoryFileError::valueOutOfRange(field);
    return static_cast<T>(value);
}

} // namespace ferno::historyio
