/*
 * Turns each way a read can fail into one exception object: the factories choose a kind and a
 * finished message, and the private constructor stores them with a number. Unsupported versions
 * and unknown chunk types carry the value that was read; the other factories store 0. The size
 * refusals take their figures from fileLimits.
 */
#include "formats/FileFormatError.h"

#include "formats/FileLimits.h"

namespace ferno {

namespace {

// "XXXX" for printable tags, else the number in hexadecimal.
std::string tagText(std::uint32_t type)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((type >> shift) & 0xFF);
        // One unprintable byte discards the text gathered so far and gives the whole number,
        // leading zeros kept: 0x4C415952 reads "LAYR", 0x00415952 reads 0x00415952. Bytes from
        // 0x80 up are caught on either kind of char: as negative values by the first test, or by
        // the second.
        if (c < 0x20 || c > 0x7E) {
            static constexpr char digits[] = "0123456789ABCDEF";
            std::string hex = "0x";
            for (int s = 28; s >= 0; s -= 4) hex += digits[(type >> s) & 0xF];
            return hex;
        }
        text += c;
    }
    return "\"" + text + "\"";
}

} // namespace

FileFormatError::FileFormatError(Kind kind, std::uint32_t value, const std::string& message)
    : std::runtime_error(message)
    , kind_(kind)
    , value_(value)
{
}

FileFormatError FileFormatError::unsupportedVersion(std::uint16_t version)
{
    return {Kind::unsupportedVersion, version, "unsupported artwork file version " + std::to_string(version)};
}

FileFormatError FileFormatError::unknownChunkType(std::uint32_t type)
{
    return {Kind::unknownChunkType, type, "unknown chunk type " + tagText(type)};
}

FileFormatError FileFormatError::invalidFormat()
{
    return {Kind::invalidFormat, 0, "not an artwork file: the content is shorter than its header"};
}

FileFormatError FileFormatError::invalidMagic()
{
    return {Kind::invalidMagic, 0, "not an artwork file: wrong signature"};
}

FileFormatError FileFormatError::truncatedFile()
{
    return {Kind::truncatedFile, 0, "the artwork file is cut short inside a chunk"};
}

FileFormatError FileFormatError::invalidChunkData(const std::string& detail)
{
    return {Kind::invalidChunkData, 0, "invalid chunk data: " + detail};
}

FileFormatError FileFormatError::missingHeader()
{
    return {Kind::missingHeader, 0, "the artwork file has no header chunk"};
}

FileFormatError FileFormatError::tooLargeForMemory(std::uint64_t neededBytes, std::uint64_t budgetBytes)
{
    // The budget is half of the memory, so it is doubled for the text: a budget of 8,000,000,000
    // bytes prints "16 GB". The needed size is worded to differ from the budget, not from that
    // doubled figure.
    return {Kind::tooLargeForMemory, 0,
        "The document is too large to open: its pictures need "
            + fileLimits::byteSizesApart(neededBytes, budgetBytes).figure
            + " of memory, more than half of this computer’s memory (" + fileLimits::byteSizeText(budgetBytes * 2)
            + ")."};
}

FileFormatError FileFormatError::outOfMemory()
{
    // Shares the kind of the refusal above, so isTooLarge() holds for it too, but it has no size
    // to quote.
    return {
        Kind::tooLargeForMemory, 0, "The document is too large to open: there is not enough free memory to read it."};
}

FileFormatError FileFormatError::tooManyPixels(std::uint64_t pixels, std::uint64_t limit)
{
    const auto texts = fileLimits::pixelCountsApart(pixels, limit);
    // Both texts come from one call and so have the same precision.
    return {Kind::tooManyPixels, 0,
        "The document is too large to open: its pictures hold " + texts.figure + " pixels, more than the " + texts.limit
            + " one document may hold."};
}

} // namespace ferno
