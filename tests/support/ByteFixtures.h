#pragma once

// Small helpers for hand-made byte fixtures shared by the format tests.

#include "formats/BigEndian.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace ferno::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes text(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

// A 32-bit big-endian field.
inline Bytes u32(std::uint32_t v)
{
    Bytes out;
    bigEndian::appendU32(out, v);
    return out;
}

inline Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Raw DEFLATE (no zlib header or trailer), as another program would write it.
inline Bytes deflateRaw(const Bytes& data, int level = 9)
{
    z_stream zs {};
    EXPECT_EQ(deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&zs, uLong(data.size())));
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = uInt(data.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    EXPECT_EQ(::deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

} // namespace ferno::test
