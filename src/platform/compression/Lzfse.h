#pragma once

// Whole-buffer LZFSE coding. Streams follow the published LZFSE block format
// (raw "bvx-", LZVN "bvxn", FSE-compressed "bvx1"/"bvx2", end marker "bvx$"),
// so what we write decodes in every other LZFSE implementation and theirs
// decode here.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace ferno {

class LzfseError : public std::runtime_error {
public:
    enum class Kind {
        truncated, // the stream ends inside a block or before its end marker
        corrupt, // a header, table or payload is not valid LZFSE
        outputTooLarge, // the stream claims more output than the caller allows
    };

    LzfseError(Kind kind, const std::string& message)
        : std::runtime_error(message)
        , kind_(kind)
    {
    }
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

namespace lzfse {

// Compresses a whole buffer into one complete stream. Small inputs become an
// LZVN block, larger ones FSE-compressed blocks; a block that would not get
// smaller is stored raw. Empty input gives the bare end marker.
std::vector<std::uint8_t> encode(std::span<const std::uint8_t> input);

// Decodes one complete stream. A stream that would produce more than
// outputLimit bytes fails with outputTooLarge before that memory is taken.
// An empty buffer decodes to nothing; bytes after the end marker are ignored,
// as other decoders do. Throws LzfseError.
std::vector<std::uint8_t> decode(std::span<const std::uint8_t> input, std::size_t outputLimit);

// The same into a buffer whose capacity is reused; on failure the buffer's
// contents are unspecified.
void decode(std::span<const std::uint8_t> input, std::size_t outputLimit, std::vector<std::uint8_t>& output);

} // namespace lzfse
} // namespace ferno
