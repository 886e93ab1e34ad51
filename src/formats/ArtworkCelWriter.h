#pragma once

// The "TRAC" chunks of an artwork file, nearly all of its bytes, written
// straight into the stream. Every cel's chunk is measured first, so the
// stream can be taken at its exact size; then the pictures' base64 text is
// encoded from their tiles into its place on several threads, with no
// keyed-form tree, no text per cel and no copy. The bytes are those of the
// cel's compact keyed form (dumpJson(writeJson(cel))) behind the chunk head.

#include "model/Artwork.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ferno::artworkFileFormat {

// The memory the reader counts for a picture as the writer writes it (its
// flat array beside its tiles, its index plane) before building it: a save
// refuses a document that would not open again within the budget.
std::uint64_t pictureMemoryWhenRead(const PixelBuffer& image);

class TraceChunkWriter {
public:
    // Measures the chunks of every frame's cels, frames in order, cels in
    // layer-id order. Throws FileEncodingError for a chunk of 4 GiB or more
    // and JsonError for a cel field JSON cannot hold. One that only
    // measures (`writes` false) keeps nothing to write with: size() alone.
    explicit TraceChunkWriter(const Artwork& artwork, bool writes = true);
    ~TraceChunkWriter();
    TraceChunkWriter(TraceChunkWriter&&) noexcept;
    TraceChunkWriter& operator=(TraceChunkWriter&&) noexcept;

    // Bytes of all chunks together.
    std::size_t size() const { return size_; }
    // Writes exactly size() bytes at `out`. The artwork must be unchanged
    // since it was measured.
    void write(std::uint8_t* out) const;

    // The chunks one by one, for writing the stream in parts: the number of
    // cels, where cel i's chunk ends, and the chunks of cels [first, end)
    // written at `out` (which stands for the place where cel first begins).
    std::size_t celCount() const;
    std::size_t celEnd(std::size_t i) const;
    void write(std::uint8_t* out, std::size_t first, std::size_t end) const;

    struct Cel;
    struct Piece;

private:
    std::vector<Cel> cels_;
    std::vector<Piece> pieces_;
    std::size_t size_ = 0;
};

} // namespace ferno::artworkFileFormat
