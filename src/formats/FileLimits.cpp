/*
 * Works out how much memory, text and JSON a document file may take, and words those sizes for
 * people. The pixel budget comes from the machine's memory, can be lowered through one atomic
 * shared by the whole process, and feeds the stream bound. The record bounds depend on picture
 * sides instead, which are clamped before any product is formed. The wording functions try coarse
 * forms first and move to finer ones while figure and limit read alike.
 */
#include "formats/FileLimits.h"

#include "model/PixelTile.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <initializer_list>
#include <string>

#include <unistd.h>

namespace ferno::fileLimits {

std::uint64_t physicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 on failure, which the casts below would turn into a huge size; 0 makes
    // pixelMemoryBudget() use its fixed 4 GiB.
    if (pages <= 0 || pageSize <= 0) return 0;
    return std::uint64_t(pages) * std::uint64_t(pageSize);
}

namespace {

// 0: the machine's own budget.
std::atomic<std::uint64_t> loweredBudget {0};

} // namespace

std::uint64_t pixelMemoryBudget()
{
    // Measured once, on the first call; the lowered value is loaded afresh each time, so a change
    // to it takes effect at the next call.
    static const std::uint64_t budget = [] {
        const std::uint64_t memory = physicalMemoryBytes();
        return memory ? memory / 2 : std::uint64_t(4) << 30;
    }();
    const std::uint64_t lowered = loweredBudget.load(std::memory_order_relaxed);
    return lowered && lowered < budget ? lowered : budget;
}

// Stores at least 1, because 0 means that nothing is lowered. The exchange keeps the previous
// value, so these objects can nest.
LoweredPixelMemoryBudget::LoweredPixelMemoryBudget(std::uint64_t bytes)
    : was_(loweredBudget.exchange(std::max<std::uint64_t>(bytes, 1)))
{
}

// Nested objects must end in reverse order of creation, or an outer value is overwritten by a
// stale one.
LoweredPixelMemoryBudget::~LoweredPixelMemoryBudget() { loweredBudget.store(was_); }

std::size_t maxArtworkStreamBytes()
{
    // A budget of 8 GiB gives 4 + 2 * 8 = 20 GiB.
    constexpr std::uint64_t records = std::uint64_t(1) << 32;
    return std::size_t(std::min<std::uint64_t>(records + 2 * pixelMemoryBudget(), std::uint64_t(1) << 48));
}

namespace {

constexpr std::uint64_t mebibyte = std::uint64_t(1) << 20;

// Bytes and values, capped so that sums of them cannot overflow.
std::size_t capped(std::uint64_t n)
{
    return std::size_t(std::min<std::uint64_t>(n, std::uint64_t(1) << 48));
}

std::uint64_t side(std::int64_t v)
{
    // Negative sides become 0 before the cast, which would otherwise make them enormous.
    return std::uint64_t(std::clamp<std::int64_t>(v, 0, maxPictureSide));
}

} // namespace

RecordBound celRecordBound(std::int64_t width, std::int64_t height)
{
    const std::uint64_t w = side(width), h = side(height);
    // Each side is rounded up to whole tiles before multiplying: with tiles of 64, a 100 x 50
    // picture takes 2 x 1 tiles, 8,192 grid pixels.
    const std::uint64_t grid = (w + PixelTile::size - 1) / PixelTile::size
        * ((h + PixelTile::size - 1) / PixelTile::size) * PixelTile::size * PixelTile::size;
    // For that picture: 16,777,216 + 128 * 8,192 = 17,825,792 bytes, and 262,144 + 30,000 + 8 =
    // 292,152 values.
    return {capped(16 * mebibyte + 128 * grid), capped((std::uint64_t(1) << 18) + 6 * w * h + grid / 1024)};
}

RecordBound anyCelRecordBound()
{
    return celRecordBound(maxPictureSide, maxPictureSide);
}

std::size_t celBytesBeforePicture(std::int64_t canvasWidth, std::int64_t canvasHeight)
{
    return capped(16 * mebibyte + 12 * side(canvasWidth) * side(canvasHeight));
}

RecordBound layerRecordBound(std::int64_t canvasWidth, std::int64_t canvasHeight)
{
    const std::uint64_t w = side(canvasWidth), h = side(canvasHeight);
    // Four bytes a pixel, eight more a row and a mebibyte to spare, then four Base64 characters
    // for every three bytes: 300 x 100 gives 1,169,376 bytes and 1,559,168 characters.
    const std::uint64_t picture = (w * h * 4 + h * 8 + mebibyte) / 3 * 4;
    return {capped(16 * mebibyte + picture + maxTextCharacters * textBytesPerCharacter),
        (std::size_t(1) << 18) + maxTextCharacters * textValuesPerCharacter};
}

namespace {

// One decimal below `decimalsBelow`, none above: "2.1", "537".
std::string roundedText(double value, double decimalsBelow = 10)
{
    // The number of decimals is chosen before rounding, so 9.96 prints "10.0" while 10 prints
    // "10". to_chars writes no terminator, hence the explicit end.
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

namespace {

std::string groupedDigits(std::uint64_t value)
{
    std::string digits = std::to_string(value);
    // Works from the right, so an inserted comma never shifts the places still to come: 1234567,
    // 1234,567, 1,234,567.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

// `unit`s, rounded to the nearest, with grouped digits: "34,393 million".
std::string wholeUnits(std::uint64_t value, std::uint64_t unit, const char* name)
{
    return groupedDigits((value + unit / 2) / unit) + name;
}

FiguresApart firstApart(
    std::uint64_t figure, std::uint64_t limit, std::initializer_list<std::string (*)(std::uint64_t)> forms)
{
    // One pixel over 2^35 reads "34.4 billion" like its limit, then "34,360 million" like it, and
    // only the full digits differ. Equal inputs end with the last form, still alike.
    FiguresApart texts;
    for (const auto form : forms) {
        texts = {form(figure), form(limit)};
        if (texts.figure != texts.limit) break;
    }
    return texts;
}

} // namespace

std::string pixelCountText(std::uint64_t pixels)
{
    if (pixels >= 1000000000) return roundedText(double(pixels) / 1e9, 100) + " billion";
    if (pixels >= 1000000) return roundedText(double(pixels) / 1e6, 100) + " million";
    return groupedDigits(pixels);
}

FiguresApart pixelCountsApart(std::uint64_t pixels, std::uint64_t limit)
{
    // The middle form keeps plain digits below a million, where whole millions would say 0 or 1.
    return firstApart(pixels, limit,
        {pixelCountText,
            [](std::uint64_t n) { return n >= 1000000 ? wholeUnits(n, 1000000, " million") : groupedDigits(n); },
            groupedDigits});
}

FiguresApart byteSizesApart(std::uint64_t bytes, std::uint64_t limit)
{
    // 340,000 against 320,000 bytes gives "0.3 MB" twice, then "0 MB" twice, so the exact byte
    // counts are used.
    return firstApart(bytes, limit,
        {byteSizeText, [](std::uint64_t n) { return wholeUnits(n, 1000000, " MB"); },
            [](std::uint64_t n) { return groupedDigits(n) + " bytes"; }});
}

} // namespace ferno::fileLimits
