#include "base/Base64.h"
#include "base/Base64Text.h"

#include <array>
#include <cstring>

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
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++pad;
                continue;
            }
            if (pad > 0) return std::nullopt; // data after padding
            v[k] = value(c);
            if (v[k] < 0) return std::nullopt;
        }
        const std::uint32_t n = std::uint32_t(v[0]) << 18 | std::uint32_t(v[1]) << 12 | std::uint32_t(v[2]) << 6 | std::uint32_t(v[3]);
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (pad < 2) out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (pad < 1) out.push_back(static_cast<std::uint8_t>(n));
    }
    return out;
}

} // namespace ferno::base64
