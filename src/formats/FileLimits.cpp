#include "formats/FileLimits.h"

#include <charconv>
#include <string>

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

namespace {

// One decimal below `decimalsBelow`, none above: "2.1", "537".
std::string roundedText(double value, double decimalsBelow = 10)
{
    char text[32];
    const auto end
        = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, value < decimalsBelow ? 1 : 0).ptr;
    return std::string(text, end);
}

} // namespace

std::string byteSizeText(std::uint64_t bytes)
{
    if (bytes >= 1000000000) return roundedText(double(bytes) / 1e9) + " GB";
    return roundedText(double(bytes) / 1e6) + " MB";
}

std::string pixelCountText(std::uint64_t pixels)
{
    // A limit and a count just past it still read apart: "34.6 billion", "34.4 billion".
    if (pixels >= 1000000000) return roundedText(double(pixels) / 1e9, 100) + " billion";
    if (pixels >= 1000000) return roundedText(double(pixels) / 1e6, 100) + " million";
    std::string digits = std::to_string(pixels);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

} // namespace ferno::fileLimits
