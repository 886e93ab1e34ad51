#include "base/Base64.h"
#include "base/Base64Text.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ferno::base64 {

namespace {
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int value(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Both characters of every 12-bit half of a 3-byte group: two lookups and
// two 2-byte stores per group, the inner loop of every file save.
constexpr auto pairs = [] {
    std::array<std::array<char, 2>, 4096> table {};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = {alphabet[i >> 6], alphabet[i & 63]};
    return table;
}();
} // namespace

std::string encode(const std::uint8_t* data, std::size_t size)
{
    std::string out(encodedSize(size), '\0');
    encodeTo(data, size, out.data());
    return out;
}

char* encodeTo(const std::uint8_t* data, std::size_t size, char* out)
{
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const std::uint32_t n = std::uint32_t(data[i]) << 16 | std::uint32_t(data[i + 1]) << 8 | data[i + 2];
        std::memcpy(out, pairs[n >> 12].data(), 2);
        std::memcpy(out + 2, pairs[n & 0xFFF].data(), 2);
        out += 4;
    }
    const std::size_t rest = size - i;
    if (rest == 0) return out;
    const std::uint32_t n = std::uint32_t(data[i]) << 16 | (rest == 2 ? std::uint32_t(data[i + 1]) << 8 : 0);
    *out++ = alphabet[n >> 18 & 63];
    *out++ = alphabet[n >> 12 & 63];
    *out++ = rest == 2 ? alphabet[n >> 6 & 63] : '=';
    *out++ = '=';
    return out;
}

std::optional<std::vector<std::uint8_t>> decode(std::string_view text)
{
    const auto size = decodedSize(text);
    if (!size) return std::nullopt;
    std::vector<std::uint8_t> out(*size);
    if (!decodeInto(text, out.data())) return std::nullopt;
    return out;
}

namespace {

// Six-bit value of each character; 0x80 marks characters outside the alphabet.
constexpr auto decodeTable = [] {
    std::array<std::uint8_t, 256> table {};
    table.fill(0x80);
    for (int i = 0; i < 64; ++i) table[std::uint8_t(alphabet[i])] = std::uint8_t(i);
    return table;
}();

#if defined(__x86_64__)
// 32 characters to 24 bytes per step, in the lanes of AVX2: each character
// is classed by its high nibble (+/, digits, A-O, P-Z, a-o, p-z, other) and
// must have a low nibble its class allows; its six bits are the character
// plus an offset of its class ('/' shares its nibble with '+' and is told
// apart by comparison). Stops while `room` still holds a whole 32-byte
// store, and before the last four characters (which may hold padding).
// Returns the characters done; `bad` is set when any of them is outside the
// alphabet. The scalar loop does the rest, and all on other processors.
__attribute__((target("avx2"))) std::size_t decodeGroupsAvx2(
    const unsigned char* in, std::size_t chars, std::uint8_t* out, std::size_t room, bool& bad)
{
    // Per low nibble: the classes that do not allow it (0x10 stands for "no class").
    const __m256i invalidForLow = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A));
    // Per high nibble: its class bit.
    const __m256i classOfHigh = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10));
    // Per high nibble (one less for '/'): what turns the character into its value.
    const __m256i offsetOfHigh = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i slash = _mm256_set1_epi8('/');
    const __m256i pairWeights = _mm256_set1_epi32(0x01400140); // a * 64 + b, c * 64 + d
    const __m256i quadWeights = _mm256_set1_epi32(0x00011000); // ab * 4096 + cd
    const __m256i bytesOut = _mm256_broadcastsi128_si256(
        _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
    const __m256i packLanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    __m256i errors = _mm256_setzero_si256();
    std::size_t i = 0, o = 0;
    for (; i + 32 + 4 <= chars && o + 32 <= room; i += 32, o += 24) {
        const __m256i text = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        const __m256i high = _mm256_and_si256(_mm256_srli_epi32(text, 4), nibble);
        const __m256i low = _mm256_and_si256(text, nibble);
        errors = _mm256_or_si256(errors,
            _mm256_and_si256(_mm256_shuffle_epi8(invalidForLow, low), _mm256_shuffle_epi8(classOfHigh, high)));
        const __m256i offset
            = _mm256_shuffle_epi8(offsetOfHigh, _mm256_add_epi8(_mm256_cmpeq_epi8(text, slash), high));
        const __m256i values = _mm256_add_epi8(text, offset);
        const __m256i words = _mm256_madd_epi16(_mm256_maddubs_epi16(values, pairWeights), quadWeights);
        const __m256i packed = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, bytesOut), packLanes);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o), packed);
    }
    if (!_mm256_testz_si256(errors, errors)) bad = true;
    return i;
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

} // namespace

