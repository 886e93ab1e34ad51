#include "ui/kit/SharedCheckerboardView.h"

#include "settings/AppSettings.h"
#include "ui/kit/KitStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ferno {

void paintCheckerboard(QPainter& painter, const QRectF& area, double squareSize, const QColor& light, const QColor& dark)
{
    const CheckerboardGrid grid = CheckerboardGrid::forArea(area.width(), area.height(), squareSize);
    if (grid.columns == 0 || grid.rows == 0) return;
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.fillRect(area, light);
    // Only the squares inside the clip are built: a big board costs what
    // is visible.
    const QRectF visible = painter.hasClipping() ? painter.clipBoundingRect().intersected(area) : area;
    const auto first = [&](double from) { return std::max(0, static_cast<int>(std::floor(from / grid.side))); };
    const int c0 = first(visible.left() - area.left()), r0 = first(visible.top() - area.top());
    const int c1 = std::min(grid.columns, static_cast<int>(std::ceil((visible.right() - area.left()) / grid.side)));
    const int r1 = std::min(grid.rows, static_cast<int>(std::ceil((visible.bottom() - area.top()) / grid.side)));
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
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto& settings = AppSettings::shared();
    // The colours hang on the checkerboard preferences and on the theme.
    settingsConnection_ = ScopedConnection(
        settings.changed, settings.changed.connect([this](AppSettings::Property) { update(); }));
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
