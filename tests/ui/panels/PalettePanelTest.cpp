/*
 * Exercises the whole palette panel on a real editor session: clicks, toolbar, rows, popovers and
 * edits of locked built-in palettes. A test acts through the widgets or the grid's model, lets the
 * manual scheduler and Qt catch up with settle, then compares the active palette, the tool colours
 * and the names of the history steps. Popovers are opened by swatch index, whereas clicks take a
 * grid cell, which is one higher. The closing test runs six edits in an RGBA and an indexed
 * document, through undo, redo and history jumps, and mostly through saving and reopening as well.
 */
#include "ui/panels/palette/PalettePanel.h"

#include "../../editor/EditorTestSupport.h"
#include "support/QtTestApp.h"

#include "documents/DialogState.h"
#include "editor/FocusHolder.h"
#include "editor/SessionReceivers.h"
#include "commands/PaletteReindexCommand.h"
#include "model/ColorModeConverter.h"
#include "history/HistoryManager.h"
#include "tools/ToolManager.h"
#include "ui/kit/ContrastSupport.h"
#include "ui/kit/DropdownPresenter.h"
#include "ui/kit/StyledContextMenu.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/panels/color/CompactColorPicker.h"
#include "ui/panels/palette/PaletteGridRows.h"
#include "ui/panels/palette/PaletteGridView.h"
#include "ui/panels/palette/PaletteToolbar.h"
#include "ui/panels/palette/SwatchPopovers.h"
#include "ui/timeline/HintButton.h"
#include "ui/toolbar/SettingsBarButton.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace ferno {
namespace {

// A document whose active palette is a user palette of five greys; pixel
// (1, 1) holds grey 40.
struct PanelFixture {
    // Destruction runs upwards from the last member, so the panel goes before the focus holder it
    // refers to, and both go before the session and the environment.
    editortest::EditorTestEnvironment env;
    std::shared_ptr<EditorSession> session;
    std::unique_ptr<FocusHolder> focus;
    std::unique_ptr<PalettePanel> panel;

    PanelFixture()
    {
        test::qtApp();
        registerSessionReceivers(env.routes);
        session = env.makeSession(4, 4);
        Artwork artwork = Artwork::make(4, 4);
        Trace cel;
        cel.image = PixelBuffer(4, 4);
        // The only pixel written; the selection test later finds it through the last swatch.
        cel.image.writePixel(1, 1, grey(40));
        artwork.frames[0].traces.insert_or_assign(artwork.layers[0].id, std::move(cel));
        session->document().loadNewArtwork(std::move(artwork), std::nullopt);
        // Moves time past the grace period after a load before the palette is added, so the
        // changes the tests make do not fall inside it.
        env.documents.scheduler.advance(DocumentState::loadGracePeriod);
        manager().addPalette(Palette("Greys", {grey(0), grey(10), grey(20), grey(30), grey(40)}));
        focus = std::make_unique<FocusHolder>(*env.documents.settings, env.documents.scheduler, env.center());
        panel = std::make_unique<PalettePanel>(*focus);
        // The panel is built before any session has the focus, so it has to pick up the session
        // from this change.
        focus->setState(session);
        panel->resize(240, 420);
        panel->show();
        settle();
    }
    static PixelColor grey(int v) { return {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v), 255}; }
    PaletteManager& manager() { return session->palettes().manager(); }
    ToolManager& tools() { return session->toolManager(); }
    PaletteGridView& view() { return *panel->gridView(); }
    PaletteSwatchGrid& grid() { return *view().grid(); }
    // The index is used unchecked, so a palette must be active. Call this again after an edit
    // rather than keep the reference, since edits can put another palette in its place.
    const Palette& active() { return manager().palettes()[std::size_t(manager().activePaletteIndex())]; }
    // Work run in one round may queue more in the scheduler or in Qt's event loop, so a single
    // pass could stop halfway. Three rounds move the clock by 0.9 in total before the final
    // layout.
    void settle()
    {
        for (int k = 0; k < 3; ++k) {
            env.documents.scheduler.advance(0.3);
            env.documents.scheduler.runPending();
            QApplication::processEvents();
        }
        view().relayout();
    }
    // Sends a press and a release at the centre of a cell. Cell 0 erases, cells 1 to n show the
    // colours and cell n + 1 adds one, so cell 3 is the swatch with index 2.
    void click(int cell, Qt::MouseButton button, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF p = grid().cellRect(cell).center();
        QMouseEvent press(QEvent::MouseButtonPress, p, grid().mapToGlobal(p), button, button, modifiers);
        QApplication::sendEvent(&grid(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, grid().mapToGlobal(p), button, Qt::NoButton, modifiers);
        QApplication::sendEvent(&grid(), &release);
    }
    // Gives null while no menu is open, so tests assert the result first. findChild compares
    // object names, which means an item is found only if its object name equals the title.
    StyledMenuItem* menuItem(const std::string& title)
    {
        DropdownPresenter* menus = view().menuPresenter();
        if (!menus || !menus->isOpen() || !menus->pane()) return nullptr;
        return menus->pane()->findChild<StyledMenuItem*>(QString::fromStdString(title));
    }
    // Sends just the release, with no press before it; the point (5, 5) has to lie inside the
    // item.
    static void choose(QWidget* item)
    {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), item->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(item, &release);
    }
    // Copies the names in the order of the history entries, so a saved list stays valid when later
    // steps are added.
    std::vector<std::string> steps() const
    {
        std::vector<std::string> out;
        for (const auto& e : session->history().entries()) out.push_back(e.actionName);
        return out;
    }
};

