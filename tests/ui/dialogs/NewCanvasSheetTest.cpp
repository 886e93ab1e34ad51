// The new-canvas sheet as a person uses it: presets clicked by name, sizes
// typed with expressions, the colour mode and palette, Create handing the
// artwork to its presenter, Open posting the chosen file, and Cancel.

#include "ui/dialogs/NewCanvasSheet.h"
#include "base/ManualScheduler.h"
#include "base/NotificationCenter.h"
#include "libraries/PaletteManager.h"
#include "shell/PendingOpens.h"
#include "support/QtTestApp.h"
#include "support/ScriptedFilePanel.h"
#include "ui/kit/BrowserChrome.h"
#include "ui/kit/DialogButton.h"
#include "ui/kit/KitWidgetTestSupport.h"
#include "ui/kit/SegmentedToggle.h"
#include "ui/kit/StyledDropdown.h"
#include "ui/panels/browsers/PaletteBrowserView.h"
#include "ui/panels/browsers/PresetBrowserFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace ferno;

namespace {

// Puts a new-canvas sheet over its own scheduler, notification center, palette library and
// scripted file panel, and keeps what the sheet answers. A test sends clicks and keys in through
// the helpers, then reads the sheet's model, fields and texts, or the artwork that onCreate handed
// over. Scheduled time moves only in press(), which advances the manual scheduler by hand. The
// sheet is the last member, so it is destroyed before the services whose addresses it was given.
struct SheetHost {
    QApplication& app = test::qtApp();
    ManualScheduler scheduler;
    NotificationCenter center;
    PaletteManager palettes;
    ferno::testing::ScriptedFilePanel panel;
    std::optional<Artwork> created;
    std::optional<std::string> createdName;
    int creates = 0, cancels = 0;
    std::unique_ptr<NewCanvasSheet> sheet;

    explicit SheetHost(std::optional<std::pair<double, double>> clipboard = std::nullopt)
    {
        // The sheet gets plain addresses of this host's members, so the host must outlive it. With
        // the default nullopt for the clipboard, the sheet hides its clipboard row.
        NewCanvasSheet::Services services {&scheduler, &center, &palettes, &panel, clipboard};
        sheet = std::make_unique<NewCanvasSheet>(services, NewCanvasSheet::Options {});
        // The owner closes the sheet on either answer, as the program does.
        sheet->onCreate = [this](Artwork a, std::optional<std::string> name) {
            ++creates;
            created = std::move(a);
            createdName = std::move(name);
            sheet->close();
        };
        sheet->onCancel = [this] {
            ++cancels;
            sheet->close();
        };
        sheet->resize(1000, 680);
        sheet->show();
        // The show and layout events have to be delivered first, because the tests go on to ask
        // for visibility and widths.
        QApplication::processEvents();
    }
    // A dialog button activates after its press flash.
    void press(DialogButton* button)
    {
        test::sendMouse(button, QEvent::MouseButtonPress, QPointF(5, 5));
        test::sendMouse(button, QEvent::MouseButtonRelease, QPointF(5, 5));
        // The flash runs on the manual scheduler, so without this step the button's action would
        // not come.
        scheduler.advance(0.2);
    }
    void click(QAbstractButton* button) { button->click(); }
    void chooseMode(int index)
    {
        sheet->colorModeToggle()->setSelected(index);
        // The sheet reacts to the signal, which is sent here as a person's click would send it.
        // Index 1 is indexed colour; events run afterwards so that the palette browser is there,
        // or gone, when the test looks for it.
        emit sheet->colorModeToggle()->selectedChanged(index);
        QApplication::processEvents();
    }
    // The browser's row of a palette, by name.
    PaletteBrowserRowView* row(const std::string& name)
    {
        // There is a browser only in indexed colour. A null answer can therefore mean another
        // mode, as well as a name that is unknown or filtered out by the search.
        if (!sheet->paletteBrowser()) return nullptr;
        for (auto* r : sheet->paletteBrowser()->rows())
            if (r->row().palette.name == name) return r;
        return nullptr;
    }
    static void clickRow(QWidget* row)
    {
        // The point is counted from the row's own top left corner: a row 40 high is clicked at
        // (20, 34).
        const QPointF at(20, row->height() - 6);
        test::sendMouse(row, QEvent::MouseButtonPress, at);
        test::sendMouse(row, QEvent::MouseButtonRelease, at);
        QApplication::processEvents();
    }
    // Replaces the whole text but leaves it uncommitted, with the focus still in the field. Each
    // character is its own key event, so the field's handler sees every beginning of the text:
    // "160" passes through "1" and "16".
    void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        field->del();
        for (QChar c : text) test::sendKey(field, 0, QString(c));
    }
};

