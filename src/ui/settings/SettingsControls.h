#pragma once

#include "settings/AppSettings.h"
#include "settings/AppTheme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace ferno {

// A Boolean the settings pages edit.
struct SettingsBool {
    std::function<bool()> get;
    std::function<void(bool)> set;
};

// Runs `refresh` after every change of the settings while `owner` lives, so
// a control follows edits made elsewhere (another page, Revert).
void followSettings(QWidget* owner, AppSettings& settings, std::function<void(AppSettings::Property)> refresh);

// A text in one of the theme's fonts and colours, kept current with the theme.
QLabel* settingsText(const QString& text, ThemeFont AppTheme::*font, ThemeColor AppTheme::*color,
    QWidget* parent = nullptr);

// The check box of the settings pages: a 14-point box (accent with a check
// mark when on, controlFill within a clear edge when off, the whole box
// faint while disabled) and its label; a click anywhere on
// the row writes the negation once. The tools page's form is at least 20
// high with 2 points above and below, and rounds the box by the theme's
// control radius instead of 3.
class SettingsCheckBox : public QAbstractButton {
    Q_OBJECT
public:
    enum class Form { page, tools };
    SettingsCheckBox(const QString& label, SettingsBool binding, Form form, QWidget* parent = nullptr);

    bool isOn() const { return binding_.get(); }
    QRectF boxRect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    SettingsBool binding_;
    Form form_;
};

// SettingsToggle and ToolSettingsToggle of the pages.
SettingsCheckBox* settingsToggle(const QString& label, SettingsBool binding, QWidget* parent = nullptr);
SettingsCheckBox* toolSettingsToggle(const QString& label, SettingsBool binding, QWidget* parent = nullptr);

// A row with its label in a 140-point column, the control after it at the
// same place on every page, then space; 6 points above and below.
class SettingsRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int labelWidth = 140;
    SettingsRow(const QString& label, QWidget* content, QWidget* parent = nullptr);
    QLabel* label() const { return label_; }
    QWidget* content() const { return content_; }

private:
    QLabel* label_;
    QWidget* content_;
};

// Widens the caption columns of a page's SettingsRows and ToolSettingRows,
// each kind to its widest one-line caption (never narrower than the kind's
// own column, at most maxCaptionWidth), so a caption wraps only past that
// and a page's controls still start in one column. Follows font changes.
inline constexpr int maxCaptionWidth = 220;
void fitRowCaptions(QWidget* page);

// The tools page's row: a 132-point label column, 12 points, the control in
// a 200-point column; at least 30 high with 3 points above and below.
class ToolSettingRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int labelWidth = 132;
    static constexpr int spacing = 12;
    static constexpr int contentWidth = 200;
    ToolSettingRow(const QString& label, QWidget* content, QWidget* parent = nullptr);
    QLabel* label() const { return label_; }
    QWidget* content() const { return content_; }
    QWidget* contentColumn() const { return column_; }

private:
    QLabel* label_;
    QWidget* column_;
    QWidget* content_;
};

// The title of a group of rows, in capitals over a 1-point line; 16 points
// above and 8 below.
class SettingsSectionHeader : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSectionHeader(const QString& title, QWidget* parent = nullptr);
    QString title() const;

private:
    QLabel* title_;
};

// A page's column: its title (headingFont, 4 below) and subtitle
// (captionFont, 16 below); the page adds its sections after them.
QVBoxLayout* settingsPageColumn(QWidget* page, const QString& title, const QString& subtitle);
// A control with 6 points above and below (the spacing pages give toggles).
QWidget* settingsSpaced(QWidget* control, int above = 6, int below = 6);

} // namespace ferno
