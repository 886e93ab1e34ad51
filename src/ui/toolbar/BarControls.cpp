/*
 * Small widgets and fonts for the toolbars, which look up theme colours while painting instead of
 * storing them. The readout measures its text when it is set and changes its fixed width only if
 * the text needs more room, so most updates stay a repaint. The button takes its look from its on,
 * enabled and fixed-tint states and runs its action on release. The separator and font helpers
 * draw on the same theme.
 */
#include "ui/toolbar/BarControls.h"

#include "ui/kit/KitStyle.h"
#include "ui/kit/PanelIconResource.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ferno {

ReadoutText::ReadoutText(QFont font, ThemeColor AppTheme::*color, int padLeft, int padRight, QWidget* parent)
    : QWidget(parent)
    , font_(std::move(font))
    , color_(color)
    , padLeft_(padLeft)
    , padRight_(padRight)
{
    // Clicks and moves go to the widget underneath, as if the text weren't there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // Starts as wide as the two paddings alone; setText widens it from there.
    setFixedWidth(neededWidth({}));
}

int ReadoutText::neededWidth(const QString& text) const
{
    return padLeft_ + QFontMetrics(font_).horizontalAdvance(text) + padRight_;
}

void ReadoutText::setText(const QString& text)
{
    if (text == text_) return;
    text_ = text;
    if (!eliding_) {
        const int needed = neededWidth(text_);
        // A fixed width is also the minimum width, so this compares with the widest text so far.
        // With paddings of 4 and 4, a 40-point text sets 48; a 30-point one needs 38 and leaves
        // the layout alone.
        if (needed > minimumWidth()) setFixedWidth(needed);
    }
    update();
}

void ReadoutText::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

void ReadoutText::setOpacity(double opacity)
{
    opacity_ = opacity;
    update();
}

void ReadoutText::setEliding(bool eliding)
{
    eliding_ = eliding;
    // Lifts the fixed width set earlier, and the Ignored policy lets the layout give any width,
    // whatever the text needs.
    if (eliding_) {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    updateGeometry();
}

QSize ReadoutText::sizeHint() const
{
    return {eliding_ ? 0 : neededWidth(text_), QFontMetrics(font_).height()};
}

QSize ReadoutText::minimumSizeHint() const
{
    return {eliding_ ? 0 : neededWidth(text_), QFontMetrics(font_).height()};
}

void ReadoutText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font_);
    painter.setPen(kitColor(this, kitTheme().*color_, opacity_));
    const QRect area = rect().adjusted(padLeft_, 0, -padRight_, 0);
    // Cut at paint time to the width between the paddings, so a resize shows more or less of the
    // text while text_ stays whole.
    const QString shown = eliding_ ? QFontMetrics(font_).elidedText(text_, Qt::ElideRight, area.width()) : text_;
    painter.drawText(area, Qt::AlignVCenter | alignment_ | Qt::TextSingleLine, shown);
}

BarIconButton::BarIconButton(std::string icon, double side, QWidget* parent)
    : QWidget(parent)
    , icon_(std::move(icon))
    , side_(side)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

void BarIconButton::setOn(bool on)
{
    if (on == on_) return;
    on_ = on;
    update();
}

void BarIconButton::setFixedTint(QColor color)
{
    // An invalid colour brings back the on / off tint, since painting tests isValid().
    fixedTint_ = color;
    update();
}

void BarIconButton::setHelp(const QString& help)
{
    setToolTip(help);
    setAccessibleName(help);
}

QSize BarIconButton::sizeHint() const
{
    // Rounds up and leaves 3 points on each side: an icon of 12.5 gives a button of 19.
    const int side = int(std::ceil(side_)) + 6;
    return {side, side};
}

void BarIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppTheme theme = kitTheme();
    QColor tint = fixedTint_.isValid() ? fixedTint_ : kitColor(this, on_ ? theme.accent : theme.primaryText);
    // Scales the alpha the tint already has, so a translucent tint gets fainter still when
    // disabled.
    if (!isEnabled()) tint.setAlphaF(tint.alphaF() * 0.35f);
    const QPixmap icon = tintedPanelIcon(icon_, side_, devicePixelRatioF(), tint);
    if (icon.isNull()) return;
    // The pixmap is measured in device pixels: 24 pixels at ratio 2 show as 12 points, which an
    // 18-point button centres by starting at 3.
    const QSizeF shown = QSizeF(icon.size()) / icon.devicePixelRatio();
    painter.drawPixmap(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), icon);
}

void BarIconButton::mousePressEvent(QMouseEvent* event)
{
    // A press that isn't accepted goes on to the parent, which is how a button without an action
    // lets clicks through.
    event->setAccepted(onClick && event->button() == Qt::LeftButton);
}

void BarIconButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !onClick || !isEnabled()) return;
    // Letting go outside the button cancels the click.
    if (!rect().contains(event->position().toPoint())) return;
    // The action may rebuild the bar: run a copy.
    const auto action = onClick;
    // Nothing may touch this object after the call, as the action may have deleted it.
    action();
}

void BarIconButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(event);
}

namespace {

class BarSeparator : public QWidget {
public:
    BarSeparator(QWidget* parent, int height)
        : QWidget(parent)
    {
        // With no height given, the line stretches to its row through the Expanding policy.
        if (height > 0)
            setFixedSize(1, height);
        else {
            setFixedWidth(1);
            setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kitColor(this, kitTheme().separator)); }
};

} // namespace

QWidget* barSeparator(QWidget* parent, int height)
{
    // The parent owns the line; without one, the caller does.
    return new BarSeparator(parent, height);
}

QFont barMonospacedFont()
{
    // A copy, so changing the design leaves the theme's caption font as it is.
    ThemeFont font = kitTheme().captionFont;
    font.design = ThemeFontDesign::monospaced;
    return kitFont(font);
}

QFont barCaptionFont()
{
    return kitFont(kitTheme().captionFont);
}

} // namespace ferno