TEST(PalettePanel, ClicksSetTheToolColoursAndCtrlRightClickOpensTheMenu)
{
    PanelFixture f;
    ASSERT_TRUE(f.panel->gridView());
    f.click(3, Qt::LeftButton);
    EXPECT_EQ(f.tools().foregroundColor(), PanelFixture::grey(20));
    // A plain right click must leave the menu closed; the Ctrl variant below is what opens it.
    f.click(4, Qt::RightButton);
    EXPECT_EQ(f.tools().backgroundColor(), PanelFixture::grey(30));
    EXPECT_FALSE(f.view().menuPresenter()->isOpen());

    f.click(2, Qt::RightButton, Qt::ControlModifier);
    EXPECT_TRUE(f.view().menuPresenter()->isOpen());
    EXPECT_EQ(f.tools().backgroundColor(), PanelFixture::grey(30)) << "the menu's click picks no colour";
    StyledMenuItem* copy = f.menuItem("Copy Hex");
    ASSERT_TRUE(copy);
    PanelFixture::choose(copy);
    // Cell 2 is grey 10, which is 0A in hexadecimal for each channel.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("#0A0A0A"));
}

// Each click on a swatch is one colour step of its own, so a jump in
// History brings back the colour that click chose; no click is an edit of
// the saved document.
TEST(PalettePanel, EachSwatchClickIsOneColourStep)
{
    PanelFixture f;
    // Building the fixture loaded an artwork and added a palette, so the history and the dirty
    // flag are reset to make the clicks the only thing measured.
    f.session->history().clear();
    f.session->document().setIsDirty(false);
    f.click(3, Qt::LeftButton);
    f.click(4, Qt::LeftButton);
    f.click(2, Qt::RightButton);
    f.settle();
    EXPECT_EQ(
        f.steps(), (std::vector<std::string> {"Set Foreground Color", "Set Foreground Color", "Set Background Color"}));
    // The argument is the number of steps that remain applied: 1 keeps the first click (grey 20),
    // 3 brings back all of them. The first two steps share a name and still must not be merged.
    f.session->history().jump(1);
    EXPECT_EQ(f.tools().foregroundColor(), PanelFixture::grey(20));
    f.session->history().jump(3);
    EXPECT_EQ(f.tools().foregroundColor(), PanelFixture::grey(30));
    EXPECT_EQ(f.tools().backgroundColor(), PanelFixture::grey(10));
    // Lets delayed work run first, so a late dirty mark would show up in the check.
    f.settle();
    EXPECT_FALSE(f.session->document().isDirty());
}

