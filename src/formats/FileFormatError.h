#pragma once

// The failures of the artwork file reader. Each case stands for one way the
// bytes fail to be an artwork file; the message is for logs and developer
// tools only (the document layer shows its own "file is damaged" text), but
// for tooLargeForMemory and tooManyPixels, whose messages the document layer
// shows as they stand.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ferno {

class FileFormatError : public std::runtime_error {
public:
    enum class Kind {
        unsupportedVersion, // value(): the version read
        unknownChunkType, // value(): the four type bytes, big-endian
        invalidFormat, // the inner stream is shorter than its 6-byte head
        invalidMagic,
        truncatedFile, // a chunk head or payload runs past the end
        invalidChunkData, // a payload too short, or holding a value out of range
        missingHeader,
        tooLargeForMemory, // the pictures need more memory than a document may take; the message says how much
        tooManyPixels, // the pictures hold more pixels than a document may; the message says how many
    };

    static FileFormatError unsupportedVersion(std::uint16_t version);
    static FileFormatError unknownChunkType(std::uint32_t type);
    static FileFormatError invalidFormat();
    static FileFormatError invalidMagic();
    static FileFormatError truncatedFile();
    // `detail` says which chunk and what was wrong with it.
    static FileFormatError invalidChunkData(const std::string& detail);
    static FileFormatError missingHeader();
    // A message for people: the memory the pictures need and the budget they exceed.
    static FileFormatError tooLargeForMemory(std::uint64_t neededBytes, std::uint64_t budgetBytes);
    // A message for people, when memory ran out while reading (tooLargeForMemory).
    static FileFormatError outOfMemory();
    // A message for people: the pixels the pictures hold and the limit they exceed.
    static FileFormatError tooManyPixels(std::uint64_t pixels, std::uint64_t limit);
    // The refusals whose message names a size, for people.
    bool isTooLarge() const { return kind_ == Kind::tooLargeForMemory || kind_ == Kind::tooManyPixels; }

    Kind kind() const { return kind_; }
    std::uint32_t value() const { return value_; }

private:
    FileFormatError(Kind kind, std::uint32_t value, const std::string& message);

    Kind kind_;
    std::uint32_t value_ = 0;
};

} // namespace ferno
