#pragma once

#include <QColor>

namespace ferno {

// Contrast of two opaque colours as the web's accessibility guidelines
// measure it: 1 (the same) to 21 (black and white).
double colorContrastRatio(const QColor& a, const QColor& b);
// `a` moved towards `b` by `t` (0...1), channel by channel, opaque.
QColor colorMixed(const QColor& a, const QColor& b, double t);
// The opaque `color` moved towards black or white (the end that stands
// further from `against`) just enough to read with `against` at 4.5:1: a
// text or a fill keeps its hue where the colour alone is too faint.
QColor colorReadableWith(const QColor& color, const QColor& against);

} // namespace ferno
