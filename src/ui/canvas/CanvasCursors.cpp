/*
 * Turns canvas cursor choices into Qt cursors. Cursors with a system counterpart return at once
 * from the switch. The others go through the shared cursor library, are scaled for the screen's
 * pixel ratio and are kept in a static map, so later requests skip the scaling.
 */
#include "ui/canvas/CanvasCursors.h"

#include "canvas/input/CanvasCursorChoice.h"

#include <QPixmap>

#include <cmath>
#include <map>
#include <utility>

namespace ferno {

QImage qImageFromCursorImage(const CursorImage& image)
{
    QImage out(image.pixelWidth, image.pixelHeight, QImage::Format_RGBA8888_Premultiplied);
    // Each pixel takes four bytes, so a row 32 pixels wide copies 128.
    for (int y = 0; y < image.pixelHeight; ++y)
        std::copy_n(image.at(0, y), std::size_t(image.pixelWidth) * 4, out.scanLine(y));
    return out;
}

QCursor qCursorFromShape(const CursorShape& shape, qreal devicePixelRatio)
{
    const CursorImage& image = *shape.image;
    // A zero or negative ratio counts as 1, which keeps the sizes below meaningful.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    // A width of 16 at ratio 1.5 gives 24 pixels. The floor of 1 keeps a tiny image from scaling
    // to nothing.
    const int w = std::max(1, int(std::lround(image.width * ratio)));
    const int h = std::max(1, int(std::lround(image.height * ratio)));
    QImage scaled = qImageFromCursorImage(image).scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(std::move(scaled));
    // With the ratio set, 24 pixels at 1.5 show 16 points wide. The hot spot can then stay in
    // points: 7.5 becomes 7.
    pixmap.setDevicePixelRatio(ratio);
    return QCursor(pixmap, int(std::floor(shape.hotSpot.x)), int(std::floor(shape.hotSpot.y)));
}

QCursor qCursorFor(CanvasCursor cursor, qreal devicePixelRatio)
{
    switch (cursor) {
    case CanvasCursor::arrow:
        return QCursor(Qt::ArrowCursor);
    case CanvasCursor::hidden:
        return QCursor(Qt::BlankCursor);
    case CanvasCursor::openHand:
        return QCursor(Qt::OpenHandCursor);
    case CanvasCursor::closedHand:
        return QCursor(Qt::ClosedHandCursor);
    case CanvasCursor::notAllowed:
        return QCursor(Qt::ForbiddenCursor);
    case CanvasCursor::systemCrosshair:
        return QCursor(Qt::CrossCursor);
    case CanvasCursor::resizeUpDown:
        return QCursor(Qt::SizeVerCursor);
    case CanvasCursor::resizeLeftRight:
        return QCursor(Qt::SizeHorCursor);
    case CanvasCursor::iBeam:
        return QCursor(Qt::IBeamCursor);
    default:
        break;
    }
    // Made once per cursor and screen density, then served from here.
    static std::map<std::pair<const CursorShape*, qreal>, QCursor> made;
    const std::shared_ptr<const CursorShape> shape = canvasCursorImage(cursor, CursorLibrary::shared());
    // The fallback arrow is not stored, so the next request asks the library again.
    if (!shape) return QCursor(Qt::ArrowCursor);
    // The ratio is part of the key, so a move to a screen of another density makes a new cursor.
    const auto key = std::pair {shape.get(), devicePixelRatio};
    if (auto it = made.find(key); it != made.end()) return it->second;
    return made.emplace(key, qCursorFromShape(*shape, devicePixelRatio)).first->second;
}

} // namespace ferno