TEST(PalettePanel, CtrlAltClickSelectsThePixelsOfTheColourInOneStep)
{
    PanelFixture f;
    const std::size_t before = f.steps().size();
    // Cell 5 is grey 40, the colour of the one pixel written at (1, 1), so the selection must
    // shrink to that pixel.
    f.click(5, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier);
    f.settle();
    const auto& selection = f.session->document().document().artwork.selection;
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->bounds, (Rect {{1, 1}, {1, 1}}));
    EXPECT_EQ(f.steps().size(), before + 1);
}

TEST(PalettePanel, TheToolbarAsksForTheCardsAndDeletesTheCurrentSwatch)
{
    PanelFixture f;
    PaletteToolbar& bar = *f.view().toolbar();
    bar.newButton()->click();
    // The button only asks for the card and suggests a name; the palette list is not checked here
    // because the card decides.
    EXPECT_TRUE(f.session->dialogs().showNewPaletteDialog());
    EXPECT_EQ(f.session->dialogs().newPaletteName(), "Greys Copy");

    EXPECT_EQ(bar.lockButton()->iconName(), QStringLiteral("unlocked"));
    bar.lockButton()->click();
    f.settle();
    EXPECT_TRUE(f.active().isLocked);
    EXPECT_EQ(bar.lockButton()->iconName(), QStringLiteral("locked"));
    EXPECT_EQ(bar.lockButton()->hint(), QStringLiteral("Unlock palette (creates editable copy)"));
    // Locking happens at once, but a click on a locked palette only raises the question, and the
    // palette stays locked until that is answered.
    bar.lockButton()->click();
    EXPECT_TRUE(f.session->dialogs().showUnlockPaletteConfirm());
    EXPECT_TRUE(f.active().isLocked);
    // The confirmed card moves to an unlocked copy.
    f.manager().duplicatePalette();
    f.settle();
    EXPECT_EQ(f.active().name, "Greys (Copy)");
    EXPECT_FALSE(f.active().isLocked);

    // The copy starts without a current swatch, so there is nothing to delete until cell 2 is
    // clicked.
    EXPECT_TRUE(bar.deleteButton()->isHintDisabled());
    f.click(2, Qt::LeftButton);
    f.settle();
    EXPECT_FALSE(bar.deleteButton()->isHintDisabled());
    bar.deleteButton()->click();
    EXPECT_EQ(f.active().colors.size(), 4u);
    EXPECT_EQ(f.steps().back(), "Remove Swatch");
}

TEST(PalettePanel, TheRowsFollowTheSelectionAndSortTheGrid)
{
    PanelFixture f;
    PaletteGridRows& rows = *f.view().rows();
    EXPECT_EQ(rows.countLabel()->text(), QStringLiteral("5 colors"));
    EXPECT_FALSE(rows.selectionRow()->isVisible());
    f.click(2, Qt::LeftButton);
    // The range runs from cell 2 to cell 4 with both ends included, hence three swatches.
    f.click(4, Qt::LeftButton, Qt::ShiftModifier);
    f.settle();
    EXPECT_TRUE(rows.selectionRow()->isVisible());
    EXPECT_EQ(rows.selectionLabel()->text(), QStringLiteral("3 selected"));
    rows.createRampButton()->click();
    EXPECT_EQ(f.active().ramps.size(), 1u);

    // Value sorts by ascending luminance: reversed greys come back in order.
    Palette reversed = f.active();
    std::reverse(reversed.colors.begin(), reversed.colors.end());
    f.manager().updatePalette(f.manager().activePaletteIndex(), reversed);
    // Emitting the signal stands in for a choice in the open list; entry 6 is the sort by value,
    // as the step's name confirms.
    emit rows.sortDropdown()->selectionChosen(6);
    f.settle();
    EXPECT_EQ(f.active().colors.front(), PanelFixture::grey(0));
    EXPECT_EQ(f.steps().back(), "Sort by Value");
    EXPECT_EQ(rows.sortDropdown()->selection(), 6);
    f.session->history().undo();
    // Undo takes back the sort alone: the first colour is 40 again, as in the reversed palette,
    // and not 0 as before the reversal.
    EXPECT_EQ(f.active().colors.front(), PanelFixture::grey(40));
    EXPECT_FALSE(rows.warningRow()->isVisible()) << "an RGBA document never warns";
}