TEST(NewCanvasSheetUi, APresetClickedByNameIsWhatCreateMakes)
{
    SheetHost host;
    host.click(host.sheet->categoryButton(PresetCategory::filledTiles));
    QAbstractButton* mini = host.sheet->presetButton(QStringLiteral("Mini Sheet"));
    ASSERT_NE(mini, nullptr);
    EXPECT_TRUE(mini->isVisible());
    // The lookup finds presets of other categories too; their buttons exist and are merely hidden,
    // so visibility is what tells the chosen category.
    EXPECT_FALSE(host.sheet->presetButton(QStringLiteral("Game Boy"))->isVisible());
    host.click(mini);
    EXPECT_EQ(host.sheet->sizeField(Dimension::width)->text(), QStringLiteral("64"));
    host.type(host.sheet->nameField(), QStringLiteral("Hero"));
    host.press(host.sheet->createButton());
    ASSERT_EQ(host.creates, 1);
    ASSERT_TRUE(host.created);
    EXPECT_EQ(host.created->width, 64);
    // The preset brings its own layers along with the size. The size check must stop the test
    // here, since the next line indexes the list.
    ASSERT_EQ(host.created->layers.size(), 2u);
    EXPECT_EQ(host.created->layers[0].name, "Tiles");
    EXPECT_EQ(host.createdName, std::optional<std::string>("Hero"));
    // It is the host's onCreate that closes the sheet, so this also shows that the callback ran.
    EXPECT_FALSE(host.sheet->isVisible());
    // Answered once: a second press makes nothing more.
    host.sheet->createArtwork();
    EXPECT_EQ(host.creates, 1);
}

TEST(NewCanvasSheetUi, TypedExpressionsCommitOnReturnAndTheLockFollows)
{
    SheetHost host;
    QLineEdit* width = host.sheet->sizeField(Dimension::width);
    QLineEdit* height = host.sheet->sizeField(Dimension::height);
    host.type(height, QStringLiteral("32"));
    // A plain number reaches the model while it is typed, before any commit.
    EXPECT_EQ(host.sheet->model().state().height, 32);
    // Locked at 64 x 32, the sides keep the ratio 2:1. The width 160 below therefore gives the
    // height 80, and 160 times 80 is the 12800 of the readout.
    host.click(host.sheet->lockButton());
    host.type(width, QStringLiteral("2*80"));
    // Focus leaving commits the expression; the locked height follows.
    height->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(width->text(), QStringLiteral("160"));
    EXPECT_EQ(height->text(), QStringLiteral("80"));
    EXPECT_EQ(host.sheet->readoutText(), QStringLiteral("12800 pixels  2:1 ratio"));
    // Return in a size field commits and creates. "1" applied as it was
    // typed; the commit of 1/0 (no number) gives back the size from before
    // the typing, and says so under the fields.
    host.type(width, QStringLiteral("1/0"));
    test::sendKey(width, Qt::Key_Return);
    ASSERT_EQ(host.creates, 1);
    EXPECT_EQ(host.created->width, 160);
    // The "1" of "1/0" had already changed the width, so the commit must bring both sides back to
    // 160 x 80 before the artwork is made.
    EXPECT_EQ(host.created->height, 80);
    // Create has closed the sheet by now, but the host still owns it, so its note can be read.
    EXPECT_EQ(host.sheet->sizeNote()->text(), QStringLiteral("Width: Not a number"));
}

