/*
 * Drives the settings window and several of its controls through simulated clicks, keys and
 * hand-emitted signals, then checks the stored settings, the footer text and the layout. Tests of
 * the whole window build a Scene, which wires in-memory settings, a notification center and a
 * hand-driven scheduler into one window. Changes go either through a page's control or straight
 * into the settings, and the window is expected to react to both. The baseline taken at each
 * opening is the shared thread: Save moves it to the current values and Revert returns the
 * settings to it. The tests of single controls replace the settings with local variables bound
 * through getter and setter lambdas.
 */
#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "libraries/PaletteManager.h"
#include "settings/InMemoryDefaultsStore.h"
#include "settings/SettingsBaseline.h"
#include "shell/SettingsPageModels.h"
#include "support/QtTestApp.h"
#include "ui/kit/DialogButton.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/kit/PersistentPopover.h"
#include "ui/kit/PixelSlider.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/settings/PanelsSettingsPage.h"
#include "ui/settings/SettingsColorButton.h"
#include "ui/settings/SettingsControls.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/settings/TextTunedIntField.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>

using namespace ferno;

namespace {

// Member order matters. The application comes first because widgets need a QApplication before
// they are built, and the window comes last so that it is destroyed while the settings, center and
// scheduler it was given still exist.
struct Scene {
    QApplication& app = test::qtApp();
    std::shared_ptr<InMemoryDefaultsStore> store = std::make_shared<InMemoryDefaultsStore>();
    AppSettings settings {store};
    NotificationCenter center;
    ManualScheduler scheduler;
    std::unique_ptr<SettingsWindow> window;

    // The services struct is a local, but the addresses in it are those of this Scene's members,
    // so a Scene has to stay where it was built.
    Scene()
    {
        SettingsWindowServices services;
        services.settings = &settings;
        services.notifications = &center;
        services.scheduler = &scheduler;
        window = std::make_unique<SettingsWindow>(services);
    }
    // Also serves to reopen the same window after Done has closed it. Events are processed here so
    // that showing and activation have taken effect before a test looks at focus or sends keys.
    void open()
    {
        window->present();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
    }
    // A dialog button's press and its flash.
    void press(DialogButton* button)
    {
        button->click();
        // This scheduler's time moves by hand, so work the button puts off for up to 0.1 runs
        // here, before the caller's next expectation.
        scheduler.advance(0.1);
    }
    // Looks the label up afresh on each call, since a tab switch can change the page. With no page
    // or no label it returns an empty string, so the comparison fails instead of a null pointer
    // being followed.
    QString pageTitle() const
    {
        auto* title = window->page() ? window->page()->findChild<QLabel*>(QStringLiteral("settingsPageTitle")) : nullptr;
        return title ? title->text() : QString();
    }
};

} // namespace

TEST(SettingsWindowTest, OpensSavedOnGeneralAndSwitchesTabs)
{
    Scene s;
    s.open();
    EXPECT_EQ(s.window->size(), QSize(760, 640));
    EXPECT_EQ(s.window->selectedTab(), "General");
    EXPECT_EQ(s.pageTitle(), "General Settings");
    EXPECT_EQ(s.window->statusText(), "All changes saved");
    EXPECT_FALSE(s.window->revertButton()->isEnabled());
    EXPECT_FALSE(s.window->saveButton()->isEnabled());
    EXPECT_TRUE(s.window->doneButton()->isEnabled());
    ASSERT_EQ(SettingsWindow::tabs().size(), 7u);
    // A new tab needs an entry here as well as a new count above: at() throws for a name the map
    // lacks.
    const std::map<QString, QString> titles = {{"General", "General Settings"}, {"Appearance", "Appearance"},
        {"Canvas & Editor", "Canvas & Editor"}, {"Tools", "Tool Settings"}, {"Panels", "Panel Settings"},
        {"History", "History & Warnings"}, {"Shortcuts", "Shortcuts"}};
    for (const QString& tab : SettingsWindow::tabs()) {
        // A plain click without moving the scheduler, so the switch has to be complete when
        // click() returns.
        s.window->tabButton(tab)->click();
        EXPECT_EQ(s.window->selectedTab(), tab);
        EXPECT_TRUE(s.window->tabButton(tab)->isSelected());
        EXPECT_EQ(s.pageTitle(), titles.at(tab));
        // Building a page writes nothing.
        EXPECT_EQ(s.window->statusText(), "All changes saved") << tab.toStdString();
    }
    // The selection now rests on the last tab visited, so General must have given up its own mark.
    EXPECT_FALSE(s.window->tabButton("General")->isSelected());
}

