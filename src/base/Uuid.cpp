/*
 * Makes, parses, prints and hashes 128-bit ids held as 16 bytes in text order. Random ids draw two
 * words from one shared engine, and parse() and toString() agree on where the hyphens stand, so
 * printed text parses back to the same id.
 */
#include "base/Uuid.h"

#include <mutex>
#include <random>

namespace ferno {

namespace {

std::uint64_t randomWord()
{
    // One seeded engine for the process; ids are made on many threads.
    static std::mutex lock;
    // The language runs this initialiser once even when threads race to it; the lock is for the
    // draws, which change the engine's state.
    static std::mt19937_64 engine{[] {
        std::random_device device;
        std::seed_seq seq{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seq);
    }()};
    std::lock_guard guard(lock);
    return engine();
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

Uuid Uuid::random()
{
    Bytes b{};
    const std::uint64_t hi = randomWord();
    const std::uint64_t lo = randomWord();
    for (int i = 0; i < 8; ++i) {
        b[i] = static_cast<std::uint8_t>(hi >> (56 - 8 * i));
        b[8 + i] = static_cast<std::uint8_t>(lo >> (56 - 8 * i));
    }
    // A drawn 0xA7 becomes 0x47, so the third group of the text begins with 4. With the two
    // variant bits below, 122 bits stay random.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    return Uuid(b);
}

std::optional<Uuid> Uuid::parse(std::string_view text)
{
    // The exact length keeps every index below in range: 32 digits and 4 hyphens are all that the
    // loop reads.
    if (text.size() != 36) return std::nullopt;
    Bytes b{};
    std::size_t pos = 0;
    for (int i = 0; i < 16; ++i) {
        // The hyphens are tested by text position here, where toString() goes by byte index: byte
        // 4 begins after 8 digits, at position 8.
        if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
            if (text[pos] != '-') return std::nullopt;
            ++pos;
        }
        const int h = hexValue(text[pos]);
        const int l = hexValue(text[pos + 1]);
        if (h < 0 || l < 0) return std::nullopt;
        b[i] = static_cast<std::uint8_t>(h << 4 | l);
        pos += 2;
    }
    return Uuid(b);
}

std::string Uuid::toString() const
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(digits[bytes_[i] >> 4]);
        out.push_back(digits[bytes_[i] & 0x0F]);
    }
    return out;
}

bool Uuid::isNil() const
{
    for (auto byte : bytes_)
        if (byte != 0) return false;
    return true;
}

} // namespace ferno

std::size_t std::hash<ferno::Uuid>::operator()(const ferno::Uuid& id) const noexcept
{
    // Mixes in each byte by xor and then multiplies, so the order of the bytes matters; equal ids
    // hash alike.
    std::uint64_t h = 1469598103934665603ULL;
    for (auto byte : id.bytes()) {
        h ^= byte;
        h *= 1099511628211ULL;
    }
    return static_cast<std::size_t>(h);
}
