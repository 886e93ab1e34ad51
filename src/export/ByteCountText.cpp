/*
 * Picks the unit by the rounded figure, not the raw count, and writes the decimals with to_chars,
 * which ignores the locale.
 */
#include "export/ByteCountText.h"

#include <charconv>
#include <cmath>

namespace ferno {

namespace {

std::string fixed(double value, int digits)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
    return end.ec == std::errc() ? std::string(text, end.ptr) : std::string("0");
}

} // namespace

std::string formatByteCount(std::uint64_t bytes)
{
    constexpr double kilo = 1024.0, mega = kilo * 1024.0, giga = mega * 1024.0;
    if (bytes < 1024) return std::to_string(bytes) + " B";
    const double b = double(bytes);
    // Each unit while its rounded figure stays below the next unit's 1.
    if (std::round(b / kilo) < 1024) return std::to_string(std::uint64_t(std::round(b / kilo))) + " KB";
    // Compares in tenths, the precision shown: 1023.95 MB rounds to 10240 tenths and so reads
    // "1.00 GB".
    if (std::round(b / mega * 10) < 10240) return fixed(b / mega, 1) + " MB";
    return fixed(b / giga, 2) + " GB";
}

} // namespace ferno