std::optional<std::size_t> decodedSize(std::string_view text)
{
    if (text.size() % 4 != 0) return std::nullopt;
    if (text.empty()) return 0;
    const std::size_t pad = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
    return text.size() / 4 * 3 - pad;
}

bool decodeInto(std::string_view text, std::uint8_t* out)
{
    const auto size = decodedSize(text);
    if (!size) return false;
    if (text.empty()) return true;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t whole = text.size() - 4; // the last quad may hold padding
    std::uint8_t bad = 0;
    std::size_t i = 0;
#if defined(__x86_64__)
    if (hasAvx2()) {
        bool wrong = false;
        i = decodeGroupsAvx2(in, text.size(), out, *size, wrong);
        if (wrong) return false;
        out += i / 4 * 3;
    }
#endif
    for (; i < whole; i += 4, out += 3) {
        const std::uint8_t a = decodeTable[in[i]], b = decodeTable[in[i + 1]], c = decodeTable[in[i + 2]],
                           d = decodeTable[in[i + 3]];
        bad |= a | b | c | d;
        const std::uint32_t n = std::uint32_t(a) << 18 | std::uint32_t(b) << 12 | std::uint32_t(c) << 6 | d;
        out[0] = std::uint8_t(n >> 16);
        out[1] = std::uint8_t(n >> 8);
        out[2] = std::uint8_t(n);
    }
    if (bad & 0x80) return false;
    const std::size_t last = text.size() - 4;
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
        const char ch = text[last + std::size_t(k)];
        if (ch == '=' && k >= 2) {
            v[k] = 0;
            ++pad;
            continue;
        }
        if (pad > 0) return false; // data after padding
        v[k] = value(ch);
        if (v[k] < 0) return false;
    }
    const std::uint32_t n = std::uint32_t(v[0]) << 18 | std::uint32_t(v[1]) << 12 | std::uint32_t(v[2]) << 6 | std::uint32_t(v[3]);
    out[0] = std::uint8_t(n >> 16);
    if (pad < 2) out[1] = std::uint8_t(n >> 8);
    if (pad < 1) out[2] = std::uint8_t(n);
    return true;
}

std::size_t alphabetRun(std::string_view text)
{
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t i = 0;
#if defined(__x86_64__)
    // Sixteen at a time: a letter is c | 0x20 within a-z, a digit c - '0' below 10 (unsigned).
    const __m128i lowerCase = _mm_set1_epi8(0x20);
    for (; i + 16 <= text.size(); i += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i letter = _mm_sub_epi8(_mm_or_si128(c, lowerCase), _mm_set1_epi8('a'));
        const __m128i digit = _mm_sub_epi8(c, _mm_set1_epi8('0'));
        __m128i ok = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(25)), letter);
        ok = _mm_or_si128(ok, _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit));
        ok = _mm_or_si128(ok, _mm_cmpeq_epi8(c, _mm_set1_epi8('+')));
        ok = _mm_or_si128(ok, _mm_cmpeq_epi8(c, _mm_set1_epi8('/')));
        ok = _mm_or_si128(ok, _mm_cmpeq_epi8(c, _mm_set1_epi8('=')));
        const unsigned mask = unsigned(_mm_movemask_epi8(ok));
        if (mask != 0xFFFF) return i + std::size_t(__builtin_ctz(~mask));
    }
#endif
    while (i < text.size() && (in[i] == '=' || decodeTable[in[i]] != 0x80)) ++i;
    return i;
}

} // namespace ferno::base64
