/*
 * Turns the current theme into the fonts, colours, text measures and painted shapes that kit
 * widgets share. Colours pass through kitColor, which resolves a theme colour against a widget's
 * palette. Fonts start from the application font, or from a fixed-pitch family looked up once and
 * then kept. The shape painters read the theme when called and bracket their changes with save and
 * restore, so the caller's pen, brush and render hints survive.
 */
#include "ui/kit/KitStyle.h"

#include "platform/qt/ColorContrast.h"
#include "platform/qt/SystemAppearance.h"
#include "ui/kit/InterfaceFont.h"
#include "ui/kit/PanelIconResource.h"
#include "ui/kit/ThemeService.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ferno {

QLabel* kitCaptionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(kitFont(kitTheme().captionFont));
    followTextColor(label, &AppTheme::secondaryText);
    return label;
}

QColor kitDimmedText(const QWidget* widget)
{
    return kitColor(widget, kitTheme().primaryText, kitDimmedTextOpacity);
}

// The line is just the widget's background: auto-fill paints the Window role, so the colour has to
// go into the palette. It is resolved once, when the line is made.
QWidget* kitSeparatorLine(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, kitColor(line, kitTheme().separator));
    line->setPalette(pal);
    return line;
}

// Returned by value, so a painter that keeps the result in a local works from one consistent theme
// for its whole run.
AppTheme kitTheme() { return currentAppTheme(); }

QColor kitColor(const QWidget* widget, const ThemeColor& color, double opacity)
{
    QColor result = toQColor(color, widget ? widget->palette() : QApplication::palette());
    result.setAlphaF(static_cast<float>(result.alphaF() * opacity));
    return result;
}

QColor kitFlattened(const QColor& over, const QColor& under)
{
    // The ink is rebuilt opaque because its alpha already serves as the mixing amount; left in, it
    // would count twice.
    return colorMixed(under, QColor::fromRgbF(over.redF(), over.greenF(), over.blueF()), over.alphaF());
}

QColor kitReadableColor(const QColor& ink, const QColor& under)
{
    // Translucent ink is flattened first, so that readability is judged on the colour the eye sees
    // over this background.
    return colorReadableWith(kitFlattened(ink, under), under);
}

// Reserves room for any run of that many characters: if the widest digit is 7 px, four digits get
// 28, and a changing number does not shift its neighbours. An empty alphabet gives 0.
int kitWidestRunWidth(const QFontMetrics& metrics, QStringView alphabet, int count)
{
    int widest = 0;
    for (QChar c : alphabet) widest = std::max(widest, metrics.horizontalAdvance(c));
    return widest * count;
}

int kitTextWidth(const QFont& font, const QString& text)
{
    // Rounded up, since a width of 41.2 cut to 41 would be too narrow for the text.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

int kitWidestTextWidth(const QFont& font, std::initializer_list<QString> texts)
{
    int widest = 0;
    for (const QString& text : texts) widest = std::max(widest, kitTextWidth(font, text));
    return widest;
}

QString kitElidedText(const QFont& font, const QString& text, int room)
{
    if (kitTextWidth(font, text) <= room) return text;
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, room);
}

// Readouts pad numbers with spaces to keep their columns, which needs a
// fixed-pitch face. Without a "Monospace" alias the match falls to a
// proportional face, or to a dingbats face when fontconfig has no rules at
// all, so the first installed fixed-pitch family that writes text stands in.
QString kitMonospacedFamily()
{
    // The search runs on the first call only, as it may go through every installed family. Fonts
    // installed later are not considered.
    static const QString family = [] {
        QFont generic(QStringLiteral("Monospace"));
        generic.setStyleHint(QFont::Monospace);
        if (QFontInfo(generic).fixedPitch() && kitFaceWritesText(generic)) return generic.family();
        // A listed alias can claim fixed pitch yet resolve to another face.
        for (const QString& candidate : QFontDatabase::families()) {
            const QFont font(candidate);
            if (QFontDatabase::isFixedPitch(candidate) && QFontInfo(font).fixedPitch() && kitFaceWritesText(font))
                return candidate;
        }
        // No family passed both tests, so the generic name is kept and font matching decides.
        return generic.family();
    }();
    return family;
}

QFont kitMonospacedFont(double pointSize, QFont::Weight weight)
{
    // A size of zero or less means the application font's size. Size and weight are set here; the
    // family is then replaced.
    QFont result = kitSystemFont(pointSize > 0 ? pointSize : QApplication::font().pointSizeF(), weight);
    result.setFamily(kitMonospacedFamily());
    result.setStyleHint(QFont::Monospace);
    return result;
}

