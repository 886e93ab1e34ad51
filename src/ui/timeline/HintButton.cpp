/*
 * An icon button that keeps its own disabled flag beside QToolButton's state, and filters the
 * mouse events accordingly. Left presses and releases reach the base class only while the flag is
 * off, and its clicked signal then runs the action; right presses go straight to the right-click
 * action. Painting takes its colour, side and hover wash from the same flags, so each setter that
 * changes one asks for a repaint.
 */
#include "ui/timeline/HintButton.h"

#include "settings/PanelIconImage.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace ferno {

HintButton::HintButton(QString icon, QString hint, double size, std::function<void()> action, QWidget* parent)
    : QToolButton(parent), icon_(std::move(icon)), size_(size), action_(std::move(action))
{
    setToolTip(hint);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    // size_ is set by now, as sizeHint depends on it. The size is fixed, so layouts neither
    // stretch nor squeeze the button.
    const QSize side = sizeHint();
    setFixedSize(side);
    connect(this, &QToolButton::clicked, this, [this] {
        // Checked again here because clicked can also come from a call to click(), which passes by
        // the mouse filters.
        if (!disabled_ && action_) action_();
    });
}

void HintButton::setIconName(QString icon)
{
    if (icon == icon_) return;
    icon_ = std::move(icon);
    update();
}

void HintButton::setIconPointSize(double size)
{
    if (size == size_) return;
    size_ = size;
    setFixedSize(sizeHint());
    update();
}

void HintButton::setAccentWhen(bool accent)
{
    if (accent == accent_) return;
    accent_ = accent;
    update();
}

void HintButton::setHintDisabled(bool disabled)
{
    if (disabled == disabled_) return;
    disabled_ = disabled;
    // A button disabled while held would stay drawn as pressed once enabled again, as
    // mouseReleaseEvent keeps the release from the base class.
    if (disabled_) setDown(false);
    update();
}

void HintButton::setAssetIcon(bool asset)
{
    asset_ = asset;
    update();
}

void HintButton::setBaseColor(std::optional<QColor> color)
{
    baseColor_ = std::move(color);
    update();
}

bool HintButton::drawsAsAssetIcon() const
{
    return asset_ || PanelIconImage::isCustomIconName(icon_.toStdString());
}

// The first match wins: disabled hides the accent, and the accent hides the base colour.
QColor HintButton::iconColor() const
{
    const AppTheme theme = kitTheme();
    if (disabled_) return kitColor(this, theme.secondaryText, 0.3);
    if (accent_) return kitColor(this, theme.accent);
    if (baseColor_) return *baseColor_;
    return palette().color(QPalette::WindowText);
}

double HintButton::iconSide() const
{
    // The editor's own icons fill a size x size square at their table
    // scale; symbols draw at the point size.
    if (drawsAsAssetIcon()) return PanelIconImage {icon_.toStdString(), size_}.imageSide().value_or(size_);
    return size_;
}

QSize HintButton::sizeHint() const
{
    // The theme's icon frame, grown for icons larger than it.
    const double frame = std::max(kitTheme().standardIconSize, size_) + 4;
    // Rounded up so a fractional size is not cut off: an icon of 20.5, if larger than the theme's,
    // gives 24.5 and so a side of 25.
    const int side = static_cast<int>(std::ceil(frame));
    return {side, side};
}

void HintButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!disabled_ && (isDown() || underMouse())) {
        QColor wash = palette().color(QPalette::WindowText);
        wash.setAlphaF(isDown() ? 0.16f : 0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
    const double side = iconSide();
    // The icons draw in one colour: recoloured as a template.
    const QPixmap pixmap = tintedPanelIcon(icon_.toStdString(), side, devicePixelRatioF(), iconColor());
    if (pixmap.isNull()) return;
    const QRectF target((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    // The source is the pixmap's full extent in device pixels and the target is in points, so a
    // dense screen gets the finer image at the same size.
    painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
}

void HintButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // Taken here, disabled or not, so no context menu of the window
        // shows instead.
        if (rightClick_) {
            event->accept();
            rightClick_();
            return;
        }
        // Ignored without an action, which lets the parent widget have the right press.
        event->ignore();
        return;
    }
    if (disabled_ && event->button() == Qt::LeftButton) {
        // Accepted, so the press does not fall through to the widget behind.
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void HintButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || disabled_) {
        event->accept();
        return;
    }
    QToolButton::mouseReleaseEvent(event);
}

void HintButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A quick second click is a click, not a double click.
    mousePressEvent(event);
}

} // namespace ferno
