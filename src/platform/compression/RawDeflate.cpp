#include "platform/compression/RawDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace ferno::deflate {

std::size_t inflateRaw(std::span<const std::uint8_t> input, std::span<std::uint8_t> output)
{
    if (input.empty() || output.empty()) return 0;
    z_stream zs {};
    // Negative window bits: raw DEFLATE, no header or trailer.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return 0;

    // zlib counts in unsigned int; feed larger buffers in pieces.
    std::size_t inUsed = 0;
    std::size_t outUsed = 0;
    std::size_t result = 0;
    for (;;) {
        const std::size_t inPiece = std::min<std::size_t>(input.size() - inUsed, UINT_MAX);
        const std::size_t outPiece = std::min<std::size_t>(output.size() - outUsed, UINT_MAX);
        zs.next_in = const_cast<Bytef*>(input.data() + inUsed);
        zs.avail_in = static_cast<uInt>(inPiece);
        zs.next_out = output.data() + outUsed;
        zs.avail_out = static_cast<uInt>(outPiece);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        inUsed += inPiece - zs.avail_in;
        outUsed += outPiece - zs.avail_out;
        if (rc == Z_STREAM_END || outUsed == output.size()) {
            // Finished, or the output is full: what does not fit is cut off.
            result = outUsed;
            break;
        }
        if (rc == Z_OK) continue;
        // Z_BUF_ERROR with input left means a piece boundary; without input
        // the stream is truncated. Anything else is corrupt data.
        if (rc == Z_BUF_ERROR && inUsed < input.size()) continue;
        break;
    }
    inflateEnd(&zs);
    return result;
}

} // namespace ferno::deflate
