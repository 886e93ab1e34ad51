/*
 * Drives the tool bar's help button with real mouse clicks and reads back what its popup shows.
 * The popup tests share one path: click the button, let the fixture settle, then fetch the popup
 * from the button and inspect its labels. A tool switch closes the popup, so tests that switch
 * tools click again and fetch it anew. The later tests cover a button keyed by a panel title, the
 * menu that switches between grouped tools, and the icon names these widgets rely on.
 */
#include "ui/toolbar/ToolInstructionsButton.h"

#include "ToolbarTestSupport.h"

#include "base/ManualScheduler.h"
#include "editor/FocusHolder.h"
#include "kit/ToolInstructions.h"
#include "settings/AppSettings.h"
#include "settings/PanelIconImage.h"
#include "tools/ToolManager.h"
#include "ui/kit/InstructionsPopup.h"
#include "ui/kit/KitStyle.h"
#include "ui/kit/PersistentPopover.h"
#include "ui/kit/ThemeService.h"
#include "ui/toolbar/ToolOptionsBar.h"
#include "ui/toolbar/ToolOptionsRowRegistry.h"
#include "ui/toolbar/ToolSubMenu.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// A bar harness with no option rows registered, so the tests see the help button without any
// tool-specific controls beside it.
struct HelpFixture : toolbartest::BarHarness {
    // Static because it is called as an argument to the base constructor, before any member of the
    // fixture exists.
    static const ToolOptionsRowRegistry& noRows()
    {
        // Built on the first call and kept until the program ends, so the reference stays valid
        // for every fixture.
        static const ToolOptionsRowRegistry rows;
        return rows;
    }
    HelpFixture()
        : BarHarness(noRows())
    {
    }
};

TEST(ToolInstructionsButton, ShowsOnlyWhileThePreferenceIsOn)
{
    HelpFixture f;
    ASSERT_TRUE(f.bar->instructionsButton());
    EXPECT_EQ(f.bar->instructionsButton()->toolTip(), "Tool instructions");
    EXPECT_EQ(f.bar->instructionsButton()->size(), QSize(28, 24));
    // Kept for an identity check at the end: toggling the button must leave the same row widget in
    // place, not build an equal one.
    QWidget* row = f.bar->currentRow();
    f.env.documents.settings->setShowToolInstructions(false);
    // The bar gives null while the preference is off, so the button is asked for again after each
    // toggle instead of being held in a variable.
    EXPECT_FALSE(f.bar->instructionsButton());
    f.env.documents.settings->setShowToolInstructions(true);
    ASSERT_TRUE(f.bar->instructionsButton());
    EXPECT_EQ(f.bar->currentRow(), row) << "the tool content stays";
}

TEST(ToolInstructionsButton, PopupShowsTheToolAndClosesOnAToolSwitch)
{
    HelpFixture f;
    ToolInstructionsButton* button = f.bar->instructionsButton();
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(17, 12));
    // The presented state flips with the click itself; the popup is read only after settle().
    EXPECT_TRUE(button->isPresented());
    f.settle();
    ToolInstructionsPopup* popup = button->popup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->title()->text(), "Pencil Tool");
    EXPECT_EQ(popup->actions().size(), 10u);
    EXPECT_EQ(popup->actions().front()->text(), "Draw pixel strokes.");
    EXPECT_EQ(popup->width(), 290);
    // A long text stays within two lines, cut at a word, at the width the
    // label is given (a wrapping label's size hint guesses another width),
    // and the label is tall enough for all of its lines. A text is cut only
    // where this face needs more than two lines for it.
    const auto rows = toolInstructionRows("Pencil");
    // The loop below pairs texts and labels by index, so unequal counts must end the test here.
    ASSERT_EQ(rows.size(), popup->actions().size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QLabel* action = popup->actions()[i];
        // Two line heights plus 2 px of slack: with a line spacing of 15 the limit is 32.
        const int twoLines = 2 * QFontMetrics(action->font()).lineSpacing() + 2;
        const int wrapped = action->heightForWidth(action->width());
        EXPECT_LE(wrapped, twoLines) << action->text().toStdString();
        EXPECT_GE(action->height(), wrapped) << action->text().toStdString();

        const QString whole = QString::fromStdString(rows[i].action);
        // A reference label with the full text and the same font and wrapping. Measured at the
        // popup label's width, it tells whether this text needed a cut on the machine's font,
        // which picks the branch below.
        QLabel uncut(whole);
        uncut.setFont(action->font());
        uncut.setWordWrap(true);
        if (uncut.heightForWidth(action->width()) <= twoLines) {
            EXPECT_EQ(action->text(), whole) << "two lines need no cut";
        } else {
            ASSERT_TRUE(action->text().endsWith(QStringLiteral("…"))) << action->text().toStdString();
            // Swaps the ellipsis for a space and expects a prefix of the full text, which proves
            // the cut fell between words. "Draw pixel…" becomes "Draw pixel " and matches "Draw
            // pixel strokes.", while "Draw pix…" would become "Draw pix " and fail.
            EXPECT_TRUE(whole.startsWith(action->text().chopped(1) + QLatin1Char(' '))) << action->text().toStdString();
        }
    }

    // The close control and a second click both close it.
    QTest::mouseClick(popup->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(button->isPresented());
    f.settle();
    EXPECT_FALSE(button->popover().isShown());

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(17, 12));
    f.settle();
    ASSERT_TRUE(button->popover().isShown());
    // Switching the tool with the popup open must drop the presented state at once; the popover
    // itself is checked after settling.
    f.tools().setCurrentTool(f.tools().lassoSelectTool);
    EXPECT_FALSE(button->isPresented());
    f.settle();
    EXPECT_FALSE(button->popover().isShown());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(17, 12));
    f.settle();
    ASSERT_TRUE(button->popup());
    EXPECT_EQ(button->popup()->title()->text(), "Lasso Tool");
    EXPECT_EQ(button->popup()->actions().size(), 5u);
}