QFont kitFont(const ThemeFont& font)
{
    QFont result = font.design == ThemeFontDesign::monospaced ? QFont(kitMonospacedFamily()) : QApplication::font();
    if (font.design == ThemeFontDesign::monospaced) result.setStyleHint(QFont::Monospace);
    result.setPointSizeF(font.size);
    // Any weight other than bold comes out as normal.
    result.setWeight(font.weight == ThemeFontWeight::bold ? QFont::Bold : QFont::Normal);
    return result;
}

QFont kitSystemFont(double pointSize, QFont::Weight weight)
{
    QFont result = QApplication::font();
    result.setPointSizeF(pointSize);
    result.setWeight(weight);
    return result;
}

void paintBevelStroke(QPainter& painter, const QWidget* widget, const QRectF& rect, double cornerRadius, bool focused)
{
    const AppTheme theme = kitTheme();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(kitColor(widget, theme.bevelShadow), 1));
    const double r = std::max(cornerRadius, 0.0);
    // A 1-wide pen straddles its path, so the half-unit inset puts the stroke wholly inside the
    // edge: for a rect from 0 to 20 it covers 0 to 1 and 19 to 20. The second stroke, inset by
    // 1.5, lies directly within it, its radius one less to keep the corners parallel.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    const double inner = std::max(cornerRadius - 1, 0.0);
    painter.setPen(QPen(focused ? kitColor(widget, theme.accent, 0.55) : kitColor(widget, theme.bevelHighlight), 1));
    painter.drawRoundedRect(rect.adjusted(1.5, 1.5, -1.5, -1.5), inner, inner);
    painter.restore();
}

void paintModalCard(QPainter& painter, const QWidget* widget, const QRectF& rect)
{
    const AppTheme theme = kitTheme();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kitColor(widget, theme.panelBackground));
    painter.drawRoundedRect(rect, 10, 10);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, kitColor(widget, theme.border, 0.9));
    gradient.setColorAt(1, kitColor(widget, theme.windowBackground, 0.78));
    painter.setPen(QPen(QBrush(gradient), 1));
    painter.setBrush(Qt::NoBrush);
    // The radius shrinks by the same 0.5 as the inset, so the stroke follows the corners of the
    // fill.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
    painter.restore();
}

void paintSoftShadow(QPainter& painter, const QRectF& rect, double cornerRadius, double radius, double opacity,
    double offsetY)
{
    if (radius <= 0 || opacity <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // One ring per two units of radius, within limits: radius 12 gives 6 rings, 4 is raised to 4
    // rings and 40 is held at 16.
    const int rings = std::clamp(static_cast<int>(radius / 2), 4, 16);
    // Filled shapes are stacked from the largest inwards, so their alphas build up towards the
    // rect. With 6 rings the weight rises from 1/7 outermost to 6/7 innermost, and squaring it
    // softens the outer edge. The area under the rect is darkened too, so the surface itself must
    // be painted afterwards.
    for (int i = rings; i >= 1; --i) {
        const double grow = radius * i / rings;
        const double weight = 1.0 - static_cast<double>(i) / (rings + 1);
        QColor color(0, 0, 0);
        color.setAlphaF(static_cast<float>(opacity * weight * weight * 2.0 / rings));
        painter.setBrush(color);
        painter.drawRoundedRect(rect.adjusted(-grow, -grow + offsetY, grow, grow + offsetY), cornerRadius + grow,
            cornerRadius + grow);
    }
    painter.restore();
}

// Covers the widget's whole rect. The opacity thins the fill only; the border keeps its theme
// alpha.
void paintMenuSurface(QPainter& painter, const QWidget* widget, double opacity)
{
    const AppTheme theme = kitTheme();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(kitColor(widget, theme.elevatedSurface, opacity));
    painter.setPen(QPen(kitColor(widget, theme.border), 1));
    painter.drawRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.restore();
}

void paintCloseGlyph(QPainter& painter, const QRectF& rect, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    // The cross stays 6 by 6 around the centre whatever the size of the rect, which only positions
    // it.
    const QRectF glyph(rect.center() - QPointF(3, 3), QSizeF(6, 6));
    painter.drawLine(glyph.topLeft(), glyph.bottomRight());
    painter.drawLine(glyph.topRight(), glyph.bottomLeft());
    painter.restore();
}

void paintTintedIcon(QPainter& painter, std::string_view name, const QRectF& box, const QColor& color)
{
    paintTintedIconResource(painter, panelIconResourcePath(name), box, color);
}

} // namespace ferno
