/*
 * Drives the canvas's popup menus with hand-made mouse events and checks both their contents and
 * what choosing an item changes. A press goes to the presenter's surface widget, and the bridge
 * answers with one of two kinds of menu: a QMenu read through openPopupMenu(), or a styled
 * dropdown read through selectionMenuPresenter(). Choosing an item then shows up in the manager's
 * values or in the document's pixels and history. Both kinds belong to the bridge's state, so a
 * test has to open a menu before it asks for its rows.
 */
#include "ManagedCanvasFixture.h"

#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/StyledContextMenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace ferno::canvasviewtest {
namespace {

struct MenuBridgeFixture : ManagedCanvasFixture {
    explicit MenuBridgeFixture(Artwork art) : ManagedCanvasFixture(std::move(art), {80, 80}) {}
    ~MenuBridgeFixture()
    {
        // Teardown runs in this body because the base fixture's members outlive it: the menu
        // closes while its bridge exists, and events queued by either step are delivered before
        // the rest of the fixture goes.
        if (QMenu* menu = bridge->openPopupMenu()) menu->close();
        bridge.reset();
        QApplication::processEvents();
    }
    // The view point at the centre of pixel (x, y): the 64 x 64 canvas sits at (8, 8).
    QPointF at(int x, int y) const { return {8 + 8 * x + 4.0, 8 + 8 * y + 4.0}; }
    // Sends a press with no matching release, so the button is both the one that changed and the
    // only one held.
    void press(QPointF p, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent e(QEvent::MouseButtonPress, p, surface()->mapToGlobal(p), button, button, modifiers);
        QApplication::sendEvent(surface(), &e);
    }
    // Reads the bottom layer of the document, not the screen.
    PixelColor pixel(int x, int y) { return state->shownArtwork().pixel(state->shownArtwork().layers[0].id, x, y); }
};

// Separators become "-", so one list comparison pins the grouping as well as the order.
QStringList actionTexts(const QMenu& menu)
{
    QStringList out;
    for (const QAction* a : menu.actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Returns the first action whose text matches exactly, or null.
QAction* actionTitled(const QMenu& menu, const QString& text)
{
    for (QAction* a : menu.actions())
        if (a->text() == text) return a;
    return nullptr;
}

TEST(CanvasMenuPopup, CtrlRightClickWithThePencilPopsTheToolMenuAtThePointer)
{
    MenuBridgeFixture f(Artwork::make(8, 8));
    // Set before the press, since the heading "Size: 3" and the tick on "3px" must reflect it.
    f.manager.pixelSize.set(3);
    f.press(f.at(2, 2), Qt::RightButton, Qt::ControlModifier);
    QMenu* menu = f.bridge->openPopupMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(actionTexts(*menu), (QStringList {"Size: 3", "1px", "2px", "3px", "4px", "5px", "8px", "10px", "16px",
                                      "-", "Pixel Perfect", "Anti-Jag"}));
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_TRUE(actionTitled(*menu, "3px")->isChecked());
    EXPECT_FALSE(actionTitled(*menu, "4px")->isChecked());
    // Pixel (2, 2) has its centre at 8 + 8 * 2 + 4 = 28 on both axes of the surface.
    EXPECT_EQ(menu->pos(), f.surface()->mapToGlobal(f.at(2, 2).toPoint()));
    actionTitled(*menu, "16px")->trigger();
    EXPECT_EQ(f.manager.pixelSize(), 16);
    // The press opened a menu; it painted nothing.
    EXPECT_EQ(f.pixel(2, 2), (PixelColor {0, 0, 0, 0}));
    EXPECT_FALSE(f.view->isMousePressed);
}

TEST(CanvasMenuPopup, TheSymmetryMenuOffersFlipWithADiagonal)
{
    MenuBridgeFixture f(Artwork::make(8, 8));
    f.bridge->showSymmetryMenu({20, 20}, true);
    ASSERT_TRUE(f.bridge->openPopupMenu());
    EXPECT_EQ(actionTexts(*f.bridge->openPopupMenu()),
        (QStringList {"Center Symmetry", "Reset Symmetry", "-", "Flip Diagonal"}));
    // This is a copy; the manager sees the diagonal mode only once set() stores it.
    SymmetryState s = f.manager.symmetryState();
    s.mode = SymmetryMode {SymmetryMode::diagonal};
    f.manager.symmetryState.set(s);
    actionTitled(*f.bridge->openPopupMenu(), "Flip Diagonal")->trigger();
    EXPECT_TRUE(f.manager.symmetryState().diagonalFlipped);
}

TEST(CanvasMenuPopup, ControlClickInTheSelectionShowsTheStyledSelectionMenuWhoseDeleteClears)
{
    Artwork art = Artwork::make(8, 8);
    // The red row crosses the selection's right edge: x 0 to 3 lie inside, 4 to 7 outside, so a
    // delete must leave half of it.
    for (int x = 0; x < 8; ++x) art.setPixel(0, x, 1, PixelColor {255, 0, 0, 255});
    Selection s;
    s.bounds = {{0, 0}, {4, 4}};
    art.selection = s;
    MenuBridgeFixture f(art);
    f.press(f.at(6, 6), Qt::LeftButton, Qt::MetaModifier); // outside: the tool menu
    ASSERT_TRUE(f.bridge->openPopupMenu());
    f.bridge->openPopupMenu()->close();

    f.press(f.at(1, 1), Qt::LeftButton, Qt::MetaModifier);
    DropdownPresenter& presenter = f.bridge->selectionMenuPresenter();
    ASSERT_TRUE(presenter.isOpen());
    ASSERT_TRUE(presenter.pane());
    QStringList rows;
    // Rows are identified by object name, independent of their visible text.
    for (const auto* row : presenter.pane()->findChildren<StyledMenuItem*>()) rows << row->objectName();
    EXPECT_EQ(rows, (QStringList {"canvas.selection.cut", "canvas.selection.copy", "canvas.selection.delete",
                        "canvas.selection.deselect", "canvas.selection.createBrush"}));
    EXPECT_EQ(presenter.pane()->findChildren<StyledMenuDivider*>().size(), 2);

    auto* remove = presenter.pane()->findChild<StyledMenuItem*>("canvas.selection.delete");
    ASSERT_TRUE(remove);
    const QPoint mid = remove->rect().center();
    // The release alone activates the row; no press precedes it.
    QMouseEvent release(QEvent::MouseButtonRelease, mid, remove->mapToGlobal(mid), Qt::LeftButton, Qt::NoButton,
        Qt::NoModifier);
    QApplication::sendEvent(remove, &release);
    EXPECT_EQ(f.pixel(1, 1), (PixelColor {0, 0, 0, 0}));
    EXPECT_EQ(f.pixel(5, 1), (PixelColor {255, 0, 0, 255}));
    EXPECT_FALSE(presenter.isOpen());
    // A single entry means that neither opening press was recorded in the history.
    ASSERT_EQ(f.state->historyManager().entryCount(), 1);
    EXPECT_EQ(f.state->historyManager().entries()[0].actionName, "Delete Selection");
}

} // namespace
} // namespace ferno::canvasviewtest
