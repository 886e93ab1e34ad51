#pragma once

#include "settings/AppTheme.h"

#include <QWidget>

#include <optional>

namespace ferno {

// A widget whose background is a rounded rectangle filled with a theme
// colour, optionally outlined with another at 1 point; both read from the
// theme in force each time it paints.
class RoundedBox : public QWidget {
public:
    struct Look {
        ThemeColor AppTheme::*fill = &AppTheme::panelBackground;
        double fillOpacity = 1;
        std::optional<ThemeColor AppTheme::*> stroke;
        double strokeOpacity = 1;
        double cornerRadius = 6;
    };
    RoundedBox(Look look, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

} // namespace ferno
