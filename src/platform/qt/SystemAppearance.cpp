/*
 * Turns theme colours into colours for drawing and watches for changes of appearance. toQColor
 * sends adaptive colours through resolve, which judges dark or light from the palette it is
 * handed, not from the application's. The watcher filters the application object's events, raises
 * the tick in the settings and then calls its hook.
 */
#include "platform/qt/SystemAppearance.h"

#include "platform/qt/ColorContrast.h"

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace ferno {

namespace {

bool paletteIsDark(const QPalette& palette)
{
    // Lightness runs from 0 to 255: a window of (30, 30, 30) gives 30 and is dark, while exactly
    // 128 counts as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor withOpacity(QColor color, double opacity)
{
    // Scales the alpha the colour already has instead of replacing it, so opacities multiply.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QColor resolve(SystemColor color, const QPalette& palette)
{
    const bool dark = paletteIsDark(palette);
    const QColor text = palette.color(QPalette::WindowText);
    switch (color) {
    case SystemColor::windowBackground:
        return palette.color(QPalette::Window);
    case SystemColor::controlBackground:
        return palette.color(QPalette::Base);
    case SystemColor::quaternaryLabel:
        return withOpacity(text, 0.1);
    case SystemColor::tertiaryLabel:
        return withOpacity(text, 0.25);
    case SystemColor::separator:
        return withOpacity(text, 0.1);
    case SystemColor::primaryText:
        return text;
    case SystemColor::secondaryText:
        return withOpacity(text, 0.55);
    case SystemColor::accent:
        // Filled controls carry white labels on the accent; a light desktop
        // highlight is deepened until they read.
        return colorReadableWith(palette.color(QPalette::Highlight), Qt::white);
    case SystemColor::green:
        return dark ? QColor(48, 209, 88) : QColor(40, 167, 69);
    case SystemColor::orange:
        return dark ? QColor(255, 159, 10) : QColor(240, 130, 0);
    case SystemColor::red:
        return dark ? QColor(255, 69, 58) : QColor(220, 50, 40);
    case SystemColor::yellow:
        return dark ? QColor(255, 214, 10) : QColor(230, 180, 0);
    }
    // Reached only by a value that no case names.
    return text;
}

} // namespace

bool isSystemAppearanceDark()
{
    // The palette belongs to a GUI application; a plain QCoreApplication gets the same answer as
    // none.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    return paletteIsDark(QGuiApplication::palette());
}

AppTheme currentAppTheme()
{
    return AppTheme::current(AppSettings::shared(), isSystemAppearanceDark());
}

QColor toQColor(const ThemeColor& color, const QPalette& palette)
{
    // A separator at opacity 0.5 over opaque text ends at 0.1 * 0.5 = 0.05.
    if (color.system) return withOpacity(resolve(*color.system, palette), color.opacity);
    QColor result;
    result.setRgbF(static_cast<float>(color.red), static_cast<float>(color.green), static_cast<float>(color.blue),
        static_cast<float>(color.opacity));
    return result;
}

SystemAppearanceWatcher::SystemAppearanceWatcher(AppSettings& settings, QObject* parent)
    : QObject(parent)
    , settings_(settings)
{
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

SystemAppearanceWatcher::~SystemAppearanceWatcher()
{
    // The application may have gone before the watcher.
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool SystemAppearanceWatcher::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application also sees events bound for other objects on its thread; those
    // are passed over.
    if (watched == QCoreApplication::instance()
        && (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange)) {
        settings_.bumpSystemAppearanceTick();
        if (appearanceChanged) appearanceChanged();
    }
    // The base returns false, so the event still reaches its target.
    return QObject::eventFilter(watched, event);
}

} // namespace ferno
