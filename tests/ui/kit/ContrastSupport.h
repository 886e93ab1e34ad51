#pragma once

// Text contrast as a reader sees it: each text widget's text colour against
// the colour painted most behind it, 4.5:1 at least.

#include "settings/AppSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace ferno::test {

inline double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

inline double contrast(const QColor& a, const QColor& b)
{
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The colour painted most often inside `area` of a picture: the background
// behind the text there, whatever painted it.
// The pixels of the text's own colour (`ink`, when given) are passed over
// unless nothing else is there: on a shaded fill no one shade of it may
// outnumber the cores of a large word's strokes.
inline QColor paintedBackground(const QImage& picture, const QRect& area, std::optional<QColor> ink = std::nullopt)
{
    std::map<QRgb, int> counts;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[picture.pixel(x, y) | 0xff000000u];
    const QRgb skipped = ink ? (ink->rgb() | 0xff000000u) : 0;
    QRgb most = 0;
    int best = -1;
    for (const auto& [rgb, n] : counts)
        if (n > best && !(ink && rgb == skipped && counts.size() > 1)) best = n, most = rgb;
    return QColor::fromRgb(most);
}

// The colour inside `area` that stands out most from `under`: where only text
// is drawn, the text's own colour at the core of its strokes.
inline QColor inkColour(const QImage& picture, const QRect& area, const QColor& under)
{
    const QRect inside = area.intersected(picture.rect());
    QColor ink = under;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = QColor::fromRgb(picture.pixel(x, y));
            if (contrast(c, under) > contrast(ink, under)) ink = c;
        }
    return ink;
}

inline QColor flattened(const QColor& over, const QColor& under)
{
    const double a = over.alphaF();
    return QColor::fromRgbF(float(over.redF() * a + under.redF() * (1 - a)),
        float(over.greenF() * a + under.greenF() * (1 - a)), float(over.blueF() * a + under.blueF() * (1 - a)));
}

// The text a widget shows in its own colours, empty where it shows none.
inline QString shownText(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->pixmap().isNull() ? label->text() : QString();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable() ? QString() : combo->currentText();
    if (auto* tool = qobject_cast<const QToolButton*>(widget))
        return tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull() ? QString() : tool->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    return {};
}

// The text colour a widget paints with, flattened over its background.
inline QColor textColour(const QWidget* widget, const QColor& under)
{
    const bool field = qobject_cast<const QLineEdit*>(widget) != nullptr;
    const QColor text = widget->palette().color(
        widget->isEnabled() ? QPalette::Active : QPalette::Disabled, field ? QPalette::Text : widget->foregroundRole());
    return flattened(text, under);
}

inline QString fault(const QString& what, const QString& text, double ratio, const QColor& ink, const QColor& under)
{
    return QStringLiteral("%1 \"%2\" %3:1 (%4 on %5)")
        .arg(what, text.left(40))
        .arg(ratio, 0, 'f', 2)
        .arg(ink.name(), under.name());
}

inline QString describe(const QWidget* widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// Every enabled text widget under `root` (and `root` itself) whose text is
// below 4.5:1 against what is painted behind it. Disabled controls are
// exempt, as they are for readers.
inline QStringList lowContrast(QWidget& root)
{
    QApplication::processEvents();
    const QImage picture = root.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QStringList faults;
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        if (!widget->isVisibleTo(&root) || !widget->isEnabled() || widget->size().isEmpty()) continue;
        const QString text = shownText(widget);
        if (text.trimmed().isEmpty()) continue;
        const QRect area(widget->mapTo(&root, QPoint(0, 0)), widget->size());
        if (!picture.rect().intersects(area)) continue;
        const QColor under = paintedBackground(picture, area);
        const QColor ink = textColour(widget, under);
        const double ratio = contrast(ink, under);
        if (ratio < 4.5) faults << fault(describe(widget), text, ratio, ink, under);
    }
    return faults;
}

// The enabled items of a menu bar or an open menu below 4.5:1: the text is
// the ink the style drew in each item, as the style chooses its roles.
template <class Bar> QStringList lowContrastItems(Bar& bar)
{
    QApplication::processEvents();
    const QImage picture = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A menu is named by its title, the bar by its class.
    const QString title = bar.property("title").toString();
    const QString what = title.isEmpty() ? QString::fromLatin1(bar.metaObject()->className()) : title;
    QStringList faults;
    for (QAction* action : bar.actions()) {
        if (action->isSeparator() || !action->isEnabled() || !action->isVisible()) continue;
        const QRect area = bar.actionGeometry(action);
        if (area.isEmpty()) continue;
        const QColor under = paintedBackground(picture, area);
        const QColor ink = inkColour(picture, area, under);
        const double ratio = contrast(ink, under);
        if (ratio < 4.5) faults << fault(what, action->text(), ratio, ink, under);
    }
    return faults;
}

// Forces a theme for the test's length and puts the settings back after.
struct ThemeScope {
    AppSettings& shared = AppSettings::shared();
    bool forced = shared.forceTheme();
    AppThemePreset preset = shared.appThemePreset();
    explicit ThemeScope(AppThemePreset chosen)
    {
        shared.setForceTheme(true);
        shared.setAppThemePreset(chosen);
    }
    ~ThemeScope()
    {
        shared.setAppThemePreset(preset);
        shared.setForceTheme(forced);
    }
};

inline AppThemePreset otherTheme(AppThemePreset preset)
{
    return preset == AppThemePreset::light ? AppThemePreset::dark : AppThemePreset::light;
}

} // namespace ferno::test
