#include "libraries/PaletteManager.h"
#include "platform/qt/QtScheduler.h"
#include "settings/AppSettings.h"
#include "support/QtTestApp.h"
#include "support/tools/ToolHarness.h"
#include "tools/ToolManager.h"
#include "ui/kit/ScrubField.h"
#include "ui/kit/ThemeService.h"
#include "ui/panels/color/CompactColorPicker.h"
#include "ui/panels/layers/LayerPropertiesBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace ferno {
namespace {

double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The colour painted most often inside `area` of the window's picture: the
// background behind the widget's text, whatever painted it.
QColor paintedBackground(const QImage& picture, const QRect& area)
{
    std::map<QRgb, int> counts;
    const QRect inside = area.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[picture.pixel(x, y) | 0xff000000u];
    QRgb most = 0;
    int best = -1;
    for (const auto& [rgb, n] : counts)
        if (n > best) best = n, most = rgb;
    return QColor::fromRgb(most);
}

// The text colour a widget paints with, flattened over its background.
QColor textColour(const QWidget* widget, const QColor& under)
{
    const bool field = qobject_cast<const QLineEdit*>(widget) != nullptr;
    QColor text = widget->palette().color(
        widget->isEnabled() ? QPalette::Active : QPalette::Disabled, field ? QPalette::Text : widget->foregroundRole());
    const double a = text.alphaF();
    return QColor::fromRgbF(float(text.redF() * a + under.redF() * (1 - a)),
        float(text.greenF() * a + under.greenF() * (1 - a)), float(text.blueF() * a + under.blueF() * (1 - a)));
}

struct ThemeScope {
    AppSettings& shared = AppSettings::shared();
    bool forced = shared.forceTheme();
    AppThemePreset preset = shared.appThemePreset();
    explicit ThemeScope(AppThemePreset chosen)
    {
        shared.setForceTheme(true);
        shared.setAppThemePreset(chosen);
    }
    ~ThemeScope()
    {
        shared.setAppThemePreset(preset);
        shared.setForceTheme(forced);
    }
};

// Every enabled text widget under `window` whose text is below 4.5:1
// against what is painted behind it.
QStringList lowContrast(QWidget& window)
{
    QApplication::processEvents();
    const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QStringList faults;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || !widget->isEnabled()) continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            text = edit->text();
        else if (auto* box = qobject_cast<QCheckBox*>(widget))
            text = box->text();
        if (text.isEmpty()) continue;
        const QRect area(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        const QColor under = paintedBackground(picture, area);
        const double ratio = contrast(textColour(widget, under), under);
        if (ratio < 4.5)
            faults << QStringLiteral("%1 \"%2\" %3:1 (%4 on %5)")
                          .arg(widget->objectName(), text)
                          .arg(ratio, 0, 'f', 2)
                          .arg(textColour(widget, under).name(), under.name());
    }
    return faults;
}

class ThemeContrast : public ::testing::TestWithParam<AppThemePreset> { };

// The colour panel's value fields, the tool bar's size field, the layer
// opacity field and plain controls, built under the theme.
TEST_P(ThemeContrast, KitControlsKeepTheirTextReadable)
{
    test::qtApp();
    ThemeScope scope(GetParam());
    QtScheduler scheduler;
    ferno::testing::ToolHarness harness;
    ToolManager tools(ToolManager::Services {&harness.settings(), &harness.mainQueue(), {}});
    tools.historyManager = &harness.history();
    PaletteManager palettes;
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(320, 520);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new CompactColorPicker(scheduler,
        PickerColorBinding {[&] { return tools.foregroundColor(); }, [&](PixelColor c) { tools.setForegroundColor(c); },
            &tools.foregroundColorChanged()},
        palettes, {.toolManager = &tools, .sidebarWidth = 300}));
    column->addWidget(new ScrubField(QStringLiteral("px"), 1, 1, 256, 8));
    column->addWidget(new OpacityScrubber(1));
    column->addWidget(new QLabel(QStringLiteral("Plain label")));
    column->addWidget(new QCheckBox(QStringLiteral("Plain check box")));
    column->addWidget(new QLineEdit(QStringLiteral("Plain field")));
    window.show();
    EXPECT_EQ(lowContrast(window).join(QStringLiteral("\n")).toStdString(), "");
}

// A theme chosen while the controls are open reaches them too.
TEST_P(ThemeContrast, ControlsFollowASwitchWhileOpen)
{
    test::qtApp();
    const AppThemePreset other = GetParam() == AppThemePreset::light ? AppThemePreset::dark : AppThemePreset::light;
    ThemeScope scope(other);
    QWidget window;
    window.setAutoFillBackground(true);
    window.resize(200, 120);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(new ScrubField(QStringLiteral("px"), 1, 1, 256, 8));
    column->addWidget(new OpacityScrubber(1));
    column->addWidget(new QLabel(QStringLiteral("Plain label")));
    window.show();
    AppSettings::shared().setAppThemePreset(GetParam());
    EXPECT_EQ(lowContrast(window).join(QStringLiteral("\n")).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(BothThemes, ThemeContrast, ::testing::Values(AppThemePreset::light, AppThemePreset::dark));

} // namespace
} // namespace ferno
