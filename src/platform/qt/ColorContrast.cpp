/*
 * Measures contrast from relative luminance and uses it to shift a colour towards black or white
 * until it reads against another.
 */
#include "platform/qt/ColorContrast.h"

#include <algorithm>
#include <cmath>

namespace ferno {

namespace {

double relativeLuminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double colorContrastRatio(const QColor& a, const QColor& b)
{
    const double x = relativeLuminance(a), y = relativeLuminance(b);
    // The brighter colour goes on top, so argument order does not matter. White on black gives
    // 1.05 / 0.05 = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor colorMixed(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
        float(a.greenF() + (b.greenF() - a.greenF()) * t), float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

QColor colorReadableWith(const QColor& color, const QColor& against)
{
    constexpr double needed = 4.5;
    const QColor opaque = QColor::fromRgbF(color.redF(), color.greenF(), color.blueF());
    if (colorContrastRatio(opaque, against) >= needed) return opaque;
    const QColor black(Qt::black), white(Qt::white);
    const QColor end = colorContrastRatio(against, black) > colorContrastRatio(against, white) ? black : white;
    // Moves in steps of 1/40 and returns the first mix that passes, so the colour changes no more
    // than one step beyond what is needed.
    for (int step = 1; step <= 40; ++step) {
        const QColor c = colorMixed(opaque, end, step / 40.0);
        if (colorContrastRatio(c, against) >= needed) return c;
    }
    return end;
}

} // namespace ferno
