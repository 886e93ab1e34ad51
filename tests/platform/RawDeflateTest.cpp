#include "platform/compression/RawDeflate.h"

#include "support/ByteFixtures.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <vector>

namespace ferno {
namespace {

using namespace ferno::test;

Bytes pixels(std::size_t n)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i / 64) % 3 * 80 + i % 4);
    return b;
}

TEST(RawDeflate, InflatesIntoTheCallersBuffer)
{
    const Bytes input = pixels(40000);
    const Bytes packed = deflateRaw(input, 6);

    Bytes exact(input.size());
    EXPECT_EQ(deflate::inflateRaw(packed, exact), input.size());
    EXPECT_EQ(exact, input);

    // A larger buffer: the short count comes back and nothing past it is touched.
    Bytes larger(input.size() + 100, 0xEE);
    EXPECT_EQ(deflate::inflateRaw(packed, larger), input.size());
    EXPECT_TRUE(std::equal(input.begin(), input.end(), larger.begin()));
    EXPECT_EQ(larger.back(), 0xEE);

    // A smaller buffer: cut off at its size, no failure.
    Bytes smaller(1000, 0);
    EXPECT_EQ(deflate::inflateRaw(packed, smaller), smaller.size());
    EXPECT_TRUE(std::equal(smaller.begin(), smaller.end(), input.begin()));
}

TEST(RawDeflate, BadStreamsReturnZero)
{
    const Bytes input = pixels(5000);
    const Bytes packed = deflateRaw(input, 6);
    Bytes out(input.size());

    EXPECT_EQ(deflate::inflateRaw({}, out), 0u);
    EXPECT_EQ(deflate::inflateRaw(packed, {}), 0u);
    // Truncated: the stream ends before its last block.
    const Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
    EXPECT_EQ(deflate::inflateRaw(cut, out), 0u);
    // Block type 3 does not exist.
    const Bytes reserved = {0x07, 0x00, 0x00};
    EXPECT_EQ(deflate::inflateRaw(reserved, out), 0u);
    // A zlib-wrapped stream is not raw DEFLATE: read raw, its two header
    // bytes start a stored block whose length check fails.
    Bytes wrapped(compressBound(static_cast<uLong>(input.size())));
    uLongf wrappedSize = static_cast<uLongf>(wrapped.size());
    ASSERT_EQ(compress(wrapped.data(), &wrappedSize, input.data(), static_cast<uLong>(input.size())), Z_OK);
    wrapped.resize(wrappedSize);
    EXPECT_EQ(deflate::inflateRaw(wrapped, out), 0u);
}

} // namespace
} // namespace ferno
