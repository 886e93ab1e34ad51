/*
 * Keeps the application palette and the registered widgets in step with the theme worked out from
 * the settings. A settings change reaches refresh(), which sets or restores the application
 * palette, then emits themeChanged for the followers, then repaints the visible widgets. While a
 * colour scheme is forced, the desktop's palette is stored aside, and that store being filled is
 * what tells applyPalette() there is something to restore. The two text helpers build on follow()
 * to recolour a single widget's palette now and after each change.
 */
#include "ui/kit/ThemeService.h"

#include "platform/qt/SystemAppearance.h"
#include "ui/kit/KitStyle.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace ferno {

namespace {

// The desktop's own palette, kept while a forced theme has replaced it, so
// the system colours a theme borrows and the "follow the desktop" choice
// still read the desktop.
std::optional<QPalette>& desktopPalette()
{
    // Filled exactly while a forced palette is in place; applyPalette() both fills and empties it.
    static std::optional<QPalette> palette;
    return palette;
}

// Mixes channel by channel: 1 gives `over`, 0 gives `under`, and 0.25 of white over black a dark
// grey. No alpha is passed on, so the result is opaque.
QColor blended(const QColor& over, const QColor& under, double amount)
{
    return QColor::fromRgbF(float(over.redF() * amount + under.redF() * (1 - amount)),
        float(over.greenF() * amount + under.greenF() * (1 - amount)),
        float(over.blueF() * amount + under.blueF() * (1 - amount)));
}

} // namespace

QPalette themePalette(const AppTheme& theme, const QPalette& desktop)
{
    const auto color = [&](const ThemeColor& c) {
        // Opaque over the panel, as every plain control paints it.
        const QColor panel = toQColor(theme.panelBackground, desktop);
        const QColor shown = toQColor(c, desktop);
        // The colour's alpha is the mixing share: at 0.2 it becomes one fifth itself and four
        // fifths panel.
        return blended(shown, panel, shown.alphaF());
    };
    // Blending the panel over itself keeps its colour and drops any transparency.
    const QColor window = color(theme.panelBackground);
    const QColor text = color(theme.primaryText);
    const QColor control = color(theme.controlFill);
    // Starts from the desktop's palette, so roles not set below, such as Link, keep its colours.
    QPalette p(desktop);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        // Disabled text lies halfway to the window colour: black on white turns mid grey.
        const QColor shownText = off ? blended(text, window, 0.5) : text;
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, shownText);
        p.setColor(group, QPalette::Base, control);
        p.setColor(group, QPalette::AlternateBase, color(theme.rowHoverFill));
        p.setColor(group, QPalette::Text, shownText);
        p.setColor(group, QPalette::PlaceholderText, color(theme.secondaryText));
        p.setColor(group, QPalette::Button, control);
        p.setColor(group, QPalette::ButtonText, shownText);
        p.setColor(group, QPalette::ToolTipBase, color(theme.elevatedSurface));
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::HighlightedText, color(theme.onAccent));
        // The bevel shades follow the window colour: lighter(150) raises its brightness by half,
        // darker(200) halves it.
        p.setColor(group, QPalette::Light, window.lighter(150));
        p.setColor(group, QPalette::Midlight, window.lighter(125));
        p.setColor(group, QPalette::Mid, window.darker(125));
        p.setColor(group, QPalette::Dark, window.darker(150));
        p.setColor(group, QPalette::Shadow, window.darker(200));
    }
    return p;
}

ThemeService::ThemeService(AppSettings& settings)
    : settings_(settings)
{
    watch_ = AppTheme::observe(settings_, [this] { refresh(); });
    // Nobody can have connected to themeChanged before the constructor returns, so setting the
    // palette is enough here.
    applyPalette();
}

ThemeService& ThemeService::instance()
{
    // Lives as long as the program; its watch ends with the shared settings.
    static ThemeService* service = new ThemeService(AppSettings::shared());
    return *service;
}

AppTheme ThemeService::theme() const
{
    // Worked out anew on each call; no cached theme can go stale.
    return AppTheme::current(settings_, isSystemAppearanceDark());
}

std::optional<ColorScheme> ThemeService::colorScheme() const
{
    return AppTheme::forcedColorScheme(settings_);
}

void ThemeService::follow(QWidget* owner, std::function<void()> apply)
{
    if (!owner || !apply) return;
    apply();
    // The owner is the connection's context, so Qt drops the connection when the owner is
    // destroyed, and `apply` may hold it as a plain pointer. Each call adds a connection; a second
    // one for the same widget does not replace the first.
    QObject::connect(&instance(), &ThemeService::themeChanged, owner, [apply = std::move(apply)] { apply(); });
}

void followFieldText(QWidget* edit, ThemeColor AppTheme::*fill)
{
    ThemeService::follow(edit, [edit, fill] {
        const AppTheme theme = ThemeService::instance().theme();
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, fill ? kitColor(edit, theme.*fill) : QColor(Qt::transparent));
        // Sets the role in all colour groups, so the disabled colour has to come after it or would
        // be overwritten.
        palette.setColor(QPalette::Text, kitColor(edit, theme.primaryText));
        // A field that takes nothing reads as such.
        palette.setColor(QPalette::Disabled, QPalette::Text, kitColor(edit, theme.secondaryText));
        edit->setPalette(palette);
    });
}

void followTextColor(QWidget* widget, ThemeColor AppTheme::*color, double opacity)
{
    ThemeService::follow(widget, [widget, color, opacity] {
        const QColor text = kitColor(widget, ThemeService::instance().theme().*color, opacity);
        QPalette palette = widget->palette();
        // Labels draw with WindowText and buttons with ButtonText; setting both serves either kind
        // of widget.
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::ButtonText, text);
        widget->setPalette(palette);
    });
}

void ThemeService::applyPalette()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Does nothing without a widget application. The flag stops re-entry: setPalette() sends
    // change events, and their handlers may lead back here.
    if (!app || applying_) return;
    applying_ = true;
    std::optional<QPalette>& desktop = desktopPalette();
    // The desktop's palette is saved only if none is held. On a switch from one forced theme to
    // another, the current palette is the first theme's and must not pass for the desktop's.
    if (colorScheme()) {
        // A forced theme paints every plain control too, not just the kit's.
        if (!desktop) desktop = QApplication::palette();
        const QPalette wanted = themePalette(AppTheme::current(settings_, false), *desktop);
        if (!(QApplication::palette() == wanted)) QApplication::setPalette(wanted);
    } else if (desktop) {
        // Copied out and the store emptied before setPalette(), so that code run by the palette
        // change already finds no forced palette recorded.
        const QPalette restored = *desktop;
        desktop.reset();
        QApplication::setPalette(restored);
    }
    applying_ = false;
}

void ThemeService::refresh()
{
    // Comes before the signal because followers start from their widget's current palette, which
    // takes its unset roles from the application's.
    applyPalette();
    emit themeChanged();
    // Views that draw with the theme read it when they paint.
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->isVisible()) widget->update();
}

} // namespace ferno
