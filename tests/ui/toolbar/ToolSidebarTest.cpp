/*
 * Runs a live tool strip against an editor session and checks that tools, cells, flyouts and color
 * fields stay in step. Each test builds a SidebarHarness, which connects a session, a focus holder
 * and the strip to one scheduler. Mouse tests press cells for a chosen scheduler time, which
 * decides between a click and a long press; the key test goes through the shortcut manager
 * instead. The last test moves the focus to another document and then to none.
 */
#include "ui/toolbar/ToolSidebar.h"

#include "../../editor/EditorTestSupport.h"
#include "support/QtTestApp.h"
#include "ui/kit/KitWidgetTestSupport.h"

#include "editor/FocusHolder.h"
#include "shell/KeyCombo.h"
#include "shell/ShortcutManager.h"
#include "tools/ToolManager.h"
#include "ui/kit/AnchoredPopupHost.h"
#include "ui/toolbar/SidebarColorPair.h"
#include "ui/toolbar/SymmetrySubMenu.h"
#include "ui/toolbar/ToolSubMenu.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// Member order matters: the environment comes first because the session, focus holder and strip
// are all built from it, and it is destroyed last.
struct SidebarHarness {
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<FocusHolder> focus;
    std::unique_ptr<ToolSidebar> sidebar;

    SidebarHarness()
    {
        // The Qt application has to exist before the strip, as no widget can be created without
        // it.
        test::qtApp();
        session = env.makeSession(8, 8);
        focus = std::make_unique<FocusHolder>(*env.documents.settings, env.documents.scheduler, env.center());
        focus->setState(session);
        sidebar = std::make_unique<ToolSidebar>(
            *focus, *env.documents.settings, env.documents.scheduler, &env.shortcuts);
        sidebar->resize(68, 600);
        sidebar->show();
    }
    ~SidebarHarness()
    {
        // The strip goes before the focus holder it was constructed with.
        sidebar.reset();
        focus.reset();
    }
    ToolManager& tools() { return session->toolManager(); }
    // Holds the button down for the given scheduler time. In these tests 0.05 acts as a click and
    // 0.3 as a long press that opens a flyout.
    void press(QWidget* cell, double seconds)
    {
        test::sendMouse(cell, QEvent::MouseButtonPress, {14, 14});
        env.documents.scheduler.advance(seconds);
        test::sendMouse(cell, QEvent::MouseButtonRelease, {14, 14});
    }
    // Null both when no popup has this id and when the popup holds another kind of menu, so
    // callers assert on the result before using it.
    template <class Menu> Menu* flyout(const char* id)
    {
        QWidget* popup = sidebar->popups().popup(id);
        return popup ? popup->findChild<Menu*>() : nullptr;
    }
    static void clickButton(QAbstractButton* button)
    {
        test::sendMouse(button, QEvent::MouseButtonPress, {5, 5});
        test::sendMouse(button, QEvent::MouseButtonRelease, {5, 5});
    }
};

TEST(ToolSidebar, LongPressOpensTheGroupFlyoutBesideTheButton)
{
    SidebarHarness h;
    SidebarCell* rectangle = h.sidebar->toolCell("Rectangle");
    ASSERT_TRUE(rectangle);
    h.press(rectangle, 0.3);
    auto* menu = h.flyout<ToolSubMenu>(ToolSidebar::toolFlyoutId);
    ASSERT_TRUE(menu);
    // The flyout must start no further left than 28 px into the cell, compared in screen
    // coordinates.
    EXPECT_GE(h.sidebar->popups().popup(ToolSidebar::toolFlyoutId)->x(), rectangle->mapToGlobal(QPoint(28, 0)).x());
    ASSERT_EQ(menu->buttons().size(), 2u);
    h.clickButton(menu->buttons()[1]);
    EXPECT_EQ(&h.tools().currentTool(), &h.tools().ellipseTool);
    EXPECT_FALSE(h.sidebar->popups().isPopupOpen(ToolSidebar::toolFlyoutId));
    // Picking an entry must close the popup and clear the model's open menu as well; the menu
    // pointer is not used after this.
    EXPECT_FALSE(h.sidebar->model()->activeToolMenu());
    // The shape button lights for the ellipse, with its image.
    EXPECT_TRUE(rectangle->look().border);
    EXPECT_EQ(rectangle->look().icon, "oval");
    EXPECT_TRUE(rectangle->look().marker);
    // A quick press is a click: the key the two share steps to the rectangle.
    h.press(rectangle, 0.05);
    EXPECT_EQ(&h.tools().currentTool(), &h.tools().rectangleTool);
    EXPECT_TRUE(rectangle->look().border);
    EXPECT_EQ(rectangle->toolTip(), "Rectangle (U)");
}

