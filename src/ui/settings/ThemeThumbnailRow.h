#pragma once

#include "settings/AppTheme.h"
#include "shell/SettingsPageModels.h"

#include <QAbstractButton>

namespace ferno {

// A theme card of the appearance page: the editor in miniature painted in
// the preset's colours, its name and state, highlighted (and checked) when
// forced or active while following the desktop. A click chooses it.
class ThemeThumbnailRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit ThemeThumbnailRow(AppThemePreset preset, QWidget* parent = nullptr);

    AppThemePreset preset() const { return preset_; }
    const AppTheme& themeForPreset() const { return themeForPreset_; }
    ThemeCardState state() const { return state_; }
    void setState(ThemeCardState state);
    // "Currently active (auto)", "Forced" or empty.
    QString statusText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppThemePreset preset_;
    AppTheme themeForPreset_;
    ThemeCardState state_;
};

} // namespace ferno
