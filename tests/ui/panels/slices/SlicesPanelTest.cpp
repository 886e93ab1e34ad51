/*
 * Runs a SlicesPanel over loaded artwork and checks creating, renaming, exporting and recolouring
 * slices, the cutting of long names, and that rows exist just for the slices near the view. A test
 * loads its artwork into a LayerSession, points a FocusHolder at that session and builds the panel
 * on the focus. Edits made through the panel are read back from s.art() once runPending() has
 * delivered them. Rows come and go with scrolling, so shownRow() gives null for a slice that has
 * none at the moment.
 */
#include "ui/panels/slices/SlicesPanel.h"

#include "../../../commands/LayerCommandsTestSupport.h"
#include "libraries/LibraryTestSupport.h"
#include "support/QtTestApp.h"

#include "../../../commands/ScriptedFilePanel.h"
#include "editor/FocusHolder.h"
#include "kit/MenuModels.h"
#include "platform/image/PngCodec.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <fstream>

namespace ferno {
namespace {

using namespace layertest;

TEST(SlicesPanel, AddRenameAndExportFromTheRowMenu)
{
    test::qtApp();
    LayerSession s;
    Artwork art = artworkWith({"A"}, 1, 16, 16);
    paint(art, 0, 0, PixelColor {9, 8, 7, 255});
    s.load(std::move(art));
    FocusHolder focus(*s.env.documents.settings, s.env.documents.scheduler, s.env.center());
    focus.setState(s.session);
    SlicesPanel panel(focus);
    test::ScriptedFilePanel files;
    // The scripted panel stands in for the system's file dialog: it hands back files.answer and
    // keeps the request in files.asked.
    panel.filePanel = [&files] { return &files; };
    panel.show();
    EXPECT_EQ(panel.countLabel()->text(), QStringLiteral("0"));
    EXPECT_TRUE(panel.emptyState()->isVisibleTo(&panel));
    panel.createButton()->click();
    s.env.documents.scheduler.runPending();
    EXPECT_EQ(panel.countLabel()->text(), QStringLiteral("1"));
    ASSERT_EQ(panel.rowCount(), 1);
    // Renaming and the row menu address a slice by its id, not by its place in the list.
    const Uuid id = s.art().slices[0].id;
    panel.beginRename(id);
    ASSERT_TRUE(panel.renameField());
    // The blanks around the name are trimmed when it is stored: "  Hero " becomes "Hero".
    panel.renameField()->setText(QStringLiteral("  Hero "));
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(panel.renameField(), &ret);
    s.env.documents.scheduler.runPending();
    EXPECT_EQ(s.art().slices[0].name, "Hero");
    librarytest::TempFolder temp;
    // Set before the scheduler runs, because the file panel opens during that run and takes its
    // answer then.
    files.answer = temp.path / "hero.png";
    const auto menu = panel.rowMenu(id);
    const auto exporting = std::find_if(
        menu.begin(), menu.end(), [](const StyledMenuRow& r) { return r.title == "Export as PNG\u2026"; });
    ASSERT_NE(exporting, menu.end());
    exporting->action();
    EXPECT_TRUE(files.asked.proposedName.empty()) << "the panel opens once the menu has closed";
    s.env.documents.scheduler.runPending();
    // The proposed name is the slice's name plus ".png"; the file itself goes to the path in the
    // answer.
    EXPECT_EQ(files.asked.proposedName, "Hero.png");
    std::ifstream in(*files.answer, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const RgbaImage image = decodePng(bytes);
    // The canvas is 16 by 16, so an 8 by 8 picture shows that the slice's area was exported and
    // not the whole artwork.
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.height, 8);
    // The first byte is the red of the top left pixel, 9 from the painted {9, 8, 7}.
    EXPECT_EQ(image.pixels[0], 9);
}

// A name of a hundred thousand characters shows cut in its row (laying the
// whole of it out took seconds at every refresh), and stays whole.
TEST(SlicesPanel, ALongNameShowsCutInItsRow)
{
    test::qtApp();
    LayerSession s;
    Artwork art = artworkWith({"A"}, 1, 16, 16);
    Slice slice;
    slice.name = std::string(100000, 'x');
    slice.bounds = {{0, 0}, {8, 8}};
    art.slices.mutableItems().push_back(slice);
    s.load(std::move(art));
    FocusHolder focus(*s.env.documents.settings, s.env.documents.scheduler, s.env.center());
    focus.setState(s.session);
    SlicesPanel panel(focus);
    panel.show();
    QWidget* row = panel.shownRow(0);
    ASSERT_TRUE(row);
    QString shown;
    // A row may hold other labels as well, so the name is found by its first letter.
    for (const QLabel* label : row->findChildren<QLabel*>())
        if (label->text().startsWith(QLatin1Char('x'))) shown = label->text();
    // Sixty-four characters and the ellipsis, 65 in all, out of 100000.
    EXPECT_EQ(shown, QString(64, QLatin1Char('x')) + QStringLiteral("\u2026"));
    EXPECT_EQ(s.art().slices[0].name.size(), 100000u);
}

// Many slices: rows are made as they scroll into view, and each made row
// still edits its own slice.
TEST(SlicesPanel, MakesRowsOnlyForTheSlicesInView)
{
    test::qtApp();
    LayerSession s;
    Artwork art = artworkWith({"A"}, 1, 64, 64);
    for (int i = 0; i < 20000; ++i) {
        Slice slice;
        slice.name = "Slice " + std::to_string(i + 1);
        slice.color = {0, 200, 255, 255};
        // Tiles the 64 by 64 canvas in an 8 by 8 pattern that repeats: slice 9 sits at (8, 8), and
        // slice 64 is back at (0, 0).
        slice.bounds = {{double(i % 8) * 8, double(i / 8 % 8) * 8}, {8, 8}};
        art.slices.mutableItems().push_back(slice);
    }
    s.load(std::move(art));
    FocusHolder focus(*s.env.documents.settings, s.env.documents.scheduler, s.env.center());
    focus.setState(s.session);
    SlicesPanel panel(focus);
    // A fixed height bounds how many rows fit, which the limits of 5 and 40 below depend on.
    panel.resize(260, 400);
    panel.show();
    EXPECT_EQ(panel.countLabel()->text(), QStringLiteral("20000"));
    EXPECT_GT(panel.rowCount(), 5);
    EXPECT_LT(panel.rowCount(), 40) << "a row for every slice";
    EXPECT_TRUE(panel.shownRow(0));
    EXPECT_FALSE(panel.shownRow(19999));

    auto* scroll = panel.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // Rows are made and dropped while the bar moves, with no scheduler run in between.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    EXPECT_LT(panel.rowCount(), 40);
    EXPECT_FALSE(panel.shownRow(0));
    QWidget* last = panel.shownRow(19999);
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->isVisibleTo(&panel));
    // The row's geometry is in the scrolled content's coordinates; taking off the bar's value
    // turns it into the viewport's.
    const QRect inView = last->geometry().translated(0, -scroll->verticalScrollBar()->value());
    EXPECT_TRUE(scroll->viewport()->rect().contains(inView)) << "the last row is not where the list shows it";