// Through the keys as typed: the shape key gives the rectangle first on a
// fresh start, then steps; the strip lights the current tool's button with
// its image all along; the dither key lights no "coming soon" cell.
TEST(ToolSidebar, KeysLightTheCurrentToolsButtonAndNoPlaceholder)
{
    SidebarHarness h;
    h.env.focused = h.session->id();
    ToolManager& tools = h.tools();
    // A key without modifiers. Each one must be reported as handled, including "d", whose cell
    // stays unlit.
    const auto type = [&](const char* key) { EXPECT_TRUE(h.env.shortcuts.handleKeyDown(KeyCombo(key, 0), false)); };
    // Collects every listed cell that has a border. Comparing the whole list with a single name
    // also shows that no second cell is lit.
    const auto lit = [&] {
        std::vector<std::string> names;
        for (const char* name : {"Move", "Rectangle Select", "Magic Wand", "Pencil", "Eraser", "Eyedropper", "Fill",
                 "Gradient", "Text", "Line", "Rectangle", "Hand", "Zoom"})
            if (h.sidebar->toolCell(name)->look().border) names.push_back(name);
        return names;
    };
    SidebarCell* shapes = h.sidebar->toolCell("Rectangle");
    type("b");
    EXPECT_EQ(&tools.currentTool(), &tools.pencilTool);
    EXPECT_EQ(lit(), std::vector<std::string> {"Pencil"});
    type("u");
    EXPECT_EQ(&tools.currentTool(), &tools.rectangleTool);
    EXPECT_EQ(lit(), std::vector<std::string> {"Rectangle"});
    EXPECT_EQ(shapes->look().icon, "rectangle");
    type("u");
    EXPECT_EQ(&tools.currentTool(), &tools.ellipseTool);
    // The ellipse has no cell of its own: it lights the one looked up as "Rectangle", and only the
    // icon tells the two apart.
    EXPECT_EQ(lit(), std::vector<std::string> {"Rectangle"});
    EXPECT_EQ(shapes->look().icon, "oval");
    // Away and back: the shape used last comes back first.
    type("e");
    EXPECT_EQ(lit(), std::vector<std::string> {"Eraser"});
    // The shape cell keeps the oval while the eraser is current, matching the tool the next "u"
    // brings back.
    EXPECT_EQ(shapes->look().icon, "oval");
    type("u");
    EXPECT_EQ(&tools.currentTool(), &tools.ellipseTool);

    type("d");
    SidebarCell* dither = h.sidebar->modeCell("dither.mode");
    ASSERT_TRUE(dither);
    EXPECT_EQ(dither->look().fill, ToolSidebarModel::Fill::clear);
    EXPECT_FALSE(dither->look().border);
    EXPECT_FALSE(tools.ditherMode());
}

