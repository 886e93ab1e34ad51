#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ferno {

// A 128-bit identifier. Text form is the standard 36-character hyphenated
// form; files write it in upper case, parsing accepts either case.
class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr Uuid() = default; // the nil id
    explicit constexpr Uuid(const Bytes& bytes) : bytes_(bytes) {}

    // A fresh random (version 4) id.
    static Uuid random();
    static std::optional<Uuid> parse(std::string_view text);

    std::string toString() const; // upper case, as stored in files
    const Bytes& bytes() const { return bytes_; }
    bool isNil() const;

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    Bytes bytes_{};
};

} // namespace ferno

template <>
struct std::hash<ferno::Uuid> {
    std::size_t operator()(const ferno::Uuid& id) const noexcept;
};
