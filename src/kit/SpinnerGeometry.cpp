/*
 * Spaces the squares evenly round the ring and dims each by its clockwise distance from the phase.
 */
#include "kit/SpinnerGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ferno {

double SpinnerGeometry::offsetX(int i) const { return ringRadius() * std::cos(2 * std::numbers::pi * i / squares); }

double SpinnerGeometry::offsetY(int i) const { return ringRadius() * std::sin(2 * std::numbers::pi * i / squares); }

double SpinnerGeometry::opacity(int i, int phase)
{
    // C++ remainders keep the sign, hence the added turn: i 0 at phase 3 gives -3, then 5, whose
    // 0.1 is raised to 0.15.
    const int d = ((i - phase) % squares + squares) % squares;
    return std::max(1 - 0.18 * d, 0.15);
}

} // namespace ferno
