/*
 * Names symmetry modes, computes the mirror images of a pixel, and serializes and hashes the
 * state. The mode's raw value is a set of bits: the naming functions match whole combinations,
 * while mirroredPoints tests the bits one by one and gathers the resulting points.
 */
#include "model/SymmetryState.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace ferno {

std::string_view SymmetryMode::displayName() const
{
    switch (rawValue) {
    case 1:
        return "Vertical";
    case 2:
        return "Horizontal";
    case 3:
        // 3 is 1 and 2 together, 12 is 4 and 8, and 15 is all four; a combination such as 5 falls
        // through to "Custom".
        return "Dual Axis";
    case 4:
    case 8:
        return "Diagonal";
    case 12:
        return "Dual Diagonal";
    case 15:
        return "All Axes";
    default:
        return "Custom";
    }
}

std::string_view SymmetryMode::optionName() const
{
    // Zero is handled first because displayName() would call it "Custom".
    return rawValue == 0 ? "Off" : displayName();
}

std::string_view SymmetryMode::iconName() const
{
    switch (rawValue) {
    case 1:
        return "y.symmetry";
    case 2:
        return "x.symmetry";
    case 4:
    case 8:
    case 12:
        return "diagonal.symmetry";
    default:
        return "xy.symmetry";
    }
}

namespace {

// Rounds halves away from zero; nothing when the result is not an int.
std::optional<int> roundedPixel(double v)
{
    const double r = std::round(v);
    // The range is tested before the cast, as converting an out-of-range double to int is
    // undefined.
    if (!std::isfinite(r) || r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(r);
}

} // namespace

// Returns the images without the source pixel and without duplicates, straight mirrors first, then
// diagonals. Nothing is cut to the canvas: with axisX at 2, x = 10 maps to -6, so callers must
// expect points outside.
std::vector<IntPoint> SymmetryState::mirroredPoints(int x, int y, int canvasWidth, int canvasHeight) const
{
    std::vector<IntPoint> out;
    if (!isActive()) return out;
    // A negative axis stands for the canvas centre. A width of 16 gives 7.5, which maps column 3
    // to 15 - 3 = 12.
    const double cx = axisX < 0 ? (static_cast<double>(canvasWidth) - 1) * 0.5 : axisX;
    const double cy = axisY < 0 ? (static_cast<double>(canvasHeight) - 1) * 0.5 : axisY;
    const double fx = x;
    const double fy = y;
    auto add = [&](double px, double py) {
        const auto rx = roundedPixel(px);
        const auto ry = roundedPixel(py);
        if (!rx || !ry) return;
        const IntPoint p {*rx, *ry};
        // A pixel lying on an axis is its own image. At most five points are ever added, so a
        // linear search for duplicates is enough.
        if (p == IntPoint {x, y}) return;
        if (std::find(out.begin(), out.end(), p) != out.end()) return;
        out.push_back(p);
    };
    const double mx = 2 * cx - fx;
    const double my = 2 * cy - fy;
    const bool v = mode.contains(SymmetryMode::vertical);
    const bool h = mode.contains(SymmetryMode::horizontal);
    if (v) add(mx, fy);
    if (h) add(fx, my);
    // With both axes the pixel is also turned by half around their crossing.
    if (v && h) add(mx, my);
    // Swaps the offsets from the centre; the cross diagonal swaps and negates them. Around (7.5,
    // 7.5), the pixel (3, 5) goes to (5, 3) and to (10, 12).
    auto straightDiagonal = [&] { add(cx + (fy - cy), cy + (fx - cx)); };
    auto crossDiagonal = [&] { add(cx + cy - fy, cx + cy - fx); };
    // The flag exchanges the two diagonals. With both bits set it alters only the order of the
    // points.
    if (mode.contains(SymmetryMode::diagonal)) diagonalFlipped ? crossDiagonal() : straightDiagonal();
    if (mode.contains(SymmetryMode::antiDiagonal)) diagonalFlipped ? straightDiagonal() : crossDiagonal();
    return out;
}

SymmetryState JsonCodec<SymmetryState>::read(const Json& j, const std::string& path)
{
    JsonObjectReader r(j, path);
    SymmetryState s;
    s.mode = SymmetryMode {r.required<std::uint8_t>("mode")};
    s.enabled = r.required<bool>("enabled");
    s.axisX = r.required<double>("axisX");
    s.axisY = r.required<double>("axisY");
    s.lastUsedMode = SymmetryMode {r.required<std::uint8_t>("lastUsedMode")};
    s.diagonalFlipped = r.required<bool>("diagonalFlipped");
    return s;
}

Json JsonCodec<SymmetryState>::write(const SymmetryState& s)
{
    return JsonObjectWriter()
        .set("mode", s.mode.rawValue)
        .set("enabled", s.enabled)
        .set("axisX", s.axisX)
        .set("axisY", s.axisY)
        .set("lastUsedMode", s.lastUsedMode.rawValue)
        .set("diagonalFlipped", s.diagonalFlipped)
        .take();
}

} // namespace ferno

std::size_t std::hash<ferno::SymmetryState>::operator()(const ferno::SymmetryState& s) const noexcept
{
    std::size_t h = s.mode.rawValue;
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(s.enabled);
    mix(std::hash<double> {}(s.axisX == 0 ? 0.0 : s.axisX)); // -0.0 hashes like 0.0
    mix(std::hash<double> {}(s.axisY == 0 ? 0.0 : s.axisY));
    mix(s.lastUsedMode.rawValue);
    mix(s.diagonalFlipped);
    return h;
}
