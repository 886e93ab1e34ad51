/*
 * Builds real controls under a theme and expects the contrast scan to find nothing. Each test runs
 * once per preset: one builds the controls under that theme, the other builds them under the
 * opposite theme and switches while they are open. The scan's entries are joined into one string
 * and compared with an empty one, so a failure prints what was found.
 */
#include "libraries/PaletteManager.h"
#include "platform/qt/QtScheduler.h"
#include "settings/AppSettings.h"
#include "support/QtTestApp.h"
#include "support/tools/ToolHarness.h"
#include "tools/ToolManager.h"
#include "ui/kit/ContrastSupport.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/ThemeService.h"
#include "ui/panels/color/CompactColorPicker.h"
#include "ui/panels/layers/LayerPropertiesBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ferno {
namespace {

using test::lowContrast;
using test::ThemeScope;

class ThemeContrast : public ::testing::TestWithParam<AppThemePreset> { };

// The colour panel's value fields and its warning, the tool bar's size
// field, the layer opacity field and plain controls, built under the theme.
TEST_P(ThemeContrast, KitControlsKeepTheirTextReadable)
{
    test::qtApp();
    // Must precede the widgets, so that they are built under the theme being tested.
    ThemeScope scope(GetParam());
    QtScheduler scheduler;
    ferno::testing::ToolHarness harness;
    ToolManager tools(ToolManager::Services {&harness.settings(), &harness.mainQueue(), {}});
    tools.historyManager = &harness.history();
    PaletteManager palettes;
    // Declared after the scheduler, tools and palettes, so it is destroyed before them: the picker
    // it owns refers to all three.
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(320, 520);
    auto* column = new QVBoxLayout(&window);
    auto* picker = new CompactColorPicker(scheduler,
        PickerColorBinding {[&] { return tools.foregroundColor(); }, [&](PixelColor c) { tools.setForegroundColor(c); },
            &tools.foregroundColorChanged()},
        palettes, {.toolManager = &tools, .sidebarWidth = 300});
    column->addWidget(picker);
    column->addWidget(new ScrubField(QStringLiteral("px"), 1, 1, 256, 8));
    column->addWidget(new OpacityScrubber(1));
    column->addWidget(new QLabel(QStringLiteral("Plain label")));
    column->addWidget(new QCheckBox(QStringLiteral("Plain check box")));
    column->addWidget(new QLineEdit(QStringLiteral("Plain field")));
    window.show();
    EXPECT_EQ(lowContrast(window).join(QStringLiteral("\n")).toStdString(), "");

    // A letter typed into a channel field brings up "Numbers only".
    QLineEdit* red = picker->field(ColorField::red);
    red->setFocus();
    test::sendKey(red, Qt::Key_A, QStringLiteral("a"));
    // Without the warning showing, the second scan would pass without having covered it.
    // isVisibleTo() asks about the label relative to the window.
    ASSERT_TRUE(picker->warningLabel()->isVisibleTo(&window));
    EXPECT_EQ(lowContrast(window).join(QStringLiteral("\n")).toStdString(), "");
}

// A theme chosen while the controls are open reaches them too.
TEST_P(ThemeContrast, ControlsFollowASwitchWhileOpen)
{
    test::qtApp();
    // For the light preset the controls start dark, and the other way round. Starting in the
    // tested theme would prove nothing about the switch.
    ThemeScope scope(test::otherTheme(GetParam()));
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(200, 120);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new ScrubField(QStringLiteral("px"), 1, 1, 256, 8));
    column->addWidget(new OpacityScrubber(1));
    column->addWidget(new QLabel(QStringLiteral("Plain label")));
    window.show();
    // A control that kept the colours it was built with would now be scanned with those of the
    // wrong theme.
    AppSettings::shared().setAppThemePreset(GetParam());
    EXPECT_EQ(lowContrast(window).join(QStringLiteral("\n")).toStdString(), "");
}

// Tests written with TEST_P run only through an instantiation; two presets and two tests give four
// runs.
INSTANTIATE_TEST_SUITE_P(BothThemes, ThemeContrast, ::testing::Values(AppThemePreset::light, AppThemePreset::dark));

} // namespace
} // namespace ferno
