#include "kit/HueWheelLanes.h"
#include "kit/ColorWheel.h"
#include "model/PixelColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

using namespace ferno;
using namespace ferno::picture;

namespace {

constexpr int bases[4] = {0, 180, 180, 360};
constexpr int signs[4] = {1, -1, 1, -1};

// The angle of quarter q whose mirror image in the first is a.
double quarterAngle(int q, double a)
{
    return bases[q] + signs[q] * a;
}

double exactHue(bool ryb, double angle)
{
    return ryb ? rybToRGBHue(angle) : angle;
}

double packed(RGBBytes c)
{
    return c.r + 256.0 * c.g + 65536.0 * c.b;
}

template <bool RYB> double codeAt(int q, double a, const RadiusBytes<double>& radius)
{
    switch (q) {
    case 0:
        return quarterCode<RYB, 0>(a, a / 60.0, radius);
    case 1:
        return quarterCode<RYB, 1>(a, a / 60.0, radius);
    case 2:
        return quarterCode<RYB, 2>(a, a / 60.0, radius);
    default:
        return quarterCode<RYB, 3>(a, a / 60.0, radius);
    }
}

double codeAt(bool ryb, int q, double a, double saturation)
{
    const RadiusBytes<double> radius = radiusBytes(saturation);
    return ryb ? codeAt<true>(q, a, radius) : codeAt<false>(q, a, radius);
}

} // namespace

// The estimated angle stays far inside the tolerance the fallback margins
// are built on, at every pixel of a quarter and across all ratios.
TEST(HueWheelLanes, AngleEstimateStaysFarWithinTheTolerance)
{
    long double worst = 0;
    auto check = [&](double across, double up) {
        const long double exact = std::atan2(static_cast<long double>(up), static_cast<long double>(across)) * 180.0L
            / std::numbers::pi_v<long double>;
        worst = std::max(worst, std::fabs(static_cast<long double>(quadrantAngle(across, up)) - exact));
    };
    for (int i = 0; i < 128; ++i)
        for (int j = 0; j < 128; ++j) check((128 + i - 127.5) / 127.5, (128 + j - 127.5) / 127.5);
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(1e-6, 1.0);
    for (int k = 0; k < 200000; ++k) check(unit(random), unit(random));
    // Both sides of the two places where the estimate changes its form.
    for (double ratio : {0.41421356237309503, 1.0})
        for (int k = -50; k <= 50; ++k) check(1.0, ratio + k * 1e-15);
    EXPECT_LT(worst, hueTolerance / 1000) << double(worst);
}

template <int Q> double rybQuarterHue(double a)
{
    constexpr QuarterSpan span = rybQuarters[Q];
    return rybSector<span.firstSegment, span.lastSegment, bases[Q], signs[Q]>(a) * 60.0;
}

// Each quarter's RYB line matches the circle's mapping of its angles.
TEST(HueWheelLanes, RYBQuarterLinesFollowTheCircle)
{
    double (*const hues[4])(double) = {rybQuarterHue<0>, rybQuarterHue<1>, rybQuarterHue<2>, rybQuarterHue<3>};
    for (int q = 0; q < 4; ++q)
        for (int k = 1; k < 9000; ++k) {
            const double a = k / 100.0;
            ASSERT_NEAR(hues[q](a), rybToRGBHue(quarterAngle(q, a)), hueTolerance / 100) << quarterAngle(q, a);
        }
}

// Where a pixel's exact hue sits right at a byte's or a sector's edge, an
// estimate anywhere within the tolerance either gives the exact bytes or
// leaves the pixel to the exact drawing. A margin narrower than the
// estimate's reach would let an estimate across the edge through.
TEST(HueWheelLanes, EstimatesNearAnEdgeGiveTheExactBytesOrFallBack)
{
    const double saturations[] = {1.0, 0.9999, 0.87, 0.6180339887, 0.5, 0.3137, 0.1, 0.013};
    // Moves of the estimated angle: the RYB circle at most doubles them.
    const double moves[] = {-hueTolerance / 2, -hueTolerance / 8, -1e-12, 0, 1e-12, hueTolerance / 8, hueTolerance / 2};
    // The angles of the sector edges (hues 60, 120, ... 300).
    const double rgbSectorEdges[] = {60, 120, 180, 240, 300};
    const double rybSectorEdges[] = {122, 165, 218, 275, 330};
    int edges = 0, fallbacks = 0;
    for (bool ryb : {false, true})
        for (double s : saturations)
            for (int q = 0; q < 4; ++q) {
                auto bytes = [&](double a) { return packed(hsbToRGB(exactHue(ryb, quarterAngle(q, a)), s, 1)); };
                auto checkAround = [&](double a) {
                    ++edges;
                    for (double move : moves) {
                        const double code = codeAt(ryb, q, a + move, s);
                        if (code == exactCode) {
                            ++fallbacks;
                            continue;
                        }
                        ASSERT_EQ(code, bytes(a)) << (ryb ? "RYB" : "RGB") << " quarter " << q << " s " << s
                                                  << " angle " << quarterAngle(q, a) << " move " << move;
                    }
                };
                for (double edge : ryb ? rybSectorEdges : rgbSectorEdges) {
                    const double a = (edge - bases[q]) * signs[q];
                    if (!(a > 0.25 && a < 89.75)) continue;
                    for (double side : {std::nextafter(a, 0.0), a, std::nextafter(a, 90.0)}) checkAround(side);
                }
                // Scan the quarter, then narrow each change of bytes down
                // to neighbouring doubles.
                const int steps = 20000;
                double previous = bytes(0.25);
                for (int k = 1; k <= steps; ++k) {
                    double hi = 0.25 + (89.5 * k) / steps;
                    const double at = bytes(hi);
                    // Away from edges too: every estimate is right or unsure.
                    const double code = codeAt(ryb, q, hi, s);
                    if (code != exactCode) {
                        ASSERT_EQ(code, at) << (ryb ? "RYB" : "RGB") << " quarter " << q << " s " << s << " angle "
                                            << quarterAngle(q, hi);
                    }
                    if (at == previous) continue;
                    double lo = 0.25 + (89.5 * (k - 1)) / steps;
                    for (int n = 0; n < 80 && std::nextafter(lo, hi) < hi; ++n) {
                        const double mid = lo + (hi - lo) / 2;
                        (bytes(mid) == previous ? lo : hi) = mid;
                    }
                    previous = at;
                    checkAround(lo);
                    checkAround(hi);
                }
            }
    EXPECT_GT(edges, 1000);
    EXPECT_GT(fallbacks, 0);
}

// Plain doubles and the widest lanes draw the same pictures.
TEST(HueWheelLanes, PlainAndWideRowsDrawTheSamePictures)
{
    for (ColorWheelKind kind : allColorWheelKinds)
        EXPECT_TRUE(drawWheelImage(kind, PictureLanes::plain).rgba == drawWheelImage(kind).rgba) << storedValue(kind);
}
