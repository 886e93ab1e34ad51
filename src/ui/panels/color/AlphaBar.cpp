/*
 * Draws and drives a horizontal opacity strip that stores no colour itself: a paint reads the
 * alpha and the base colour through callbacks, and a drag writes the alpha back through a third.
 * After a drag step update() asks for a repaint, which reads the alpha again to place the thumb,
 * so the thumb shows what the owner holds rather than where the pointer is. Checkerboard and
 * gradient are clipped to one rounded shape; border and thumb go on top, outside that clip.
 */
#include "ui/panels/color/AlphaBar.h"

#include "kit/Checkerboard.h"
#include "settings/AppSettings.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/SharedCheckerboardView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ferno {

void paintAlphaCheckerboard(QPainter& painter, const QWidget* widget, const QRectF& area)
{
    const CheckerboardColors colors = checkerboardColors(AppSettings::shared(), kitTheme());
    paintCheckerboard(painter, area, 4, kitColor(widget, colors.light), kitColor(widget, colors.dark));
}

AlphaBar::AlphaBar(std::function<double()> alpha, std::function<void(double)> setAlpha,
    std::function<RGBBytes()> baseColor, QWidget* parent)
    : PickerSurface(parent)
    , alpha_(std::move(alpha))
    , setAlpha_(std::move(setAlpha))
    , baseColor_(std::move(baseColor))
{
    setMinimumSize(16, 8);
}

double AlphaBar::thumbOffset() const
{
    return alphaThumbOffset(alpha_(), width());
}

void AlphaBar::dragTo(QPointF point)
{
    // An empty result leaves the alpha as it is; the setter is called only with a usable value.
    if (const auto alpha = alphaForPosition(point.x(), width())) setAlpha_(*alpha);
    update();
}

void AlphaBar::paintEvent(QPaintEvent*)
{
    const double w = width(), h = height();
    if (w <= 0 || h <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(0, 0, w, h);
    QPainterPath shape;
    shape.addRoundedRect(area, 4, 4);
    painter.save();
    painter.setClipPath(shape);
    paintAlphaCheckerboard(painter, this, area);
    const RGBBytes base = baseColor_();
    QLinearGradient fade(0, 0, w, 0);
    // Both stops carry the same RGB, so only the opacity changes along the bar.
    fade.setColorAt(0, QColor(base.r, base.g, base.b, 0));
    fade.setColorAt(1, QColor(base.r, base.g, base.b, 255));
    painter.fillRect(area, fade);
    painter.restore();
    painter.setPen(QPen(kitColor(this, kitTheme().border), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);

    // The thumb takes 6 points with its pen, so its left edge stops at w - 6: a 100-point bar
    // allows x up to 94. The inner max keeps the upper bound from dropping below 0 on a narrower
    // bar, which std::clamp does not allow.
    const double x = std::clamp(thumbOffset(), 0.0, std::max(0.0, w - 6));
    const QRectF thumb(x + 0.5, 0.5, 5, h - 1);
    painter.setPen(QPen(QColor(0, 0, 0, 51), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(thumb, 2, 2);
}

} // namespace ferno
