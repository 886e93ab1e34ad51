#pragma once

#include "settings/AppTheme.h"

#include <QAbstractButton>

#include <string>

namespace ferno {

// A borderless icon button of a panel's toolbar or footer: the icon tinted
// in a theme colour, dimmed while disabled. As a toggle it shows its state
// on a small plate: accent icon, accent fill at 0.2 and an accent outline at
// 0.6 while on, the secondary colour and no plate while off.
class PanelIconButton : public QAbstractButton {
    Q_OBJECT
public:
    PanelIconButton(std::string icon, const QString& tooltip, QWidget* parent = nullptr, int width = 20, int height = 20);

    void setIcon(std::string icon);
    const std::string& iconName() const { return icon_; }
    void setTint(ThemeColor AppTheme::*tint);
    ThemeColor AppTheme::*tint() const { return tint_; }
    // Draws as a toggle (its checked state is the flag).
    void setToggleLook(bool toggle);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string icon_;
    ThemeColor AppTheme::*tint_ = &AppTheme::secondaryText;
    bool toggleLook_ = false;
};

} // namespace ferno
