#pragma once

// The small pieces every tool settings row is laid out from: the 1 x 16
// divider, the row layout, the slider, caption texts and checkboxes, tinted
// icons, and the number-field binding of a whole-number setting.

#include "kit/ToolValueMappings.h"
#include "settings/AppTheme.h"
#include "tools/ToolManager.h"
#include "ui/kit/ScrubNumberField.h"

#include <QIcon>
#include <QWidget>

#include <string>
#include <vector>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPainter;
class QPainterPath;

namespace ferno {

class PixelSlider;
class StyledDropdown;

namespace settingsRow {

inline constexpr int spacing = 6;
inline constexpr int fieldWidth = 24;
// The framework's standard grey of the row sliders' tracks.
inline const ThemeColor sliderGrey = ThemeColor::rgb(0.5, 0.5, 0.5);

} // namespace settingsRow

// The 1 x 16 bar between groups of a row.
class RowDivider : public QWidget {
public:
    explicit RowDivider(QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;
};

QHBoxLayout* rowLayout(QWidget* row);
PixelSlider* rowSlider(int width, QWidget* parent);
QCheckBox* captionCheckBox(const QString& title, QWidget* parent);
// Caption style, medium weight, secondary text colour.
QLabel* captionText(const QString& text, QWidget* parent);
// A static hint in the 9-point font, secondary text colour.
QLabel* hintText(const QString& text, QWidget* parent);
// A bundled icon tinted in one colour, `side` points square, optionally
// turned a quarter.
QIcon tintedIcon(const std::string& name, const QColor& color, int side, bool quarterTurn = false);

// A rounded rectangle with only the corners of one side (leading: the
// left) rounded.
QPainterPath sideRoundedRect(const QRectF& r, double radius, bool leading);
// The chevron part of a row's browse control: the bold "chevron.down" on
// the control fill, the leading corners rounded.
void paintChevronSegment(QPainter& painter, const QWidget& widget, const QRectF& box);

// A dropdown of texts over a text setting: shows the stored text (also one
// it does not list) and writes the chosen option's text.
void showTextChoice(StyledDropdown* dropdown, const std::vector<QString>& options, const std::string& stored);
void writeTextChoices(StyledDropdown* dropdown, std::vector<QString> options, ToolSetting<std::string>& setting);

// The number field of a whole-number setting through its mapping.
NumberBinding wholeNumber(ToolSetting<int>& setting, const WholeNumberMapping& mapping);

} // namespace ferno
