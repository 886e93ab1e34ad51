#include "ui/kit/ThemeService.h"

#include "platform/qt/SystemAppearance.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace ferno {

ThemeService::ThemeService(AppSettings& settings)
    : settings_(settings)
{
    watch_ = AppTheme::observe(settings_, [this] { refresh(); });
}

ThemeService& ThemeService::instance()
{
    // Lives as long as the program; its watch ends with the shared settings.
    static ThemeService* service = new ThemeService(AppSettings::shared());
    return *service;
}

AppTheme ThemeService::theme() const
{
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
    QObject::connect(&instance(), &ThemeService::themeChanged, owner, [apply = std::move(apply)] { apply(); });
}

void ThemeService::refresh()
{
    emit themeChanged();
    // Views that draw with the theme read it when they paint.
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->isVisible()) widget->update();
}

} // namespace ferno