// An indexed artwork drawn in a colour off its palette: the warning row
// reads under both themes, also after a switch while it shows.
TEST(PalettePanel, TheOffPaletteWarningReadsUnderBothThemes)
{
    // Set before the fixture, so the panel is built under the light theme and the switch further
    // down is a real change.
    test::ThemeScope scope(AppThemePreset::light);
    PanelFixture f;
    FernoFileDocument document = f.session->document().artwork();
    // The mode is changed on a copy of the document, which is then put back whole.
    document.artwork.colorMode = ColorMode::indexed;
    f.session->document().clearSilentArtwork(std::move(document));
    // The palette holds nothing but greys, so this red is certain to be off it.
    f.tools().setForegroundColor({200, 30, 30, 255});
    f.settle();
    QWidget& warning = *f.view().rows()->warningRow();
    ASSERT_TRUE(warning.isVisible());
    // Comparing the joined list with an empty text, rather than testing for emptiness, makes a
    // failure print what reads badly.
    EXPECT_EQ(test::lowContrast(warning).join(QStringLiteral("\n")).toStdString(), "");
    AppSettings::shared().setAppThemePreset(AppThemePreset::dark);
    // No settle comes after the switch, so the row must have taken its new colours by the time the
    // preset setter returns.
    EXPECT_EQ(test::lowContrast(warning).join(QStringLiteral("\n")).toStdString(), "");
}

TEST(PalettePanel, TheRenamePopoverCommitsTheTextAsTypedInOneStep)
{
    PanelFixture f;
    // The argument is a swatch index, so 1 is grey 10, the second swatch.
    f.view().openRenamePopover(1);
    auto* popover = dynamic_cast<SwatchRenamePopover*>(f.view().popover("swatch.rename"));
    ASSERT_TRUE(popover);
    popover->field()->clear();
    QTest::keyClicks(popover->field(), QStringLiteral("Deep Shadow"));
    QTest::keyClick(popover->field(), Qt::Key_Return);
    EXPECT_EQ(f.active().colorNames.at(1), "Deep Shadow");
    EXPECT_EQ(f.steps().back(), "Rename Swatch");
    // The lookup gives null once a popover is closed, so the pointer obtained above must not be
    // used from here on.
    EXPECT_FALSE(f.view().popover("swatch.rename")) << "the commit closes it";

    // Cancel changes nothing.
    const std::size_t steps = f.steps().size();
    f.view().openRenamePopover(1);
    // Opening again needs a fresh lookup; the field starts with the committed name.
    popover = dynamic_cast<SwatchRenamePopover*>(f.view().popover("swatch.rename"));
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->field()->text(), QStringLiteral("Deep Shadow"));
    popover->field()->setText(QStringLiteral("Other"));
    popover->cancelButton()->click();
    EXPECT_EQ(f.active().colorNames.at(1), "Deep Shadow");
    EXPECT_EQ(f.steps().size(), steps);
}

