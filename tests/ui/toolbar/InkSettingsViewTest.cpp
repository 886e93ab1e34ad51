/*
 * Runs the ink settings row inside a toolbar harness and follows a choice from its dropdowns and
 * buttons into the tools' settings and back into what the row shows. InkFixture adds a palette of
 * ten greys, and ramps are lists of indices into it. The row comes and goes with the current tool,
 * so a lookup has to follow any change of tool. One test builds the ramp strip alone to check its
 * narrow layout.
 */
#include "ToolbarTestSupport.h"

#include "libraries/PaletteManager.h"
#include "shell/PaletteLibrary.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/kit/MenuViews.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/toolbar/InkSettingsView.h"
#include "ui/toolbar/SettingsBarButton.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLayout>

#include <gtest/gtest.h>

namespace ferno {
namespace {

PixelColor grey(int v)
{
    return PixelColor {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255};
}

struct InkFixture : toolbartest::BarHarness {
    InkFixture()
        : BarHarness(standardToolOptionsRows())
    {
        Palette palette;
        palette.name = "Ink Row Greys";
        // Entry i has the value i * 25, from 0 to 225, so grey(7 * 25) is the colour at index 7.
        // isCustomColor runs parallel to colors and gets the same length.
        for (int i = 0; i < 10; ++i) palette.colors.push_back(grey(i * 25));
        palette.isCustomColor.assign(palette.colors.size(), false);
        palettes().addPalette(palette);
        settle();
    }
    PaletteManager& palettes() { return session->palettes().manager(); }
    // Looked up anew on each call, since the current row changes with the tool; null when that row
    // holds no ink settings.
    InkSettingsView* ink() { return bar->currentRow()->findChild<InkSettingsView*>(); }
    // Gives object names in layout order. Layout items without a widget, such as spacers, are
    // skipped, as are widgets that are themselves hidden.
    std::vector<std::string> shown()
    {
        std::vector<std::string> names;
        QLayout* layout = bar->currentRow()->layout();
        for (int i = 0; i < layout->count(); ++i)
            if (QWidget* widget = layout->itemAt(i)->widget(); widget && !widget->isHidden())
                names.push_back(widget->objectName().toStdString());
        return names;
    }
};

TEST(InkSettingsView, ShownAfterThePencilAndBrushRowsOnly)
{
    InkFixture f;
    EXPECT_EQ(f.shown(), (std::vector<std::string> {"pencilSettings", "shortDivider", "inkSettings"}));
    f.tools().setCurrentTool(f.tools().brushTool);
    EXPECT_EQ(f.shown(), (std::vector<std::string> {"brushSettings", "shortDivider", "inkSettings"}));
    for (Tool* tool : {static_cast<Tool*>(&f.tools().eraserTool), static_cast<Tool*>(&f.tools().fillTool)}) {
        f.tools().setCurrentTool(*tool);
        EXPECT_EQ(f.ink(), nullptr);
    }
}

TEST(InkSettingsView, MenuChoicesWriteTheirSettingsAndTheBoxesShowThem)
{
    InkFixture f;
    InkSettingsView* ink = f.ink();
    ASSERT_NE(ink, nullptr);
    const auto steps = f.session->history().entryCount();
    f.choose(ink->blendMode(), 2); // Darken, [Multiply]
    EXPECT_EQ(f.tools().activeBlendMode(), InkType::multiply);
    EXPECT_EQ(f.tools().inkType(), InkType::multiply);
    f.choose(ink->paintLogic(), 4); // Shade Ramp
    EXPECT_EQ(f.tools().paintLogic(), InkType::rampShading);
    // inkType combines the two boxes: a blend mode wins while one is set, so it stays multiply
    // here. Once the blend box goes back to Normal, the paint logic's rampShading comes through.
    EXPECT_EQ(f.tools().inkType(), InkType::multiply);
    EXPECT_EQ(ink->paintLogic()->selection(), 4);
    EXPECT_EQ(ink->blendMode()->selection(), 2);
    EXPECT_FALSE(ink->rampSection()->isHidden()) << "the section follows the paint logic, not the ink";
    f.choose(ink->blendMode(), 0); // Normal
    EXPECT_EQ(f.tools().inkType(), InkType::rampShading);
    EXPECT_EQ(f.session->history().entryCount(), steps) << "tool settings record no step";

    // Set elsewhere (a palette's shade ramp): the boxes follow.
    f.tools().paintLogic.set(InkType::lockAlpha);
    EXPECT_EQ(ink->paintLogic()->selection(), 3);
    EXPECT_TRUE(ink->rampSection()->isHidden());
}

TEST(InkSettingsView, AlgorithmBoxIsDisabledAndReadsTheFlags)
{
    InkFixture f;
    InkSettingsView* ink = f.ink();
    EXPECT_FALSE(ink->algorithm()->isEnabled());
    EXPECT_EQ(ink->algorithm()->toolTip(), "Algorithm (coming soon)");
    f.tools().antiJagMode.set(true);
    f.tools().brushSelectiveAAEnabled.set(true);
    f.settle();
    test::sendMouse(ink->algorithmBox(), QEvent::MouseButtonPress, {5, 5});
    test::sendMouse(ink->algorithmBox(), QEvent::MouseButtonRelease, {5, 5});
    EXPECT_FALSE(ink->algorithmBox()->presenter().isOpen());
}

TEST(InkSettingsView, ShadeRampSectionSeedsSetsFromSelectionAndStrip)
{
    InkFixture f;
    InkSettingsView* ink = f.ink();
    // The two colours sit at indices 7 and 3. Choosing Shade Ramp fills the span between them,
    // both ends included and in rising order even though the foreground is the higher one: 3, 4,
    // 5, 6, 7.
    f.tools().setForegroundColor(grey(7 * 25));
    f.tools().setBackgroundColor(grey(3 * 25));
    f.choose(ink->paintLogic(), 4);
    EXPECT_EQ(f.tools().rampIndices(), (std::vector<int> {3, 4, 5, 6, 7}));
    EXPECT_EQ(ink->rampStrip()->swatches().size(), 5u);
    EXPECT_TRUE(ink->noRamp()->isHidden());

    f.tools().rampIndices.set({});
    EXPECT_FALSE(ink->noRamp()->isHidden());
    EXPECT_TRUE(ink->rampStrip()->isHidden());

    // One selected colour is not enough for a ramp, so the button stays disabled. Three are then
    // given out of order and arrive sorted.
    f.palettes().selectedIndices.set({4});
    EXPECT_FALSE(ink->setFromSelection()->isEnabled());
    f.palettes().selectedIndices.set({9, 2, 5});
    ASSERT_TRUE(ink->setFromSelection()->isEnabled());
    ink->setFromSelection()->click();
    EXPECT_EQ(f.tools().rampIndices(), (std::vector<int> {2, 5, 9}));
    // Squeezed by a row wider than its bar (Shade Ramp at 1280), the button
    // elides its label rather than cutting it at both ends.
    SettingsBarButton* button = ink->setFromSelection();
    button->resize(button->sizeHint());
    EXPECT_EQ(button->shownText(), "Set from Selection");
    button->resize(button->sizeHint().width() * 2 / 3, button->height());
    EXPECT_TRUE(button->shownText().startsWith("Set")) << button->shownText().toStdString();
    EXPECT_TRUE(button->shownText().endsWith(QChar(0x2026))) << button->shownText().toStdString();

    // Thirty entries are cut to 24 swatches. Index 40 lies past the ten colours and leaves an
    // empty slot in its place; the other entries are index 1, which is grey(25).
    std::vector<int> thirty(30, 1);
    thirty[3] = 40; // past the palette: no swatch
    f.tools().rampIndices.set(thirty);
    ASSERT_EQ(ink->rampStrip()->swatches().size(), 24u);
    EXPECT_FALSE(ink->rampStrip()->swatches()[3]);
    EXPECT_EQ(ink->rampStrip()->swatches()[0], grey(25));
    EXPECT_TRUE(ink->rampName()->isHidden());
}

// Narrowed by a row wider than its bar, the strip shows the swatches that
// fit whole and marks that the ramp goes on: its last slot holds three dots
// and its tool tip says how many colours are hidden.
TEST(InkSettingsView, ANarrowedRampStripMarksTheColoursItHides)
{
    test::qtApp();
    InkRampStrip strip;
    std::vector<std::optional<PixelColor>> ramp;
    for (int i = 0; i < 10; ++i) ramp.push_back(PixelColor {255, 0, 0, 255});
    strip.setSwatches(ramp);
    strip.show();
    strip.resize(strip.sizeHint());
    EXPECT_EQ(strip.shownSwatches(), 10);
    EXPECT_EQ(strip.toolTip(), "");

    strip.resize(strip.minimumSizeHint());
    EXPECT_EQ(strip.shownSwatches(), 3);
    EXPECT_EQ(strip.toolTip(), "Shade ramp: 10 colours, 3 shown");
    const QImage drawn = strip.grab().toImage();
    // Slot 4 (x 29..36) is not a red swatch: it holds the dots.
    const auto red = [&](int x) { return drawn.pixelColor(x, strip.height() / 2 - 1) == QColor(255, 0, 0); };
    // Slots start 2 pixels in and repeat every 9. The third begins at 20 and is sampled at 23; the
    // fourth covers 29 to 36. Widget positions are used as image pixels, so this needs a device
    // pixel ratio of 1.
    EXPECT_TRUE(red(2 + 2 * 9 + 3)) << "the third swatch is drawn";
    int redInLastSlot = 0;
    for (int x = 2 + 3 * 9; x < 2 + 3 * 9 + 8; ++x) redInLastSlot += red(x);
    EXPECT_EQ(redInLastSlot, 0);

    // At the same width, four swatches need no slot for the dots, so the fourth takes the place
    // they had.
    strip.setSwatches({ramp.begin(), ramp.begin() + 4});
    EXPECT_EQ(strip.shownSwatches(), 4) << "four fit whole: nothing is hidden";
    EXPECT_EQ(strip.toolTip(), "");
}

TEST(InkSettingsView, NoSeedingWhenTheRowFirstAppearsWithShadeRamp)
{
    InkFixture f;
    // These colours would seed 3 to 7 if Shade Ramp were chosen in the row. Here it is set while
    // the fill tool is current and no ink row exists, so the row must appear with an empty ramp
    // and not fill it.
    f.tools().setForegroundColor(grey(7 * 25));
    f.tools().setBackgroundColor(grey(3 * 25));
    f.tools().setCurrentTool(f.tools().fillTool);
    f.tools().paintLogic.set(InkType::rampShading); // no ink row on screen
    f.tools().setCurrentTool(f.tools().brushTool);
    ASSERT_NE(f.ink(), nullptr);
    EXPECT_FALSE(f.ink()->rampSection()->isHidden());
    EXPECT_TRUE(f.tools().rampIndices().empty());
    EXPECT_FALSE(f.ink()->noRamp()->isHidden());
}

} // namespace
} // namespace ferno
