/*
 * Computes MD5, SHA-1 and SHA-256 through OpenSSL's EVP calls, in one go or fed piece by piece.
 * The one-shot digests and the name-based ids share a template that sets up, feeds and finishes a
 * context of its own; the file digest streams through the incremental class. A failed OpenSSL step
 * throws, but the file digest turns that into an empty result.
 */
#include "platform/Digest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ferno::digest {

namespace {

using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// SHA-256 looked up once: a digest of a few bytes would otherwise spend
// most of its time finding its implementation again.
const EVP_MD* sha256Algorithm()
{
#if OPENSSL_VERSION_NUMBER >= 0x30000000L
    // Set once, even when threads race here, and held until the process ends. A failed fetch is
    // not retried: later calls fall through to EVP_sha256().
    static const EVP_MD* const fetched = EVP_MD_fetch(nullptr, "SHA2-256", nullptr);
    if (fetched) return fetched;
#endif
    return EVP_sha256();
}

// Hashes a followed by b as one message; an empty b adds nothing. N must be the digest's own size,
// since the final step writes that many bytes into out before length is compared.
template <std::size_t N>
std::array<std::uint8_t, N> run(const EVP_MD* kind, std::span<const std::uint8_t> a, std::span<const std::uint8_t> b = {})
{
    Context ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::array<std::uint8_t, N> out {};
    unsigned int length = 0;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), kind, nullptr) != 1 || EVP_DigestUpdate(ctx.get(), a.data(), a.size()) != 1
        || EVP_DigestUpdate(ctx.get(), b.data(), b.size()) != 1 || EVP_DigestFinal_ex(ctx.get(), out.data(), &length) != 1
        || length != N)
        throw std::runtime_error("message digest failed");
    return out;
}

std::string hex(std::span<const std::uint8_t> bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        // High nibble first: 0xA7 gives "a7".
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

} // namespace

std::array<std::uint8_t, 16> md5(std::span<const std::uint8_t> bytes)
{
    return run<16>(EVP_md5(), bytes);
}

std::array<std::uint8_t, 20> sha1(std::span<const std::uint8_t> bytes)
{
    return run<20>(EVP_sha1(), bytes);
}

std::string sha256Hex(std::span<const std::uint8_t> bytes)
{
    return hex(run<32>(sha256Algorithm(), bytes));
}

struct Sha256::State {
    Context ctx {EVP_MD_CTX_new(), &EVP_MD_CTX_free};
};

Sha256::Sha256()
    : state_(std::make_unique<State>())
{
    if (!state_->ctx || EVP_DigestInit_ex(state_->ctx.get(), sha256Algorithm(), nullptr) != 1)
        throw std::runtime_error("message digest failed");
}

Sha256::~Sha256() = default;
// A moved-from object holds no state, so it may only be destroyed or assigned to.
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::span<const std::uint8_t> bytes)
{
    if (EVP_DigestUpdate(state_->ctx.get(), bytes.data(), bytes.size()) != 1)
        throw std::runtime_error("message digest failed");
}

// Finishes the context, so call it once and give no more bytes afterwards.
std::string Sha256::hex()
{
    std::array<std::uint8_t, 32> out {};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(state_->ctx.get(), out.data(), &length) != 1 || length != out.size())
        throw std::runtime_error("message digest failed");
    return digest::hex(out);
}

std::optional<std::string> sha256HexOfFile(const std::filesystem::path& file)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!in) return std::nullopt;
    try {
        Sha256 sha;
        std::vector<std::uint8_t> piece(std::size_t(1) << 20);
        while (const std::size_t read = std::fread(piece.data(), 1, piece.size(), in.get()))
            sha.update(std::span(piece.data(), read));
        // fread returns 0 at the end of the file and on an error alike; without this test a partly
        // read file would get a digest.
        if (std::ferror(in.get())) return std::nullopt;
        return sha.hex();
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

Uuid nameBasedUuid(const Uuid& nameSpace, std::string_view name)
{
    const auto hash = run<20>(EVP_sha1(), nameSpace.bytes(), bytesOf(name));
    Uuid::Bytes b {};
    // Keeps the first 16 of SHA-1's 20 bytes.
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = hash[i];
    // The high nibble becomes 5, the version: 0xA7 turns into 0x57.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x50);
    // The top two bits become 10, the variant: 0xFF turns into 0xBF.
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    return Uuid(b);
}

} // namespace ferno::digest
