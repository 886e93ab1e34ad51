#pragma once

// Rectangles between the core's geometry and Qt's: whole-pixel Qt
// rectangles round each edge's place and size to the nearest pixel.

#include "base/Geometry.h"

#include <QRect>
#include <QRectF>

#include <cmath>

namespace ferno {

inline QRect toQRect(const Rect& r)
{
    return QRect(int(std::lround(r.minX())), int(std::lround(r.minY())), int(std::lround(r.maxX() - r.minX())),
        int(std::lround(r.maxY() - r.minY())));
}

inline QRectF toQRectF(const Rect& r)
{
    return {r.minX(), r.minY(), r.maxX() - r.minX(), r.maxY() - r.minY()};
}

inline Rect toRect(const QRect& r)
{
    return {{double(r.x()), double(r.y())}, {double(r.width()), double(r.height())}};
}

inline Rect toRect(const QRectF& r)
{
    return {{r.x(), r.y()}, {r.width(), r.height()}};
}

} // namespace ferno