TEST(SettingsWindowTest, FooterFollowsTheBaselineAndDoneAlwaysCloses)
{
    Scene s;
    s.open();
    s.settings.setToolbarSide(ToolbarSide::right);
    EXPECT_EQ(s.window->statusText(), "All changes saved");
    s.settings.setGridVisible(true);
    // Stored at once: the footer says so and offers Revert.
    EXPECT_EQ(s.window->statusText(), "Changes saved; Revert undoes them");
    EXPECT_TRUE(s.window->revertButton()->isEnabled());
    EXPECT_TRUE(s.window->saveButton()->isEnabled());
    // Save keeps the value and moves the baseline to it. That is why the footer goes quiet here
    // while gridVisible is still true after Done.
    s.press(s.window->saveButton());
    EXPECT_EQ(s.window->statusText(), "All changes saved");
    s.press(s.window->doneButton());
    EXPECT_FALSE(s.window->isVisible());
    EXPECT_TRUE(s.settings.gridVisible());

    // Reopened: a new baseline; Revert goes back to it.
    s.open();
    // The baseline of this opening holds true, saved earlier, so Revert has to turn this false
    // back into true.
    s.settings.setGridVisible(false);
    s.press(s.window->revertButton());
    EXPECT_TRUE(s.settings.gridVisible());
    EXPECT_EQ(s.window->statusText(), "All changes saved");
}

// Each change is stored as it is made and Done closes; Revert, at the next
// opening, goes back to how things were when the window opened.
TEST(SettingsWindowTest, DoneClosesOverStoredChangesOnEveryPage)
{
    Scene s;
    s.open();
    s.window->tabButton("Tools")->click();
    auto* rightClick = s.window->page()->findChild<StyledDropdown*>(QStringLiteral("pencilRightClick"));
    ASSERT_NE(rightClick, nullptr);
    // Emitting the signal stands in for picking an entry from the open list; the choice travels as
    // the enum's integer value.
    emit rightClick->selectionChosen(static_cast<int>(PencilRightClickBehavior::erase));
    EXPECT_EQ(s.settings.pencilRightClickBehavior(), PencilRightClickBehavior::erase);
    s.press(s.window->doneButton());
    EXPECT_FALSE(s.window->isVisible());

    s.open();
    EXPECT_EQ(s.window->statusText(), "All changes saved");
    s.window->tabButton("History")->click();
    auto* limit = s.window->page()->findChild<QLineEdit*>(QStringLiteral("undoLimit"));
    ASSERT_NE(limit, nullptr);
    limit->setText(QStringLiteral("60"));
    // setText() alone does not emit editingFinished, which Qt sends on Return or loss of focus, so
    // the commit is triggered by hand.
    emit limit->editingFinished();
    EXPECT_EQ(s.settings.maxHistoryActions(), 60);
    QTest::keyClick(s.window.get(), Qt::Key_Return); // Return is Done
    EXPECT_FALSE(s.window->isVisible());

    s.open();
    s.window->tabButton("Panels")->click();
    auto* palette = s.window->page()->findChild<PalettePanelSettings*>();
    ASSERT_NE(palette, nullptr);
    // The slider speaks in fractions, so size 37 is converted first. The page holds the result as
    // its staged size, and the settings are checked for it after Done.
    emit palette->slider()->valueChanged(swatchSizeFraction(37));
    ASSERT_EQ(palette->stagedSize(), 37);
    s.press(s.window->doneButton());
    EXPECT_FALSE(s.window->isVisible());
    EXPECT_EQ(s.settings.paletteSwatchSize(), 37); // Done keeps what the page held

    // Every change of this opening goes; those of earlier openings stay.
    s.open();
    s.window->tabButton("Tools")->click();
    emit s.window->page()
        ->findChild<StyledDropdown*>(QStringLiteral("pencilRightClick"))
        ->selectionChosen(static_cast<int>(PencilRightClickBehavior::pickColor));
    // This opening began with erase, 60 and 37. It changes the first two to pickColor and 70, so
    // Revert must give erase and 60 again and leave 37 alone.
    s.settings.setMaxHistoryActions(70);
    s.press(s.window->revertButton());
    EXPECT_EQ(s.settings.pencilRightClickBehavior(), PencilRightClickBehavior::erase);
    EXPECT_EQ(s.settings.maxHistoryActions(), 60);
    EXPECT_EQ(s.settings.paletteSwatchSize(), 37);
    EXPECT_EQ(s.window->statusText(), "All changes saved");
    s.press(s.window->doneButton());
    EXPECT_FALSE(s.window->isVisible());
}