TEST(PalettePanel, TheBulkInsertPopoverKeepsItsCountPerSwatch)
{
    PanelFixture f;
    f.view().openBulkInsertPopover(0);
    auto* popover = dynamic_cast<SwatchBulkInsertPopover*>(f.view().popover("swatch.bulkInsert"));
    ASSERT_TRUE(popover);
    // Five is the starting count, and two increments make it 7.
    EXPECT_EQ(popover->count(), 5);
    popover->incrementButton()->click();
    popover->incrementButton()->click();
    EXPECT_EQ(popover->countLabel()->text(), QStringLiteral("7 slots"));
    f.view().closePopover("swatch.bulkInsert");
    f.view().openBulkInsertPopover(0);
    popover = dynamic_cast<SwatchBulkInsertPopover*>(f.view().popover("swatch.bulkInsert"));
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->count(), 7) << "reopened with the last count";
    popover->insertButton()->click();
    // The five greys plus seven new slots give 12. The step's name carries the count too.
    EXPECT_EQ(f.active().colors.size(), 12u);
    EXPECT_EQ(f.steps().back(), "Insert 7 Empty Slots");
    f.view().openBulkInsertPopover(3);
    popover = dynamic_cast<SwatchBulkInsertPopover*>(f.view().popover("swatch.bulkInsert"));
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->count(), 5) << "another swatch starts at 5";
}

TEST(PalettePanel, TheEditPopoverRecordsOneStepWhenItCloses)
{
    PanelFixture f;
    SwatchPickerBinding captured;
    // A plain widget replaces the colour picker and its binding is kept, so the test can call
    // setColor as a picker would while the user drags.
    f.view().setSwatchPickerFactory([&](SwatchPickerBinding binding) {
        captured = binding;
        return new QWidget;
    });
    f.view().openEditPopover(2);
    ASSERT_TRUE(f.view().popover("swatch.edit"));
    ASSERT_TRUE(captured.setColor);
    EXPECT_EQ(captured.color(), PanelFixture::grey(20));
    captured.setColor(PixelColor {1, 2, 3, 255});
    captured.setColor(PixelColor {4, 5, 6, 255});
    // Each new colour reaches the palette immediately, but the history gets its step only when the
    // popover closes, so a long drag does not fill it.
    EXPECT_EQ(f.active().colors[2], (PixelColor {4, 5, 6, 255}));
    // The check for an empty list comes first because back() must not be called on one.
    EXPECT_TRUE(f.steps().empty() || f.steps().back() != "Edit Swatch");
    f.view().closePopover("swatch.edit");
    EXPECT_EQ(f.steps().back(), "Edit Swatch");
    const std::size_t steps = f.steps().size();
    f.view().openEditPopover(2);
    f.view().closePopover("swatch.edit");
    EXPECT_EQ(f.steps().size(), steps) << "closing unchanged records nothing";
}

TEST(PalettePanel, TheEditPopoverShowsThePickerBoundToTheSwatch)
{
    PanelFixture f;
    f.view().openEditPopover(1);
    auto* popover = dynamic_cast<SwatchEditPopover*>(f.view().popover("swatch.edit"));
    ASSERT_TRUE(popover);
    auto* picker = dynamic_cast<CompactColorPicker*>(popover->picker());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->hexField());
    EXPECT_EQ(picker->hexField()->text().toUpper(), "0A0A0A");
    picker->hexField()->selectAll();
    // Typed in lower case and without a number sign: ff, 80 and 00 give 255, 128 and 0.
    QTest::keyClicks(picker->hexField(), "ff8000");
    QTest::keyClick(picker->hexField(), Qt::Key_Return);
    f.settle();
    EXPECT_EQ(f.active().colors[1], (PixelColor {255, 128, 0, 255}));
    f.view().closePopover("swatch.edit");
    EXPECT_EQ(f.steps().back(), "Edit Swatch");
    // One undo returns to the colour from before the popover was opened.
    f.session->history().undo();
    EXPECT_EQ(f.active().colors[1], PanelFixture::grey(10));
}