TEST(ToolSidebar, SymmetryCellAndItsMenu)
{
    SidebarHarness h;
    SidebarCell* symmetry = h.sidebar->modeCell("symmetry");
    ASSERT_TRUE(symmetry);
    EXPECT_EQ(symmetry->toolTip(), "Symmetry Mode (Off)");
    // A short press steps the mode from off to horizontal; the long press below opens the menu
    // instead.
    h.press(symmetry, 0.05);
    EXPECT_EQ(symmetry->toolTip(), "Symmetry Mode (Horizontal)");
    EXPECT_TRUE(symmetry->look().border);
    h.press(symmetry, 0.3);
    auto* menu = h.flyout<SymmetrySubMenu>(ToolSidebar::modeFlyoutId);
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->buttons().size(), 4u);
    h.clickButton(menu->buttons()[3]);
    // The button at index 3 sets raw value 4, so menu positions and raw mode values are not
    // interchangeable.
    EXPECT_EQ(h.tools().symmetryState().mode.rawValue, 4);
    EXPECT_EQ(symmetry->look().icon, "diagonal.symmetry");
    EXPECT_FALSE(h.sidebar->popups().isPopupOpen(ToolSidebar::modeFlyoutId));
    // The placeholders are drawn dimmed.
    EXPECT_TRUE(h.sidebar->modeCell("dither.mode")->look().dimmed);
}

TEST(ToolSidebar, ColorPairSwapsResetsAndTakesHexText)
{
    SidebarHarness h;
    SidebarColorPair* pair = h.sidebar->colorPair();
    ASSERT_TRUE(pair);
    h.tools().setForegroundColor({10, 20, 30, 255});
    // Two uppercase hex digits per channel with alpha left out: 10, 20, 30 gives 0A, 14, 1E.
    EXPECT_EQ(pair->foregroundField()->text(), "0A141E");
    pair->resetButton()->click();
    EXPECT_EQ(h.tools().foregroundColor(), (PixelColor {255, 255, 255, 255}));
    EXPECT_EQ(h.tools().backgroundColor(), (PixelColor {0, 0, 0, 255}));
    // Reset left white over black, so the swap makes the background white, the value the short hex
    // entry below must leave alone.
    pair->swapButton()->click();
    EXPECT_EQ(h.tools().foregroundColor(), (PixelColor {0, 0, 0, 255}));
    EXPECT_EQ(pair->foregroundField()->text(), "000000");

    // Drops "#" and "ZZ", leaving ff0080a, then uppercases it and keeps the first six digits.
    EXPECT_EQ(SidebarColorPair::filteredHex("#ff00ZZ80a"), "FF0080");
    QLineEdit* bg = pair->backgroundField();
    bg->setText("FF00");
    test::sendKey(bg, Qt::Key_Return);
    // Four digits are not a full color, so Return leaves the background as it was.
    EXPECT_EQ(h.tools().backgroundColor(), (PixelColor {255, 255, 255, 255}));
    bg->setText("FF0080");
    test::sendKey(bg, Qt::Key_Return);
    // FF, 00 and 80 read back as 255, 0 and 128, with full alpha.
    EXPECT_EQ(h.tools().backgroundColor(), (PixelColor {255, 0, 128, 255}));

    // The tips name the keys bound now; six digits fit their field.
    EXPECT_EQ(pair->swapButton()->toolTip().toStdString(),
        "Swap Colors (" + h.env.shortcuts.shortcutText(AppCommand::swapColors) + ")");
    EXPECT_EQ(pair->resetButton()->toolTip().toStdString(),
        "Reset Colors (" + h.env.shortcuts.shortcutText(AppCommand::resetColors) + ")");
    EXPECT_FALSE(pair->resetButton()->toolTip().contains("(D)"));
    // Measured with the field's own font on the six digits it now holds, so the check follows the
    // font in use.
    EXPECT_GE(bg->contentsRect().width(), bg->fontMetrics().horizontalAdvance(bg->text()));
}

TEST(ToolSidebar, FollowsTheFocusedDocument)
{
    SidebarHarness h;
    auto other = h.env.makeSession(4, 4);
    h.focus->setState(other);
    // Looked up after the focus change, so the press lands on the strip as it stands for the
    // second document. The first session's tool must not move.
    h.press(h.sidebar->toolCell("Eraser"), 0.05);
    EXPECT_EQ(&other->toolManager().currentTool(), &other->toolManager().eraserTool);
    EXPECT_NE(&h.tools().currentTool(), &h.tools().eraserTool);
    h.focus->setState(nullptr);
    // With no document in focus the strip has no tool cells, and the lookup gives null.
    EXPECT_FALSE(h.sidebar->toolCell("Eraser"));
}

} // namespace
} // namespace ferno
