#include "ui/toolbar/SettingsBarButton.h"

#include "ui/kit/KitStyle.h"
#include "ui/kit/ThemeService.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace ferno {

namespace {
constexpr int horizontalPadding = 6;
constexpr int verticalPadding = 2;
constexpr double cornerRadius = 3;
} // namespace

SettingsBarButton::SettingsBarButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setFont(kitFont(kitTheme().captionFont));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

void SettingsBarButton::setOn(bool on)
{
    if (on_ == on) return;
    on_ = on;
    update();
}

QSize SettingsBarButton::sizeHint() const
{
    // One line at its natural width: the label never wraps or truncates;
    // one point each side for the shadow. Sized from the rounded-up width it
    // is elided against, so a label is never cut in the box made for it.
    return {kitTextWidth(font(), text()) + 2 * horizontalPadding + 2,
        QFontMetrics(font()).height() + 2 * verticalPadding + 2};
}

QSize SettingsBarButton::minimumSizeHint() const
{
    const QSize whole = sizeHint();
    const int least = kitTextWidth(font(), text().left(3) + QChar(0x2026)) + 2 * horizontalPadding + 2;
    return {std::min(whole.width(), least), whole.height()};
}

QString SettingsBarButton::shownText() const
{
    // Squeezed by a row wider than its bar, the label is elided (the tool
    // tip says what the button does) rather than cut at both ends.
    return kitElidedText(font(), text(), width() - 2 - 2 * horizontalPadding);
}

void SettingsBarButton::paintEvent(QPaintEvent*)
{
    const AppTheme theme = ThemeService::instance().theme();
    const bool pressed = isDown();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A button that cannot act is drawn faded.
    if (!isEnabled()) painter.setOpacity(0.45);
    const QRectF body = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (!pressed) {
        // A one-point black shadow at a quarter opacity, no offset.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 64));
        painter.drawRoundedRect(body.adjusted(-1, -1, 1, 1), cornerRadius + 1, cornerRadius + 1);
    }
    const QColor fill
        = on_ ? kitColor(this, theme.accent) : kitColor(this, pressed ? theme.controlHoverFill : theme.controlFill);
    const QColor outline
        = on_ ? kitColor(this, theme.onAccent, 0.3) : kitColor(this, theme.border, pressed ? 0.3 : 1.0);
    painter.setBrush(fill);
    painter.setPen(QPen(outline, 1));
    painter.drawRoundedRect(body.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.setPen(kitColor(this, on_ ? theme.onAccent : theme.primaryText));
    painter.setFont(font());
    painter.drawText(body, Qt::AlignCenter | Qt::TextSingleLine, shownText());
}

} // namespace ferno
