#pragma once

// A whole number as decimal text, locale-free (Qt switches the C locale).

#include <charconv>
#include <cstdint>
#include <string>

namespace ferno {

inline std::string decimalText(std::int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace ferno
