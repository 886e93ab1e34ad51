#include "platform/compression/Lzfse.h"

#include "../../bench/MixedCorpus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace ferno {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kLimit = std::size_t(1) << 30;

Bytes bytesOf(std::string_view s)
{
    return Bytes(s.begin(), s.end());
}

void append(Bytes& b, std::string_view s)
{
    b.insert(b.end(), s.begin(), s.end());
}

void append32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put16(Bytes& b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string magicOf(const Bytes& stream)
{
    return std::string(stream.begin(), stream.begin() + 4);
}

// ---- hand-built streams, one per block kind -----------------------------------

// Raw block "bvx-": magic, byte count 5 (little-endian), the bytes, end marker.
Bytes rawFixture()
{
    Bytes b = bytesOf("bvx-");
    append32(b, 5);
    append(b, "hello");
    append(b, "bvx$");
    return b;
}

// LZVN block "bvxn" using every opcode form once, traced by hand:
//   C8 03 'abc'   small distance, 3 literals, match 4 at distance 3  -> "abcabca"
//   F5            match 5 at the previous distance                    -> "abcabcabcabc"
//   E2 'xy'       two literals
//   A8 3A 00 'z'  medium distance: 1 literal, match 5 (M-3 = 0b00010), distance 14
//   46 'q'        previous distance: 1 literal, match 3
//   0F 14 00      large distance: match 4 at distance 20
//   0E            no-op
//   E0 00 + 16    16 literals
//   F0 04         match 20 at the previous distance
//   06 + 7 zeros  end of stream
const std::string_view kLzvnFixtureOutput = "abcabcabcabcxyzbcabcqbcabcab0123456789ABCDEFbcab0123456789ABCDEF";

Bytes lzvnFixture()
{
    const Bytes payload = {0xC8, 0x03, 'a', 'b', 'c', 0xF5, 0xE2, 'x', 'y', 0xA8, 0x3A, 0x00, 'z', 0x46, 'q', 0x0F,
        0x14, 0x00, 0x0E, 0xE0, 0x00, '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F',
        0xF0, 0x04, 0x06, 0, 0, 0, 0, 0, 0, 0};
    Bytes b = bytesOf("bvxn");
    append32(b, static_cast<std::uint32_t>(kLzvnFixtureOutput.size()));
    append32(b, static_cast<std::uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    append(b, "bvx$");
    return b;
}

// "abcdabcdabcd" as 4 literals and one match (L 4, M 8, D 4). Tables:
// literals 'a'..'d' 256 states each, L symbol 4, M symbol 8 and D symbol 4
// (base 4, one extra bit) the whole table. Literal i starts in the first state
// of its symbol (0, 256, 512, 768) and pulls 2 zero bits; L and M pull
// nothing, D pulls its one extra bit, 0. Both bit streams are 8 zero bytes
// with no unused bits.
constexpr std::string_view kFseFixtureOutput = "abcdabcdabcd";

// The same block with its tables prefix-coded ("bvx2"). Header fields:
// v0 = 4 literals | 8 literal bytes << 20 | 1 match << 40 | (0 + 7) << 60
// v1 = states 0, 256, 512, 768 in 10-bit fields | 8 match bytes << 40 | 7 << 60
// v2 = header size 133. The table bits (353 zeros as "00", 64 and 256 as the
// 14-bit codes ((v - 24) << 4) + 15) give 101 bytes, zero but for those below.
Bytes v2Fixture()
{
    Bytes b = bytesOf("bvx2");
    const Bytes fixed = {0x0c, 0x00, 0x00, 0x00, // 12 raw bytes
        0x04, 0x00, 0x80, 0x00, 0x00, 0x01, 0x00, 0x70, // v0
        0x00, 0x00, 0x04, 0x20, 0xc0, 0x08, 0x00, 0x70, // v1
        0x85, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}; // v2
    b.insert(b.end(), fixed.begin(), fixed.end());
    Bytes tables(101, 0);
    tables[1] = 0x8f, tables[2] = 0x02; // L symbol 4: 64
    tables[8] = 0xf0, tables[9] = 0x28; // M symbol 8: 64
    tables[14] = 0x8f, tables[15] = 0x0e; // D symbol 4: 256
    const std::uint8_t literalBits[] = {0xc0, 0xa3, 0xf3, 0xe8, 0x3c, 0x3a, 0x8f, 0x0e}; // 'a'..'d': 256 each
    std::copy(std::begin(literalBits), std::end(literalBits), tables.begin() + 54);
    b.insert(b.end(), tables.begin(), tables.end());
    b.insert(b.end(), 16, 0); // literal stream, then match stream
    append(b, "bvx$");
    return b;
}

// The same block with stored tables ("bvx1"): a header of little-endian
// fields at fixed offsets (770 bytes, padded to 772), then the same two bit
// streams.
Bytes v1Fixture()
{
    Bytes b(772, 0);
    std::memcpy(b.data(), "bvx1", 4);
    put32(b, 4, 12); // raw bytes
    put32(b, 8, 16); // payload bytes
    put32(b, 12, 4); // literals
    put32(b, 16, 1); // matches
    put32(b, 20, 8); // literal payload bytes
    put32(b, 24, 8); // match payload bytes
    put32(b, 28, 0); // literal bits
    put16(b, 32, 0), put16(b, 34, 256), put16(b, 36, 512), put16(b, 38, 768); // literal states
    put32(b, 40, 0); // match bits
    put16(b, 44, 0), put16(b, 46, 0), put16(b, 48, 0); // L, M, D states
    put16(b, 50 + 2 * 4, 64); // L frequencies from 50
    put16(b, 90 + 2 * 8, 64); // M frequencies from 90
    put16(b, 130 + 2 * 4, 256); // D frequencies from 130
    for (char c : std::string_view("abcd")) put16(b, 258 + 2 * std::size_t(c), 256); // literals from 258
    b.insert(b.end(), 16, 0);
    append(b, "bvx$");
    return b;
}

// Two blocks: raw "WXYZ", then an LZVN block whose match reaches back into
// the first block (28 04: small distance, match 8 at distance 4).
Bytes multiBlockFixture()
{
    Bytes b = bytesOf("bvx-");
    append32(b, 4);
    append(b, "WXYZ");
    append(b, "bvxn");
    append32(b, 8);
    append32(b, 10);
    const Bytes payload = {0x28, 0x04, 0x06, 0, 0, 0, 0, 0, 0, 0};
    b.insert(b.end(), payload.begin(), payload.end());
    append(b, "bvx$");
    return b;
}

struct FixtureCase {
    const char* name;
    Bytes stream;
    std::string expected;
};

TEST(LzfseDecode, HandBuiltBlocksOfEveryKind)
{
    const FixtureCase cases[] = {
        {"raw", rawFixture(), "hello"},
        {"lzvn", lzvnFixture(), std::string(kLzvnFixtureOutput)},
        {"v2", v2Fixture(), std::string(kFseFixtureOutput)},
        {"v1", v1Fixture(), std::string(kFseFixtureOutput)},
        {"multi-block", multiBlockFixture(), "WXYZWXYZWXYZ"},
        {"end marker only", bytesOf("bvx$"), ""},
        {"empty buffer", {}, ""},
        {"bytes after the end marker", bytesOf("bvx$trailing"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes out = lzfse::decode(c.stream, kLimit);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.expected);
    }
}

// ---- round trips ------------------------------------------------------------------

Bytes randomBytes(std::size_t n, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// Pixel art: flat areas, outlines, a dithered band and repeated sprites.
Bytes pixelArt(int width, int height)
{
    Bytes px(std::size_t(width) * std::size_t(height) * 4);
    auto set = [&](int x, int y, std::uint32_t rgba) {
        const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
        px[i] = static_cast<std::uint8_t>(rgba >> 24);
        px[i + 1] = static_cast<std::uint8_t>(rgba >> 16);
        px[i + 2] = static_cast<std::uint8_t>(rgba >> 8);
        px[i + 3] = static_cast<std::uint8_t>(rgba);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t c = y < height / 2 ? 0x5fcde4ff : 0x6abe30ff;
            if (y > height / 3 && y < height / 2 && ((x + y) & 1)) c = 0x639bffff;
            set(x, y, c);
        }
    }
    std::mt19937 rng(7);
    for (int s = 0; s < 40; ++s) {
        const int sx = int(rng() % std::uint32_t(std::max(1, width - 16)));
        const int sy = int(rng() % std::uint32_t(std::max(1, height - 16)));
        for (int y = 0; y < 16 && sy + y < height; ++y) {
            for (int x = 0; x < 16 && sx + x < width; ++x) {
                const bool edge = x == 0 || y == 0 || x == 15 || y == 15;
                set(sx + x, sy + y, edge ? 0x222034ff : ((x * 7 + y * 3) % 5 == 0 ? 0xd95763ff : 0xfbf236ff));
            }
        }
    }
    return px;
}

Bytes text(std::size_t n)
{
    static const char* words[] = {"the ", "layer ", "frame ", "palette ", "brush ", "undo ", "pixel ", "canvas ",
        "and ", "of ", "selection ", "animation ", "onion ", "skin ", "\n", "export ", "colour ", "tile "};
    std::mt19937 rng(3);
    Bytes b;
    b.reserve(n);
    while (b.size() < n) {
        const char* w = words[rng() % std::size(words)];
        b.insert(b.end(), w, w + std::strlen(w));
    }
    b.resize(n);
    return b;
}

void expectRoundTrip(const Bytes& input)
{
    const Bytes stream = lzfse::encode(input);
    const Bytes back = lzfse::decode(stream, input.size());
    ASSERT_EQ(back.size(), input.size());
    EXPECT_TRUE(back == input);
}

TEST(LzfseRoundTrip, SmallInputs)
{
    Bytes repetitive(4000);
    for (std::size_t i = 0; i < repetitive.size(); ++i) repetitive[i] = static_cast<std::uint8_t>("RGBA"[i % 4]);
    const struct {
        const char* name;
        Bytes input;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x42}},
        {"three random bytes", randomBytes(3, 1)},
        {"short text", bytesOf("a short line of text, a short line of text, a short line")},
        {"random under 4 KiB", randomBytes(4095, 2)},
        {"repetitive under 4 KiB", repetitive},
        {"text under 4 KiB", text(4095)},
        {"exactly 4 KiB", text(4096)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRoundTrip(c.input);
    }
}

TEST(LzfseRoundTrip, MultiMegabyteInputs)
{
    const struct {
        const char* name;
        Bytes input;
        double maxRatio;
    } cases[] = {
        {"random", randomBytes(std::size_t(1) << 20, 4), 1.01},
        {"pixel art", pixelArt(1024, 768), 0.05},
        {"text", text(std::size_t(2) << 20), 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stream = lzfse::encode(c.input);
        EXPECT_LE(double(stream.size()), double(c.input.size()) * c.maxRatio);
        const Bytes back = lzfse::decode(stream, c.input.size());
        ASSERT_EQ(back.size(), c.input.size());
        EXPECT_TRUE(back == c.input);
    }
}

// A run far longer than one match can carry, literal runs longer than one
// entry can carry, a repeat at a distance near the format's maximum, and
// enough short matches to fill several blocks.
Bytes longRunsAndFarMatches()
{
    Bytes input(100000, 0x11);
    const Bytes noise = randomBytes(250000, 5);
    input.insert(input.end(), noise.begin(), noise.end());
    input.insert(input.end(), noise.begin() + 1000, noise.begin() + 9000); // ~250 KB back
    for (int i = 0; i < 60000; ++i) {
        const std::uint8_t x = static_cast<std::uint8_t>(i * 13);
        const std::uint8_t pattern[] = {1, 2, 3, 4, x, 9};
        input.insert(input.end(), std::begin(pattern), std::end(pattern));
    }
    return input;
}

// Runs of every period up to 33, each followed by a random byte.
Bytes shortPeriods()
{
    Bytes input;
    std::mt19937 rng(12);
    for (std::size_t period = 1; period <= 33; ++period) {
        Bytes unit(period);
        for (auto& x : unit) x = static_cast<std::uint8_t>(rng());
        for (std::size_t i = 0; i < 300; ++i) input.push_back(unit[i % period]);
        input.push_back(static_cast<std::uint8_t>(rng()));
    }
    return input;
}

TEST(LzfseRoundTrip, LongRunsFarMatchesAndBlockLimits)
{
    expectRoundTrip(longRunsAndFarMatches());
}

TEST(LzfseRoundTrip, RepeatsOfEveryShortPeriod)
{
    // Matches that overlap their own output, at every distance up to 33,
    // through both compressed block kinds.
    const Bytes input = shortPeriods();
    expectRoundTrip(input);
    expectRoundTrip(Bytes(input.begin(), input.begin() + 4000));
}

// Base64 text of pixel bytes, as the artwork file's cels hold them.
Bytes base64Text(const Bytes& data)
{
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    Bytes out;
    for (std::size_t i = 0; i + 2 < data.size(); i += 3) {
        const std::uint32_t v = std::uint32_t(data[i]) << 16 | std::uint32_t(data[i + 1]) << 8 | data[i + 2];
        for (int k = 3; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(digits[(v >> (6 * k)) & 63]));
    }
    return out;
}

TEST(LzfseEncode, SizesStayWithinTheirBoundsAndRoundTrip)
{
    // The match search may choose differently as it gets faster, but never
    // much worse: each input stays within 3% of the size the encoder gave
    // when these figures were taken, and decodes back to itself.
    Bytes mixed = text(300000);
    const Bytes art = pixelArt(200, 150);
    mixed.insert(mixed.end(), art.begin(), art.end());
    const Bytes noise = randomBytes(20000, 9);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    mixed.insert(mixed.end(), mixed.begin() + 1000, mixed.begin() + 200000);
    const Bytes periods = shortPeriods();
    struct Case {
        std::string name;
        Bytes input;
        std::size_t size;
    };
    std::vector<Case> cases = {
        {"LZVN text", text(3000), 916},
        {"LZVN short periods", Bytes(periods.begin(), periods.begin() + 4000), 229},
        {"text", text(std::size_t(2) << 20), 373428},
        {"pixel art", pixelArt(1024, 768), 5117},
        {"base64 pixel art", base64Text(pixelArt(512, 384)), 4916},
        {"long runs, far matches", longRunsAndFarMatches(), 251478},
        {"short periods", shortPeriods(), 882},
        {"mixed", mixed, 113401},
    };
    // The benchmarks' mixed corpus, kind by kind and whole.
    const std::size_t corpusSizes[] = {2089089, 1048796, 169694, 2607, 3492602, 96647, 2918169};
    const auto& parts = bench::mixedCorpusParts();
    ASSERT_EQ(parts.size(), std::size(corpusSizes));
    for (std::size_t k = 0; k < parts.size(); ++k)
        cases.push_back({"corpus: " + parts[k].name, parts[k].bytes, corpusSizes[k]});
    cases.push_back({"corpus: whole", bench::mixedCorpus(), 9821995});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stream = lzfse::encode(c.input);
        EXPECT_LE(double(stream.size()), double(c.size) * 1.03) << stream.size();
        EXPECT_TRUE(lzfse::decode(stream, c.input.size()) == c.input);
    }
}

TEST(LzfseRoundTrip, DecodingIntoAReusedBuffer)
{
    const Bytes big = pixelArt(128, 128);
    const Bytes small = text(5000);
    Bytes out(10, 0xAA);
    lzfse::decode(lzfse::encode(big), kLimit, out);
    EXPECT_TRUE(out == big);
    // A shorter result after a longer one, and an empty one, leave nothing behind.
    lzfse::decode(lzfse::encode(small), kLimit, out);
    EXPECT_TRUE(out == small);
    lzfse::decode(bytesOf("bvx$"), kLimit, out);
    EXPECT_TRUE(out.empty());
    EXPECT_THROW(lzfse::decode(bytesOf("bvx-"), kLimit, out), LzfseError);
    lzfse::decode(lzfse::encode(big), kLimit, out);
    EXPECT_TRUE(out == big);
}

TEST(LzfseRoundTrip, DecodingIntoBuffersOfEveryShape)
{
    // Compressed, stored and compressed blocks again, more than one fill step
    // of output each: the result is the same whatever the buffer held before.
    Bytes input = text(400000);
    const Bytes noise = randomBytes(300000, 3);
    input.insert(input.end(), noise.begin(), noise.end());
    const Bytes art = pixelArt(300, 300);
    input.insert(input.end(), art.begin(), art.end());
    const Bytes stream = lzfse::encode(input);
    const auto withCapacity = [](std::size_t size, std::size_t capacity) {
        Bytes b(size, 0xAA);
        b.reserve(capacity);
        return b;
    };
    const struct {
        const char* name;
        Bytes buffer;
    } cases[] = {
        {"empty", {}},
        {"room for all, holding nothing", withCapacity(0, input.size() + 4096)},
        {"holding more than the output", withCapacity(input.size() + 5000, 0)},
        {"a little too small", withCapacity(input.size() - 100, input.size() - 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out = c.buffer;
        lzfse::decode(stream, kLimit, out);
        EXPECT_TRUE(out == input);
    }
}

TEST(LzfseEncode, ChoosesTheBlockKindBySizeAndGain)
{
    EXPECT_EQ(lzfse::encode({}), bytesOf("bvx$"));
    EXPECT_EQ(magicOf(lzfse::encode(text(3000))), "bvxn");
    EXPECT_EQ(magicOf(lzfse::encode(text(100000))), "bvx2");
    EXPECT_EQ(magicOf(lzfse::encode(randomBytes(3000, 6))), "bvx-");
    EXPECT_EQ(magicOf(lzfse::encode(randomBytes(100000, 6))), "bvx-");
}

// ---- outside input ------------------------------------------------------------------

LzfseError::Kind decodeError(const Bytes& stream, std::size_t limit = kLimit)
{
    try {
        (void)lzfse::decode(stream, limit);
    } catch (const LzfseError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "decoding did not fail";
    return LzfseError::Kind::corrupt;
}

TEST(LzfseDecode, EveryTruncationFails)
{
    const Bytes streams[] = {rawFixture(), lzvnFixture(), v2Fixture(), v1Fixture(), multiBlockFixture(),
        lzfse::encode(text(20000)), lzfse::encode(pixelArt(64, 64))};
    for (const auto& s : streams) {
        // Length 0 is the empty stream; every other cut misses the end marker.
        for (std::size_t n = 1; n < s.size(); ++n) {
            SCOPED_TRACE(n);
            const Bytes cut(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_ANY_THROW((void)lzfse::decode(cut, kLimit));
        }
    }
}

TEST(LzfseDecode, CorruptStreamsGiveTypedErrors)
{
    using Kind = LzfseError::Kind;
    // Bytes of a file that is not LZFSE at all.
    EXPECT_EQ(decodeError(bytesOf("IDXT\x00\x01{\"width\":1}")), Kind::corrupt);
    EXPECT_EQ(decodeError(bytesOf("bvx")), Kind::truncated);

    Bytes b = v2Fixture();
    b[32 + 2] ^= 0x10; // L frequency 64 becomes another value: the table no longer adds up
    EXPECT_EQ(decodeError(b), Kind::corrupt);

    b = v1Fixture();
    put16(b, 258 + 2 * 'a', 255); // literal frequencies sum to 1023
    EXPECT_EQ(decodeError(b), Kind::corrupt);

    b = v1Fixture();
    put16(b, 32, 1024); // initial literal state out of range
    EXPECT_EQ(decodeError(b), Kind::corrupt);

    b = v1Fixture();
    put32(b, 12, 0x23000004); // half a billion literals: refused before any work
    EXPECT_EQ(decodeError(b), Kind::corrupt);

    b = v1Fixture();
    put32(b, 16, 10001); // more matches than a block may hold
    EXPECT_EQ(decodeError(b), Kind::corrupt);

    b = v1Fixture();
    put32(b, 4, 13); // claims one byte more than the block produces
    EXPECT_EQ(decodeError(b), Kind::corrupt);

    b = v1Fixture();
    put32(b, 4, 1000000); // claims more than 4 literals and one match can make
    EXPECT_EQ(decodeError(b), Kind::corrupt);

    b = lzvnFixture();
    b[12] = 0x70; // undefined opcode
    EXPECT_EQ(decodeError(b), Kind::corrupt);

    b = lzvnFixture();
    b[13] = 0x09; // first match reaches 9 bytes back with 3 written
    EXPECT_EQ(decodeError(b), Kind::corrupt);

    b = lzvnFixture();
    put32(b, 8, 1000); // payload longer than the input
    EXPECT_EQ(decodeError(b), Kind::truncated);
}

TEST(LzfseDecode, OutputIsCappedByTheCallersLimit)
{
    const Bytes input = pixelArt(256, 256);
    const Bytes stream = lzfse::encode(input);
    EXPECT_EQ(lzfse::decode(stream, input.size()).size(), input.size());
    EXPECT_EQ(decodeError(stream, input.size() - 1), LzfseError::Kind::outputTooLarge);

    // A raw block that claims 4 GiB with no bytes behind it fails before any
    // allocation, whatever the limit.
    Bytes claim = bytesOf("bvx-");
    append32(claim, 0xffffffff);
    EXPECT_EQ(decodeError(claim), LzfseError::Kind::truncated);
    // An LZVN block that claims far more than its payload could produce.
    Bytes bomb = bytesOf("bvxn");
    append32(bomb, 0xffffffff);
    append32(bomb, 10);
    bomb.insert(bomb.end(), {0x28, 0x04, 0x06, 0, 0, 0, 0, 0, 0, 0});
    append(bomb, "bvx$");
    EXPECT_EQ(decodeError(bomb, 0xffffffff), LzfseError::Kind::corrupt);
    EXPECT_EQ(decodeError(bomb, 1 << 20), LzfseError::Kind::outputTooLarge);
}

// A "bvx2" block of header only (no tables, no payload) claiming rawBytes.
Bytes headerOnlyBlock(std::uint32_t rawBytes, std::uint32_t literals, std::uint32_t matches)
{
    Bytes b = bytesOf("bvx2");
    append32(b, rawBytes);
    const std::uint64_t v0 = literals | std::uint64_t(matches) << 40 | std::uint64_t(7) << 60;
    const std::uint64_t v1 = std::uint64_t(7) << 60;
    const std::uint64_t v2 = 32; // header size: no frequency tables
    for (const std::uint64_t v : {v0, v1, v2}) {
        append32(b, std::uint32_t(v));
        append32(b, std::uint32_t(v >> 32));
    }
    return b;
}

TEST(LzfseDecode, BlocksClaimingMoreThanTheirPayloadTakeNoMemoryForIt)
{
    // Header-only blocks each claiming the most that the old rule let a
    // block claim (40000 literals and 10000 matches of 2359 bytes) with no
    // payload at all: refused at the first header.
    Bytes bomb;
    for (int i = 0; i < 180; ++i) {
        const Bytes block = headerOnlyBlock(23630000, 40000, 10000);
        bomb.insert(bomb.end(), block.begin(), block.end());
    }
    append(bomb, "bvx$");
    EXPECT_EQ(decodeError(bomb, std::size_t(1) << 33), LzfseError::Kind::corrupt);

    // Blocks whose claims are plausible for their size (15-byte matches cost
    // no bits) but which do not decode: the output grows block by block, so
    // only the blocks reached take memory, not the 30 MB all of them claim.
    Bytes stream = rawFixture();
    ASSERT_GE(stream.size(), 4u);
    stream.erase(stream.end() - 4, stream.end()); // without its end marker
    for (int i = 0; i < 200; ++i) {
        const Bytes block = headerOnlyBlock(150000, 0, 10000);
        stream.insert(stream.end(), block.begin(), block.end());
    }
    append(stream, "bvx$");
    std::vector<std::uint8_t> output;
    EXPECT_THROW(lzfse::decode(stream, kLimit, output), LzfseError);
    EXPECT_LT(output.capacity(), std::size_t(1) << 20);
}

TEST(LzfseDecode, BothOutputFormsAgree)
{
    // The vector and the memory taken once (mapped from 1 MiB up) give the
    // same bytes or the same kind of error, for whole, cut and damaged streams.
    const Bytes big = text(std::size_t(3) << 20);
    Bytes damaged = lzfse::encode(text(30000));
    damaged[damaged.size() / 2] ^= 0x5a;
    Bytes bomb = headerOnlyBlock(150000, 0, 10000);
    append(bomb, "bvx$");
    const Bytes v2 = v2Fixture();
    const struct {
        const char* name;
        Bytes stream;
        std::size_t limit;
    } cases[] = {
        {"empty", {}, kLimit},
        {"every block kind", multiBlockFixture(), kLimit},
        {"stored tables", v1Fixture(), kLimit},
        {"3 MiB of text", lzfse::encode(big), kLimit},
        {"pixel art", lzfse::encode(pixelArt(512, 512)), kLimit},
        {"over the limit", lzfse::encode(big), big.size() - 1},
        {"cut short", Bytes(v2.begin(), v2.end() - 3), kLimit},
        {"damaged", damaged, kLimit},
        {"claims more than it makes", bomb, kLimit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<LzfseError::Kind> vectorError, bytesError;
        Bytes fromVector;
        try {
            fromVector = lzfse::decode(c.stream, c.limit);
        } catch (const LzfseError& e) {
            vectorError = e.kind();
        }
        try {
            const auto bytes = lzfse::decodeBytes(c.stream, c.limit);
            EXPECT_FALSE(vectorError);
            EXPECT_TRUE(Bytes(bytes.data(), bytes.data() + bytes.size()) == fromVector);
        } catch (const LzfseError& e) {
            bytesError = e.kind();
        }
        EXPECT_EQ(vectorError, bytesError);
    }
}

TEST(LzfseDecode, DiscardingTheFrontKeepsTheRest)
{
    const Bytes input = text(std::size_t(4) << 20);
    auto bytes = lzfse::decodeBytes(lzfse::encode(input), kLimit);
    const std::size_t half = input.size() / 2 + 1;
    bytes.discardBefore(half);
    ASSERT_EQ(bytes.size(), input.size());
    EXPECT_TRUE(std::equal(input.begin() + std::ptrdiff_t(half), input.end(), bytes.data() + half));
    bytes.discardBefore(bytes.size());
    lzfse::DecodedBytes moved = std::move(bytes);
    EXPECT_EQ(moved.size(), input.size());
    EXPECT_EQ(bytes.size(), 0u);
}

TEST(LzfseDecode, TheFrontGivenBackWhileDecodingKeepsWhatLaterBlocksCopyFrom)
{
    // A random quarter megabyte repeated, a byte in 64 changed in each copy:
    // short matches from as far back as the format reaches, in blocks of a
    // megabyte or so. A reader that gives back all it has seen after each
    // block still gets the rest of the bytes right.
    std::mt19937 random(7);
    Bytes input(std::size_t(250) << 10);
    for (auto& b : input) b = std::uint8_t(random());
    while (input.size() < (std::size_t(32) << 20)) {
        const std::size_t from = input.size() - (std::size_t(250) << 10);
        for (std::size_t i = 0; i < (std::size_t(250) << 10); ++i)
            input.push_back(i % 64 == 0 ? std::uint8_t(random()) : input[from + i]);
    }
    const Bytes stream = lzfse::encode(input);
    lzfse::DecodedBytes bytes;
    std::size_t calls = 0;
    std::size_t checkedFrom = 0;
    bool intact = true;
    lzfse::decodeBytes(stream, kLimit, bytes, [&](lzfse::DecodedBytes& soFar) {
        ++calls;
        // What is out since the last call is right, then all of it goes back.
        intact = intact
            && std::equal(
                soFar.data() + checkedFrom, soFar.data() + soFar.size(), input.begin() + std::ptrdiff_t(checkedFrom));
        checkedFrom = soFar.size();
        soFar.discardBefore(soFar.size());
    });
    EXPECT_GT(calls, 16u);
    ASSERT_EQ(bytes.size(), input.size());
    EXPECT_TRUE(intact);
    // What came out after the last call is right too. Nothing before it may
    // be read: the front given back may already be gone (the kernel takes
    // such pages back only under memory pressure, so reading them would pass
    // or fail with the machine's load).
    ASSERT_LT(checkedFrom, bytes.size());
    EXPECT_TRUE(std::equal(input.begin() + std::ptrdiff_t(checkedFrom), input.end(), bytes.data() + checkedFrom));
}

TEST(LzfseDecode, RandomDamageNeverCrashes)
{
    // Under the sanitizers: damaged streams either decode or throw LzfseError.
    const Bytes sources[] = {v2Fixture(), lzvnFixture(), lzfse::encode(text(30000)), lzfse::encode(pixelArt(48, 48))};
    std::mt19937 rng(11);
    for (const auto& source : sources) {
        for (int round = 0; round < 400; ++round) {
            Bytes b = source;
            const int flips = 1 + int(rng() % 4);
            for (int f = 0; f < flips; ++f) b[rng() % b.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            try {
                (void)lzfse::decode(b, 1 << 22);
            } catch (const LzfseError&) {
            }
        }
    }
}

} // namespace
} // namespace ferno
