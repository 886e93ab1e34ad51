#pragma once

// Message digests through OpenSSL libcrypto, and the name-based ids built
// from them.

#include "base/Uuid.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ferno::digest {

std::array<std::uint8_t, 16> md5(std::span<const std::uint8_t> bytes);
std::array<std::uint8_t, 20> sha1(std::span<const std::uint8_t> bytes);

// SHA-256 as 64 lower-case hex digits.
std::string sha256Hex(std::span<const std::uint8_t> bytes);
// The same over a file's bytes, read in pieces so a large file is never held
// whole; nothing when the file cannot be read.
std::optional<std::string> sha256HexOfFile(const std::filesystem::path& file);

inline std::span<const std::uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// SHA-256 over bytes given a piece at a time, as 64 lower-case hex digits
// once all are in. Throws std::runtime_error when the digest fails.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;
    void update(std::span<const std::uint8_t> bytes);
    std::string hex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// A name-based id (version 5, RFC 9562): SHA-1 over the namespace's 16 bytes
// followed by the name's bytes, with the version and variant bits set.
Uuid nameBasedUuid(const Uuid& nameSpace, std::string_view name);

} // namespace ferno::digest
