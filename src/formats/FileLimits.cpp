#include "formats/FileLimits.h"

#include <charconv>

#include <unistd.h>

namespace ferno::fileLimits {

std::uint64_t physicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return std::uint64_t(pages) * std::uint64_t(pageSize);
}

std::uint64_t pixelMemoryBudget()
{
    static const std::uint64_t budget = [] {
        const std::uint64_t memory = physicalMemoryBytes();
        return memory ? memory / 2 : std::uint64_t(4) << 30;
    }();
    return budget;
}

std::string byteSizeText(std::uint64_t bytes)
{
    const char* unit = "MB";
    double value = double(bytes) / 1e6;
    if (bytes >= 1000000000) {
        unit = "GB";
        value = double(bytes) / 1e9;
    }
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, value < 10 ? 1 : 0).ptr;
    return std::string(text, end) + " " + unit;
}

} // namespace ferno::fileLimits
