#pragma once

#include "settings/AppTheme.h"

#include <QObject>

#include <functional>

class QColor;
class QPalette;

namespace ferno {

// Whether the desktop is dark: a dark window colour in the application
// palette means a dark appearance. Without an application object, light.
bool isSystemAppearanceDark();

// The theme in force for the shared settings and the desktop's appearance.
AppTheme currentAppTheme();

// A theme colour for drawing: fixed colours as they are, adaptive ones from
// the palette (and the appearance it shows).
QColor toQColor(const ThemeColor& color, const QPalette& palette);

// Raises systemAppearanceTick whenever the application palette or the
// desktop theme changes, so that views that follow the theme redraw.
class SystemAppearanceWatcher : public QObject {
    Q_OBJECT
public:
    explicit SystemAppearanceWatcher(AppSettings& settings, QObject* parent = nullptr);
    ~SystemAppearanceWatcher() override;

    // Runs after each raise of the tick (the program announces the change).
    std::function<void()> appearanceChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppSettings& settings_;
};

} // namespace ferno