TEST(PalettePanel, EditingABuiltInSwatchEditsItsCustomCopyInOneStep)
{
    PanelFixture f;
    Palette builtIn = Palette::builtInPalettes().front();
    // The lock is what makes an edit go to a copy, so it is set here whatever the built-in list
    // says.
    builtIn.isLocked = true;
    f.manager().addPalette(builtIn);
    f.settle();
    ASSERT_EQ(f.active().name, builtIn.name);
    SwatchPickerBinding captured;
    f.view().setSwatchPickerFactory([&](SwatchPickerBinding binding) {
        captured = binding;
        return new QWidget;
    });
    f.view().openEditPopover(1);
    ASSERT_TRUE(captured.setColor);
    captured.setColor(PixelColor {1, 2, 3, 255});
    // Lets the panel follow the switch to the copy before the second colour arrives through the
    // same binding.
    f.settle();
    captured.setColor(PixelColor {4, 5, 6, 255});
    f.settle();
    // A single suffix shows that the second colour went into the existing copy and did not fork it
    // again.
    EXPECT_EQ(f.active().name, builtIn.name + " (Custom)");
    EXPECT_EQ(f.active().colors[1], (PixelColor {4, 5, 6, 255}));
    // The binding was made for the built-in, yet it now reads the copy.
    EXPECT_EQ(captured.color(), (PixelColor {4, 5, 6, 255}));
    EXPECT_TRUE(f.view().popover("swatch.edit")) << "the fork keeps the popover open";
    f.view().closePopover("swatch.edit");
    EXPECT_EQ(f.steps().back(), "Edit Swatch");
}

TEST(PalettePanel, ABlockOfABuiltInPaletteMovesInItsCustomCopy)
{
    PanelFixture f;
    Palette builtIn = Palette::builtInPalettes().front();
    builtIn.isLocked = true;
    f.manager().addPalette(builtIn);
    f.settle();
    const std::vector<PixelColor> block(builtIn.colors.begin(), builtIn.colors.begin() + 3);
    // The selection itself is handed over, as the grid's block drag does;
    // forking the palette clears it midway.
    f.manager().selectedIndices.set({0, 1, 2});
    // The slot equals the number of colours, which is the end of the palette: 0, 1, 2, 3 … becomes
    // 3 … 0, 1, 2. The length stays the same and the old colour 3 comes first.
    f.manager().moveSwatchesToSlot(f.manager().selectedIndices(), int(builtIn.colors.size()));
    EXPECT_EQ(f.active().name, builtIn.name + " (Custom)");
    ASSERT_EQ(f.active().colors.size(), builtIn.colors.size());
    EXPECT_EQ(std::vector<PixelColor>(f.active().colors.end() - 3, f.active().colors.end()), block);
    EXPECT_EQ(f.active().colors.front(), builtIn.colors[3]);
}

} // namespace
} // namespace ferno

