/*
 * Paints a checkerboard at a cost that follows the visible part, not the size of the board.
 * paintedPart() narrows the area to what can change on screen, and paintCheckerboard() turns that
 * into a range of square indices, filling the dark squares over a light ground. The widget adds
 * the colours, looked up at every paint, so a settings change needs no more than update().
 */
#include "ui/kit/SharedCheckerboardView.h"

#include "settings/AppSettings.h"
#include "ui/kit/KitStyle.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ferno {

// The painter's clip is already in logical coordinates, but the system clip and device size are in
// device pixels and go back through the inverse transform. At a pixel ratio of 2, an exposed 200
// by 100 becomes 100 by 50. If the transform cannot be inverted, only the clip narrows the area;
// empty bounds narrow nothing.
QRectF paintedPart(const QPainter& painter, const QRectF& area)
{
    QRectF visible = area;
    if (painter.hasClipping()) visible &= painter.clipBoundingRect();
    // A paint event's exposed region is the engine's system clip, not the
    // painter's own clip; without one, the device's bounds still hold.
    bool invertible = false;
    const QTransform toLogical = painter.deviceTransform().inverted(&invertible);
    if (!invertible) return visible;
    QRectF bounds;
    if (QPaintEngine* engine = painter.paintEngine(); engine && !engine->systemClip().isEmpty())
        bounds = engine->systemClip().boundingRect();
    else if (QPaintDevice* device = painter.device(); device && device->devType() != QInternal::Picture)
        bounds
            = QRectF(0, 0, device->width() * device->devicePixelRatio(), device->height() * device->devicePixelRatio());
    if (!bounds.isEmpty()) visible &= toLogical.mapRect(bounds);
    return visible.isValid() ? visible : QRectF();
}

void paintCheckerboard(
    QPainter& painter, const QRectF& area, double squareSize, const QColor& light, const QColor& dark)
{
    // The grid spans the whole area, not the visible part, so squares stay anchored to its top
    // left corner and partial repaints line up.
    const CheckerboardGrid grid = CheckerboardGrid::forArea(area.width(), area.height(), squareSize);
    if (grid.columns == 0 || grid.rows == 0) return;
    // Only the squares that can show are built: a board of any size costs
    // what is on screen.
    const QRectF visible = paintedPart(painter, area);
    if (visible.isEmpty()) return;
    painter.save();
    // Keeps squares that reach past the area's edge from painting outside it.
    painter.setClipRect(area, Qt::IntersectClip);
    painter.fillRect(visible, light);
    // Square indices, clamped before the conversion so that no distance
    // overflows an int.
    const auto index = [&](double distance, int count, bool up) {
        const double squares = up ? std::ceil(distance / grid.side) : std::floor(distance / grid.side);
        return static_cast<int>(std::clamp(squares, 0.0, double(count)));
    };
    // The first index rounds down and the end index, which is exclusive, rounds up, so partly
    // visible squares count. With a side of 4 and a visible span of 10 to 21, the columns run from
    // 2 up to but not including 6.
    const int c0 = index(visible.left() - area.left(), grid.columns, false);
    const int r0 = index(visible.top() - area.top(), grid.rows, false);
    const int c1 = index(visible.right() - area.left(), grid.columns, true);
    const int r1 = index(visible.bottom() - area.top(), grid.rows, true);
    QPainterPath squares;
    squares.setFillRule(Qt::WindingFill);
    for (int r = r0; r < r1; ++r)
        for (int c = c0 + (CheckerboardGrid::isDark(c0, r) ? 0 : 1); c < c1; c += 2)
            squares.addRect(area.left() + c * grid.side, area.top() + r * grid.side, grid.side, grid.side);
    painter.fillPath(squares, dark);
    painter.restore();
}

SharedCheckerboardView::SharedCheckerboardView(
    double squareSize, std::optional<ThemeColor> light, std::optional<ThemeColor> dark, QWidget* parent)
    : QWidget(parent)
    , squareSize_(squareSize)
    , light_(light)
    , dark_(dark)
{
    // Qt does not clear the background first, so painting has to cover it; the light fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto& settings = AppSettings::shared();
    // The colours hang on the checkerboard preferences and on the theme.
    settingsConnection_
        = ScopedConnection(settings.changed, settings.changed.connect([this](AppSettings::Property) { update(); }));
}

CheckerboardColors SharedCheckerboardView::colors() const
{
    return checkerboardColors(AppSettings::shared(), kitTheme(), light_, dark_);
}

void SharedCheckerboardView::paintEvent(QPaintEvent*)
{
    const CheckerboardColors chosen = colors();
    QPainter painter(this);
    paintCheckerboard(painter, QRectF(rect()), squareSize_, kitColor(this, chosen.light), kitColor(this, chosen.dark));
}

} // namespace ferno
