#pragma once

// An animated PNG whose every frame is the same zlib stream: a file of a few
// hundred kilobytes that declares as many frames as a bench asks for.

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace ferno::bench {

using ApngBytes = std::vector<std::uint8_t>;

inline void putBigEndian32(ApngBytes& out, std::uint32_t v)
{
    out.insert(out.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}

inline void pngChunk(ApngBytes& out, const char* type, const ApngBytes& data)
{
    putBigEndian32(out, std::uint32_t(data.size()));
    const std::size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian32(out, std::uint32_t(crc32(0, out.data() + at, uInt(out.size() - at))));
}

// `raw` (filtered RGBA rows) compressed at level 9.
inline ApngBytes zlibStream(const ApngBytes& raw)
{
    uLongf size = compressBound(uLong(raw.size()));
    ApngBytes out(size);
    compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9);
    out.resize(size);
    return out;
}

// 8-bit RGBA, `frames` frames of width x height at 10 fps, each `stream`.
inline ApngBytes repeatedFrameApng(
    std::uint32_t width, std::uint32_t height, std::uint32_t frames, const ApngBytes& stream)
{
    ApngBytes png {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    ApngBytes header;
    putBigEndian32(header, width), putBigEndian32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    pngChunk(png, "IHDR", header);
    ApngBytes control;
    putBigEndian32(control, frames), putBigEndian32(control, 0);
    pngChunk(png, "acTL", control);
    std::uint32_t sequence = 0;
    for (std::uint32_t i = 0; i < frames; ++i) {
        ApngBytes frame;
        putBigEndian32(frame, sequence++);
        putBigEndian32(frame, width), putBigEndian32(frame, height), putBigEndian32(frame, 0), putBigEndian32(frame, 0);
        frame.insert(frame.end(), {0, 1, 0, 10, 0, 0});
        pngChunk(png, "fcTL", frame);
        if (i == 0) {
            pngChunk(png, "IDAT", stream);
            continue;
        }
        ApngBytes payload;
        putBigEndian32(payload, sequence++);
        payload.insert(payload.end(), stream.begin(), stream.end());
        pngChunk(png, "fdAT", payload);
    }
    pngChunk(png, "IEND", {});
    return png;
}

} // namespace ferno::bench