    // The swatch of a row made by scrolling recolours its own slice.
    auto* swatch = last->findChild<QAbstractButton*>();
    ASSERT_TRUE(swatch);
    swatch->click();
    s.env.documents.scheduler.runPending();
    EXPECT_EQ(s.art().slices[19999].color, (PixelColor {255, 130, 80, 255}));
    // The neighbour keeps its colour, so the row's swatch is tied to slice 19999 and not to one a
    // place off.
    EXPECT_EQ(s.art().slices[19998].color, (PixelColor {0, 200, 255, 255}));

    // Renaming a slice far away brings its row into view; the field keeps
    // its text while the list scrolls.
    const Uuid far = s.art().slices[7000].id;
    panel.beginRename(far);
    ASSERT_TRUE(panel.renameField());
    EXPECT_TRUE(panel.shownRow(7000));
    panel.renameField()->setText(QStringLiteral("Far"));
    // Row 7000 is now far outside the view, yet it must be kept while its name is being edited, or
    // the typed text would be lost.
    scroll->verticalScrollBar()->setValue(0);
    ASSERT_TRUE(panel.renameField()) << "scrolling away closed the name field";
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(panel.renameField(), &ret);
    s.env.documents.scheduler.runPending();
    EXPECT_EQ(s.art().slices[7000].name, "Far");
    // Once the rename ends the count is still bounded and the field is gone.
    EXPECT_LT(panel.rowCount(), 40);
    EXPECT_FALSE(panel.renameField());
}

} // namespace
} // namespace ferno
