// The colour-mode sheet's least body: mode and dither choices, Convert
// hands them on and closes the card.

#include "ui/window/ColorModeSheet.h"
#include "base/ManualScheduler.h"
#include "support/QtTestApp.h"

#include <QApplication>
#include <QComboBox>

#include <gtest/gtest.h>

using namespace ferno;

TEST(ColorModeSheet, ConvertHandsOnTheChosenModeAndDitherAndClosesTheCard)
{
    QApplication& app = test::qtApp();
    (void)app;
    ManualScheduler scheduler;
    DialogState dialogs;
    QWidget window;
    window.resize(800, 600);
    window.show();
    CardHost host(dialogs, scheduler, &window);
    std::vector<std::pair<ColorMode, DitherOption>> applied;
    host.setBuilder(DialogCard::colorMode, colorModeSheetBuilder([] { return ColorMode::rgba; },
                                               [&](ColorMode m, DitherOption d) { applied.emplace_back(m, d); }));
    dialogs.showColorModeSheet.set(true);
    ASSERT_TRUE(host.dialog());
    const auto boxes = host.dialog()->card()->findChildren<QComboBox*>();
    ASSERT_EQ(boxes.size(), 2);
    QComboBox* mode = boxes[0];
    QComboBox* dither = boxes[1];
    // From RGBA it starts on Indexed, where dithering applies.
    EXPECT_EQ(mode->currentText(), QStringLiteral("Indexed"));
    EXPECT_TRUE(dither->isEnabled());
    dither->setCurrentIndex(2);
    mode->setCurrentIndex(mode->findText(QStringLiteral("Grayscale")));
    EXPECT_FALSE(dither->isEnabled());
    mode->setCurrentIndex(mode->findText(QStringLiteral("Indexed")));
    host.dialog()->confirm();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].first, ColorMode::indexed);
    EXPECT_EQ(applied[0].second, DitherOption::bayer4);
    EXPECT_FALSE(dialogs.showColorModeSheet.get());
    EXPECT_EQ(host.dialog(), nullptr);
}
