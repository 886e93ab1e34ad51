#pragma once

// The drawing symmetry settings of a document.

#include "base/Geometry.h"
#include "base/Json.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace ferno {

// An option set of mirror axes over an 8-bit raw value; any raw value is kept.
struct SymmetryMode {
    std::uint8_t rawValue = 0;

    static constexpr std::uint8_t vertical = 1; // across x = axisX
    static constexpr std::uint8_t horizontal = 2; // across y = axisY
    static constexpr std::uint8_t diagonal = 4;
    static constexpr std::uint8_t antiDiagonal = 8;

    bool isEmpty() const { return rawValue == 0; }
    bool contains(std::uint8_t bits) const { return (rawValue & bits) == bits; }
    void insert(std::uint8_t bits) { rawValue = static_cast<std::uint8_t>(rawValue | bits); }
    void remove(std::uint8_t bits) { rawValue = static_cast<std::uint8_t>(rawValue & ~bits); }
    SymmetryMode united(SymmetryMode o) const { return {static_cast<std::uint8_t>(rawValue | o.rawValue)}; }
    SymmetryMode intersected(SymmetryMode o) const { return {static_cast<std::uint8_t>(rawValue & o.rawValue)}; }
    SymmetryMode subtracting(SymmetryMode o) const { return {static_cast<std::uint8_t>(rawValue & ~o.rawValue)}; }
    SymmetryMode symmetricDifference(SymmetryMode o) const
    {
        return {static_cast<std::uint8_t>(rawValue ^ o.rawValue)};
    }
    bool isSubset(SymmetryMode o) const { return (rawValue & ~o.rawValue) == 0; }
    bool isDisjoint(SymmetryMode o) const { return (rawValue & o.rawValue) == 0; }

    // The name of a mode in use ("Custom" for 0 and for unnamed combinations).
    std::string_view displayName() const;
    // The name of a tool-settings entry, where 0 means "Off".
    std::string_view optionName() const;
    std::string_view iconName() const;

    friend bool operator==(const SymmetryMode&, const SymmetryMode&) = default;
};

struct SymmetryState {
    SymmetryMode mode;
    bool enabled = false;
    double axisX = -1.0; // negative: the canvas centre
    double axisY = -1.0;
    SymmetryMode lastUsedMode {SymmetryMode::horizontal};
    bool diagonalFlipped = false;

    bool isActive() const { return enabled && !mode.isEmpty(); }

    // The other pixels a stroke at (x, y) paints, in the fixed candidate
    // order, without (x, y) itself and without repeats. Candidates that fall
    // outside the integer range are left out.
    std::vector<IntPoint> mirroredPoints(int x, int y, int canvasWidth, int canvasHeight) const;

    friend bool operator==(const SymmetryState&, const SymmetryState&) = default;
};

template <> struct JsonCodec<SymmetryState> {
    static SymmetryState read(const Json& j, const std::string& path);
    static Json write(const SymmetryState& s);
};

} // namespace ferno

template <> struct std::hash<ferno::SymmetryState> {
    std::size_t operator()(const ferno::SymmetryState& s) const noexcept;
};