TEST(ToolInstructionsButton, BadgeShowsTheBoundKeyOrADash)
{
    HelpFixture f;
    ToolInstructionsButton* button = f.bar->instructionsButton();
    f.tools().setCurrentTool(f.tools().sliceTool);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(17, 12));
    f.settle();
    ASSERT_TRUE(button->popup());
    // The slice tool is expected to have no key, which the badge shows as a dash.
    EXPECT_EQ(button->popup()->badge()->text(), "-");
    // Read from the shortcut table instead of being written out, so the check at the end holds for
    // whichever key is bound, or for none.
    const auto bound = f.env.shortcuts.binding(AppCommand::move);
    f.tools().setCurrentTool(f.tools().moveTool);
    // The switch closes the open popup. Settling first lets the next click open a new one for the
    // move tool.
    f.settle();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(17, 12));
    f.settle();
    ASSERT_TRUE(button->popup());
    EXPECT_EQ(button->popup()->badge()->text().toStdString(), bound ? bound->linuxText() : "-");
}

TEST(ToolInstructionsButton, AThemeChangeReachesAnOpenPopup)
{
    HelpFixture f;
    AppSettings& shared = AppSettings::shared();
    // These settings are shared beyond this fixture, so both values are remembered before being
    // overwritten and put back at the end.
    const bool forced = shared.forceTheme();
    const AppThemePreset preset = shared.appThemePreset();
    shared.setForceTheme(true);
    shared.setAppThemePreset(AppThemePreset::dark);
    ToolInstructionsButton* button = f.bar->instructionsButton();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(17, 12));
    f.settle();
    ToolInstructionsPopup* popup = button->popup();
    ASSERT_TRUE(popup);
    const QColor dark = popup->title()->palette().color(QPalette::WindowText);
    shared.setAppThemePreset(AppThemePreset::light);
    // Read from the same popup with no settle() in between: the new palette has to arrive while
    // the setting is being changed, without reopening.
    const QColor light = popup->title()->palette().color(QPalette::WindowText);
    EXPECT_NE(dark, light);
    EXPECT_EQ(light, kitColor(popup, AppTheme::lightPreset().primaryText));
    shared.setAppThemePreset(preset);
    shared.setForceTheme(forced);
}

TEST(PanelInstructionsButton, DrawsNothingForATitleWithoutInstructions)
{
    test::qtApp();
    // Declared before the buttons, so it is destroyed after them.
    ManualScheduler scheduler;
    PanelInstructionsButton known(QStringLiteral("Layers"), PopoverEdge::bottom, scheduler);
    EXPECT_TRUE(known.hasContent());
    EXPECT_EQ(known.size(), QSize(20, 20));
    EXPECT_EQ(known.toolTip(), "Layers instructions");
    // Titles match by exact case: "layers" finds nothing where "Layers" does. Such a button
    // shrinks to zero size, and a click on it presents nothing.
    PanelInstructionsButton unknown(QStringLiteral("layers"), PopoverEdge::bottom, scheduler);
    EXPECT_FALSE(unknown.hasContent());
    EXPECT_EQ(unknown.size(), QSize(0, 0));
    QTest::mouseClick(&unknown, Qt::LeftButton);
    EXPECT_FALSE(unknown.isPresented());
}

TEST(ToolSubMenu, PickingARowSwitchesToolsAndDismisses)
{
    HelpFixture f;
    int dismissed = 0;
    ToolSubMenu menu("Rectangle Select", f.tools(), {}, [&] { ++dismissed; });
    ASSERT_EQ(menu.buttons().size(), 5u);
    QTest::mouseClick(menu.buttons()[3], Qt::LeftButton);
    EXPECT_EQ(&f.tools().currentTool(), &f.tools().lassoSelectTool);
    EXPECT_EQ(dismissed, 1);
    // The current tool again: still a switch, still dismissed.
    int switches = 0;
    // Declared after the counter it captures by reference, so it disconnects before the counter
    // goes away.
    ScopedConnection watch(
        f.tools().currentToolProperty().changed, f.tools().currentToolProperty().changed.connect([&] { ++switches; }));
    QTest::mouseClick(menu.buttons()[3], Qt::LeftButton);
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(dismissed, 2);
    // Group names are case-sensitive too; an unmatched one gives a menu with no buttons.
    EXPECT_TRUE(ToolSubMenu("rectangle select", f.tools(), {}, [] {}).buttons().empty());
}

TEST(ToolSubMenu, EveryIconNameOfTheToolsResolves)
{
    ToolManager tools;
    for (Tool* tool : tools.allTools()) {
        // The tool and icon name are streamed so that a failure says which one is missing, as the
        // loop carries on after it.
        EXPECT_TRUE(PanelIconImage::iconFile(tool->iconName())) << tool->name() << ": " << tool->iconName();
        if (auto asset = tool->customIconAsset()) {
            EXPECT_TRUE(PanelIconImage::iconFile(*asset)) << *asset;
        }
    }
    // A fixed list, checked on top of the names the tools report themselves.
    for (const char* name : {"questionmark", "xmark", "left.click", "left.drag", "right.click", "info.circle",
             "slider.horizontal.3", "square.grid.2x2", "chevron.down", "ruler", "stairs", "grid", "tiling",
             "arrow.counterclockwise", "arrow.clockwise", "arrow.up.left.and.arrow.down.right", "play.fill"})
        EXPECT_TRUE(PanelIconImage::iconFile(name)) << name;
}

} // namespace
} // namespace ferno