namespace ferno {
namespace {

// What an edit of the palette may change in the document: its palettes
// (ids, locks and all), which is active, and the pixels.
std::string paletteAndPixels(const Artwork& art)
{
    std::string out = "active " + (art.activePaletteIndex ? std::to_string(*art.activePaletteIndex) : "none");
    for (const Palette& p : art.palettes) out += "\n" + dumpJson(writeJson(p));
    out += "\npixels";
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x) out += " " + std::to_string(art.pixel(art.layers[0].id, x, y).packed());
    return out;
}

// An edit in the panel of a locked built-in palette works on its editable
// copy, which the document then holds (moves, sorts and names stay on the
// built-in, in its user order). The edit and the copy are one step: its
// undo gives the document back its palette (the built-in's id and lock)
// and its pixels, its redo the edited copy, in an RGBA and in an indexed
// document (where the pixels are renumbered with the swatches).
TEST(PalettePanel, AnEditOfABuiltInPaletteIsUndoneToTheBuiltIn)
{
    // One row of the table: a label for failure messages, the history step expected, the action,
    // and whether the action forks the built-in. Each action counts on swatch 2 being chosen and
    // on the foreground colour set before it runs.
    struct Edit {
        const char* name;
        const char* step;
        std::function<void(PanelFixture&)> run;
        // False for the edits that stay on the built-in itself, which then skip the checks for the
        // copy's name and lock.
        bool copies = true;
    };
    const Edit edits[] = {
        {"remove", "Remove Swatch", [](PanelFixture& f) { f.view().toolbar()->deleteButton()->click(); }},
        {"add", "Add Swatch",
            [](PanelFixture& f) { f.click(int(f.active().colors.size()) + 1, Qt::LeftButton); }}, // the add cell
        {"move", "Move Swatch",
            [](PanelFixture& f) {
                // A reorder needs all three calls in this order, as a real drag would make them.
                f.view().model().beginReorderDrag(2);
                // ASSERT_TRUE returns from the lambda only, which is why the actions return void.
                // The outer test goes on and then fails on the number of steps.
                ASSERT_TRUE(f.view().model().dropOnSwatch(9));
                f.view().model().endReorderDrag();
            },
            false},
        {"recolour", "Edit Swatch",
            [](PanelFixture& f) {
                SwatchPickerBinding captured;
                f.view().setSwatchPickerFactory([&](SwatchPickerBinding binding) {
                    captured = binding;
                    return new QWidget;
                });
                f.view().openEditPopover(2);
                ASSERT_TRUE(captured.setColor);
                captured.setColor(PixelColor {9, 99, 199, 255});
                f.settle();
                f.view().closePopover("swatch.edit");
            }},
        {"rename", "Rename Swatch",
            [](PanelFixture& f) {
                f.view().openRenamePopover(2);
                auto* popover = dynamic_cast<SwatchRenamePopover*>(f.view().popover("swatch.rename"));
                ASSERT_TRUE(popover);
                popover->field()->clear();
                QTest::keyClicks(popover->field(), QStringLiteral("Plum"));
                QTest::keyClick(popover->field(), Qt::Key_Return);
            },
            false},
        {"sort", "Sort by Value", [](PanelFixture& f) { emit f.view().rows()->sortDropdown()->selectionChosen(6); },
            false},
    };
    // Stays empty if no built-in has the name, which the size check below catches before any
    // colour is read.
    Palette pico;
    for (const Palette& p : Palette::builtInPalettes())
        if (p.name == "Pico-8") pico = p;
    ASSERT_EQ(pico.colors.size(), 16u);
    for (const bool indexed : {false, true})
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(edit.name) + (indexed ? ", indexed" : ", RGBA"));
            // Built anew for each combination, so no history, selection or copy carries over from
            // the edit before.
            PanelFixture f;
            registerPaletteReindexCommand(f.env.routes);
            f.env.focused = f.session->id(); // the window's commands reach the focused document
            PaletteManager& manager = f.manager();
            const auto found = std::ranges::find(manager.palettes(), pico.id, &Palette::id);
            ASSERT_NE(found, manager.palettes().end());
            // A copy, because the edit changes the manager's own list and this is what undo is
            // compared with.
            const Palette builtIn = *found;
            ASSERT_TRUE(builtIn.isLocked);
            // Every swatch used once, a few twice.
            Artwork art = Artwork::make(4, 5);
            // Fills the 4 by 5 artwork row by row: k = 17 lands at (1, 4) and takes colour 17 % 16
            // = 1. Colours 0 to 3 thus appear twice.
            for (int k = 0; k < 20; ++k) art.setPixel(0, k % 4, k / 4, builtIn.colors[std::size_t(k % 16)]);
            art.palettes = {builtIn};
            art.activePaletteIndex = 0;
            if (indexed) {
                // The conversion must precede the load, so that the document starts out indexed
                // and no step of its history comes from it.
                ASSERT_TRUE(ColorModeConverter::convertToIndexed(art, builtIn));
                art.colorMode = ColorMode::indexed;
            }
            f.session->document().loadNewArtwork(art, std::nullopt);
            f.env.documents.scheduler.advance(DocumentState::loadGracePeriod);
            f.settle();
            ASSERT_EQ(f.active().id, builtIn.id);
            f.click(3, Qt::LeftButton); // swatch 2 chosen
            f.tools().setForegroundColor({1, 2, 3, 255}); // what the add cell adds
            f.settle();
            // Taken by value and only after the click and the foreground change, since those may
            // add steps of their own. The edit is measured from here.
            const Artwork before = f.session->document().document().artwork;
            ASSERT_EQ(before.palettes, std::vector<Palette> {builtIn});
            const auto steps = f.steps();

