#pragma once

namespace ferno {

// Eight squares on a ring, one bright, the ones after it clockwise fading;
// the bright one steps one place every tick.
struct SpinnerGeometry {
    static constexpr int squares = 8;
    static constexpr double tickInterval = 0.1;

    double size = 18;

    double squareSide() const { return size / 5 > 2 ? size / 5 : 2; }
    double ringRadius() const { return (size - squareSide()) / 2; }
    // Offset of square i's centre from the ring's centre (x right, y down):
    // square 0 lies right of the centre, the indices run clockwise.
    double offsetX(int i) const;
    double offsetY(int i) const;
    static double opacity(int i, int phase);
    static int nextPhase(int phase) { return (phase + 1) % squares; }
};

} // namespace ferno
