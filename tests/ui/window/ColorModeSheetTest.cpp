// The colour-mode sheet: the radio rows and their descriptions, the palette
// pick marking Indexed, OK only for a new mode, and Ctrl+Escape.

#include "ui/window/ColorModeSheet.h"
#include "base/ManualScheduler.h"
#include "commands/ColorModeSheetRules.h"
#include "libraries/PaletteManager.h"
#include "support/QtTestApp.h"
#include "ui/kit/FernoDialog.h"
#include "ui/kit/KitWidgetTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace ferno;

namespace {

Palette named(std::string name, int colors)
{
    return Palette(std::move(name), std::vector<PixelColor>(std::size_t(colors), PixelColor {1, 2, 3, 255}));
}

TEST(ColorModeSheetRules, ChangesDescriptionsAndChoices)
{
    auto s = ColorModeSheetState::open(ColorMode::rgba, std::nullopt);
    EXPECT_FALSE(s.hasChanges());
    EXPECT_EQ(s.description(ColorMode::indexed), "Limited color palette (select a palette below)");
    s.markMode(ColorMode::grayscale);
    s.dither = DitherOption::bayer4;
    EXPECT_TRUE(s.hasChanges());
    EXPECT_EQ(s.choice(), (ColorModeSheetState::Choice {ColorMode::grayscale, std::nullopt, DitherOption::bayer4}));
    s.pickPalette(named("P", 32));
    EXPECT_EQ(s.pendingMode, ColorMode::indexed) << "a pick marks Indexed";
    EXPECT_EQ(s.description(ColorMode::indexed), "Limited color palette \u2014 P (32 colors)");
    s.markMode(ColorMode::rgba);
    EXPECT_FALSE(s.hasChanges());
    EXPECT_FALSE(s.choice().palette);

    // An indexed artwork: no dithering; a palette pick alone is no change.
    auto indexed = ColorModeSheetState::open(ColorMode::indexed, named("Own", 4));
    EXPECT_FALSE(indexed.showsDithering());
    indexed.pickPalette(named("Other", 8));
    EXPECT_FALSE(indexed.hasChanges());
}

struct SheetHarness {
    bool app = (test::qtApp(), true); // before the first widget
    ManualScheduler scheduler;
    DialogState dialogs;
    QWidget window;
    PaletteManager library;
    std::unique_ptr<CardHost> host;
    std::vector<std::tuple<ColorMode, std::optional<Palette>, DitherOption>> applied;

    explicit SheetHarness(ColorMode current)
    {
        window.resize(900, 900);
        window.show();
        library.addPalette(named("Sixteen", 16));
        host = std::make_unique<CardHost>(dialogs, scheduler, &window);
        ColorModeSheetSources sources;
        sources.currentMode = [current] { return current; };
        sources.artworkPalette = [] { return std::optional<Palette>(); };
        sources.library = [this] { return &library; };
        sources.scheduler = &scheduler;
        host->setBuilder(DialogCard::colorMode,
            colorModeSheetBuilder(std::move(sources), [this](ColorMode m, std::optional<Palette> p, DitherOption d) {
                applied.emplace_back(m, std::move(p), d);
            }));
        dialogs.showColorModeSheet.set(true);
    }
    FernoDialog* dialog() { return host->dialog(); }
    QWidget* row(ColorMode mode)
    {
        for (QWidget* w : dialog()->findChildren<QWidget*>(QStringLiteral("colorModeRow")))
            if (w->property("mode").toInt() == int(mode)) return w;
        return nullptr;
    }
};

TEST(ColorModeSheet, OkOnlyForANewModeAndItHandsTheChoiceOn)
{
    SheetHarness h(ColorMode::rgba);
    ASSERT_TRUE(h.dialog());
    EXPECT_FALSE(h.dialog()->isConfirmEnabled()) << "disabled at open";
    QWidget* gray = h.row(ColorMode::grayscale);
    ASSERT_TRUE(gray);
    test::sendMouse(gray, QEvent::MouseButtonPress, {30, 10});
    test::sendMouse(gray, QEvent::MouseButtonRelease, {30, 10});
    EXPECT_TRUE(h.dialog()->isConfirmEnabled());
    // Picking a palette moves the mark to Indexed.
    const auto palettes = h.dialog()->findChildren<QPushButton*>(QStringLiteral("colorModePalette"));
    ASSERT_FALSE(palettes.isEmpty());
    palettes.back()->click();
    auto* description = h.row(ColorMode::indexed)->findChild<QLabel*>(QStringLiteral("colorModeDescription"));
    EXPECT_EQ(description->text(), QStringLiteral("Limited color palette \u2014 Sixteen (16 colors)"));
    h.dialog()->confirm();
    ASSERT_EQ(h.applied.size(), 1u);
    EXPECT_EQ(std::get<0>(h.applied[0]), ColorMode::indexed);
    EXPECT_EQ(std::get<1>(h.applied[0])->name, "Sixteen");
    EXPECT_FALSE(h.dialogs.showColorModeSheet.get());
}

TEST(ColorModeSheet, PlainEscapeKeepsItCtrlEscapeCancelsWithoutReporting)
{
    SheetHarness h(ColorMode::indexed);
    ASSERT_TRUE(h.dialog());
    EXPECT_FALSE(h.dialog()->findChild<QWidget*>(QStringLiteral("colorModeDither"))) << "no dithering when indexed";
    test::sendKey(h.dialog()->card(), Qt::Key_Escape);
    EXPECT_TRUE(h.dialogs.showColorModeSheet.get());
    test::sendKey(h.dialog()->card(), Qt::Key_Escape, {}, Qt::ControlModifier);
    EXPECT_FALSE(h.dialogs.showColorModeSheet.get());
    EXPECT_TRUE(h.applied.empty());
}

} // namespace