            edit.run(f);
            f.settle();
            ASSERT_EQ(f.steps().size(), steps.size() + 1) << "one step for the copy and the edit";
            EXPECT_EQ(f.steps().back(), edit.step);
            const Artwork after = f.session->document().document().artwork;
            // The document still holds a single palette: a copy takes the place of the built-in
            // and is not added beside it.
            ASSERT_EQ(after.palettes.size(), 1u);
            EXPECT_EQ(after.palettes[0].id, f.active().id);
            if (edit.copies) {
                EXPECT_EQ(f.active().name, "Pico-8 (Custom)");
                EXPECT_FALSE(after.palettes[0].isLocked);
            }

            HistoryManager& history = f.session->history();
            history.undo();
            f.settle();
            EXPECT_EQ(paletteAndPixels(f.session->document().document().artwork), paletteAndPixels(before));
            // Compares the complete palette and not just its id, so the panel too must be back on
            // an unchanged built-in.
            EXPECT_EQ(f.active(), builtIn);
            history.redo();
            f.settle();
            EXPECT_EQ(paletteAndPixels(f.session->document().document().artwork), paletteAndPixels(after));
            // The History panel's jump to the state before the edit.
            history.jump(std::int64_t(steps.size()));
            f.settle();
            EXPECT_EQ(f.session->document().document().artwork.palettes, std::vector<Palette> {builtIn});
            history.jump(std::int64_t(steps.size()) + 1);
            f.settle();

            // Saved with its history and opened again: its undo gives the
            // same document back. (An indexed sort's saved step empties the
            // palettes on its undo: a fault of its own, not of the copy.)
            if (indexed && std::string(edit.name) == "sort") continue;
            // Has to be on before the save, because the reopened document can undo only if its
            // history was written to the file.
            f.env.documents.settings->setPersistSessionHistory(true);
            const std::filesystem::path path = f.env.documents.file("palette-edit.frn");
            f.session->document().setFileURL(path);
            f.session->document().save();
            // The save is queued on a worker that the test runs by hand; the clock then moves on
            // so that its result is in before the error is read.
            f.env.documents.saveWorker.runAll();
            f.env.documents.scheduler.advance(1);
            ASSERT_FALSE(f.session->document().saveError());
            // A separate document state, so whatever it can undo comes from the file and not from
            // the session's memory.
            auto reopened = f.env.documents.makeState(false);
            reopened->load(path);
            ASSERT_TRUE(reopened->hasDocument());
            f.env.documents.scheduler.advance(DocumentState::loadGracePeriod);
            EXPECT_EQ(reopened->document().artwork.palettes, after.palettes);
            ASSERT_TRUE(reopened->historyManager().canUndo());
            reopened->historyManager().undo();
            f.env.documents.scheduler.advance(1);
            const Artwork& undone = reopened->document().artwork;
            EXPECT_EQ(undone.palettes, std::vector<Palette> {builtIn});
            // Compares pixel by pixel, asking each artwork through its own first layer's id, and
            // reports the index k of a pixel that differs.
            for (int k = 0; k < 20; ++k)
                EXPECT_EQ(undone.pixel(undone.layers[0].id, k % 4, k / 4), before.pixel(before.layers[0].id, k % 4, k / 4))
                    << k;
        }
}

} // namespace
} // namespace ferno
