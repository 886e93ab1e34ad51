#pragma once

// Modifier keys of an input event, in the bit layout the tools and the
// canvas share. The Qt adapter maps Ctrl to command, Alt to option and Meta
// to control.

#include <cstdint>

namespace ferno {

struct ModifierFlags {
    std::uint64_t rawValue = 0;

    static constexpr std::uint64_t capsLock = 1u << 16;
    static constexpr std::uint64_t shift = 1u << 17;
    static constexpr std::uint64_t control = 1u << 18;
    static constexpr std::uint64_t option = 1u << 19;
    static constexpr std::uint64_t command = 1u << 20;
    static constexpr std::uint64_t numericPad = 1u << 21;
    static constexpr std::uint64_t help = 1u << 22;
    static constexpr std::uint64_t function = 1u << 23;
    // The keys a user holds down on purpose (no caps lock, keypad or function marks).
    static constexpr std::uint64_t deviceIndependentMask = shift | control | option | command;

    constexpr bool contains(std::uint64_t bits) const { return (rawValue & bits) == bits; }
    constexpr bool hasShift() const { return contains(shift); }
    constexpr bool hasOption() const { return contains(option); }
    constexpr bool hasControl() const { return contains(control); }
    constexpr bool hasCommand() const { return contains(command); }
    constexpr ModifierFlags with(std::uint64_t bits) const { return {rawValue | bits}; }

    friend bool operator==(const ModifierFlags&, const ModifierFlags&) = default;
};

} // namespace ferno