TEST(NewCanvasSheetUi, IndexedNeedsAPaletteAndTheClipboardRowSetsTheSize)
{
    SheetHost host(std::pair(300.7, 20.2));
    ASSERT_TRUE(host.sheet->clipboardButton()->isVisible());
    host.click(host.sheet->clipboardButton());
    // Fractions are cut off, not rounded: 300.7 gives 300 where rounding would give 301.
    EXPECT_EQ(host.sheet->model().state().width, 300);
    EXPECT_EQ(host.sheet->model().state().height, 20);

    host.chooseMode(1);
    EXPECT_EQ(host.sheet->colorModeDescription(), QStringLiteral("Choose a palette to create indexed artwork"));
    EXPECT_FALSE(host.sheet->createButton()->isEnabled());
    ASSERT_GT(host.palettes.palettes().size(), 1u);
    // A copy is kept, because choosing the row works on the library that holds the original.
    const Palette second = host.palettes.palettes()[1];
    PaletteBrowserRowView* row = host.row(second.name);
    ASSERT_TRUE(row);
    host.clickRow(row);
    EXPECT_EQ(host.sheet->colorModeDescription(), QStringLiteral("Palette-indexed color"));
    // The choice goes through the shared library: picking the row in the sheet also makes that
    // palette the active one.
    EXPECT_EQ(host.palettes.activePaletteIndex.get(), 1);
    EXPECT_TRUE(host.sheet->createButton()->isEnabled());
    host.press(host.sheet->createButton());
    ASSERT_EQ(host.creates, 1);
    EXPECT_EQ(host.created->colorMode, ColorMode::indexed);
    // Only the chosen palette goes into the artwork, though the library holds several.
    EXPECT_EQ(host.created->palettes.size(), 1u);

    SheetHost plain;
    EXPECT_FALSE(plain.sheet->clipboardButton()->isVisible());
}

// Indexed colour shows the window library's palette browser: its search
// narrows the palettes, a row chosen there marks itself and is the palette
// of the new artwork, "No Palette" takes the choice back; the column shows
// the browser and the description whole.
TEST(NewCanvasSheetUi, IndexedChoosesInThePaletteBrowserWhichFitsTheColumn)
{
    SheetHost host;
    std::vector<PixelColor> warm;
    // Red runs from 0 to 238 in steps of two, so all 120 colours differ and none overflows its
    // byte.
    for (int i = 0; i < 120; ++i) warm.push_back({std::uint8_t(i * 2), 40, 20, 255});
    host.palettes.addPalette(Palette("Sunset Glow", warm));
    host.palettes.addPalette(Palette("Night Sky", {{0, 0, 40, 255}, {10, 10, 60, 255}}));
    EXPECT_EQ(host.sheet->paletteBrowser(), nullptr) << "no browser for RGBA";
    host.chooseMode(1);
    PaletteBrowserView* browser = host.sheet->paletteBrowser();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browser->isVisible());
    EXPECT_LE(browser->height(), 624);
    ASSERT_TRUE(browser->noPaletteRow()) << "the new artwork may go without";

    QTest::keyClicks(browser->frame()->searchField()->lineEdit(), QStringLiteral("sunset"));
    QApplication::processEvents();
    ASSERT_TRUE(host.row("Sunset Glow"));
    EXPECT_FALSE(host.row("Night Sky"));
    EXPECT_EQ(browser->rows().size(), 1u);
    host.clickRow(host.row("Sunset Glow"));
    EXPECT_EQ(host.sheet->colorModeDescription(), QStringLiteral("Palette-indexed color"));
    // The row is looked up afresh after the click, so the check does not rest on a pointer from
    // before it.
    ASSERT_TRUE(host.row("Sunset Glow"));
    EXPECT_TRUE(host.row("Sunset Glow")->row().isSelected);
    EXPECT_EQ(host.palettes.activePalette()->name, "Sunset Glow");

    // Nothing cut on the right: the description, the browser and every
    // swatch strip lie inside the column's visible width.
    QWidget* viewport = browser->parentWidget();
    while (viewport && !qobject_cast<QScrollArea*>(viewport->parentWidget())) viewport = viewport->parentWidget();
    // The climb stops at the widget whose parent is the scroll area. That is the viewport, and its
    // width is what a person can see without scrolling.
    ASSERT_TRUE(viewport);
    // Maps the point just past the widget's last pixel, so a widget that fills the viewport
    // exactly gives an equal value and still passes.
    auto rightEdge = [&](QWidget* w) { return w->mapTo(viewport, QPoint(w->width(), 0)).x(); };
    EXPECT_LE(rightEdge(browser), viewport->width());
    // The label is found by its text, which must match the description shown at this moment.
    QLabel* description = nullptr;
    for (QLabel* label : host.sheet->findChildren<QLabel*>())
        if (label->text() == host.sheet->colorModeDescription()) description = label;
    ASSERT_TRUE(description);
    EXPECT_LE(rightEdge(description), viewport->width());
    for (PaletteBrowserRowView* r : browser->rows()) {
        EXPECT_LE(rightEdge(r), viewport->width());
        // The search is still on, so the row measured here is the one with 120 colours. With 20
        // columns the left side is 219, which asks for a row at least 239 wide.
        EXPECT_LE(r->stripColumns() * 11 - 1, r->width() - 20) << r->row().palette.name;
    }

    // "No Palette" stands above the library while nothing is searched.
    browser->frame()->searchField()->lineEdit()->clear();
    QApplication::processEvents();
    ASSERT_TRUE(browser->noPaletteRow());
    host.clickRow(browser->noPaletteRow());
    EXPECT_EQ(host.sheet->colorModeDescription(), QStringLiteral("Choose a palette to create indexed artwork"));
    EXPECT_FALSE(host.sheet->createButton()->isEnabled());
    host.clickRow(host.row("Sunset Glow"));
    host.press(host.sheet->createButton());
    ASSERT_EQ(host.creates, 1);
    EXPECT_EQ(host.created->colorMode, ColorMode::indexed);
    ASSERT_EQ(host.created->palettes.size(), 1u);
    // All 120 colours arrive, in the library's order.
    EXPECT_EQ(host.created->palettes[0].colors, warm);

    // Leaving indexed colour takes the browser away; back again, it starts
    // with an empty search.
    SheetHost again;
    again.chooseMode(1);
    QTest::keyClicks(again.sheet->paletteBrowser()->frame()->searchField()->lineEdit(), QStringLiteral("zzz"));
    // Index 2 is a mode other than indexed, which is enough to make the sheet drop its browser.
    again.chooseMode(2);
    QApplication::processEvents();
    EXPECT_EQ(again.sheet->paletteBrowser(), nullptr);
    again.chooseMode(1);
    ASSERT_TRUE(again.sheet->paletteBrowser());
    EXPECT_TRUE(again.sheet->paletteBrowser()->frame()->searchText().isEmpty());
}

