#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ferno {

// Errors of the history file. The message is what the history import and
// export commands show.
class HistoryFileError : public std::runtime_error {
public:
    enum class Kind {
        unsupportedVersion,
        unknownEntryType,
        invalidFormat,
        invalidMagic,
        incompatibleDocument,
        // The writer refuses a value its field cannot hold rather than
        // storing a shortened one.
        valueOutOfRange,
        // More than the history it is read for can hold (file bytes,
        // records or decoded payload bytes): refused before it is read.
        tooLarge,
    };

    static HistoryFileError unsupportedVersion(std::uint16_t version);
    static HistoryFileError unknownEntryType(std::uint8_t entryType);
    static HistoryFileError invalidFormat();
    static HistoryFileError invalidMagic();
    // Bytes that fail the check the writer kept with them (invalidFormat).
    static HistoryFileError damaged();
    static HistoryFileError incompatibleDocument();
    // A file of this document that an earlier version wrote: it names
    // nothing it left out, so its steps cannot be checked against it.
    static HistoryFileError writtenByEarlierVersion();
    // A file recorded on other content than the document holds: its steps
    // would write another document's pixels into this one.
    static HistoryFileError recordedOnOtherContent();
    static HistoryFileError valueOutOfRange(const std::string& field);
    static HistoryFileError tooLarge(const std::string& what, std::uint64_t amount, std::uint64_t limit);

    Kind kind() const { return kind_; }
    // The version of unsupportedVersion, the byte of unknownEntryType, else 0.
    std::uint32_t value() const { return value_; }

private:
    HistoryFileError(Kind kind, std::uint32_t value, const std::string& message)
        : std::runtime_error(message)
        , kind_(kind)
        , value_(value)
    {
    }

    Kind kind_;
    std::uint32_t value_;
};

} // namespace ferno
