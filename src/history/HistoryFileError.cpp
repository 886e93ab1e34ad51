/*
 * Each factory here pairs a kind with a finished message, and the private constructor makes these
 * functions the way to build the error. Several share a kind, so kind() alone cannot tell them
 * apart; only the text does.
 */
#include "history/HistoryFileError.h"

#include <charconv>

namespace ferno {

namespace {

std::string number(std::uint64_t value, int base)
{
    // The largest 64-bit value takes 20 decimal or 16 hex digits, so both bases used here fit;
    // base 2 could need 64.
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value, base).ptr;
    // to_chars writes no terminating null, so the end pointer sets the length.
    return std::string(text, end);
}

} // namespace

HistoryFileError HistoryFileError::unsupportedVersion(std::uint16_t version)
{
    return {Kind::unsupportedVersion, version, "Unsupported history file version " + number(version, 10)};
}

// Widening to 64 bits prints the byte as a number, not a character: 171 gives 0xab, 5 gives 0x5.
HistoryFileError HistoryFileError::unknownEntryType(std::uint8_t entryType)
{
    // to_chars writes lower-case digits without leading zeros.
    return {Kind::unknownEntryType, entryType, "Unknown history entry type 0x" + number(entryType, 16)};
}

HistoryFileError HistoryFileError::invalidFormat()
{
    return {Kind::invalidFormat, 0, "Invalid history file format"};
}

HistoryFileError HistoryFileError::invalidMagic()
{
    return {Kind::invalidMagic, 0, "Not an Ferno history file"};
}

HistoryFileError HistoryFileError::damaged()
{
    return {Kind::invalidFormat, 0, "History file is damaged: its bytes are not those that were written"};
}

HistoryFileError HistoryFileError::incompatibleDocument()
{
    return {Kind::incompatibleDocument, 0, "History file is incompatible with this document"};
}

HistoryFileError HistoryFileError::writtenByEarlierVersion()
{
    return {Kind::incompatibleDocument, 0,
        "This history file was written by an earlier version of Ferno: its steps cannot be checked against this "
        "document, so none were imported"};
}

HistoryFileError HistoryFileError::recordedOnOtherContent()
{
    return {Kind::incompatibleDocument, 0,
        "This history file was recorded on another document: its steps do not match what this document holds, so "
        "none were imported"};
}

HistoryFileError HistoryFileError::valueOutOfRange(const std::string& field)
{
    return {Kind::valueOutOfRange, 0, "History value does not fit its field: " + field};
}

// decodeRecord rethrows this kind even when it collects other errors as damage. A limit of 100
// records reports 101, the count that would pass it.
HistoryFileError HistoryFileError::tooLarge(const std::string& what, std::uint64_t amount, std::uint64_t limit)
{
    return {Kind::tooLarge, 0,
        "History file is too large: " + number(amount, 10) + " " + what + ", more than the " + number(limit, 10)
            + " its history can hold"};
}

} // namespace ferno
