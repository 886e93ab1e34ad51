/*
 * Draws a tinted icon centred in a button, with a plate behind it while a toggle is on. The
 * setters store their value and ask for a repaint; paintEvent() then works out the colour from the
 * theme and the checked, enabled and pressed states.
 */
#include "ui/panels/PanelIconButton.h"

#include "ui/kit/KitStyle.h"
#include "ui/kit/ThemeService.h"

#include <QPainter>
#include <QPainterPath>

namespace ferno {

PanelIconButton::PanelIconButton(std::string icon, const QString& tooltip, QWidget* parent, int width, int height)
    : QAbstractButton(parent)
    , icon_(std::move(icon))
{
    setToolTip(tooltip);
    setFixedSize(width, height);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void PanelIconButton::setIcon(std::string icon)
{
    if (icon == icon_) return;
    icon_ = std::move(icon);
    update();
}

void PanelIconButton::setTint(ThemeColor AppTheme::*tint)
{
    tint_ = tint;
    update();
}

void PanelIconButton::setToggleLook(bool toggle)
{
    toggleLook_ = toggle;
    setCheckable(toggle);
    update();
}

void PanelIconButton::paintEvent(QPaintEvent*)
{
    const AppTheme theme = ThemeService::instance().theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    QColor tint = kitColor(this, theme.*tint_);
    // A toggle takes its colour from the checked state, and tint_ has no effect while this look is
    // on.
    if (toggleLook_) {
        const bool on = isChecked();
        tint = kitColor(this, on ? theme.accent : theme.secondaryText);
        if (on) {
            QPainterPath plate;
            plate.addRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            p.fillPath(plate, kitColor(this, theme.accent, 0.2));
            p.setPen(QPen(kitColor(this, theme.accent, 0.6), 1));
            p.drawPath(plate);
        }
    }
    // Scales the alpha the colour already has: a tint at 0.5 shows at 0.2 while disabled.
    if (!isEnabled()) tint.setAlphaF(tint.alphaF() * 0.4);
    if (isDown()) tint.setAlphaF(tint.alphaF() * 0.7);
    // At most 14, with at least 2 free on each side: a button of 20 gets 14, one of 16 gets 12.
    const double icon = std::min(14.0, side - 4);
    paintTintedIcon(p, icon_, QRectF(width() / 2.0 - icon / 2, height() / 2.0 - icon / 2, icon, icon), tint);
}

} // namespace ferno
