#pragma once

#include <QColor>

namespace ferno {

// Contrast of two opaque colours as the web's accessibility guidelines
// measure it: 1 (the same) to 21 (black and white).
double colorContrastRatio(const QColor& a, const QColor& b);
double colorRelativeLuminance(const QColor& color);
// `a` moved towards `b` by `t` (0...1), channel by channel, opaque.
QColor colorMixed(const QColor& a, const QColor& b, double t);
// The opaque `fill`, darkened (or lightened, under a dark ink) just enough
// for `ink` to read on it at 4.5:1: a filled control keeps its hue where
// the desktop's colour is too light for its white label.
QColor colorDeepenedFor(const QColor& fill, const QColor& ink);

} // namespace ferno
