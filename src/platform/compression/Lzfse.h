#pragma once

// Whole-buffer LZFSE coding. Streams follow the published LZFSE block format
// (raw "bvx-", LZVN "bvxn", FSE-compressed "bvx1"/"bvx2", end marker "bvx$"),
// so what we write decodes in every other LZFSE implementation and theirs
// decode here.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
        outOfMemory, // the output the stream claims does not fit in this computer's memory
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

// The bytes of a decoded stream in memory that is not cleared before it is
// written. It is taken whole at the start, so the bytes never move while
// they grow; very large outputs are mapped from the system, where a page
// takes memory only once a block has been written into it. A reader that
// has used the front of the bytes gives that memory back with discardBefore.
class DecodedBytes {
public:
    DecodedBytes() = default;
    DecodedBytes(DecodedBytes&& other) noexcept;
    DecodedBytes& operator=(DecodedBytes&& other) noexcept;
    DecodedBytes(const DecodedBytes&) = delete;
    DecodedBytes& operator=(const DecodedBytes&) = delete;
    ~DecodedBytes();

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::span<const std::uint8_t> span() const { return {data_, size_}; }

    // Gives back the memory before `offset`, in whole 2 MiB steps; those
    // bytes must not be read again. Does nothing for outputs smaller than
    // that. While the bytes are still being decoded, the last quarter
    // megabyte (as far back as a block may copy from) is kept whatever the
    // offset. Calls must not overlap.
    void discardBefore(std::size_t offset);

private:
    friend class OutputSpace;
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    bool mapped_ = false;
    std::size_t discarded_ = 0; // the front already given back
    std::size_t kept_ = 0; // bytes before the end kept while decoding
};

// Compresses a whole buffer into one complete stream. Small inputs become an
// LZVN block, larger ones FSE-compressed blocks; a block that would not get
// smaller is stored raw. Empty input gives the bare end marker.
std::vector<std::uint8_t> encode(std::span<const std::uint8_t> input);

// One stream compressed input after input, so that no more than one input
// need be held at a time: each call appends the blocks encode(input) would
// write, without its end marker (matches never reach into an earlier
// input), and the stream ends with endMarker. The match finder's tables are
// taken once and kept between calls.
class StreamEncoder {
public:
    StreamEncoder();
    ~StreamEncoder();
    StreamEncoder(const StreamEncoder&) = delete;
    StreamEncoder& operator=(const StreamEncoder&) = delete;

    void encodeBlocks(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out);
    static constexpr std::uint8_t endMarker[4] = {'b', 'v', 'x', '$'};

private:
    struct Tables;
    std::unique_ptr<Tables> tables_;
};

// Decodes one complete stream. A stream that would produce more than
// outputLimit bytes fails with outputTooLarge before that memory is taken.
// An empty buffer decodes to nothing; bytes after the end marker are ignored,
// as other decoders do. Throws LzfseError.
std::vector<std::uint8_t> decode(std::span<const std::uint8_t> input, std::size_t outputLimit);

// The same into a buffer whose capacity is reused when it holds the whole
// output; otherwise the buffer is replaced by new space taken once. On
// failure the buffer's contents are unspecified.
void decode(std::span<const std::uint8_t> input, std::size_t outputLimit, std::vector<std::uint8_t>& output);

// The front of a stream of which only the front is at hand: the blocks held
// whole in `input`, decoded in order until `wanted` bytes or more are out or
// the next block is cut off or the stream ends. Throws LzfseError for a
// block that is not valid LZFSE.
std::vector<std::uint8_t> decodeFront(std::span<const std::uint8_t> input, std::size_t wanted);

// The same into memory that is taken once, for the size the block headers
// claim (checked against their payloads and the limit first), and never
// cleared: the fastest way to a whole stream.
DecodedBytes decodeBytes(std::span<const std::uint8_t> input, std::size_t outputLimit);

// The same into `into`, which the caller holds (it keeps the bytes decoded
// so far when the decoding fails or is stopped). `decoded` hears after each
// block the bytes decoded so far (size() is what is out), may give back
// their front with discardBefore while the rest is decoded (the bytes a
// later block may still copy from are kept), and may throw to stop the
// decoding there: a reader can take the stream as it comes, and refuse it
// before the rest takes memory.
void decodeBytes(std::span<const std::uint8_t> input, std::size_t outputLimit, DecodedBytes& into,
    const std::function<void(DecodedBytes&)>& decoded);

} // namespace lzfse
} // namespace ferno
