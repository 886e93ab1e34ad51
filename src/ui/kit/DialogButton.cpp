/*
 * Paints a push button in three styles and turns its click into a delayed activation. A click goes
 * to flash_, which asks for repaints as the dimming changes and runs the callback that emits
 * activated(); clicked() itself fires at once, before the flash. Hover, flash and enabled state
 * reach the painting through hovered_ and drawOpacity().
 */
#include "ui/kit/DialogButton.h"

#include "platform/qt/ColorContrast.h"
#include "ui/kit/KitStyle.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

namespace ferno {

DialogButton::DialogButton(const QString& label, DialogButtonStyle style, Scheduler& scheduler, QWidget* parent)
    : QAbstractButton(parent)
    , style_(style)
    , flash_(scheduler)
{
    setText(label);
    setAttribute(Qt::WA_Hover);
    // Tab reaches the button, but a mouse click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    flash_.onFlashChanged = [this] { update(); };
    connect(this, &QAbstractButton::clicked, this, [this] { flash_.press([this] { emit activated(); }); });
}

double DialogButton::drawOpacity() const
{
    // Disabled wins over a flash still under way.
    if (!isEnabled()) return 0.4;
    return flash_.isFlashing() ? 0.55 : 1.0;
}

QFont DialogButton::labelFont() const
{
    // Both sizeHint() and paintEvent() take the font from here; measured in a lighter weight than
    // it is drawn in, a label could outgrow its button.
    return kitSystemFont(10, style_ == DialogButtonStyle::secondary ? QFont::Normal : QFont::DemiBold);
}

QSize DialogButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // 12 points on each side and 5 above and below: a label 40 x 13 asks for 64 x 23.
    return {metrics.horizontalAdvance(text()) + 24, metrics.height() + 10};
}

void DialogButton::paintEvent(QPaintEvent*)
{
    const AppTheme theme = kitTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(drawOpacity());
    const QRectF box = QRectF(rect());
    QColor fill, textColor;
    switch (style_) {
    case DialogButtonStyle::primary:
        // In the filled styles the text colour comes first, because the fill is derived from it.
        textColor = kitColor(this, theme.onAccent);
        fill = colorReadableWith(kitColor(this, theme.accent), textColor);
        break;
    case DialogButtonStyle::secondary:
        fill = kitColor(this, hovered_ ? theme.controlHoverFill : theme.controlFill);
        textColor = kitColor(this, theme.primaryText);
        break;
    case DialogButtonStyle::destructive:
        textColor = Qt::white;
        fill = colorReadableWith(kitColor(this, theme.danger), textColor);
        break;
    }
    // The filled styles stay opaque, so that their label reads on them; a
    // hover deepens them a little.
    if (style_ != DialogButtonStyle::secondary && hovered_) fill = colorMixed(fill, Qt::black, 0.1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 5, 5);
    QLinearGradient edge(box.topLeft(), box.bottomLeft());
    edge.setColorAt(0, kitColor(this, theme.onAccent, style_ == DialogButtonStyle::secondary ? 0.2 : 0.46));
    edge.setColorAt(1, kitColor(this, theme.onAccent, 0.18));
    painter.setPen(QPen(QBrush(edge), 1));
    painter.setBrush(Qt::NoBrush);
    // The 0.5 inset keeps the 1-point stroke inside the widget, and the radius shrinks with it, 5
    // - 0.5 = 4.5, to stay parallel to the fill's corners.
    painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4.5, 4.5);
    painter.setFont(labelFont());
    painter.setPen(textColor);
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void DialogButton::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void DialogButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void DialogButton::changeEvent(QEvent* event)
{
    // This event also arrives when a parent is disabled or enabled, so flash_ follows the
    // effective state.
    if (event->type() == QEvent::EnabledChange) flash_.setDisabled(!isEnabled());
    QAbstractButton::changeEvent(event);
}

} // namespace ferno
