#include "base/Base64.h"
#include "base/Base64Text.h"

#include <array>
#include <cstring>

#include <array>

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
    for (std::size_t i = 0; i < whole; i += 4, out += 3) {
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

} // namespace ferno::base64