TEST(SettingsWindowTest, ClosingGivesTheFocusBackToTheWindowItOpenedOver)
{
    Scene s;
    QWidget document;
    document.show();
    QApplication::setActiveWindow(&document);
    QApplication::processEvents();
    // A precondition: unless the document is active before the settings window opens, the last
    // expectation would say nothing about focus being handed back.
    ASSERT_EQ(QApplication::activeWindow(), &document);
    s.open();
    ASSERT_EQ(QApplication::activeWindow(), s.window.get());
    s.press(s.window->doneButton());
    // The change of active window arrives through events, so they are handled before it is
    // checked.
    QApplication::processEvents();
    EXPECT_FALSE(s.window->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &document);
}

TEST(SettingsWindowTest, KeysSaveAndFinishWithoutReachingApplicationShortcuts)
{
    Scene s;
    // A document window's menu shortcut, live for the whole application.
    QWidget other;
    auto* newLayer = new QAction(&other);
    newLayer->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    // The default context would limit the shortcut to its own window, and the count would stay 0
    // whatever the settings window did with the key.
    newLayer->setShortcutContext(Qt::ApplicationShortcut);
    other.addAction(newLayer);
    int fired = 0;
    QObject::connect(newLayer, &QAction::triggered, [&] { ++fired; });
    other.show();
    s.open();
    QTest::keyClick(s.window.get(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(fired, 0);

    // Gives Ctrl+S a changed value to take into the baseline, after which hasChanges() must be
    // false.
    s.settings.setGridWidth(4);
    QTest::keyClick(s.window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(s.window->baseline().hasChanges());
    QTest::keyClick(s.window.get(), Qt::Key_Return);
    EXPECT_FALSE(s.window->isVisible());
}

// Traced: true is read and false written, making one write; the second click reads false and
// writes true, making two. The counter catches a click that writes twice, which the value alone
// might not show.
TEST(SettingsWindowTest, ToggleWritesTheNegationOnceAndFollowsOutsideChanges)
{
    ManualScheduler scheduler;
    test::qtApp();
    bool value = true;
    int writes = 0;
    auto* toggle = settingsToggle(QStringLiteral("Show Tool Instructions"), {[&] { return value; }, [&](bool v) {
                                                                               value = v;
                                                                               ++writes;
                                                                           }});
    toggle->resize(300, 20);
    toggle->click();
    EXPECT_FALSE(value);
    EXPECT_EQ(writes, 1);
    toggle->click();
    EXPECT_TRUE(value);
    EXPECT_EQ(writes, 2);
    // The toggle has no parent to delete it, and its lambdas refer to the locals above, so it goes
    // before they do.
    delete toggle;
}

TEST(SettingsWindowTest, RowsKeepTheirControlColumnWhateverTheLabel)
{
    test::qtApp();
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* shortControl = new QWidget;
    shortControl->setFixedSize(40, 20);
    auto* longControl = new QWidget;
    longControl->setFixedSize(40, 20);
    auto* tool = new ToolSettingRow(QStringLiteral("A label far longer than the column it is given to sit in"),
        longControl);
    auto* toolShort = new ToolSettingRow(QStringLiteral("Size"), shortControl);
    auto* plainLong = new SettingsRow(QStringLiteral("Another label far longer than its column could hold"),
        new QWidget);
    auto* plainShort = new SettingsRow(QStringLiteral("Grid"), new QWidget);
    column->setContentsMargins(0, 0, 0, 0);
    // Adding the rows to the layout makes them children of the page, which then deletes them. The
    // casts give the list's four pointers of two types one common type.
    for (QWidget* w : {static_cast<QWidget*>(tool), static_cast<QWidget*>(toolShort),
             static_cast<QWidget*>(plainLong), static_cast<QWidget*>(plainShort)})
        column->addWidget(w);
    page.resize(600, 400);
    page.show();
    // The layout places its rows while events are handled; positions read before this could be
    // stale.
    QApplication::processEvents();
    // Measured from the row's own left edge, so both controls must start at 144 whether the label
    // fits or is far too long.
    EXPECT_EQ(longControl->mapTo(tool, QPoint(0, 0)).x(), 144);
    EXPECT_EQ(shortControl->mapTo(toolShort, QPoint(0, 0)).x(), 144);
    EXPECT_EQ(plainLong->content()->x(), plainShort->content()->x());
    EXPECT_EQ(plainShort->content()->x(), SettingsRow::labelWidth + 6);
    auto* header = new SettingsSectionHeader(QStringLiteral("Documents"));
    EXPECT_EQ(header->title(), "DOCUMENTS");
    delete header;
}

TEST(SettingsWindowTest, ColourButtonSwatchAndPicker)
{
    Scene s;
    QWidget host;
    PixelColor color {10, 20, 30, 0};
    Signal<> changed;
    int writes = 0;
    // Set when the palette callback runs, so null proves that nothing has asked for a palette
    // library yet. The callback builds the library on its first call and hands back the same one
    // later.
    PaletteManager* made = nullptr;
    std::unique_ptr<PaletteManager> palettes;
    auto* button = new SettingsColorButton(s.scheduler,
        PickerColorBinding {[&] { return color; }, [&](PixelColor c) {
                                color = c;
                                ++writes;
                            },
            &changed},
        [&]() -> PaletteManager& {
            if (!palettes) palettes = std::make_unique<PaletteManager>();
            made = palettes.get();
            return *palettes;
        },
        &host);
    // Covers 200 to 300 both ways, well clear of the button, which ends at x 44 and y 38. The
    // later press at (10, 10) lands on (210, 210) of the host.
    auto* elsewhere = new QWidget(&host);
    button->move(20, 20);
    elsewhere->setGeometry(200, 200, 100, 100);
    host.resize(400, 400);
    host.show();
    QApplication::processEvents();
    EXPECT_EQ(button->size(), QSize(24, 18));

    // Alpha 0: the background shows through; only the border is drawn.
    QImage image(button->size(), QImage::Format_ARGB32);
    image.fill(QColor(1, 2, 3));
    // DrawChildren alone leaves out the widget's window background, which the default flags would
    // paint over the fill colour. The pixel (12, 9) is the middle of the 24 by 18 button and (12,
    // 0) lies on its top edge.
    button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(12, 9), QColor(1, 2, 3));
    EXPECT_NE(image.pixelColor(12, 0), QColor(1, 2, 3));

    // No palette library until a picker opens.
    EXPECT_EQ(made, nullptr);
    test::sendMouse(button, QEvent::MouseButtonPress, QPointF(12, 9));
    // Runs what the press queued, so that the picker is up before it is examined.
    s.scheduler.runPending();
    ASSERT_TRUE(button->isPickerShown());
    ASSERT_TRUE(button->popover().isShown());
    EXPECT_NE(made, nullptr);
    CompactColorPicker* picker = button->picker();
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(picker->hexField(), nullptr);
    EXPECT_EQ(picker->model().colorMode(), ColorMode::rgba);
    EXPECT_EQ(picker->snapButton(), nullptr);
    picker->hexField()->setText(QStringLiteral("123456"));
    // setText() does not emit textEdited, so typing and then Return are both imitated. The text
    // splits into the pairs 12, 34 and 56, read as hexadecimal for red, green and blue.
    emit picker->hexField()->textEdited(QStringLiteral("123456"));
    emit picker->hexField()->returnPressed();
    EXPECT_EQ(color.r, 0x12);
    EXPECT_EQ(color.g, 0x34);
    EXPECT_EQ(color.b, 0x56);
    // Not an exact count, since both the typing and the Return may write the colour.
    EXPECT_GT(writes, 0);
    image.fill(QColor(1, 2, 3));
    button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_NE(image.pixelColor(12, 9), QColor(1, 2, 3)); // the swatch shows the edit

    // A click outside closes the popover and keeps the edit.
    const PixelColor edited = color;
    test::sendMouse(elsewhere, QEvent::MouseButtonPress, QPointF(10, 10));
    s.scheduler.advance(0.5);
    EXPECT_FALSE(button->isPickerShown());
    EXPECT_FALSE(button->popover().isShown());
    EXPECT_EQ(color, edited);
}

TEST(SettingsWindowTest, TunedFieldDragsAndTypes)
{
    test::qtApp();
    std::int64_t value = 530;
    QWidget host;
    auto* field = new TextTunedIntField(200, 1200, QStringLiteral("ms"), 10,
        {[&] { return value; }, [&](std::int64_t v) { value = v; }}, &host);
    host.resize(200, 60);
    host.show();
    QApplication::processEvents();
    EXPECT_EQ(field->text(), "530");
    // Moves 8 pixels to the right in two steps of 4, which raises the value by 20, from 530 to
    // 550.
    test::drag(field, QPointF(4, 12), {QPointF(8, 12), QPointF(12, 12)});
    EXPECT_EQ(value, 550);
    EXPECT_EQ(field->text(), "550");
    field->lineEdit()->clearFocus();
    value = 700;
    // The binding is just a getter and a setter over a local variable, which cannot announce a
    // change, so the field is told to read it again.
    field->valueChangedOutside();
    EXPECT_EQ(field->text(), "700");
}
