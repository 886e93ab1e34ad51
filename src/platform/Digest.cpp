#include "platform/Digest.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace ferno::digest {

namespace {

template <std::size_t N>
std::array<std::uint8_t, N> run(const EVP_MD* kind, std::span<const std::uint8_t> a, std::span<const std::uint8_t> b = {})
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::array<std::uint8_t, N> out {};
    unsigned int length = 0;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), kind, nullptr) != 1 || EVP_DigestUpdate(ctx.get(), a.data(), a.size()) != 1
        || EVP_DigestUpdate(ctx.get(), b.data(), b.size()) != 1 || EVP_DigestFinal_ex(ctx.get(), out.data(), &length) != 1
        || length != N)
        throw std::runtime_error("message digest failed");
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

Uuid nameBasedUuid(const Uuid& nameSpace, std::string_view name)
{
    const auto hash = run<20>(EVP_sha1(), nameSpace.bytes(), bytesOf(name));
    Uuid::Bytes b {};
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = hash[i];
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x50);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    return Uuid(b);
}

} // namespace ferno::digest
