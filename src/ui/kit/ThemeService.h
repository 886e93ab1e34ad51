#pragma once

#include "settings/AppTheme.h"

#include <QObject>
#include <QPalette>

#include <functional>
#include <optional>

class QWidget;

namespace ferno {

// The theme entry every view reads: the theme in force for the shared
// settings (preset, forcing switch, desktop appearance) and the scheme to
// force on the windows. A change of any of them re-evaluates the theme,
// tells the followers and repaints every open widget, top-level windows,
// popups and panes included, so nothing has to be reopened. Views that draw
// read theme() (or kitTheme()) each time; views that keep theme colours in
// a palette or a style sheet register with follow(). Main thread only.
// The widget palette of a forced theme: window, text, field and button roles
// from the theme; the rest, and the colours the theme borrows, from the desktop.
QPalette themePalette(const AppTheme& theme, const QPalette& desktop);

// Keeps a line edit's text in the theme's primary text colour, over the
// theme's `fill` (see-through without one).
void followFieldText(QWidget* edit, ThemeColor AppTheme::*fill = nullptr);

// Keeps a label's or a button's text in a theme colour (at an opacity).
void followTextColor(QWidget* widget, ThemeColor AppTheme::*color, double opacity = 1);

class ThemeService : public QObject {
    Q_OBJECT
public:
    // The program's entry over AppSettings::shared(), made on first use.
    static ThemeService& instance();

    AppTheme theme() const;
    std::optional<ColorScheme> colorScheme() const;

    // Runs `apply` now and after every theme change while `owner` lives.
    static void follow(QWidget* owner, std::function<void()> apply);

    // Re-reads the settings and the desktop appearance, and tells everyone.
    void refresh();

signals:
    void themeChanged();

private:
    explicit ThemeService(AppSettings& settings);
    void applyPalette();

    AppSettings& settings_;
    bool applying_ = false;
    ScopedConnection watch_;
};

} // namespace ferno