TEST(NewCanvasSheetUi, OpenPostsTheChosenFileAndCancelMakesNothing)
{
    SheetHost host;
    std::vector<std::string> opened;
    auto watch = host.center.observe(PendingOpens::openNotification, [&](const Notification& n) {
        if (auto path = n.info<std::string>("path")) opened.push_back(*path);
    });
    host.press(host.sheet->openButton());
    // No answer is scripted for this first press, so the panel records the request and gives no
    // file. Nothing may be posted then.
    ASSERT_EQ(host.panel.requests.size(), 1u);
    EXPECT_EQ(host.panel.requests[0].extensions,
        (std::vector<std::string> {"frn", "png", "gif", "webp", "jpg", "jpeg", "bmp", "tif", "tiff"}));
    EXPECT_TRUE(opened.empty());
    host.panel.answers.push_back(std::filesystem::path("/tmp/walk.png"));
    host.press(host.sheet->openButton());
    EXPECT_EQ(opened, (std::vector<std::string> {"/tmp/walk.png"}));
    // Opening a file is not an answer to the sheet: no artwork is made, and the sheet can still be
    // cancelled below.
    EXPECT_EQ(host.creates, 0);

    test::sendKey(host.sheet.get(), Qt::Key_Escape, {}, Qt::ControlModifier);
    static_cast<QDialog*>(host.sheet.get())->reject();
    // The key and the reject together must count as one cancel.
    EXPECT_EQ(host.cancels, 1);
    EXPECT_FALSE(host.sheet->isVisible());
    EXPECT_EQ(host.creates, 0);
}

TEST(NewCanvasSheetUi, ThePreviewReadsOutTheMagnification)
{
    SheetHost host;
    // 64 x 64 in the default column.
    const double scale = host.sheet->preview()->scale();
    EXPECT_GE(scale, 1);
    // The text is the scale as a rounded whole percentage: a scale of 3.5 reads "350%
    // magnification".
    EXPECT_EQ(host.sheet->preview()->magnificationText(),
        QString::number(int(std::round(scale * 100))) + QStringLiteral("% magnification"));
    host.type(host.sheet->sizeField(Dimension::width), QStringLiteral("4096"));
    host.type(host.sheet->sizeField(Dimension::height), QStringLiteral("4096"));
    // The height has not been committed yet, so the preview follows the typing itself. At 10% a
    // side of 4096 comes to about 410.
    EXPECT_EQ(host.sheet->preview()->magnificationText(), QStringLiteral("10% magnification"));
}

} // namespace
